/*
 * Checks circles and quads as filled areas: bounding box, girth, nearest points, conversion to a
 * surface and contact with a plate that has a hole. Point distances are 0 anywhere inside, while
 * the distance from a quad to a curve is measured to its outline. Shapes shrunk to a point keep
 * working as points, but a quad with too few corners has no extent and lies infinitely far from
 * everything tested. The contact tests share one plate layout, copper between the half sides 2 and
 * 5, so each case can be checked from its coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "geo_test_util.h"
#include "geometry/AcGeLineSeg2d.h"

using namespace geo_test;

namespace {

// Stores the corners without checking their number, which lets a test build an incomplete quad on
// purpose.
ZrGeoQuad Quad(std::initializer_list<AcGePoint2d> corners) {
    ZrGeoQuad q;
    q.m_points.assign(corners);
    return q;
}

TEST(ZrGeoCircleTest, DegenerateAndPlainCircles) {
    // A newly created circle has radius 0. Its box is the single centre point and still counts as
    // valid, unlike that of an incomplete quad.
    Owned<ZrGeoCircle> dot(ZrGeoCircle::Create());
    EXPECT_EQ(dot->GetGeoType(), GEO_CIRCLE);
    dot->SetCenterPoint(AcGePoint2d(2, 3));
    const BoundBox b = dot->GetBoundBox();
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.minx, 2);
    EXPECT_EQ(b.maxx, 2);
    EXPECT_EQ(b.miny, 3);
    EXPECT_EQ(b.maxy, 3);
    EXPECT_EQ(dot->GetGirth(), 0);

    ZrGeoCircle c(AcGePoint2d(0, 0), 1);
    EXPECT_DOUBLE_EQ(c.GetGirth(), 2 * kPi);
    AcGePoint2d near;
    // At the centre there is no direction towards the circle, so this input would break a
    // calculation that always divides by the distance from the centre.
    EXPECT_EQ(c.DistanceToPoint(AcGePoint2d(0, 0), near), 0);
    EXPECT_TRUE(PointNear(near, 0, 0));
    EXPECT_EQ(c.DistanceToPoint(AcGePoint2d(0.3, 0.2), near), 0);
    EXPECT_TRUE(PointNear(near, 0.3, 0.2));  // an inner point is its own nearest point
    // Exactly at the radius: 0 with the point on the circle.
    EXPECT_EQ(c.DistanceToPoint(AcGePoint2d(0, -1), near), 0);
    EXPECT_TRUE(PointNear(near, 0, -1));
    // (3, 4) is 5 from the centre, so 5 - 1 = 4 remains. The nearest point is the direction scaled
    // to the radius, (3/5, 4/5).
    EXPECT_DOUBLE_EQ(c.DistanceToPoint(AcGePoint2d(3, 4), near), 4);
    EXPECT_TRUE(PointNear(near, 0.6, 0.8));
    AcGePoint2d any;
    EXPECT_TRUE(c.GetAnyPoint(any));
    EXPECT_TRUE(PointNear(any, 0, 0));
}

TEST(ZrGeoCircleTest, SurfaceAndContact) {
    ZrGeoCircle c(AcGePoint2d(1, 2), 0.5);
    Owned<ZrGeoSurface> s(c.TransToSurface());
    ZrGeoVertex* first = s->GetOutline()->GetFirstVertex();
    // The outline starts at the top of the circle, (1, 2 + 0.5), and runs counter-clockwise in
    // arcs.
    EXPECT_TRUE(PointNear(first->GetPosition(), 1, 2.5));
    EXPECT_TRUE(first->IsArc() && first->IsCCW());
    EXPECT_NEAR(s->GetGirth(), c.GetGirth(), 1e-12);
    EXPECT_NEAR(s->GetArea(), kPi * 0.25, 0.05);

    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    // The last two circles differ only in radius: from x = 6 a radius of 0.9 reaches x = 5.1 and
    // misses the plate, while 1.1 reaches 4.9 and overlaps it. The third has its centre in the
    // hole, so testing the centre alone would miss the contact.
    struct Case {
        AcGePoint2d centre;
        double r;
        bool connected;
    } cases[] = {
        {{3.5, 0}, 0.1, true},  // in copper
        {{0, 0}, 1, false},     // in the hole
        {{0, 0}, 2.5, true},    // covering the hole edge
        {{6, 0}, 0.9, false},   // outside
        {{6, 0}, 1.1, true},    // over the outline
    };
    for (const Case& k : cases) {
        ZrGeoCircle circle(k.centre, k.r);
        EXPECT_EQ(circle.ConnectWithSurface(plate.get()), k.connected) << k.centre.x << " r " << k.r;
    }
}

TEST(ZrGeoQuadTest, MeasuresOfARectangle) {
    ZrGeoQuad q = Quad({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_EQ(q.GetGeoType(), GEO_QUAD);
    EXPECT_DOUBLE_EQ(q.GetGirth(), 6);
    const BoundBox b = q.GetBoundBox();
    EXPECT_EQ(b.minx, 0);
    EXPECT_EQ(b.maxx, 2);
    EXPECT_EQ(b.maxy, 1);
    AcGePoint2d near;
    EXPECT_EQ(q.DistanceToPoint(AcGePoint2d(1.5, 0.5), near), 0);
    EXPECT_TRUE(PointNear(near, 1.5, 0.5));
    EXPECT_DOUBLE_EQ(q.DistanceToPoint(AcGePoint2d(1, 3), near), 2);
    EXPECT_TRUE(PointNear(near, 1, 1));
    // (5, 5) lies beyond the corner (2, 1) in both directions, so the corner is nearest: offsets
    // of 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(q.DistanceToPoint(AcGePoint2d(5, 5), near), 5);
    EXPECT_TRUE(PointNear(near, 2, 1));
    AcGePoint2d any;
    EXPECT_TRUE(q.GetAnyPoint(any));
    EXPECT_TRUE(PointNear(any, 0, 0));
    Owned<ZrGeoSurface> s(q.TransToSurface());
    EXPECT_NEAR(s->GetArea(), 2, 1e-12);
    EXPECT_EQ(s->GetOutline()->GetVertexCount(), 4);
}

TEST(ZrGeoQuadTest, RotatedAndPointRectangles) {
    // A square of side sqrt 2 turned by 45 degrees about (0, 0).
    ZrGeoQuad diamond = Quad({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    AcGePoint2d near;
    // The nearest edge lies on x + y = 1, and the foot of the perpendicular from (1, 1) is (0.5,
    // 0.5). The point is also a corner of the diamond's bounding box, so a distance measured to
    // the box would be 0.
    EXPECT_NEAR(diamond.DistanceToPoint(AcGePoint2d(1, 1), near), std::sqrt(0.5), 1e-12);
    EXPECT_TRUE(PointNear(near, 0.5, 0.5));
    EXPECT_EQ(diamond.DistanceToPoint(AcGePoint2d(0.4, 0.4), near), 0);

    // All four edges have length zero, so projecting onto an edge must not divide by its length.
    // The result is the plain distance to the point.
    ZrGeoQuad dot = Quad({{3, 4}, {3, 4}, {3, 4}, {3, 4}});
    EXPECT_DOUBLE_EQ(dot.DistanceToPoint(AcGePoint2d(0, 0), near), 5);
    EXPECT_TRUE(PointNear(near, 3, 4));
}

// Two corners enclose no area. The infinite distance keeps such a quad from being picked as the
// nearest shape, and the null surface has to be tested for before use. Both argument orders of
// DistanceTo must agree.
TEST(ZrGeoQuadTest, IncompleteQuadCoversNothing) {
    ZrGeoQuad q = Quad({{0, 0}, {1, 0}});
    AcGePoint2d near;
    EXPECT_FALSE(q.GetBoundBox().IsValid());
    EXPECT_EQ(q.DistanceToPoint(AcGePoint2d(0, 0), near), HUGE_VAL);
    EXPECT_EQ(q.TransToSurface(), nullptr);
    EXPECT_EQ(q.GetGirth(), 0);
    ZrGeoCircle c(AcGePoint2d(0, 0), 1);
    AcGePoint2d p1, p2;
    EXPECT_EQ(c.DistanceTo(&q, p1, p2), HUGE_VAL);
    EXPECT_EQ(q.DistanceTo(&c, p1, p2), HUGE_VAL);
}

TEST(ZrGeoQuadTest, CurveDistanceMeasuresTheOutline) {
    ZrGeoQuad q = Quad({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    AcGePoint2d onQuad, onCurve;
    AcGeLineSeg2d above(AcGePoint2d(1, 3), AcGePoint2d(3, 5));
    EXPECT_DOUBLE_EQ(q.DistanceToCrv2d(&above, onQuad, onCurve), 1);
    EXPECT_TRUE(PointNear(onQuad, 1, 2));
    EXPECT_TRUE(PointNear(onCurve, 1, 3));
    // Wholly inside: the distance to the nearest edge, not 0.
    AcGeLineSeg2d inside(AcGePoint2d(1, 0.5), AcGePoint2d(3, 0.5));
    EXPECT_DOUBLE_EQ(q.DistanceToCrv2d(&inside, onQuad, onCurve), 0.5);
    // Only y is checked, because the curve runs parallel to the bottom edge and each x from 1 to 3
    // is equally near.
    EXPECT_NEAR(onQuad.y, 0, 1e-12);
    AcGeLineSeg2d across(AcGePoint2d(2, 1), AcGePoint2d(2, 9));
    // The segment starts inside at (2, 1) and leaves through the top edge, so the distance is 0 at
    // the crossing (2, 2).
    EXPECT_EQ(q.DistanceToCrv2d(&across, onQuad, onCurve), 0);
    EXPECT_TRUE(PointNear(onQuad, 2, 2));
}

TEST(ZrGeoQuadTest, ConnectWithSurface) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    Owned<ZrGeoSurface> empty(ZrGeoSurface::Create());
    // Testing corners alone is not enough. The quad that covers the whole plate has no corner in
    // copper and no edge that crosses the plate's, and the one over the hole edge starts with a
    // corner in the hole.
    struct Case {
        const char* name;
        ZrGeoQuad quad;
        bool connected;
    } cases[] = {
        {"in the hole", Quad({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}), false},
        {"over the hole edge", Quad({{-1, -1}, {3, -1}, {3, 1}, {-1, 1}}), true},
        {"first corner in copper", Quad({{3, 3}, {4, 3}, {4, 4}, {3, 4}}), true},
        {"covering the whole plate", Quad({{-9, -9}, {9, -9}, {9, 9}, {-9, 9}}), true},
        {"outside", Quad({{6, 6}, {7, 6}, {7, 7}, {6, 7}}), false},
        {"edge over the outline", Quad({{6, -1}, {7, -1}, {7, 1}, {4.5, 1}}), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.quad.ConnectWithSurface(plate.get()), c.connected);
        // A surface without loops has no copper, so the same quads must not connect to it,
        // whatever they do with the plate.
        EXPECT_FALSE(c.quad.ConnectWithSurface(empty.get()));
    }
}

}  // namespace
