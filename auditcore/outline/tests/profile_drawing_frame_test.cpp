#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

// A board as a drawing office delivers it: a mechanical layer holding the
// board's loop, dimension lines across the board edge with arrow heads and
// their figures, component outlines drawn over the pads, and a drawing frame
// with a title block around the board (on the same layer or another); four
// fiducial marks on both outer copper layers between board and frame. The
// finder must give the board's loop, and copper to edge, measured against
// it, must report only the copper placed near the real edge.
namespace {

const BoundBox kDrawnBoard(20, 120, 20, 70);

void DrawPolyline(TestBoard& board, ZrLayerref* layer, const std::vector<AcGePoint2d>& p, bool closed, double width) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i) board.AddLine(layer, p[i], p[i + 1], width);
    if (closed && p.size() > 2) board.AddLine(layer, p.back(), p.front(), width);
}

// A frame: four strokes, or one region (a ring of the stroke's width).
void DrawFrame(TestBoard& board, ZrLayerref* layer, const BoundBox& box, bool region) {
    if (!region) {
        DrawPolyline(board, layer, RectPoints(box), true, 0.2);
        return;
    }
    BoundBox inner = box;
    inner.Extend(-0.2);
    std::vector<AcGePoint2d> hole = RectPoints(inner);
    std::reverse(hole.begin(), hole.end());
    board.AddRegion(layer, {RectPoints(box), hole});
}

// A closed arrow head with its tip at `tip`, pointing along (dx, dy).
void DrawArrowHead(TestBoard& board, ZrLayerref* layer, AcGePoint2d tip, double dx, double dy) {
    const AcGePoint2d base(tip.x - 1.0 * dx, tip.y - 1.0 * dy);
    DrawPolyline(board, layer, {tip, {base.x - 0.3 * dy, base.y + 0.3 * dx}, {base.x + 0.3 * dy, base.y - 0.3 * dx}},
                 true, 0.1);
}

// Dimension lines: the board's width measured below it (extension lines
// from the board's corners, arrows, figure), and a leader from outside the
// board across its left edge to a note, its arrow on the edge.
void DrawDimensions(TestBoard& board, ZrLayerref* layer, double margin) {
    const double y = kDrawnBoard.miny - margin * 0.5;
    board.AddLine(layer, {kDrawnBoard.minx, kDrawnBoard.miny}, {kDrawnBoard.minx, y - 0.3}, 0.1);
    board.AddLine(layer, {kDrawnBoard.maxx, kDrawnBoard.miny}, {kDrawnBoard.maxx, y - 0.3}, 0.1);
    board.AddLine(layer, {kDrawnBoard.minx, y}, {kDrawnBoard.maxx, y}, 0.1);
    DrawArrowHead(board, layer, {kDrawnBoard.minx, y}, -1, 0);
    DrawArrowHead(board, layer, {kDrawnBoard.maxx, y}, 1, 0);
    board.AddText(layer, {62, y + 0.2}, "100.00", 0.8, std::min(1.0, margin * 0.3), 0.1);
    board.AddLine(layer, {kDrawnBoard.minx - margin * 0.7, 45}, {kDrawnBoard.minx + 6, 45}, 0.1);
    DrawArrowHead(board, layer, {kDrawnBoard.minx, 45}, 1, 0);
    board.AddText(layer, {kDrawnBoard.minx + 7, 44.5}, "NOTE 1", 1.0, 1.2, 0.1);
}

// A title block in the frame's lower right corner, its lines drawn from the
// frame, with its text.
void DrawTitleBlock(TestBoard& board, ZrLayerref* layer, const BoundBox& frame, double margin) {
    const double h = std::max(1.0, margin - 1.0);
    const double x = frame.maxx - 30;
    board.AddLine(layer, {x, frame.miny}, {x, frame.miny + h}, 0.1);
    board.AddLine(layer, {x, frame.miny + h}, {frame.maxx, frame.miny + h}, 0.1);
    board.AddLine(layer, {x + 15, frame.miny}, {x + 15, frame.miny + h}, 0.1);
    board.AddText(layer, {x + 1, frame.miny + 0.2}, "PELL-4711", 0.6, h * 0.6, 0.08);
}

// The board's copper on one outer layer: a grid of pads, each with a drawn
// component outline through it on the mechanical layer, tracks from every
// other row, and
// `nearEdge` tracks (each its own net) 0.15 mm inside the bottom edge.
void BoardCopper(TestBoard& board, ZrLayerref* copper, ZrLayerref* mech, int nearEdge) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) {
            const AcGePoint2d p(kDrawnBoard.minx + 8 + i * 12, kDrawnBoard.miny + 8 + j * 11);
            board.AddRoundPad(copper, p, 1.2);
            if (j % 2) board.AddLine(copper, p, {p.x + 5, p.y}, 0.2);
            if (mech)
                DrawPolyline(board, mech, RectPoints(BoundBox(p.x - 0.5, p.x + 0.5, p.y - 0.5, p.y + 0.5)), true, 0.1);
        }
    for (int k = 0; k < nearEdge; ++k)
        board.AddLine(copper, {kDrawnBoard.minx + 10 + k * 20, kDrawnBoard.miny + 0.25},
                      {kDrawnBoard.minx + 18 + k * 20, kDrawnBoard.miny + 0.25}, 0.2);
}

void FiducialMarks(TestBoard& board, ZrLayerref* copper, double margin) {
    const double d = margin * 0.5;
    for (AcGePoint2d p : {AcGePoint2d(kDrawnBoard.minx - d, kDrawnBoard.miny - d),
                          AcGePoint2d(kDrawnBoard.maxx + d, kDrawnBoard.miny - d),
                          AcGePoint2d(kDrawnBoard.minx - d, kDrawnBoard.maxy + d),
                          AcGePoint2d(kDrawnBoard.maxx + d, kDrawnBoard.maxy + d)})
        board.AddRoundPad(copper, p, 1.0);
}

double BoxOffset(const BoundBox& a, const BoundBox& b) {
    return std::max({std::fabs(a.minx - b.minx), std::fabs(a.maxx - b.maxx), std::fabs(a.miny - b.miny),
                     std::fabs(a.maxy - b.maxy)});
}

TEST(OutlineFinder, DrawingFrameWithMarksAndDimensionsIsNoBoard) {
    struct Case {
        bool sameLayer;
        bool marks;
        double margin;
        bool region;
    };
    std::vector<Case> cases;
    for (bool same : {true, false})
        for (bool marks : {false, true})
            for (double margin : {2.5, 10.0})
                for (bool region : {false, true}) cases.push_back({same, marks, margin, region});
    const int kNearEdge = 3;
    for (const Case& c : cases) {
        const std::string name = std::string(c.sameLayer ? "frame on the board layer" : "frame on another layer") +
                                 (c.marks ? ", marks" : "") + ", margin " + std::to_string(c.margin) +
                                 (c.region ? ", frame a region" : ", frame of strokes");
        SCOPED_TRACE(name);
        TestBoard board;
        ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* bottom = board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* mech = board.AddLayer(L"gm1", LAYER_ROUT);
        ZrLayerref* frameLayer = c.sameLayer ? mech : board.AddLayer(L"gm2", LAYER_ROUT);
        BoundBox frame = kDrawnBoard;
        frame.Extend(c.margin);
        DrawPolyline(board, mech, RectPoints(kDrawnBoard), true, 0.1);
        DrawFrame(board, frameLayer, frame, c.region);
        DrawTitleBlock(board, frameLayer, frame, c.margin);
        DrawDimensions(board, mech, c.margin);
        BoardCopper(board, top, mech, kNearEdge);
        BoardCopper(board, bottom, nullptr, 0);
        if (c.marks) {
            FiducialMarks(board, top, c.margin);
            FiducialMarks(board, bottom, c.margin);
        }
        board.Finish();

        AutoPCBSize finder;
        ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
        const double offset = BoxOffset(finder.GetPCBSize(), kDrawnBoard);
        EXPECT_LT(offset, 0.5);

        CopperDistanceEdge* edge = CopperDistanceEdge::Create();
        edge->pStep = board.step();
        // The layer the finder stores on the step for the copper-to-edge item.
        edge->pOutlineLayer = finder.profileLayer;
        edge->StartAnalyze();
        std::size_t zero = 0;
        for (const CopperToBoardResult* r : edge->vecResult)
            if (r->dDistance < 0.0005) ++zero;
        std::printf("%-70s offset %.3f records %zu zero %zu\n", name.c_str(), offset, edge->vecResult.size(), zero);
        EXPECT_EQ(edge->vecResult.size(), static_cast<std::size_t>(kNearEdge));
        EXPECT_EQ(zero, 0u);
        edge->Release();
    }
}

// ------------------------------------------------------------ a real set

namespace fs = std::filesystem;

const fs::path kSiemens = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens";

// Strokes (0.1 mm round aperture) and regions of a mechanical drawing as a
// Gerber file in millimetres.
class DrawingFile {
public:
    void Line(AcGePoint2d a, AcGePoint2d b) { m_body << Move(a, 2) << Move(b, 1); }
    void Loop(const std::vector<AcGePoint2d>& p) {
        for (std::size_t i = 0; i < p.size(); ++i) Line(p[i], p[(i + 1) % p.size()]);
    }
    // A filled ring of the width along the box, one region (cut in at the
    // lower left corner).
    void RingRegion(const BoundBox& box, double width) {
        BoundBox in = box;
        in.Extend(-width);
        const AcGePoint2d path[] = {{box.minx, box.miny}, {box.maxx, box.miny}, {box.maxx, box.maxy},
                                    {box.minx, box.maxy}, {box.minx, box.miny}, {in.minx, in.miny},
                                    {in.minx, in.maxy},   {in.maxx, in.maxy},   {in.maxx, in.miny},
                                    {in.minx, in.miny},   {box.minx, box.miny}};
        m_body << "G36*\n" << Move(path[0], 2);
        for (std::size_t i = 1; i < std::size(path); ++i) m_body << Move(path[i], 1);
        m_body << "G37*\n";
    }
    void Arrow(AcGePoint2d tip, double dx, double dy) {
        const AcGePoint2d base(tip.x - dx, tip.y - dy);
        Loop({tip, {base.x - 0.3 * dy, base.y + 0.3 * dx}, {base.x + 0.3 * dy, base.y - 0.3 * dx}});
    }
    void Write(const fs::path& path) const {
        std::ofstream f(path);
        f << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100*%\nD10*\n" << m_body.str() << "M02*\n";
    }

private:
    static std::string Move(AcGePoint2d p, int d) {
        std::ostringstream s;
        s << "X" << std::lround(p.x * 1e6) << "Y" << std::lround(p.y * 1e6) << "D0" << d << "*\n";
        return s.str();
    }
    std::ostringstream m_body;
};

// A copy of the set's Gerber file with round 1 mm marks flashed at the
// points (the file is in inches, 2.4 format).
void CopyWithMarks(const fs::path& from, const fs::path& to, const std::vector<AcGePoint2d>& marks) {
    std::ifstream in(from);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::ostringstream add;
    add << "%ADD999C,0.03937*%\nG54D999*\n";
    for (const AcGePoint2d& p : marks)
        add << "X" << std::lround(p.x / 25.4 * 1e4) << "Y" << std::lround(p.y / 25.4 * 1e4) << "D03*\n";
    const std::size_t end = s.rfind("M02*");
    s.insert(end == std::string::npos ? s.size() : end, add.str());
    std::ofstream(to) << s;
}

struct EdgeFigures {
    BoundBox outline;
    std::vector<AcGePoint2d> loop;
    std::vector<AcGePoint2d> pads;  // pads of the top copper
    std::size_t records = 0, zero = 0;
};

EdgeFigures AuditSet(const std::vector<std::wstring>& paths) {
    EdgeFigures f;
    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"siemens");
    std::string warning;
    EXPECT_TRUE(AutoTreatParsePost(job, paths, warning));
    ZrStep* step = job->GetWorkStep();
    AutoPCBSize finder;
    if (step && finder.AutoPCBSizeAnalyze(step)) {
        f.outline = finder.GetPCBSize();
        f.loop = finder.profilePoints;
        LayerAnalyze layers;
        layers.pStep = step;
        layers.StartAnalyze();
        if (layers.pTopSignal)
            for (ZrEntity* e : layers.pTopSignal->GetAllEntity())
                if (e->GetEntityType() == ENTITY_FLASH) f.pads.push_back(static_cast<ZrFlash*>(e)->GetPosition());
        CopperDistanceEdge* edge = CopperDistanceEdge::Create();
        edge->pStep = step;
        edge->pOutlineLayer = finder.profileLayer;
        edge->StartAnalyze();
        f.records = edge->vecResult.size();
        for (const CopperToBoardResult* r : edge->vecResult)
            if (r->dDistance < 0.0005) ++f.zero;
        edge->Release();
    }
    job->Release();
    return f;
}

// The 12-layer set with a mechanical drawing added: the board's loop as
// found on the set alone, a frame around it with a title block, dimension
// lines from the board's corners and a leader across its edge, component
// outlines through the top pads, and four marks on both outer copper layers
// between board and frame. The finder gives the same board, and copper to
// edge the same records as on the set alone.
TEST(OutlineFinder, RealSetInADrawingKeepsItsBoardAndEdgeRecords) {
    if (!fs::exists(kSiemens / "80101_0125_F200_L01_Top.gdo")) GTEST_SKIP() << "no test data";
    std::vector<std::wstring> plain;
    for (const auto& e : fs::directory_iterator(kSiemens))
        if (e.path().extension() == ".gdo" || e.path().extension() == ".ncd") plain.push_back(e.path().wstring());
    std::sort(plain.begin(), plain.end());
    const EdgeFigures alone = AuditSet(plain);
    ASSERT_TRUE(alone.outline.IsValid());
    const BoundBox b = alone.outline;
    // The board is 3.9 x 2.9 in; strokes drawn over its right edge are no
    // board.
    EXPECT_NEAR(b.Width(), 99.06, 0.05);
    EXPECT_NEAR(b.Height(), 73.66, 0.05);

    const platform::testing::TestTempDir scratch("siemens-drawing");
    const fs::path dir = scratch / "set";
    for (const bool region : {false, true})
        for (const double margin : {2.5, 10.0}) {
            SCOPED_TRACE(std::string(region ? "frame a region" : "frame of strokes") + ", margin " +
                         std::to_string(margin));
            fs::remove_all(dir);
            fs::create_directories(dir);
            DrawingFile mech;
            mech.Loop(alone.loop);
            BoundBox frame = b;
            frame.Extend(margin);
            if (region)
                mech.RingRegion(frame, 0.2);
            else
                mech.Loop(RectPoints(frame));
            const double h = std::max(1.0, margin - 1.0);
            mech.Line({frame.maxx - 30, frame.miny}, {frame.maxx - 30, frame.miny + h});
            mech.Line({frame.maxx - 30, frame.miny + h}, {frame.maxx, frame.miny + h});
            const double y = b.miny - margin * 0.5;
            mech.Line({b.minx, b.miny}, {b.minx, y - 0.3});
            mech.Line({b.maxx, b.miny}, {b.maxx, y - 0.3});
            mech.Line({b.minx, y}, {b.maxx, y});
            mech.Arrow({b.minx, y}, -1, 0);
            mech.Arrow({b.maxx, y}, 1, 0);
            const double ym = (b.miny + b.maxy) / 2;
            mech.Line({b.minx - margin * 0.7, ym}, {b.minx + 6, ym});
            mech.Arrow({b.minx, ym}, 1, 0);
            for (const AcGePoint2d& p : alone.pads)
                mech.Loop(RectPoints(BoundBox(p.x - 0.2, p.x + 0.2, p.y - 0.2, p.y + 0.2)));
            mech.Write(dir / "80101_0125_F200_Mechanical.gdo");
            const double d = margin * 0.5;
            const std::vector<AcGePoint2d> marks = {
                {b.minx - d, b.miny - d}, {b.maxx + d, b.miny - d}, {b.minx - d, b.maxy + d}, {b.maxx + d, b.maxy + d}};
            std::vector<std::wstring> paths;
            for (const std::wstring& p : plain) {
                const fs::path from(p);
                const std::string name = from.filename().string();
                if (name.find("_L01_") != std::string::npos || name.find("_L12_") != std::string::npos) {
                    CopyWithMarks(from, dir / from.filename(), marks);
                    paths.push_back((dir / from.filename()).wstring());
                } else {
                    paths.push_back(p);
                }
            }
            paths.push_back((dir / "80101_0125_F200_Mechanical.gdo").wstring());
            const EdgeFigures drawn = AuditSet(paths);
            const double offset = BoxOffset(drawn.outline, b);
            std::printf("set alone: %zu records, %zu at 0; in a drawing: offset %.3f, %zu records, %zu at 0\n",
                        alone.records, alone.zero, offset, drawn.records, drawn.zero);
            EXPECT_LT(offset, 0.5);
            EXPECT_EQ(drawn.records, alone.records);
            EXPECT_EQ(drawn.zero, alone.zero);
        }
}

}  // namespace
