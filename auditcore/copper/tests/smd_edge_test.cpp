/*
 * Measures how close solder paste pads come to the board outline, once as a list of pads below a
 * limit and once as the smallest distance on each side. The board fixture draws the outline with
 * zero width and places pads by their left side, so expected distances can be read off the
 * coordinates. Each check object gets its step, and a limit for the list, before it starts, and is
 * released at the end.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/AnalyzeSMDDistanceEdge.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

using pellora_test::kEps;

// A 20 x 10 board, its outline drawn as four zero-width tracks on "gko",
// with a top paste layer (and, when asked, a bottom one).
struct SmdBoard {
    TestBoard board;
    ZrLayerref* gko;
    ZrLayerref* top;
    ZrLayerref* bot = nullptr;
    explicit SmdBoard(bool withBottom = false) {
        const BoundBox outline(0, 20, 0, 10);
        board.SetProfile(outline);
        gko = board.AddLayer(L"gko", LAYER_ROUT);
        const std::vector<AcGePoint2d> p = RectPoints(outline);
        for (std::size_t i = 0; i < p.size(); ++i) board.AddLine(gko, p[i], p[(i + 1) % p.size()], 0.0);
        top = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        if (withBottom) bot = board.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
    }
    // A square pad whose left side lies at x.
    void Pad(ZrLayerref* layer, double x, double y, double side = 0.5) {
        // The centre is moved by half a side, so the pad's gap to the left edge at x = 0 equals
        // the x passed in.
        board.AddPad(layer, {x + side / 2, y}, board.Rect(layer, side, side));
    }
};

TEST(AnalyzeSMDDistanceEdge, PadsBelowTheLimitAreReported) {
    struct Case {
        double limit;
        std::size_t found;
    };
    // The pad is 0.2 from the edge. A limit of exactly 0.2 doesn't report it, while 2e-8 more is
    // enough to do so.
    const Case cases[] = {{0.3, 1}, {0.2, 0}, {0.2 + 2e-8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        SmdBoard b;
        b.Pad(b.top, 0.2, 5);
        b.Pad(b.top, 10, 5);
        AnalyzeSMDDistanceEdge* a = AnalyzeSMDDistanceEdge::Create();
        a->pStep = b.board.step();
        a->dLimit = c.limit;
        a->StartCheck();
        ASSERT_EQ(a->vecResult.size(), c.found);
        if (c.found) {
            EXPECT_NEAR(a->vecResult[0].dDistance, 0.2, kEps);
            EXPECT_NEAR(a->vecResult[0].ptEdge.x, 0.0, kEps);
            EXPECT_EQ(a->vecResult[0].pPadLayer, b.top);
            EXPECT_EQ(a->vecResult[0].pEdgeLayer, b.gko);
        }
        a->Release();
    }
}

TEST(AnalyzeSMDDistanceEdge, TouchingDuplicateAndNonPadFeatures) {
    SmdBoard b;
    // Straddles the right edge: touches, though its centre is off the board.
    b.Pad(b.top, 19.9, 5, 0.5);
    // Off the board and apart from the edge: never reported.
    b.Pad(b.top, 20.1, 2, 0.2);
    // Tracks and surfaces of the paste layer are ignored.
    b.board.AddLine(b.top, {0.1, 8}, {1, 8}, 0.1);
    b.board.AddRectRegion(b.top, BoundBox(5, 6, 0.05, 1));
    // A pad that repeats an outline feature exactly.
    b.board.AddRoundPad(b.gko, {10, 5}, 1.0);
    b.board.AddRoundPad(b.top, {10, 5}, 1.0);
    AnalyzeSMDDistanceEdge* a = AnalyzeSMDDistanceEdge::Create();
    a->pStep = b.board.step();
    a->dLimit = 0.5;
    a->StartCheck();
    ASSERT_EQ(a->vecResult.size(), 1u);
    EXPECT_NEAR(a->vecResult[0].dDistance, 0.0, kEps);
    a->Release();
}

TEST(AnalyzeSMDDistanceEdge, MinimumPerSideKeepsTheOtherSide) {
    SmdBoard b;
    b.Pad(b.top, 1.0, 5);
    b.Pad(b.top, 0.3, 5);
    b.Pad(b.top, 10, 5);
    AnalyzeSMDDistanceEdge* a = AnalyzeSMDDistanceEdge::Create();
    a->pStep = b.board.step();
    // A marker value: the board has no bottom paste layer, so the run must leave this result as it
    // was.
    a->botMinResult.dDistance = 42.0;
    a->StartCheckMinDistance();
    EXPECT_NEAR(a->topMinResult.dDistance, 0.3, kEps);
    EXPECT_EQ(a->topMinResult.pPadLayer, b.top);
    EXPECT_NE(a->topMinResult.pEdgeShape, nullptr);
    EXPECT_EQ(a->botMinResult.dDistance, 42.0);
    a->Release();

    SmdBoard both(true);
    both.Pad(both.top, 2.0, 5);
    both.Pad(both.bot, 0.4, 5);
    a = AnalyzeSMDDistanceEdge::Create();
    a->pStep = both.board.step();
    a->StartCheckMinDistance();
    EXPECT_NEAR(a->topMinResult.dDistance, 2.0, kEps);
    EXPECT_NEAR(a->botMinResult.dDistance, 0.4, kEps);
    EXPECT_EQ(a->botMinResult.pPadLayer, both.bot);
    a->Release();
}

TEST(AnalyzeSMDDistanceEdge, NearlyEqualDistancesKeepTheirOrder) {
    SmdBoard b;
    // The first pad is farther away by 5e-9. That counts as equal when sorting, so it must stay
    // ahead of the nearer one; an exact sort would swap them.
    b.Pad(b.top, 0.1 + 5e-9, 5);
    b.Pad(b.top, 0.1, 2);
    AnalyzeSMDDistanceEdge* a = AnalyzeSMDDistanceEdge::Create();
    EXPECT_EQ(a->pStep, nullptr);
    EXPECT_EQ(a->dLimit, 0.0);
    a->StartCheck();  // no step: nothing
    a->pStep = b.board.step();
    a->dLimit = 0.3;
    a->StartCheck();
    ASSERT_EQ(a->vecResult.size(), 2u);
    EXPECT_GT(a->vecResult[0].dDistance, a->vecResult[1].dDistance);
    // Identifies the pad by its place: it spans y 4.75 to 5.25, while the other pad lies around y
    // = 2.
    EXPECT_NEAR(a->vecResult[0].ptPad.y, 5, 0.3);
    a->Release();
}

}  // namespace
