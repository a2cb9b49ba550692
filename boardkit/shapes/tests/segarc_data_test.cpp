/*
 * Checks the geometry answers of ZrSegData and ZrArcData on small figures whose results can be
 * worked out by hand. Each test builds shapes from points, then compares angle, length, sweep,
 * sample points or converted AcGe objects with expected numbers. The arc cases stress what the end
 * points alone cannot tell: the direction of travel and whether coinciding ends mean a full circle
 * or nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrSegData.h"
#include "geometry/ZrMath.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using pellora_test::kPi;

TEST(ZrSegDataTest, VectorAngleAndConversions) {
    ZrSegData s(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    // GetAngle and GetVector look opposite ways: the vector runs from start to end, here (1, 0),
    // while the angle is that of (-1, 0).
    EXPECT_DOUBLE_EQ(s.GetAngle(), kPi);  // points from the end back to the start
    EXPECT_DOUBLE_EQ(s.GetVector().x, 1);
    EXPECT_DOUBLE_EQ(s.GetVector().y, 0);
    EXPECT_DOUBLE_EQ(s.GetLength(), 1);

    ZrSegData d(AcGePoint2d(1, 1), AcGePoint2d(1, 3));
    EXPECT_DOUBLE_EQ(d.GetAngle(), 3 * kPi / 2);  // never negative
    AcGeLineSeg2d l = d.ToAcgeData();
    EXPECT_TRUE(l.startPoint() == AcGePoint2d(1, 1));
    EXPECT_TRUE(l.endPoint() == AcGePoint2d(1, 3));
    EXPECT_TRUE(d.TransToZrData().endPoint() == AcGePoint2d(1, 3));
}

TEST(ZrArcDataTest, SweepFollowsTheDirection) {
    struct Case {
        AcGePoint2d start, end;
        bool ccw, circle;
        double sweep;
    } cases[] = {
        {{1, 0}, {0, 1}, true, false, kPi / 2},
        {{1, 0}, {0, 1}, false, false, 3 * kPi / 2},
        {{0, 1}, {1, 0}, false, false, kPi / 2},
        {{1, 0}, {1, 0}, true, true, 2 * kPi},
        {{1, 0}, {1, 0}, true, false, 0},  // coinciding ends without the full-circle mark
    };
    // The last two rows differ only in the circle flag, which alone decides between a sweep of 2
    // pi and 0. The radius stays 1 even for the zero sweep.
    for (const auto& c : cases) {
        ZrArcData a(c.start, c.end, AcGePoint2d(0, 0), c.ccw, c.circle);
        EXPECT_NEAR(a.GetThetaAng(), c.sweep, 1e-12);
        EXPECT_DOUBLE_EQ(a.GetRadius(), 1);
    }
}

TEST(ZrArcDataTest, SampleWalksTheSweep) {
    ZrArcData half(AcGePoint2d(1, 0), AcGePoint2d(-1, 0), AcGePoint2d(0, 0), true);
    AcGePoint2d pts[3];
    half.Sample(3, pts);
    const double expect[3][2] = {{1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pts[i].x, expect[i][0], 1e-12);
        EXPECT_NEAR(pts[i].y, expect[i][1], 1e-12);
    }
    ZrArcData cw(AcGePoint2d(1, 0), AcGePoint2d(-1, 0), AcGePoint2d(0, 0), false);
    // Both half arcs share their ends and a sweep of pi, so only the middle sample shows the
    // direction: y is 1 counter-clockwise and -1 clockwise.
    cw.Sample(3, pts);
    EXPECT_NEAR(pts[1].y, -1, 1e-12);

    ZrArcData circle(AcGePoint2d(3, 2), AcGePoint2d(3, 2), AcGePoint2d(2, 2), true, true);
    // Five samples split the circle into four quarter turns, so index 2 lies opposite the start at
    // x = 1.
    AcGePoint2d ring[5];
    circle.Sample(5, ring);
    EXPECT_NEAR(ring[4].x, 3, 1e-12);  // back at the start
    EXPECT_NEAR(ring[2].x, 1, 1e-12);
}

TEST(ZrArcDataTest, ConversionsToEngineArcs) {
    // Coinciding ends give the full circle through the start point.
    AcGeCircArc2d full = ArcTrans2AcGeData(AcGePoint2d(2, 0), AcGePoint2d(2, 0), AcGePoint2d(0, 0), true);
    EXPECT_TRUE(full.IsCircle());
    EXPECT_DOUBLE_EQ(full.radius(), 2);

    struct Case {
        AcGePoint2d start, end;
        bool ccw;
        double sweep;
    } cases[] = {
        {{1, 0}, {0, 1}, true, kPi / 2},
        {{1, 0}, {0, 1}, false, 3 * kPi / 2},
        {{1, 0}, {0, -1}, true, 3 * kPi / 2},
        {{1, 0}, {-1, 0}, false, kPi},
    };
    for (const auto& c : cases) {
        ZrArcData d(c.start, c.end, AcGePoint2d(0, 0), c.ccw);
        for (const AcGeCircArc2d& a : {d.TransToAcGeArc2d(), d.TransToZrData()}) {
            EXPECT_FALSE(a.IsCircle());
            EXPECT_NEAR(a.GetArcSweepangle(), c.sweep, 1e-9);
            EXPECT_NEAR(a.radius(), 1, 1e-12);
            EXPECT_TRUE(a.startPoint().isEqualTo(c.start, ZrTolerance(1e-9, 1e-9, 0)));
            EXPECT_TRUE(a.endPoint().isEqualTo(c.end, ZrTolerance(1e-9, 1e-9, 0)));
        }
    }

    // The circle mark wins over the end points: these lie a quarter turn apart, yet both
    // conversions give a full circle.
    ZrArcData marked(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true, true);
    EXPECT_TRUE(marked.TransToAcGeArc2d().IsCircle());
    EXPECT_TRUE(marked.TransToZrData().IsCircle());
}

TEST(ZrArcDataTest, BreakCountMatchesTheEngineRule) {
    // The fixed count catches a change made to both functions alike, which the comparison below
    // would miss.
    EXPECT_EQ(GetArcBreakCount(1, 2 * kPi, 0.00254), 90);
    for (double r : {0.05, 0.3, 1.0, 25.0})
        for (double sweep : {0.1, kPi / 2, kPi, 2 * kPi})
            EXPECT_EQ(GetArcBreakCount(r, sweep, 0.00254), ZrMath::GetArcBreakCount(r, sweep, 0.00254));
}

}  // namespace
