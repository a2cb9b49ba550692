#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "rout_test_util.h"

namespace {

using rout_test::AddLoop;
using rout_test::Rect;

int CountOf(const RoutNet& net, BoardAttribute a) {
    return static_cast<int>(std::count_if(net.loops.begin(), net.loops.end(), [&](RoutLoop* l) { return l->attribute == a; }));
}

// Two grooves 2 x 2 (half width 0.5, so boxes grow by 1.0 on each side for
// the grouping) whose grown boxes overlap by 0.4 plus the given extra in x
// and y. Grown by only 1.2 half widths for the union they stay apart, so the
// group is left as it was and only the group numbers show the grouping.
TEST(MergeAdjoinLoops, OverlapMustExceedZeroPointFour) {
    struct Case {
        double extra;
        bool grouped;
    };
    for (const Case c : {Case{0.0, false}, Case{0.01, true}}) {
        RoutNet net;
        net.halfWidth = 0.5;
        RoutLoop* a = AddLoop(net, Rect(0, 0, 2, 2), Groove);
        const double x1 = 3.6 - c.extra;
        RoutLoop* b = AddLoop(net, Rect(x1, x1, x1 + 2, x1 + 2), Groove);
        net.MergeAdjoinLoops(Groove);
        ASSERT_EQ(net.loops, (std::vector<RoutLoop*>{a, b})) << c.extra;
        EXPECT_EQ(a->group, 1);
        EXPECT_EQ(b->group, c.grouped ? 1 : 2) << c.extra;
    }
}

TEST(MergeAdjoinLoops, ChainBecomesOneLoopAndOtherAttributesStay) {
    RoutNet net;
    net.halfWidth = 0.2;
    RoutLoop* outline = AddLoop(net, Rect(-10, -10, 30, 10), OutLine);
    AddLoop(net, Rect(0, 0, 4, 1), Groove);
    AddLoop(net, Rect(4.2, 0, 8, 1), Groove);
    AddLoop(net, Rect(8.2, 0, 12, 1), Groove);
    RoutLoop* apart = AddLoop(net, Rect(20, 0, 22, 1), Groove);
    net.MergeAdjoinLoops(Groove);
    ASSERT_EQ(net.loops.size(), 3u);
    EXPECT_EQ(net.loops[0], outline);
    EXPECT_EQ(net.loops[1], apart);
    RoutLoop* merged = net.loops[2];
    EXPECT_EQ(merged->attribute, Groove);
    const BoundBox b = RoutLoopBox(merged);
    EXPECT_NEAR(b.minx, 0, 0.01);
    EXPECT_NEAR(b.maxx, 12, 0.01);
    EXPECT_NEAR(PolygonArea(merged->points), 12.0, 0.5);
}

TEST(MergeAdjoinLoops, UnionWithAHoleIsLeftAlone) {
    RoutNet net;
    net.halfWidth = 0.2;
    // four bars around a 4 x 4 opening
    std::vector<RoutLoop*> bars = {AddLoop(net, Rect(0, 0, 6, 1), Groove), AddLoop(net, Rect(0, 5, 6, 6), Groove),
                                   AddLoop(net, Rect(0, 1.2, 1, 4.8), Groove), AddLoop(net, Rect(5, 1.2, 6, 4.8), Groove)};
    net.MergeAdjoinLoops(Groove);
    EXPECT_EQ(net.loops, bars);
}

// A panel frame whose tabs sit on its left and bottom edges; the corner tab
// belongs to both edges.
TEST(MergeAdjoinLoops, TabsMergeAlongEachEdgeSeparately) {
    RoutNet net;
    net.halfWidth = 0.3;
    AddLoop(net, Rect(0, 0, 2, 2), ConnectTab);    // corner
    AddLoop(net, Rect(0, 2.3, 2, 5), ConnectTab);  // left edge
    AddLoop(net, Rect(2.3, 0, 5, 2), ConnectTab);  // bottom edge
    AddLoop(net, Rect(40, 40, 41, 41), OutLine);   // far corner of the frame's box
    net.MergeAdjoinLoops(ConnectTab);
    std::vector<BoundBox> tabs;
    for (RoutLoop* l : net.loops)
        if (l->attribute == ConnectTab) tabs.push_back(RoutLoopBox(l));
    ASSERT_EQ(tabs.size(), 2u);
    std::sort(tabs.begin(), tabs.end(), [](const BoundBox& a, const BoundBox& b) { return a.Height() > b.Height(); });
    EXPECT_NEAR(tabs[0].maxy, 5, 0.01);  // the left column, corner included
    EXPECT_NEAR(tabs[0].maxx, 2, 0.01);
    EXPECT_NEAR(tabs[1].maxx, 5, 0.01);  // the bottom row, corner included
    EXPECT_NEAR(tabs[1].maxy, 2, 0.01);
}

TEST(RegroupTabLoops, InnerColumnsAndRowsAndSeveralGroups) {
    RoutNet net;
    net.halfWidth = 0.3;
    AddLoop(net, Rect(0, 0, 100, 100), OutLine);
    RoutLoop* c1 = AddLoop(net, Rect(20, 20, 21, 24), ConnectTab);
    RoutLoop* c2 = AddLoop(net, Rect(20.1, 30, 21, 34), ConnectTab);
    RoutLoop* r1 = AddLoop(net, Rect(50, 50, 54, 51), ConnectTab);
    RoutLoop* r2 = AddLoop(net, Rect(60, 50, 64, 51.2), ConnectTab);
    std::vector<std::vector<RoutLoop*>> groups = {{c1, c2, r1, r2}};
    net.RegroupTabLoops(groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<RoutLoop*>{c1, c2}));
    EXPECT_EQ(groups[1], (std::vector<RoutLoop*>{r1, r2}));

    std::vector<std::vector<RoutLoop*>> two = {{c1, c2}, {r1, r2}};
    net.RegroupTabLoops(two);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 2u);
}

// The tool-path builder's driver: grooves, then tabs, and with no rout data
// layer nothing else to update.
TEST(MergeAdjoinGroove, MergesGroovesThenTabs) {
    RoutNet net;
    net.halfWidth = 0.3;
    AddLoop(net, Rect(0, 0, 100, 100), OutLine);
    AddLoop(net, Rect(10, 10, 14, 11), Groove);
    AddLoop(net, Rect(14.2, 10, 18, 11), Groove);
    AddLoop(net, Rect(0, 40, 2, 45), ConnectTab);
    AddLoop(net, Rect(0, 45.2, 2, 50), ConnectTab);
    RoutingToolPath builder;
    builder.MergeAdjoinGroove(&net);
    EXPECT_EQ(CountOf(net, Groove), 1);
    EXPECT_EQ(CountOf(net, ConnectTab), 1);
    EXPECT_EQ(CountOf(net, OutLine), 1);
}

}  // namespace
