#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

using pellora_test::kEps;

// Top copper with its solder mask and, when asked, paste or SMD pad layers.
struct PadBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    PadBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    }
    // A w x h pad at the point on copper with its mask opening.
    ZrEntity* Pad(AcGePoint2d at, double w, double h) {
        board.AddPad(gts, at, board.Rect(gts, w + 0.1, h + 0.1));
        return board.AddPad(gtl, at, board.Rect(gtl, w, h));
    }
    PadWidthAnalyze* Run() {
        PadWidthAnalyze* a = PadWidthAnalyze::Create();
        a->pStep = board.step();
        a->StartAnalyze();
        return a;
    }
};

TEST(PadWidthAnalyze, MaskRouteSortsBySizeAndLimits) {
    struct Case {
        const char* name;
        double w, h;
        int kind;  // 0 none, 1 regular, 2 trip
    };
    const Case cases[] = {
        {"ratio 1.45", 0.2, 0.29, 1},    {"long and thin", 0.15, 0.3, 2}, {"trip at its limit", 0.22, 0.4, 0},
        {"ratio 1.5", 0.125, 0.1875, 2}, {"0.25 square", 0.25, 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadBoard b;
        ZrEntity* pad = b.Pad({10, 10}, c.w, c.h);
        PadWidthAnalyze* a = b.Run();
        EXPECT_EQ(a->vecRegularPad.size(), c.kind == 1 ? 1u : 0u);
        EXPECT_EQ(a->vecTripPad.size(), c.kind == 2 ? 1u : 0u);
        if (c.kind) {
            ASSERT_EQ(a->vecAllPad.size(), 1u);
            EXPECT_NEAR(a->vecAllPad[0]->dWidth, c.w, kEps);
            EXPECT_EQ(a->vecAllPad[0]->pEntity, pad);
            EXPECT_EQ(a->vecAllPad[0]->pPadLayer, b.gts);
        }
        a->Release();
    }
}

TEST(PadWidthAnalyze, MaskRouteExclusions) {
    PadBoard b;
    // Track ends: a round flash of the track's width is no pad; a larger one is.
    b.board.AddLine(b.gtl, {5, 5}, {7, 5}, 0.2);
    b.board.AddRoundPad(b.gtl, {5, 5}, 0.2);
    b.board.AddRoundPad(b.gts, {5, 5}, 0.3);
    b.board.AddLine(b.gtl, {5, 8}, {7, 8}, 0.1);
    ZrEntity* larger = b.board.AddRoundPad(b.gtl, {5, 8}, 0.2);
    b.board.AddRoundPad(b.gts, {5, 8}, 0.3);
    // Four tracks exclude; three do not.
    ZrEntity* three = b.Pad({15, 15}, 0.2, 0.2);
    b.board.AddLine(b.gtl, {15, 15}, {17, 15}, 0.05);
    b.board.AddLine(b.gtl, {15, 15}, {13, 15}, 0.05);
    b.board.AddLine(b.gtl, {15, 15}, {15, 17}, 0.05);
    b.Pad({25, 15}, 0.2, 0.2);
    b.board.AddLine(b.gtl, {25, 15}, {27, 15}, 0.05);
    b.board.AddLine(b.gtl, {25, 15}, {23, 15}, 0.05);
    b.board.AddLine(b.gtl, {25, 15}, {25, 17}, 0.05);
    b.board.AddLine(b.gtl, {25, 15}, {25, 13}, 0.05);
    // A touching flash excludes; a pour alone does not.
    b.Pad({35, 15}, 0.2, 0.2);
    b.board.AddPad(b.gtl, {35.2, 15}, b.board.Rect(b.gtl, 0.3, 0.3));
    ZrEntity* onPour = b.Pad({35, 30}, 0.2, 0.2);
    b.board.AddRectRegion(b.gtl, BoundBox(35.05, 37, 29, 31));
    // Near the profile.
    b.Pad({0.13, 30}, 0.2, 0.2);
    // No mask opening.
    b.board.AddPad(b.gtl, {40, 40}, b.board.Rect(b.gtl, 0.2, 0.2));
    PadWidthAnalyze* a = b.Run();
    std::vector<ZrEntity*> found;
    for (MinPadResult* r : a->vecAllPad) found.push_back(r->pEntity);
    EXPECT_EQ(found, (std::vector<ZrEntity*>{larger, three, onPour}));
    a->Release();
}

// Contacts decided at the pad's edge: copper that just reaches the pad
// touches it, copper a hair away does not, and copper over the whole pad
// covers it.
TEST(PadWidthAnalyze, MaskRouteContactsAtThePadEdge) {
    struct Case {
        const char* name;
        int tracks;        // tracks ending on the four sides, in turn
        double flash;      // side of a square flash beside the pad, or 0
        double over;       // side of a square flash centred on the pad, or 0
        double gap;        // between the pad's edge and the copper
        bool reported;
    };
    const Case cases[] = {
        {"four tracks end on the sides", 4, 0, 0, 0, false},
        {"four tracks stop short", 4, 0, 0, 1e-4, true},
        {"three tracks end on the sides", 3, 0, 0, 0, true},
        {"a flash edge to edge", 0, 0.3, 0, 0, false},
        {"a flash a hair away", 0, 0.3, 0, 1e-4, true},
        {"a larger flash over the pad", 0, 0, 1.0, 0, false},
    };
    const AcGePoint2d c(10, 10);
    const double half = 0.1, track = 0.05;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PadBoard b;
        ZrEntity* pad = b.Pad(c, 2 * half, 2 * half);
        const AcGeVector2d sides[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (int i = 0; i < k.tracks; ++i) {
            const AcGeVector2d d = sides[i];
            b.board.AddLine(b.gtl, c + d * (half + k.gap + track / 2), c + d * 2.0, track);
        }
        if (k.flash > 0)
            b.board.AddPad(b.gtl, AcGePoint2d(c.x + half + k.gap + k.flash / 2, c.y),
                           b.board.Rect(b.gtl, k.flash, k.flash));
        if (k.over > 0) b.board.AddPad(b.gtl, c, b.board.Rect(b.gtl, k.over, k.over));
        PadWidthAnalyze* a = b.Run();
        std::vector<ZrEntity*> found;
        for (MinPadResult* r : a->vecAllPad) found.push_back(r->pEntity);
        EXPECT_EQ(std::count(found.begin(), found.end(), pad), k.reported ? 1 : 0);
        a->Release();
    }
}

TEST(PadWidthAnalyze, PasteRouteAndPreferences) {
    PadBoard b;
    ZrLayerref* gtp = b.board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    // Masked pad, which the paste route ignores.
    b.Pad({5, 5}, 0.2, 0.2);
    // A paste opening over a copper pad of the same box.
    ZrEntity* pasted = b.board.AddPad(b.gtl, {10, 10}, b.board.Rect(b.gtl, 0.2, 0.29));
    b.board.AddPad(gtp, {10, 10}, b.board.Rect(gtp, 0.2, 0.29));
    // Copper just wider than the opening is no candidate.
    b.board.AddPad(b.gtl, {20, 10}, b.board.Rect(b.gtl, 0.2 + 1e-6, 0.29));
    b.board.AddPad(gtp, {20, 10}, b.board.Rect(gtp, 0.2, 0.29));
    // Copper drawn as a surface never is.
    b.board.AddRectRegion(b.gtl, BoundBox(29.9, 30.1, 9.9, 10.1));
    b.board.AddPad(gtp, {30, 10}, b.board.Rect(gtp, 0.2, 0.2));
    PadWidthAnalyze* a = b.Run();
    ASSERT_EQ(a->vecAllPad.size(), 1u);
    EXPECT_EQ(a->vecAllPad[0]->pEntity, pasted);
    EXPECT_EQ(a->vecAllPad[0]->pPadLayer, gtp);
    ASSERT_EQ(a->vecRegularPad.size(), 1u);
    // Reuse after a clear gives the same lists.
    a->ClearResult();
    a->StartAnalyze();
    EXPECT_EQ(a->vecAllPad.size(), 1u);
    a->Release();

    // SMD pad layers take precedence over paste.
    ZrLayerref* gpt = b.board.AddLayer(L"gpt", LAYER_OTHER);
    ZrEntity* smd = b.board.AddPad(b.gtl, {40, 40}, b.board.Rect(b.gtl, 0.15, 0.3));
    b.board.AddPad(gpt, {40, 40}, b.board.Rect(gpt, 0.15, 0.3));
    a = b.Run();
    ASSERT_EQ(a->vecAllPad.size(), 1u);
    EXPECT_EQ(a->vecAllPad[0]->pEntity, smd);
    EXPECT_EQ(a->vecTripPad.size(), 1u);
    a->Release();
}

TEST(PadWidthAnalyze, PasteRouteWithoutProfileStillFindsPads) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    board.AddPad(gtl, {1, 1}, board.Rect(gtl, 0.2, 0.2));
    board.AddPad(gtp, {1, 1}, board.Rect(gtp, 0.2, 0.2));
    PadWidthAnalyze* a = PadWidthAnalyze::Create();
    a->pStep = board.step();
    a->StartAnalyze();
    EXPECT_EQ(a->vecRegularPad.size(), 1u);
    a->Release();
}

TEST(PadWidthAnalyze, BallGridPadsAreMeasuredByHeightOnly) {
    PadBoard b;
    ZrLayerref* drl = b.board.AddDrill(L"drl");
    b.board.AddHole(drl, {45, 45}, 0.3);  // the recognition needs a drill layer with holes
    // A 4 x 4 array of 0.2 mm balls at 0.8 mm pitch, one symbol for all.
    ZrSymbol* ball = b.board.Circle(b.gtl, 0.2);
    ZrSymbol* opening = b.board.Circle(b.gts, 0.3);
    std::vector<ZrEntity*> balls;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const AcGePoint2d p(10 + 0.8 * c, 10 + 0.8 * r);
            balls.push_back(b.board.AddPad(b.gtl, p, ball));
            b.board.AddPad(b.gts, p, opening);
        }
    // Inside the array's box but of another symbol: measured as usual.
    ZrEntity* between = b.Pad({10.4, 10.4}, 0.2, 0.2);
    // The ball symbol far from the array: a regular pad.
    ZrEntity* lone = b.board.AddPad(b.gtl, {30, 30}, ball);
    b.board.AddPad(b.gts, {30, 30}, opening);

    PadWidthAnalyze* a = b.Run();
    ASSERT_EQ(a->vecBgaArea.size(), 1u);
    const BgaAreaInfo& area = a->vecBgaArea[0];
    EXPECT_EQ(area.pSignalLayer, b.gtl);
    EXPECT_EQ(area.pMaskLayer, b.gts);
    ASSERT_EQ(area.vecBox.size(), 1u);
    ASSERT_EQ(area.vecSymbol, std::vector<ZrSymbol*>{ball});
    EXPECT_NEAR(area.vecBox[0].minx, 9.9, kEps);
    EXPECT_NEAR(area.vecBox[0].maxy, 12.5, kEps);

    std::vector<ZrEntity*> regular;
    for (MinPadResult* r : a->vecRegularPad) regular.push_back(r->pEntity);
    EXPECT_EQ(regular, (std::vector<ZrEntity*>{between, lone}));
    EXPECT_TRUE(a->vecTripPad.empty());
    ASSERT_EQ(a->vecAllPad.size(), balls.size() + 2);
    std::size_t measured = 0;
    for (MinPadResult* r : a->vecAllPad)
        if (std::find(balls.begin(), balls.end(), r->pEntity) != balls.end()) {
            ++measured;
            EXPECT_NEAR(r->dWidth, 0.2, kEps);
            EXPECT_EQ(r->pPadLayer, b.gts);
        }
    EXPECT_EQ(measured, balls.size());

    // Each run replaces the areas.
    a->ClearResult();
    a->StartAnalyze();
    EXPECT_EQ(a->vecBgaArea.size(), 1u);
    EXPECT_EQ(a->vecAllPad.size(), balls.size() + 2);

    // Balls no smaller than the size limit form no array and are measured
    // like any pad.
    a->ClearResult();
    a->bgaSize = 0.15;
    a->StartAnalyze();
    EXPECT_TRUE(a->vecBgaArea.empty());
    EXPECT_EQ(a->vecRegularPad.size(), balls.size() + 2);
    a->Release();
}

TEST(PadWidthAnalyze, StatisticsGroupByLayerAndWidth) {
    PadWidthAnalyze a;
    int dummy[4];
    ZrLayerref* l1 = reinterpret_cast<ZrLayerref*>(&dummy[0]);
    ZrLayerref* l2 = reinterpret_cast<ZrLayerref*>(&dummy[1]);
    const struct {
        double w;
        ZrLayerref* layer;
    } records[] = {{0.2, l1}, {0.2 + 1e-9, l1}, {0.2, l2}, {0.3, l1}, {0.3, l2}};
    for (const auto& r : records) a.vecAllPad.push_back(new MinPadResult{r.w, r.layer, nullptr, nullptr, BoundBox()});
    std::vector<ZrLayerref*> only1{l1};
    a.StatisticsResult(only1);
    ASSERT_EQ(a.mapStatistics.size(), 2u);
    std::vector<ZrLayerref*> both{l1, l2};
    a.StatisticsResult(both);
    ASSERT_EQ(a.mapStatistics.size(), 4u);
    std::size_t total = 0;
    for (const auto& e : a.mapStatistics) {
        total += e.second.size();
        if (e.first->pLayer == l1 && std::fabs(e.first->dWidth - 0.2) < 1e-8) {
            EXPECT_EQ(e.second.size(), 2u);
        }
    }
    EXPECT_EQ(total, 5u);
}

}  // namespace

namespace {

TEST(PadWidthAnalyze, InterruptedRunRecordsNothing) {
    PadBoard b;
    b.Pad({10, 10}, 0.2, 0.2);
    ZrWorkspace::setInterrupt(true);
    PadWidthAnalyze* a = b.Run();
    ZrWorkspace::setInterrupt(false);
    EXPECT_TRUE(a->vecAllPad.empty());
    a->StartAnalyze();
    EXPECT_EQ(a->vecAllPad.size(), 1u);
    a->Release();
}

}  // namespace
