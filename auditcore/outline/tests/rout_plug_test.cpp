#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/testsupport/TestBoard.h"

namespace {

using Pts = std::vector<AcGePoint2d>;

Pts Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

RoutLoop* AddLoop(RoutNet& net, Pts pts, BoardAttribute a) {
    RoutLoop* loop = CreateRoutLoop();
    loop->points = std::move(pts);
    loop->attribute = a;
    net.loops.push_back(loop);
    return loop;
}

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
