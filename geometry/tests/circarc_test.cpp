/*
 * Checks a 2D circular arc type from construction through measurement, membership, bounding boxes,
 * mapping and sampling. Expected values are worked out by hand, mostly on unit circles, and
 * compared with two shared helpers: one for an arc's defining data, one for the position and order
 * of sampled points. The membership and box tests are parameterised and run once per entry of a
 * shared tolerance list. Sampling is exercised through a vector overload and through recorder
 * objects that collect the emitted points, so that the output routes can be held against each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"
#include "geometry/tests/curve_test_util.h"

namespace {

using curve_test::kPi;
using curve_test::PointNear;
using curve_test::PointRecorder;
using curve_test::XYRecorder;
using P = AcGePoint2d;
// Cosine and sine of 45 degrees, about 0.7071: both coordinates of the unit circle's 45-degree
// point.
const double kH = std::sqrt(2.0) / 2.0;

// Because the angles compare as directions, an arc from 0 to 0 and one from 0 to 2 pi look the
// same here. Tests that care whether the arc is a whole turn check IsCircle or the sweep as well.
void ExpectArc(const AcGeCircArc2d& a, P c, double r, double start, double end, bool ccw, double eps = 1e-12) {
    EXPECT_TRUE(PointNear(a.center(), c.x, c.y, eps));
    EXPECT_NEAR(a.radius(), r, eps);
    // Angles compare as directions: 0 and 2 pi are the same.
    EXPECT_NEAR(ZrMath::GetAngleDifferenceU(a.startAng(), start), 0, eps) << a.startAng();
    EXPECT_NEAR(ZrMath::GetAngleDifferenceU(a.endAng(), end), 0, eps) << a.endAng();
    EXPECT_EQ(a.isClockWise(), !ccw);
}

TEST(AcGeCircArc2dTest, Construction) {
    // The middle point picks the direction. From (1, 0) to (-1, 0), passing (0, 1) goes over the
    // top counter-clockwise, while passing (0, -1) in the next case goes underneath clockwise,
    // with the same two angles.
    ExpectArc(AcGeCircArc2d(P(1, 0), P(0, 1), P(-1, 0)), P(0, 0), 1, 0, kPi, true);
    ExpectArc(AcGeCircArc2d(P(1, 0), P(0, -1), P(-1, 0)), P(0, 0), 1, 0, kPi, false);
    ExpectArc(AcGeCircArc2d(P(3, 2), P(2, 3), P(1, 2)), P(2, 2), 1, 0, kPi, true);
    // A start angle greater than the end angle is valid: this arc runs from 270 degrees through 0
    // to 90 degrees.
    ExpectArc(AcGeCircArc2d(P(0, -1), P(1, 0), P(0, 1)), P(0, 0), 1, 3 * kPi / 2, kPi / 2, true);
    // Start, centre, end: the end point only gives the angle.
    ExpectArc(AcGeCircArc2d(P(2, 0), P(0, 0), P(0, 5), false), P(0, 0), 2, 0, kPi / 2, false);
    // Angles are brought into [0, 2 pi]; setAngles stores them as given.
    AcGeCircArc2d a(P(1, 1), 2, -kPi / 2, 5 * kPi / 2, true);
    // -pi/2 comes back as 3 pi/2 and 5 pi/2 as pi/2, so the arc is a half turn through angle 0.
    ExpectArc(a, P(1, 1), 2, 3 * kPi / 2, kPi / 2, true);
    EXPECT_FALSE(a.IsCircle());
    a.setAngles(-1, 7);
    EXPECT_EQ(a.startAng(), -1);
    EXPECT_EQ(a.endAng(), 7);

    // A centre and a radius alone give a full circle, with the direction flag clear, which means
    // clockwise.
    const AcGeCircArc2d circle(P(2, 3), 4);
    EXPECT_TRUE(circle.IsCircle());
    ExpectArc(circle, P(2, 3), 4, 0, 0, false);
    AcGeCircArc2d reset(P(1, 0), P(0, 1), P(-1, 0));
    // The arc was counter-clockwise before this call, so the check below shows that set also
    // resets the direction along with the angles.
    reset.set(P(5, 5), 1);
    EXPECT_TRUE(reset.IsCircle());
    EXPECT_TRUE(reset.isClockWise());

    // A default arc has both angles at 0 but does not count as a circle, so matching end
    // directions alone do not make one.
    const AcGeCircArc2d def;
    ExpectArc(def, P(0, 0), 0, 0, 0, true);
    EXPECT_FALSE(def.IsCircle());
    EXPECT_EQ(def.GetCrvType(), kCrvCircArc);

    // Collinear points carry no arc: callers test IsCirArc first.
    EXPECT_FALSE(AcGeCircArc2d::IsCirArc(P(0, 0), P(1, 1), P(2, 2)));
    EXPECT_TRUE(AcGeCircArc2d::IsCirArc(P(1, 0), P(0, 1), P(-1, 0)));
    // Construction from collinear points still returns an object; at least one of its radius and
    // centre x is then not finite.
    const AcGeCircArc2d flat(P(0, 0), P(1, 1), P(2, 2));
    EXPECT_FALSE(std::isfinite(flat.radius()) && std::isfinite(flat.center().x));
}

// The middles are given for a unit circle and scaled by the radius of 2. From pi/2
// counter-clockwise to 0 the sweep is 3 pi/2, so the middle lies at pi/2 + 3 pi/4 = 5 pi/4, which
// is (-kH, -kH).
TEST(AcGeCircArc2dTest, SweepLengthAndMiddle) {
    struct Case {
        double start, end;
        bool ccw;
        double sweep;
        P mid;
    } cases[] = {
        {0, kPi, true, kPi, {0, 1}},
        {0, kPi, false, kPi, {0, -1}},
        {kPi / 2, 0, true, 3 * kPi / 2, {-kH, -kH}},
        {3 * kPi / 2, kPi / 2, true, kPi, {1, 0}},  // through 0: the plain mean is off the arc
        {1, 1, true, 2 * kPi, {std::cos(1.0), std::sin(1.0)}},
        {1, 1, false, 2 * kPi, {std::cos(1.0), std::sin(1.0)}},
    };
    for (const Case& c : cases) {
        const AcGeCircArc2d a(P(0, 0), 2, c.start, c.end, c.ccw);
        EXPECT_NEAR(a.GetArcSweepangle(), c.sweep, 1e-12);
        EXPECT_NEAR(a.GetArcLength(), 2 * c.sweep, 1e-12);
        EXPECT_TRUE(PointNear(a.midPoint(), 2 * c.mid.x, 2 * c.mid.y));
        EXPECT_TRUE(PointNear(a.GetAnyPoint(), 2 * c.mid.x, 2 * c.mid.y));
    }
    const AcGeCircArc2d circle(P(0, 0), 3);
    EXPECT_NEAR(circle.GetArcSweepangle(), 2 * kPi, 1e-15);
    EXPECT_NEAR(circle.GetArcLength(), 6 * kPi, 1e-12);
}

class ArcTolTable : public curve_test::UnderGlobalTol {};

// Each limit is probed at half the tolerance, which must pass, and at twice the tolerance, which
// must fail. By their use here, e is a distance and v an angle, both taken from the fixture.
TEST_P(ArcTolTable, MembershipAtTheToleranceEdges) {
    const double e = E(), v = V();
    const AcGeCircArc2d upper(P(0, 0), 1, 0, kPi, true);
    EXPECT_TRUE(upper.IsAngleBetween(kPi / 2));
    EXPECT_FALSE(upper.IsAngleBetween(3 * kPi / 2));
    EXPECT_TRUE(upper.IsAngleBetween(kPi + 0.5 * v));
    EXPECT_FALSE(upper.IsAngleBetween(kPi + 2 * v));
    // A slightly negative angle is a direction just short of 2 pi, so it must be matched to the
    // start at 0 across the wrap.
    EXPECT_TRUE(upper.IsAngleBetween(-0.5 * v));
    EXPECT_TRUE(AcGeCircArc2d(P(0, 0), 1).IsAngleBetween(4.0));
    EXPECT_TRUE(upper.IsPointOnSeg(P(0, 1 + 0.5 * e)));
    EXPECT_FALSE(upper.IsPointOnSeg(P(0, 1 + 2 * e)));
    // This point is exactly on the circle but at 3 pi/2, outside the upper half, so distance to
    // the centre is not enough.
    EXPECT_FALSE(upper.IsPointOnSeg(P(0, -1)));
}

// A box is spanned by the two end points plus those axis extremes the sweep passes. From 45 to -45
// degrees clockwise it passes just angle 0, so x runs from kH to 1. Counter-clockwise it passes
// 90, 180 and 270 degrees instead, so x runs from -1 to kH and y from -1 to 1.
TEST_P(ArcTolTable, BoundingBoxes) {
    struct Case {
        AcGeCircArc2d arc;
        double minx, maxx, miny, maxy;
    } cases[] = {
        {AcGeCircArc2d(P(0, 0), 1, 0, kPi, true), -1, 1, 0, 1},
        {AcGeCircArc2d(P(1, 1), 2, 0, kPi / 2, true), 1, 3, 1, 3},
        {AcGeCircArc2d(P(0, 0), 1, kPi / 4, -kPi / 4, false), kH, 1, -kH, kH},  // through 0
        {AcGeCircArc2d(P(0, 0), 1, kPi / 4, -kPi / 4, true), -1, kH, -1, 1},    // the long way round
        {AcGeCircArc2d(P(2, 3), 1), 1, 3, 2, 4},
    };
    for (const Case& c : cases) {
        const ZrBoundBox2d b = c.arc.GetBoundBox();
        EXPECT_NEAR(b.minx, c.minx, 1e-12);
        EXPECT_NEAR(b.maxx, c.maxx, 1e-12);
        EXPECT_NEAR(b.miny, c.miny, 1e-12);
        EXPECT_NEAR(b.maxy, c.maxy, 1e-12);
    }
    // The cache follows the setters.
    AcGeCircArc2d a(P(0, 0), 1, 0, kPi, true);
    // Reading the box before each setter matters: it gives a stale cached box the chance to show.
    // The top goes 0 + 1 = 1, 5 + 1 = 6, 5 + 2 = 7, and the lower half then reaches down to 5 - 2
    // = 3.
    EXPECT_EQ(a.GetBoundBox().maxy, 1);
    a.setCenter(P(0, 5));
    EXPECT_EQ(a.GetBoundBox().maxy, 6);
    a.setRadius(2);
    EXPECT_EQ(a.GetBoundBox().maxy, 7);
    a.setAngles(kPi, 2 * kPi);
    EXPECT_EQ(a.GetBoundBox().miny, 3);
}

INSTANTIATE_TEST_SUITE_P(GlobalTol, ArcTolTable, ::testing::ValuesIn(curve_test::kGlobalTols), curve_test::TolName);

TEST(AcGeCircArc2dTest, FlipMirrorTransformAndClone) {
    AcGeCircArc2d a(P(0, 0), 1, 0, kPi / 2, true);
    // Flip swaps the ends and reverses the direction, so the same points are traced backwards and
    // the start becomes (0, 1).
    a.Flip();
    ExpectArc(a, P(0, 0), 1, kPi / 2, 0, false);
    EXPECT_TRUE(PointNear(a.startPoint(), 0, 1));
    AcGeCircArc2d circle(P(1, 1), 2);
    // A full circle keeps its clear direction flag through Flip, whereas mirror below does change
    // the flag of a circle.
    circle.Flip();
    ExpectArc(circle, P(1, 1), 2, 0, 0, false);
    EXPECT_TRUE(circle.IsCircle());

    // Mirror across the y axis: the quarter in the first quadrant becomes the
    // one in the second, turning the other way.
    const AcGeLineSeg2d yAxis(P(0, 0), P(0, 1));
    AcGeCircArc2d m(P(0, 0), 1, 0, kPi / 2, true);
    m.mirror(yAxis);
    ExpectArc(m, P(0, 0), 1, kPi, kPi / 2, false);
    AcGeCircArc2d mc(P(2, 1), 3);
    // The flag is set first so that the change to clockwise made by the mirror can be seen.
    mc.SetIsCCW(true);
    mc.mirror(yAxis);
    ExpectArc(mc, P(-2, 1), 3, 0, 0, false);

    const AcGeCircArc2d quarter(P(0, 0), 1, 0, kPi / 2, true);
    ExpectArc(quarter.Transform(AcGeMatrix2d::rotation(kPi / 2)), P(0, 0), 1, kPi / 2, kPi, true);
    ExpectArc(quarter.Transform(AcGeMatrix2d::translation(AcGeVector2d(5, -1))), P(5, -1), 1, 0, kPi / 2, true);
    ExpectArc(quarter.Transform(AcGeMatrix2d::mirroring(yAxis)), P(0, 0), 1, kPi, kPi / 2, false);
    AcGeMatrix2d scale;
    scale.setToScaling(2, P(0, 0));
    ExpectArc(quarter.Transform(scale), P(0, 0), 2, 0, kPi / 2, true);
    const AcGeCircArc2d movedCircle =
        AcGeCircArc2d(P(1, 1), 3).Transform(AcGeMatrix2d::translation(AcGeVector2d(2, 2)));
    EXPECT_TRUE(movedCircle.IsCircle());
    ExpectArc(movedCircle, P(3, 3), 3, 0, 0, false);
    // Equal angles sweep a whole turn; its start and end coincide, which the
    // three-point form cannot carry, yet the mapped arc is still that turn.
    const AcGeCircArc2d turn(P(0, 0), 2, 1, 1, true);
    // The centre lies at (-1, 0) from the pivot; a quarter turn takes that offset to (0, -1),
    // giving the centre (1, -1). Both angles grow by pi/2.
    const AcGeCircArc2d turned = turn.Transform(AcGeMatrix2d::rotation(kPi / 2, P(1, 0)));
    ExpectArc(turned, P(1, -1), 2, 1 + kPi / 2, 1 + kPi / 2, true);
    // ExpectArc would also accept an arc of no length here, so the sweep is what proves the whole
    // turn survived.
    EXPECT_NEAR(turned.GetArcSweepangle(), 2 * kPi, 1e-12);
    const AcGeCircArc2d reflected = turn.Transform(AcGeMatrix2d::mirroring(yAxis));
    EXPECT_TRUE(reflected.isClockWise());
    EXPECT_NEAR(reflected.GetArcSweepangle(), 2 * kPi, 1e-12);

    const AcGeCircArc2d src(P(1, 2), 3, 0.5, 2.5, false);
    // Called for its side effect: the box is computed before copying, so the copies are made from
    // an arc whose cache is filled.
    src.GetBoundBox();
    std::unique_ptr<ZrCurve2d> clone(src.Clone());
    // This must stop the test on failure, because the static_cast below is valid only for an
    // object of the arc type.
    ASSERT_EQ(clone->GetCrvType(), kCrvCircArc);
    ExpectArc(static_cast<const AcGeCircArc2d&>(*clone), P(1, 2), 3, 0.5, 2.5, false);
    EXPECT_EQ(clone->GetBoundBox().maxy, src.GetBoundBox().maxy);
    const AcGeCircArc2d copy(src);
    ExpectArc(copy, P(1, 2), 3, 0.5, 2.5, false);
    AcGeCircArc2d assigned;
    assigned = src;
    ExpectArc(assigned, P(1, 2), 3, 0.5, 2.5, false);
    EXPECT_EQ(assigned.GetBoundBox().minx, src.GetBoundBox().minx);
}

// The samples lie on the circle and advance in the arc's direction by less
// than a half turn per step.
void ExpectOnArcInOrder(const std::vector<P>& pts, const AcGeCircArc2d& a) {
    for (size_t i = 0; i < pts.size(); ++i) {
        // The allowance grows with the radius, and the added 1 keeps it above zero for a radius of
        // 0.
        EXPECT_NEAR(pts[i].distanceTo(a.center()), a.radius(), 1e-12 * (1 + a.radius())) << i;
        if (i == 0) continue;
        const AcGeVector2d u = pts[i - 1] - a.center(), w = pts[i] - a.center();
        // The cross product is positive when w lies counter-clockwise of u by less than a half
        // turn: (1, 0) then (0, 1) gives 1. Repeated points give 0 and fail for either direction.
        const double cross = u.x * w.y - u.y * w.x;
        EXPECT_TRUE(a.isClockWise() ? cross < 0 : cross > 0) << i;
    }
}

// Octants share their joints, so a circle with n steps per octant has 8n + 1 points: 97 is 8 * 12
// + 1, 65 is 8 * 8 + 1 and 281 is 8 * 35 + 1.
TEST(AcGeCircArc2dTest, FullCirclesByToleranceUseOctants) {
    struct Case {
        double r;
        size_t points;
    } cases[] = {{1, 97}, {0.5, 65}, {10, 281}};
    for (const Case& c : cases) {
        for (bool ccw : {false, true}) {
            AcGeCircArc2d circle(P(3, -2), c.r);
            circle.SetIsCCW(ccw);
            // The buffer starts with unrelated points to show that sampling replaces the contents
            // rather than appending.
            std::vector<P> buf(5, P(9, 9));
            circle.GetSampleBuffer(buf, 0.00254);
            ASSERT_EQ(buf.size(), c.points);
            EXPECT_EQ(buf.front().x, 3 + c.r);
            EXPECT_EQ(buf.front().y, -2);
            EXPECT_EQ(buf.back().x, 3 + c.r);
            EXPECT_EQ(buf.back().y, -2);
            // The last point of the first octant is the exact 45-degree point.
            const size_t k = (c.points + 7) / 8;
            // For 97 points k is 104 / 8 = 13, so index 12 closes the first octant. The comparison
            // is exact, so the point must not carry rounding built up from the steps before it.
            EXPECT_EQ(buf[k - 1].x, 3 + c.r * kH);
            EXPECT_EQ(buf[k - 1].y, ccw ? -2 + c.r * kH : -2 - c.r * kH);
            ExpectOnArcInOrder(buf, circle);

            XYRecorder xy;
            circle.GetSamplePointXY(xy, 0.00254);
            PointRecorder pr;
            circle.getSamplePoints(pr, 0.00254);
            EXPECT_EQ(xy.pts.size(), c.points);
            EXPECT_EQ(pr.pts.size(), c.points);
            // The size checks above do not stop the test, so the loop is bounded by the shortest
            // of the three lists.
            for (size_t i = 0; i < buf.size() && i < xy.pts.size() && i < pr.pts.size(); ++i) {
                EXPECT_EQ(xy.pts[i].x, buf[i].x);
                EXPECT_EQ(xy.pts[i].y, buf[i].y);
                EXPECT_EQ(pr.pts[i].x, buf[i].x);
                EXPECT_EQ(pr.pts[i].y, buf[i].y);
            }
        }
    }
    // A radius of 0: two points per octant, all at the centre.
    std::vector<P> dot;
    AcGeCircArc2d(P(1, 1), 0).GetSampleBuffer(dot, 0.00254);
    ASSERT_EQ(dot.size(), 9u);
    for (const P& p : dot) EXPECT_TRUE(PointNear(p, 1, 1, 0));
}

TEST(AcGeCircArc2dTest, ArcsByToleranceHitBothEnds) {
    const AcGeCircArc2d half(P(0, 0), 1, 0, kPi, true);
    std::vector<P> buf(3);
    half.GetSampleBuffer(buf, 0.00254);
    // 46 points make 45 chords over 180 degrees, 4 degrees on average. A chord that wide has a
    // sagitta of 1 - cos(2 degrees), about 0.0006, well inside the tolerance.
    ASSERT_EQ(buf.size(), 46u);
    EXPECT_EQ(buf.front().x, half.startPoint().x);
    EXPECT_EQ(buf.back().x, half.endPoint().x);
    EXPECT_EQ(buf.back().y, half.endPoint().y);
    ExpectOnArcInOrder(buf, half);
    for (size_t i = 1; i < buf.size(); ++i) {
        // Chord sagitta within the tolerance.
        const P mid = (buf[i - 1] + buf[i]) / 2;
        EXPECT_LE(1 - mid.distanceTo(P(0, 0)), 0.00254 + 1e-12);
    }
    const AcGeCircArc2d cw(P(5, 5), 2, kPi, kPi / 2, false);
    XYRecorder xy;
    cw.GetSamplePointXY(xy, 0.00254);
    // GetArcBreakCount takes the radius, sweep and tolerance, and its result is matched against
    // the number of points, not of chords.
    EXPECT_EQ(static_cast<int>(xy.pts.size()), ZrMath::GetArcBreakCount(2, kPi / 2, 0.00254));
    EXPECT_TRUE(PointNear(xy.pts.front(), 3, 5));
    EXPECT_TRUE(PointNear(xy.pts.back(), 5, 7));
    ExpectOnArcInOrder(xy.pts, cw);
    // A tolerance wider than the diameter leaves the two end points.
    PointRecorder pr;
    cw.getSamplePoints(pr, 5.0);
    EXPECT_EQ(pr.pts.size(), 2u);
}

// For a circle the count is divided by 8, dropping the remainder, to get the steps per octant. 100
// gives 12 steps and 97 points; 64 gives 8 steps and 65 points, one more than asked for. Counts
// below 8, negative ones included, give two points.
TEST(AcGeCircArc2dTest, SamplingByCount) {
    AcGeCircArc2d circle(P(1, 2), 2);
    circle.SetIsCCW(true);
    struct Case {
        int count;
        size_t points;
    } cases[] = {{100, 97}, {64, 65}, {8, 9}, {7, 2}, {1, 2}, {0, 2}, {-20, 2}};
    for (const Case& c : cases) {
        XYRecorder xy;
        circle.GetSamplePointXY(xy, c.count);
        XYRecorder fast;
        circle.GetFastSamplePointXY(fast, c.count);
        ASSERT_EQ(xy.pts.size(), c.points) << c.count;
        ASSERT_EQ(fast.pts.size(), c.points) << c.count;
        EXPECT_EQ(xy.pts[0].x, 3);
        EXPECT_EQ(xy.pts[0].y, 2);
        // The fast form may differ from the regular one by an error proportional to the radius: 2
        // * 3.1e-7 here, and 3 * 3.1e-7 for the arc of radius 3 below.
        for (size_t i = 0; i < c.points; ++i) EXPECT_TRUE(PointNear(fast.pts[i], xy.pts[i].x, xy.pts[i].y, 2 * 3.1e-7));
    }
    // Below 8: the start and the 45-degree point.
    XYRecorder few;
    circle.GetSamplePointXY(few, 5);
    EXPECT_EQ(few.pts[1].x, 1 + 2 * kH);
    EXPECT_EQ(few.pts[1].y, 2 + 2 * kH);

    // Arcs: start, count - 2 inner points, end; the fast form keeps the ends exact.
    const AcGeCircArc2d arc(P(0, 0), 3, 0.25, 2.5, true);
    for (int count : {64, 5, 2, 1, 0}) {
        XYRecorder xy, fast;
        arc.GetSamplePointXY(xy, count);
        arc.GetFastSamplePointXY(fast, count);
        const size_t expected = count < 2 ? 2 : static_cast<size_t>(count);
        ASSERT_EQ(xy.pts.size(), expected);
        ASSERT_EQ(fast.pts.size(), expected);
        EXPECT_EQ(fast.pts.front().x, arc.startPoint().x);
        EXPECT_EQ(fast.pts.back().y, arc.endPoint().y);
        for (size_t i = 0; i < expected; ++i) {
            EXPECT_TRUE(PointNear(fast.pts[i], xy.pts[i].x, xy.pts[i].y, 3 * 3.1e-7));
        }
        // This holds even for two points, since the single step of 2.5 - 0.25 = 2.25 radians is
        // still less than a half turn.
        ExpectOnArcInOrder(xy.pts, arc);
    }
}

TEST(AcGeCircArc2dTest, SamplePointsIntoAVectorByCount) {
    const AcGeCircArc2d quarter(P(0, 0), 1, 0, kPi / 2, true);
    std::vector<P> pts(10, P(9, 9));
    // The count includes both ends, so 5 points make 4 steps of pi/8, and the vector shrinks from
    // 10 entries to 5.
    quarter.getSamplePoints(pts, 5);
    ASSERT_EQ(pts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(PointNear(pts[i], std::cos(i * kPi / 8), std::sin(i * kPi / 8)));
    }
    // A full circle follows its direction flag (clear after construction).
    const AcGeCircArc2d circle(P(0, 0), 1);
    // Unlike GetSamplePointXY, this overload does not round a circle's count to octants: 5 points
    // are quarter turns, the last one back at the start.
    circle.getSamplePoints(pts, 5);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_TRUE(PointNear(pts[1], 0, -1));
    EXPECT_TRUE(PointNear(pts[4], 1, 0));
    // One point is the end point; fewer leave an empty vector.
    quarter.getSamplePoints(pts, 1);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(PointNear(pts[0], quarter.endPoint().x, quarter.endPoint().y));
    // The recorder forms raise such counts to two points, so the two families are not
    // interchangeable for small counts.
    for (int count : {0, -7}) {
        std::vector<P> v(3);
        quarter.getSamplePoints(v, count);
        EXPECT_TRUE(v.empty());
    }
}

}  // namespace
