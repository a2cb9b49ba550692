/*
 * Builds small boards in memory and checks which tracks two analyses report as dead copper. For
 * CopperDeadAnalyze, StackBoard holds a five-layer stack with an optional drill layer: a test adds
 * features, Run refreshes the layers and analyses the step, and Dead reads the mark back.
 * DeadCopperAnalyze is driven directly and answers with a list and with selected shapes. Results
 * sit on the shapes, not on the entities the board returns, so ShapeOf links the two.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/DeadCopper.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"

namespace {

struct StackBoard {
    TestBoard board;
    ZrLayerref* gts;
    ZrLayerref* gtl;
    ZrLayerref* in1;
    ZrLayerref* gbl;
    ZrLayerref* gbs;
    ZrLayerref* drl = nullptr;
    // Layers are added from the top of the stack to the bottom. Without drill, drl stays null,
    // which Run tests before refreshing it.
    explicit StackBoard(bool drill) {
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        if (drill) drl = board.AddDrill(L"drl");
    }
    // An SMD pad with its track; returns the track.
    ZrEntity* SmdPad(ZrLayerref* layer, AcGePoint2d at) {
        board.AddRoundPad(layer, at, 0.6);
        return board.AddLine(layer, at, {at.x + 2, at.y}, 0.2);
    }
    void Run() {
        for (ZrLayerref* l : {gts, gtl, in1, gbl, gbs}) TestBoard::Refresh(l);
        if (drl) TestBoard::Refresh(drl);
        CopperDeadAnalyze dead;
        dead.pStep = board.step();
        dead.AnalyzeAllLayers();
    }
    // e must have a shape on this layer, or ShapeOf returns null.
    bool Dead(ZrLayerref* layer, ZrEntity* e) { return ShapeOf(layer, e)->IsDeadCopper(); }
};

// Neither track lies under a mask opening or meets a hole; the next test shows such copper marked
// once a drill layer exists.
TEST(CopperDeadAnalyze, WithoutDrillLayersNothingIsDead) {
    StackBoard b(false);
    ZrEntity* outer = b.SmdPad(b.gtl, {0, 0});
    ZrEntity* inner = b.board.AddLine(b.in1, {0, 0}, {3, 0}, 0.2);
    b.Run();
    EXPECT_FALSE(b.Dead(b.gtl, outer));
    EXPECT_FALSE(b.Dead(b.in1, inner));
}

TEST(CopperDeadAnalyze, MaskOpeningsAndHolesKeepCopperAlive) {
    StackBoard b(true);
    ZrEntity* opened = b.SmdPad(b.gtl, {0, 0});
    b.board.AddRoundPad(b.gts, {0, 0}, 0.7);
    ZrEntity* covered = b.SmdPad(b.gtl, {0, 10});
    ZrEntity* bottomOpened = b.SmdPad(b.gbl, {0, 20});
    b.board.AddRoundPad(b.gbs, {0, 20}, 0.7);
    // The same pad and track on an inner layer, under the top opening.
    ZrEntity* innerPad = b.SmdPad(b.in1, {0, 0});
    // island and drilled are equal in length and width; the hole on drilled's end point at (12,
    // 20) is what separates them.
    ZrEntity* island = b.board.AddLine(b.in1, {10, 10}, {12, 10}, 0.3);
    ZrEntity* drilled = b.board.AddLine(b.in1, {10, 20}, {12, 20}, 0.3);
    b.board.AddHole(b.drl, {12, 20}, 0.3);
    b.Run();
    EXPECT_FALSE(b.Dead(b.gtl, opened));
    EXPECT_TRUE(b.Dead(b.gtl, covered));
    EXPECT_FALSE(b.Dead(b.gbl, bottomOpened));
    EXPECT_TRUE(b.Dead(b.in1, innerPad));
    EXPECT_TRUE(b.Dead(b.in1, island));
    EXPECT_FALSE(b.Dead(b.in1, drilled));

    // A second run gives the same marks.
    CopperDeadAnalyze again;
    // No refresh comes between the runs, so this one starts on shapes that still carry the first
    // run's marks.
    again.pStep = b.board.step();
    again.AnalyzeAllLayers();
    EXPECT_TRUE(b.Dead(b.gtl, covered));
    EXPECT_FALSE(b.Dead(b.gtl, opened));
    EXPECT_EQ(again.vecDrillBoardId.size(), 1u);
}

TEST(DeadCopperAnalyze, StrayTracksAreListedAndSelected) {
    StackBoard b(false);
    ZrEntity* stray = b.board.AddLine(b.gtl, {0, 0}, {3, 0}, 0.2);
    ZrEntity* padded = b.SmdPad(b.gtl, {0, 10});
    b.board.AddRectRegion(b.gtl, BoundBox(10, 20, 0, 10));
    // Starts inside the region (x 10 to 20, y 0 to 10) and ends outside it at x 25; touching the
    // pour keeps it off the list without a pad.
    ZrEntity* poured = b.board.AddLine(b.gtl, {15, 5}, {25, 5}, 0.2);
    TestBoard::Refresh(b.gtl);
    DeadCopperAnalyze* dead = DeadCopperAnalyze::Create();
    dead->pStep = b.board.step();
    dead->AnalyzeAllLayers();
    ZrGeoShape* s = ShapeOf(b.gtl, stray);
    ASSERT_EQ(dead->vecDeadCopper.size(), 1u);
    EXPECT_EQ(dead->vecDeadCopper[0], s);
    EXPECT_TRUE(s->IsSelected());
    EXPECT_FALSE(ShapeOf(b.gtl, padded)->IsSelected());
    EXPECT_FALSE(ShapeOf(b.gtl, poured)->IsSelected());
    EXPECT_TRUE(MarksClear(b.gtl));
    dead->Release();
}

}  // namespace
