/*
 * Draws small boards in memory, runs the pad-on-hole analysis on them and checks which pads land
 * in its inner and outer lists. The tests that run it share one fixture: pads and holes are drawn
 * first, then the analysis is run, then its maps are read, and last the analyzer is released. Two
 * further checks cover how a hole's kind is told from its shape and how listed pads are grouped
 * into results by width.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/PadTypeAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

namespace {

using pellora_test::kEps;

struct HoleBoard {
    TestBoard board;
    ZrLayerref* inner;
    ZrLayerref* outer;
    ZrLayerref* drl;
    HoleBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        inner = board.AddLayer(L"in1", LAYER_SIGNAL);
        outer = board.AddLayer(L"gtl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
    }
    // Analyses the board as it stands at the call, so draw everything first. The caller owns the
    // returned analyzer and must release it.
    PadTypeAnalyze* Run() {
        PadTypeAnalyze* a = PadTypeAnalyze::Create();
        a->SetParam({inner}, {outer}, drl);
        a->StartAnalyze();
        return a;
    }
};

TEST(PadTypeAnalyze, InnerPadsOnHoles) {
    HoleBoard b;
    // Alone pad on one via.
    ZrEntity* alone = b.board.AddRoundPad(b.inner, {5, 5}, 0.6);
    b.board.AddHole(b.drl, {5, 5}, 0.3, 2);
    // Two vias: fails.
    b.board.AddRoundPad(b.inner, {10, 5}, 1.0);
    b.board.AddHole(b.drl, {9.8, 5}, 0.2, 2);
    // Both holes lie wholly within the pad: they span 9.7 to 9.9 and 10.1 to 10.3, the pad 9.5 to
    // 10.5.
    b.board.AddHole(b.drl, {10.2, 5}, 0.2, 2);
    // A via and a non-plated hole: passes.
    ZrEntity* mixed = b.board.AddRoundPad(b.inner, {15, 5}, 1.0);
    b.board.AddHole(b.drl, {14.8, 5}, 0.2, 2);
    b.board.AddHole(b.drl, {15.2, 5}, 0.2, 1);
    // A pad with a track on a via: a larger net, never alone.
    b.board.AddRoundPad(b.inner, {20, 5}, 0.6);
    b.board.AddLine(b.inner, {20, 5}, {22, 5}, 0.2);
    b.board.AddHole(b.drl, {20, 5}, 0.3, 2);
    // Two flashes of one net with different centres.
    b.board.AddRoundPad(b.inner, {25, 5}, 0.6);
    // At 0.3 apart the 0.6 wide flashes overlap, which joins them into one net.
    b.board.AddRoundPad(b.inner, {25.3, 5}, 0.6);
    b.board.AddHole(b.drl, {25, 5}, 0.3, 2);
    // No hole at all.
    b.board.AddRoundPad(b.inner, {30, 5}, 0.6);
    PadTypeAnalyze* a = b.Run();
    ASSERT_EQ(a->mapInnerPad.size(), 1u);
    const std::vector<ZrEntity*>& found = a->mapInnerPad[b.inner];
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], alone);
    EXPECT_EQ(found[1], mixed);
    // A second run starts afresh.
    a->StartAnalyze();
    // Still two, not four: the lists are rebuilt rather than appended to.
    EXPECT_EQ(a->mapInnerPad[b.inner].size(), 2u);
    a->Release();
}

TEST(PadTypeAnalyze, ConcentricFlashesAndOuterMode) {
    HoleBoard b;
    b.board.AddRoundPad(b.inner, {5, 5}, 0.6);
    ZrEntity* big = b.board.AddRoundPad(b.inner, {5, 5}, 0.8);
    b.board.AddHole(b.drl, {5, 5}, 0.3, 2);
    // Outer: concentric pads inside a larger non-plated hole pass, both listed.
    ZrEntity* o1 = b.board.AddRoundPad(b.outer, {20, 20}, 0.6);
    ZrEntity* o2 = b.board.AddRoundPad(b.outer, {20, 20}, 0.8);
    // The 1.2 hole is wider than both pads, 0.6 and 0.8.
    b.board.AddHole(b.drl, {20, 20}, 1.2, 1);
    // A pad larger than its non-plated hole does not pass.
    b.board.AddRoundPad(b.outer, {30, 20}, 1.5);
    b.board.AddHole(b.drl, {30, 20}, 1.0, 1);
    PadTypeAnalyze* a = b.Run();
    // On the inner layer only the larger of the concentric flashes is listed, unlike the outer
    // layer, which keeps both.
    ASSERT_EQ(a->mapInnerPad[b.inner].size(), 1u);
    EXPECT_EQ(a->mapInnerPad[b.inner][0], big);
    ASSERT_EQ(a->mapOuterPad[b.outer].size(), 2u);
    EXPECT_EQ(a->mapOuterPad[b.outer][0], o1);
    EXPECT_EQ(a->mapOuterPad[b.outer][1], o2);
    a->Release();
}

TEST(PadTypeAnalyze, HoleKindWithoutAttribute) {
    struct Case {
        const char* name;
        double diameter;
        bool slot;
        int kind;
    };
    // With attribute 4 the shape decides: a round hole of 0.5 still gives 2, 0.51 gives 0, and a
    // slot gives 1 although its width is also 0.5.
    const Case cases[] = {{"0.5 round", 0.5, false, 2}, {"0.51 round", 0.51, false, 0}, {"slot", 0.5, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoleBoard b;
        if (c.slot) {
            ZrEntity* s = b.board.AddLine(b.drl, {1, 1}, {2, 1}, c.diameter);
            s->SetDrillAttribute(4);
        } else {
            b.board.AddHole(b.drl, {1, 1}, c.diameter, 4);
        }
        // No analysis runs in this test, so the nets must be extracted here before they are read.
        b.drl->NetExtract(2.54e-4);
        const auto nets = b.drl->GetNets();
        ASSERT_EQ(nets.size(), 1u);
        EXPECT_EQ(GetShapeHoleKind(nets.begin()->second[0]), c.kind);
    }
    EXPECT_EQ(GetShapeHoleKind(nullptr), -1);
}

TEST(PadTypeAnalyze, ResultsGroupedBySymbolWidth) {
    HoleBoard b;
    b.board.AddRoundPad(b.inner, {5, 5}, 0.3);
    b.board.AddHole(b.drl, {5, 5}, 0.1, 2);
    b.board.AddRoundPad(b.inner, {10, 5}, 0.25);
    b.board.AddHole(b.drl, {10, 5}, 0.1, 2);
    b.board.AddRoundPad(b.inner, {15, 5}, 0.25);
    b.board.AddHole(b.drl, {15, 5}, 0.1, 2);
    PadTypeAnalyze* a = b.Run();
    std::vector<ResultBase*> out;
    a->GetShowResult(out, a->mapInnerPad);
    // Three pads give two results, as the two 0.25 pads share one.
    ASSERT_EQ(out.size(), 2u);
    auto* first = dynamic_cast<ResultShowBoundboxSpirits*>(out[0]);
    auto* second = dynamic_cast<ResultShowBoundboxSpirits*>(out[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->boxes.size(), 2u);
    // The 0.25 group comes first although the 0.3 pad was drawn first; its value is the pad width
    // plus 0.2032, so 0.4532.
    EXPECT_NEAR(first->value, 0.25 + 0.2032, kEps);
    EXPECT_NEAR(second->value, 0.3 + 0.2032, kEps);
    EXPECT_NEAR(first->limit, 0.0508, kEps);
    ASSERT_EQ(first->layers.size(), 1u);
    EXPECT_EQ(first->layers[0], b.inner);
    // The results are released one by one, separately from the analyzer that made them.
    for (ResultBase* r : out) r->Release();
    a->Release();
}

}  // namespace
