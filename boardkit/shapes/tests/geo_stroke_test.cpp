/*
 * Checks segments and arcs as strokes, that is, centre lines with a half width and round ends.
 * Their point distance, girth and bounding box are compared with hand-worked values, then with the
 * surface that TransToSurface builds from the same stroke. That surface is a new object owned by
 * the caller, and a stroke of zero half width yields none. The last test asks whether strokes
 * connect with a plate that has a hole, where touching counts as contact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geo_test_util.h"

using namespace geo_test;

namespace {

TEST(ZrGeoSegTest, CreateIsEmpty) {
    Owned<ZrGeoSeg> s(ZrGeoSeg::Create());
    EXPECT_EQ(s->GetGeoType(), GEO_SEG);
    EXPECT_TRUE(PointNear(s->GetStartPoint(), 0, 0));
    EXPECT_TRUE(PointNear(s->GetEndPoint(), 0, 0));
    EXPECT_EQ(s->GetHalfWidth(), 0);
    EXPECT_TRUE(s->IsDirty());
    AcGePoint2d any;
    s->SetStartPoint(AcGePoint2d(3, 4));
    // The start point is the one returned; the end is still at the origin.
    EXPECT_TRUE(s->GetAnyPoint(any));
    EXPECT_TRUE(PointNear(any, 3, 4));
}

TEST(ZrGeoSegTest, BareSegmentHasNoSurfaceAndCountsBothSides) {
    ZrGeoSeg bare(AcGePoint2d(0, 0), AcGePoint2d(3, 4));
    EXPECT_EQ(bare.TransToSurface(), nullptr);
    // The centre line from (0, 0) to (3, 4) is 5 long and is counted once for each side, even
    // without a width.
    EXPECT_DOUBLE_EQ(bare.GetGirth(), 10);
    ZrGeoSeg wide(AcGePoint2d(0, 0), AcGePoint2d(3, 4), 0.5);
    // The two half-round caps add up to one circle of radius 0.5, so pi joins the 10 of the
    // straight sides.
    EXPECT_DOUBLE_EQ(wide.GetGirth(), kPi + 10);
    const BoundBox b = wide.GetBoundBox();
    EXPECT_DOUBLE_EQ(b.minx, -0.5);
    EXPECT_DOUBLE_EQ(b.maxx, 3.5);
    EXPECT_DOUBLE_EQ(b.miny, -0.5);
    EXPECT_DOUBLE_EQ(b.maxy, 4.5);
}

TEST(ZrGeoSegTest, PointDistance) {
    ZrGeoSeg s(AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.5);
    // A recognisable value shows whether a call wrote the nearest point. Callers must not read it
    // after a strictly inside hit.
    AcGePoint2d near = Sentinel();
    // Strictly inside: 0, nearest point untouched.
    EXPECT_EQ(s.DistanceToPoint(AcGePoint2d(5, 0.2), near), 0);
    EXPECT_TRUE(SamePoint(near, Sentinel()));
    // Exactly at the half width: 0 with the nearest point written.
    EXPECT_EQ(s.DistanceToPoint(AcGePoint2d(5, 0.5), near), 0);
    EXPECT_TRUE(PointNear(near, 5, 0.5));
    // The centre line is 2 away, less the half width of 0.5. The nearest point is on the stroke's
    // edge, not on its centre line.
    EXPECT_DOUBLE_EQ(s.DistanceToPoint(AcGePoint2d(5, -2), near), 1.5);
    EXPECT_TRUE(PointNear(near, 5, -0.5));
    // Beyond an end the round cap faces the point.
    EXPECT_DOUBLE_EQ(s.DistanceToPoint(AcGePoint2d(13, 4), near), 4.5);
    // From the end (10, 0) to the point is (3, 4), length 5, so the cap is 4.5 away. Half a unit
    // along (0.6, 0.8) gives (10.3, 0.4).
    EXPECT_TRUE(PointNear(near, 10.3, 0.4));
}

// The stroke outline covers the stroke: its girth equals the stroke's, its
// area is the swept area, and it contains exactly the points the stroke
// covers.
TEST(ZrGeoStrokeTest, SurfaceMatchesTheStroke) {
    // The expected area is length times width plus one full disc for the two caps. A straight
    // stroke of length 10 and half width 0.5 gives 10 + pi * 0.25. For an arc of radius 2 the band
    // lies between radii 1.5 and 2.5, so a quarter turn gives pi / 4 * (6.25 - 2.25). The ring has
    // no ends and so no caps.
    struct Case {
        const char* name;
        ZrGeoCurve* stroke;
        double area;
    } cases[] = {
        {"segment", new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.5), 10 + kPi * 0.25},
        {"slanted segment", new ZrGeoSeg(AcGePoint2d(1, 1), AcGePoint2d(4, 5), 0.25), 5 * 0.5 + kPi / 16},
        {"ccw quarter", new ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(0, 2), AcGePoint2d(0, 0), true, 0.5),
         kPi / 4 * (6.25 - 2.25) + kPi * 0.25},
        {"cw three quarters", new ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(0, 2), AcGePoint2d(0, 0), false, 0.5),
         3 * kPi / 4 * (6.25 - 2.25) + kPi * 0.25},
        {"ring", new ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(2, 0), AcGePoint2d(0, 0), true, 0.5, true),
         kPi*(6.25 - 2.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<ZrGeoSurface> s(c.stroke->TransToSurface());
        ASSERT_NE(s.get(), nullptr);
        // The girth has to agree closely because arcs keep their true length, while the area is
        // allowed the error of flattening them.
        EXPECT_NEAR(s->GetGirth(), c.stroke->GetGirth(), 1e-9);
        EXPECT_NEAR(s->GetArea(), c.area, 0.05);  // flattened at 0.0254
        // Points on a grid: inside the outline exactly when the stroke covers them.
        const BoundBox box = c.stroke->GetBoundBox();
        int checked = 0;
        // The grid starts 0.3 outside the box, so it holds points on both sides of the edge.
        for (double x = box.minx - 0.3; x <= box.maxx + 0.3; x += 0.137) {
            for (double y = box.miny - 0.3; y <= box.maxy + 0.3; y += 0.141) {
                AcGePoint2d near;
                const double d = c.stroke->DistanceToPoint(AcGePoint2d(x, y), near);
                AcGePoint2d onEdge;
                const double toEdge = s->GetOutline()->DistanceToPoint(AcGePoint2d(x, y), onEdge, 1000);
                if (toEdge < 0.01) continue;  // too close to the flattened edge to decide
                EXPECT_EQ(s->IsPointIn(AcGePoint2d(x, y)), d == 0) << x << ", " << y;
                ++checked;
            }
        }
        // Guards against a pass in which nearly all points were skipped. The first segment alone
        // offers about 85 by 12 grid points.
        EXPECT_GT(checked, 100);
        // The surface is still alive here and is released after the stroke, at the end of the
        // pass.
        c.stroke->Release();
    }
}

TEST(ZrGeoSegTest, SurfaceLoopRunsClockwiseWithRoundCaps) {
    ZrGeoSeg s(AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.5);
    Owned<ZrGeoSurface> surface(s.TransToSurface());
    ASSERT_EQ(surface->GetLoopCount(), 1);
    ZrGeoLoop* loop = surface->GetOutline();
    ASSERT_EQ(loop->GetVertexCount(), 4);
    // A vertex describes the edge that arrives at it. The arc flag at (0, 0.5) therefore belongs
    // to the left cap coming up from (0, -0.5), and the one at (10, -0.5) to the right cap. The
    // first vertex carries the straight edge that closes the loop.
    const struct {
        double x, y;
        bool arc;
    } expect[] = {{0, -0.5, false}, {0, 0.5, true}, {10, 0.5, false}, {10, -0.5, true}};
    int i = 0;
    // The walk ends on null after the last vertex instead of wrapping round. The count asserted
    // above keeps i inside the table.
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v), ++i) {
        EXPECT_TRUE(PointNear(v->GetPosition(), expect[i].x, expect[i].y));
        EXPECT_EQ(v->IsArc(), expect[i].arc);
        if (v->IsArc()) {
            EXPECT_FALSE(v->IsCCW());
        }
    }
}

TEST(ZrGeoArcTest, CreateIsEmpty) {
    Owned<ZrGeoArc> a(ZrGeoArc::Create());
    EXPECT_EQ(a->GetGeoType(), GEO_ARC);
    EXPECT_TRUE(a->IsCCW());
    EXPECT_FALSE(a->IsCircle());
    EXPECT_EQ(a->GetWidthHalf(), 0);
    a->SetWidthHalf(0.25);
    EXPECT_EQ(a->GetWidthHalf(), 0.25);
}

TEST(ZrGeoArcTest, Girth) {
    const AcGePoint2d o(0, 0);
    // A bare arc counts its length once, unlike a bare segment, which counts both sides: a quarter
    // of radius 2 gives pi. With a half width of 0.1 both sides count, at radii 2.1 and 1.9, which
    // makes 2 * pi, and the caps add 2 * pi * 0.1. The wide full circle has two edges and no caps:
    // 2 * pi * (1.5 + 0.5) = 4 * pi.
    struct Case {
        ZrGeoArc arc;
        double girth;
    } cases[] = {
        {ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(0, 2), o, true), kPi},
        {ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(0, 2), o, true, 0.1), 2 * kPi * 0.1 + 2 * kPi},
        {ZrGeoArc(AcGePoint2d(2, 0), AcGePoint2d(0, 2), o, false), 3 * kPi},
        {ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(1, 0), o, true, 0, true), 2 * kPi},
        {ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(1, 0), o, true, 0.5, true), 4 * kPi},
    };
    for (Case& c : cases) EXPECT_NEAR(c.arc.GetGirth(), c.girth, 1e-12);
}

TEST(ZrGeoArcTest, BoxFollowsTheSweep) {
    const AcGePoint2d o(0, 0);
    // The same end points give different boxes by direction. Counter-clockwise from (1, 0) to (0,
    // 1) stays in the first quadrant; clockwise passes (0, -1) and (-1, 0), so the box grows to
    // -1..1. A half width widens each side by that amount.
    struct Case {
        bool ccw;
        double h;
        double minx, maxx, miny, maxy;
    } cases[] = {
        {true, 0, 0, 1, 0, 1},
        {false, 0, -1, 1, -1, 1},
        {true, 0.1, -0.1, 1.1, -0.1, 1.1},
    };
    for (const Case& c : cases) {
        ZrGeoArc a(AcGePoint2d(1, 0), AcGePoint2d(0, 1), o, c.ccw, c.h);
        const BoundBox b = a.GetBoundBox();
        EXPECT_NEAR(b.minx, c.minx, 1e-12);
        EXPECT_NEAR(b.maxx, c.maxx, 1e-12);
        EXPECT_NEAR(b.miny, c.miny, 1e-12);
        EXPECT_NEAR(b.maxy, c.maxy, 1e-12);
    }
    // Start and end coincide, so the last argument has to say that this is a full circle. Radius 1
    // plus half width 0.5 about (2, 2) spans 0.5 to 3.5.
    ZrGeoArc circle(AcGePoint2d(3, 2), AcGePoint2d(3, 2), AcGePoint2d(2, 2), true, 0.5, true);
    const BoundBox b = circle.GetBoundBox();
    EXPECT_DOUBLE_EQ(b.minx, 0.5);
    EXPECT_DOUBLE_EQ(b.maxy, 3.5);
}

TEST(ZrGeoArcTest, PointDistance) {
    const AcGePoint2d o(0, 0);
    ZrGeoArc ccw(AcGePoint2d(1, 0), AcGePoint2d(0, 1), o, true);
    ZrGeoArc cw(AcGePoint2d(1, 0), AcGePoint2d(0, 1), o, false);
    AcGePoint2d near;
    // Radially onto the arc where the direction lies on it.
    EXPECT_NEAR(ccw.DistanceToPoint(AcGePoint2d(2, 2), near), 2 * std::sqrt(2.0) - 1, 1e-12);
    // The point lies at 45 degrees, 2 * sqrt(2) from the centre, so the radius through it meets
    // the arc.
    EXPECT_TRUE(PointNear(near, std::sqrt(0.5), std::sqrt(0.5)));
    // Off the sweep: the nearer end point.
    EXPECT_NEAR(ccw.DistanceToPoint(AcGePoint2d(-2, 0), near), std::sqrt(5.0), 1e-12);
    // The end (0, 1) is sqrt(5) away and the start (1, 0) is 3 away.
    EXPECT_TRUE(PointNear(near, 0, 1));
    // The clockwise arc does pass (-1, 0), so the same point is now measured radially.
    EXPECT_NEAR(cw.DistanceToPoint(AcGePoint2d(-2, 0), near), 1, 1e-12);
    EXPECT_TRUE(PointNear(near, -1, 0));
    // Inside the stroke: 0 with the centre-line point written.
    ZrGeoArc wide(AcGePoint2d(1, 0), AcGePoint2d(0, 1), o, true, 0.2);
    // Resetting the point proves that the next call writes it. A segment leaves it untouched for a
    // point strictly inside.
    near = Sentinel();
    EXPECT_EQ(wide.DistanceToPoint(AcGePoint2d(0, 1.1), near), 0);
    EXPECT_TRUE(PointNear(near, 0, 1));
    // 3 less the radius 1 and the half width 0.2 is 1.8. The direction of an end point still
    // counts as on the sweep.
    EXPECT_NEAR(wide.DistanceToPoint(AcGePoint2d(0, 3), near), 1.8, 1e-12);
    EXPECT_TRUE(PointNear(near, 0, 1.2));
    // A full circle measures radially in every direction.
    ZrGeoArc circle(AcGePoint2d(1, 0), AcGePoint2d(1, 0), o, true, 0, true);
    EXPECT_NEAR(circle.DistanceToPoint(AcGePoint2d(-3, 0), near), 2, 1e-12);
    EXPECT_TRUE(PointNear(near, -1, 0));
}

TEST(ZrGeoArcTest, FullCircleSurface) {
    ZrGeoArc thick(AcGePoint2d(1, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 0), true, 1, true);
    Owned<ZrGeoSurface> disc(thick.TransToSurface());
    EXPECT_EQ(disc->GetLoopCount(), 1);  // r is not greater than h: no hole
    EXPECT_TRUE(disc->IsPointIn(AcGePoint2d(0, 0)));
    ZrGeoArc thin(AcGePoint2d(1, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 0), true, 0.25, true);
    Owned<ZrGeoSurface> ring(thin.TransToSurface());
    EXPECT_EQ(ring->GetLoopCount(), 2);
    EXPECT_FALSE(ring->IsPointIn(AcGePoint2d(0, 0)));
    // The ring runs from radius 0.75 to 1.25, so 1.2 falls in the copper.
    EXPECT_TRUE(ring->IsPointIn(AcGePoint2d(0, -1.2)));
    EXPECT_EQ(ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true).TransToSurface(), nullptr);
}

TEST(ZrGeoStrokeTest, ConnectWithSurface) {
    // A 10 x 10 plate with a 4 x 4 hole in the middle.
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    Owned<ZrGeoSurface> empty(ZrGeoSurface::Create());
    // The copper lies between 2 and 5 from the centre. A stroke ending at x = 1 with half width
    // 0.5 stops at 1.5, clear of the hole edge; ending at 1.5 it just touches at 2. Outside, the
    // line x = 6 is 1 from the plate, so half width 0.5 misses and 1 touches. The stroke across
    // the plate has both ends outside and is found by its crossing of the edges.
    struct Case {
        const char* name;
        ZrGeoCurve* stroke;
        bool connected;
    } cases[] = {
        // One end inside the copper, far from every edge: connected through the end point.
        {"end in copper", new ZrGeoSeg(AcGePoint2d(3.5, 0), AcGePoint2d(30, 0), 0), true},
        {"wholly in copper", new ZrGeoSeg(AcGePoint2d(3, -1), AcGePoint2d(3, 1), 0.1), true},
        {"inside the hole", new ZrGeoSeg(AcGePoint2d(-1, 0), AcGePoint2d(1, 0), 0.5), false},
        {"hole, width reaches the edge", new ZrGeoSeg(AcGePoint2d(-1, 0), AcGePoint2d(1.5, 0), 0.5), true},
        {"outside", new ZrGeoSeg(AcGePoint2d(6, -1), AcGePoint2d(6, 1), 0.5), false},
        {"outside, width reaches the edge", new ZrGeoSeg(AcGePoint2d(6, -1), AcGePoint2d(6, 1), 1), true},
        {"across the plate", new ZrGeoSeg(AcGePoint2d(-6, 4), AcGePoint2d(6, 4), 0), true},
        {"arc in the hole", new ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true, 0.2), false},
        {"arc across the hole edge",
         new ZrGeoArc(AcGePoint2d(2.5, 0), AcGePoint2d(0, 2.5), AcGePoint2d(0, 0), true, 0.2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stroke->ConnectWithSurface(plate.get()), c.connected);
        // A surface without loops connects with nothing, wherever the stroke lies.
        EXPECT_FALSE(c.stroke->ConnectWithSurface(empty.get()));
        c.stroke->Release();
    }
}

}  // namespace
