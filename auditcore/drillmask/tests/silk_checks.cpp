// Silkscreen checks of the order audit (silk to mask, character sizes, extra
// marks) and the silkscreen statistics with the large-block search.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/drillmask/GcSilkScreenCheck.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "platform/Bitmap.h"

namespace {

// Keys of mapResults. They must match the checker's own text character for character, or the
// lookups below find nothing.
const wchar_t* const kMaskDist = L"MaskDist（阻焊距离）";
const wchar_t* const kULExtend = L"ULExtend（多UL）";

// A 50 by 50 board with one silkscreen and one solder mask layer, both empty. Each test adds its
// shapes and then calls Finish before handing the step to a check.
struct SilkBoard {
    TestBoard board;
    ZrLayerref* gto;
    ZrLayerref* gts;
    SilkBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        gto = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    }
    // Only the distance check on.
    static void DistanceOnly(CGcSilkScreenCheck& c) {
        // The distance check itself is not touched here, so it runs by its default.
        c.bSilkSize = false;
        c.bULCheck = false;
    }
};

// A vertical silk stroke of width 0.1 whose left edge lies d right of x.
void StrokeRightOf(TestBoard& b, ZrLayerref* silk, double x, double y, double d) {
    // Half the stroke width is added so that d is the clear gap: for x = 10.5 and d = 0.05 the
    // centre line is at 10.6 and the left edge at 10.55.
    const double cx = x + d + 0.05;
    b.AddLine(silk, AcGePoint2d(cx, y - 1), AcGePoint2d(cx, y + 1), 0.1);
}

// A gap equal to the limit of 0.0889 is reported and one 1e-7 wider is not. The opening of
// diameter 1.0 at x = 10 has its right side at 10.5, from where the stroke is placed.
TEST(GcSilkScreenCheck, DistanceLimitIsInclusive) {
    struct Case {
        double gap;
        bool secondOpening;
        bool reported;
    } cases[] = {{0.0889, true, true},
                 {0.0889 + 1e-7, true, false},
                 {0.05, false, true},  // a mask of a single opening is measured too
                 {0.2, true, false}};
    for (const Case& k : cases) {
        SilkBoard sb;
        sb.board.AddRoundOpening(sb.gts, AcGePoint2d(10, 10), 1.0);
        if (k.secondOpening) sb.board.AddRoundOpening(sb.gts, AcGePoint2d(30, 30), 1.0);
        StrokeRightOf(sb.board, sb.gto, 10.5, 10, k.gap);
        sb.board.Finish();
        CGcSilkScreenCheck check;
        check.pStep = sb.board.step();
        SilkBoard::DistanceOnly(check);
        ASSERT_TRUE(check.DoCheck());
        ASSERT_EQ(check.vecTopDist.size(), k.reported ? 1u : 0u) << k.gap;
        // The key exists even when nothing was found: an empty list means that the check ran, a
        // missing key that it was off.
        ASSERT_EQ(check.mapResults.count(kMaskDist), 1u);
        EXPECT_EQ(check.mapResults[kMaskDist].size(), k.reported ? 1u : 0u);
        // One finding is enough to turn the overall verdict from 1 to 0.
        EXPECT_EQ(check.nPassed, k.reported ? 0 : 1);
        if (!k.reported) continue;
        const GeoDistInfo& info = check.vecTopDist[0];
        EXPECT_NEAR(info.dist, k.gap, 1e-9);
        EXPECT_NEAR(info.maskPoint.x, 10.5, 1e-6);
        EXPECT_NEAR(info.silkPoint.x, 10.5 + k.gap, 0.05 + 1e-6);  // on the stroke or its centre line
        EXPECT_EQ(info.pSilkLayer, sb.gto);
        EXPECT_EQ(info.pMaskLayer, sb.gts);
        EXPECT_NEAR(check.mapResults[kMaskDist][0]->value, k.gap, 1e-9);
    }
}

// The stroke crosses the whole opening, so countless points have distance 0. The test therefore
// fixes no position; it asks only that both points coincide and lie within the opening's radius of
// 0.5.
TEST(GcSilkScreenCheck, TouchingSilkIsReportedAtOnePointOfTheOpening) {
    SilkBoard sb;
    sb.board.AddRoundOpening(sb.gts, AcGePoint2d(10, 10), 1.0);
    sb.board.AddLine(sb.gto, AcGePoint2d(9, 10), AcGePoint2d(11, 10), 0.1);
    sb.board.Finish();
    CGcSilkScreenCheck check;
    check.pStep = sb.board.step();
    SilkBoard::DistanceOnly(check);
    ASSERT_TRUE(check.DoCheck());
    ASSERT_EQ(check.vecTopDist.size(), 1u);
    const GeoDistInfo& info = check.vecTopDist[0];
    EXPECT_LT(info.dist, 1e-8);
    EXPECT_DOUBLE_EQ(info.maskPoint.x, info.silkPoint.x);
    EXPECT_DOUBLE_EQ(info.maskPoint.y, info.silkPoint.y);
    EXPECT_LE(info.maskPoint.distanceTo(AcGePoint2d(10, 10)), 0.5 + 1e-9);
}

// A rectangular region opening with a small pad opening inside it (one net):
// silk inside the region is not measured against its edges, and the small
// opening is not measured on its own.
TEST(GcSilkScreenCheck, SilkInsideSurfaceOpeningsAndIncludedOpeningsAreSkipped) {
    // The small opening has radius 0.3 and ends at x = 10.3, while a stroke centred at 10.4 starts
    // at 10.35. That gap of 0.05 is below the limit, so only the skipping of included openings
    // keeps it out of the results.
    struct Case {
        double strokeX;  // centre line of a 0.1 wide vertical stroke
        bool reported;
    } cases[] = {{12.5 - 0.05 - 0.05, false},  // inside the region, 0.05 from its right edge
                 {12.5 + 0.05 + 0.05, true},   // outside, 0.05 from the edge
                 {10.4, false}};               // inside, 0.05 from the small opening
    for (const Case& k : cases) {
        SilkBoard sb;
        sb.board.AddRectRegion(sb.gts, BoundBox(7.5, 12.5, 7.5, 12.5));
        sb.board.AddRoundOpening(sb.gts, AcGePoint2d(10, 10), 0.6);
        sb.board.AddLine(sb.gto, AcGePoint2d(k.strokeX, 9), AcGePoint2d(k.strokeX, 11), 0.1);
        sb.board.Finish();
        CGcSilkScreenCheck check;
        check.pStep = sb.board.step();
        SilkBoard::DistanceOnly(check);
        // Set explicitly so that the 0.05 of every row is under the limit, and a row without a
        // finding can only come from the skipping rules.
        check.dSilkToMaskLimit = 0.0889;
        ASSERT_TRUE(check.DoCheck());
        EXPECT_EQ(check.vecTopDist.size(), k.reported ? 1u : 0u) << k.strokeX;
        // Counts the flagged shapes over every net of the mask layer. Exactly one must be flagged,
        // the small opening, as the region is not inside anything.
        int included = 0;
        for (const auto& net : sb.gts->GetNets())
            for (ZrGeoShape* s : net.second) included += s->IsBeInclude() ? 1 : 0;
        EXPECT_EQ(included, 1);
    }
}

TEST(GcSilkScreenCheck, ExtraMarksAgainstTheUneditedCopy) {
    SilkBoard sb;
    // This layer plays the unedited copy that the check compares gto against; the result below
    // names it as its second layer.
    ZrLayerref* copy = sb.board.AddLayer(L"gto+1", LAYER_SILK_SCREEN);
    // A mark in both layers, one only in the working layer, one in the
    // working layer whose box just touches a copy shape.
    for (ZrLayerref* l : {sb.gto, copy}) sb.board.AddLine(l, AcGePoint2d(5, 5), AcGePoint2d(8, 5), 0.2);
    // Nothing in the copy lies near this mark, so it is the one finding expected.
    sb.board.AddLine(sb.gto, AcGePoint2d(20, 20), AcGePoint2d(22, 20), 0.2);
    // Its round end reaches 32 + 0.1 = 32.1, where the copy's shape begins. Boxes that merely
    // touch count as a match, so this mark is not reported.
    sb.board.AddLine(sb.gto, AcGePoint2d(30, 30), AcGePoint2d(32, 30), 0.2);
    sb.board.AddLine(copy, AcGePoint2d(32.2, 30), AcGePoint2d(34, 30), 0.2);  // boxes touch at x = 32.1
    sb.board.Finish();
    CGcSilkScreenCheck* check = CGcSilkScreenCheck::Create();
    check->pStep = sb.board.step();
    check->bSilkToMask = false;
    check->bSilkSize = false;
    // The second run on the same object must give the same counts: each run has to start from
    // empty results and an empty message instead of adding to the last ones.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(check->DoCheck());
        ASSERT_EQ(check->vecTopUL.size(), 1u);
        ASSERT_EQ(check->mapResults[kULExtend].size(), 1u);
        // The distance check is off, so its key must be missing altogether, not present with an
        // empty list.
        EXPECT_EQ(check->mapResults.count(kMaskDist), 0u);
        const ResultBase* r = check->mapResults[kULExtend][0];
        EXPECT_EQ(r->type, 3);
        EXPECT_NEAR(r->value, 0.2, 1e-9);
        ASSERT_EQ(r->layers.size(), 2u);
        EXPECT_EQ(r->layers[1], copy);
        EXPECT_EQ(check->strMessage, L"客户要求不加UL，请检查是否加;\r\n");
        EXPECT_EQ(check->nPassed, 0);
    }
    EXPECT_TRUE(check->HasULLogoInSilkLrf());
    check->Release();
}

// Three ways to end without findings: matching layers leave an empty list under the key, switching
// every check off leaves no key at all, and a missing step makes the calls return false.
TEST(GcSilkScreenCheck, NoMarksOrEveryCheckOffPasses) {
    SilkBoard sb;
    ZrLayerref* copy = sb.board.AddLayer(L"gto+1", LAYER_SILK_SCREEN);
    for (ZrLayerref* l : {sb.gto, copy}) sb.board.AddLine(l, AcGePoint2d(5, 5), AcGePoint2d(8, 5), 0.2);
    // The opening's lowest point is at 5.2 - 0.1 = 5.1, just where the stroke's upper edge runs.
    // The distance check would have something to report here, so the passes below show that its
    // switch is obeyed.
    sb.board.AddRoundOpening(sb.gts, AcGePoint2d(5, 5.2), 0.2);  // touches the silk
    sb.board.Finish();
    CGcSilkScreenCheck onlyUL;
    onlyUL.pStep = sb.board.step();
    onlyUL.bSilkToMask = false;
    onlyUL.bSilkSize = false;
    ASSERT_TRUE(onlyUL.DoCheck());
    ASSERT_EQ(onlyUL.mapResults.count(kULExtend), 1u);
    EXPECT_TRUE(onlyUL.mapResults[kULExtend].empty());
    EXPECT_TRUE(onlyUL.strMessage.empty());
    EXPECT_EQ(onlyUL.nPassed, 1);
    EXPECT_FALSE(onlyUL.HasULLogoInSilkLrf());

    CGcSilkScreenCheck off;
    off.pStep = sb.board.step();
    // With every check off the run still succeeds and counts as passed, since nothing could fail.
    off.bSilkToMask = off.bSilkSize = off.bULCheck = false;
    ASSERT_TRUE(off.DoCheck());
    EXPECT_TRUE(off.mapResults.empty());
    EXPECT_TRUE(off.strMessage.empty());
    EXPECT_EQ(off.nPassed, 1);

    // Without a step there is nothing to examine. This gives a false return, unlike the passing
    // run above with every check off.
    CGcSilkScreenCheck noStep;
    EXPECT_FALSE(noStep.DoCheck());
    EXPECT_FALSE(noStep.HasULLogoInSilkLrf());
}

// An L of two strokes of the width whose box is (0.3 + w) x (0.6 + w).
void Character(TestBoard& b, ZrLayerref* silk, AcGePoint2d at, double w, double tall = 0.6) {
    // Both strokes start at the same point, so they touch and form one net whose common box is
    // what gets measured. The round ends add w/2 on each side: w = 0.127 gives a box of 0.427 x
    // 0.727.
    b.AddLine(silk, at, AcGePoint2d(at.x, at.y + tall), w);
    b.AddLine(silk, at, AcGePoint2d(at.x + 0.3, at.y), w);
}

// The short side of a net's box must exceed 0.25 before the net counts as a character. A counted
// character is then judged twice, by stroke width, where 0.127 itself fails, and by box height,
// where 0.727 passes and 0.65 fails.
TEST(GcSilkScreenCheck, CharacterStatisticsByNetBox) {
    struct Case {
        const char* what;
        double w;          // stroke width of a single vertical 0.7 stroke, or of the L
        bool single;       // a single stroke: its box is w x (0.7 + w)
        int widthPass, widthFail, heightPass, heightFail;
    } cases[] = {
        {"short side 0.25 is no character", 0.25, true, 0, 0, 0, 0},
        {"short side 0.2501 is one", 0.2501, true, 1, 0, 1, 0},
        {"width at the minimum fails", 0.127, false, 0, 1, 1, 0},
        {"thin and low", 0.05, false, 0, 1, 0, 1},
    };
    for (const Case& k : cases) {
        SilkBoard sb;
        if (k.single)
            sb.board.AddLine(sb.gto, AcGePoint2d(5, 5), AcGePoint2d(5, 5.7), k.w);
        else
            Character(sb.board, sb.gto, AcGePoint2d(5, 5), k.w);
        sb.board.Finish();
        CGcSilkScreenCheck check;
        // The return value stays 0 in the failing rows too; a single character is too few for a
        // verdict, so the counters are what is checked.
        EXPECT_EQ(check.CheckSilkHightAndWidth(sb.gto), 0);
        EXPECT_EQ(check.nWidthPass, k.widthPass) << k.what;
        EXPECT_EQ(check.nWidthFail, k.widthFail) << k.what;
        EXPECT_EQ(check.nHeightPass, k.heightPass) << k.what;
        EXPECT_EQ(check.nHeightFail, k.heightFail) << k.what;
        // Only a counted character enters the width histogram, whose keys are hundredths: 0.127 is
        // filed under 13.
        if (k.widthPass + k.widthFail) {
            EXPECT_EQ(check.mapWidth[SilkSizeKey(k.w)], 1) << k.what;
        }
    }
    // Arcs and pads only: no Seg shape, no count.
    SilkBoard sb;
    // The arc has radius 0.4 and the pad overlaps it, so together they form a net with a box large
    // enough for a character. It is left out because no straight stroke gives it a width.
    sb.board.AddArc(sb.gto, AcGePoint2d(5.4, 5), AcGePoint2d(5, 5.4), AcGePoint2d(5, 5), true, 0.15);
    sb.board.AddRoundPad(sb.gto, AcGePoint2d(5.45, 5.3), 0.3);
    sb.board.Finish();
    CGcSilkScreenCheck arcs;
    arcs.CheckSilkHightAndWidth(sb.gto);
    EXPECT_EQ(arcs.nWidthPass + arcs.nWidthFail + arcs.nHeightPass + arcs.nHeightFail, 0);
}

// Strokes of 0.1 would fail for width, but a net that fills its box is a solid block and not
// lettering. Five touching strokes fill their 0.5 x 1.0 box almost completely; three of them with
// the bar on top cover only about two thirds of the same box and are judged as a character.
TEST(GcSilkScreenCheck, ThinStrokesFillingTheirBoxPass) {
    struct Case {
        int strokes;  // parallel 0.1 strokes 0.1 apart (touching), 0.9 long
        bool fails;
    } cases[] = {{5, false}, {3, true}};
    for (const Case& k : cases) {
        SilkBoard sb;
        for (int i = 0; i < k.strokes; ++i)
            sb.board.AddLine(sb.gto, AcGePoint2d(5.05 + 0.1 * i, 5.05), AcGePoint2d(5.05 + 0.1 * i, 5.95), 0.1);
        if (k.strokes == 3)  // close the top so that the box stays 0.5 wide
            sb.board.AddLine(sb.gto, AcGePoint2d(5.05, 5.95), AcGePoint2d(5.45, 5.95), 0.1);
        sb.board.Finish();
        CGcSilkScreenCheck check;
        // Marker values that no percentage can take. If they survive the call, it wrote no
        // percentages, as happens when no net is counted.
        double wp = -5, hp = -5;
        std::vector<CGcSilkScreenCheck::Net> failing;
        EXPECT_EQ(check.SikkHightAndWidth(sb.gto, wp, hp, failing), 0);
        EXPECT_EQ(failing.size(), k.fails ? 1u : 0u) << k.strokes;
        // One thin character out of one gives 100 percent for width, while its height of 1.0
        // passes and gives 0.
        EXPECT_EQ(wp, k.fails ? 100.0 : -5.0) << k.strokes;
        EXPECT_EQ(hp, k.fails ? 0.0 : -5.0) << k.strokes;
    }
}

// Wide single strokes 2 mm apart: 0.3 x 1.0 pass, 0.3 x 0.6 fail for height.
void Characters(SilkBoard& sb, int passing, int failing) {
    // Twenty to a row, 2 apart, so the last of a row stands at x = 40, still on the board, and no
    // two strokes touch and merge into one net. The first ones are the passing ones: 0.7 of length
    // plus 0.3 for the round ends is 1.0.
    for (int i = 0; i < passing + failing; ++i) {
        const double x = 2 + 2 * (i % 20);
        const double y = 2 + 2 * (i / 20);
        const double tall = i < passing ? 0.7 : 0.3;
        sb.board.AddLine(sb.gto, AcGePoint2d(x, y), AcGePoint2d(x, y + tall), 0.3);
    }
}

// Two conditions must meet for -1: more than 50 candidates and too large a share of failures.
// Fifty failures out of 50 are still 0 for want of candidates. With 51 candidates, 11 failures
// (21.57 percent) give -1 and 10 failures (19.61 percent) give 0.
TEST(GcSilkScreenCheck, FailureShareNeedsMoreThanFiftyCandidates) {
    struct Case {
        int passing, failing, result;
    } cases[] = {{0, 50, 0}, {40, 11, -1}, {41, 10, 0}};
    for (const Case& k : cases) {
        SilkBoard sb;
        Characters(sb, k.passing, k.failing);
        sb.board.Finish();
        CGcSilkScreenCheck check;
        double wp = -5, hp = -5;
        std::vector<CGcSilkScreenCheck::Net> failing;
        EXPECT_EQ(check.SikkHightAndWidth(sb.gto, wp, hp, failing), k.result) << k.failing;
        // The failing nets are listed whatever the verdict, so a caller can show them even when
        // the result is 0.
        EXPECT_EQ(failing.size(), static_cast<std::size_t>(k.failing));
        EXPECT_DOUBLE_EQ(wp, 0.0);
        EXPECT_DOUBLE_EQ(hp, 100.0 * k.failing / (k.passing + k.failing));
    }
}

TEST(GcSilkScreenCheck, SizeMessagesAndRerun) {
    SilkBoard sb;
    Characters(sb, 40, 11);
    sb.board.Finish();
    CGcSilkScreenCheck check;
    check.pStep = sb.board.step();
    check.bSilkToMask = false;
    check.bULCheck = false;
    // Both shares are printed with two decimals: no character is too narrow, and 11 of 51 are too
    // low, which makes 21.57.
    const std::wstring want = L"字高可能低于极限值;\r\n顶层字符小于最小字宽占:0.00%,小于最小字高占:21.57%\r\n";
    // The counters must be cleared at the start of each run, or the second would report 80 and 22
    // and the message would appear twice.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(check.DoCheck());
        EXPECT_EQ(check.strMessage, want);
        EXPECT_EQ(check.nHeightPass, 40);
        EXPECT_EQ(check.nHeightFail, 11);
        EXPECT_EQ(check.nPassed, 0);
        // The size check reports through the message and the counters alone and adds no entries to
        // the result map.
        EXPECT_TRUE(check.mapResults.empty());
    }
}

TEST(GcSilkScreenCheck, Helpers) {
    // The limit is a height of 0.3 against 1 here, and it is inclusive: 0.3 still counts and 0.31
    // no longer does.
    EXPECT_TRUE(CGcSilkScreenCheck::IsCutted(BoundBox(0, 1, 0, 0.3), BoundBox(0, 1, 0, 1)));
    EXPECT_FALSE(CGcSilkScreenCheck::IsCutted(BoundBox(0, 1, 0, 0.31), BoundBox(0, 1, 0, 1)));
    EXPECT_DOUBLE_EQ(CGcSilkScreenCheck::CalcSDforVector({1, 2, 3}), 2.0);
    // An empty list must give 0 and not divide by its size.
    EXPECT_DOUBLE_EQ(CGcSilkScreenCheck::CalcSDforVector({}), 0.0);
    // Sizes become whole hundredths, rounded to the nearest with halves going up: 12.5 gives 13
    // and 66.04 gives 66.
    EXPECT_EQ(SilkSizeKey(0.125), 13);
    EXPECT_EQ(SilkSizeKey(0.6604), 66);
}

// ---- statistics

TEST(SilkAnalyze, WidthAndHeightLimitsAreStrict) {
    SilkBoard sb;
    // Its box is 0.42 x 0.72, so it fails for height as well as for width.
    Character(sb.board, sb.gto, AcGePoint2d(5, 5), 0.12);  // 0.12 wide strokes
    // 0.4 x 0.8 exactly: a zero-width stroke 0.8 tall and a 0.2 bar reaching it.
    // At the origin, so that the height is 0.8 without rounding.
    sb.board.AddLine(sb.gto, AcGePoint2d(0, 0), AcGePoint2d(0, 0.8), 0.0);
    // The bar's round end reaches back to x = 0, where it meets the upright stroke. The two become
    // one net, 0.4 wide and exactly 0.8 tall.
    sb.board.AddLine(sb.gto, AcGePoint2d(0.1, 0.4), AcGePoint2d(0.3, 0.4), 0.2);
    sb.board.Finish();
    SilkAnalyze* a = SilkAnalyze::Create();
    a->pStep = sb.board.step();
    a->StartAnalyze();
    EXPECT_EQ(a->nWidthPass + a->nWidthFail, 2);
    // Only a lower bound, because the second net mixes strokes of width 0 and 0.2 and the test
    // leaves open which of them decides.
    EXPECT_GE(a->nWidthFail, 1);  // the 0.12 character
    EXPECT_EQ(a->nHeightPass, 0);  // 0.72 and exactly 0.8 both fail
    EXPECT_EQ(a->nHeightFail, 2);
    EXPECT_EQ(a->strHeightRate, L"0%");
    EXPECT_EQ(a->nLargeBlock, 0);
    a->Release();
}

// The rate is the share of passing characters. The list of widths stays empty at 60 percent and is
// filled at 40, with the narrowest width first and a space after each entry. A layer without
// characters must give 0% and not divide by zero.
TEST(SilkAnalyze, RateTextsAndSizeLists) {
    struct Case {
        int pass, fail;
        const wchar_t* rate;
        const wchar_t* list;
    } cases[] = {
        {3, 2, L"60%", L""},
        {2, 3, L"40%", L"字符宽0.10mm有60% 字符宽0.20mm有40% "},
        {0, 0, L"0%", L""},
    };
    for (const Case& k : cases) {
        SilkBoard sb;
        // The characters stand 3 apart and are at most 0.5 wide, so each remains a net of its own
        // and is counted once.
        for (int i = 0; i < k.pass + k.fail; ++i)
            Character(sb.board, sb.gto, AcGePoint2d(3 + 3 * i, 3), i < k.pass ? 0.2 : 0.1);
        sb.board.Finish();
        SilkAnalyze a;
        a.pStep = sb.board.step();
        a.StartAnalyze();
        EXPECT_EQ(a.strWidthRate, k.rate) << k.pass;
        EXPECT_EQ(a.strWidthList, k.list) << k.pass;
    }
}

// A solid square of 7 is found and one of 5 is not. The square of 20 would be large enough, but
// its layer of 700 x 400 is beyond the size that is searched, so the flag stays 0.
TEST(SilkAnalyze, LargeBlockBySizeOfSolidArea) {
    struct Case {
        BoundBox layer;  // framed by two small pads at its corners
        BoundBox solid;
        int flag;
    } cases[] = {
        {BoundBox(0, 300, 0, 200), BoundBox(100.3, 107.3, 50.3, 57.3), 1},
        {BoundBox(0, 300, 0, 200), BoundBox(100.3, 105.3, 50.3, 55.3), 0},
        {BoundBox(0, 700, 0, 400), BoundBox(100.3, 120.3, 50.3, 70.3), 0},  // too large to search
        {BoundBox(0, 40, 0, 30), BoundBox(33.5, 40, 23.5, 30), 1},           // flush with the top right
    };
    for (const Case& k : cases) {
        SilkBoard sb;
        // The two small corner regions fix the layer's extent at exactly k.layer, wherever the
        // solid area lies; without them the extent would shrink to the solid area itself.
        sb.board.AddRectRegion(sb.gto, BoundBox(k.layer.minx, k.layer.minx + 0.2, k.layer.miny, k.layer.miny + 0.2));
        sb.board.AddRectRegion(sb.gto, BoundBox(k.layer.maxx - 0.2, k.layer.maxx, k.layer.maxy - 0.2, k.layer.maxy));
        sb.board.AddRectRegion(sb.gto, k.solid);
        sb.board.Finish();
        SilkAnalyze a;
        a.pStep = sb.board.step();
        a.StartAnalyze();
        EXPECT_EQ(a.nLargeBlock, k.flag) << k.layer.maxx << " " << k.solid.minx;
    }
}

// The only block that fits touches the last row and the last column, so a search that stops one
// position early misses it.
TEST(SilkAnalyze, SearchLargeBlockReachesTheLastRowAndColumn) {
    auto bitmap = platform::Bitmap::Create(10, 10);
    ASSERT_NE(bitmap, nullptr);
    // Marks the 3 x 3 pixels of rows and columns 7 to 9. A pixel takes four bytes in the scan
    // line, and setting the one at offset 2 is enough for the search to count it.
    for (int r = 7; r < 10; ++r)
        for (int c = 7; c < 10; ++c) bitmap->ScanLine(r)[c * 4 + 2] = 255;
    struct Case {
        int w, h, n;
        bool found;
    } cases[] = {{10, 10, 3, true}, {10, 10, 4, false}, {10, 10, 0, false}, {0, 10, 3, false}, {10, 10, 11, false}};
    // A side of 3 fits and 4 does not. A side of 0, a width of 0 and a side larger than the bitmap
    // must all return false without reading outside the pixels.
    for (const Case& k : cases)
        EXPECT_EQ(SilkAnalyze::SearchLargeBlock(nullptr, bitmap.get(), k.w, k.h, k.n), k.found) << k.n;
    EXPECT_FALSE(SilkAnalyze::SearchLargeBlock(nullptr, nullptr, 10, 10, 3));
}

TEST(SilkAnalyze, RealSilkLayersGiveConsistentFigures) {
    const char* files[] = {"gerbonara/tests/resources/siemens/80101_0125_F200_SilkscreenTop.gdo",
                           "gerbonara/tests/resources/allegro/silk_prm.art"};
    for (const char* f : files) {
        const std::string path = std::string(PELLORA_TESTDATA_DIR) + "/" + f;
        // GTEST_SKIP returns from the test body, so one absent file ends the whole test, not just
        // its own pass through the loop.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "public board data absent";
        TestBoard board;
        ASSERT_TRUE(board.ImportFiles({ZrStringToWString(path)}));
        ZrLayerref* silk = board.step()->GetAllLayerref().front();
        TestBoard::Refresh(silk);
        int figures[2][4];
        // A new analyzer works on the same layer each time, so differing figures would mean that
        // the first analysis had changed the layer or that the result depends on chance.
        for (int run = 0; run < 2; ++run) {
            SilkAnalyze a;
            a.AnalyzeLayer(silk);
            a.AnalyzeResult();
            int histogramWidth = 0, histogramHeight = 0;
            for (const auto& e : a.mapWidth) histogramWidth += e.second;
            for (const auto& e : a.mapHeight) histogramHeight += e.second;
            // Each counted character must be in the histogram once: its entries add up to passes
            // plus failures, for width here and for height below.
            EXPECT_EQ(histogramWidth, a.nWidthPass + a.nWidthFail) << f;
            EXPECT_EQ(histogramHeight, a.nHeightPass + a.nHeightFail) << f;
            EXPECT_GE(a.nWidthPass, 0);
            EXPECT_GE(a.nWidthFail, 0);
            // Rules out an analysis that finds no character, for which the sums above would agree
            // at 0 without showing anything.
            EXPECT_GT(a.nWidthPass + a.nWidthFail, 0) << f;
            EXPECT_NE(a.nLargeBlock, 2);
            figures[run][0] = a.nWidthPass;
            figures[run][1] = a.nWidthFail;
            figures[run][2] = a.nHeightPass;
            figures[run][3] = a.nHeightFail;
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(figures[0][i], figures[1][i]) << f;
    }
}

}  // namespace
