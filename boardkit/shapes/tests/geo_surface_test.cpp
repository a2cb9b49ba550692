/*
 * Checks surfaces made of an outline loop followed by hole loops. Measures, containment and
 * distances are worked out by hand, and IsWithinDistance is held against DistanceToPoint over a
 * grid. Further tests cover copies, transforms and contact between surfaces. A surface owns its
 * loops, and also the shapes it wraps around their vertices on the first request for them; later
 * requests return the same shapes. The order of appending loops, requesting those shapes and
 * synchronising net ids therefore matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

#include "boardkit/shapes/ZrGeoSurface.h"
#include "geo_test_util.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrCompositeCurve2d.h"

using namespace geo_test;

namespace {

TEST(ZrGeoSurfaceTest, EmptySurface) {
    Owned<ZrGeoSurface> s(ZrGeoSurface::Create());
    EXPECT_EQ(s->GetGeoType(), GEO_SURFACE);
    EXPECT_FALSE(s->IsPointIn(AcGePoint2d(0, 0)));
    AcGePoint2d p = Sentinel();
    EXPECT_FALSE(s->GetAnyPoint(p));
    // A failed request leaves the out-parameter as it was.
    EXPECT_TRUE(SamePoint(p, Sentinel()));
    EXPECT_FALSE(s->GetBoundBox().IsValid());
    EXPECT_EQ(s->GetArea(), 0);
    EXPECT_EQ(s->GetGirth(), 0);
    EXPECT_EQ(s->DistanceToPoint(AcGePoint2d(0, 0), p), HUGE_VAL);
    // The null entry shows that CallSubShapes replaces the contents of the list, even when it has
    // nothing to put in.
    std::vector<ZrGeoShape*> subs{nullptr};
    s->CallSubShapes(subs);
    EXPECT_TRUE(subs.empty());
    // A surface with an empty outline has no point either.
    s->AppendLoop(ZrGeoLoop::Create());
    EXPECT_FALSE(s->GetAnyPoint(p));
}

TEST(ZrGeoSurfaceTest, MeasuresWithAHole) {
    Owned<ZrGeoSurface> s(SquareRing(AcGePoint2d(0, 0), 5, 1));
    EXPECT_EQ(s->GetLoopCount(), 2);
    // The outline is 10 by 10 and the hole 2 by 2, so the area is 100 - 4. The girth adds both
    // edges, 40 + 8.
    EXPECT_DOUBLE_EQ(s->GetArea(), 96);
    EXPECT_DOUBLE_EQ(s->GetGirth(), 48);
    const BoundBox b = s->GetBoundBox();
    EXPECT_EQ(b.minx, -5);
    EXPECT_EQ(b.maxy, 5);
    AcGePoint2d any;
    EXPECT_TRUE(s->GetAnyPoint(any));
    EXPECT_TRUE(PointNear(any, -5, -5));
    EXPECT_EQ(s->GetOutline()->GetParentSurface(), s.get());

    // Containment: copper yes, hole no, outside no.
    EXPECT_TRUE(s->IsPointIn(AcGePoint2d(3, 0)));
    EXPECT_FALSE(s->IsPointIn(AcGePoint2d(0.5, 0)));
    EXPECT_FALSE(s->IsPointIn(AcGePoint2d(6, 0)));
    // On the box edge the box test passes and the loop decides.
    EXPECT_TRUE(s->IsPointIn(AcGePoint2d(-5, 0)));
    // The right edge does not belong to the surface although the left one does, so a point on an
    // edge may fall either way.
    EXPECT_FALSE(s->IsPointIn(AcGePoint2d(5, 0)));
}

TEST(ZrGeoSurfaceTest, PointDistanceFromAHole) {
    // The hole spans x 2..4 and y -1..1.
    Owned<ZrGeoSurface> s(
        Surface({RectangleToLoop(AcGePoint2d(0, 0), 10, 10, true), RectangleToLoop(AcGePoint2d(3, 0), 2, 2, false)}));
    AcGePoint2d near;
    // Inside the hole the hole's own edge is nearest: x = 4 is 0.5 away, against 1 to y = 1 or -1
    // and 1.5 to x = 2.
    EXPECT_DOUBLE_EQ(s->DistanceToPoint(AcGePoint2d(3.5, 0), near), 0.5);
    EXPECT_TRUE(PointNear(near, 4, 0));
    // x = 2 is 0.25 away and y = 1 is 0.5 away.
    EXPECT_DOUBLE_EQ(s->DistanceToPoint(AcGePoint2d(2.25, 0.5), near), 0.25);
    EXPECT_TRUE(PointNear(near, 2, 0.5));
    // Outside, the outline is nearest.
    EXPECT_DOUBLE_EQ(s->DistanceToPoint(AcGePoint2d(7, 0), near), 2);
    EXPECT_TRUE(PointNear(near, 5, 0));
    // Copper: 0 and the point itself.
    EXPECT_EQ(s->DistanceToPoint(AcGePoint2d(0, 3), near), 0);
    EXPECT_TRUE(PointNear(near, 0, 3));
}

// IsWithinDistance against DistanceToPoint on a grid of points and a range of
// distances, exact at the distance itself: a hole, a round hole of arc edges,
// and an arc whose end lies off the radius of its start, so that the arc
// bends out of its own box.
TEST(ZrGeoSurfaceTest, WithinDistanceAsTheDistanceSays) {
    // The arc starts at radius 1 from its centre and ends at radius 0.5, at 60 degrees.
    ZrGeoLoop* bent = Polygon({{0, 0}, {1, 0}});
    bent->AppendArcVertex(AcGePoint2d(0.25, 0.25 * std::sqrt(3.0)), AcGePoint2d(0, 0), true);
    // Owned cannot be copied, so the elements are built in place from the temporaries, which needs
    // C++17.
    Owned<ZrGeoSurface> surfaces[] = {
        Owned<ZrGeoSurface>(
            Surface({RectangleToLoop(AcGePoint2d(0, 0), 10, 10, true), RectangleToLoop(AcGePoint2d(3, 0), 2, 2, false),
                     CircleToLoop(AcGePoint2d(-2, 2), 1, false)})),
        Owned<ZrGeoSurface>(Surface({bent})),
        Owned<ZrGeoSurface>(ZrGeoSurface::Create()),
    };
    // A negative distance must fail even in copper, where the distance is 0. HUGE_VAL must succeed
    // even for the empty surface, whose distance is HUGE_VAL itself.
    const double distances[] = {-1, 0, 0.01, 0.05, 0.3, 1, 999, 1000, HUGE_VAL};
    for (Owned<ZrGeoSurface>& s : surfaces) {
        // The empty surface has no valid box, so a box about the origin stands in to give the grid
        // an extent.
        const BoundBox box = s->GetBoundBox().IsValid() ? s->GetBoundBox() : BoundBox(-1, 1, -1, 1);
        // The box and half its size around it.
        for (int i = -20; i <= 60; ++i) {
            for (int j = -20; j <= 60; ++j) {
                // i = -20 lies half a width before the box and i = 60 half a width after it.
                const AcGePoint2d p(box.minx + box.Width() * i / 40, box.miny + box.Height() * j / 40);
                AcGePoint2d near;
                const double d = s->DistanceToPoint(p, near);
                for (double r : distances)
                    EXPECT_EQ(s->IsWithinDistance(p, r), d <= r) << p.x << " " << p.y << " " << r;
                // Asks with the computed distance itself, so the two methods may not differ even
                // by rounding.
                EXPECT_TRUE(s->IsWithinDistance(p, d) || d == HUGE_VAL) << p.x << " " << p.y;
            }
        }
    }
    // Off the bent arc's box, within its bend.
    AcGePoint2d near;
    // The point is about 1.0293 from the arc's centre and at about 58 degrees, so it is measured
    // against the start radius of 1.
    EXPECT_NEAR(surfaces[1]->DistanceToPoint(AcGePoint2d(0.55, 0.87), near), 0.0293, 1e-4);
    EXPECT_TRUE(surfaces[1]->IsWithinDistance(AcGePoint2d(0.55, 0.87), 0.05));
}

TEST(ZrGeoSurfaceTest, CopiesAndTransforms) {
    // The obround spans x 0..6 and y 0..2, with the round hole at its centre.
    Owned<ZrGeoSurface> s(
        Surface({ObroundToLoop(AcGePoint2d(3, 1), 6, 2, true), CircleToLoop(AcGePoint2d(3, 1), 0.5, false)}));
    const double area = s->GetArea();
    Owned<ZrGeoSurface> clone(s->Clone());
    Owned<ZrGeoSurface> same(s->TransToSurface());
    EXPECT_EQ(clone->GetLoopCount(), 2);
    EXPECT_NEAR(clone->GetArea(), area, 1e-12);
    EXPECT_NEAR(same->GetGirth(), s->GetGirth(), 1e-12);

    // Argument 0 negates x and argument 1 negates y. Both return a new surface and leave the
    // source where it was.
    Owned<ZrGeoSurface> mirrored(s->SetToMirroring(0));
    const BoundBox mb = mirrored->GetBoundBox();
    EXPECT_NEAR(mb.minx, -6, 1e-12);
    EXPECT_NEAR(mb.maxx, 0, 1e-12);
    // Mirroring reverses the direction in which a loop runs, yet the area keeps its value and
    // sign.
    EXPECT_NEAR(mirrored->GetArea(), area, 1e-9);
    EXPECT_FALSE(mirrored->IsPointIn(AcGePoint2d(-3, 1)));  // the hole came along
    EXPECT_TRUE(mirrored->IsPointIn(AcGePoint2d(-5, 1)));
    Owned<ZrGeoSurface> flipped(s->SetToMirroring(1));
    EXPECT_NEAR(flipped->GetBoundBox().miny, -2, 1e-12);

    // The box was cached before the transform and follows it.
    EXPECT_NEAR(s->GetBoundBox().minx, 0, 1e-12);
    s->TransFormBy(AcGeMatrix2d::translation(AcGeVector2d(10, 0)));
    EXPECT_NEAR(s->GetBoundBox().minx, 10, 1e-12);
    // The copper point (5, 1) moved by 10; the hole is now about (13, 1).
    EXPECT_TRUE(s->IsPointIn(AcGePoint2d(15, 1)));
    EXPECT_NEAR(clone->GetBoundBox().minx, 0, 1e-12);  // copies are independent
    s->TransFormBy(AcGeMatrix2d::rotation(M_PI / 2, AcGePoint2d(13, 1)));
    // A quarter turn about the obround's own centre stands it upright, so half its length of 6
    // reaches from y = 1 to 4.
    EXPECT_NEAR(s->GetBoundBox().maxy, 4, 1e-9);
    EXPECT_NEAR(s->GetArea(), area, 1e-9);
    // A loop appended after the box was asked for is in the next box.
    s->AppendLoop(RectangleToLoop(AcGePoint2d(50, 50), 1, 1, true));
    EXPECT_NEAR(s->GetBoundBox().maxy, 50.5, 1e-12);
}

TEST(ZrGeoSurfaceTest, SurfaceContact) {
    Owned<ZrGeoSurface> plate(SquareRing(AcGePoint2d(0, 0), 5, 2));
    // Some contacts have no crossing edges and need a containment test: the small square spans
    // 3..4 within the copper, and the large one encloses the plate. The square in the hole reaches
    // 1 where the copper starts at 2. Each pair is asked both ways round, since the answer must
    // not depend on which surface is the caller.
    struct Case {
        const char* name;
        ZrGeoSurface* other;
        bool connected;
    } cases[] = {
        {"overlapping", SquareRing(AcGePoint2d(6, 0), 2), true},
        {"inside the copper", SquareRing(AcGePoint2d(3.5, 3.5), 0.5), true},
        {"covering the plate", SquareRing(AcGePoint2d(0, 0), 8), true},
        {"inside the hole", SquareRing(AcGePoint2d(0, 0), 1), false},
        {"over the hole edge", SquareRing(AcGePoint2d(0, 0), 2.5, 1), true},
        {"apart", SquareRing(AcGePoint2d(9, 0), 1), false},
        {"empty", ZrGeoSurface::Create(), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plate->ConnectWithSurface(c.other), c.connected);
        EXPECT_EQ(c.other->ConnectWithSurface(plate.get()), c.connected);
        c.other->Release();
    }
}

TEST(ZrGeoSurfaceTest, SubShapesWrapEveryVertex) {
    Owned<ZrGeoSurface> s(SquareRing(AcGePoint2d(0, 0), 5, 1));
    // The surface keeps ownership of these shapes, so the test does not release them.
    std::vector<ZrGeoShape*> subs;
    s->CallSubShapes(subs);
    // Four outline vertices come first, then the four of the hole.
    ASSERT_EQ(subs.size(), 8u);
    ZrGeoVertex* first = s->GetOutline()->GetFirstVertex();
    EXPECT_EQ(subs[0]->GetGeoRef(), first);
    EXPECT_EQ(subs[4]->GetGeoRef(), s->GetNextLoop(s->GetOutline())->GetFirstVertex());
    EXPECT_EQ(subs[0]->GetFlags(), ZrGeoShape::kPositive | ZrGeoShape::kDeadCopper);
    std::vector<ZrGeoShape*> again;
    s->CallSubShapes(again);
    // The second request returns the same pointers, not new wrappers.
    EXPECT_EQ(again, subs);

    // Front insertion: the list already exists, so it goes in as a block.
    std::list<ZrGeoShape*> work{nullptr};
    s->CallAppendSubshapes(work);
    ASSERT_EQ(work.size(), 9u);
    EXPECT_EQ(work.front(), subs[0]);
    EXPECT_EQ(work.back(), nullptr);

    // Net ids: the first synchronisation wins until a loop is appended.
    s->SynchSubShapeNetId(3);
    s->SynchSubShapeNetId(7);
    for (ZrGeoShape* sub : subs) EXPECT_EQ(sub->GetNetId(), 3);
    // The new loop lets net ids be assigned again, but its four vertices get no wrappers: the list
    // stays at 8, not 12.
    s->AppendLoop(RectangleToLoop(AcGePoint2d(3, 3), 0.5, 0.5, false));
    s->SynchSubShapeNetId(7);
    for (ZrGeoShape* sub : subs) EXPECT_EQ(sub->GetNetId(), 7);
    s->CallSubShapes(again);
    EXPECT_EQ(again.size(), 8u);  // built once, not rebuilt
}

TEST(ZrGeoSurfaceTest, FirstAppendOfSubShapesArrivesReversed) {
    Owned<ZrGeoSurface> s(SquareRing(AcGePoint2d(0, 0), 5));
    std::list<ZrGeoShape*> work{nullptr};
    // This has to come before CallSubShapes. Here the shapes are still being built and each goes
    // to the front as it is made, which reverses them; once the list exists it is inserted in
    // order.
    s->CallAppendSubshapes(work);
    std::vector<ZrGeoShape*> subs;
    s->CallSubShapes(subs);
    ASSERT_EQ(work.size(), 5u);
    std::vector<ZrGeoShape*> got(work.begin(), work.end());
    EXPECT_EQ(got, (std::vector<ZrGeoShape*>{subs[3], subs[2], subs[1], subs[0], nullptr}));
}

TEST(ZrGeoSurfaceTest, DestroyingReleasesEachVertexOnce) {
    int destroyed = 0;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (AcGePoint2d p : {AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 1)}) {
        // Each vertex is reachable both through the loop and through its wrapper shape, so a
        // double release would push the count past 3.
        ZrGeoVertex* v = new Counted<ZrGeoVertex>(destroyed);
        v->SetPositon(p);
        loop->AppendGeoVertex(v);
    }
    ZrGeoSurface* s = Surface({loop});
    std::vector<ZrGeoShape*> subs;
    s->CallSubShapes(subs);
    s->SynchSubShapeNetId(1);
    ASSERT_EQ(subs.size(), 3u);
    // The wrappers measure like their vertices.
    AcGePoint2d near;
    // The wrapper of vertex (1, 0) measures the edge arriving from (0, 0), which lies 1 above the
    // point. The edge leaving that vertex would be about 1.118 away.
    EXPECT_NEAR(subs[1]->GetGeoRef()->DistanceToPoint(AcGePoint2d(0.5, -1), near), 1, 1e-12);
    s->Release();
    EXPECT_EQ(destroyed, 3);
}

TEST(ZrGeoSurfaceTest, CompositeCurveOfALoop) {
    // No surface takes this loop, so the test has to release it itself.
    Owned<ZrGeoLoop> loop(ObroundToLoop(AcGePoint2d(0, 0), 4, 2, true));
    ZrCompositeCurve2d curve;
    loop->TransToCompositeCurve(curve);
    ASSERT_EQ(curve.GetCurveCnt(), 4);
    std::vector<ZrCurve2d*> members;
    curve.GetCurveList(members);
    EXPECT_EQ(members[0]->GetCrvType(), kCrvLineSeg);
    EXPECT_EQ(members[1]->GetCrvType(), kCrvCircArc);
    // The first side runs leftwards along the top and the arc then goes down the left end, which
    // is counter-clockwise; Orientation reports that as true.
    EXPECT_TRUE(PointNear(members[0]->startPoint(), 1, 1));
    EXPECT_TRUE(PointNear(members[0]->endPoint(), -1, 1));
    EXPECT_TRUE(PointNear(members[1]->endPoint(), -1, -1));
    EXPECT_TRUE(curve.IsPointIn(AcGePoint2d(-1.9, 0)));
    EXPECT_TRUE(curve.Orientation());
    // The straight part is 2 by 2 and the two ends make one disc of radius 1.
    EXPECT_NEAR(curve.Area(0.001), 4 + kPi, 0.01);

    // Edges without a curve add nothing.
    Owned<ZrGeoLoop> round(ObroundToLoop(AcGePoint2d(0, 0), 2, 2, true));
    ZrCompositeCurve2d circle;
    round->TransToCompositeCurve(circle);
    EXPECT_EQ(circle.GetCurveCnt(), 2);
}

}  // namespace
