// Copper and gold area by raster counting on boards of shapes of known area.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/Bitmap.h"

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

// A pad of a user symbol (as an ODB++ job gives an aperture macro) counts
// whatever colour its layer shows on the screen: the measuring picture draws
// it in the picture's channel, as every other feature.
TEST(AreaAnalyze, AUserSymbolPadCountsWhateverItsLayersColour) {
    for (std::uint32_t shown : {0x0000FFu, 0x00FF00u, 0xFF0000u}) {
        SCOPED_TRACE(shown);
        AreaBoard b;
        b.gtl->GetLayer()->SetColor(shown);
        b.gts->GetLayer()->SetColor(shown);
        b.board.AddPad(b.gtl, AcGePoint2d(10, 10), b.board.User(b.gtl, L"macro", {AcGePoint2d(0, 0)}, 4.0));
        b.board.AddPad(b.gts, AcGePoint2d(10, 10), b.board.User(b.gts, L"opening", {AcGePoint2d(0, 0)}, 4.0));
        b.Refresh();
        AreaAnalyze a;
        b.Outer(a);
        a.pDrillLayer = nullptr;
        a.bCopperArea = true;
        a.box = BoundBox(0, 20, 0, 20);
        ASSERT_EQ(a.StartAnalyze(), 0);
        const double disc = std::acos(-1.0) * 4 / 400;
        EXPECT_NEAR(a.dTopCopperRatio, disc, PixelRows(4, 400));
        EXPECT_NEAR(a.dTopGoldRatio, disc, PixelRows(4, 400));
    }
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

TEST(AreaAnalyze, ChannelCountsInOnePassEqualCountsMaskByMask) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 3);
    struct Case {
        int bitmapW, bitmapH, w, h;
    };
    for (const Case& c : {Case{37, 23, 37, 23}, Case{64, 40, 50, 31}, Case{1, 1, 1, 1}, Case{300, 7, 299, 7}}) {
        SCOPED_TRACE(testing::Message() << c.bitmapW << " x " << c.bitmapH);
        std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::Create(c.bitmapW, c.bitmapH);
        ASSERT_TRUE(bitmap);
        // Channels mostly 0 or full, now and then a faint value.
        for (int row = 0; row < c.bitmapH; ++row) {
            std::uint8_t* p = bitmap->ScanLine(row);
            for (int x = 0; x < 4 * c.bitmapW; ++x) p[x] = static_cast<std::uint8_t>(byte(rng) == 0 ? 0 : byte(rng) * 85);
        }
        const std::vector<int> masks = {0, 1, 2, 3, 4, 5, 6, 7, 1 | 2, 1 | 4};
        const std::vector<std::int64_t> counts = AreaAnalyze::CountChannelPixels(bitmap.get(), c.w, c.h, masks);
        ASSERT_EQ(counts.size(), masks.size());
        for (std::size_t i = 0; i < masks.size(); ++i)
            EXPECT_EQ(counts[i], GetColorPixelCount(nullptr, bitmap.get(), c.w, c.h, masks[i])) << "mask " << masks[i];
        EXPECT_EQ(counts[0], static_cast<std::int64_t>(c.w) * c.h);
        // Beyond the bitmap, or without one, nothing is counted.
        EXPECT_EQ(AreaAnalyze::CountChannelPixels(bitmap.get(), c.bitmapW + 1, c.h, masks),
                  std::vector<std::int64_t>(masks.size(), 0));
        EXPECT_EQ(AreaAnalyze::CountChannelPixels(nullptr, c.w, c.h, masks), std::vector<std::int64_t>(masks.size(), 0));
    }
}

// The four results of one run with the passes chosen.
struct Shares {
    double topGold, botGold, topCopper, botCopper;
    std::map<ZrLayerref*, double> others;
};

Shares RunPasses(const AreaAnalyze& setup, bool gold, bool copper) {
    AreaAnalyze a = setup;
    a.bGoldArea = gold;
    a.bCopperArea = copper;
    EXPECT_EQ(a.StartAnalyze(), 0);
    return {a.dTopGoldRatio, a.dBotGoldRatio, a.dTopCopperRatio, a.dBotCopperRatio, a.mapLayerRatio};
}

// With both passes on, the copper shares of the outer sides are counted from
// the gold rasters; they must equal the shares the copper pass alone draws
// for itself, and the gold shares those of the gold pass alone.
void ExpectBothPassesMatchEachAlone(const AreaAnalyze& setup) {
    const Shares both = RunPasses(setup, true, true);
    const Shares gold = RunPasses(setup, true, false);
    const Shares copper = RunPasses(setup, false, true);
    EXPECT_EQ(both.topGold, gold.topGold);
    EXPECT_EQ(both.botGold, gold.botGold);
    EXPECT_EQ(both.topCopper, copper.topCopper);
    EXPECT_EQ(both.botCopper, copper.botCopper);
    EXPECT_EQ(both.others, copper.others);
}

// A random board: pads, tracks and pours on both sides, some of them clear
// (negative), mask openings and plated and non-plated holes.
void FillRandomBoard(AreaBoard& b, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(0.5, 19.5), size(0.1, 2.5);
    std::uniform_int_distribution<int> kind(0, 5);
    for (ZrLayerref* copper : {b.gtl, b.gbl}) {
        for (int i = 0; i < 60; ++i) {
            const AcGePoint2d p(at(rng), at(rng));
            ZrEntity* e = nullptr;
            switch (kind(rng)) {
                case 0:
                case 1:
                    e = b.board.AddRoundPad(copper, p, size(rng));
                    break;
                case 2:
                    e = b.board.AddPad(copper, p, b.board.Rect(copper, size(rng), size(rng)));
                    break;
                case 3:
                    e = b.board.AddLine(copper, p, {at(rng), at(rng)}, size(rng) / 4);
                    break;
                default: {
                    const double w = size(rng) * 2, h = size(rng) * 2;
                    e = b.board.AddRectRegion(copper, BoundBox(p.x - w / 2, p.x + w / 2, p.y - h / 2, p.y + h / 2));
                    break;
                }
            }
            // Later clear features cut what was drawn before them.
            if (i > 10 && kind(rng) == 0) e->SetPositive(false);
        }
    }
    for (ZrLayerref* mask : {b.gts, b.gbs})
        for (int i = 0; i < 30; ++i) b.board.AddRoundOpening(mask, {at(rng), at(rng)}, size(rng));
    for (int i = 0; i < 25; ++i) b.board.AddHole(b.drl, {at(rng), at(rng)}, size(rng) / 2, i % 5 == 0 ? 1 : 0);
    b.Refresh();
}

TEST(AreaAnalyze, CopperCountedFromTheGoldRasterEqualsItsOwnRaster) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        AreaBoard b;
        FillRandomBoard(b, seed);
        AreaAnalyze setup;
        b.Outer(setup);
        setup.box = BoundBox(0, 20, 0, 20);
        // Inner layers and a bottom without mask take the copper pass's own
        // raster; a missing drill leaves the blue channel empty.
        if (seed % 3 == 0) setup.vecOtherLayer = {b.gbl, b.gtl};
        if (seed % 4 == 0) setup.pBotMask = nullptr;
        if (seed % 5 == 0) setup.pDrillLayer = nullptr;
        ExpectBothPassesMatchEachAlone(setup);
        const Shares both = RunPasses(setup, true, true);
        EXPECT_GT(both.topCopper, 0.01);
        EXPECT_GT(both.topGold, 0.0);
    }
}

TEST(AreaAnalyze, RealOuterLayersGiveTheSameSharesWithBothPassesOn) {
    const std::string dir = std::string(PELLORA_TESTDATA_DIR) + "/gerbonara/tests/resources/";
    const char* files[] = {"top_copper.GTL", "top_mask.GTS", "bottom_copper.GBL", "bottom_mask.GBS", "ncdrill.DRD"};
    std::vector<std::wstring> paths;
    for (const char* f : files) {
        if (!std::filesystem::exists(dir + f)) GTEST_SKIP() << "public board data absent";
        paths.push_back(ZrStringToWString(dir + f));
    }
    TestBoard board;
    ASSERT_TRUE(board.ImportFiles(paths));
    const auto layers = board.step()->GetAllLayerref();
    ASSERT_EQ(layers.size(), 5u);
    for (ZrLayerref* l : layers) TestBoard::Refresh(l);
    AreaAnalyze setup;
    setup.pTopSignal = layers[0];
    setup.pTopMask = layers[1];
    setup.pBotSignal = layers[2];
    setup.pBotMask = layers[3];
    setup.pDrillLayer = layers[4];
    ExpectBothPassesMatchEachAlone(setup);
    const Shares both = RunPasses(setup, true, true);
    EXPECT_GT(both.topCopper, 0.01);
    EXPECT_GT(both.botCopper, 0.01);
    EXPECT_GT(both.topGold, 0.0);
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

namespace {

// The gold pixels of one side drawn as one picture per layer over the whole
// box and ORed (the raster as one pass), for comparing with the banded run.
std::int64_t OnePassGoldPixels(const std::vector<ColouredLayer>& layers, const BoundBox& box, int width, int height) {
    std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::Create(width, height);
    platform::MemoryDC dc;
    dc.SelectBitmap(bitmap.get());
    EXPECT_TRUE(AppendLayersToBitmap(&dc, layers, 0, box, width, height, platform::RasterOp::kOr, false));
    const std::vector<std::int64_t> counts = AreaAnalyze::CountChannelPixels(bitmap.get(), width, height, {3, 7});
    dc.SelectBitmap(nullptr);
    return counts[0] - counts[1];
}

}  // namespace

// A box of several bands: features across the band edges, a mask opening in
// bands no copper reaches and a hole give the pixels of the one-pass raster
// (to a pixel row: the bands are pictures of their own).
TEST(AreaAnalyze, BandedRasterCountsThePixelsOfOnePass) {
    const BoundBox box(0, 80, 0, 60);
    AreaBoard b(box);
    b.board.AddRectRegion(b.gtl, BoundBox(3.01, 41.7, 2.03, 45.9));
    b.board.AddLine(b.gtl, AcGePoint2d(44, 3), AcGePoint2d(58, 46.5), 0.8);
    b.board.AddLine(b.gtl, AcGePoint2d(45, 20.013), AcGePoint2d(79, 20.013), 0.02);  // thinner than a pixel
    b.board.AddRectRegion(b.gts, BoundBox(0, 80, 8.3, 41.1));
    b.board.AddRectRegion(b.gts, BoundBox(0, 80, 52.5, 60));  // above all copper
    b.board.AddLine(b.drl, AcGePoint2d(20, 10), AcGePoint2d(20, 40), 1.1);
    b.Refresh();
    int width = 0, height = 0;
    AreaAnalyze::BitmapSize(box, width, height);
    ASSERT_GT(static_cast<std::int64_t>(width) * height, 2 * 2048 * 1024);
    AreaAnalyze a;
    b.Outer(a);
    a.pBotSignal = a.pBotMask = nullptr;
    a.box = box;
    ASSERT_EQ(a.StartAnalyze(), 0);
    const std::int64_t expected =
        OnePassGoldPixels({{b.gtl, 255}, {b.gts, 65280}, {b.drl, 16711680}}, box, width, height);
    EXPECT_GT(expected, 0);
    // Each band is a picture of its own rows of the box: a pixel whose centre
    // lies on a feature's edge may go the other way at a band's edge; fewer
    // than one pixel row in all.
    const double pixels = static_cast<double>(width) * height;
    EXPECT_NEAR(a.dTopGoldRatio - 0.5 * a.dExposedWallRatio, static_cast<double>(expected) / pixels, width / pixels);
}
