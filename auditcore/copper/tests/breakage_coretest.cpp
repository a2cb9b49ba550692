/*
 * Exercises BreakageLine on small two-layer boards by counting the tracks it reports as dangling.
 * BreakBoard builds the layers, and its Broken method refreshes both, runs a new analysis and adds
 * up the results, so one board can be changed and counted again. The cases pin the width
 * thresholds, the gap at which an end counts as joined, the profile, the exemption for hatch nets
 * and the interrupt.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/BreakageLine.h"
#include "auditcore/copper/tests/core_helpers.h"

namespace {

struct BreakBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gbl;
    BreakBoard() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    }
    // The pre-pass on a board without holes leaves every track alive.
    std::size_t Broken(bool deadPass = true) {
        // Both layers are refreshed on every call, because tests add tracks between two counts.
        TestBoard::Refresh(gtl);
        TestBoard::Refresh(gbl);
        BreakageLine b;
        b.pStep = board.step();
        b.bDeadCopper = deadPass;
        b.StartAnalyze();
        std::size_t n = 0;
        for (const auto& r : b.results) n += r.second.size();
        return n;
    }
};

TEST(BreakageLine, WidthThresholdsAndDeadCopper) {
    // Live tracks are reported from a half width of 0.0127 upwards, that value included; dead ones
    // below 0.0762, that value excluded.
    struct Case {
        double halfWidth;
        bool dead;
        std::size_t found;
    } cases[] = {{0.0126, false, 0}, {0.0127, false, 1}, {0.0762, true, 0}, {0.0761, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfWidth);
        BreakBoard b;
        b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 2 * c.halfWidth);
        TestBoard::Refresh(b.gtl);
        // Nets are extracted first, since the dead-copper mark is set on their shapes. The count
        // then runs without the pre-pass, leaving the marks set by hand to decide.
        b.gtl->NetExtract(2.54e-4);
        for (ZrGeoShape* s : LayerShapes(b.gtl)) s->SetIsDeadCopper(c.dead);
        EXPECT_EQ(b.Broken(false), c.found);
    }
}

TEST(BreakageLine, ConnectedEndsAndExactGap) {
    BreakBoard b;
    // Both ends on pads; one end inside a pour far from its outline.
    b.board.AddRoundPad(b.gtl, {0, 0}, 1.0);
    b.board.AddRoundPad(b.gtl, {5, 0}, 1.0);
    b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 0.2);
    b.board.AddRectRegion(b.gtl, BoundBox(10, 20, 0, 10));
    b.board.AddRoundPad(b.gtl, {5, 5}, 1.0);
    b.board.AddLine(b.gtl, {5, 5}, {15, 5}, 0.2);
    EXPECT_EQ(b.Broken(), 0u);

    // A gap exactly the half width from the end to the other track's edge.
    BreakBoard g;
    g.board.AddRoundPad(g.gtl, {0, 0}, 1.0);
    g.board.AddLine(g.gtl, {0, 0}, {4, 0}, 0.25);
    // The edge of this track lies at 4.25 - 0.125 = 4.125, which is 0.125 from the end at x = 4
    // and equals the half width, so the end stays open. The pads close the other ends, leaving one
    // track to report. At 4.24 the gap is 0.115.
    g.board.AddLine(g.gtl, {4.25, -3}, {4.25, 3}, 0.25);
    g.board.AddRoundPad(g.gtl, {4.25, -3}, 1.0);
    g.board.AddRoundPad(g.gtl, {4.25, 3}, 1.0);
    EXPECT_EQ(g.Broken(), 1u);
    // A hair closer and the end is joined.
    BreakBoard j;
    j.board.AddRoundPad(j.gtl, {0, 0}, 1.0);
    j.board.AddLine(j.gtl, {0, 0}, {4, 0}, 0.25);
    j.board.AddLine(j.gtl, {4.24, -3}, {4.24, 3}, 0.25);
    j.board.AddRoundPad(j.gtl, {4.24, -3}, 1.0);
    j.board.AddRoundPad(j.gtl, {4.24, 3}, 1.0);
    EXPECT_EQ(j.Broken(), 0u);
}

TEST(BreakageLine, ProfileAndSymbols) {
    BreakBoard b;
    b.board.AddLine(b.gtl, {50, 50}, {55, 50}, 0.2);
    b.board.AddLine(b.gbl, {50, 60}, {55, 60}, 0.3);
    EXPECT_EQ(b.Broken(), 2u);
    // Both tracks lie outside this profile and drop out; the one added next lies inside and
    // counts.
    b.board.SetProfile(BoundBox(0, 10, 0, 10));
    EXPECT_EQ(b.Broken(), 0u);
    b.board.AddLine(b.gtl, {1, 1}, {5, 1}, 0.2);
    EXPECT_EQ(b.Broken(), 1u);
}

TEST(BreakageLine, HatchNetsAreExempt) {
    struct Case {
        int strokes;
        int sameWidth;
        double halfWidth;
        // The first two cases both have 101 strokes of one width but differ in the total, 102
        // against 101. The third fails on its half width alone.
        bool exempt;
    } cases[] = {{102, 101, 0.0762, true}, {101, 101, 0.0762, false}, {102, 101, 0.075, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        BreakBoard b;
        // A comb: a spine and dangling teeth.
        b.board.AddLine(b.gtl, {0, 0}, {0.5 * c.strokes, 0}, 2 * c.halfWidth + (c.sameWidth < c.strokes ? 0.05 : 0));
        for (int i = 1; i < c.strokes; ++i) b.board.AddLine(b.gtl, {0.5 * i, 0}, {0.5 * i, 3}, 2 * c.halfWidth);
        const std::size_t found = b.Broken();
        // The spine's own start dangles; as the one stroke of its width it
        // is never hatch.
        if (c.exempt)
            EXPECT_EQ(found, 1u);
        else
            EXPECT_GE(found, static_cast<std::size_t>(c.strokes - 2));
    }
}

TEST(BreakageLine, InterruptStopsBeforeTheLayers) {
    BreakBoard b;
    b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 0.2);
    TestBoard::Refresh(b.gtl);
    BreakageLine line;
    line.pStep = b.board.step();
    line.bDeadCopper = false;
    line.interrupt();
    {
        // The guard lives for this scope, so the run happens under it and the results are read
        // after it has ended.
        Interrupted stop;
        line.StartAnalyze();
    }
    EXPECT_TRUE(line.results.empty());
    EXPECT_TRUE(MarksClear(b.gtl));
}

}  // namespace
