/*
 * Exercises the stages of RoutingAnalyze that label loops and nets and that report outlines lying
 * too close together. AnalyzeRegionAttribute works on the loops of one net passed in, while
 * ReCheckNetAttribute, AnalyzeNetAttribute and ProfileCheck work on the nets listed in ra.nets.
 * Those lists borrow the addresses of nets on the test's stack. Before the calls that compare
 * nets, the tests fill in shapeBox or box from the loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/outline/RoutingAnalyze.h"
#include "rout_test_util.h"

namespace {

using rout_test::AddLoop;
using rout_test::Rect;

// A net whose loops span 0..100 x 0..80 through an outline loop.
struct Panel {
    RoutNet net;
    // The outline goes in first, so it is the front loop that LargeNearRectangleOnAnEdgeStaysBoard
    // later checks for being unchanged.
    Panel() { AddLoop(net, Rect(0, 0, 100, 80), OutLine); }
};

TEST(AnalyzeRegionAttribute, StackedNarrowLoopsOnTheLeftEdgeAreTabs) {
    RoutingAnalyze ra;
    Panel p;
    RoutLoop* upper = AddLoop(p.net, Rect(0, 20, 3, 30), Undetermined);
    // Its top at 20.05 overlaps the upper loop's bottom at 20 by 0.05, so a chain need not meet
    // exactly. The gap of 0.2 in the next test is too much.
    RoutLoop* lower = AddLoop(p.net, Rect(0, 10, 3, 20.05), Undetermined);
    ra.AnalyzeRegionAttribute(&p.net);
    EXPECT_EQ(upper->attribute, ConnectTab);
    EXPECT_EQ(lower->attribute, ConnectTab);
}

TEST(AnalyzeRegionAttribute, EdgeLoopsThatFormNoChainAreGrooves) {
    struct Case {
        const char* name;
        std::vector<std::vector<AcGePoint2d>> loops;
    };
    // Each case breaks one condition for a chain: no partner, a gap of 0.2 in y, or widths of 3
    // and 3.2.
    const std::vector<Case> cases = {
        {"single loop", {Rect(0, 10, 3, 20)}},
        {"gap between the loops", {Rect(0, 10, 3, 20), Rect(0, 20.2, 3, 30)}},
        {"unequal widths", {Rect(0, 10, 3, 20), Rect(0, 20, 3.2, 30)}},
    };
    for (const auto& c : cases) {
        RoutingAnalyze ra;
        Panel p;
        std::vector<RoutLoop*> made;
        for (const auto& pts : c.loops) made.push_back(AddLoop(p.net, pts, Undetermined));
        ra.AnalyzeRegionAttribute(&p.net);
        for (RoutLoop* l : made) EXPECT_EQ(l->attribute, Groove) << c.name;
    }
}

TEST(AnalyzeRegionAttribute, LargeNearRectangleOnAnEdgeStaysBoard) {
    RoutingAnalyze ra;
    Panel p;
    RoutLoop* onEdge = AddLoop(p.net, Rect(90, 10, 100, 40), Undetermined);
    RoutLoop* inside = AddLoop(p.net, Rect(30, 30, 50, 50), Undetermined);
    // an L shape on the bottom edge fills too little of its box
    RoutLoop* ell = AddLoop(p.net, {{20, 0}, {40, 0}, {40, 2}, {22, 2}, {22, 20}, {20, 20}}, Undetermined);
    // Like the inside loop it touches no edge, yet it ends as board because it starts as StampHole
    // rather than Undetermined.
    RoutLoop* stamp = AddLoop(p.net, Rect(60, 60, 70, 70), StampHole);
    ra.AnalyzeRegionAttribute(&p.net);
    EXPECT_EQ(onEdge->attribute, BoardRegion);
    EXPECT_EQ(inside->attribute, Groove);
    // The L covers 40 + 36 = 76 of its 20 x 20 box, about 19 percent, so touching the edge is not
    // enough.
    EXPECT_EQ(ell->attribute, Groove);
    EXPECT_EQ(stamp->attribute, BoardRegion);
    EXPECT_EQ(p.net.loops.front()->attribute, OutLine);
}

// A groove net is an orphan unless it lies in an outline; inside another
// groove it is re-marked whatever else was found.
TEST(ReCheckNetAttribute, OrphanAndNestedGroovesBecomeOutlines) {
    RoutingAnalyze ra;
    RoutNet board, inBoard, orphan, inGroove, bigGroove;
    AddLoop(board, Rect(0, 0, 100, 100), OutLine);
    AddLoop(inBoard, Rect(10, 10, 20, 20), Groove);
    AddLoop(orphan, Rect(200, 0, 210, 10), Groove);
    AddLoop(bigGroove, Rect(40, 40, 80, 80), Groove);
    AddLoop(inGroove, Rect(50, 50, 60, 60), Groove);
    for (RoutNet* n : {&board, &inBoard, &orphan, &bigGroove, &inGroove}) {
        n->shapeBox = RoutNetLoopBox(n);
        ra.nets.push_back(n);
    }
    ra.ReCheckNetAttribute();
    EXPECT_EQ(inBoard.loops[0]->attribute, Groove);
    // The flag is set here although the net lies in the board, whereas AnalyzeNetAttribute leaves
    // it false for a net inside another, so do not read it as position alone.
    EXPECT_TRUE(inBoard.isOuter);
    EXPECT_EQ(orphan.loops[0]->attribute, OutLine);
    EXPECT_FALSE(orphan.isOuter);
    EXPECT_EQ(bigGroove.loops[0]->attribute, Groove);
    EXPECT_EQ(inGroove.loops[0]->attribute, OutLine);
}

TEST(ProfileCheck, OutlinesCloserThanTheMarginAreReported) {
    struct Case {
        double gap;
        bool close;
    };
    for (const Case c : {Case{1.0, true}, Case{2.0, false}, Case{1.49, true}}) {
        RoutingAnalyze ra;
        RoutNet a, b;
        AddLoop(a, Rect(0, 0, 50, 50), OutLine);
        AddLoop(b, Rect(50 + c.gap, 0, 100, 50), OutLine);
        a.box = RoutNetLoopBox(&a);
        b.box = RoutNetLoopBox(&b);
        ra.nets = {&a, &b};
        // No distance can be -1, so the later check proves that ProfileCheck wrote the value.
        double d = -1;
        BoundBox b1, b2;
        ASSERT_EQ(ra.ProfileCheck(1.5, d, b1, b2), c.close) << c.gap;
        if (c.close) {
            EXPECT_NEAR(d, c.gap, 1e-9);
            EXPECT_DOUBLE_EQ(b1.maxx, 50);
            EXPECT_DOUBLE_EQ(b2.minx, 50 + c.gap);
        }
    }
}

TEST(ProfileCheck, InnerNetsAreNotCompared) {
    RoutingAnalyze ra;
    RoutNet a, b;
    AddLoop(a, Rect(0, 0, 50, 50), OutLine);
    AddLoop(b, Rect(1, 1, 49, 49), OutLine);
    a.box = RoutNetLoopBox(&a);
    b.box = RoutNetLoopBox(&b);
    ra.nets = {&a, &b};
    // Marks b as not outer. The outlines are 1 apart on each side, under the margin of 1.5, and
    // still the pair must not be reported.
    ra.AnalyzeNetAttribute();
    EXPECT_TRUE(a.isOuter);
    EXPECT_FALSE(b.isOuter);
    double d;
    BoundBox b1, b2;
    EXPECT_FALSE(ra.ProfileCheck(1.5, d, b1, b2));
}

TEST(ReportCloseOutlines, TextGoesToTheCallbackUnlessSilent) {
    RoutingAnalyze ra;
    std::vector<std::wstring> got;
    ra.warningCallback = [&](const std::wstring& t) { got.push_back(t); };
    // BoundBox takes minx, maxx, miny, maxy, the order in which the message prints them.
    ra.ReportCloseOutlines(L"board.gko", 1.0, BoundBox(0, 50, 0, 50), BoundBox(51, 100, 0, 50));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0],
              L"层board.gko存在两个外形距离1.000，请仔细查看，位置(xmin,xmax,ymin,ymax)(0.00,50.00,0.00,50.00),"
              L"(51.00,100.00,0.00,50.00)");
    ra.silent = true;
    ra.ReportCloseOutlines(L"board.gko", 1.0, BoundBox(0, 50, 0, 50), BoundBox(51, 100, 0, 50));
    EXPECT_EQ(got.size(), 1u);

    // With no callback set, the text is kept in warnings instead.
    RoutingAnalyze byDefault;
    byDefault.ReportCloseOutlines(L"gko", 0.5, BoundBox(0, 1, 0, 1), BoundBox(1.5, 2, 0, 1));
    ASSERT_EQ(byDefault.warnings.size(), 1u);
    EXPECT_NE(byDefault.warnings[0].find(L"0.500"), std::wstring::npos);
}

}  // namespace
