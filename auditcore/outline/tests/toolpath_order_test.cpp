#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_test_util.h"

namespace {

// A clockwise outline path around the box, as the outline code makes them.
std::vector<AcGePoint2d> Clockwise(double x0, double y0, double x1, double y1) {
    return {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

BoundBox Box(const ToolPath* p) {
    BoundBox b;
    for (const AcGePoint2d& q : p->points) b.Combine(q.x, q.y);
    return b;
}

// A 2 x 3 panel of 50 x 40 boards: each column from the right, top to
// bottom in first halves, the bottom board whole, then the second halves
// coming back up.
TEST(ToolPathOrder, PanelColumnsFromTheRightInHalves) {
    RoutingToolPath tp;
    struct Board {
        double x, y;
    };
    std::vector<Board> boards;
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 3; ++row) boards.push_back({col * 60.0, row * 50.0});
    for (const Board& b : boards) tp.RecordToolPath(nullptr, Clockwise(b.x, b.y, b.x + 50, b.y + 40), OutLine, 1.6, 4, true);
    ToolPath* groove = tp.RecordToolPath(nullptr, RectPoints(10, 10, 15, 12), Groove, 0.8, 3, true);
    tp.SortOutLine();

    ASSERT_EQ(tp.toolPaths.size(), 11u);
    EXPECT_EQ(tp.toolPaths[0], groove);  // other paths come first
    struct Expect {
        double x, y;   // the board's corner
        int piece;     // 0 whole, 1 first half, 2 second half
    };
    const std::vector<Expect> expected = {{60, 100, 1}, {60, 50, 1}, {60, 0, 0}, {60, 50, 2}, {60, 100, 2},
                                          {0, 100, 1},  {0, 50, 1},  {0, 0, 0},  {0, 50, 2},  {0, 100, 2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const ToolPath* p = tp.toolPaths[i + 1];
        const BoundBox b = Box(p);
        const Expect& e = expected[i];
        EXPECT_NEAR(b.minx, e.x, 1e-9) << i;
        EXPECT_EQ(p->closed, e.piece == 0) << i;
        if (e.piece == 0) {
            EXPECT_NEAR(b.miny, e.y, 1e-9) << i;
            EXPECT_NEAR(b.maxy, e.y + 40, 1e-9) << i;
            // Whole boards start at the top-left of their left quarter.
            EXPECT_TRUE(p->points.front().isEqualTo(AcGePoint2d(e.x, e.y + 40))) << i;
        } else {
            // The halves run between the left corners: the first goes over
            // the right side, the second down the left side.
            EXPECT_NEAR(b.miny, e.y, 1e-9) << i;
            EXPECT_NEAR(b.maxy, e.y + 40, 1e-9) << i;
            const AcGePoint2d top(e.x, e.y + 40), bottom(e.x, e.y);
            EXPECT_TRUE(p->points.front().isEqualTo(e.piece == 1 ? top : bottom)) << i;
            EXPECT_TRUE(p->points.back().isEqualTo(e.piece == 1 ? bottom : top)) << i;
            EXPECT_NEAR(b.maxx, e.piece == 1 ? e.x + 50 : e.x, 1e-9) << i;
        }
    }
}

TEST(ToolPathOrder, SingleBoardIsWholeAndStartsTopLeft) {
    RoutingToolPath tp;
    // Starts at the bottom-right: rotated to the top-left corner.
    tp.RecordToolPath(nullptr, {{50, 0}, {0, 0}, {0, 40}, {50, 40}}, OutLine, 1.6, 4, true);
    tp.SortOutLine();
    ASSERT_EQ(tp.toolPaths.size(), 1u);
    EXPECT_TRUE(tp.toolPaths[0]->closed);
    EXPECT_TRUE(tp.toolPaths[0]->points.front().isEqualTo(AcGePoint2d(0, 40)));
    // The vertices 3 above the bottom were inserted on both sides.
    EXPECT_EQ(tp.toolPaths[0]->points.size(), 6u);
}

TEST(ToolPathOrder, LeftCrossingIsInsertedOrFoundAtAVertex) {
    ToolPath o;
    o.points = Clockwise(0, 0, 50, 40);  // (0,40) (50,40) (50,0) (0,0)
    o.closed = true;
    EXPECT_EQ(InsertLeftCrossing(&o, 20), 4);  // inside the closing edge: appended
    ASSERT_EQ(o.points.size(), 5u);
    EXPECT_TRUE(o.points[4].isEqualTo(AcGePoint2d(0, 20)));
    EXPECT_EQ(InsertLeftCrossing(&o, 40), 0);  // the top-left vertex is vertex 0
    EXPECT_EQ(InsertLeftCrossing(&o, 60), -1);

    // A split whose top lies at vertex 0 makes no pieces: the board stays whole.
    ToolPath whole;
    whole.points = Clockwise(0, 0, 50, 4);  // short: the crossings are searched
    whole.closed = true;
    ToolPath *a = nullptr, *b = nullptr;
    EXPECT_FALSE(SplitOutLinePath(&whole, 0, 4, a, b));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(ToolPathOrder, CornerPoints) {
    const std::vector<AcGePoint2d> pts = {{1, 1}, {0, 5}, {5, 5}, {5, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(FindCornerPoint(pts, 0), 4);  // bottom-left, the first of equals
    EXPECT_EQ(FindCornerPoint(pts, 1), 2);  // top-right
    EXPECT_EQ(FindCornerPoint(pts, 2), 1);  // top-left
    EXPECT_EQ(FindCornerPoint(pts, 3), 3);  // bottom-right
    EXPECT_EQ(FindCornerPoint({}, 0), -1);
}

// Nearest neighbour from the origin; equal centres keep their order, and
// paths too far for the walk are still cut, after the others.
TEST(ToolPathOrder, GroovesByNearestNeighbour) {
    RoutingToolPath tp;
    std::vector<ToolPath*> list;
    auto add = [&](double x, double y) {
        list.push_back(tp.RecordToolPath(nullptr, RectPoints(x - 1, y - 1, x + 1, y + 1), Groove, 0.8, 3, true));
        return list.back();
    };
    ToolPath* far = add(30000, 0);
    ToolPath* c = add(50, 0);
    ToolPath* a1 = add(10, 0);
    ToolPath* b = add(20, 0);
    ToolPath* a2 = add(10, 0);
    tp.SortGroovePath(list);
    EXPECT_EQ(list, (std::vector<ToolPath*>{a1, a2, b, c, far}));

    std::vector<AcGePoint2d> order;
    OrderByNearest({{5, 0}, {20000, 0}}, {0, 0}, order);
    ASSERT_EQ(order.size(), 1u);  // the walk itself stops
}

}  // namespace
