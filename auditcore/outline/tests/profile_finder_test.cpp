#include <gtest/gtest.h>

#include <cmath>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/outline/SetAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

void Frame(TestBoard& board, ZrLayerref* layer, const BoundBox& box, double width) {
    const std::vector<AcGePoint2d> c = RectPoints(box);
    for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(layer, c[i], c[(i + 1) % c.size()], width);
}

// Copper pads spread over the box.
void Copper(TestBoard& board, ZrLayerref* layer, const BoundBox& box, int n = 5) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            board.AddRoundPad(layer,
                              {box.minx + (i + 0.5) * box.Width() / n, box.miny + (j + 0.5) * box.Height() / n}, 0.5);
}

ZrLayerref* StoredOutline(ZrStep* step) {
    Attribute* table = step->GetObjectAttribute();
    _variant_t v;
    if (!table || !table->GetValue("ptr_Step_profileGko", v)) return nullptr;
    return v.GetPointerAs<ZrLayerref>();
}

TEST(OutlineFinder, ClosedRectangleOnTheOutlineLayerBecomesTheProfile) {
    struct Case {
        std::wstring name;
        std::wstring wantName;
    } cases[] = {{L"gko", L"gko"}, {L"Outline", L"Outline"}, {L"rout1", L"Outline"}};
    for (const Case& c : cases) {
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* out = board.AddLayer(c.name, LAYER_ROUT);
        Frame(board, out, BoundBox(0, 100, 0, 50), 0.2);
        Copper(board, gtl, BoundBox(0, 100, 0, 50));
        board.Finish();
        AutoPCBSize finder;
        ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
        ASSERT_EQ(finder.profilePoints.size(), 4u);
        const BoundBox size = finder.GetPCBSize();
        EXPECT_NEAR(size.minx, 0, 1e-9);
        EXPECT_NEAR(size.maxx, 100, 1e-9);
        EXPECT_NEAR(size.maxy, 50, 1e-9);
        EXPECT_EQ(finder.profileLayer, out);
        EXPECT_FALSE(finder.checkProfile);
        EXPECT_FALSE(finder.boardOrSet);
        EXPECT_EQ(StoredOutline(board.step()), out);  // the full pointer, not a truncated one
        EXPECT_EQ(std::wstring(out->GetLayer()->GetName()), c.wantName);
        EXPECT_EQ(std::wstring(out->GetLayer()->GetOldName()), c.name);
        EXPECT_EQ(board.step()->GetAllProfileGeoShape().size(), 4u);
        const BoundBox prof = board.step()->GetProfBox();
        EXPECT_NEAR(prof.Width(), 100, 1e-9);
        EXPECT_DOUBLE_EQ(finder.GetAreaBoundboxRate(), 1.0);
    }
}

TEST(OutlineFinder, SilkscreenFrameServesWhenThereIsNoRoutLayer) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gto = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
    Frame(board, gto, BoundBox(0, 60, 0, 40), 0.15);
    Copper(board, gtl, BoundBox(2, 58, 2, 38));
    board.Finish();
    AutoPCBSize finder;
    ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
    EXPECT_EQ(finder.profilePoints.size(), 4u);
    EXPECT_EQ(finder.profileLayer, nullptr);
    EXPECT_TRUE(finder.checkProfile);
    EXPECT_EQ(StoredOutline(board.step()), nullptr);
    EXPECT_EQ(std::wstring(gto->GetLayer()->GetName()), L"gto");
}

TEST(OutlineFinder, BoardInsideAPanelFrameIsTakenRatherThanTheFrame) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    Frame(board, gko, BoundBox(0, 300, 0, 200), 0.2);
    Frame(board, gko, BoundBox(20, 120, 20, 70), 0.2);
    Copper(board, gtl, BoundBox(20, 120, 20, 70));
    board.Finish();
    AutoPCBSize finder;
    ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
    const BoundBox size = finder.GetPCBSize();
    EXPECT_NEAR(size.minx, 20, 1e-9);
    EXPECT_NEAR(size.maxx, 120, 1e-9);
    EXPECT_NEAR(size.miny, 20, 1e-9);
    EXPECT_NEAR(size.maxy, 70, 1e-9);
}

// A frame or drawing border drawn around the board on the outline layer is
// no board: the loop inside it that holds the board's copper is, also with
// marks (fiducials) or a film label on the copper between the two. A frame touching the board is one
// drawing with it, and its outer boundary is taken.
TEST(OutlineFinder, FrameAroundTheBoardIsNoBoard) {
    const BoundBox kBoard(20, 120, 20, 70);
    struct Case {
        const char* name;
        double margin;  // frame distance from the board; < 0: no frame
        bool marks;     // fiducial pads between board and frame
        BoundBox want;
    } cases[] = {
        {"frame 5 mm out", 5, false, kBoard},
        {"frame 10 mm out with marks", 10, true, kBoard},
        {"frame 20 mm out", 20, false, kBoard},
        {"frame touching the board", 0, false, BoundBox(20, 140, 20, 90)},
        {"board alone", -1, false, kBoard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        if (c.margin > 0)
            Frame(board, gko, BoundBox(20 - c.margin, 120 + c.margin, 20 - c.margin, 70 + c.margin), 0.2);
        else if (c.margin == 0)
            Frame(board, gko, BoundBox(20, 140, 20, 90), 0.2);  // shares the board's lower left corner
        Frame(board, gko, kBoard, 0.2);
        Copper(board, gtl, kBoard);
        // A film label on the copper outside the board.
        if (c.margin > 5) board.AddLine(gtl, {30, 70 + c.margin / 2}, {60, 70 + c.margin / 2}, 0.2);
        if (c.marks)
            for (AcGePoint2d p : {AcGePoint2d(14, 14), AcGePoint2d(126, 14), AcGePoint2d(14, 76), AcGePoint2d(126, 76)})
                board.AddRoundPad(gtl, p, 1.0);
        board.Finish();
        AutoPCBSize finder;
        ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
        const BoundBox size = finder.GetPCBSize();
        EXPECT_NEAR(size.minx, c.want.minx, 1e-6);
        EXPECT_NEAR(size.maxx, c.want.maxx, 1e-6);
        EXPECT_NEAR(size.miny, c.want.miny, 1e-6);
        EXPECT_NEAR(size.maxy, c.want.maxy, 1e-6);
    }
}

// The frame on one layer and the board's loop on another (the outline layer
// and a mechanical rout layer, either way round), with and without marks
// between the two: the loop that holds the copper is the board, and its
// layer the profile layer.
TEST(OutlineFinder, FrameOnAnotherLayerIsNoBoard) {
    const BoundBox kBoard(20, 120, 20, 70);
    const BoundBox kFrame(10, 130, 10, 80);
    for (const bool frameOnOutline : {true, false}) {
        for (const bool marks : {false, true}) {
            SCOPED_TRACE(std::string(frameOnOutline ? "frame on gko" : "frame on gm1") + (marks ? ", marks" : ""));
            TestBoard board;
            ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
            ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
            ZrLayerref* gm1 = board.AddLayer(L"gm1", LAYER_ROUT);
            Frame(board, frameOnOutline ? gko : gm1, kFrame, 0.2);
            ZrLayerref* boardLayer = frameOnOutline ? gm1 : gko;
            Frame(board, boardLayer, kBoard, 0.2);
            Copper(board, gtl, kBoard);
            if (marks)
                for (AcGePoint2d p :
                     {AcGePoint2d(14, 14), AcGePoint2d(126, 14), AcGePoint2d(14, 76), AcGePoint2d(126, 76)})
                    board.AddRoundPad(gtl, p, 1.0);
            board.Finish();
            AutoPCBSize finder;
            ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
            const BoundBox size = finder.GetPCBSize();
            EXPECT_NEAR(size.minx, kBoard.minx, 1e-6);
            EXPECT_NEAR(size.maxx, kBoard.maxx, 1e-6);
            EXPECT_NEAR(size.miny, kBoard.miny, 1e-6);
            EXPECT_NEAR(size.maxy, kBoard.maxy, 1e-6);
            EXPECT_EQ(finder.profileLayer, boardLayer);
            EXPECT_EQ(StoredOutline(board.step()), boardLayer);
        }
    }
}

// A panel delivered with break-off rails on the solder mask, its boards not
// drawn apart: the finder gives the panel as the step profile, and the set
// check measures it as the set.
TEST(OutlineFinder, PanelWithRailsIsTheSet) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    Frame(board, gts, BoundBox(0, 132.1, 0, 109.7), 0.2);
    for (double y : {8.0, 101.7}) board.AddLine(gts, {0, y}, {132.1, y}, 0.2);  // rail edges
    for (double x : {4.0, 128.1})
        for (double y : {4.0, 105.7}) board.AddRoundPad(gts, {x, y}, 3.0);  // tooling openings
    for (const BoundBox& b : {BoundBox(5, 64, 12, 97), BoundBox(68, 127, 12, 97)}) {
        Copper(board, gtl, b);
        Copper(board, gts, b);
    }
    board.Finish();
    AutoPCBSize finder;
    ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
    const BoundBox size = finder.GetPCBSize();
    EXPECT_NEAR(size.Width(), 132.1, 1e-6);
    EXPECT_NEAR(size.Height(), 109.7, 1e-6);
    EXPECT_FALSE(finder.boardOrSet);
    const struct {
        double length, height;
        bool sizeMessage;
    } orders[] = {{109.7, 132.1, false}, {59, 85, true}};
    for (const auto& o : orders) {
        SetAnalyze* set = SetAnalyze::Create();
        set->step = board.step();
        set->orderSetLength = o.length;
        set->orderSetHeight = o.height;
        set->StartAnalyze();
        EXPECT_NEAR(set->setWidth, 132.1, 1e-6);
        EXPECT_EQ(!set->comment.empty(), o.sizeMessage) << o.length << " x " << o.height;
        set->Release();
    }
}

TEST(OutlineFinder, ReferenceLayerDecidesWhichNetsPass) {
    // No copper or mask at all: every net passes.
    {
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        Frame(board, gko, BoundBox(0, 30, 0, 20), 0.2);
        board.Finish();
        AutoPCBSize finder;
        EXPECT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
    }
    // An empty top signal layer: no net passes, the step keeps its profile
    // and gets no attribute.
    {
        TestBoard board;
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gko = board.AddLayer(L"rout", LAYER_ROUT);
        Frame(board, gko, BoundBox(0, 30, 0, 20), 0.2);
        board.SetProfile(BoundBox(-1, 5, -1, 5));
        board.Finish();
        AutoPCBSize finder;
        EXPECT_FALSE(finder.AutoPCBSizeAnalyze(board.step()));
        EXPECT_TRUE(finder.profilePoints.empty());
        EXPECT_NEAR(board.step()->GetProfBox().maxx, 5, 1e-9);
        EXPECT_EQ(StoredOutline(board.step()), nullptr);
        EXPECT_EQ(std::wstring(gko->GetLayer()->GetName()), L"rout");
    }
    // Copper mostly outside the frame: the layer fails.
    {
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        Frame(board, gko, BoundBox(0, 30, 0, 20), 0.2);
        Copper(board, gtl, BoundBox(50, 150, 50, 150));
        board.Finish();
        AutoPCBSize finder;
        EXPECT_FALSE(finder.AutoPCBSizeAnalyze(board.step()));
    }
}

TEST(OutlineFinder, SizeRatioAndRoutTravelOfAProfile) {
    AutoPCBSize finder;
    EXPECT_FALSE(finder.GetPCBSize().IsValid());
    EXPECT_EQ(finder.GetAreaBoundboxRate(), 0.0);
    finder.profilePoints = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    double length = 0, perArea = 0;
    int loops = 0;
    finder.GetRoutTravelResult(length, perArea, loops);
    EXPECT_NEAR(length, 0.3, 1e-12);
    EXPECT_EQ(loops, 1);
    EXPECT_NEAR(perArea, 1e6 / (101.6 * 51.6) * 0.3, 1e-9);
    EXPECT_NEAR(perArea, 57.224, 5e-4);
    EXPECT_NEAR(finder.GetAreaBoundboxRate(), 1.0, 1e-12);
    // A triangle covers half its box; a degenerate profile has no area.
    finder.profilePoints = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_NEAR(finder.GetAreaBoundboxRate(), 0.5, 1e-12);
    finder.profilePoints = {{0, 0}, {10, 0}, {20, 0}};
    EXPECT_EQ(finder.GetAreaBoundboxRate(), 0.0);

    TestBoard board;
    board.SetProfile(BoundBox(0, 1, 0, 1));
    finder.profilePoints.clear();
    finder.AddToProfile(board.step());
    EXPECT_TRUE(board.step()->GetAllProfileGeoShape().empty());
}

}  // namespace
