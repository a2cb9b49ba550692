// The surface-mount pad checks, on builder boards with a small IPC-D-356
// netlist written beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "auditcore/copper/ZrSmdChecks.h"
#include "auditcore/copper/tests/checks/overlay_workspace.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// The netlist's length unit (0.0001 inch) in mm.
constexpr double kUnit = 0.00254;

// A length on the netlist's grid, so that pads and points coincide.
double Snap(double mm) {
    return std::lround(mm / kUnit) * kUnit;
}

AcGePoint2d At(double x, double y) {
    return AcGePoint2d(Snap(x), Snap(y));
}

// One netlist point: code 327 is a surface-mount point, 317 a through-hole
// one; access "01" top, "02" bottom, "00" every layer.
struct Point {
    std::string code;
    std::string refDes;
    std::string pin;
    std::string access;
    AcGePoint2d at;
    std::string net = "N1";
};

std::string Record(const Point& p) {
    std::string line(80, ' ');
    auto put = [&line](int column, const std::string& text) { line.replace(column - 1, text.size(), text); };
    auto coordinate = [](double mm) {
        char buf[32];
        const long v = std::lround(mm / kUnit);
        std::snprintf(buf, sizeof buf, "%c%06ld", v < 0 ? '-' : '+', std::labs(v));
        return std::string(buf);
    };
    put(1, p.code);
    put(4, p.net);
    put(21, p.refDes);
    put(27, "-" + p.pin);
    put(39, "A" + p.access);
    put(42, "X" + coordinate(p.at.x));
    put(50, "Y" + coordinate(p.at.y));
    return line;
}

// A board with top and bottom copper and a drill layer, and a netlist file
// in a folder of its own.
struct SmdBoard {
    SmdBoard() {
        top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
    }

    // Writes the netlist and loads it onto the finished board.
    void Load(const std::vector<Point>& points) {
        board.Finish();
        const fs::path path = dir / "board.ipc";
        std::ofstream out(path);
        for (const Point& p : points) out << Record(p) << "\n";
        out << "999\n";
        out.close();
        board.step()->setDefaultPathAndAnalysis(path.string());
        ASSERT_NE(board.step()->GetIPCDataLayerref(), nullptr);
    }

    TestBoard board;
    ZrLayerref* top;
    ZrLayerref* bot;
    ZrLayerref* drl;
    platform::testing::TestTempDir dir{"smd_checks"};
};

bool AnySearched(ZrLayerref* layer) {
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    layer->GetNetShapes(nets);
    for (const auto& net : nets)
        for (ZrGeoShape* s : net.second)
            if (s->IsSearched() || s->IsFlaged2()) return true;
    return false;
}

}  // namespace

TEST(ZrSMDNotConnectLineCheck, AlonePadsOfTwoPinPartsAreReported) {
    SmdBoard b;
    // R1: pad 1 carries a track, pad 2 stands alone.
    ZrFlash* r1a = b.board.AddRoundPad(b.top, At(5, 5), 0.8);
    ZrFlash* r1b = b.board.AddRoundPad(b.top, At(7, 5), 0.8);
    b.board.AddLine(b.top, At(4.7, 5), At(2, 5), 0.2);
    // U1: three alone pads; never examined.
    for (int i = 0; i < 3; ++i) b.board.AddRoundPad(b.top, At(10 + 2 * i, 5), 0.8);
    // J1: two through-hole points; never examined.
    b.board.AddRoundPad(b.top, At(20, 5), 1.2);
    b.board.AddRoundPad(b.top, At(23, 5), 1.2);
    // C1 on the bottom: both pads alone, one joined by a track.
    ZrFlash* c1a = b.board.AddRoundPad(b.bot, At(5, 10), 0.8);
    b.board.AddRoundPad(b.bot, At(7, 10), 0.8);
    b.board.AddLine(b.bot, At(7.3, 10), At(9, 10), 0.2);
    // R2: alone pads on both sides at the same places; the bottom one is
    // found first.
    b.board.AddRoundPad(b.top, At(5, 15), 0.8);
    ZrFlash* r2bot = b.board.AddRoundPad(b.bot, At(5, 15), 0.8);
    b.board.AddRoundPad(b.top, At(7, 15), 0.8);
    b.board.AddLine(b.top, At(7.3, 15), At(9, 15), 0.2);
    b.Load({{"327", "R1", "1", "01", At(5, 5)},
            {"327", "R1", "2", "01", At(7, 5)},
            {"327", "U1", "1", "01", At(10, 5)},
            {"327", "U1", "2", "01", At(12, 5)},
            {"327", "U1", "3", "01", At(14, 5)},
            {"317", "J1", "1", "01", At(20, 5)},
            {"317", "J1", "2", "01", At(23, 5)},
            {"327", "C1", "1", "02", At(5, 10)},
            {"327", "C1", "2", "02", At(7, 10)},
            {"327", "R2", "1", "01", At(5, 15)},
            {"327", "R2", "2", "01", At(7, 15)}});

    ZrSMDNotConnectLineCheck check;
    EXPECT_FALSE(check.startCheck());  // no step
    check.setStep(b.board.step());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(check.startCheck());
        const auto result = check.getResult();
        std::vector<ZrEntity*> found;
        for (const auto& entry : result) {
            EXPECT_EQ(entry.first, static_cast<std::int32_t>(found.size()));
            ASSERT_EQ(entry.second.size(), 1u);
            found.push_back(entry.second.front());
        }
        EXPECT_EQ(found, (std::vector<ZrEntity*>{r1b, c1a, r2bot}));
    }
    // Asked directly, outside a run, the answer is the same.
    ZrGeoShape* joined = nullptr;
    for (ZrGeoShape* s : r1a->GetDerivedShapes()) joined = s;
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(check.anlysisCompont(joined, b.top));
    check.interrupt();  // no effect
    EXPECT_TRUE(check.startCheck());
    EXPECT_EQ(check.mapResult.size(), 3u);
}

// Vias elsewhere on the board change nothing: the alone pads are found and
// a pad joined to a via by a track counts as connected. The netlist lists the
// vias as through-hole points, as a netlist does: the reader fits the spread
// of the netlist to the spread of the pads it matches against (a netlist
// giving a tenth of the pads' spread is read as being in a ten times smaller
// unit), so a netlist that left out pads far from its points would be
// enlarged and would no longer meet any pad.
TEST(ZrSMDNotConnectLineCheck, AlonePadsOnABoardWithVias) {
    SmdBoard b;
    auto via = [&b](AcGePoint2d at) {
        b.board.AddRoundPad(b.top, at, 0.6);
        b.board.AddRoundPad(b.bot, at, 0.6);
        b.board.AddHole(b.drl, at, 0.3);
    };
    // R1 on the top: both pads alone.
    ZrFlash* r1a = b.board.AddRoundPad(b.top, At(5, 5), 0.8);
    ZrFlash* r1b = b.board.AddRoundPad(b.top, At(7, 5), 0.8);
    // C1 on the bottom: pad 2 has a track to a via, pad 1 stands alone.
    ZrFlash* c1a = b.board.AddRoundPad(b.bot, At(5, 10), 0.8);
    b.board.AddRoundPad(b.bot, At(7, 10), 0.8);
    b.board.AddLine(b.bot, At(7, 10), At(12, 10), 0.2);
    via(At(12, 10));
    // A via far from every part.
    via(At(30, 30));
    b.Load({{"327", "R1", "1", "01", At(5, 5), "N1"},
            {"327", "R1", "2", "01", At(7, 5), "N2"},
            {"327", "C1", "1", "02", At(5, 10), "N3"},
            {"327", "C1", "2", "02", At(7, 10), "N4"},
            {"317", "VIA", "", "00", At(12, 10), "N4"},
            {"317", "VIA", "", "00", At(30, 30), "N5"}});

    ZrSMDNotConnectLineCheck check;
    check.setStep(b.board.step());
    ASSERT_TRUE(check.startCheck());
    std::vector<ZrEntity*> found;
    for (const auto& entry : check.getResult()) {
        ASSERT_EQ(entry.second.size(), 1u);
        found.push_back(entry.second.front());
    }
    EXPECT_EQ(found, (std::vector<ZrEntity*>{r1a, r1b, c1a}));
}

TEST(ZrSMDNotConnectLineCheck, NoNetlistGivesFalse) {
    TestBoard board;
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.Finish();
    ZrSMDNotConnectLineCheck check;
    check.setStep(board.step());
    EXPECT_FALSE(check.startCheck());
    EXPECT_TRUE(check.mapResult.empty());
}

TEST(ZrSmdToSmdDistance, GapsBetweenAndWithinComponentsOfOneSide) {
    SmdBoard b;
    // Round pads placed diagonally: their boxes meet (the search reaches
    // 0.0254 mm around a point), their outlines are apart.
    // A, B, C of different components, each within the others' search:
    // A's search measures A-B and A-C, and B-C is never measured.
    b.board.AddRoundPad(b.top, At(0, 0), 0.6);       // A (Q1)
    b.board.AddRoundPad(b.top, At(0.6, 0.6), 0.6);   // B (Q2)
    b.board.AddRoundPad(b.top, At(1.3, -0.72), 2.0);  // C (Q3)
    // R1's two pads: a gap within one component.
    b.board.AddRoundPad(b.top, At(10, 10), 0.6);
    b.board.AddRoundPad(b.top, At(10.6, 10.6), 0.6);
    // The same two places with one point on each side: not measured.
    b.board.AddRoundPad(b.top, At(20, 10), 0.6);
    b.board.AddRoundPad(b.bot, At(20.6, 10.6), 0.6);
    b.Load({{"327", "Q1", "1", "01", At(0, 0)},
            {"327", "Q2", "1", "01", At(0.6, 0.6)},
            {"327", "Q3", "1", "01", At(1.3, -0.72)},
            {"327", "R1", "1", "01", At(10, 10)},
            {"327", "R1", "2", "01", At(10.6, 10.6)},
            {"327", "S1", "1", "01", At(20, 10)},
            {"327", "S2", "1", "02", At(20.6, 10.6)}});

    ZrSmdToSmdDistance check;
    check.startCheck();  // no step
    EXPECT_TRUE(check.mapOtherSmd.empty());
    check.setStept(b.board.step());
    check.startCheck();
    ASSERT_EQ(check.mapOtherSmd.size(), 1u);
    ASSERT_EQ(check.mapSameSmd.size(), 1u);
    EXPECT_EQ(check.mapOtherSmd.begin()->first, 0);
    EXPECT_EQ(check.mapSameSmd.begin()->first, 1);
    const std::vector<HoleSegDistResult>& abc = check.mapOtherSmd.begin()->second;
    ASSERT_EQ(abc.size(), 2u);
    const double ab = std::hypot(Snap(0.6), Snap(0.6)) - 0.6;
    const double ac = std::hypot(Snap(1.3), Snap(0.72)) - 1.3;
    std::vector<double> dists;
    for (const HoleSegDistResult& r : abc) {
        // Every record carries its own gap, not the smallest so far.
        EXPECT_NEAR(r.dist, r.fst.distanceTo(r.snd), 1e-6);
        EXPECT_EQ(r.drlLayer, b.top);
        dists.push_back(r.dist);
    }
    std::sort(dists.begin(), dists.end());
    EXPECT_NEAR(dists[0], std::min(ab, ac), 1e-4);
    EXPECT_NEAR(dists[1], std::max(ab, ac), 1e-4);
    const std::vector<HoleSegDistResult>& r1 = check.mapSameSmd.begin()->second;
    ASSERT_EQ(r1.size(), 1u);
    EXPECT_NEAR(r1[0].dist, ab, 1e-4);
    EXPECT_NEAR(check.dMinDist, std::min(ab, ac), 1e-4);
    // No marks outlive the run.
    EXPECT_FALSE(AnySearched(b.board.step()->GetIPCDataLayerref()));
    // A second run reaches the same keys with the same lists.
    check.startCheck();
    EXPECT_EQ(check.mapOtherSmd.size(), 1u);
    EXPECT_EQ(check.mapOtherSmd.begin()->second.size(), 2u);
    check.interrupt();  // no search running: nothing
}

TEST(ZrDIPDrlToSmdDistance, PinsToPadsOfTheOppositeSideWithinOneMillimetre) {
    SmdBoard b;
    // Through-hole pins are matched on the drill layer; the top pads near
    // them are measured.
    b.board.AddHole(b.drl, At(5, 5), 0.8);
    b.board.AddRoundPad(b.top, At(5, 5), 1.2);
    b.board.AddRoundPad(b.bot, At(5, 5), 1.2);
    b.board.AddRoundPad(b.top, At(6.5, 5), 0.6);  // 0.7 mm from the hole
    b.board.AddRoundPad(b.top, At(5, 8), 0.6);    // 2.7 mm away
    // "VIA" is no pin; "VIA1" is one.
    b.board.AddHole(b.drl, At(20, 5), 0.4);
    b.board.AddRoundPad(b.top, At(21, 5), 0.6);
    b.board.AddHole(b.drl, At(30, 5), 0.4);
    b.board.AddRoundPad(b.top, At(31, 5), 0.6);
    b.Load({{"317", "J1", "1", "00", At(5, 5)},
            {"327", "R1", "1", "01", At(6.5, 5)},
            {"327", "R2", "1", "01", At(5, 8)},
            {"317", "VIA", "", "00", At(20, 5)},
            {"327", "R3", "1", "01", At(21, 5)},
            {"317", "VIA1", "1", "00", At(30, 5)},
            {"327", "R4", "1", "01", At(31, 5)}});
    OverlayWorkspace view;
    ZrDIPDrlToSmdDistance check;
    check.setStept(b.board.step());
    check.setWorkspace(view.ws);
    check.startCheck();
    const auto result = check.getResult();
    ASSERT_EQ(result.size(), 2u);
    ASSERT_EQ(result.at(0).size(), 1u);
    ASSERT_EQ(result.at(1).size(), 1u);
    EXPECT_NEAR(result.at(0)[0].dist, Snap(6.5) - Snap(5) - 0.4 - 0.3, 1e-6);
    EXPECT_EQ(result.at(0)[0].drlLayer, b.drl);
    EXPECT_EQ(result.at(0)[0].signLayer, b.top);
    EXPECT_NEAR(result.at(1)[0].dist, Snap(31) - Snap(30) - 0.2 - 0.3, 1e-6);
    // One outline per gap, spanning its two nearest points.
    const std::vector<BoundBox> boxes = view.Outlines();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].minx, Snap(5) + 0.4, 1e-6);
    EXPECT_NEAR(boxes[0].maxx, Snap(6.5) - 0.3, 1e-6);
    EXPECT_NEAR(boxes[1].minx, Snap(30) + 0.2, 1e-6);
    // A second run starts from an empty map.
    check.setWorkspace(nullptr);
    check.startCheck();
    EXPECT_EQ(check.mapResult.size(), 2u);
}
