// Copper and gold area by raster counting on boards of shapes of known area.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// One pixel row along each edge of a square of side s on a box of area a,
// at 32 px per mm.
double PixelRows(double side, double boxArea) {
    return 4 * side / 32.0 / boxArea;
}

struct AreaBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    ZrLayerref* gbl;
    ZrLayerref* gbs;
    ZrLayerref* drl;
    explicit AreaBoard(const BoundBox& profile = BoundBox(0, 20, 0, 20)) {
        board.SetProfile(profile);
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        drl = board.AddDrill(L"drl");
    }
    void Refresh() {
        for (ZrLayerref* l : {gtl, gts, gbl, gbs, drl}) TestBoard::Refresh(l);
    }
    void Outer(AreaAnalyze& a) const {
        a.pTopSignal = gtl;
        a.pTopMask = gts;
        a.pBotSignal = gbl;
        a.pBotMask = gbs;
        a.pDrillLayer = drl;
    }
};

TEST(AreaAnalyze, BitmapSizeIsHalvedWhileTheLargerSideExceeds4096) {
    struct Case {
        double w, h;
        int pw, ph;
    };
    const Case cases[] = {
        {100, 50, 3200, 1600}, {300, 100, 2400, 800}, {128, 10, 4096, 320}, {128.1, 10, 2049, 160}, {0, 5, 0, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        int w = -1, h = -1;
        AreaAnalyze::BitmapSize(BoundBox(0, c.w, 0, c.h), w, h);
        EXPECT_EQ(w, c.pw);
        EXPECT_EQ(h, c.ph);
    }
    int w = -1, h = -1;
    AreaAnalyze::BitmapSize(BoundBox(), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(AreaAnalyze, BothPassesOffChangeNothing) {
    AreaBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(5, 15, 5, 15));
    b.Refresh();
    AreaAnalyze a;
    b.Outer(a);
    a.bGoldArea = false;
    a.bCopperArea = false;
    a.dTopCopperRatio = 7;
    EXPECT_EQ(a.StartAnalyze(), -1);
    EXPECT_EQ(a.dTopCopperRatio, 7);
    EXPECT_FALSE(a.box.IsValid());
}

TEST(AreaAnalyze, CopperRatioOfASquareAndTheMeanOfTwoSides) {
    AreaBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(5, 15, 5, 15));
    b.Refresh();
    AreaAnalyze a;
    b.Outer(a);
    a.bGoldArea = false;
    a.bCopperArea = true;
    a.box = BoundBox(0, 20, 0, 20);
    ASSERT_EQ(a.StartAnalyze(), 0);
    const double tol = PixelRows(10, 400);
    EXPECT_NEAR(a.dTopCopperRatio, 0.25, tol);
    EXPECT_NEAR(a.dTopCopperArea, 100, 400 * tol);
    EXPECT_EQ(a.dBotCopperRatio, 0);
    // No bottom copper: the total ratio is the top ratio, not half of it.
    EXPECT_DOUBLE_EQ(a.dCopperRatio, a.dTopCopperRatio);
    EXPECT_DOUBLE_EQ(a.dCopperArea, a.dTopCopperArea);

    b.board.AddRectRegion(b.gbl, BoundBox(0, 20, 0, 10));
    b.Refresh();
    AreaAnalyze both;
    b.Outer(both);
    both.bGoldArea = false;
    both.bCopperArea = true;
    both.vecOtherLayer = {b.gbl, nullptr};
    both.box = BoundBox(0, 20, 0, 20);
    ASSERT_EQ(both.StartAnalyze(), 0);
    EXPECT_NEAR(both.dBotCopperRatio, 0.5, PixelRows(20, 400));
    EXPECT_DOUBLE_EQ(both.dCopperRatio, (both.dTopCopperRatio + both.dBotCopperRatio) / 2);
    ASSERT_EQ(both.mapLayerRatio.size(), 1u);
    EXPECT_DOUBLE_EQ(both.mapLayerRatio[b.gbl], both.dBotCopperRatio);
}

TEST(AreaAnalyze, GoldIsCopperOpenInTheMaskAndSumsBothSides) {
    AreaBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(0, 10, 0, 20));
    b.board.AddRectRegion(b.gts, BoundBox(5, 15, 0, 20));  // half of the copper open
    b.board.AddRectRegion(b.gbl, BoundBox(0, 20, 0, 20));
    b.board.AddRectRegion(b.gbs, BoundBox(0, 20, 0, 5));
    b.Refresh();
    AreaAnalyze a;
    b.Outer(a);
    a.pDrillLayer = nullptr;
    ASSERT_EQ(a.StartAnalyze(), 0);
    // The box is the union of the outer layers when none is set.
    EXPECT_TRUE(a.box.isEqual(BoundBox(0, 20, 0, 20), 1e-9));
    EXPECT_NEAR(a.dTopGoldRatio, 0.25, PixelRows(20, 400));
    EXPECT_NEAR(a.dBotGoldRatio, 0.25, PixelRows(20, 400));
    EXPECT_DOUBLE_EQ(a.dGoldRatio, a.dTopGoldRatio + a.dBotGoldRatio);
    EXPECT_DOUBLE_EQ(a.dGoldArea, a.dTopGoldArea + a.dBotGoldArea);
    EXPECT_EQ(a.dCopperRatio, 0);
}

TEST(AreaAnalyze, ExposedPlatedHoleAddsHalfItsWallToEachSide) {
    const double d = 1.0;
    const double wall = 1.6 * M_PI * d;
    AreaBoard b;
    b.board.AddRoundPad(b.gtl, {10, 10}, 3);
    b.board.AddRoundPad(b.gbl, {10, 10}, 3);
    b.board.AddRoundPad(b.gts, {10, 10}, 3.2);
    b.board.AddRoundPad(b.gbs, {10, 10}, 3.2);
    b.board.AddHole(b.drl, {10, 10}, d);
    b.Refresh();
    AreaAnalyze a;
    b.Outer(a);
    a.box = BoundBox(0, 20, 0, 20);
    ASSERT_EQ(a.StartAnalyze(), 0);
    EXPECT_NEAR(a.dWallArea, wall, 1e-3);
    EXPECT_NEAR(a.dExposedWallArea, wall, 1e-3);
    EXPECT_NEAR(a.dExposedWallRatio, wall / 400, 1e-6);
    const double ring = M_PI * (1.5 * 1.5 - 0.25) / 400;
    EXPECT_NEAR(a.dTopGoldRatio, ring + wall / 800, PixelRows(3, 400) * 2);
    EXPECT_NEAR(a.dBotGoldRatio, a.dTopGoldRatio, 1e-12);
}


// The mask nets the hole walls need are made before the board nets, so a run
// leaves the board nets current; an edit of a copper layer still has them
// rebuilt by the next run, with the edit counted.
TEST(AreaAnalyze, RunLeavesBoardNetsCurrentUntilALayerChanges) {
    AreaBoard b;
    b.board.AddRoundPad(b.gtl, {10, 10}, 3);
    b.board.AddRoundPad(b.gts, {10, 10}, 3.2);
    b.board.AddHole(b.drl, {10, 10}, 1);
    b.Refresh();
    AreaAnalyze first;
    b.Outer(first);
    first.bCopperArea = true;
    first.box = BoundBox(0, 20, 0, 20);
    ASSERT_EQ(first.StartAnalyze(), 0);
    ZrStep* step = b.board.step();
    EXPECT_FALSE(step->NeedBoardNet(0.000254));
    AreaAnalyze again = first;
    ASSERT_EQ(again.StartAnalyze(), 0);
    EXPECT_FALSE(step->NeedBoardNet(0.000254));
    EXPECT_EQ(again.dTopCopperRatio, first.dTopCopperRatio);
    EXPECT_EQ(again.dTopGoldRatio, first.dTopGoldRatio);
    EXPECT_EQ(again.dExposedWallArea, first.dExposedWallArea);

    b.board.AddRoundPad(b.gtl, {5, 5}, 2);
    TestBoard::Refresh(b.gtl);
    EXPECT_TRUE(step->NeedBoardNet(0.000254));
    AreaAnalyze edited = first;
    ASSERT_EQ(edited.StartAnalyze(), 0);
    EXPECT_FALSE(step->NeedBoardNet(0.000254));
    EXPECT_NEAR(edited.dTopCopperRatio - first.dTopCopperRatio, M_PI / 400, PixelRows(2, 400));
    EXPECT_NEAR(edited.dExposedWallArea, first.dExposedWallArea, 1e-12);
}
TEST(AreaAnalyze, DrillWallCases) {
    struct Case {
        const char* name;
        bool joined;     // copper on the top layer over the holes
        bool overlap;    // two holes 0.5 apart instead of one
        bool openMask;   // mask opening flashed over the hole
        double wall;     // expected girth sum
        double exposed;  // expected exposed girth sum
    };
    const double c = M_PI;  // girth of a 1 mm hole
    // Two 1 mm circles 0.5 apart: each keeps the arc outside the other,
    // 2 * (2pi - 2 acos(0.5)) * 0.5.
    const double lens = 2 * (2 * M_PI - 2 * std::acos(0.5)) * 0.5;
    const Case cases[] = {
        {"joined and open", true, false, true, c, c},
        {"joined under mask", true, false, false, c, 0},
        {"not joined to top copper", false, false, true, 0, 0},
        {"overlapping holes", true, true, false, lens, lens},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AreaBoard b;
        if (k.joined) b.board.AddRoundPad(b.gtl, {10, 10}, 3);
        b.board.AddRoundPad(b.gtl, {2, 2}, 1);  // copper elsewhere
        if (k.openMask) b.board.AddRoundPad(b.gts, {10, 10}, 3.2);
        b.board.AddRectRegion(b.gts, BoundBox(1, 3, 1, 3));
        b.board.AddHole(b.drl, {10, 10}, 1);
        if (k.overlap) b.board.AddHole(b.drl, {10.5, 10}, 1);
        b.Refresh();
        AreaAnalyze a;
        b.Outer(a);
        a.box = BoundBox(0, 20, 0, 20);
        ASSERT_EQ(a.StartAnalyze(), 0);
        EXPECT_NEAR(a.dWallArea, 1.6 * k.wall, 2e-3);
        EXPECT_NEAR(a.dExposedWallArea, 1.6 * k.exposed, 2e-3);
    }
}

TEST(AreaAnalyze, BoxWithoutAreaMeasuresNothing) {
    for (const BoundBox& box : {BoundBox(5, 5, 0, 20), BoundBox(0, 20, 3, 3), BoundBox(0, 0.01, 0, 20)}) {
        AreaBoard b;
        b.board.AddRectRegion(b.gtl, BoundBox(0, 20, 0, 20));
        b.board.AddRectRegion(b.gts, BoundBox(0, 20, 0, 20));
        b.board.AddHole(b.drl, {10, 10}, 1);
        b.board.AddRoundPad(b.gtl, {10, 10}, 3);
        b.Refresh();
        AreaAnalyze a;
        b.Outer(a);
        a.bCopperArea = true;
        a.dGoldRatio = 3;
        a.box = box;
        EXPECT_EQ(a.StartAnalyze(), 0);
        for (double v : {a.dGoldRatio, a.dTopGoldArea, a.dCopperRatio, a.dTopCopperRatio, a.dWallArea, a.dWallRatio,
                         a.dExposedWallRatio})
            EXPECT_EQ(v, 0);
        EXPECT_EQ(a.pTopSignal, b.gtl);
    }
}

TEST(AreaAnalyze, InterruptStopsBeforeDrawing) {
    AreaBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(0, 10, 0, 20));
    b.board.AddRectRegion(b.gts, BoundBox(0, 20, 0, 20));
    b.Refresh();
    AreaAnalyze a;
    b.Outer(a);
    ZrWorkspace::setInterrupt(true);
    EXPECT_EQ(a.StartAnalyze(), 0);
    ZrWorkspace::setInterrupt(false);
    EXPECT_EQ(a.dGoldRatio, 0);
}

TEST(AreaAnalyze, TwoThreadsGiveIdenticalResults) {
    AreaBoard b1, b2;
    for (AreaBoard* b : {&b1, &b2}) {
        for (int i = 0; i < 40; ++i) b->board.AddLine(b->gtl, {1, 0.5 + i * 0.45}, {19, 0.5 + i * 0.45}, 0.2);
        b->board.AddRectRegion(b->gts, BoundBox(0, 20, 0, 12));
        b->board.AddRectRegion(b->gbl, BoundBox(2, 18, 2, 18));
        b->board.AddRectRegion(b->gbs, BoundBox(0, 20, 0, 20));
        b->board.AddHole(b->drl, {10, 10}, 0.8);
        b->Refresh();
    }
    auto run = [](AreaBoard* b, AreaAnalyze* a) {
        b->Outer(*a);
        a->bCopperArea = true;
        a->box = BoundBox(0, 20, 0, 20);
        a->StartAnalyze();
    };
    AreaAnalyze serial, t1, t2;
    run(&b1, &serial);
    std::thread x(run, &b1, &t1), y(run, &b2, &t2);
    x.join();
    y.join();
    for (const AreaAnalyze* a : {&t1, &t2}) {
        EXPECT_EQ(a->dGoldRatio, serial.dGoldRatio);
        EXPECT_EQ(a->dCopperRatio, serial.dCopperRatio);
        EXPECT_EQ(a->dWallArea, serial.dWallArea);
    }
    EXPECT_GT(serial.dTopGoldRatio, 0.1);
}

// A job with a board step "pcb" and a panel step "panel" holding repeats;
// both steps have the four outer layers.
struct PanelJob {
    AreaBoard b{BoundBox(0, 10, 0, 10)};
    ZrStep* panel = ZrStep::Create();
    std::map<ZrLayerref*, ZrLayerref*> panelLayer;
    PanelJob() {
        b.board.step()->SetStepName(L"pcb");
        b.board.AddRectRegion(b.gtl, BoundBox(0, 5, 0, 10));
        b.board.AddRectRegion(b.gbl, BoundBox(0, 10, 0, 10));
        b.Refresh();
        panel->SetStepName(L"panel");
        panel->SetWork(false);
        b.board.job()->AppendStep(panel);
        for (ZrLayerref* l : {b.gtl, b.gts, b.gbl, b.gbs, b.drl}) {
            ZrLayerref* ref = ZrLayerref::Create();
            ref->SetLayer(l->GetLayer());
            panel->AppendLayerref(ref);
            panelLayer[l] = ref;
        }
        const std::vector<AcGePoint2d> pts = RectPoints(BoundBox(0, 40, 0, 30));
        for (std::size_t i = 0; i < pts.size(); ++i) panel->AppendToProfile(new ZrGeoSeg(pts[i], pts[(i + 1) % 4]));
    }
    void Repeat(ZrStep* step, const wchar_t* name, int nx, int ny) {
        ZrRepeat* r = ZrRepeat::Create();
        r->SetStepName(name);
        r->SetRepeatCntX(nx);
        r->SetRepeatCntY(ny);
        step->AppendRepeat(r);
    }
};

TEST(TgzAreaAnalyze, RepeatsAddTheirCopiesAndTheCacheAnswersAgain) {
    PanelJob j;
    j.Repeat(j.panel, L"pcb", 3, 2);
    std::map<std::wstring, TgzAreaCache> cache;
    TgzAreaAnalyze t;
    t.pStep = j.panel;
    t.pCache = &cache;
    t.StartAnalyze();
    EXPECT_NEAR(t.dTopArea, 6 * 50, 6 * 50 * 0.01);
    EXPECT_NEAR(t.dBotArea, 6 * 100, 6 * 100 * 0.01);
    EXPECT_DOUBLE_EQ(t.dBoardArea, 1200);
    EXPECT_DOUBLE_EQ(t.dRatio[0], t.dTopArea / 1200);
    ASSERT_EQ(cache.count(L"pcb"), 1u);
    ASSERT_EQ(cache.count(L"panel"), 1u);
    EXPECT_NEAR(cache[L"pcb"].dTopArea * 6, t.dTopArea, 1e-9);

    // The board's copper is gone, yet a second request is answered from the
    // cache without drawing.
    j.b.gtl->ClearAllEntity();
    TgzAreaAnalyze again;
    again.pStep = j.panel;
    again.pCache = &cache;
    again.StartAnalyze();
    EXPECT_EQ(again.dTopArea, t.dTopArea);
    EXPECT_EQ(again.dBoardArea, t.dBoardArea);
}

TEST(TgzAreaAnalyze, CyclesAndMissingStepsAreSkipped) {
    PanelJob j;
    j.Repeat(j.panel, L"pcb", 1, 1);
    j.Repeat(j.panel, L"panel", 2, 2);  // repeats itself
    j.Repeat(j.panel, L"no such step", 5, 5);
    j.Repeat(j.b.board.step(), L"panel", 1, 1);  // back from the board to the panel
    TgzAreaAnalyze t;
    t.pStep = j.panel;
    t.StartAnalyze();
    EXPECT_NEAR(t.dTopArea, 50, 0.5);
    EXPECT_NEAR(t.dBotArea, 100, 1);
}

TEST(AutoAreaAnalyze, NeedsFourOuterLayersAndAProfile) {
    AreaBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(0, 20, 0, 10));
    b.board.AddRectRegion(b.gts, BoundBox(0, 20, 0, 20));
    b.board.AddHole(b.drl, {5, 5}, 0.5);
    b.Refresh();
    AutoAreaAnalyze none;
    EXPECT_FALSE(none.StartAnalyze());
    AutoAreaAnalyze a;
    a.pStep = b.board.step();
    ASSERT_TRUE(a.StartAnalyze());
    EXPECT_EQ(a.area.pDrillLayer, b.drl);
    EXPECT_NEAR(a.area.dTopGoldRatio, 0.5 - M_PI * 0.0625 / 400 + a.area.dExposedWallRatio / 2, PixelRows(20, 400));

    TestBoard bare;
    bare.AddLayer(L"gtl", LAYER_SIGNAL);
    bare.AddLayer(L"gts", LAYER_SOLDER_MASK);
    AutoAreaAnalyze missing;
    missing.pStep = bare.step();
    EXPECT_FALSE(missing.StartAnalyze());
}

// A real top copper layer imported from the public board data.
struct RealTop {
    TestBoard board;
    ZrLayerref* gtl = nullptr;
    bool Load(const std::string& path) {
        const bool ok = board.ImportFiles({ZrStringToWString(path)});
        const auto layers = board.step()->GetAllLayerref();
        if (!ok || layers.empty()) return false;
        gtl = layers.front();
        TestBoard::Refresh(gtl);
        return true;
    }
};

TEST(AreaAnalyze, RealTopCopperIsStableAcrossRunsAndThreads) {
    const std::string path = std::string(PELLORA_TESTDATA_DIR) + "/gerbonara/tests/resources/top_copper.GTL";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "public board data absent";
    RealTop a, b;
    ASSERT_TRUE(a.Load(path));
    ASSERT_TRUE(b.Load(path));
    auto run = [](ZrLayerref* l, AreaAnalyze* out) {
        out->pTopSignal = l;
        out->bCopperArea = true;
        out->bGoldArea = false;
        out->StartAnalyze();
    };
    AreaAnalyze first, second, t1, t2;
    run(a.gtl, &first);
    run(a.gtl, &second);
    EXPECT_GT(first.dTopCopperRatio, 0.01);
    EXPECT_LT(first.dTopCopperRatio, 1.0);
    EXPECT_EQ(second.dTopCopperRatio, first.dTopCopperRatio);
    std::thread x(run, a.gtl, &t1), y(run, b.gtl, &t2);
    x.join();
    y.join();
    EXPECT_EQ(t1.dTopCopperRatio, first.dTopCopperRatio);
    EXPECT_EQ(t2.dTopCopperRatio, first.dTopCopperRatio);
}

}  // namespace
