#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

std::vector<AcGePoint2d> Circle(double cx, double cy, double r, int n = 72) {
    std::vector<AcGePoint2d> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return out;
}

double SignedArea(const std::vector<AcGePoint2d>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const AcGePoint2d& a = p[i];
        const AcGePoint2d& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

// Distance from p to the edge of the axis-parallel box.
double DistanceToBox(const AcGePoint2d& p, const BoundBox& b) {
    const double dx = std::max({b.minx - p.x, 0.0, p.x - b.maxx});
    const double dy = std::max({b.miny - p.y, 0.0, p.y - b.maxy});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return std::min({p.x - b.minx, b.maxx - p.x, p.y - b.miny, b.maxy - p.y});
}

struct Builder {
    RoutingToolPath tp;
    Builder() {
        tp.firstToolDiameter = 1.6;
        tp.secondToolDiameter = 1.0;
        tp.thirdToolDiameter = 0.8;
    }
    std::vector<ToolPath*> Groove(const std::vector<AcGePoint2d>& points) {
        RoutLoop* loop = CreateRoutLoop();
        loop->points = points;
        loop->attribute = ::Groove;
        tp.CreateToolPathOfCrooveEx(loop);
        std::vector<ToolPath*> out = loop->toolPaths;
        EXPECT_EQ(out, tp.toolPaths);
        ReleaseRoutLoop(loop);
        tp.toolPaths.clear();
        return out;
    }
};

// The outline path lies half the first bit outside the board, closed and
// reversed against the offset; repair pieces are open third-bit paths.
TEST(OutlinePaths, FirstBitAroundTheBoardReversed) {
    Builder b;
    RoutLoop* loop = CreateRoutLoop();
    loop->points = RectPoints(0, 0, 50, 40);
    loop->attribute = OutLine;
    b.tp.CreateToolPathOfOutLine(loop);
    ASSERT_FALSE(loop->toolPaths.empty());
    ToolPath* outline = loop->toolPaths.front();
    EXPECT_EQ(outline->kind, OutLine);
    EXPECT_EQ(outline->toolIndex, 4);
    EXPECT_DOUBLE_EQ(outline->toolDiameter, 1.6);
    EXPECT_TRUE(outline->closed);
    const BoundBox board(0, 50, 0, 40);
    for (const AcGePoint2d& p : outline->points) {
        EXPECT_GE(DistanceToBox(p, board), -1e-9);
        EXPECT_NEAR(DistanceToBox(p, board), 0.8, 0.8 * 0.09);
    }
    std::vector<AcGePoint2d> offset;
    ASSERT_EQ(OffsetClosedLoop(loop->points, offset, 0.8), 0);
    EXPECT_LT(SignedArea(offset) * SignedArea(outline->points), 0);
    for (size_t i = 1; i < loop->toolPaths.size(); ++i) {
        const ToolPath* r = loop->toolPaths[i];
        EXPECT_EQ(r->kind, Groove);
        EXPECT_EQ(r->toolIndex, 3);
        EXPECT_DOUBLE_EQ(r->toolDiameter, 0.8);
        EXPECT_FALSE(r->closed);
        for (const AcGePoint2d& p : r->points) EXPECT_NEAR(DistanceToBox(p, board), 0.4, 0.4 * 0.09);
    }
    EXPECT_EQ(loop->toolPaths, b.tp.toolPaths);
    ReleaseRoutLoop(loop);
}

// A board with a notch too narrow for the first bit: the third bit repairs
// the notch, starting and ending on its own path.
TEST(OutlinePaths, InnerCornerGetsARepairPiece) {
    Builder b;
    RoutLoop* loop = CreateRoutLoop();
    // A 1.2 wide, 4 deep slot into the top edge.
    loop->points = {{0, 0}, {50, 0}, {50, 40}, {25.6, 40}, {25.6, 36}, {24.4, 36}, {24.4, 40}, {0, 40}};
    loop->attribute = OutLine;
    b.tp.CreateToolPathOfOutLine(loop);
    std::vector<ToolPath*> repairs;
    for (ToolPath* p : loop->toolPaths)
        if (p->toolIndex == 3) repairs.push_back(p);
    ASSERT_FALSE(repairs.empty());
    bool reachesIn = false;
    for (ToolPath* r : repairs)
        for (const AcGePoint2d& p : r->points) reachesIn |= p.y < 37;
    EXPECT_TRUE(reachesIn);
    ReleaseRoutLoop(loop);
}

TEST(GroovePaths, BitChoiceByShape) {
    struct Case {
        const char* name;
        std::vector<AcGePoint2d> loop;
        int paths;       // -1: at least one
        int toolIndex;   // of every path
    };
    const std::vector<Case> cases = {
        {"3 x 1 slot: third bit alone", RectPoints(0, 0, 3, 1), 1, 3},
        {"0.74 wide: nothing", RectPoints(0, 0, 10, 0.74), 0, -1},
        {"round, slightly above d1: first bit", Circle(0, 0, 1.0), 1, 1},
        {"round, large: first bit, wide index", Circle(0, 0, 2.5), 1, 0},
    };
    for (const Case& c : cases) {
        Builder b;
        const auto paths = b.Groove(c.loop);
        if (c.paths >= 0) {
            ASSERT_EQ(static_cast<int>(paths.size()), c.paths) << c.name;
        } else {
            ASSERT_FALSE(paths.empty()) << c.name;
        }
        for (const ToolPath* p : paths) {
            EXPECT_EQ(p->toolIndex, c.toolIndex) << c.name;
            EXPECT_EQ(p->kind, Groove) << c.name;
        }
    }
}

// Groove paths keep the offset's order and lie inside the groove.
TEST(GroovePaths, KeepTheOffsetOrderInsideTheGroove) {
    Builder b;
    const auto L = RectPoints(0, 0, 5, 2);
    const auto paths = b.Groove(L);
    ASSERT_EQ(paths.size(), 1u);
    std::vector<std::vector<AcGePoint2d>> offsets;
    ClosedPolygonOffset(L, -0.4, kJoinSquare, offsets);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_GT(SignedArea(offsets[0]) * SignedArea(paths[0]->points), 0);
    EXPECT_TRUE(paths[0]->closed);
    std::vector<AcGePoint2d> l = L;
    for (const AcGePoint2d& p : paths[0]->points) EXPECT_TRUE(IsPointInPolygon(l, p));
}

// The first bit only fits 1 mil thinner: it cuts with the reduced offset
// and is recorded with its own diameter.
TEST(GroovePaths, OneMilThinnerFirstBitKeepsItsDiameter) {
    Builder b;
    double D = 1.6;
    std::vector<AcGePoint2d> R;
    // A 1.59 x 1.59 square: the full bit leaves nothing, 1 mil less a loop.
    const auto L = RectPoints(0, 0, 1.59, 1.59);
    std::vector<AcGePoint2d> none;
    EXPECT_EQ(OffsetClosedLoop(L, none, -0.8), -1);
    ASSERT_TRUE(b.tp.CheckOffsetPathByOneMil(L, 2, D, R));
    EXPECT_NEAR(D, 1.6 - 0.0254, 1e-12);
    EXPECT_FALSE(R.empty());
}

TEST(GroovePaths, CoincideAndValidity) {
    RoutingToolPath tp;
    const auto B = RectPoints(0, 0, 10, 10);
    EXPECT_TRUE(tp.IsCoincideLoop(RectPoints(0.05, 0.05, 9.95, 9.95), B, 0.1016));
    // One point off is tolerated; two off over more than 0.1 are not.
    EXPECT_TRUE(tp.IsCoincideLoop({{0, 0}, {5, 1}, {10, 0}, {10, 10}}, B, 0.1016));
    EXPECT_FALSE(tp.IsCoincideLoop({{0, 0}, {4, 1}, {6, 1}, {10, 0}, {10, 10}}, B, 0.1016));
    EXPECT_FALSE(tp.IsCoincideLoop(B, {{0, 0}, {1, 1}}, 0.1));

    // The path's cut area against the loop's, relative.
    EXPECT_TRUE(tp.CheckToolPathValid(B, RectPoints(0.5, 0.5, 9.5, 9.5), 0.5, 0.01));
    EXPECT_FALSE(tp.CheckToolPathValid(B, RectPoints(1, 1, 9, 9), 0.5, 0.01));
}

}  // namespace
