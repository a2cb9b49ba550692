/*
 * Checks which vias ZrInvalidVia reports: those without a track whose solder mask leaves them
 * covered. Each test draws a board, passes its step to setStep, calls startCheck and reads
 * mapResult, which groups the found drill flashes by net. The top mask decides where there is one,
 * otherwise the bottom mask does. The last test covers runs that must find nothing and repeated
 * runs on one checker.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "auditcore/copper/ZrInvalidVia.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Two outer copper layers with their masks and a through drill.
struct ViaBoard {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* topMask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");

    // A via with a lone pad on both sides.
    ZrFlash* Via(AcGePoint2d at) {
        // The 0.6 pads leave a 0.15 ring round the 0.3 hole. The drill flash is returned because
        // the findings hold that same pointer, so tests can compare directly.
        board.AddRoundPad(top, at, 0.6);
        board.AddRoundPad(bot, at, 0.6);
        return board.AddHole(drl, at, 0.3, 2);
    }
    // Joins the lists of all nets, so a test can look for a via without knowing its net id.
    std::vector<ZrEntity*> Found(ZrInvalidVia& check) {
        std::vector<ZrEntity*> all;
        for (const auto& e : check.mapResult) all.insert(all.end(), e.second.begin(), e.second.end());
        return all;
    }
};

}  // namespace

TEST(ZrInvalidVia, CoveredLoneViasAreInvalidConnectedOrOpenedOnesAreNot) {
    ViaBoard b;
    ZrFlash* lone = b.Via({5, 5});
    ZrFlash* tracked = b.Via({10, 5});
    // The track starts at the centre of the via's top pad; a connection on one side is enough to
    // keep the via out of the findings.
    b.board.AddLine(b.top, {10, 5}, {12, 5}, 0.2);
    ZrFlash* opened = b.Via({15, 5});
    b.board.AddRoundPad(b.topMask, {15, 5}, 0.8);
    ZrFlash* bottomOpened = b.Via({20, 5});
    b.board.AddRoundPad(b.botMask, {20, 5}, 0.8);
    b.board.AddRoundPad(b.top, {25, 5}, 0.6);
    b.board.AddHole(b.drl, {25, 5}, 0.3, 0);        // a plated component hole, no via
    b.board.AddRoundPad(b.topMask, {40, 40}, 1.0);  // the top mask has openings elsewhere

    ZrInvalidVia check;
    check.setStep(b.board.step());
    check.startCheck();
    const std::vector<ZrEntity*> found = b.Found(check);
    EXPECT_NE(std::find(found.begin(), found.end(), lone), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), tracked), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), opened), found.end());
    // Only the top mask is asked while there is one.
    EXPECT_NE(std::find(found.begin(), found.end(), bottomOpened), found.end());
    // The two are lone and bottomOpened; the component hole at x = 25 is not among them.
    EXPECT_EQ(found.size(), 2u);
    // Keyed by the drill layer's net of the via.
    for (const auto& e : check.mapResult) {
        // The two vias lie apart and unconnected, so each has a net of its own and a list of one.
        ASSERT_EQ(e.second.size(), 1u);
        EXPECT_EQ(e.second.front()->GetDerivedShapes().front()->GetNetId(), e.first);
    }
    EXPECT_FALSE(check.checkIsSolder(lone));
    EXPECT_TRUE(check.checkIsSolder(opened));
}

TEST(ZrInvalidVia, BottomMaskDecidesWithoutATopMask) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // Both vias have a pad on the top side only, and they differ just in the bottom mask opening
    // drawn over the one at x = 9.
    board.AddRoundPad(top, {5, 5}, 0.6);
    board.AddRoundPad(top, {9, 5}, 0.6);
    ZrFlash* covered = board.AddHole(drl, {5, 5}, 0.3, 2);
    ZrFlash* opened = board.AddHole(drl, {9, 5}, 0.3, 2);
    board.AddRoundPad(botMask, {9, 5}, 0.8);
    ZrInvalidVia check;
    check.setStep(board.step());
    check.startCheck();
    ASSERT_EQ(check.mapResult.size(), 1u);
    EXPECT_EQ(check.mapResult.begin()->second, std::vector<ZrEntity*>{covered});
    EXPECT_TRUE(check.checkIsSolder(opened));
}

TEST(ZrInvalidVia, NoMainDrillNoSignalOrInterruptFindNothing) {
    {
        ViaBoard b;
        // A pad without any hole: the drill layer exists but is empty.
        b.board.AddRoundPad(b.top, {5, 5}, 0.6);
        ZrInvalidVia check;
        check.setStep(b.board.step());
        check.startCheck();
        EXPECT_TRUE(check.mapResult.empty());
    }
    {
        ViaBoard b;
        b.Via({5, 5});
        ZrInvalidVia check;
        check.setStep(b.board.step());
        ZrWorkspace::setInterrupt(true);
        check.startCheck();
        // The flag is set through a static call and not on this checker, so it has to be cleared
        // here or it would still be set for later runs.
        ZrWorkspace::setInterrupt(false);
        EXPECT_TRUE(check.mapResult.empty());
        // A second run after the flag is gone finds the via, and a third
        // run gives the same entry.
        check.startCheck();
        ASSERT_EQ(check.mapResult.size(), 1u);
        // A copy, because the next run works on the same map. Had that run appended to the old
        // entry, its list would hold the via twice and the comparison would fail.
        const auto first = check.mapResult;
        check.startCheck();
        EXPECT_EQ(check.mapResult, first);
    }
}
