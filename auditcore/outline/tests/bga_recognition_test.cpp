#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "auditcore/outline/BGARecognition.h"
#include "auditcore/outline/HasTouchGeoshapeVistor.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "bga_test_util.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using pellora_test::kPi;

// Two-sided board with outer copper, masks and one drill layer.
struct BgaBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    ZrLayerref* gbl;
    ZrLayerref* gbs;
    ZrLayerref* drl;
    BgaBoard() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 200, 0, 200));
        // A hole far away, so the drill layer is not empty.
        board.AddHole(drl, AcGePoint2d(190, 190), 0.3);
    }
    // One round symbol per layer and size, as a footprint library gives.
    ZrSymbol* Round(ZrLayerref* layer, double diameter) {
        for (const auto& s : symbols)
            if (s.first.first == layer && std::fabs(s.first.second - diameter) < 1e-9) return s.second;
        ZrSymbol* symbol = board.Circle(layer, diameter);
        symbols.push_back({{layer, diameter}, symbol});
        return symbol;
    }
    // One ball: a copper pad with a slightly larger round mask opening.
    void Ball(ZrLayerref* copper, ZrLayerref* mask, AcGePoint2d p, double pad) {
        board.AddPad(copper, p, Round(copper, pad));
        board.AddPad(mask, p, Round(mask, pad + 0.05));
    }
    std::vector<std::pair<std::pair<ZrLayerref*, double>, ZrSymbol*>> symbols;
    // A grid of balls about `origin`, rotated by deg; `missing` holds
    // (column, row) indices left out.
    void Grid(AcGePoint2d origin, int cols, int rows, double colPitch, double rowPitch, double deg, double pad,
              const std::set<std::pair<int, int>>& missing = {}, bool top = true) {
        const double a = deg * kPi / 180.0;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                if (missing.count({c, r})) continue;
                const double x = c * colPitch;
                const double y = r * rowPitch;
                AcGePoint2d p(origin.x + x * std::cos(a) - y * std::sin(a),
                              origin.y + x * std::sin(a) + y * std::cos(a));
                Ball(top ? gtl : gbl, top ? gts : gbs, p, pad);
            }
    }
    BGARecognition Side(double sizeLimit = 0.6) {
        board.Finish();
        BGARecognition bga;
        bga.sizeLimit = sizeLimit;
        bga.StartAnalyze(gts, gtl, gbs, gbl, drl);
        return bga;
    }
};

using bga_test::QuarterTurnResidue;

}  // namespace

TEST(BGARecognition, DefaultsOfANewObject) {
    BGARecognition bga;
    EXPECT_EQ(bga.step, nullptr);
    EXPECT_DOUBLE_EQ(bga.sizeLimit, 0.6);
    EXPECT_FALSE(bga.uneditedLayers);
    EXPECT_TRUE(bga.layerInfos.empty() && bga.topArrays.empty() && bga.bottomArrays.empty());
}

struct GridCase {
    const char* name;
    int cols, rows;
    double colPitch, rowPitch, deg;
    std::set<std::pair<int, int>> missing;
    bool accepted;
};

TEST(BGARecognition, GridRegularityTable) {
    const std::vector<GridCase> cases = {
        {"2x2 too few pads", 2, 2, 0.8, 0.8, 0, {}, false},
        {"single column", 1, 6, 0.8, 0.8, 0, {}, false},
        {"single row", 6, 1, 0.8, 0.8, 0, {}, false},
        {"3x3 square", 3, 3, 0.8, 0.8, 0, {}, true},
        {"3x3 unequal pitches", 3, 3, 1.0, 0.8, 0, {}, false},
        {"4x3 unequal pitches", 4, 3, 1.0, 0.8, 0, {}, true},
        {"5x5 at 45 degrees", 5, 5, 0.8, 0.8, 45, {}, true},
        {"6x6 at 30 degrees", 6, 6, 0.65, 0.65, 30, {}, true},
        {"5x5 missing ball", 5, 5, 0.8, 0.8, 0, {{2, 2}}, true},
        {"8x8 depopulated centre", 8, 8, 0.5, 0.5, 0, {{3, 3}, {3, 4}, {4, 3}, {4, 4}}, true},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        BgaBoard b;
        b.Grid(AcGePoint2d(20, 20), c.cols, c.rows, c.colPitch, c.rowPitch, c.deg, 0.3, c.missing);
        BGARecognition bga = b.Side();
        EXPECT_TRUE(bga.bottomArrays.empty());
        ASSERT_EQ(bga.topArrays.size(), c.accepted ? 1u : 0u);
        if (!c.accepted) continue;
        const BGAArrayInfo& info = bga.topArrays[0];
        EXPECT_LT(QuarterTurnResidue(info.angle, c.deg), 0.1 * kPi / 180);
        const double lo = std::min(c.colPitch, c.rowPitch);
        EXPECT_NEAR(std::min(info.columnPitch, info.rowPitch), lo, 0.001);
        std::size_t n = 0;
        for (const auto& col : info.columns) n += col.size();
        EXPECT_EQ(n, static_cast<std::size_t>(c.cols * c.rows) - c.missing.size());
        EXPECT_NE(info.symbol, nullptr);
        // Rotating a column point back gives a board position inside the box.
        AcGePoint2d p = info.columns[0][0];
        p.rotateBy(-info.angle);
        EXPECT_TRUE(p.x >= info.box.minx - 1e-6 && p.x <= info.box.maxx + 1e-6);
        EXPECT_TRUE(p.y >= info.box.miny - 1e-6 && p.y <= info.box.maxy + 1e-6);
    }
}

TEST(BGARecognition, IrregularStepsRejectAnArray) {
    // 5x5 at 1.0 pitch; the top ball of some columns lifted by 0.05 makes
    // one step off by more than 0.03 per column (the pitches stay 1.0).
    // Two of 25 steps pass (<= 1 in 10), four do not.
    for (int lifted : {2, 4}) {
        SCOPED_TRACE(lifted);
        BgaBoard b;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                const double dy = (r == 4 && c >= 1 && c <= lifted) ? 0.05 : 0.0;
                b.Ball(b.gtl, b.gts, AcGePoint2d(20 + c, 20 + r + dy), 0.3);
            }
        BGARecognition bga = b.Side();
        EXPECT_EQ(bga.topArrays.size(), lifted == 2 ? 1u : 0u);
    }
}

TEST(BGARecognition, PadsOnCurvedRowsAreNoGrid) {
    // Eighteen 0.3556 balls on two bent rows, as a board gives them. Their
    // x values drift so that neighbouring "columns" come about 0.025 apart,
    // a pitch far below the ball size at which every step would count as
    // regular. Such pads are no ball grid, in side mode nor in whole-step
    // mode. A tight real grid (openings 0.01 apart) is still one.
    const double pads[][2] = {
        {47.6468, 47.9803}, {47.6613, 48.6533}, {47.6762, 49.3516}, {47.6930, 50.1312}, {48.2282, 47.6046},
        {48.2562, 48.7904}, {48.2689, 49.3846}, {48.2664, 49.9766}, {48.2918, 50.5706}, {48.7565, 51.1500},
        {48.8583, 49.9766}, {48.8838, 50.5706}, {49.4777, 50.5426}, {49.5361, 51.1333}, {50.0718, 50.5273},
        {50.2344, 51.1183}, {50.6641, 50.5400}, {50.9074, 51.1039},
    };
    {
        BgaBoard b;
        for (const auto& p : pads) b.Ball(b.gtl, b.gts, AcGePoint2d(p[0], p[1]), 0.3556);
        BGARecognition side = b.Side(1.5);
        EXPECT_TRUE(side.topArrays.empty());
        BGARecognition whole;
        whole.step = b.board.step();
        whole.sizeLimit = 1.5;
        whole.StartAnalyze();
        EXPECT_TRUE(whole.layerInfos.empty());
    }
    BgaBoard tight;
    tight.Grid(AcGePoint2d(20, 20), 4, 4, 0.36, 0.36, 0, 0.3);
    BGARecognition bga = tight.Side();
    ASSERT_EQ(bga.topArrays.size(), 1u);
    EXPECT_NEAR(bga.topArrays[0].columnPitch, 0.36, 1e-6);
}

TEST(BGARecognition, CandidateExclusions) {
    // 0: drilled mask pads, 1: mask nets of two touching openings, 2: pads of
    // exactly the size limit, 3: a control grid that is accepted.
    for (int variant : {0, 1, 2, 3}) {
        SCOPED_TRACE(variant);
        BgaBoard b;
        const double pad = variant == 2 ? 0.6 : 0.3;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                AcGePoint2d p(30 + c * 1.0, 30 + r * 1.0);
                b.Ball(b.gtl, b.gts, p, pad);
                if (variant == 0) b.board.AddHole(b.drl, p, 0.2);
                if (variant == 1) b.board.AddRoundOpening(b.gts, AcGePoint2d(p.x + 0.3, p.y), 0.35);
            }
        BGARecognition bga = b.Side(0.6);
        EXPECT_EQ(bga.topArrays.size(), variant == 3 ? 1u : 0u);
    }
}

TEST(BGARecognition, ClustersSplitBeyondTheNetGap) {
    // Two 4x4 arrays of one symbol: 3.0 apart they are two arrays, 0.9
    // apart (within the cluster gap) one cluster.
    for (double gap : {3.0, 0.9}) {
        SCOPED_TRACE(gap);
        BgaBoard b;
        b.Grid(AcGePoint2d(20, 20), 4, 4, 0.8, 0.8, 0, 0.3);
        b.Grid(AcGePoint2d(20 + 3 * 0.8 + gap, 20), 4, 4, 0.8, 0.8, 0, 0.3);
        b.board.Finish();
        BGARecognition bga;
        bga.step = b.board.step();
        bga.StartAnalyze();
        ASSERT_EQ(bga.layerInfos.size(), 1u);
        EXPECT_EQ(bga.layerInfos[0].pCopper, b.gtl);
        EXPECT_EQ(bga.layerInfos[0].pMask, b.gts);
        const std::size_t expect = gap > 1.0 ? 2u : 1u;
        // As one cluster the 0.9 column step is the only irregular one of
        // 32, so the cluster passes as one array.
        EXPECT_EQ(bga.layerInfos[0].boxes.size(), expect);
        EXPECT_EQ(bga.layerInfos[0].symbols.size(), bga.layerInfos[0].boxes.size());
        if (expect == 2u) {
            // Union of the pad boxes: 4 pads of 0.3 at 0.8 pitch.
            EXPECT_NEAR(bga.layerInfos[0].boxes[0].Width(), 3 * 0.8 + 0.3, 1e-6);
        }
    }
}

TEST(BGARecognition, WholeStepModeSidesUneditedCopiesAndInterrupt) {
    BgaBoard b;
    b.Grid(AcGePoint2d(20, 20), 5, 5, 0.8, 0.8, 0, 0.3, {}, true);
    b.Grid(AcGePoint2d(60, 20), 5, 5, 0.8, 0.8, 0, 0.3, {}, false);
    ZrLayerref* gtl1 = b.board.AddLayer(L"gtl+1", LAYER_OTHER);
    ZrLayerref* gts1 = b.board.AddLayer(L"gts+1", LAYER_OTHER);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) b.Ball(gtl1, gts1, AcGePoint2d(100 + c, 100 + r), 0.3);
    b.board.Finish();
    {
        BGARecognition bga;
        bga.step = b.board.step();
        bga.StartAnalyze();
        ASSERT_EQ(bga.layerInfos.size(), 2u);
        EXPECT_EQ(bga.layerInfos[0].pCopper, b.gtl);
        EXPECT_EQ(bga.layerInfos[1].pCopper, b.gbl);
        // A second run appends.
        bga.StartAnalyze();
        EXPECT_EQ(bga.layerInfos[0].boxes.size(), 2u);
    }
    {
        BGARecognition bga;
        bga.step = b.board.step();
        bga.uneditedLayers = true;
        bga.StartAnalyze();
        ASSERT_EQ(bga.layerInfos.size(), 1u);
        EXPECT_EQ(bga.layerInfos[0].pCopper, gtl1);
        EXPECT_GT(bga.layerInfos[0].boxes[0].minx, 99.0);
    }
    {
        ZrWorkspace::setInterrupt(true);
        BGARecognition bga;
        bga.step = b.board.step();
        bga.StartAnalyze();
        ZrWorkspace::setInterrupt(false);
        EXPECT_TRUE(bga.layerInfos.empty());
    }
    {
        // Without a drill layer nothing is found.
        BGARecognition bga;
        bga.StartAnalyze(b.gts, b.gtl, b.gbs, b.gbl, nullptr);
        EXPECT_TRUE(bga.topArrays.empty() && bga.bottomArrays.empty());
    }
}

// ---------------------------------------------------------------------------

TEST(BGAMidPos, GapPointsPerSquare) {
    struct Case {
        const char* name;
        int cols, rows;
        std::set<std::pair<int, int>> missing;
        double shiftColumn1;  // y shift of the second column
        std::size_t points;
    };
    const std::vector<Case> cases = {
        {"3x3", 3, 3, {}, 0.0, 16},
        {"3x4", 3, 4, {}, 0.0, 24},
        {"4x4 missing corner", 4, 4, {{0, 0}}, 0.0, 4 * 8},
        {"4x4 missing centre ball", 4, 4, {{1, 1}}, 0.0, 4 * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BgaBoard b;
        b.Grid(AcGePoint2d(20, 20), c.cols, c.rows, 1.0, 1.0, 0, 0.5, c.missing);
        b.board.Finish();
        BGAMidPos mid;
        mid.step = b.board.step();
        mid.StartAnalyze();
        EXPECT_EQ(mid.midPositions.size(), c.points);
        EXPECT_EQ(mid.bgaBoxes.size(), 1u);
        // A second run starts afresh.
        mid.StartAnalyze();
        EXPECT_EQ(mid.midPositions.size(), c.points);
    }
}

TEST(BGAMidPos, PointsLieHalfAPadTowardsTheSquareCentre) {
    BgaBoard b;
    b.Grid(AcGePoint2d(20, 20), 3, 3, 1.0, 1.0, 30, 0.5);
    b.board.Finish();
    BGAMidPos mid;
    mid.step = b.board.step();
    mid.StartAnalyze();
    ASSERT_EQ(mid.midPositions.size(), 16u);
    // Every point lies 0.25 from one pad centre, towards a square centre:
    // 0.25 from a ball and sqrt(0.5) - 0.25 from the square's centre.
    const double a = 30 * kPi / 180;
    auto board = [&](double x, double y) {
        return AcGePoint2d(20 + x * std::cos(a) - y * std::sin(a), 20 + x * std::sin(a) + y * std::cos(a));
    };
    for (const AcGePoint2d& p : mid.midPositions) {
        double nearestBall = 1e9;
        double nearestCentre = 1e9;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) nearestBall = std::min(nearestBall, p.distanceTo(board(c, r)));
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r) nearestCentre = std::min(nearestCentre, p.distanceTo(board(c + 0.5, r + 0.5)));
        EXPECT_NEAR(nearestBall, 0.25, 1e-6);
        EXPECT_NEAR(nearestCentre, std::sqrt(0.5) - 0.25, 1e-6);
    }
}

TEST(BGAMidPos, ShiftedColumnAndMissingLayers) {
    {
        // The third column shifted by 0.05 in y: the squares it closes give
        // no points, the four squares of the first two columns keep theirs.
        // The columns are closer than the rows, so the grid direction runs
        // across the columns.
        BgaBoard b;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 5; ++r)
                b.Ball(b.gtl, b.gts, AcGePoint2d(20 + 0.9 * c, 20 + r + (c == 2 ? 0.05 : 0)), 0.5);
        b.board.Finish();
        BGAMidPos mid;
        mid.step = b.board.step();
        mid.StartAnalyze();
        EXPECT_EQ(mid.midPositions.size(), 16u);
    }
    {
        // No mask layers: nothing.
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.AddHole(drl, AcGePoint2d(90, 90), 0.3);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) board.AddRoundPad(gtl, AcGePoint2d(20 + c, 20 + r), 0.5);
        board.Finish();
        BGAMidPos mid;
        mid.step = board.step();
        mid.StartAnalyze();
        EXPECT_TRUE(mid.midPositions.empty() && mid.bgaBoxes.empty());
    }
    {
        // An empty drill layer counts as none.
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        board.AddDrill(L"drl");
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                board.AddRoundPad(gtl, AcGePoint2d(20 + c, 20 + r), 0.5);
                board.AddRoundOpening(gts, AcGePoint2d(20 + c, 20 + r), 0.55);
            }
        board.Finish();
        BGAMidPos mid;
        mid.step = board.step();
        mid.StartAnalyze();
        EXPECT_TRUE(mid.midPositions.empty());
    }
}

// ---------------------------------------------------------------------------

namespace {

std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    for (const auto& net : layer->GetNets())
        for (ZrGeoShape* s : net.second) out.push_back(s);
    return out;
}

ZrGeoShape* ShapeAt(ZrLayerref* layer, AcGePoint2d p) {
    for (ZrGeoShape* s : Shapes(layer))
        if (s->GetBoundBox().Center().distanceTo(p) < 1e-6) return s;
    return nullptr;
}

}  // namespace

TEST(HasTouchGeoshapeVistor, TouchingStopAndNullStop) {
    TestBoard board;
    ZrLayerref* base = board.AddLayer(L"base", LAYER_SIGNAL);
    ZrLayerref* other = board.AddLayer(L"other", LAYER_SIGNAL);
    board.AddRoundPad(base, AcGePoint2d(10, 10), 1.0);
    // Exactly touching on the right (boxes share an edge), overlapping on
    // the left, and one 0.01 away above.
    board.AddRoundPad(other, AcGePoint2d(11, 10), 1.0);
    board.AddRoundPad(other, AcGePoint2d(9.2, 10), 1.0);
    board.AddRoundPad(other, AcGePoint2d(10, 11.01), 1.0);
    board.Finish();
    base->NetExtract(0.000254);
    other->NetExtract(0.000254);
    ZrGeoShape* hole = ShapeAt(base, AcGePoint2d(10, 10));
    ASSERT_NE(hole, nullptr);
    BoundBox search = hole->GetBoundBox();
    search.Extend(0.1);

    {
        std::vector<ZrGeoShape*> found;
        HasTouchGeoshapeVistor visitor(hole, &found, nullptr);
        other->GeoSearchDiy(search, visitor);
        EXPECT_EQ(found.size(), 2u);
        EXPECT_EQ(std::count(found.begin(), found.end(), ShapeAt(other, AcGePoint2d(11, 10))), 1);
        EXPECT_EQ(std::count(found.begin(), found.end(), ShapeAt(other, AcGePoint2d(10, 11.01))), 0);
    }
    {
        std::vector<ZrGeoShape*> found;
        bool stop = false;
        {
            HasTouchGeoshapeVistor visitor;
            visitor.SetBaseShape(hole);
            visitor.SetResultList(&found);
            visitor.SetStopFlag(&stop);
            other->GeoSearchDiy(search, visitor);
            EXPECT_TRUE(visitor.IsInterrupt());
        }
        EXPECT_TRUE(stop);
        EXPECT_EQ(found.size(), 1u);
        // The visitor's end clears the searched marks.
        for (ZrGeoShape* s : Shapes(other)) EXPECT_FALSE(s->IsSearched());
    }
    {
        // Only the far pad in reach: nothing found, flag untouched.
        std::vector<ZrGeoShape*> found;
        bool stop = false;
        HasTouchGeoshapeVistor visitor(hole, &found, &stop);
        ZrGeoShape* far = ShapeAt(other, AcGePoint2d(10, 11.01));
        visitor.Access(far);
        EXPECT_TRUE(found.empty());
        EXPECT_FALSE(stop);
    }
}
