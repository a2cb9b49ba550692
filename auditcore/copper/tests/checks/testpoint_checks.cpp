/*
 * Runs TestPoint over small boards built in code and checks how many solder mask openings it
 * counts, which layers it picks and how it sets its oil cover flag. Each test draws holes and
 * openings, sets pStep, calls StartAnalyze and then reads the public fields, so the step has to be
 * in place before the run. MaskBoard gives most tests the same layers and profile; the tests
 * without it show what happens when the profile or the drill layer is absent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "auditcore/copper/TestPoint.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSurface.h"

namespace {

struct MaskBoard {
    TestBoard board;
    // The layer initialisers call board, so board has to stay declared above them: members are
    // initialised in the order of declaration.
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* mask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    MaskBoard() { board.SetProfile(BoundBox(0, 50, 0, 50)); }
};

// One row of the table: build draws on a fresh MaskBoard, and count is the number of test points
// expected from it.
struct CountCase {
    const char* name;
    std::function<void(MaskBoard&)> build;
    int count;
};

}  // namespace

TEST(TestPoint, CountsOpeningsOverTableOfBoards) {
    // Neighbouring rows mostly differ in one property, so that a pair brackets a rule. The plain
    // surfaces measure 2 x 3 = 6 mm2 (not counted) and 2 x 2 = 4 mm2 (counted), while the 3 x 3 =
    // 9 mm2 one counts because it carries the line-to-pad mark.
    const CountCase cases[] = {
        {"1.0 mm round opening over a 0.8 mm hole",
         [](MaskBoard& b) {
             // The last argument gives the kind of hole: 0 for a component hole, 2 for a via.
             b.board.AddHole(b.drl, {5, 5}, 0.8, 0);
             b.board.AddRoundPad(b.mask, {5, 5}, 1.0);
         },
         1},
        {"0.7 mm round opening inside a 0.8 mm hole",
         [](MaskBoard& b) {
             b.board.AddHole(b.drl, {5, 5}, 0.8, 0);
             b.board.AddRoundPad(b.mask, {5, 5}, 0.7);
         },
         0},
        {"round opening over a 0.3 mm via",
         [](MaskBoard& b) {
             b.board.AddHole(b.drl, {5, 5}, 0.3, 2);
             b.board.AddRoundPad(b.mask, {5, 5}, 0.6);
         },
         0},
        {"square opening over a 0.3 mm via",
         [](MaskBoard& b) {
             // Same via and same 0.6 mm width as the row above; only the square shape turns the
             // count from 0 to 1.
             b.board.AddHole(b.drl, {5, 5}, 0.3, 2);
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 0.6, 0.6));
         },
         1},
        {"SMD opening 0.15 x 0.4",
         [](MaskBoard& b) {
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 0.15, 0.4));
         },
         0},
        {"SMD opening 0.25 x 0.4",
         [](MaskBoard& b) {
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 0.25, 0.4));
         },
         1},
        {"two openings with one box count once",
         [](MaskBoard& b) {
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 1, 1));
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 1, 1));
         },
         1},
        {"an opening inside a larger one of its net",
         [](MaskBoard& b) {
             b.board.AddPad(b.mask, {5, 5}, b.board.Rect(b.mask, 1, 1));
             // This opening spans x 4.85 to 5.35, inside the larger one's 4.5 to 5.5, so the two
             // give one test point.
             b.board.AddPad(b.mask, {5.1, 5}, b.board.Rect(b.mask, 0.5, 0.5));
         },
         1},
        {"6 mm2 surface", [](MaskBoard& b) { b.board.AddRectRegion(b.mask, BoundBox(5, 7, 5, 8)); }, 0},
        {"4 mm2 surface", [](MaskBoard& b) { b.board.AddRectRegion(b.mask, BoundBox(5, 7, 5, 7)); }, 1},
        {"large surface made from strokes",
         [](MaskBoard& b) { b.board.AddRectRegion(b.mask, BoundBox(5, 8, 5, 8))->SetLine2PadAttri(); }, 1},
        {"opening outside the profile",
         [](MaskBoard& b) {
             b.board.AddRoundPad(b.mask, {60, 5}, 1.0);
         },
         0},
        {"opening touching the profile edge",
         [](MaskBoard& b) {
             // The centre lies outside, but with a radius of 0.5 the opening reaches back to x =
             // 50, and touching the profile is enough to count.
             b.board.AddRoundPad(b.mask, {50.5, 5}, 1.0);
         },
         1},
        {"track on the mask",
         [](MaskBoard& b) {
             b.board.AddLine(b.mask, {5, 5}, {9, 5}, 1.0);
         },
         0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        c.build(b);
        // An object from Create is given back with Release, after the last read of its fields.
        TestPoint* tp = TestPoint::Create();
        tp->pStep = b.board.step();
        EXPECT_EQ(tp->StartAnalyze(), 0);
        EXPECT_EQ(tp->nTestPointCount, c.count);
        tp->Release();
    }
}

TEST(TestPoint, WithoutAProfileEveryOpeningCounts) {
    TestBoard board;
    ZrLayerref* mask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    board.AddRoundPad(mask, {500, 5}, 1.0);
    TestPoint tp;
    tp.pStep = board.step();
    tp.StartAnalyze();
    EXPECT_EQ(tp.nTestPointCount, 1);
    EXPECT_EQ(tp.pBotMask, mask);
    EXPECT_TRUE(tp.bOilCover);  // no drill layer: stays as made
}

TEST(TestPoint, OilCoverNeedsTwoCoveredHoles) {
    struct Case {
        const char* name;
        int covered;
        int opened;
        bool oilCover;
    };
    const Case cases[] = {
        {"every via opened", 0, 3, false},
        {"one covered hole", 1, 2, false},
        {"two covered holes", 2, 0, true},
        {"three covered, one opened", 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        // x runs on through both loops, so no two holes share a place: one covered and two opened
        // holes land at 5, 7 and 9.
        double x = 5;
        for (int i = 0; i < c.covered; ++i, x += 2) b.board.AddHole(b.drl, {x, 5}, 0.3, 2);
        for (int i = 0; i < c.opened; ++i, x += 2) {
            b.board.AddHole(b.drl, {x, 5}, 0.3, 2);
            b.board.AddRoundPad(b.mask, {x, 5}, 0.5);
        }
        TestPoint tp;
        tp.pStep = b.board.step();
        tp.StartAnalyze();
        EXPECT_EQ(tp.bOilCover, c.oilCover);
        EXPECT_EQ(tp.nTestPointCount, 0);  // via openings are no test points
    }
}

TEST(TestPoint, DrillLayerIsChosenAfreshOnEveryRun) {
    MaskBoard withDrill;
    withDrill.board.AddHole(withDrill.drl, {5, 5}, 0.3, 2);
    withDrill.board.AddRoundPad(withDrill.mask, {9, 9}, 1.0);
    TestBoard bare;
    ZrLayerref* mask = bare.AddLayer(L"gts", LAYER_SOLDER_MASK);
    bare.AddRoundPad(mask, {5, 5}, 1.0);

    TestPoint tp;
    tp.pStep = withDrill.board.step();
    tp.StartAnalyze();
    EXPECT_EQ(tp.pDrillLayer, withDrill.drl);
    // The same object moves to a board with no drill layer without being reset; a pointer kept
    // from the first run would name a layer of another board.
    tp.pStep = bare.step();
    tp.StartAnalyze();
    EXPECT_EQ(tp.pDrillLayer, nullptr);
    EXPECT_EQ(tp.nTestPointCount, 1);

    // Of two drill layers the one with more holes is used.
    MaskBoard two;
    // The fuller layer is added last, so taking the first drill layer found would fail here.
    ZrLayerref* second = two.board.AddDrill(L"drl2");
    two.board.AddHole(two.drl, {5, 5}, 0.3, 2);
    two.board.AddHole(second, {7, 5}, 0.3, 2);
    two.board.AddHole(second, {9, 5}, 0.3, 2);
    tp.pStep = two.board.step();
    tp.StartAnalyze();
    EXPECT_EQ(tp.pDrillLayer, second);
}
