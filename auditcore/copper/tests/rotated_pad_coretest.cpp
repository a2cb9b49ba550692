// Clearances, copper-to-edge distances and hole rings of rounded-rectangle
// pads flashed from an aperture macro, at every rotation, against the exact
// figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// The forms writers use: the pad's rotation as the last modifier of every
// primitive; the corners turned already and rotation 0; and the latter as
// KiCad plots it, with its comment lines, rotation 0 on the circles too and
// a tenth parameter the primitives do not use.
enum class MacroForm { RotationModifier, TurnedCorners, KiCadPlot };
constexpr MacroForm kMacroForms[] = {MacroForm::RotationModifier, MacroForm::TurnedCorners, MacroForm::KiCadPlot};

const char* FormName(MacroForm form) {
    switch (form) {
    case MacroForm::RotationModifier: return "rotation modifier, ";
    case MacroForm::TurnedCorners: return "turned corners, ";
    case MacroForm::KiCadPlot: return "KiCad plot, ";
    }
    return "";
}

std::string RoundRectMacro(MacroForm form) {
    if (form == MacroForm::KiCadPlot)
        return "%AMRoundRect*\n0 Rectangle with rounded corners*\n0 $1 Rounding radius*\n"
               "0 $2 $3 $4 $5 $6 $7 $8 $9 X,Y pos of 4 corners*\n"
               "0 Add a 4 corners polygon primitive as box body*\n"
               "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n0 Add four circle primitives for the rounded corners*\n"
               "1,1,$1+$1,$2,$3,0*\n1,1,$1+$1,$4,$5,0*\n1,1,$1+$1,$6,$7,0*\n1,1,$1+$1,$8,$9,0*\n"
               "0 Add four rect primitives between the rounded corners*\n"
               "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n20,1,$1+$1,$6,$7,$8,$9,0*\n"
               "20,1,$1+$1,$8,$9,$2,$3,0*%\n";
    const bool rotationModifier = form == MacroForm::RotationModifier;
    const std::string rot = rotationModifier ? "$10" : "0";
    const std::string circleRot = rotationModifier ? ",$10" : "";
    std::string m = "%AMRoundRect*\n0 Rectangle with rounded corners*\n";
    m += "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3," + rot + "*\n";
    for (const char* c : {"$2,$3", "$4,$5", "$6,$7", "$8,$9"}) m += std::string("1,1,$1+$1,") + c + circleRot + "*\n";
    for (const char* l : {"$2,$3,$4,$5", "$4,$5,$6,$7", "$6,$7,$8,$9", "$8,$9,$2,$3"})
        m += std::string("20,1,$1+$1,") + l + "," + rot + "*\n";
    m.back() = '%';
    return m + "\n";
}

constexpr double kCorner = 0.25, kHalfX = 0.25, kHalfY = 0.15;

// How far a pad of 1.0 x 0.8 mm with 0.25 mm corners, turned by deg, reaches
// above its centre.
double PadTop(int deg) {
    const double t = deg * M_PI / 180;
    return kHalfX * std::fabs(std::sin(t)) + kHalfY * std::fabs(std::cos(t)) + kCorner;
}

// That pad flashed at (0, y) (micrometres), and `tail` (more commands), as
// one Gerber file.
std::string PadFile(MacroForm form, int deg, long y, const std::string& tail) {
    const bool rotationModifier = form == MacroForm::RotationModifier;
    const double t = deg * M_PI / 180;
    auto turnX = [&](double x, double v) { return rotationModifier ? x : x * std::cos(t) - v * std::sin(t); };
    auto turnY = [&](double x, double v) { return rotationModifier ? v : x * std::sin(t) + v * std::cos(t); };
    const double hx = kHalfX, hy = kHalfY;
    char aperture[512];
    std::snprintf(aperture, sizeof aperture,
                  "%%ADD11RoundRect,%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%.6fX%d*%%\n", kCorner, turnX(-hx, -hy),
                  turnY(-hx, -hy), turnX(hx, -hy), turnY(hx, -hy), turnX(hx, hy), turnY(hx, hy), turnX(-hx, hy),
                  turnY(-hx, hy), rotationModifier ? deg : 0);
    return "%FSLAX46Y46*%\n%MOMM*%\n" + RoundRectMacro(form) + "%ADD10C,0.200000*%\n" + aperture +
           "D11*\nX0Y" + std::to_string(y) + "D03*\n" + tail + "M02*\n";
}

// The pad at the origin and a 0.2 mm track passing above it at about `gap`;
// the exact gap of the written coordinates goes to exactGap.
std::string PadAndTrack(MacroForm form, int deg, double gap, double& exactGap) {
    const long y = std::lround((PadTop(deg) + gap + 0.1) * 1e6);
    exactGap = y * 1e-6 - 0.1 - PadTop(deg);
    const std::string track =
        "D10*\nX-5000000Y" + std::to_string(y) + "D02*\nX5000000Y" + std::to_string(y) + "D01*\n";
    return PadFile(form, deg, 0, track);
}

// Imports the file as the top copper layer of a fresh board.
ZrLayerref* ImportCopper(TestBoard& board, const std::filesystem::path& file) {
    if (!board.ImportFiles({file.wstring()})) return nullptr;
    ZrLayerref* copper = board.step()->GetAllLayerref().front();
    copper->GetLayer()->SetLayerType(LAYER_SIGNAL);
    copper->GetLayer()->SetName(L"gtl");
    TestBoard::Refresh(copper);
    return copper;
}

// The smallest copper clearance of a one-layer file, as the report audit
// measures it; -1 when the file does not import.
double MinSpaceOf(const std::filesystem::path& file) {
    TestBoard board;
    if (!ImportCopper(board, file)) {
        ADD_FAILURE() << file << " does not import";
        return -1;
    }
    MinLineSpace* space = MinLineSpace::Create();
    space->pStep = board.step();
    space->AnalyseMinLineSpace();
    const double value = space->GetMinSpaceValue();
    MinLineSpace::Release(space);
    return value;
}

TEST(RotatedRoundRectPad, ClearanceExactAtEveryRotation) {
    const platform::testing::TestTempDir dir("rotated_pad");
    const std::filesystem::path file = dir / "rotated_pad_clearance.gtl";
    for (MacroForm form : kMacroForms) {
        for (int deg = 0; deg < 360; deg += 15) {
            double exact = 0;
            std::ofstream(file) << PadAndTrack(form, deg, 0.1495, exact);
            EXPECT_NEAR(MinSpaceOf(file), exact, 0.0005) << FormName(form) << deg << " degrees";
        }
    }
}

// The corners of the pad's straight core (the rounded rectangle less its
// corner radius all round), turned by deg about the pad's centre (0, y).
std::vector<AcGePoint2d> PadCore(int deg, double y = 0) {
    const double t = deg * M_PI / 180;
    std::vector<AcGePoint2d> out;
    for (const AcGePoint2d& c : {AcGePoint2d(-kHalfX, -kHalfY), AcGePoint2d(kHalfX, -kHalfY),
                                 AcGePoint2d(kHalfX, kHalfY), AcGePoint2d(-kHalfX, kHalfY)})
        out.emplace_back(c.x * std::cos(t) - c.y * std::sin(t), y + c.x * std::sin(t) + c.y * std::cos(t));
    return out;
}

double PointToSegment(AcGePoint2d p, AcGePoint2d a, AcGePoint2d b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance between two convex polygons that lie apart (or from a point,
// a polygon of one corner).
double PolygonGap(const std::vector<AcGePoint2d>& a, const std::vector<AcGePoint2d>& b) {
    double best = 1e9;
    auto corners = [&](const std::vector<AcGePoint2d>& from, const std::vector<AcGePoint2d>& to) {
        for (const AcGePoint2d& p : from)
            for (std::size_t i = 0; i < to.size(); ++i)
                best = std::min(best, to.size() == 1 ? std::hypot(p.x - to[0].x, p.y - to[0].y)
                                                     : PointToSegment(p, to[i], to[(i + 1) % to.size()]));
    };
    corners(a, b);
    corners(b, a);
    return best;
}

std::string Um(double mm) { return std::to_string(std::lround(mm * 1e6)); }

// The neighbours a pad meets on a board, each above the pad turned by deg,
// about `gap` from it: the Gerber commands that draw it after the pad, and
// the exact clearance of the written coordinates.
struct Neighbour {
    const char* name;
    std::string (*draw)(int deg, double gap, double& exact);
};

const Neighbour kNeighbours[] = {
    {"round pad",
     [](int deg, double gap, double& exact) {
         const double y = std::lround((PadTop(deg) + gap + 0.2) * 1e6) * 1e-6;
         exact = PolygonGap(PadCore(deg), {AcGePoint2d(0.03, y)}) - kCorner - 0.2;
         return "%ADD12C,0.400000*%\nD12*\nX30000Y" + Um(y) + "D03*\n";
     }},
    {"rectangular pad",
     [](int deg, double gap, double& exact) {
         const double y = std::lround((PadTop(deg) + gap + 0.15) * 1e6) * 1e-6;
         exact = PolygonGap(PadCore(deg), RectPoints(BoundBox(-0.2, 0.4, y - 0.15, y + 0.15))) - kCorner;
         return "%ADD13R,0.600000X0.300000*%\nD13*\nX100000Y" + Um(y) + "D03*\n";
     }},
    {"arc track",
     [](int deg, double gap, double& exact) {
         // A 0.2 mm track on a 1 mm radius from -150 to -30 degrees.
         const double yc = std::lround((PadTop(deg) + gap + 1.1) * 1e6) * 1e-6;
         const double sx = std::lround(-std::cos(M_PI / 6) * 1e6) * 1e-6, sy = yc - 0.5;
         exact = PolygonGap(PadCore(deg), {AcGePoint2d(0, yc)}) - kCorner - std::hypot(sx, 0.5) - 0.1;
         return "D10*\nG75*\nX" + Um(sx) + "Y" + Um(sy) + "D02*\nG03X" + Um(-sx) + "Y" + Um(sy) + "I" + Um(-sx) +
                "J500000D01*\nG01*\n";
     }},
    {"rotated rounded-rectangle pad",
     [](int deg, double gap, double& exact) {
         const double y = std::lround((2 * PadTop(deg) + gap) * 1e6) * 1e-6;
         exact = PolygonGap(PadCore(deg), PadCore(deg, y)) - 2 * kCorner;
         return "D11*\nX0Y" + Um(y) + "D03*\n";
     }},
    {"copper region",
     [](int deg, double gap, double& exact) {
         // A triangle pointing down at the pad.
         const double y = std::lround((PadTop(deg) + gap) * 1e6) * 1e-6;
         exact = PolygonGap(PadCore(deg), {AcGePoint2d(0.05, y), AcGePoint2d(0.6, y + 0.5), AcGePoint2d(-0.5, y + 0.4)}) -
                 kCorner;
         return "G36*\nX50000Y" + Um(y) + "D02*\nX600000Y" + Um(y + 0.5) + "D01*\nX-500000Y" + Um(y + 0.4) +
                "D01*\nX50000Y" + Um(y) + "D01*\nG37*\n";
     }},
};

// The clearance from the turned pad to each kind of neighbour, as the report
// audit measures it, against the exact figure at every rotation.
TEST(RotatedRoundRectPad, ClearanceToEveryKindOfNeighbour) {
    const platform::testing::TestTempDir dir("rotated_pad");
    const std::filesystem::path file = dir / "rotated_pad_neighbours.gtl";
    for (const Neighbour& n : kNeighbours) {
        for (MacroForm form : kMacroForms) {
            for (int deg = 0; deg < 360; deg += 15) {
                double exact = 0;
                const std::string neighbour = n.draw(deg, 0.1495, exact);
                std::ofstream(file) << PadFile(form, deg, 0, neighbour);
                EXPECT_NEAR(MinSpaceOf(file), exact, 0.0005)
                    << n.name << ", " << FormName(form) << deg << " degrees";
            }
        }
    }
}

TEST(RotatedRoundRectPad, CopperToEdgeExactAtEveryRotation) {
    const platform::testing::TestTempDir dir("rotated_pad");
    const std::filesystem::path file = dir / "rotated_pad_edge.gtl";
    for (MacroForm form : kMacroForms) {
        for (int deg = 0; deg < 360; deg += 15) {
            // The pad's lowest point about 0.2 above the profile's bottom edge.
            const long y = std::lround((PadTop(deg) + 0.2) * 1e6);
            const double exact = y * 1e-6 - PadTop(deg);
            std::ofstream(file) << PadFile(form, deg, y, "");
            TestBoard board;
            ASSERT_NE(ImportCopper(board, file), nullptr);
            board.SetProfile(BoundBox(-5, 5, 0, 10));
            CopperDistanceEdge* edge = CopperDistanceEdge::Create();
            edge->pStep = board.step();
            edge->StartAnalyze();
            const std::string where = FormName(form) + std::to_string(deg);
            ASSERT_EQ(edge->vecResult.size(), 1u) << where;
            EXPECT_NEAR(edge->vecResult[0]->dDistance, exact, 0.0005) << where << " degrees";
            edge->Release();
        }
    }
}

// Distance from a point inside the pad (in the pad's own axes, centre at
// the origin) to the pad's outline.
double InsideToOutline(double x, double y) {
    const double dx = std::fabs(x) - kHalfX, dy = std::fabs(y) - kHalfY;
    if (dx > 0 && dy > 0) return kCorner - std::hypot(dx, dy);
    return kCorner - std::max(dx, dy);
}

// A plated hole in the pad at every rotation of the pad: the ring is the
// distance from the hole's edge to the pad's outline, whichever part of the
// outline (straight side or corner arc) is nearest.
TEST(RotatedRoundRectPad, RingExactAtEveryRotation) {
    struct Row {
        const char* name;
        double x, y, dia;  // the hole's centre in the pad's own axes
    };
    const Row rows[] = {
        {"centred, long sides nearest", 0, 0, 0.6},
        {"towards a corner, corner arc nearest", 0.3, 0.2, 0.2},
        {"towards a short side", 0.3, -0.05, 0.3},
    };
    const platform::testing::TestTempDir dir("rotated_pad");
    const std::filesystem::path file = dir / "rotated_pad_ring.gtl";
    for (const Row& r : rows) {
        const double exact = InsideToOutline(r.x, r.y) - r.dia / 2;
        for (MacroForm form : kMacroForms) {
            for (int deg = 0; deg < 360; deg += 15) {
                const std::string where = r.name + std::string(", ") + FormName(form) + std::to_string(deg);
                const double t = deg * M_PI / 180;
                std::ofstream(file) << PadFile(form, deg, 0, "");
                TestBoard board;
                ASSERT_NE(ImportCopper(board, file), nullptr);
                board.SetProfile(BoundBox(-5, 5, -5, 5));
                ZrLayerref* drill = board.AddDrill(L"drl");
                board.AddHole(drill, AcGePoint2d(r.x * std::cos(t) - r.y * std::sin(t), r.x * std::sin(t) + r.y * std::cos(t)),
                              r.dia, 0);
                board.Finish();
                DrillAnalyze ring;
                ring.step = board.step();
                ring.ringLimit = 0.3;
                ring.startAnalyzeRingHole();
                ASSERT_EQ(ring.ring.size(), 1u) << where;
                EXPECT_NEAR(ring.ring[0]->dist, exact, 0.0005) << where << " degrees";
            }
        }
    }
}

}  // namespace
