/*
 * Checks DistanceTo between pairs of segments, arcs, circles, quadrilaterals, surfaces and loop
 * vertices. The first tests place shapes so that the clearance can be worked out by hand, and call
 * through a helper that presets both result points, so a point left unwritten can be told from a
 * written one. The later part builds a set of separated fixtures, samples the boundary of each one
 * densely, and compares every pair with the smallest point distance from those samples. Shapes
 * made on the heap are released rather than deleted, and vertices live and die with the loop that
 * holds them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geo_test_util.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrCompositeCurve2d.h"

using namespace geo_test;

namespace {

// A quadrilateral on the heap, owned by the caller.
ZrGeoQuad* NewQuad(std::initializer_list<AcGePoint2d> corners) {
    // Neighbouring corners in the list become the sides, so they have to be given in order around
    // the outline.
    ZrGeoQuad* q = ZrGeoQuad::Create();
    q->m_points.assign(corners);
    return q;
}

// A rectangle of half sides a and b about c, turned by angle.
ZrGeoQuad* TurnedQuad(AcGePoint2d c, double a, double b, double angle) {
    // The corners go counter-clockwise from the lower left before turning. The turn is about c
    // itself, so the centre stays in place. The angle is in radians.
    ZrGeoQuad* q = ZrGeoQuad::Create();
    const AcGeMatrix2d m = AcGeMatrix2d::rotation(angle, c);
    for (AcGePoint2d p : {AcGePoint2d(c.x - a, c.y - b), AcGePoint2d(c.x + a, c.y - b), AcGePoint2d(c.x + a, c.y + b),
                          AcGePoint2d(c.x - a, c.y + b)})
        q->m_points.push_back(p.Transform(m));
    return q;
}

// The point at distance r from c in the given direction. The angle is in degrees here, unlike the
// radians of TurnedQuad.
AcGePoint2d Polar(AcGePoint2d c, double r, double deg) {
    const double a = deg * kPi / 180;
    return AcGePoint2d(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

// Presetting both points lets a caller check that DistanceTo left them alone. The first point
// belongs to a and the second to b, so exchanging the shapes exchanges the points.
double Measure(ZrGeo* a, ZrGeo* b, AcGePoint2d& p1, AcGePoint2d& p2) {
    p1 = p2 = Sentinel();
    return a->DistanceTo(b, p1, p2);
}

// ---- The cases that matter one by one ----

TEST(ZrGeoDistanceTest, ParallelAndCrossingStrokes) {
    // The last argument is half the stroke width. The centre lines are 1 apart, which leaves 1 -
    // 0.1 - 0.1 = 0.8 between the edges at y 0.1 and y 0.9.
    ZrGeoSeg a(AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.1);
    ZrGeoSeg far(AcGePoint2d(2, 1), AcGePoint2d(8, 1), 0.1);
    AcGePoint2d p1, p2;
    EXPECT_NEAR(Measure(&a, &far, p1, p2), 0.8, 1e-12);
    EXPECT_NEAR(p1.y, 0.1, 1e-12);
    EXPECT_NEAR(p2.y, 0.9, 1e-12);
    // Anywhere along the shared stretch from x 2 to 8 is equally near, so the test asks for the
    // same x on both points and not for a particular one.
    EXPECT_NEAR(p1.x, p2.x, 1e-12);
    EXPECT_GE(p1.x, 2);
    EXPECT_LE(p1.x, 8);

    // The centre lines are 0.2 apart, exactly the two half widths together, so the edges meet at y
    // 0.1 and the result has to be a plain 0.
    ZrGeoSeg touching(AcGePoint2d(2, 0.2), AcGePoint2d(8, 0.2), 0.1);
    EXPECT_EQ(Measure(&a, &touching, p1, p2), 0);
    EXPECT_TRUE(SamePoint(p1, p2));
    EXPECT_NEAR(p1.y, 0.1, 1e-12);

    // The centre lines cross at (1, 1), and that crossing is reported for both strokes.
    ZrGeoSeg up(AcGePoint2d(0, 0), AcGePoint2d(2, 2), 0.1);
    ZrGeoSeg down(AcGePoint2d(0, 2), AcGePoint2d(2, 0), 0.1);
    EXPECT_EQ(Measure(&up, &down, p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1, 1));
    EXPECT_TRUE(PointNear(p2, 1, 1));
}

TEST(ZrGeoDistanceTest, SegmentToCircle) {
    ZrGeoCircle c(AcGePoint2d(0, 0), 0.5);
    // The centre line passes 0.7 above the centre: 0.7 - 0.5 - 0.1 = 0.1. The stroke's lower edge
    // is at 0.6 and the top of the circle at 0.5.
    ZrGeoSeg apart(AcGePoint2d(-2, 0.7), AcGePoint2d(2, 0.7), 0.1);
    AcGePoint2d p1, p2;
    EXPECT_NEAR(Measure(&apart, &c, p1, p2), 0.1, 1e-12);
    EXPECT_TRUE(PointNear(p1, 0, 0.6));
    EXPECT_TRUE(PointNear(p2, 0, 0.5));
    // Touching is still the separated branch (0.6 > 0.6 - 1e-8): a result
    // within rounding of 0, never below -1e-8, points on the contact.
    ZrGeoSeg touching(AcGePoint2d(-2, 0.6), AcGePoint2d(2, 0.6), 0.1);
    const double d = Measure(&touching, &c, p1, p2);
    EXPECT_NEAR(d, 0, 1e-12);
    EXPECT_GT(d, -1e-8);
    EXPECT_TRUE(PointNear(p1, 0, 0.5));
    EXPECT_TRUE(PointNear(p2, 0, 0.5));
    // At 0.3 the stroke overlaps the circle, since 0.3 is less than 0.6. The result is then an
    // exact 0 with one shared point, whose place is not fixed here.
    ZrGeoSeg through(AcGePoint2d(-2, 0.3), AcGePoint2d(2, 0.3), 0.1);
    EXPECT_EQ(Measure(&through, &c, p1, p2), 0);
    EXPECT_TRUE(SamePoint(p1, p2));
}

TEST(ZrGeoDistanceTest, EndPointInsideARectangle) {
    // The deleter calls Release, because the object comes from Create and is not to be deleted
    // directly.
    std::unique_ptr<ZrGeoQuad, void (*)(ZrGeoQuad*)> q(NewQuad({{0, 0}, {2, 0}, {2, 2}, {0, 2}}),
                                                       [](ZrGeoQuad* p) { p->Release(); });
    // The stroke starts inside the square and leaves it. The point reported is that inner end, not
    // the place where the stroke crosses the outline.
    ZrGeoSeg seg(AcGePoint2d(1, 1), AcGePoint2d(10, 30), 0.1);
    AcGePoint2d p1, p2;
    EXPECT_EQ(Measure(&seg, q.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1, 1));
    EXPECT_TRUE(PointNear(p2, 1, 1));
    EXPECT_EQ(seg.DistanceToQuad(q.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1, 1));
    // The same rule with the quadrilateral asking and the arc as the argument: the arc's end at
    // (1.5, 0.5) lies inside the square.
    ZrGeoArc arc(AcGePoint2d(5, 0), AcGePoint2d(1.5, 0.5), AcGePoint2d(3, 0), true, 0.1);
    EXPECT_EQ(Measure(q.get(), &arc, p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1.5, 0.5));

    // The second rectangle measure agrees with the dispatched one apart.
    ZrGeoSeg beside(AcGePoint2d(3, -1), AcGePoint2d(5, 4), 0.2);
    AcGePoint2d q1, q2;
    EXPECT_NEAR(beside.DistanceToQuad(q.get(), p1, p2), beside.DistanceToQuad1(q.get(), q1, q2), 1e-12);
    EXPECT_TRUE(SamePoint(p1, q1));
    EXPECT_TRUE(SamePoint(p2, q2));
}

TEST(ZrGeoDistanceTest, RectanglePairs) {
    Owned<ZrGeoQuad> a(NewQuad({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    Owned<ZrGeoQuad> b(TurnedQuad(AcGePoint2d(5, 0.5), 1, 1, kPi / 4));  // a diamond, tip at x 5 - sqrt 2
    AcGePoint2d p1, p2;
    // The right side of a is at x 2 and the tip at 5 - 1.414 = 3.586, so the gap is 1.586. The
    // nearest point on a lies inside its side, not at a corner.
    EXPECT_NEAR(Measure(a.get(), b.get(), p1, p2), 3 - std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(PointNear(p1, 2, 0.5));
    EXPECT_TRUE(PointNear(p2, 5 - std::sqrt(2.0), 0.5));
    // A rectangle whose first corner lies in the other: that corner, 0.
    Owned<ZrGeoQuad> inner(NewQuad({{1, 0.5}, {9, 0.5}, {9, 9}, {1, 9}}));
    EXPECT_EQ(Measure(a.get(), inner.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1, 0.5));
    EXPECT_TRUE(PointNear(p2, 1, 0.5));
    // A point rectangle is measured as its point.
    Owned<ZrGeoQuad> dot(NewQuad({{4, 4}, {4, 4}, {4, 4}, {4, 4}}));
    // The nearest corner of a is (2, 1), which is 2 across and 3 up from the point (4, 4).
    EXPECT_NEAR(Measure(a.get(), dot.get(), p1, p2), std::sqrt(4 + 9.0), 1e-12);
    EXPECT_TRUE(PointNear(p1, 2, 1));
    EXPECT_TRUE(PointNear(p2, 4, 4));
    // The point is the centre of an arc of radius 1 with half width 0.5, so the inner edge is 1 -
    // 0.5 = 0.5 away. Every point of that edge is equally near, so p1 is not checked.
    ZrGeoArc arc(AcGePoint2d(5, 4), AcGePoint2d(4, 5), AcGePoint2d(4, 4), true, 0.5);
    EXPECT_NEAR(Measure(&arc, dot.get(), p1, p2), 0.5, 1e-12);
    EXPECT_TRUE(PointNear(p2, 4, 4));
    // A circle: centre inside gives 0 at the centre.
    ZrGeoCircle c(AcGePoint2d(1.5, 0.5), 3);
    EXPECT_EQ(Measure(&c, a.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 1.5, 0.5));

    // The composite curve has one piece per side and closes where it began, at the first corner.
    // Its area is 2 x 1 = 2.
    ZrCompositeCurve2d outline;
    a->TransToCompositeCurve(outline);
    ASSERT_EQ(outline.GetCurveCnt(), 4);
    EXPECT_TRUE(PointNear(outline.startPoint(), 0, 0));
    EXPECT_TRUE(PointNear(outline.endPoint(), 0, 0));
    EXPECT_NEAR(outline.Area(0.01), 2, 1e-12);
}

TEST(ZrGeoDistanceTest, StrokesAgainstASurface) {
    // A 10 x 10 plate with a 4 x 4 hole.
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    struct Case {
        const char* name;
        // Owned by the table: the loop below releases each stroke once its checks are done.
        ZrGeoCurve* stroke;
        double distance;
        // True where the nearest points are checked against the shapes. It is false for the cases
        // that give 0.
        bool writesPoints;
    } cases[] = {
        {"in the hole: measured to the hole", new ZrGeoSeg(AcGePoint2d(-1, 0), AcGePoint2d(1, 0), 0.1), 0.9, true},
        {"arc in the hole", new ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true, 0.25), 0.75,
         true},
        {"from the hole into copper", new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(3, 0), 0.1), 0, false},
        {"in copper", new ZrGeoSeg(AcGePoint2d(3, -1), AcGePoint2d(3, 1), 0.1), 0, false},
        {"outside, boxes overlapping", new ZrGeoSeg(AcGePoint2d(6, -1), AcGePoint2d(6, 1), 0.5), 0.5, true},
        {"outside, within the width", new ZrGeoSeg(AcGePoint2d(6, -1), AcGePoint2d(6, 1), 1.5), 0, false},
        {"outside, boxes apart", new ZrGeoSeg(AcGePoint2d(20, 0), AcGePoint2d(21, 0), 0.5), 14.5, true},
        {"across the plate", new ZrGeoSeg(AcGePoint2d(-7, 3), AcGePoint2d(7, 3), 0.1), 0, false},
    };
    // The hole's edges are 2 from the centre and the plate's are 5. The first stroke gives 2 - 1 -
    // 0.1 = 0.9 and the arc 2 - 1 - 0.25 = 0.75. Outside, 6 - 5 - 0.5 = 0.5 and 20 - 5 - 0.5 =
    // 14.5, while a half width of 1.5 covers the gap of 1 and gives 0.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGePoint2d p1, p2;
        EXPECT_NEAR(Measure(c.stroke, plate.get(), p1, p2), c.distance, 1e-12);
        if (c.writesPoints) {
            // The points have to be as far apart as the result says, and each has to lie on its
            // own shape, which shows as a point distance of 0.
            EXPECT_NEAR(p1.distanceTo(p2), c.distance, 1e-12);
            AcGePoint2d unused;
            EXPECT_NEAR(c.stroke->DistanceToPoint(p1, unused), 0, 1e-12);
            EXPECT_NEAR(plate->DistanceToPoint(p2, unused), 0, 1e-12);
        }
        AcGePoint2d q1, q2;
        EXPECT_NEAR(Measure(plate.get(), c.stroke, q1, q2), c.distance, 1e-12);
        // With tolerance 0 the exchanged call has to give the very same points. This also holds
        // for the containment cases, where neither call may write a point that the other does not.
        EXPECT_TRUE(SamePoint(q1, p2, 0));
        EXPECT_TRUE(SamePoint(q2, p1, 0));
        c.stroke->Release();
    }
    // Containment answers leave the points alone.
    ZrGeoSeg mixed(AcGePoint2d(0, 0), AcGePoint2d(3, 0), 0.1);
    AcGePoint2d p1, p2;
    EXPECT_EQ(Measure(&mixed, plate.get(), p1, p2), 0);
    EXPECT_TRUE(SamePoint(p1, Sentinel()));
    EXPECT_TRUE(SamePoint(p2, Sentinel()));
    // A surface without loops measures 0 and not HUGE_VAL, so a caller cannot tell it from an
    // overlap by the result.
    Owned<ZrGeoSurface> empty(ZrGeoSurface::Create());
    EXPECT_EQ(Measure(&mixed, empty.get(), p1, p2), 0);
}

TEST(ZrGeoDistanceTest, CircleAgainstASurface) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    // The circle's right side is at 1.7 + 0.1 = 1.8 and the hole's edge at 2, so 0.2 is left.
    ZrGeoCircle inHole(AcGePoint2d(1.7, 0), 0.1);
    AcGePoint2d p1, p2;
    EXPECT_NEAR(Measure(&inHole, plate.get(), p1, p2), 0.2, 1e-12);
    EXPECT_TRUE(PointNear(p1, 1.8, 0));
    EXPECT_TRUE(PointNear(p2, 2, 0));
    EXPECT_NEAR(Measure(plate.get(), &inHole, p1, p2), 0.2, 1e-12);
    EXPECT_TRUE(PointNear(p1, 2, 0));
    EXPECT_TRUE(PointNear(p2, 1.8, 0));
    // Centre in copper: 0 with both points at the centre.
    ZrGeoCircle inCopper(AcGePoint2d(3, 3), 0.1);
    EXPECT_EQ(Measure(plate.get(), &inCopper, p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 3, 3));
    EXPECT_TRUE(PointNear(p2, 3, 3));
    EXPECT_EQ(Measure(&inCopper, plate.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 3, 3));
    // Centre outside within the radius: 0.
    ZrGeoCircle over(AcGePoint2d(5.5, 0), 1);
    EXPECT_EQ(Measure(&over, plate.get(), p1, p2), 0);
    EXPECT_TRUE(PointNear(p1, 5, 0));
}

TEST(ZrGeoDistanceTest, SurfacePairs) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    struct Case {
        const char* name;
        // Released at the end of each turn of the loop below.
        ZrGeoSurface* other;
        double distance;
    } cases[] = {
        {"apart", SquareRing(AcGePoint2d(9, 0), 1), 3},
        {"boxes overlapping, outlines apart",
         Surface({Polygon({{5.5, -6}, {8, -6}, {8, 8}, {-4, 8}, {-4, 5.5}, {5.5, 5.5}})}), 0.5},
        {"in the box of an L around it",
         Surface({Polygon({{5.5, -6}, {8, -6}, {8, 8}, {-6, 8}, {-6, 5.5}, {5.5, 5.5}})}), 0.5},
        {"in the hole: measured to the hole", SquareRing(AcGePoint2d(0.5, 0), 1), 0.5},
        {"triangle in the hole", Surface({Polygon({{-1.5, -1.5}, {1.5, -1.5}, {-1.5, 1.5}})}), 0.5},
        {"over the hole edge", SquareRing(AcGePoint2d(0, 0), 2.5, 1.5), 0},
        {"in copper", SquareRing(AcGePoint2d(3.5, 3.5), 0.5), 0},
        {"covering the plate", SquareRing(AcGePoint2d(0, 0), 8), 0},
        {"around the plate", SquareRing(AcGePoint2d(0, 0), 9, 6), 1},
    };
    // Worked from half sides: 9 - 1 - 5 = 3 for the one apart, 2 - (0.5 + 1) = 0.5 for the square
    // in the hole, and 6 - 5 = 1 where the plate sits in the hole of the other surface. The solid
    // square of half side 8 contains the plate and gives 0.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGePoint2d p1 = Sentinel(), p2 = Sentinel();
        const double d = plate->DistanceTo(c.other, p1, p2);
        EXPECT_NEAR(d, c.distance, 1e-12);
        AcGePoint2d q1 = Sentinel(), q2 = Sentinel();
        EXPECT_NEAR(c.other->DistanceTo(plate.get(), q1, q2), c.distance, 1e-12);
        // A result of 0 may come from containment, which does not have to write the points, so
        // they are checked for positive distances alone.
        if (c.distance > 0) {
            EXPECT_NEAR(p1.distanceTo(p2), d, 1e-12);
            AcGePoint2d unused;
            EXPECT_NEAR(plate->DistanceToPoint(p1, unused), 0, 1e-12);
            EXPECT_NEAR(c.other->DistanceToPoint(p2, unused), 0, 1e-12);
        }
        c.other->Release();
    }
}

// Inside an L-shaped hole, next to a second hole whose box the inner
// surface's box overlaps without touching it: the enclosing hole decides.
TEST(ZrGeoDistanceTest, LoopsThatOnlyOverlapTheInnerBoxCountWhenTouching) {
    // The small hole spans 1 to 3 both ways, within the inner surface's box of -5.5 to 5.5, yet it
    // is 3.5 from the inner outline. The L-shaped hole runs 0.5 outside that outline and gives the
    // answer.
    Owned<ZrGeoSurface> plate(Surface({RectangleToLoop(AcGePoint2d(0, 0), 20, 20, true),
                                       Polygon({{-6, -6}, {6, -6}, {6, -2}, {-2, -2}, {-2, 6}, {-6, 6}}),
                                       RectangleToLoop(AcGePoint2d(2, 2), 2, 2, false)}));
    Owned<ZrGeoSurface> inner(
        Surface({Polygon({{-5.5, -5.5}, {5.5, -5.5}, {5.5, -2.5}, {-2.5, -2.5}, {-2.5, 5.5}, {-5.5, 5.5}})}));
    AcGePoint2d p1, p2;
    EXPECT_NEAR(plate->DistanceTo(inner.get(), p1, p2), 0.5, 1e-12);
    EXPECT_NEAR(inner->DistanceTo(plate.get(), p1, p2), 0.5, 1e-12);
    // Starting in a hole and leaving its box into copper: the hole only
    // overlaps the inner box, and touching it ends the search with 0.
    Owned<ZrGeoSurface> ring(SquareRing(AcGePoint2d(0, 0), 5, 2));
    Owned<ZrGeoSurface> across(Surface({Polygon({{0, 0}, {3, 0}, {3, 1}, {0, 1}})}));
    // Both points still hold the earlier results, so they are reset before the checks on them.
    p1 = p2 = Sentinel();
    EXPECT_EQ(ring->DistanceTo(across.get(), p1, p2), 0);
    // The rectangle crosses the hole's right edge at y 0 and at y 1. Either contact is a right
    // answer, so x alone is fixed.
    EXPECT_NEAR(p1.x, 2, 1e-12);
    EXPECT_TRUE(SamePoint(p1, p2));
    EXPECT_EQ(across->DistanceTo(ring.get(), p1, p2), 0);
}

TEST(ZrGeoDistanceTest, IdenticalBoxesMeasureTheAskedSurfaceAsInner) {
    // Same square, different first vertices: (0, 0) lies inside the other by
    // the ray rule, (10, 10) does not.
    Owned<ZrGeoSurface> a(Surface({Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}));
    Owned<ZrGeoSurface> b(Surface({Polygon({{10, 10}, {0, 10}, {0, 0}, {10, 0}})}));
    AcGePoint2d p1 = Sentinel(), p2 = Sentinel();
    // Both calls return 0, so the points are the evidence of which path answered. The first call
    // leaves p1 at its preset value, and the second starts from that without another reset.
    EXPECT_EQ(a->DistanceToSurface(b.get(), p1, p2), 0);
    EXPECT_TRUE(SamePoint(p1, Sentinel()));  // answered by a's any point inside b
    EXPECT_EQ(b->DistanceToSurface(a.get(), p1, p2), 0);
    EXPECT_FALSE(SamePoint(p1, Sentinel()));  // b's any point is not inside a: measured
}

TEST(ZrGeoDistanceTest, RectangleAgainstASurface) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    Owned<ZrGeoQuad> inHole(TurnedQuad(AcGePoint2d(0, 0), 1, 0.5, 0.3));
    AcGePoint2d p1, p2, q1, q2;
    AcGePoint2d corner = inHole->m_points[0];
    // Finds the leftmost corner after the turn. The hole's left edge is at x -2, so the clearance
    // is the corner's x plus 2, about 0.9.
    for (const AcGePoint2d& c : inHole->m_points) corner = c.x < corner.x ? c : corner;
    const double expect = corner.x + 2;
    EXPECT_NEAR(Measure(inHole.get(), plate.get(), p1, p2), expect, 1e-12);
    // By symmetry the opposite corner is just as near to the right edge, so this also pins which
    // of the two equal answers is reported.
    EXPECT_TRUE(SamePoint(p1, corner, 1e-12));
    EXPECT_NEAR(Measure(plate.get(), inHole.get(), q1, q2), expect, 1e-12);
    EXPECT_TRUE(SamePoint(q2, corner, 1e-12));
    // This square runs from x 1 to 3 across the hole's edge at x 2, so it overlaps copper.
    Owned<ZrGeoQuad> over(NewQuad({{1, -1}, {3, -1}, {3, 1}, {1, 1}}));
    EXPECT_EQ(Measure(over.get(), plate.get(), p1, p2), 0);
}

TEST(ZrGeoDistanceTest, VertexWithoutEdgeIsUnmeasurable) {
    Owned<ZrGeoLoop> loop(Polygon({{0, 0}, {0, 0}, {4, 3}}));
    // A vertex's edge comes from the vertex before it. The first two positions are equal, so this
    // edge has no length and no curve.
    ZrGeoVertex* degenerate = loop->GetNextVertex(loop->GetFirstVertex());
    ASSERT_EQ(degenerate->TransToCurve(), nullptr);
    Owned<ZrGeoQuad> quad(NewQuad({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    Owned<ZrGeoSurface> surface(SquareRing(AcGePoint2d(0, 0), 3));
    ZrGeoSeg seg(AcGePoint2d(0, 0), AcGePoint2d(1, 0), 0.1);
    ZrGeoArc arc(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true, 0.1);
    ZrGeoCircle circle(AcGePoint2d(0, 0), 1);
    // The list includes the degenerate vertex itself and a sound vertex of the same loop. The loop
    // owns both, so it has to outlive the measurements.
    ZrGeo* others[] = {&seg, &arc, &circle, quad.get(), surface.get(), degenerate, loop->GetFirstVertex()};
    for (ZrGeo* g : others) {
        SCOPED_TRACE(g->GetGeoType());
        AcGePoint2d p1, p2;
        // HUGE_VAL marks a pair that cannot be measured, whichever side lacks the curve, and the
        // first point keeps its preset value. Code that looks for a smallest distance then passes
        // over it.
        EXPECT_EQ(Measure(g, degenerate, p1, p2), HUGE_VAL);
        EXPECT_TRUE(SamePoint(p1, Sentinel()));
        EXPECT_EQ(Measure(degenerate, g, p1, p2), HUGE_VAL);
    }
}

TEST(ZrGeoDistanceTest, UnknownKindGivesZero) {
    // Claims a kind outside the values 0 to 5 that the fixtures below cover, while still being a
    // real circle. The result is 0, which a caller cannot tell from an overlap.
    struct Stranger : ZrGeoCircle {
        GeoType GetGeoType() const override { return static_cast<GeoType>(9); }
    } stranger;
    ZrGeoSeg seg(AcGePoint2d(5, 5), AcGePoint2d(6, 5));
    Owned<ZrGeoSurface> surface(SquareRing(AcGePoint2d(0, 0), 1));
    AcGePoint2d p1, p2;
    EXPECT_EQ(seg.DistanceTo(&stranger, p1, p2), 0);
    EXPECT_EQ(surface->DistanceTo(&stranger, p1, p2), 0);
}

// ---- Every pair of kinds against an independent measure ----

// Dense points of the boundary of what an object covers: its outline
// flattened finely, straight stretches cut into steps of at most 0.005.
void AppendDense(const std::vector<AcGePoint2d>& ring, bool closed, std::vector<AcGePoint2d>& out) {
    // An open line has one edge fewer than it has points, while a closed ring wraps from its last
    // point to its first. No points give no output either way.
    const size_t n = ring.size();
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const AcGePoint2d a = ring[i], b = ring[(i + 1) % n];
        // A length of 0.012 gives 2.4, rounded up to 3 steps. The lower limit of 1 keeps an edge
        // without length from dividing by zero, and its start is still put out.
        const int steps = std::max(1, static_cast<int>(std::ceil(a.distanceTo(b) / 0.005)));
        // The end of the edge is left out because the next edge starts with it. An open line has
        // no next edge, so its last point is added after the loop.
        for (int k = 0; k < steps; ++k) out.push_back(a + (b - a) * (static_cast<double>(k) / steps));
    }
    if (!closed && n) out.push_back(ring.back());
}

// Samples the arc in 20000 equal steps with both ends included. On a half circle of radius 2 a
// step is about 0.0003, far below the 0.005 used for straight edges.
void AppendArc(const ZrArcData& arc, std::vector<AcGePoint2d>& out) {
    std::vector<AcGePoint2d> pts(20001);
    ArcSample(arc.GetCenterPoint(), arc.GetStartPoint(), arc.GetEndPoint(), arc.IsCCW(), 20001, pts.data());
    out.insert(out.end(), pts.begin(), pts.end());
}

// Strokes without width cover no area, so they are sampled along their centre line. Everything
// else is turned into a surface and its loops are sampled. A vertex stands for its edge curve and
// must have one, since the result is used without a check.
std::vector<AcGePoint2d> Boundary(ZrGeo* g) {
    std::vector<AcGePoint2d> out;
    ZrGeo* curve = g;
    if (g->GetGeoType() == GEO_VERTEX) curve = static_cast<ZrGeoVertex*>(g)->TransToCurve();
    if (curve->GetGeoType() == GEO_SEG && static_cast<ZrGeoSeg*>(curve)->GetHalfWidth() == 0) {
        const ZrGeoSeg* s = static_cast<ZrGeoSeg*>(curve);
        AppendDense({s->GetStartPoint(), s->GetEndPoint()}, false, out);
        return out;
    }
    if (curve->GetGeoType() == GEO_ARC && static_cast<ZrGeoArc*>(curve)->GetWidthHalf() == 0) {
        AppendArc(*static_cast<ZrGeoArc*>(curve), out);
        return out;
    }
    Owned<ZrGeoSurface> s(curve->TransToSurface());
    // Walks the outline and the holes alike, because the nearest boundary may be that of a hole.
    for (ZrGeoLoop* loop = s->GetOutline(); loop; loop = s->GetNextLoop(loop)) {
        std::vector<AcGePoint2d> ring;
        loop->ToBuffer(1e-6, ring);
        AppendDense(ring, true, out);
    }
    return out;
}

// Owns the shapes for the pair test. Names and shapes are parallel lists: index i in one belongs
// to index i in the other.
struct Fixtures {
    std::vector<std::string> names;
    std::vector<ZrGeo*> geos;
    std::vector<ZrGeoLoop*> loops;  // hold the vertices

    void Add(const char* name, ZrGeo* g) {
        names.push_back(name);
        geos.push_back(g);
    }
    ~Fixtures() {
        // Vertices are skipped because their loops release them. The loops go last, since this
        // pass still asks the vertices for their kind.
        for (ZrGeo* g : geos)
            if (g->GetGeoType() != GEO_VERTEX) g->Release();
        for (ZrGeoLoop* l : loops) l->Release();
    }
};

// Each of the six kinds appears at least twice, as the test skips pairing an object with itself
// but still wants every kind met by its own kind. A new shape has to stay more than 0.1 from the
// others.
void Build(Fixtures& f) {
    const AcGePoint2d a1(8, 0), a2(14, 12), v2(20, -15);
    f.Add("seg", new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(3, 1), 0.15));
    f.Add("bare seg", new ZrGeoSeg(AcGePoint2d(20, 3), AcGePoint2d(18, 7), 0));
    f.Add("arc", new ZrGeoArc(Polar(a1, 1.5, 30), Polar(a1, 1.5, 150), a1, true, 0.1));
    // Clockwise from 200 degrees down to 20, a half circle. With no width it takes the centre line
    // path in Boundary.
    f.Add("bare cw arc", new ZrGeoArc(Polar(a2, 2, 200), Polar(a2, 2, 20), a2, false, 0));
    // Start and end are the same point and the last argument asks for the full turn. Radius 1 with
    // half width 0.3 makes a ring from 0.7 to 1.3.
    f.Add("ring arc", new ZrGeoArc(Polar(AcGePoint2d(-8, -2), 1, 10), Polar(AcGePoint2d(-8, -2), 1, 10),
                                   AcGePoint2d(-8, -2), true, 0.3, true));
    f.Add("circle", new ZrGeoCircle(AcGePoint2d(5, 8), 0.7));
    f.Add("circle 2", new ZrGeoCircle(AcGePoint2d(-6, 3), 1.2));
    f.Add("quad", TurnedQuad(AcGePoint2d(-4, -8), 1.5, 0.8, 25 * kPi / 180));
    f.Add("quad 2", TurnedQuad(AcGePoint2d(12, -7), 1, 1, kPi / 3));
    f.Add("obround with hole",
          Surface({ObroundToLoop(AcGePoint2d(0, 17), 6, 3, true), CircleToLoop(AcGePoint2d(0, 17), 0.6, false)}));
    ZrGeoSurface* turned = SquareRing(AcGePoint2d(-14, 12), 3, 1);
    turned->TransFormBy(AcGeMatrix2d::rotation(0.2, AcGePoint2d(-14, 12)));
    f.Add("turned ring", turned);
    // A ring around the circle, and a triangle in the same hole.
    f.Add("ring", SquareRing(AcGePoint2d(5, 8), 6, 4));
    f.Add("triangle in the ring", Surface({Polygon({{2, 5}, {3, 5}, {2.5, 6}})}));
    ZrGeoLoop* tri = Polygon({{-12, -12}, {-8, -14}, {-9, -9}});
    f.loops.push_back(tri);
    // This vertex stands for the straight edge from (-12, -12) to (-8, -14).
    f.Add("straight vertex", tri->GetNextVertex(tri->GetFirstVertex()));
    ZrGeoLoop* circle = CircleToLoop(v2, 1.5, true);
    f.loops.push_back(circle);
    f.Add("arc vertex", circle->GetFirstVertex());
}

// a.DistanceTo(b) equals b.DistanceTo(a) with the points exchanged, agrees
// with the smallest point distance from a's dense boundary to b, and the
// points lie on the two objects, as far apart as the result says.
TEST(ZrGeoDistanceTest, EveryPairOfKinds) {
    Fixtures f;
    Build(f);
    const size_t n = f.geos.size();
    std::vector<std::vector<AcGePoint2d>> boundary(n);
    // Sampled once per object, since each boundary serves many pairs.
    for (size_t i = 0; i < n; ++i) boundary[i] = Boundary(f.geos[i]);
    bool seen[6][6] = {};
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            ZrGeo* a = f.geos[i];
            ZrGeo* b = f.geos[j];
            // Recorded before the skip below, so both orders count as seen although one turn
            // measures the pair both ways.
            seen[a->GetGeoType()][b->GetGeoType()] = true;
            if (j < i) continue;
            SCOPED_TRACE(f.names[i] + " / " + f.names[j]);
            AcGePoint2d p1, p2, q1, q2;
            const double d = Measure(a, b, p1, p2);
            const double back = Measure(b, a, q1, q2);
            double reference = HUGE_VAL;
            AcGePoint2d unused;
            // Samples can miss the true nearest point but never get closer than it, so apart from
            // rounding the reference errs upwards.
            for (const AcGePoint2d& p : boundary[i]) reference = std::min(reference, b->DistanceToPoint(p, unused));
            // Guards the fixtures: boundary samples say nothing useful about overlapping shapes,
            // and the sampling error grows as the gap shrinks.
            ASSERT_GT(reference, 0.1);
            // A sample is at most 0.0025 along a straight edge from the true nearest point. At 0.1
            // from a single point that adds about 0.0025 x 0.0025 / 0.2 = 0.00003, well within the
            // tolerance.
            EXPECT_NEAR(d, reference, 2e-4);
            EXPECT_NEAR(back, d, 1e-9);
            EXPECT_TRUE(SamePoint(q1, p2, 1e-7));
            EXPECT_TRUE(SamePoint(q2, p1, 1e-7));
            EXPECT_NEAR(p1.distanceTo(p2), d, 1e-9);
            EXPECT_NEAR(a->DistanceToPoint(p1, unused), 0, 1e-9);
            EXPECT_NEAR(b->DistanceToPoint(p2, unused), 0, 1e-9);
        }
    }
    for (int s = 0; s < 6; ++s)
        for (int t = 0; t < 6; ++t) EXPECT_TRUE(seen[s][t]) << s << " " << t;
}

// Touching and overlapping pairs give 0 both ways.
TEST(ZrGeoDistanceTest, TouchingPairsOfKinds) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 2));
    Owned<ZrGeoQuad> quad(NewQuad({{2, -1}, {4, -1}, {4, 1}, {2, 1}}));
    // The shapes form a chain from left to right. The plate ends at x 2, where the quadrilateral
    // starts, and that ends at x 4, where this stroke of half width 0.5 begins.
    ZrGeoSeg seg(AcGePoint2d(4.5, -3), AcGePoint2d(4.5, 3), 0.5);
    ZrGeoArc arc(AcGePoint2d(5, 0), AcGePoint2d(7, 2), AcGePoint2d(7, 0), false, 0.1);
    // The centre is 0.5 from the arc's end at (7, 2), which equals 0.1 + 0.4. The top of the
    // circle at 2 + 0.4 touches the vertex's edge.
    ZrGeoCircle circle(AcGePoint2d(7.5, 2), 0.4);
    Owned<ZrGeoLoop> loop(Polygon({{7.5, 2.4}, {9, 2.4}, {9, 5}}));
    ZrGeoVertex* vertex = loop->GetNextVertex(loop->GetFirstVertex());  // edge along y = 2.4
    ZrGeo* chain[] = {plate.get(), quad.get(), &seg, &arc, &circle, vertex};
    // Neighbours in the chain are the pairs that touch, so each object is measured against the
    // next one.
    for (size_t i = 0; i + 1 < sizeof(chain) / sizeof(chain[0]); ++i) {
        SCOPED_TRACE(i);
        AcGePoint2d p1, p2;
        EXPECT_NEAR(Measure(chain[i], chain[i + 1], p1, p2), 0, 1e-12);
        EXPECT_NEAR(Measure(chain[i + 1], chain[i], p1, p2), 0, 1e-12);
    }
}

}  // namespace
