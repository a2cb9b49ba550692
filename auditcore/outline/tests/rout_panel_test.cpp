// Rout analysis of whole panels: boards routed with tab gaps, and boards
// enclosed by channels with and without rows of stamp holes.

#include <gtest/gtest.h>

#include <vector>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/tests/toolpath_panel_util.h"

namespace {

struct Counts {
    int outline = 0, region = 0, tab = 0, groove = 0, other = 0;
};

Counts Analyse(RoutPanel& p, ZrLayerref* drill) {
    RoutingAnalyze ra;
    ra.routLayer = p.rout;
    ra.drillLayer = drill;
    ra.silent = true;
    ra.StartAnalyze();
    Counts c;
    for (RoutNet* net : ra.nets)
        for (RoutLoop* l : net->loops) switch (l->attribute) {
                case OutLine:
                    ++c.outline;
                    break;
                case BoardRegion:
                    ++c.region;
                    break;
                case ConnectTab:
                    ++c.tab;
                    break;
                case Groove:
                    ++c.groove;
                    break;
                default:
                    ++c.other;
            }
    return c;
}

// Channels enclose every board cell: cells on the panel's edge are large
// near-rectangles there and stay board; a cell away from the edges is a
// groove unless a row of equal holes on its edge marks it as stamp-holed
// board. Slots are grooves; the frame is the one outline.
TEST(RoutPanel, ChannelCellsWithAndWithoutStampHoles) {
    struct Case {
        int n;
        bool stampHoles;
        int regions, grooves;
    } const cases[] = {
        {2, false, 4, 4},
        {2, true, 4, 4},
        {3, false, 8, 1 + 9},
        {3, true, 9, 9},
    };
    for (const Case& c : cases) {
        RoutPanel p(c.n, c.n, 1, 2.0, PanelStyle::Channels, c.stampHoles);
        // An empty drill layer still lets the cells be judged by position.
        ZrLayerref* drill = p.drill ? p.drill : p.board.AddDrill(L"empty.drl");
        const Counts got = Analyse(p, drill);
        const std::string what = std::to_string(c.n) + "x" + std::to_string(c.n) + (c.stampHoles ? " holes" : "");
        EXPECT_EQ(got.outline, 1) << what;
        EXPECT_EQ(got.region, c.regions) << what;
        EXPECT_EQ(got.groove, c.grooves) << what;
        EXPECT_EQ(got.tab, 0) << what;
        EXPECT_EQ(got.other, 0) << what;
    }
}

// Boards routed with tab gaps: no stroke encloses a tab, so no loop can be
// one. Each piece of a board's outline between two gaps is an open stroke
// inside the frame, which keeps it a groove; the frame is the only outline;
// stamp holes across the gaps change nothing.
TEST(RoutPanel, TabGapPanelsHaveGroovesAndNoTabLoops) {
    for (int n : {2, 3})
        for (bool stampHoles : {false, true}) {
            RoutPanel p(n, n, 2, 2.0, PanelStyle::TabGaps, stampHoles);
            const Counts got = Analyse(p, p.drill);
            const std::string what = std::to_string(n) + "x" + std::to_string(n) + (stampHoles ? " holes" : "");
            EXPECT_EQ(got.outline, 1) << what;
            EXPECT_EQ(got.groove, n * n * (4 + 2)) << what;
            EXPECT_EQ(got.tab, 0) << what;
            EXPECT_EQ(got.region, 0) << what;
            EXPECT_EQ(got.other, 0) << what;
        }
}

}  // namespace
