#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/testsupport/TestBoard.h"
#include "rout_test_util.h"

namespace {

using Pts = std::vector<AcGePoint2d>;

using rout_test::AddLoop;
using rout_test::Rect;

// A board outline 0..10 x 0..40 sampled every 1 mm whose right side bulges
// 1 mm into a tab 10..12 x 15..25.
Pts BulgingOutline() {
    Pts p = {{0, 0}, {10, 0}};
    for (int y = 1; y <= 15; ++y) p.emplace_back(10, y);
    for (int y = 15; y <= 25; ++y) p.emplace_back(11, y);
    for (int y = 25; y <= 40; ++y) p.emplace_back(10, y);
    p.emplace_back(0, 40);
    return p;
}

TEST(ToolPathPlugToConnectTab, PlugsOnlyAtStraightTabsOfAnOutline) {
    struct Case {
        const char* name;
        bool outline;
        Pts tab;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"straight tab", true, Rect(10, 15, 12, 25), true},
        {"bent tab", true, {{10, 15}, {12, 15}, {12.6, 25}, {10.6, 25}}, false},
        {"no outline", false, Rect(10, 15, 12, 25), false},
    };
    for (const auto& c : cases) {
        RoutNet net;
        net.halfWidth = 0.8;
        RoutLoop* outline = AddLoop(net, BulgingOutline(), c.outline ? OutLine : BoardRegion);
        RoutLoop* tab = AddLoop(net, c.tab, ConnectTab);
        const Pts before = outline->points;
        const Pts tabBefore = tab->points;
        RoutingToolPath builder;
        builder.ToolPathPlugToConnectTab(&net);
        EXPECT_EQ(outline->points != before, c.changed) << c.name;
        EXPECT_EQ(tab->points, tabBefore) << c.name;
        if (c.changed) {
            // The plug turns in towards the tab: new points lie between the
            // board side and the bulge.
            const bool turnsIn = std::any_of(outline->points.begin(), outline->points.end(),
                                             [](const AcGePoint2d& q) { return q.x > 10.01 && q.x < 10.99; });
            EXPECT_TRUE(turnsIn) << c.name;
        }
    }
}

// A groove reaching the right edge of the outline's box is extended into a
// virtual tab outside it, unless the extension passes within a location
// hole's radius + 0.2 of its centre.
TEST(ToolPathPlugToConnectTab, GrooveAtTheOutlineBoxEdgeIsExtended) {
    struct Case {
        const char* name;
        bool hole;
        double holeX;
        bool extended;
    };
    const std::vector<Case> cases = {
        {"no location hole", false, 0, true},
        {"hole clear of the extension", true, 101.2, true},
        {"hole too close", true, 100.9, false},
    };
    for (const auto& c : cases) {
        TestBoard b;
        ZrLayerref* toolLayer = b.AddDrill(L"tool");
        if (c.hole) b.AddHole(toolLayer, {c.holeX, 21}, 0.5);
        b.Finish();
        RoutNet net;
        net.halfWidth = 0.8;
        AddLoop(net, Rect(0, 0, 100, 50), OutLine);
        RoutLoop* groove = AddLoop(net, Rect(90, 20, 100, 22), Groove);
        RoutingToolPath builder;
        builder.toolPathLayerref = toolLayer;
        builder.ToolPathPlugToConnectTab(&net);
        const BoundBox g = RoutLoopBox(groove);
        if (c.extended) {
            EXPECT_GT(g.maxx, 100.4) << c.name;
            EXPECT_LT(g.maxx, 100.8) << c.name;
            EXPECT_EQ(groove->points.size(), 6u) << c.name;
        } else {
            EXPECT_EQ(groove->points, Rect(90, 20, 100, 22)) << c.name;
        }
        EXPECT_DOUBLE_EQ(g.miny, 20) << c.name;
        EXPECT_DOUBLE_EQ(g.maxy, 22) << c.name;
    }
}

// The x of the outline points strictly between the board side at x0 and the
// bulge at x0 + 1, rounded to 1e-4: where the plug paths turn in.
std::vector<double> PlugXs(const Pts& pts, double x0) {
    std::vector<double> xs;
    for (const AcGePoint2d& q : pts)
        if (q.x > x0 + 0.01 && q.x < x0 + 0.99) xs.push_back(std::round(q.x * 1e4) / 1e4);
    std::sort(xs.begin(), xs.end());
    return xs;
}

// With the first bit 1.59 a plug turns in 0.7188 past the tab box grown by
// 3 mil (1.59 / 2 - (11 - 9.9238)); a probe that would pass within 0.25 of
// a drill hole's edge is pulled back by the missing clearance (hole at
// 11.1, radius 0.25: the probe at 10.7188 clears it by 0.1312, so it moves
// 0.1188 back to 10.6). Only the plug at the low end passes the hole.
TEST(ToolPathPlugToConnectTab, ProbeNearADrillHoleIsPulledBack) {
    struct Case {
        const char* name;
        bool hole;
        std::vector<double> xs;
    } const cases[] = {
        {"no hole", false, {10.7188, 10.7188, 10.7188, 10.7188}},
        {"hole beside the low-end probe", true, {10.6, 10.6, 10.7188, 10.7188}},
    };
    for (const Case& c : cases) {
        TestBoard b;
        ZrLayerref* drill = b.AddDrill(L"drl");
        if (c.hole) b.AddHole(drill, {11.1, 17}, 0.5);
        b.Finish();
        RoutNet net;
        net.halfWidth = 0.8;
        RoutLoop* outline = AddLoop(net, BulgingOutline(), OutLine);
        AddLoop(net, Rect(10, 15, 12, 25), ConnectTab);
        RoutingToolPath builder;
        builder.drillLayerref = drill;
        builder.ToolPathPlugToConnectTab(&net);
        EXPECT_EQ(PlugXs(outline->points, 10), c.xs) << c.name;
    }
}

// A tab between the two arms of a U-shaped board meets the outline in two
// stretches, one on each arm: each stretch gets a plug at both ends. The
// same outline started inside a stretch gives the same plugs: the two runs
// at the ends of the point list are one run across point 0.
TEST(ToolPathPlugToConnectTab, TwoStretchesGiveFourPlugsAndARunCrossesPointZero) {
    // Outer side, the right arm's inner side down from 40 to 5 with a bulge
    // to 13 over 15..25, the bottom of the gap, the left arm's inner side up
    // with a bulge to 11.
    Pts u = {{0, 0}, {24, 0}, {24, 40}, {14, 40}};
    for (int y = 39; y >= 26; --y) u.emplace_back(14, y);
    u.emplace_back(14, 25);
    for (int y = 25; y >= 15; --y) u.emplace_back(13, y);
    for (int y = 15; y >= 5; --y) u.emplace_back(14, y);
    for (int y = 5; y <= 15; ++y) u.emplace_back(10, y);
    for (int y = 15; y <= 25; ++y) u.emplace_back(11, y);
    for (int y = 25; y <= 40; ++y) u.emplace_back(10, y);
    u.emplace_back(0, 40);
    auto plugged = [](const Pts& outlinePts) {
        RoutNet net;
        net.halfWidth = 0.8;
        RoutLoop* outline = AddLoop(net, outlinePts, OutLine);
        AddLoop(net, Rect(10, 15, 14, 25), ConnectTab);
        RoutingToolPath builder;
        builder.ToolPathPlugToConnectTab(&net);
        return outline->points;
    };
    const Pts once = plugged(u);
    // Two points (turn-in and crossing) per plug: 1.59 / 2 - 1.0762 inside
    // the bulge on either arm.
    EXPECT_EQ(PlugXs(once, 10), std::vector<double>(4, 10.7188));
    EXPECT_EQ(PlugXs(once, 13), std::vector<double>(4, 13.2812));

    // The left arm's bulge starts at index 0.
    const auto mid = std::find_if(u.begin(), u.end(), [](const AcGePoint2d& q) { return q.x == 11 && q.y == 20; });
    ASSERT_NE(mid, u.end());
    Pts rotated(mid, u.end());
    rotated.insert(rotated.end(), u.begin(), mid);
    const Pts across = plugged(rotated);
    EXPECT_EQ(PlugXs(across, 10), PlugXs(once, 10));
    EXPECT_EQ(PlugXs(across, 13), PlugXs(once, 13));
    EXPECT_EQ(across.size(), once.size());
}

// A groove left of a tall tab (10..12 x 15..25, grown by 0.127 to start at
// 9.873): when its points inside the tab form three runs, the tab box is
// shrunk by 0.2032 (to start at 10.0762) and the runs collected again; the
// groove is extended into the tab only when one run is left, or two that
// join across the groove's first point.
TEST(ToolPathPlugToConnectTab, GrooveRunsRetriedInTheShrunkTab) {
    struct Case {
        const char* name;
        Pts groove;
        bool extended;
    };
    const std::vector<Case> cases = {
        {"one run", Rect(5, 17, 10.1, 23), true},
        {"two runs across the first point", {{10.1, 23}, {5, 23}, {5, 17}, {10.1, 17}}, true},
        {"three runs, one when shrunk",
         {{5, 17}, {10.1, 17}, {10.1, 18}, {9.8, 19}, {9.95, 20}, {9.8, 21}, {9.95, 22}, {9.8, 23}, {5, 23}},
         true},
        {"three runs also when shrunk",
         {{5, 17}, {10.1, 17}, {10.1, 18}, {9.8, 19}, {10.1, 20}, {9.8, 21}, {10.1, 22}, {9.8, 23}, {5, 23}},
         false},
        {"two runs not across the first point",
         {{5, 17}, {10.1, 17}, {10.1, 18}, {9.5, 20}, {10.1, 22}, {10.1, 23}, {5, 23}},
         false},
    };
    for (const Case& c : cases) {
        RoutLoop groove;
        groove.points = c.groove;
        RoutingToolPath builder;
        builder.ToolPathPlugToConnectTab(BoundBox(10, 12, 15, 25), &groove);
        const BoundBox g = RoutLoopBox(&groove);
        if (c.extended) {
            EXPECT_GT(g.maxx, 10.5) << c.name;
            EXPECT_LT(g.maxx, 10.8) << c.name;
        } else {
            EXPECT_EQ(groove.points, c.groove) << c.name;
        }
        EXPECT_DOUBLE_EQ(g.minx, 5) << c.name;
        EXPECT_DOUBLE_EQ(g.miny, 17) << c.name;
        EXPECT_DOUBLE_EQ(g.maxy, 23) << c.name;
    }
}

TEST(ToolPathPlugToConnectTab, GrooveInsideOrDeepInTheTabIsLeft) {
    RoutingToolPath builder;
    RoutLoop inside;
    inside.points = Rect(10.5, 16, 11.5, 20);
    builder.ToolPathPlugToConnectTab(BoundBox(10, 12, 15, 25), &inside);
    EXPECT_EQ(inside.points, Rect(10.5, 16, 11.5, 20));
    RoutLoop deep;
    deep.points = Rect(5, 16, 11.9, 24);  // overlaps the grown tab by more than a bit in both directions
    builder.ToolPathPlugToConnectTab(BoundBox(10, 12, 15, 25), &deep);
    EXPECT_EQ(deep.points, Rect(5, 16, 11.9, 24));
}

}  // namespace
