/*
 * Exercises the checks that relate holes, pads, inner copper, solder mask and paste, using boards
 * whose expected findings can be worked out by hand. The inner-circuit check is read through its
 * result map, whereas the others draw their findings as outlines in an overlay workspace and are
 * read back from there as boxes. Those drawing checks need both a step and a workspace before they
 * are started. The order of the boxes matters, since the assertions rely on which side or layer is
 * examined first.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/ZrHolePadChecks.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "overlay_workspace.h"

namespace {

using pellora_test::kEps;

// The expected box is a square of the given full size around the centre, so size 0.6 at x = 5
// means 4.7 to 5.3.
void ExpectBox(const BoundBox& box, double cx, double cy, double size) {
    EXPECT_NEAR(box.minx, cx - size / 2, kEps);
    EXPECT_NEAR(box.maxx, cx + size / 2, kEps);
    EXPECT_NEAR(box.miny, cy - size / 2, kEps);
    EXPECT_NEAR(box.maxy, cy + size / 2, kEps);
}

// The member order matters: board must be declared before the layers, because their initializers
// call it and run in declaration order. The layers are thereby added from top through the two
// inner ones to bottom.
struct CopperBoard {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
    ZrLayerref* in2 = board.AddLayer(L"in2", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    CopperBoard() { board.SetProfile(BoundBox(0, 50, 0, 50)); }
};

}  // namespace

TEST(ZrInnerCircuitCheck, IsolatedInnerCopperIsFoundOnEveryLayer) {
    CopperBoard b;
    // Isolated island: two tracks.
    ZrEntity* a1 = b.board.AddLine(b.in1, {5, 5}, {8, 5}, 0.2);
    ZrEntity* a2 = b.board.AddLine(b.in1, {8, 5}, {8, 8}, 0.2);
    // Joined by a via to an outer track: not isolated.
    b.board.AddLine(b.in1, {20, 5}, {22, 5}, 0.2);
    // The via sits where the inner and the top track both end, so it ties them into one net that
    // reaches an outer layer.
    b.board.AddHole(b.drl, {22, 5}, 0.3, 2);
    b.board.AddLine(b.top, {22, 5}, {25, 5}, 0.2);
    // A lone inner pad and copper outside the profile: passed over.
    b.board.AddRoundPad(b.in1, {30, 30}, 0.6);
    b.board.AddLine(b.in1, {60, 5}, {62, 5}, 0.2);
    // The second inner layer's island carries the same layer net id as the
    // first layer's; both are kept.
    ZrEntity* c1 = b.board.AddLine(b.in2, {5, 20}, {8, 20}, 0.2);

    ZrInnerCircuitCheck* check = ZrInnerCircuitCheck::Create();
    check->startCheck();  // no step: nothing
    EXPECT_TRUE(check->mapResult.empty());
    check->setStep(b.board.step());
    // An interrupt requested before the run must not suppress it; the islands are still expected
    // below.
    check->interrupt();
    check->startCheck();
    std::vector<std::vector<ZrEntity*>> found;
    // Only the entity lists are compared here, in map order, so the test does not fix what the
    // keys are.
    for (const auto& e : check->mapResult) found.push_back(e.second);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::vector<ZrEntity*>{a1, a2}));
    EXPECT_EQ(found[1], std::vector<ZrEntity*>{c1});
    // A second run gives the same map.
    const auto first = check->mapResult;
    check->startCheck();
    // Comparing whole maps covers keys as well as lists, so entities left over from the first run
    // would show up as a difference.
    EXPECT_EQ(check->mapResult, first);
    check->Release();
}

TEST(ZrInnerCircuitCheck, InnerCopyOfTheOutlineIsNoFinding) {
    // The run without an outline layer is the control: it proves the track is a finding by itself,
    // so the zero in the other run comes from the matching track on the outline layer.
    for (bool withOutline : {false, true}) {
        SCOPED_TRACE(withOutline ? "outline layer repeats the track" : "no outline layer");
        CopperBoard b;
        if (withOutline) {
            ZrLayerref* gko = b.board.AddLayer(L"gko", LAYER_ROUT);
            b.board.AddLine(gko, {5, 10}, {45, 10}, 0.2);
        }
        b.board.AddLine(b.in1, {5, 10}, {45, 10}, 0.2);
        ZrInnerCircuitCheck check;
        check.setStep(b.board.step());
        check.startCheck();
        EXPECT_EQ(check.mapResult.size(), withOutline ? 0u : 1u);
    }
}

TEST(ZrPadSizeCheck, HolesThatSwallowTheirPadAreOutlined) {
    CopperBoard b;
    b.board.AddRoundPad(b.top, {5, 5}, 0.6);
    // Hole and pad are both 0.6, so equality already counts as swallowed. The 1.0 pad at x = 10
    // keeps a ring of 0.2 and must stay unreported.
    b.board.AddHole(b.drl, {5, 5}, 0.6, 0);
    b.board.AddRoundPad(b.top, {10, 5}, 1.0);
    b.board.AddHole(b.drl, {10, 5}, 0.6, 0);
    // A net of two pads, each swallowed by its own hole: both holes.
    b.board.AddRoundPad(b.bot, {20, 5}, 0.5);
    // The centres are 0.4 apart and the radii add up to 0.5, so the two pads overlap and form one
    // net.
    b.board.AddRoundPad(b.bot, {20.4, 5}, 0.5);
    b.board.AddHole(b.drl, {20, 5}, 0.5, 0);
    b.board.AddHole(b.drl, {20.4, 5}, 0.5, 0);
    OverlayWorkspace view;
    ZrPadSizeCheck* check = ZrPadSizeCheck::Create();
    check->setStep(b.board.step());
    check->startCheck();  // no workspace: nothing examined
    EXPECT_TRUE(view.Outlines().empty());
    check->setWorkspace(view.ws);
    check->startCheck();
    const std::vector<BoundBox> boxes = view.Outlines();
    ASSERT_EQ(boxes.size(), 3u);  // bottom first, then top
    ExpectBox(boxes[0], 20, 5, 0.5);
    ExpectBox(boxes[1], 20.4, 5, 0.5);
    ExpectBox(boxes[2], 5, 5, 0.6);
    ZrLayerPairCheck::Release(check);
}

TEST(ZrPTHLackPadCheck, PlatedHolesLackingAPadAreOutlinedPerSide) {
    CopperBoard b;
    b.board.AddRoundPad(b.top, {5, 5}, 1.0);
    b.board.AddRoundPad(b.bot, {5, 5}, 1.0);
    b.board.AddHole(b.drl, {5, 5}, 0.6, 0);  // pads on both sides
    b.board.AddRoundPad(b.top, {10, 5}, 1.0);
    b.board.AddHole(b.drl, {10, 5}, 0.6, 0);  // no bottom pad
    b.board.AddHole(b.drl, {15, 5}, 0.6, 1);  // non-plated, no pads
    // The 0.4 pad lies wholly within the 0.6 hole and so counts as no pad, while the bottom pad of
    // 1.0 is sufficient. This hole is therefore outlined in the top pass only.
    b.board.AddRoundPad(b.top, {20, 5}, 0.4);
    b.board.AddRoundPad(b.bot, {20, 5}, 1.0);
    b.board.AddHole(b.drl, {20, 5}, 0.6, 2);  // top pad smaller than the hole
    OverlayWorkspace view;
    ZrPTHLackPadCheck* check = ZrPTHLackPadCheck::Create();
    check->setStep(b.board.step());
    check->setWorkspace(view.ws);
    check->startCheck();
    const std::vector<BoundBox> boxes = view.Outlines();
    ASSERT_EQ(boxes.size(), 2u);
    // The outlines have the size of the hole, 0.6, and not that of a pad; the hole at x = 20 comes
    // first although it was added last, as the top side is drawn before the bottom.
    ExpectBox(boxes[0], 20, 5, 0.6);  // top pass
    ExpectBox(boxes[1], 10, 5, 0.6);  // bottom pass
    check->Release();
}

TEST(ZrPTHisContainSolderPasteCheck, OpeningsWithoutPasteAreOutlined) {
    TestBoard board;
    ZrLayerref* mask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* paste = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    board.AddRoundPad(mask, {5, 5}, 1.0);
    board.AddRoundPad(paste, {5, 5}, 0.8);
    board.AddRoundPad(mask, {10, 5}, 1.0);
    board.AddRoundPad(mask, {15, 5}, 1.0);
    // The paste spans x 14.9 to 15.7 while the opening ends at 15.5, so 0.2 lies outside. Paste
    // that merely overlaps an opening does not satisfy the check; it has to lie within it, as the
    // 0.8 paste at x = 5 does.
    board.AddRoundPad(paste, {15.3, 5}, 0.8);  // sticks out of the opening
    board.AddRoundPad(botMask, {5, 5}, 1.0);   // no bottom paste: not examined
    OverlayWorkspace view;
    ZrPTHisContainSolderPasteCheck check;
    check.setStep(board.step());
    check.setWorkspace(view.ws);
    check.startCheck();
    const std::vector<BoundBox> boxes = view.Outlines();
    ASSERT_EQ(boxes.size(), 2u);
    // The outline follows the mask opening, 1.0 wide, and not the 0.8 paste.
    ExpectBox(boxes[0], 10, 5, 1.0);
    ExpectBox(boxes[1], 15, 5, 1.0);
}
