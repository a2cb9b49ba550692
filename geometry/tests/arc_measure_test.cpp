/*
 * Checks the crossings and clearances that arcs report against segments, other arcs and points.
 * Tables with hand-computed answers come first, then random pairs held against dense sampling,
 * then a data file of distances measured by another library. Along the way the different calls for
 * one measurement (crossing count, distance, nearest pair) are required to agree with each other.
 * The suite is parameterised, so each test runs once for each tolerance setting in the list named
 * at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrMath.h"
#include "geometry/tests/curve_test_util.h"

namespace {

using curve_test::kPi;
using curve_test::PointNear;
using P = AcGePoint2d;
using Arc = AcGeCircArc2d;
using Seg = AcGeLineSeg2d;

// The two arcs most tables build on. kUpper runs counter-clockwise from its start (1, 0) over (0,
// 1) to its end (-1, 0); expectations that name a start or an end rely on that direction.
const Arc kUnit(P(0, 0), 1.0);
const Arc kUpper(P(0, 0), 1, 0, kPi, true);

// Adds nothing to the shared fixture; the type of its own gives these tests their suite name.
class ArcMeasure : public curve_test::UnderGlobalTol {};

// Two expected points are listed in the order the segment reaches them, not in the arc's order:
// the slanted segment from (0, -2) to (4, 2) meets the circle of radius 2 about (1, 1) at (1, -1)
// and then at (3, 1). Crossings of the full circle that miss the arc do not count: the line x = 0
// cuts the circle at (0, -1) and (0, 1), but kUpper holds only the second.
TEST_P(ArcMeasure, SegmentCrossings) {
    struct Case {
        const char* what;
        Arc arc;
        Seg seg;
        int count;
        P p1, p2;
    } cases[] = {
        {"tangent", kUnit, Seg(P(-2, 1), P(2, 1)), 1, {0, 1}, {}},
        {"through both ends", kUpper, Seg(P(-2, 0), P(2, 0)), 2, {-1, 0}, {1, 0}},
        {"through the circle", kUnit, Seg(P(-2, 0), P(2, 0)), 2, {-1, 0}, {1, 0}},
        {"from inside", kUnit, Seg(P(0, 0), P(2, 0)), 1, {1, 0}, {}},
        {"one crossing on the arc", kUpper, Seg(P(0, -2), P(0, 2)), 1, {0, 1}, {}},
        {"ending at the arc's start", kUpper, Seg(P(0, 0), P(1, 0)), 1, {1, 0}, {}},
        {"slanted", Arc(P(1, 1), 2), Seg(P(0, -2), P(4, 2)), 2, {1, -1}, {3, 1}},
        {"crosses the circle off the arc", Arc(P(0, 0), 1, kPi, 0, true), Seg(P(-2, 0.5), P(2, 0.5)), 0, {}, {}},
        {"outside", kUnit, Seg(P(-2, 3), P(2, 3)), 0, {}, {}},
        {"inside", kUnit, Seg(P(-0.5, 0), P(0.5, 0)), 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = -1;
        // Start values that no case expects, so a count or point the call fails to write shows up
        // as a mismatch.
        P p1(99, 99), p2(99, 99);
        EXPECT_EQ(c.arc.intersectWith(c.seg, count, p1, p2), c.count > 0);
        // An assertion that ends the test, because the count decides which points may be compared
        // below.
        ASSERT_EQ(count, c.count);
        if (count >= 1) {
            EXPECT_TRUE(PointNear(p1, c.p1.x, c.p1.y, 1e-12));
        }
        if (count == 2) {
            EXPECT_TRUE(PointNear(p2, c.p2.x, c.p2.y, 1e-12));
        }
        // The distance has to be exactly 0 when there is a crossing and non-zero otherwise, so
        // both calls must draw the line between touching and apart at the same place.
        EXPECT_EQ(c.arc.distanceTo(c.seg) == 0.0, c.count > 0);
    }
    // Crossings at the arc's ends are reported as the exact end points.
    int count;
    P p1, p2;
    // The segment runs from left to right and so meets the arc's end (-1, 0) first, which makes p1
    // the end point and p2 the start point. The comparisons carry no tolerance: a crossing
    // recomputed from the line, off by one rounding step, would fail.
    ASSERT_TRUE(kUpper.intersectWith(Seg(P(-2, 0), P(2, 0)), count, p1, p2));
    EXPECT_EQ(p1.x, kUpper.endPoint().x);
    EXPECT_EQ(p1.y, kUpper.endPoint().y);
    EXPECT_EQ(p2.x, kUpper.startPoint().x);
    EXPECT_EQ(p2.y, kUpper.startPoint().y);
}

TEST_P(ArcMeasure, TangencyAtTheToleranceEdges) {
    // Each object is placed half of e and then twice e away from exact contact. The first gap must
    // count as one touching point, the second as none. For the circles the gap lies in the centre
    // distance: 2 + 2e less the two radii of 1 leaves 2e, which is also the distance expected at
    // the end.
    const double e = E();
    int count;
    P p1, p2;
    EXPECT_TRUE(kUnit.intersectWith(Seg(P(-2, 1 + 0.5 * e), P(2, 1 + 0.5 * e)), count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(PointNear(p1, 0, 1, e));
    EXPECT_FALSE(kUnit.intersectWith(Seg(P(-2, 1 + 2 * e), P(2, 1 + 2 * e)), count, p1, p2));
    EXPECT_EQ(count, 0);

    const Arc near(P(2 + 0.5 * e, 0), 1.0), far(P(2 + 2 * e, 0), 1.0);
    EXPECT_TRUE(kUnit.intersectWith(near, count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(PointNear(p1, 1, 0, e));
    EXPECT_FALSE(kUnit.intersectWith(far, count, p1, p2));
    std::bitset<7> which;
    // The overload with the bit report has to decide about contact just as the plain one does.
    EXPECT_TRUE(kUnit.intersectWith(near, count, which, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(kUnit.intersectWith(far, count, which, p1, p2));
    EXPECT_NEAR(kUnit.distanceTo(far), 2 * e, 1e-15);
}

TEST_P(ArcMeasure, ArcCrossings) {
    // Unit circles about (0, 0) and (1, 0) meet at x = 0.5, where y is plus or minus sqrt(1 -
    // 0.25), about 0.866. The table expects the upper point first; with kUpper in place of the
    // full circle only that one remains.
    const double s3 = std::sqrt(3.0) / 2;
    struct Case {
        const char* what;
        Arc a, b;
        int count;
        P p1, p2;
    } cases[] = {
        {"equal circles", kUnit, kUnit, 3, {}, {}},
        {"inner tangency", kUnit, Arc(P(1, 0), 2.0), 1, {-1, 0}, {}},
        {"inner tangency, asked from the larger", Arc(P(1, 0), 2.0), kUnit, 1, {-1, 0}, {}},
        {"outer tangency", kUnit, Arc(P(2, 0), 1.0), 1, {1, 0}, {}},
        {"two crossings", kUnit, Arc(P(1, 0), 1.0), 2, {0.5, s3}, {0.5, -s3}},
        {"one crossing on the arcs", kUpper, Arc(P(1, 0), 1.0), 1, {0.5, s3}, {}},
        {"crossing off the arcs", Arc(P(0, 0), 1, kPi, 0, true), Arc(P(1, 0), 1, 0, kPi, true), 0, {}, {}},
        {"apart", kUnit, Arc(P(3, 0), 1.0), 0, {}, {}},
        {"nested apart", kUnit, Arc(P(0, 0.5), 3.0), 0, {}, {}},
        {"tangent off the arcs", kUpper, Arc(P(0, -2), 1.0), 0, {}, {}},
        // One circle:
        {"meeting at one end", Arc(P(0, 0), 1, 0, kPi / 2, true), Arc(P(0, 0), 1, kPi / 2, kPi, true), 1, {0, 1}, {}},
        {"meeting at one start",
         Arc(P(0, 0), 1, 0, kPi / 2, true),
         Arc(P(0, 0), 1, 0, 3 * kPi / 2, false),
         1,
         {1, 0},
         {}},
        {"the same arc", kUpper, kUpper, 3, {}, {}},
        {"the same arc reversed", kUpper, Arc(P(0, 0), 1, kPi, 0, false), 3, {}, {}},
        {"complementary halves", kUpper, Arc(P(0, 0), 1, 0, kPi, false), 2, {1, 0}, {-1, 0}},
        {"complementary halves, crosswise", kUpper, Arc(P(0, 0), 1, kPi, 0, true), 2, {1, 0}, {-1, 0}},
        {"overlapping", kUpper, Arc(P(0, 0), 1, kPi / 2, 3 * kPi / 2, true), 3, {}, {}},
        {"inside the other", Arc(P(0, 0), 1, kPi / 4, kPi / 2, true), kUpper, 3, {}, {}},
        {"disjoint on one circle", Arc(P(0, 0), 1, 0, kPi / 4, true), Arc(P(0, 0), 1, kPi / 2, kPi, true), 0, {}, {}},
    };
    // In this table a count of 3 stands for arcs that share a whole stretch of one circle, as
    // equal circles or overlapping halves do. There is no single crossing to name then, so the
    // points are compared for counts 1 and 2 only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = -1;
        P p1(99, 99), p2(99, 99);
        EXPECT_EQ(c.a.intersectWith(c.b, count, p1, p2), c.count > 0);
        ASSERT_EQ(count, c.count);
        if (count == 1 || count == 2) {
            EXPECT_TRUE(PointNear(p1, c.p1.x, c.p1.y, 1e-12));
        }
        if (count == 2) {
            EXPECT_TRUE(PointNear(p2, c.p2.x, c.p2.y, 1e-12));
        }
        EXPECT_EQ(c.a.distanceTo(c.b) == 0.0, c.count > 0);
    }
    // The end angles 0 and 2 pi name one point: these arcs meet only there.
    Arc wrap(P(0, 0), 1, 0, 0, true);
    // Turns the arc into the fourth quadrant, ending at angle 2 pi, while the other arc starts at
    // angle 0. Both angles give (1, 0), but a comparison of the bare numbers would find them a
    // full turn apart and miss the contact.
    wrap.setAngles(3 * kPi / 2, 2 * kPi);
    int count;
    P p1, p2;
    ASSERT_TRUE(Arc(P(0, 0), 1, 0, kPi / 2, true).intersectWith(wrap, count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(PointNear(p1, 1, 0));
}

// This overload says more about arcs on one circle. For one shared stretch with bits set, the two
// points are the ends of that stretch: kUpper and the arc from pi / 2 to 3 pi / 2 share the
// quarter from (0, 1) to (-1, 0). A count of 4 means two separate stretches: the arcs from 0 to 3
// pi / 2 and from pi round to pi / 2 share the first and the third quadrant.
TEST_P(ArcMeasure, ArcCrossingsWithEndPointReport) {
    struct Case {
        const char* what;
        Arc a, b;
        int count;
        P p1, p2;
        unsigned long bits;
    } cases[] = {
        {"touching at one end",
         Arc(P(0, 0), 1, 0, kPi / 2, true),
         Arc(P(0, 0), 1, kPi / 2, kPi, true),
         1,
         {0, 1},
         {},
         1},
        {"one shared stretch", kUpper, Arc(P(0, 0), 1, kPi / 2, 3 * kPi / 2, true), 3, {0, 1}, {-1, 0}, 1 | 1 << 6},
        {"two shared stretches",
         Arc(P(0, 0), 1, 0, 3 * kPi / 2, true),
         Arc(P(0, 0), 1, kPi, kPi / 2, true),
         4,
         {},
         {},
         0},
        {"inside the other",
         Arc(P(0, 0), 1, kPi / 4, kPi / 2, true),
         kUpper,
         3,
         {std::cos(kPi / 4), std::sin(kPi / 4)},
         {0, 1},
         1 << 2 | 1 << 6},
        {"other inside",
         kUpper,
         Arc(P(0, 0), 1, kPi / 4, kPi / 2, true),
         3,
         {std::cos(kPi / 4), std::sin(kPi / 4)},
         {0, 1},
         1 << 0 | 1 << 4},
        {"with a full circle", kUpper, kUnit, 3, {}, {}, 0},
        {"the same arc", kUpper, kUpper, 3, {}, {}, 0},
        {"complementary halves", kUpper, Arc(P(0, 0), 1, 0, kPi, false), 2, {1, 0}, {-1, 0}, 0},
        {"disjoint on one circle",
         Arc(P(0, 0), 1, 0, kPi / 4, true),
         Arc(P(0, 0), 1, kPi / 2, kPi, true),
         0,
         {},
         {},
         0},
        {"tangent at this start", Arc(P(0, 0), 1, 0, kPi / 2, true), Arc(P(2, 0), 1.0), 1, {1, 0}, {}, 0},
        {"tangent inside the arcs",
         Arc(P(0, 0), 1, -kPi / 4, kPi / 4, true),
         Arc(P(2, 0), 1, 3 * kPi / 4, 5 * kPi / 4, true),
         1,
         {1, 0},
         {},
         0},
        {"tangent off the arcs", kUpper, Arc(P(0, -2), 1.0), 0, {}, {}, 0},
        {"crossing", kUnit, Arc(P(1, 0), 1.0), 2, {0.5, std::sqrt(3.0) / 2}, {0.5, -std::sqrt(3.0) / 2}, 0},
        {"apart", kUnit, Arc(P(3, 0), 1.0), 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = -1;
        std::bitset<7> which;
        // All bits are set beforehand, so the cases that expect 0 also prove that the call clears
        // what the caller left in the set.
        which.set();
        P p1(99, 99), p2(99, 99);
        EXPECT_EQ(c.a.intersectWith(c.b, count, which, p1, p2), c.count > 0);
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(which.to_ulong(), c.bits);
        const bool points = count == 1 || count == 2 || c.bits != 0;  // a plain 3 or 4 has none
        if (points) {
            EXPECT_TRUE(PointNear(p1, c.p1.x, c.p1.y, 1e-12));
        }
        // A single touching point can come with a bit set as well, and then p2 has no expected
        // value.
        if (points && count != 1) {
            EXPECT_TRUE(PointNear(p2, c.p2.x, c.p2.y, 1e-12));
        }
    }
}

// A point whose direction from the centre falls within the arc is measured along the radius: (0,
// 0.5) lies 0.5 from the centre, so 1 - 0.5 = 0.5 remains. Otherwise the nearer end decides: from
// (0.5, -1) the end (1, 0) is sqrt(0.25 + 1), about 1.12, away and (-1, 0) about 1.80.
TEST_P(ArcMeasure, PointDistances) {
    struct Case {
        Arc arc;
        P p;
        double dist;
        P nearest;
    } cases[] = {
        {kUnit, {0, 0}, 1, {std::sqrt(0.5), std::sqrt(0.5)}},  // the centre: radius, any direction
        {Arc(P(1, 1), 2, 0.3, 1.2, true), {1, 1}, 2, {1 + 2 * std::cos(1.2), 1 + 2 * std::sin(1.2)}},  // E1 on a tie
        {kUpper, {0, 2}, 1, {0, 1}},
        {kUpper, {0, 0.5}, 0.5, {0, 1}},
        {kUpper, {0, -1}, std::sqrt(2.0), {-1, 0}},  // on the circle off the arc: the nearer end (E1 on a tie)
        {kUpper, {0.5, -1}, std::sqrt(1.25), {1, 0}},
        {kUnit, {3, 0}, 2, {1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.arc.distanceTo(c.p), c.dist, 1e-12);
        const P n = c.arc.closestPointTo(c.p);
        EXPECT_TRUE(PointNear(n, c.nearest.x, c.nearest.y));
        // The returned point must itself lie at the reported distance, which ties the two calls
        // together.
        EXPECT_NEAR(n.distanceTo(c.p), c.dist, 1e-12);
    }
}

// Distance, nearest pair and distanceToSeg agree; the pair lies on the two
// curves with the arc's point first.
void ExpectSegmentMeasure(const Arc& arc, const Seg& seg, double dist, P onArc, P onSeg) {
    // The distance is asked from both curves, since each class has its own entry point for the
    // same measurement.
    EXPECT_NEAR(arc.distanceTo(seg), dist, 1e-12);
    EXPECT_NEAR(seg.distanceTo(arc), dist, 1e-12);
    P os;
    const P oa = arc.closestPointTo(seg, os);
    EXPECT_TRUE(PointNear(oa, onArc.x, onArc.y));
    EXPECT_TRUE(PointNear(os, onSeg.x, onSeg.y));
    P t, o;
    EXPECT_NEAR(arc.distanceToSeg(seg, t, o), dist, 1e-12);
    EXPECT_TRUE(PointNear(t, onArc.x, onArc.y));
    EXPECT_TRUE(PointNear(o, onSeg.x, onSeg.y));
}

TEST_P(ArcMeasure, SegmentDistances) {
    ExpectSegmentMeasure(kUnit, Seg(P(-2, 2), P(2, 2)), 1, P(0, 1), P(0, 2));
    // Outside the circle, nearest point off the arc: from the arc's ends.
    ExpectSegmentMeasure(kUpper, Seg(P(-2, -2), P(2, -2)), 2, P(1, 0), P(1, -2));
    // The arc's end (-1, 0) stands straight above the segment at distance 1, while its start (1,
    // 0) is about 1.12 from the segment's right end, so the end wins.
    ExpectSegmentMeasure(kUpper, Seg(P(-3, -1), P(0.5, -1)), 1, P(-1, 0), P(-1, -1));
    // Crossing.
    ExpectSegmentMeasure(kUpper, Seg(P(0, 0), P(0, 2)), 0, P(0, 1), P(0, 1));
    // Slanted crossings: the crossing point computed on the line is taken as
    // on the segment, though it misses the squared-tolerance side test.
    for (int k = 1; k < 40; ++k) {
        // The point at lies on the upper half of a circle of radius 3 about (0, 1), and the
        // segment runs from 1.37 before it to 0.61 past it, so they always meet there. The angle
        // between segment and radius grows from 0.75 to 2.65 and passes close to pi / 2 on the
        // way, which brings in grazing crossings as well as steep ones.
        const double th = k * kPi / 40, dir = th + 0.7 + 0.05 * k;
        const P at(3 * std::cos(th), 1 + 3 * std::sin(th));
        const AcGeVector2d u(std::cos(dir), std::sin(dir));
        const Seg seg(at - u * 1.37, at + u * 0.61);
        const Arc arc(P(0, 1), 3, 0, kPi, true);
        P t, o;
        EXPECT_EQ(arc.distanceTo(seg), 0.0) << k;
        EXPECT_LT(arc.distanceToSeg(seg, t, o), 1e-12) << k;
        EXPECT_TRUE(PointNear(t, o.x, o.y, 1e-12));
    }
    // Inside the circle: radially from the segment's ends.
    ExpectSegmentMeasure(kUnit, Seg(P(-0.5, 0), P(0.5, 0)), 0.5, P(-1, 0), P(-0.5, 0));
    // The right end (0.25, 0.6) lies 0.65 from the centre, leaving 0.35 to the circle; the left
    // end lies about 0.56 from it and leaves 0.44. The nearest arc point is the right end pushed
    // outwards to radius 1, hence the division by w.
    const double w = std::hypot(0.25, 0.6);
    ExpectSegmentMeasure(kUpper, Seg(P(-0.5, 0.25), P(0.25, 0.6)), 1 - w, P(0.25 / w, 0.6 / w), P(0.25, 0.6));
    // Starting outside on the arc's range, crossing the circle off the arc:
    // measured against the arc's start, never negative.
    const Seg slant(P(2, 0.1), P(0, -0.5));
    // The segment drops below y = 0 at x = 1.67, still outside the circle, and enters the circle
    // in the lower half, where kUpper has no points. What counts is therefore the perpendicular
    // from (1, 0), about 0.19 long.
    const double d = slant.distanceTo(P(1, 0));
    EXPECT_GT(d, 0.1);
    EXPECT_NEAR(kUpper.distanceTo(slant), d, 1e-12);
    P os;
    EXPECT_TRUE(PointNear(kUpper.closestPointTo(slant, os), 1, 0));
    EXPECT_NEAR(os.distanceTo(P(1, 0)), d, 1e-12);
}

// Facing circles leave the centre distance less both radii: 3 - 1 - 1 = 1. Nested ones leave the
// larger radius less the offset and the smaller radius: 3 - 0.5 - 1 = 1.5. Apart on one circle,
// the gap is the straight chord between the nearest ends, 2 sin(pi / 8) or about 0.77, not the way
// along the circle. In the last case many pairs are 1 apart, because each arc ends at the other's
// centre; the table fixes which pair is returned.
TEST_P(ArcMeasure, ArcDistances) {
    struct Case {
        const char* what;
        Arc a, b;
        double dist;
        P onA, onB;
    } cases[] = {
        {"apart, facing", kUnit, Arc(P(3, 0), 1.0), 1, {1, 0}, {2, 0}},
        {"nested", Arc(P(0, 0), 3.0), Arc(P(0.5, 0), 1.0), 1.5, {3, 0}, {1.5, 0}},
        {"nested, asked from the inner", Arc(P(0.5, 0), 1.0), Arc(P(0, 0), 3.0), 1.5, {1.5, 0}, {3, 0}},
        {"one circle, apart",
         Arc(P(0, 0), 1, 0, kPi / 4, true),
         Arc(P(0, 0), 1, kPi / 2, 3 * kPi / 4, true),
         2 * std::sin(kPi / 8),
         {std::cos(kPi / 4), std::sin(kPi / 4)},
         {0, 1}},
        {"one circle, overlapping", kUpper, Arc(P(0, 0), 1, kPi / 2, 3 * kPi / 2, true), 0, {0, 1}, {0, 1}},
        {"crossing", kUnit, Arc(P(1, 0), 1.0), 0, {0.5, std::sqrt(3.0) / 2}, {0.5, std::sqrt(3.0) / 2}},
        {"circles cross, arcs do not", Arc(P(0, 0), 1, kPi, 0, true), Arc(P(1, 0), 1, 0, kPi, true), 1, {1, 0}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.a.distanceTo(c.b), c.dist, 1e-12);
        P onB;
        const P onA = c.a.closestPointTo(c.b, onB);
        P t, o;
        EXPECT_NEAR(c.a.distanceToArc(c.b, t, o), c.dist, 1e-12);
        EXPECT_TRUE(PointNear(onA, c.onA.x, c.onA.y));
        EXPECT_TRUE(PointNear(onB, c.onB.x, c.onB.y));
        EXPECT_TRUE(PointNear(t, c.onA.x, c.onA.y));
    }
}

// Only one arc faces the other circle, or the nested gap's direction is not
// on both arcs: the clearance is set by an end point, and measuring from
// the facing circle's nearest point to the other's ends would overstate it.
TEST_P(ArcMeasure, ArcDistanceWhereOnlyOneArcFaces) {
    // Worked for the first case: the second arc is the right half about (3, 0), with ends (3, 1)
    // and (3, -1). The end (3, 1) is sqrt(10) from the origin, so the clearance is sqrt(10) - 1,
    // about 2.16. Measured from (1, 0), the circle's point towards the other centre, the same end
    // is sqrt(5), about 2.24, away.
    struct Case {
        const char* what;
        Arc a, b;
        double dist;     // the true clearance
        double overEnd;  // what the facing-point rule would give
    } cases[] = {
        {"apart, only this faces", kUnit, Arc(P(3, 0), 1, 3 * kPi / 2, kPi / 2, true), std::sqrt(10.0) - 1,
         std::sqrt(5.0)},
        {"apart, only the other faces", Arc(P(3, 0), 1, 3 * kPi / 2, kPi / 2, true), kUnit, std::sqrt(10.0) - 1,
         std::sqrt(5.0)},
        {"nested, only the larger faces", Arc(P(0, 0), 5.0), Arc(P(2, 0), 1, kPi / 2, 3 * kPi / 2, true),
         5 - std::sqrt(5.0), std::sqrt(10.0)},
        {"nested, only the smaller faces", Arc(P(0, 0), 5, kPi / 2, 3 * kPi / 2, true), Arc(P(2, 0), 1.0),
         std::sqrt(29.0) - 1, std::sqrt(34.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the table itself: a case where both rules gave the same number could not tell
        // them apart.
        ASSERT_LT(c.dist, c.overEnd);
        EXPECT_NEAR(c.a.distanceTo(c.b), c.dist, 1e-12);
        P t, o;
        EXPECT_NEAR(c.a.distanceToArc(c.b, t, o), c.dist, 1e-12);
        // The pair is checked by what it must satisfy rather than by coordinates, because the ends
        // lie symmetrically about the x axis and either of them is a correct answer.
        EXPECT_NEAR(t.distanceTo(o), c.dist, 1e-12);
        EXPECT_NEAR(c.a.distanceTo(t), 0, 1e-12);
        EXPECT_NEAR(c.b.distanceTo(o), 0, 1e-12);
    }
}

// Random arcs in board sizes.
Arc RandomArc(std::mt19937& rng, P centre) {
    std::uniform_real_distribution<double> u(0, 1);
    // The radius is spread evenly over its logarithm between 0.05 and 50, so small arcs come up as
    // often as large ones: the middle draw 0.5 gives about 1.58, where an even spread would give
    // about 25.
    const double r = std::exp(std::log(0.05) + u(rng) * (std::log(50.0) - std::log(0.05)));
    // About one arc in ten is a full circle, which has no ends to fall back on.
    if (u(rng) < 0.1) return Arc(centre, r);
    // The sweep keeps 0.02 away from both zero and a full turn, so no arc shrinks to a point or
    // closes into a circle by chance.
    const double start = u(rng) * 2 * kPi, sweep = 0.02 + u(rng) * (2 * kPi - 0.04);
    const bool ccw = u(rng) < 0.5;
    return Arc(centre, r, start, ccw ? start + sweep : start - sweep, ccw);
}

// An upper bound of the clearance from dense samples of the first arc, each
// measured exactly to the other object, and the spacing of those samples.
template <class Other>
double SampledClearance(const Arc& a, const Other& other, double& spacing) {
    std::vector<P> pts;
    a.getSamplePoints(pts, 3000);
    // 3000 points from one end to the other leave 2999 gaps.
    spacing = a.GetArcLength() / 2999;
    double best = HUGE_VAL;
    for (const P& p : pts) best = std::min(best, other.distanceTo(p, ZrGeoLib::g_tol));
    return best;
}

// Against dense sampling: never more than a sampled pair's distance (an
// overstated clearance passes copper that is too close), never less than it
// by more than the sampling step; the two arc forms agree.
TEST_P(ArcMeasure, RandomPairsAgainstSampling) {
    // The seed is fixed and the generator is local, so a failing index can be run again and each
    // tolerance setting sees the same pairs.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    // Under the job tolerance arcs count 1e-5 rad longer and contact within
    // 2.54e-4 mm as touching.
    const double slack = 2 * E() + 50 * V();
    for (int i = 0; i < 300; ++i) {
        const Arc a = RandomArc(rng, P(0, 0));
        // The second centre is placed 2 * reach away, between 0.4 and 2.4 radii of the first arc,
        // a range that mixes nested, crossing and separate pairs.
        const double reach = a.radius() * (0.2 + u(rng));
        const double phi = u(rng) * 2 * kPi;
        const Arc b = RandomArc(rng, P(reach * 2 * std::cos(phi), reach * 2 * std::sin(phi)));
        double s1, s2;
        // Both arcs are sampled in turn. Each result is a distance between real points of the two,
        // so the smaller one is still no less than the true clearance.
        const double sampled = std::min(SampledClearance(a, b, s1), SampledClearance(b, a, s2));
        const double d = a.distanceTo(b);
        P t, o;
        const double dArc = a.distanceToArc(b, t, o);
        EXPECT_LE(d, sampled + 1e-9) << i;
        // The true nearest point lies at most half a step from some sample, and moving a point by
        // that much changes its distance by no more than that. On a full circle of radius 50 the
        // step is about 0.105, so the sampled value may exceed the clearance by about 0.052.
        EXPECT_GE(d, sampled - std::max(s1, s2) / 2 - slack) << i;
        // When d is 0 the pair may still show the small gap that was accepted as contact, so the
        // slack is granted only then.
        EXPECT_NEAR(d, dArc, 1e-12 + (d == 0 ? slack : 0)) << i;
        EXPECT_NEAR(a.distanceTo(t), 0, 1e-9 + slack) << i;
        EXPECT_NEAR(b.distanceTo(o), 0, 1e-9 + slack) << i;

        // The segment starts at the second arc's centre and is up to three radii of the first arc
        // long, in a random direction. The checks follow the pattern above, but only the arc is
        // sampled, as the segment is measured exactly.
        const P p0(reach * 2 * std::cos(phi), reach * 2 * std::sin(phi));
        const double len = a.radius() * 3 * u(rng), dir = u(rng) * 2 * kPi;
        const Seg seg(p0, P(p0.x + len * std::cos(dir), p0.y + len * std::sin(dir)));
        double s;
        const double sampledSeg = SampledClearance(a, seg, s);
        const double ds = a.distanceTo(seg);
        EXPECT_GE(ds, 0) << i;
        EXPECT_LE(ds, sampledSeg + 1e-9) << i;
        EXPECT_GE(ds, sampledSeg - s / 2 - slack) << i;
        P os, oa;
        EXPECT_NEAR(a.distanceToSeg(seg, oa, os), ds, 1e-9 + (ds == 0 ? slack : 0)) << i;
        EXPECT_NEAR(a.distanceTo(oa), 0, 1e-9 + slack) << i;
        EXPECT_NEAR(seg.distanceTo(os), 0, 1e-9) << i;
    }
}

// Random pairs that do not meet: both arc-to-arc forms give one clearance.
TEST_P(ArcMeasure, ArcDistanceFormsAgreeOnPairsApart) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    int apart = 0;
    for (int i = 0; i < 2000; ++i) {
        const Arc a = RandomArc(rng, P(0, 0));
        const double phi = u(rng) * 2 * kPi, reach = 2 * a.radius() * u(rng);
        const Arc b = RandomArc(rng, P(reach * std::cos(phi), reach * std::sin(phi)));
        int count;
        P p1, p2;
        // Pairs that touch are left out: there one form may return 0 and the other a gap within
        // the tolerance, while pairs apart must agree to 1e-12.
        if (a.intersectWith(b, count, p1, p2)) continue;
        ++apart;
        P t, o;
        EXPECT_NEAR(a.distanceTo(b), a.distanceToArc(b, t, o), 1e-12) << i;
    }
    // Guards the test against passing on too few comparisons: more than half of the 2000 pairs
    // must have got past the skip.
    EXPECT_GT(apart, 1000);
}

// Clearances measured independently by GEOS on arcs flattened to 1e-5 mm
// (see data/gen_arc_clearance.py).
TEST_P(ArcMeasure, AgreesWithGeos) {
    std::ifstream in(std::string(PELLORA_SOURCE_DIR) + "/geometry/tests/data/arc_clearance.csv");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0, hits = 0;
    // Reads one arc from seven values starting at i: centre x and y, radius, start and end angle,
    // a counter-clockwise flag and a full-circle flag. When the last is set, the angles and the
    // direction are ignored.
    auto arcFrom = [](const std::vector<double>& v, size_t i) {
        if (v[i + 6] != 0) return Arc(P(v[i], v[i + 1]), v[i + 2]);
        Arc a(P(v[i], v[i + 1]), v[i + 2], v[i + 3], v[i + 4], v[i + 5] != 0);
        a.setAngles(v[i + 3], v[i + 4]);  // exactly the generator's angles
        return a;
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The row starts with a one-letter kind and a separator; the numbers begin at the third
        // character.
        std::istringstream ss(line.substr(2));
        ss.imbue(std::locale::classic());
        std::vector<double> v;
        for (std::string f; std::getline(ss, f, ',');) v.push_back(std::stod(f));
        const Arc a = arcFrom(v, 0);
        double d, dPair;
        P t, o;
        if (line[0] == 'S') {
            // Seven values for the arc, four for the segment, then the expected distance and the
            // hit flag make 13. A row with two arcs has 7 + 7 + 2 = 16.
            ASSERT_EQ(v.size(), 13u);
            const Seg seg(P(v[7], v[8]), P(v[9], v[10]));
            d = a.distanceTo(seg);
            dPair = a.distanceToSeg(seg, t, o);
        } else {
            ASSERT_EQ(v.size(), 16u);
            const Arc b = arcFrom(v, 7);
            d = a.distanceTo(b);
            dPair = a.distanceToArc(b, t, o);
        }
        const double geos = v[v.size() - 2];
        const bool hit = v.back() != 0;
        ++rows;
        SCOPED_TRACE(line);
        if (hit) {
            ++hits;
            EXPECT_EQ(d, 0.0);
            // The nearest pair treats a dip into the circle by less than
            // EqualPoint as touching from outside.
            EXPECT_LE(dPair, std::max(1e-9, E()));
        } else {
            // The reference distances come from arcs replaced by chords, which can put each arc
            // off by 1e-5, so the limit is set well above the error of two arcs together.
            EXPECT_NEAR(d, geos, 1e-4);
            EXPECT_NEAR(dPair, geos, 1e-4);
        }
    }
    // A shortened or empty data file would otherwise pass, since the loop would have little or
    // nothing to compare; the second limit asks the same for rows that touch.
    EXPECT_GE(rows, 600);
    EXPECT_GT(hits, 50);
}

// Supplies the tolerance settings. Without it the tests above would have no parameter and their
// bodies would not run.
INSTANTIATE_TEST_SUITE_P(GlobalTol, ArcMeasure, ::testing::ValuesIn(curve_test::kGlobalTols), curve_test::TolName);

}  // namespace
