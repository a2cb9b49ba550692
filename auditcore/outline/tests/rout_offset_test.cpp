#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "rout_test_util.h"

namespace {

using Pts = std::vector<AcGePoint2d>;

using rout_test::Rect;

void Box(const Pts& p, double& minx, double& maxx, double& miny, double& maxy) {
    minx = miny = 1e300;
    maxx = maxy = -1e300;
    for (const auto& q : p) {
        minx = std::min(minx, q.x);
        maxx = std::max(maxx, q.x);
        miny = std::min(miny, q.y);
        maxy = std::max(maxy, q.y);
    }
}

TEST(OffsetClosedLoop, ShrinkingAwayKeepsTheOutput) {
    Pts out = {{7, 7}, {8, 8}};
    EXPECT_EQ(OffsetClosedLoop(Rect(0, 0, 1, 1), out, -0.6), -1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].x, 7);
}

// Both orientations grow with a positive distance and shrink with a negative one.
TEST(OffsetClosedLoop, SignDecidesWhateverTheOrientation) {
    for (bool reversed : {false, true}) {
        Pts in = Rect(0, 0, 10, 4);
        if (reversed) std::reverse(in.begin(), in.end());
        for (double d : {0.5, -0.5}) {
            Pts out = {{99, 99}};
            ASSERT_EQ(OffsetClosedLoop(in, out, d), 0) << reversed << " " << d;
            double minx, maxx, miny, maxy;
            Box(out, minx, maxx, miny, maxy);
            EXPECT_NEAR(minx, -d, 1e-4);
            EXPECT_NEAR(maxx, 10 + d, 1e-4);
            EXPECT_NEAR(maxy, 4 + d, 1e-4);
        }
    }
}

// Square joins cut a convex corner at the offset distance from the vertex.
TEST(OffsetClosedLoop, GrowingSquaresOffCorners) {
    Pts out;
    ASSERT_EQ(OffsetClosedLoop(Rect(0, 0, 10, 10), out, 1.0), 0);
    EXPECT_EQ(out.size(), 8u);
    for (const auto& p : out) {
        // Every point stays inside the mitre square and beyond the rounded corner.
        EXPECT_LE(std::max(std::abs(p.x - 5), std::abs(p.y - 5)), 6 + 1e-4);
        const double dx = std::max(0.0, std::abs(p.x - 5) - 5), dy = std::max(0.0, std::abs(p.y - 5) - 5);
        EXPECT_GE(std::hypot(dx, dy), 1.0 - 1e-4);
    }
}

// Two squares joined by a thin neck; the right one is larger. Shrinking past
// the neck splits the polygon and keeps the larger piece, thinned: the
// collinear points along its edges are gone.
TEST(OffsetClosedLoop, SplitKeepsTheLargerPieceThinned) {
    Pts in = {{0, 0}, {4, 0}, {4, 1.8}, {6, 1.8}, {6, 0}, {8, 0}, {10, 0}, {14, 0}, {14, 6}, {12, 6},
              {10, 6}, {6, 6}, {6, 2.2}, {4, 2.2}, {4, 4}, {2, 4}, {0, 4}};
    // the left square is 4x4, the right 8x6; the neck is 0.4 high
    Pts out;
    ASSERT_EQ(OffsetClosedLoop(in, out, -0.5), 1);
    double minx, maxx, miny, maxy;
    Box(out, minx, maxx, miny, maxy);
    EXPECT_NEAR(minx, 6.5, 1e-4);
    EXPECT_NEAR(maxx, 13.5, 1e-4);
    EXPECT_NEAR(miny, 0.5, 1e-4);
    EXPECT_NEAR(maxy, 5.5, 1e-4);
    EXPECT_EQ(out.size(), 4u);
}

}  // namespace
