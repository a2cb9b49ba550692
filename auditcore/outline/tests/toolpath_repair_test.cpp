#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_test_util.h"

namespace {

std::vector<std::pair<int, int>> Pairs(const std::vector<PathSegment>& v) {
    std::vector<std::pair<int, int>> out;
    for (const PathSegment& s : v) out.emplace_back(s.start, s.end);
    return out;
}

// A straight run of points 1 apart along x: index i at (i, 0). Closed, so
// the closing edge runs back from the last point to the first.
std::vector<AcGePoint2d> Line(int n) {
    std::vector<AcGePoint2d> out;
    for (int i = 0; i < n; ++i) out.emplace_back(i, 0);
    return out;
}

TEST(RepairRanges, MergedWhenAtMostTenApart) {
    struct Case {
        std::vector<PathSegment> in;
        int result;
        std::vector<std::pair<int, int>> out;
    };
    // 100 points 1 apart; the way back from 99 to 0 is 99 long.
    const std::vector<Case> cases = {
        {{{20, 25}, {35, 40}}, 0, {{20, 40}}},             // gap 10: one run
        {{{35, 40}, {20, 25}}, 0, {{20, 40}}},             // sorted by start first
        {{{20, 25}, {36, 40}}, 0, {{20, 25}, {36, 40}}},   // gap 11: two runs
        {{}, -1, {{0, 99}}},                               // no range at all
    };
    RoutingToolPath tp;
    const auto A = Line(100);
    for (const Case& c : cases) {
        auto ranges = c.in;
        EXPECT_EQ(tp.CheckPathLength(A, ranges), c.result);
        EXPECT_EQ(Pairs(ranges), c.out);
    }
    // The gap measured along the points: 10.01 keeps two ranges apart.
    std::vector<AcGePoint2d> B = {{0, 0}, {5, 0}, {15, 0}, {15.01, 0}, {20, 0}, {20, 100}};
    std::vector<PathSegment> apart = {{0, 1}, {3, 4}};  // from 5 to 15.01
    EXPECT_EQ(tp.CheckPathLength(B, apart), 0);
    EXPECT_EQ(Pairs(apart), (std::vector<std::pair<int, int>>{{0, 1}, {3, 4}}));
    B[3] = {15, 0};  // exactly 10: joined, the long way back still splits
    std::vector<PathSegment> joined = {{0, 1}, {3, 4}};
    EXPECT_EQ(tp.CheckPathLength(B, joined), 0);
    EXPECT_EQ(Pairs(joined), (std::vector<std::pair<int, int>>{{0, 4}}));
    // No gap above 10 anywhere round a small loop: the whole loop.
    std::vector<PathSegment> small = {{2, 3}, {0, 1}};
    EXPECT_EQ(tp.CheckPathLength(RectPoints(0, 0, 2, 2), small), -1);
    EXPECT_EQ(Pairs(small), (std::vector<std::pair<int, int>>{{0, 3}}));
}

TEST(RepairRanges, IntersectionAndWrapConversions) {
    RoutingToolPath tp;
    struct Case {
        std::vector<PathSegment> x, y;
        std::vector<std::pair<int, int>> out;
    };
    const std::vector<Case> cases = {
        {{{0, 10}}, {{10, 20}}, {}},  // touching: zero length dropped
        {{{0, 10}}, {{5, 20}}, {{5, 10}}},
        {{{0, 10}, {20, 30}}, {{5, 25}}, {{5, 10}, {20, 25}}},
        {{}, {{1, 2}}, {{1, 2}}},
        {{{1, 2}}, {}, {{1, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pairs(tp.IntersectionSegmentBetweenTwoSegmentVec(c.x, c.y)), c.out);

    std::vector<PathSegment> wrap = {{3, 5}, {40, 2}};
    tp.ChangeToListSegment(wrap);
    EXPECT_EQ(Pairs(wrap), (std::vector<std::pair<int, int>>{{0, 2}, {3, 5}, {40, INT_MAX}}));
    tp.ChangeToLoopSegment(wrap);
    EXPECT_EQ(Pairs(wrap), (std::vector<std::pair<int, int>>{{3, 5}, {40, 2}}));
    std::vector<PathSegment> plain = {{3, 5}};
    tp.ChangeToListSegment(plain);
    tp.ChangeToLoopSegment(plain);
    EXPECT_EQ(Pairs(plain), (std::vector<std::pair<int, int>>{{3, 5}}));
}

TEST(RepairRanges, DecomposeStepsAndClosesTheLoop) {
    RoutingToolPath tp;
    const auto out = tp.DecomposePathLoop(RectPoints(0, 0, 2.5, 1), 1);
    // 2.5 -> 3 steps, 1 -> kept, 2.5 -> 3 steps, 1 -> kept; ends on the start.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_TRUE(out.front().isEqualTo(out.back()));
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].distanceTo(out[i]), 1 + 1e-9);
    EXPECT_NEAR(out[1].x, 2.5 / 3, 1e-12);
}

// The small bit's cut edge A leaves the big bit's edge B along a notch; the
// notch counts only when it encloses more than x squared.
TEST(RepairRanges, NotchAreaDecidesARange) {
    RoutingToolPath tp;
    const std::vector<AcGePoint2d> B = RectPoints(0, 0, 20, 10);
    struct Case {
        double depth;  // notch 1 wide along the bottom edge
        size_t ranges;
    };
    // Area exactly 0.25 is no range; above it is.
    for (const Case& c : std::vector<Case>{{0.25, 0}, {0.3, 1}, {2, 1}}) {
        std::vector<AcGePoint2d> A = {{0, 0}, {5, 0}, {5, -c.depth}, {6, -c.depth}, {6, 0}, {20, 0}, {20, 10}, {0, 10}};
        std::vector<PathSegment> out;
        tp.GetSmallToolCompensateIndex(A, B, out, 0.5);
        ASSERT_EQ(out.size(), c.ranges) << c.depth;
        if (c.ranges) {
            EXPECT_EQ(out[0].start, 1);
            EXPECT_EQ(out[0].end, 4);
        }
    }
}

// A repair piece starts and ends on the small path, 0.5 beyond the
// projections of the run's ends, or at a vertex nearer than that.
TEST(RepairRanges, PiecesAreExtendedOnTheSmallPath) {
    RoutingToolPath tp;
    const std::vector<AcGePoint2d> S = RectPoints(0, 0, 20, 10);
    const std::vector<AcGePoint2d> A = {{8, 0}, {12, 0}, {19.8, 0}, {20, 3}};
    std::vector<std::vector<AcGePoint2d>> out;
    tp.RestoreToolPathByCutPath(A, S, {{0, 1}, {0, 3}}, 0.1, out);
    ASSERT_EQ(out.size(), 2u);
    // Both ends on the bottom edge: only that stretch, extended by 0.5.
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_TRUE(out[0][0].isEqualTo(AcGePoint2d(7.5, 0)));
    EXPECT_TRUE(out[0][1].isEqualTo(AcGePoint2d(12.5, 0)));
    // Round the corner (20, 0); the end lies on the right edge.
    ASSERT_EQ(out[1].size(), 3u);
    EXPECT_TRUE(out[1][0].isEqualTo(AcGePoint2d(7.5, 0)));
    EXPECT_TRUE(out[1][1].isEqualTo(AcGePoint2d(20, 0)));
    EXPECT_TRUE(out[1][2].isEqualTo(AcGePoint2d(20, 3.5)));
    // Within 0.5 of a vertex the piece ends at the vertex.
    out.clear();
    tp.RestoreToolPathByCutPath({{0.3, 0}, {19.8, 0}}, S, {{0, 1}}, 0.1, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].front().isEqualTo(AcGePoint2d(0, 0)));
    EXPECT_TRUE(out[0].back().isEqualTo(AcGePoint2d(20, 0)));
    // No edge of S near an end: no piece.
    out.clear();
    tp.RestoreToolPathByCutPath({{5, 5}, {12, 0}}, S, {{0, 1}}, 0.1, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
