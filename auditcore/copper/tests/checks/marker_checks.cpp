/*
 * Pins down which round copper pads are taken as marks and how the marks are collected. A helper
 * board supplies copper, mask and drill layers inside a 50 by 50 profile, and its run helper
 * finishes the board before passing its step to a fresh check. A table of boards varies one
 * property at a time around an accepted 1.0 mm pad; later tests cover grouping, repeated runs,
 * ball grid arrays and a missing step. Results are compared as entity pointers, so the pads
 * returned while building are kept for the assertions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "auditcore/copper/ZrMarkerCheck.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

// The board comes first because the layer members are initialized through it in declaration order.
// The two mask layers let a pad be opened on either side.
struct MarkBoard {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* topMask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    MarkBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        // A hole far from every pad, so the drill layer is not empty.
        board.AddHole(drl, {45, 45}, 0.3);
    }
    // A copper pad with a concentric round mask opening 0.1 mm larger.
    ZrEntity* Opened(ZrLayerref* copper, ZrLayerref* mask, AcGePoint2d p, double d) {
        // The opening is 0.1 larger in diameter, which leaves 0.05 all round. The pad is returned
        // so that a test can look for that very entity in the result lists.
        ZrEntity* pad = board.AddRoundPad(copper, p, d);
        board.AddRoundOpening(mask, p, d + 0.1);
        return pad;
    }
    // The board is finished here, so everything a test wants examined has to be added before this
    // call.
    ZrMarkerCheck Run() {
        board.Finish();
        ZrMarkerCheck check;
        check.setStep(board.step());
        check.startCheck();
        return check;
    }
};

// Each case fills a new board through its function; marks is the number expected on the top side,
// the bottom being expected empty throughout.
struct MarkCase {
    const char* name;
    std::function<void(MarkBoard&)> build;
    std::size_t marks;
};

}  // namespace

TEST(ZrMarkerCheck, LonePadKindsOverTableOfBoards) {
    const MarkCase cases[] = {
        {"opened 1.0 mm pad",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 1.0);
         },
         1},
        {"0.5 mm pad: lower bound exclusive",
         [](MarkBoard& b) {
             // The size limits are open at both ends: 0.5 and 2.0 are refused, while 0.51 and 1.99
             // are accepted.
             b.Opened(b.top, b.topMask, {10, 10}, 0.5);
         },
         0},
        {"0.51 mm pad",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 0.51);
         },
         1},
        {"2.0 mm pad: upper bound exclusive",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 2.0);
         },
         0},
        {"1.99 mm pad",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 1.99);
         },
         1},
        {"square pad",
         [](MarkBoard& b) {
             b.board.AddPad(b.top, {10, 10}, b.board.Rect(b.top, 1.0, 1.0));
             // The opening is as large as that of an accepted 1.0 pad, so the square shape is all
             // that differs.
             b.board.AddRoundOpening(b.topMask, {10, 10}, 1.1);
         },
         0},
        {"pad with a hole",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 1.0);
             b.board.AddHole(b.drl, {10, 10}, 0.4);
         },
         0},
        {"pad with a hole on a second drill layer",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 1.0);
             // The first drill layer has only its far hole, so this case fails if the check looks
             // at a single drill layer.
             ZrLayerref* drl2 = b.board.AddDrill(L"drl2");
             b.board.AddHole(drl2, {10, 10}, 0.4);
         },
         0},
        {"pad covered by mask",
         [](MarkBoard& b) {
             b.board.AddRoundPad(b.top, {10, 10}, 1.0);
         },
         0},
        {"opening off the pad's centre",
         [](MarkBoard& b) {
             b.board.AddRoundPad(b.top, {10, 10}, 1.0);
             // The opening spans x 9.47 to 10.57 and still uncovers the whole pad from 9.5 to
             // 10.5. The shift of 0.02 between the centres is therefore enough to refuse it.
             b.board.AddRoundOpening(b.topMask, {10.02, 10}, 1.1);
         },
         0},
        {"pad joined to a track",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {10, 10}, 1.0);
             b.board.AddLine(b.top, {10, 10}, {15, 10}, 0.2);
         },
         0},
        {"pad outside the profile",
         [](MarkBoard& b) {
             b.Opened(b.top, b.topMask, {60, 10}, 1.0);
         },
         0},
        {"pad across the profile border",
         [](MarkBoard& b) {
             // The pad reaches from 49.3 to 50.3, so it crosses the border at 50 although its
             // centre is inside.
             b.Opened(b.top, b.topMask, {49.8, 10}, 1.0);
         },
         0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        MarkBoard b;
        c.build(b);
        const ZrMarkerCheck check = b.Run();
        EXPECT_EQ(check.vecTopMarker.size(), c.marks);
        // One geometry entry accompanies each mark, so the two lists must have the same length.
        EXPECT_EQ(check.vecMarkerGeo.size(), c.marks);
        EXPECT_TRUE(check.vecBotMarker.empty());
    }
}

TEST(ZrMarkerCheck, MarksAreGroupedByLayerAndSymbolWidth) {
    MarkBoard b;
    ZrEntity* t1 = b.Opened(b.top, b.topMask, {5, 5}, 1.0);
    ZrEntity* t2 = b.Opened(b.top, b.topMask, {45, 5}, 1.0);
    ZrEntity* t3 = b.Opened(b.top, b.topMask, {5, 40}, 1.0);
    ZrEntity* t4 = b.Opened(b.top, b.topMask, {25, 25}, 1.5);
    ZrEntity* b1 = b.Opened(b.bot, b.botMask, {5, 5}, 1.0);
    // Without a bottom mask this pad would count as covered.
    ZrMarkerCheck check = b.Run();

    EXPECT_EQ(check.vecTopMarker, (std::vector<ZrEntity*>{t1, t2, t3, t4}));
    EXPECT_EQ(check.vecBotMarker, std::vector<ZrEntity*>{b1});
    // Two widths on the top and one on the bottom make three groups. The 1.0 pads of both sides
    // are not merged, because the layer is part of the grouping.
    ASSERT_EQ(check.vecMarkerInfo.size(), 3u);
    const MarkerInfo& g0 = check.vecMarkerInfo[0];
    EXPECT_EQ(g0.pLayer, b.top);
    EXPECT_NEAR(g0.dSize, 1.0, 1e-9);
    EXPECT_EQ(g0.vecMarker, (std::vector<ZrEntity*>{t1, t2, t3}));
    EXPECT_EQ(check.vecMarkerInfo[1].pLayer, b.top);
    EXPECT_NEAR(check.vecMarkerInfo[1].dSize, 1.5, 1e-9);
    EXPECT_EQ(check.vecMarkerInfo[2].pLayer, b.bot);
    EXPECT_EQ(check.vecMarkerInfo[2].vecMarker, std::vector<ZrEntity*>{b1});
    EXPECT_EQ(check.vecMarkerGeo.size(), 5u);

    // The lists are kept across runs: a second run appends the same marks.
    check.startCheck();
    EXPECT_EQ(check.vecTopMarker.size(), 8u);
    // Marks found again join their existing groups: the group count stays at three while the first
    // group grows from 3 to 6.
    ASSERT_EQ(check.vecMarkerInfo.size(), 3u);
    EXPECT_EQ(check.vecMarkerInfo[0].vecMarker.size(), 6u);

    // A copy has lists of its own.
    ZrMarkerCheck copy = check;
    copy.vecMarkerInfo[0].vecMarker.clear();
    EXPECT_EQ(check.vecMarkerInfo[0].vecMarker.size(), 6u);
}

TEST(ZrMarkerCheck, PadsOfABallGridArrayAreNoMarks) {
    MarkBoard b;
    // A 3 x 3 array of 0.8 mm balls at 1.27 mm pitch, every pad of one symbol.
    ZrSymbol* ball = b.board.Circle(b.top, 0.8);
    ZrSymbol* opening = b.board.Circle(b.topMask, 0.9);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const AcGePoint2d p(10 + 1.27 * c, 10 + 1.27 * r);
            b.board.AddPad(b.top, p, ball);
            b.board.AddPad(b.topMask, p, opening);
        }
    // The same symbol far away is a lone mark.
    ZrEntity* lone = b.board.AddPad(b.top, {40, 10}, ball);
    b.board.AddPad(b.topMask, {40, 10}, opening);
    // The same array on the bottom: the areas are kept per copper layer, so
    // the top array does not hide a bottom pad at its place.
    ZrEntity* under = b.Opened(b.bot, b.botMask, {10, 10}, 0.8);

    const ZrMarkerCheck check = b.Run();
    ASSERT_EQ(check.vecBgaArea.size(), 1u);
    EXPECT_EQ(check.vecBgaArea[0].pCopper, b.top);
    EXPECT_EQ(check.vecTopMarker, std::vector<ZrEntity*>{lone});
    EXPECT_EQ(check.vecBotMarker, std::vector<ZrEntity*>{under});

    // A smaller size limit also narrows the recognition: with 0.7 the balls
    // are no array pads, and no mark either.
    ZrMarkerCheck small;
    small.dSizeLimit = 0.7;
    // The step can be used directly, since the run above has already finished the board.
    small.setStep(b.board.step());
    small.startCheck();
    EXPECT_TRUE(small.vecBgaArea.empty());
    EXPECT_TRUE(small.vecTopMarker.empty());
}

TEST(ZrMarkerCheck, WithoutAStepNothingIsFound) {
    MarkBoard b;
    b.Opened(b.top, b.topMask, {10, 10}, 1.0);
    b.board.Finish();
    ZrMarkerCheck check;
    check.interrupt();
    check.startCheck();
    EXPECT_TRUE(check.vecTopMarker.empty());
    EXPECT_TRUE(check.vecMarkerInfo.empty());
    EXPECT_TRUE(check.vecBgaArea.empty());
    // Interrupt has no effect on a run.
    check.setStep(b.board.step());
    check.interrupt();
    check.startCheck();
    EXPECT_EQ(check.vecTopMarker.size(), 1u);
}
