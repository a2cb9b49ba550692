#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/tests/curve_test_util.h"

namespace {

using curve_test::PointNear;
using curve_test::PointRecorder;
using curve_test::XYRecorder;
using P = AcGePoint2d;

class LineSegTable : public curve_test::UnderGlobalTol {};

// Full classification, touch test, crossing point and distance agree on every
// pair, with numbers far from either tolerance.
TEST_P(LineSegTable, ClassificationOfPairs) {
    struct Case {
        const char* what;
        P a0, a1, b0, b1;
        bool meets;
        int count;
        P first, second;
        unsigned long flags;
    } cases[] = {
        {"proper crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 1, {1, 0}, {}, 0},
        {"diagonal crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 1, {1, 1}, {}, 0},
        {"other start on this", {0, 0}, {2, 0}, {2, 0}, {3, 1}, true, 1, {2, 0}, {}, 1 << 0},
        {"other end on this", {0, 0}, {2, 0}, {3, 1}, {2, 0}, true, 1, {2, 0}, {}, 1 << 1},
        {"this start on other", {1, 0}, {1, 1}, {0, 0}, {2, 0}, true, 1, {1, 0}, {}, 1 << 2},
        {"this end on other", {1, 1}, {1, 0}, {0, 0}, {2, 0}, true, 1, {1, 0}, {}, 1 << 3},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, 2, {1, 0}, {2, 0}, 1 << 0 | 1 << 6},
        {"other inside this", {0, 0}, {4, 0}, {1, 0}, {2, 0}, true, 2, {1, 0}, {2, 0}, 1 << 0 | 1 << 4},
        {"this inside other", {1, 0}, {2, 0}, {0, 0}, {4, 0}, true, 2, {1, 0}, {2, 0}, 1 << 2 | 1 << 6},
        {"identical", {0, 0}, {2, 0}, {0, 0}, {2, 0}, true, 2, {0, 0}, {2, 0}, 1 << 0 | 1 << 4},
        {"end to end, shared point once", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true, 1, {1, 0}, {}, 1 << 0},
        {"slanted collinear overlap", {0, 0}, {2, 2}, {1, 1}, {3, 3}, true, 2, {1, 1}, {2, 2}, 1 << 0 | 1 << 6},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, 0, {}, {}, 0},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, 0, {}, {}, 0},
        {"lines cross beyond the ends", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, 0, {}, {}, 0},
        {"boxes overlap, one side", {0, 0}, {2, 2}, {2, 0}, {1.5, 1}, false, 0, {}, {}, 0},
        {"boxes apart", {0, 0}, {1, 1}, {5, 5}, {6, 7}, false, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AcGeLineSeg2d a(c.a0, c.a1), b(c.b0, c.b1);
        int count = -1;
        std::bitset<7> flags;
        P first(99, 99), second(99, 99);
        EXPECT_EQ(a.intersectWith(b, count, flags, first, second), c.meets);
        EXPECT_EQ(a.intersectWith(b), c.meets);
        P at;
        EXPECT_EQ(a.intersectWith(b, at), c.meets);
        if (c.meets) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(flags.to_ulong(), c.flags);
            EXPECT_TRUE(PointNear(first, c.first.x, c.first.y));
            if (c.count == 2) {
                EXPECT_TRUE(PointNear(second, c.second.x, c.second.y));
            }
            if (c.count == 1 && c.flags == 0) {
                EXPECT_TRUE(PointNear(at, c.first.x, c.first.y));
            }
            EXPECT_EQ(a.distanceTo(b), 0.0);
            P onThis, onOther;
            EXPECT_EQ(a.distanceToSeg(b, onThis, onOther), 0.0);
            EXPECT_TRUE(b.IsPointOnSeg(onThis));
        } else {
            EXPECT_GT(a.distanceTo(b), 0.0);
        }
    }
}

// Nearest points between segments apart: the point on the segment asked
// first; the first strictly smallest candidate wins a tie.
TEST_P(LineSegTable, NearestPointsOfSegmentsApart) {
    struct Case {
        P a0, a1, b0, b1;
        double dist;
        P onThis, onOther;
    } cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 1, {0, 0}, {0, 1}},
        {{0, 0}, {1, 0}, {2, 1}, {3, 5}, std::sqrt(2.0), {1, 0}, {2, 1}},
        {{0, 0}, {1, 0}, {0.5, 1}, {0.5, 3}, 1, {0.5, 0}, {0.5, 1}},
        {{0.5, 1}, {0.5, 3}, {0, 0}, {1, 0}, 1, {0.5, 1}, {0.5, 0}},
        {{0, 0}, {4, 4}, {3, 0}, {5, -2}, 1.5 * std::sqrt(2.0), {1.5, 1.5}, {3, 0}},
    };
    for (const Case& c : cases) {
        const AcGeLineSeg2d a(c.a0, c.a1), b(c.b0, c.b1);
        EXPECT_NEAR(a.distanceTo(b), c.dist, 1e-12);
        P onOther;
        EXPECT_TRUE(PointNear(a.closestPointTo(b, onOther), c.onThis.x, c.onThis.y));
        EXPECT_TRUE(PointNear(onOther, c.onOther.x, c.onOther.y));
        P p1, p2;
        EXPECT_NEAR(a.distanceToSeg(b, p1, p2), c.dist, 1e-12);
        EXPECT_TRUE(PointNear(p1, c.onThis.x, c.onThis.y));
        EXPECT_TRUE(PointNear(p2, c.onOther.x, c.onOther.y));
    }
    // Crossing segments meet at the crossing point.
    P onOther;
    P p = AcGeLineSeg2d(P(0, 0), P(2, 0)).closestPointTo(AcGeLineSeg2d(P(1, -1), P(1, 1)), onOther);
    EXPECT_TRUE(PointNear(p, 1, 0));
    EXPECT_TRUE(PointNear(onOther, 1, 0));
}

TEST_P(LineSegTable, NearestPointToAPoint) {
    struct Case {
        P a0, a1, p, nearest;
    } cases[] = {
        {{0, 0}, {1, 0}, {2, 1}, {1, 0}},      // beyond the end
        {{0, 0}, {1, 0}, {-5, 3}, {0, 0}},     // before the start
        {{1, 0}, {0, 0}, {-5, 3}, {0, 0}},     // reversed horizontal
        {{0, 0}, {0, 2}, {1, 3}, {0, 2}},      // vertical
        {{0, 2}, {0, 0}, {1, 0.5}, {0, 0.5}},  // vertical, inside the range
        {{0, 0}, {2, 2}, {0, 2}, {1, 1}},      // slanted projection
        {{0, 0}, {2, 2}, {-1, -3}, {0, 0}},    // slanted, clamped
        {{1, 1}, {1, 1}, {4, 5}, {1, 1}},      // zero length
    };
    for (const Case& c : cases) {
        const AcGeLineSeg2d s(c.a0, c.a1);
        EXPECT_TRUE(PointNear(s.closestPointTo(c.p), c.nearest.x, c.nearest.y));
        EXPECT_NEAR(s.distanceTo(c.p), c.nearest.distanceTo(c.p), 1e-12);
    }
    EXPECT_DOUBLE_EQ(AcGeLineSeg2d(P(0, 0), P(1, 0)).distanceTo(P(2, 1)), std::sqrt(2.0));
}

// Cases placed at 0.5 and 2 times the active tolerance: inclusive inside,
// outside beyond it.
TEST_P(LineSegTable, ToleranceEdges) {
    const double e = E();
    const AcGeLineSeg2d h(P(0, 0), P(1, 0));
    EXPECT_TRUE(h.IsPointOnSeg(P(0.5, 0.5 * e)));
    EXPECT_FALSE(h.IsPointOnSeg(P(0.5, 2 * e)));
    EXPECT_TRUE(h.IsPointOnSeg(P(1 + 0.5 * e, 0)));
    EXPECT_FALSE(h.IsPointOnSeg(P(1 + 2 * e, 0)));
    const AcGeLineSeg2d v(P(3, 0), P(3, 1));
    EXPECT_TRUE(v.IsPointOnSeg(P(3 - 0.5 * e, 0.5)));
    EXPECT_FALSE(v.IsPointOnSeg(P(3 - 2 * e, 0.5)));

    // End to end with a gap: touching within the tolerance.
    const AcGeLineSeg2d nearGap(P(1 + 0.5 * e, 0), P(2, 0)), farGap(P(1 + 2 * e, 0), P(2, 0));
    EXPECT_TRUE(h.intersectWith(nearGap));
    EXPECT_EQ(h.distanceTo(nearGap), 0.0);
    int count;
    std::bitset<7> flags;
    P first, second;
    ASSERT_TRUE(h.intersectWith(nearGap, count, flags, first, second));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flags.to_ulong(), 1u);
    EXPECT_EQ(first.x, 1 + 0.5 * e);
    EXPECT_FALSE(h.intersectWith(farGap));
    EXPECT_NEAR(h.distanceTo(farGap), 2 * e, 1e-15);

    // A T-junction whose foot is off the line by a fraction of the squared
    // tolerance (the side test compares unnormalised cross products).
    const AcGeLineSeg2d base(P(0, 0), P(2, 0));
    const double in = 0.25 * e * e, out = 4 * e * e;
    const AcGeLineSeg2d touching(P(1, in), P(1, 1)), apart(P(1, out), P(1, 1));
    EXPECT_TRUE(base.intersectWith(touching));
    ASSERT_TRUE(base.intersectWith(touching, count, flags, first, second));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flags.to_ulong(), 1u);
    EXPECT_EQ(first.y, in);
    EXPECT_EQ(base.distanceTo(touching), 0.0);
    EXPECT_FALSE(base.intersectWith(apart));
    EXPECT_FALSE(base.intersectWith(apart, count, flags, first, second));
    EXPECT_EQ(base.distanceTo(apart), out);

    // Axis-parallel segments snap a nearest point within the tolerance of an
    // end to that end.
    EXPECT_EQ(h.closestPointTo(P(1 - 0.5 * e, 3)).x, 1.0);
    EXPECT_EQ(h.closestPointTo(P(1 - 2 * e, 3)).x, 1 - 2 * e);
}

INSTANTIATE_TEST_SUITE_P(GlobalTol, LineSegTable, ::testing::ValuesIn(curve_test::kGlobalTols), curve_test::TolName);

TEST(AcGeLineSeg2dTest, PointOnSegmentAtTheDefaultTolerance) {
    const AcGeLineSeg2d s(P(0, 0), P(1, 0));
    EXPECT_TRUE(s.IsPointOnSeg(P(0.5, 1e-9)));
    EXPECT_FALSE(s.IsPointOnSeg(P(0.5, 2e-8)));
    // A slanted segment compares the side value against the squared tolerance.
    const AcGeLineSeg2d d(P(0, 0), P(1, 1));
    EXPECT_TRUE(d.IsPointOnSeg(P(0.5, 0.5)));
    EXPECT_FALSE(d.IsPointOnSeg(P(0.5, 0.5 + 1e-9)));
    EXPECT_FALSE(d.IsPointOnSeg(P(1.5, 1.5)));  // on the line, off the segment
}

// Parallel segments meet where an end of either lies on the other; when the
// other contains this one, this one's start is the meeting point.
TEST(AcGeLineSeg2dTest, CrossingPointOfOverlappingParallels) {
    P at;
    ASSERT_TRUE(AcGeLineSeg2d(P(1, 1), P(2, 2)).intersectWith(AcGeLineSeg2d(P(0, 0), P(4, 4)), at));
    EXPECT_TRUE(PointNear(at, 1, 1));
    ASSERT_TRUE(AcGeLineSeg2d(P(0, 0), P(4, 4)).intersectWith(AcGeLineSeg2d(P(3, 3), P(1, 1)), at));
    EXPECT_TRUE(PointNear(at, 3, 3));
    EXPECT_FALSE(AcGeLineSeg2d(P(0, 0), P(1, 1)).intersectWith(AcGeLineSeg2d(P(2, 2), P(3, 3)), at));
}

// An end point on the other line (within the squared tolerance) but off the
// other segment, with no other contact: the pair is taken from the end-point
// candidates of segments apart, a point of each segment.
TEST(AcGeLineSeg2dTest, NearestPointsWhenOnlyAnOffSegmentEndTouchesTheLine) {
    const ZrTolerance coarse(0.1, 0.1, 0.1);
    const AcGeLineSeg2d a(P(-0.27, -1.47), P(1.05, 0.16)), b(P(0.87, -0.05), P(0.76, -0.23));
    ASSERT_TRUE(a.intersectWith(b, coarse));             // not separated by the side tests
    ASSERT_FALSE(b.IsPointOnSeg(a.endPoint(), coarse));  // the end on b's line lies off b
    P onB;
    const P onA = a.closestPointTo(b, onB, coarse);
    EXPECT_NEAR(a.distanceTo(onA), 0, 1e-12);
    EXPECT_NEAR(b.distanceTo(onB), 0, 1e-12);
    const double fourEnds = std::min(std::min(a.distanceTo(b.startPoint()), a.distanceTo(b.endPoint())),
                                     std::min(b.distanceTo(a.startPoint()), b.distanceTo(a.endPoint())));
    EXPECT_NEAR(onA.distanceTo(onB), fourEnds, 1e-12);
}

TEST(AcGeLineSeg2dTest, PlainMembers) {
    const AcGeLineSeg2d s(P(0, 0), P(2, 0));
    EXPECT_DOUBLE_EQ(s.GetTVal(P(-1, 0)), -0.5);
    EXPECT_DOUBLE_EQ(s.GetTVal(P(1, 0)), 0.5);
    // A zero-length segment gives 0 wherever the point lies, never NaN.
    const AcGeLineSeg2d point(P(3, 3), P(3, 3));
    EXPECT_EQ(point.GetTVal(P(3, 3)), 0.0);
    EXPECT_EQ(point.GetTVal(P(5, 1)), 0.0);
    EXPECT_TRUE(PointNear(s.evalPoint(1.5), 3, 0));
    EXPECT_DOUBLE_EQ(s.length(), 2);
    EXPECT_EQ(s.direction().x, 2);
    EXPECT_EQ(s.Mult(P(0, 1)), -2);  // left of the direction
    EXPECT_EQ(s.Mult(P(0, -1)), 2);
    EXPECT_EQ(s.GetCrvType(), kCrvLineSeg);
    EXPECT_TRUE(PointNear(s.midPoint(), 1, 0));
    EXPECT_TRUE(PointNear(s.GetAnyPoint(), 1, 0));

    const AcGeLineSeg2d fromVector(P(1, 1), AcGeVector2d(2, 3));
    EXPECT_TRUE(PointNear(fromVector.endPoint(), 3, 4));

    AcGeLineSeg2d f(s);
    EXPECT_TRUE(f.isEqualTo(s));
    f.Flip();
    EXPECT_FALSE(f.isEqualTo(s));
    EXPECT_TRUE(PointNear(f.startPoint(), 2, 0));

    const AcGeLineSeg2d moved = s.Transform(AcGeMatrix2d::rotation(curve_test::kPi / 2));
    EXPECT_TRUE(PointNear(moved.endPoint(), 0, 2));
    EXPECT_TRUE(PointNear(s.endPoint(), 2, 0));  // the original stays

    // Zero length: no direction, never parallel or collinear to it.
    const AcGeLineSeg2d dot(P(5, 5), P(5, 5));
    EXPECT_EQ(dot.direction().lengthSqrd(), 0);
    EXPECT_FALSE(s.isParallelTo(dot));
    EXPECT_FALSE(s.isColinearTo(dot));
    EXPECT_DOUBLE_EQ(dot.distanceTo(P(8, 9)), 5);
}

TEST(AcGeLineSeg2dTest, ParallelPerpendicularCollinear) {
    struct Case {
        P b0, b1;
        bool parallel, perpendicular, colinear;
    } cases[] = {
        {{0, 1}, {2, 1}, true, false, false}, {{2, 0}, {3, 0}, true, false, true},
        {{3, 0}, {2, 0}, true, false, true},  // opposite direction
        {{0, 0}, {0, 1}, false, true, false}, {{0, 0}, {1, 1}, false, false, false},
    };
    const AcGeLineSeg2d a(P(0, 0), P(1, 0));
    for (const Case& c : cases) {
        const AcGeLineSeg2d b(c.b0, c.b1);
        EXPECT_EQ(a.isParallelTo(b), c.parallel);
        EXPECT_EQ(a.isPerpendicularTo(b), c.perpendicular);
        EXPECT_EQ(a.isColinearTo(b), c.colinear);
    }
}

TEST(AcGeLineSeg2dTest, BoxCacheFollowsSetButNotFlip) {
    AcGeLineSeg2d s(P(3, 1), P(0, 2));
    ZrBoundBox2d b = s.GetBoundBox();
    EXPECT_EQ(b.minx, 0);
    EXPECT_EQ(b.maxx, 3);
    EXPECT_EQ(b.miny, 1);
    EXPECT_EQ(b.maxy, 2);
    s.set(P(-1, -1), AcGeVector2d(1, 5));
    b = s.GetBoundBox();
    EXPECT_EQ(b.minx, -1);
    EXPECT_EQ(b.maxy, 4);
    s.Flip();
    EXPECT_EQ(s.GetBoundBox().maxy, 4);

    // Assignment carries the cache; a copy and a clone answer the same box.
    AcGeLineSeg2d assigned;
    assigned = s;
    EXPECT_EQ(assigned.GetBoundBox().minx, -1);
    std::unique_ptr<ZrCurve2d> clone(s.Clone());
    EXPECT_EQ(clone->GetCrvType(), kCrvLineSeg);
    EXPECT_TRUE(PointNear(clone->startPoint(), s.startPoint().x, s.startPoint().y));
    EXPECT_EQ(clone->GetBoundBox().maxy, 4);
}

TEST(AcGeLineSeg2dTest, SamplingHandsOutBothEnds) {
    const AcGeLineSeg2d s(P(1, 2), P(3, 4));
    std::vector<P> buf(3, P(9, 9));
    s.GetSampleBuffer(buf, 0.00254);
    ASSERT_EQ(buf.size(), 5u);
    EXPECT_TRUE(PointNear(buf[3], 1, 2));
    EXPECT_TRUE(PointNear(buf[4], 3, 4));
    XYRecorder xy;
    s.GetSamplePointXY(xy, 1e-9);
    PointRecorder pr;
    s.getSamplePoints(pr, 10.0);
    for (const auto* pts : {&xy.pts, &pr.pts}) {
        ASSERT_EQ(pts->size(), 2u);
        EXPECT_TRUE(PointNear((*pts)[0], 1, 2));
        EXPECT_TRUE(PointNear((*pts)[1], 3, 4));
    }
}

// Segment-to-arc operations go through the arc, with the points swapped so
// that the segment's point comes first.
TEST(AcGeLineSeg2dTest, ArcOperationsNameTheSegmentPointFirst) {
    const AcGeLineSeg2d s(P(-2, 2), P(2, 2));
    const AcGeCircArc2d circle(P(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(s.distanceTo(circle), 1.0);
    P onArc;
    EXPECT_TRUE(PointNear(s.closestPointTo(circle, onArc), 0, 2));
    EXPECT_TRUE(PointNear(onArc, 0, 1));
    P onThis, onOther;
    EXPECT_DOUBLE_EQ(s.distanceToArc(circle, onThis, onOther), 1.0);
    EXPECT_TRUE(PointNear(onThis, 0, 2));
    EXPECT_TRUE(PointNear(onOther, 0, 1));
}

}  // namespace
