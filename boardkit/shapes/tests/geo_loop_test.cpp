#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geo_test_util.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrMath.h"

using namespace geo_test;

namespace {

std::vector<ZrGeoVertex*> Vertices(ZrGeoLoop* loop) {
    std::vector<ZrGeoVertex*> out;
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) out.push_back(v);
    return out;
}

struct Collect : LoopToBufferCallback {
    void AppendPoint(AcGePoint2d p) override { points.push_back(p); }
    std::vector<AcGePoint2d> points;
};

TEST(ZrGeoVertexTest, EdgeCurveIsBuiltOnDemand) {
    Owned<ZrGeoVertex> alone(ZrGeoVertex::Create());
    EXPECT_EQ(alone->TransToCurve(), nullptr);
    EXPECT_EQ(alone->GetGeoType(), GEO_VERTEX);
    EXPECT_EQ(alone->GetGirth(), 0);
    EXPECT_EQ(alone->TransToSurface(), nullptr);

    Owned<ZrGeoLoop> loop(Polygon({{0, 0}, {4, 0}, {4, 3}}));
    std::vector<ZrGeoVertex*> v = Vertices(loop.get());
    // The first vertex's edge arrives from the last vertex.
    ZrGeoCurve* edge = v[0]->TransToCurve();
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->GetGeoType(), GEO_SEG);
    EXPECT_TRUE(PointNear(static_cast<ZrGeoSeg*>(edge)->GetStartPoint(), 4, 3));
    EXPECT_TRUE(PointNear(static_cast<ZrGeoSeg*>(edge)->GetEndPoint(), 0, 0));
    EXPECT_EQ(v[0]->TransToCurve(), edge);  // cached
    EXPECT_EQ(v[0]->GetPrevVertex(), v[2]);
    EXPECT_EQ(v[0]->GetParent(), loop.get());
    AcGePoint2d near;
    EXPECT_DOUBLE_EQ(v[1]->DistanceToPoint(AcGePoint2d(2, -1), near), 1);
    const BoundBox b = v[2]->GetBoundBox();
    EXPECT_EQ(b.minx, 4);
    EXPECT_EQ(b.maxy, 3);
}

TEST(ZrGeoVertexTest, DegenerateEdgesHaveNoCurve) {
    Owned<ZrGeoLoop> loop(Polygon({{0, 0}, {0, 0}, {4, 3}}));
    ZrGeoVertex* shortEdge = loop->GetFirstVertex()->GetLink()->next == loop->GetVertexHead()
                                 ? nullptr
                                 : ZrGeoVertex::FromLink(loop->GetFirstVertex()->GetLink()->next);
    ASSERT_NE(shortEdge, nullptr);
    EXPECT_EQ(shortEdge->TransToCurve(), nullptr);
    AcGePoint2d near;
    EXPECT_EQ(shortEdge->DistanceToPoint(AcGePoint2d(0, 0), near), HUGE_VAL);
    // Without a curve the box is the position itself.
    const BoundBox b = shortEdge->GetBoundBox();
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.minx, 0);
    EXPECT_EQ(b.maxx, 0);
    // Nothing was cached: once the previous vertex moves, the edge exists.
    loop->GetFirstVertex()->SetPositon(AcGePoint2d(-1, 0));
    EXPECT_NE(shortEdge->TransToCurve(), nullptr);

    // An arc about its own position has no curve; one from a point back to
    // itself is a full circle.
    Owned<ZrGeoLoop> arcs(ZrGeoLoop::Create());
    ZrGeoVertex* tiny = arcs->AppendArcVertex(AcGePoint2d(1, 0), AcGePoint2d(1, 0.0001), true);
    EXPECT_EQ(tiny->TransToCurve(), nullptr);
    Owned<ZrGeoLoop> circle(ZrGeoLoop::Create());
    ZrGeoVertex* whole = circle->AppendArcVertex(AcGePoint2d(1, 0), AcGePoint2d(0, 0), false);
    ZrGeoCurve* c = whole->TransToCurve();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(static_cast<ZrGeoArc*>(c)->IsCircle());
    EXPECT_FALSE(static_cast<ZrGeoArc*>(c)->IsCCW());
}

// A straight edge is boxed without its curve; the box is the one the curve
// has once it is made, bit for bit, and a too-short edge keeps its point.
TEST(ZrGeoVertexTest, StraightEdgeBoxIsTheBoxOfItsCurve) {
    Owned<ZrGeoLoop> loop(Polygon({{-1.5, 2.25}, {3.1, -0.7}, {3.1, -0.7 + 1e-9}, {-0.0, 0.0}, {7e-3, 9.75}}));
    std::vector<BoundBox> before;
    for (ZrGeoVertex* v : Vertices(loop.get())) before.push_back(v->GetBoundBox());
    std::size_t i = 0;
    for (ZrGeoVertex* v : Vertices(loop.get())) {
        ZrGeoCurve* curve = v->TransToCurve();
        const BoundBox expected = curve ? curve->GetBoundBox() : v->GetBoundBox();
        EXPECT_EQ(before[i].minx, expected.minx) << i;
        EXPECT_EQ(before[i].miny, expected.miny) << i;
        EXPECT_EQ(before[i].maxx, expected.maxx) << i;
        EXPECT_EQ(before[i].maxy, expected.maxy) << i;
        EXPECT_EQ(v->GetBoundBox().maxx, expected.maxx) << i;
        ++i;
    }
    // The 1e-9 edge has no curve: its box is its own position.
    EXPECT_EQ(Vertices(loop.get())[2]->TransToCurve(), nullptr);
    EXPECT_EQ(before[2].miny, -0.7 + 1e-9);
    EXPECT_EQ(before[2].maxy, -0.7 + 1e-9);
}

// An arc edge is boxed without keeping a curve; the box is the one its
// curve has once made, bit for bit: quarter, half and three-quarter arcs
// either way round, an arc over the axes' extremes, a full circle (ends
// meeting) and one about its own position (no curve: the point).
TEST(ZrGeoVertexTest, ArcEdgeBoxIsTheBoxOfItsCurve) {
    Owned<ZrGeoLoop> loop(ZrGeoLoop::Create());
    loop->AppendVertex(AcGePoint2d(0, 0));
    loop->AppendArcVertex(AcGePoint2d(1, 1), AcGePoint2d(1, 0), false);
    loop->AppendArcVertex(AcGePoint2d(3, 1), AcGePoint2d(2, 1), true);
    loop->AppendArcVertex(AcGePoint2d(3.5, 1.5), AcGePoint2d(3.5, 1), true);
    loop->AppendArcVertex(AcGePoint2d(3.5, 1.5), AcGePoint2d(3.2, 1.1), false);
    loop->AppendArcVertex(AcGePoint2d(1.25, -2.75), AcGePoint2d(2.125, -0.5), false);
    loop->AppendArcVertex(AcGePoint2d(1.25, -2.75), AcGePoint2d(1.25, -2.7501), true);
    loop->AppendArcVertex(AcGePoint2d(0, 0), AcGePoint2d(0.625, -1.375), true);
    std::vector<BoundBox> before;
    for (ZrGeoVertex* v : Vertices(loop.get())) before.push_back(v->GetBoundBox());
    std::size_t i = 0, curves = 0;
    for (ZrGeoVertex* v : Vertices(loop.get())) {
        ZrGeoCurve* curve = v->TransToCurve();
        const AcGePoint2d p = v->GetPosition();
        const BoundBox expected = curve ? curve->GetBoundBox() : BoundBox(p.x, p.x, p.y, p.y);
        curves += curve != nullptr;
        for (const BoundBox& b : {before[i], v->GetBoundBox()}) {
            EXPECT_EQ(b.minx, expected.minx) << i;
            EXPECT_EQ(b.miny, expected.miny) << i;
            EXPECT_EQ(b.maxx, expected.maxx) << i;
            EXPECT_EQ(b.maxy, expected.maxy) << i;
        }
        ++i;
    }
    // The first edge (from the last vertex, at the same point) and the arc
    // about its own position have none.
    EXPECT_EQ(curves, 6u);
    // The full circle spans its whole disc.
    EXPECT_DOUBLE_EQ(before[4].minx, 3.2 - std::hypot(0.3, 0.4));
}

TEST(ZrGeoVertexTest, MirrorAndCloneKeepTheEdgeKind) {
    Owned<ZrGeoLoop> loop(CircleToLoop(AcGePoint2d(2, 1), 1, true));
    ZrGeoVertex* v = loop->GetFirstVertex();
    ASSERT_NE(v->TransToCurve(), nullptr);
    Owned<ZrGeoVertex> copy(v->SetToMirroring(0, true, AcGePoint2d(0, 0)));
    EXPECT_TRUE(PointNear(copy->GetPosition(), -1, 1));
    EXPECT_TRUE(PointNear(copy->GetCenterPoint(), -2, 1));
    EXPECT_FALSE(copy->IsCCW());
    EXPECT_TRUE(copy->IsArc());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_TRUE(v->IsCCW());  // the source stays

    Owned<ZrGeoVertex> turned(v->SetToMirroring(2, true, AcGePoint2d(1, 1)));
    EXPECT_TRUE(PointNear(turned->GetPosition(), 1, 1));
    EXPECT_TRUE(PointNear(turned->GetCenterPoint(), 0, 1));
    EXPECT_TRUE(turned->IsCCW());

    // In place: the edge curve is dropped and rebuilt from the new data.
    EXPECT_EQ(v->SetToMirroring(1, false, AcGePoint2d(0, 0)), v);
    EXPECT_TRUE(PointNear(v->GetPosition(), 1, -1));
    EXPECT_FALSE(v->IsCCW());
    EXPECT_TRUE(v->IsDirty());
    ZrGeoArc* edge = static_cast<ZrGeoArc*>(v->TransToCurve());
    EXPECT_TRUE(PointNear(edge->GetCenterPoint(), 2, -1));

    Owned<ZrGeoVertex> clone(v->Clone());
    EXPECT_TRUE(SamePoint(clone->GetPosition(), v->GetPosition()));
    EXPECT_TRUE(SamePoint(clone->GetCenterPoint(), v->GetCenterPoint()));
    EXPECT_EQ(clone->IsArc(), v->IsArc());
    EXPECT_EQ(clone->IsCCW(), v->IsCCW());
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(clone->TransToCurve(), nullptr);
}

TEST(ZrGeoLoopTest, EmptyLoop) {
    Owned<ZrGeoLoop> loop(ZrGeoLoop::Create());
    EXPECT_FALSE(loop->GetBoundBox().IsValid());
    EXPECT_FALSE(loop->IsPointIn(AcGePoint2d(0, 0)));
    EXPECT_EQ(loop->GetGirth(), 0);
    EXPECT_EQ(loop->GetArea(), 0);
    AcGePoint2d near = Sentinel();
    EXPECT_EQ(loop->DistanceToPoint(AcGePoint2d(0, 0), near, 1e9), 1000);
    EXPECT_TRUE(SamePoint(near, Sentinel()));
    AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    AcGePoint2d a, b;
    EXPECT_EQ(loop->DistanceToCrv2d(&line, a, b), HUGE_VAL);
    std::vector<AcGePoint2d> pts{{1, 1}};
    loop->ToBuffer(0.01, pts);
    EXPECT_TRUE(pts.empty());
}

TEST(ZrGeoLoopTest, CircleLoop) {
    Owned<ZrGeoLoop> loop(CircleToLoop(AcGePoint2d(3, 4), 1, true));
    std::vector<ZrGeoVertex*> v = Vertices(loop.get());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(PointNear(v[0]->GetPosition(), 2, 4));
    EXPECT_TRUE(PointNear(v[1]->GetPosition(), 4, 4));
    EXPECT_TRUE(PointNear(v[1]->GetCenterPoint(), 3, 4));
    EXPECT_NEAR(loop->GetGirth(), 2 * kPi, 1e-12);
    const double area = loop->GetArea();
    EXPECT_LT(area, kPi);
    EXPECT_GT(area, kPi - 0.05);
    EXPECT_TRUE(loop->IsPointIn(AcGePoint2d(3, 4)));
    EXPECT_TRUE(loop->IsPointIn(AcGePoint2d(3.9, 4.1)));
    EXPECT_FALSE(loop->IsPointIn(AcGePoint2d(3.75, 4.75)));  // in the box, off the disc
    const BoundBox b = loop->GetBoundBox();
    EXPECT_NEAR(b.minx, 2, 1e-12);
    EXPECT_NEAR(b.maxy, 5, 1e-12);
}

TEST(ZrGeoLoopTest, RectangleLoopEitherWay) {
    for (bool ccw : {true, false}) {
        Owned<ZrGeoLoop> loop(RectangleToLoop(AcGePoint2d(1, 1), 2, 1, ccw));
        std::vector<ZrGeoVertex*> v = Vertices(loop.get());
        ASSERT_EQ(v.size(), 4u);
        EXPECT_TRUE(PointNear(v[0]->GetPosition(), 0, 0.5));
        EXPECT_TRUE(PointNear(v[1]->GetPosition(), ccw ? 2 : 0, ccw ? 0.5 : 1.5));
        EXPECT_TRUE(PointNear(v[2]->GetPosition(), 2, 1.5));
        EXPECT_DOUBLE_EQ(loop->GetGirth(), 6);
        EXPECT_DOUBLE_EQ(loop->GetArea(), 2);
        EXPECT_TRUE(loop->IsPointIn(AcGePoint2d(1.9, 1)));
    }
}

TEST(ZrGeoLoopTest, ObroundLoops) {
    Owned<ZrGeoLoop> wide(ObroundToLoop(AcGePoint2d(10, 5), 4, 2, true));
    std::vector<ZrGeoVertex*> v = Vertices(wide.get());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(PointNear(v[0]->GetPosition(), 9, 6));
    EXPECT_TRUE(v[1]->IsArc());
    EXPECT_TRUE(PointNear(v[1]->GetCenterPoint(), 9, 5));
    EXPECT_TRUE(PointNear(v[3]->GetCenterPoint(), 11, 5));
    EXPECT_TRUE(v[1]->IsCCW() && v[3]->IsCCW());
    EXPECT_NEAR(wide->GetGirth(), 4 + 2 * kPi, 1e-12);
    EXPECT_NEAR(wide->GetArea(), 4 + kPi, 0.05);

    Owned<ZrGeoLoop> tall(ObroundToLoop(AcGePoint2d(0, 0), 2, 4, false));
    v = Vertices(tall.get());
    EXPECT_TRUE(PointNear(v[0]->GetPosition(), 1, -1));
    EXPECT_TRUE(PointNear(v[1]->GetCenterPoint(), 0, -1));
    EXPECT_FALSE(v[1]->IsCCW());
    EXPECT_TRUE(tall->IsPointIn(AcGePoint2d(0, 1.9)));
    EXPECT_FALSE(tall->IsPointIn(AcGePoint2d(0.9, 1.9)));

    // Equal sides: two straight edges of length 0 between two half circles.
    Owned<ZrGeoLoop> round(ObroundToLoop(AcGePoint2d(0, 0), 2, 2, true));
    v = Vertices(round.get());
    EXPECT_FALSE(v[0]->IsArc());
    EXPECT_EQ(v[0]->TransToCurve(), nullptr);
    EXPECT_EQ(v[2]->TransToCurve(), nullptr);
    ASSERT_NE(v[1]->TransToCurve(), nullptr);
    EXPECT_NEAR(v[1]->TransToCurve()->GetGirth(), kPi, 1e-12);
    EXPECT_NEAR(round->GetGirth(), 2 * kPi, 1e-12);
}

TEST(ZrGeoLoopTest, PointListLoop) {
    std::vector<AcGePoint2d> two{{0, 0}, {1, 0}};
    EXPECT_EQ(PointListToLoop(two), nullptr);
    std::vector<AcGePoint2d> three{{0, 0}, {4, 0}, {0, 3}};
    Owned<ZrGeoLoop> tri(PointListToLoop(three));
    ASSERT_NE(tri.get(), nullptr);
    EXPECT_EQ(tri->GetVertexCount(), 3);
    EXPECT_DOUBLE_EQ(tri->GetGirth(), 12);
    EXPECT_DOUBLE_EQ(tri->GetArea(), 6);
}

// A ray through a vertex counts once where the outline crosses it there and
// not at all where the outline only touches it.
TEST(ZrGeoLoopTest, RayThroughAVertex) {
    struct Case {
        const char* name;
        std::vector<AcGePoint2d> polygon;
        AcGePoint2d p;
        bool inside;
    } cases[] = {
        {"crossing at a vertex of the right side", {{-3, -1}, {3, -1}, {3, 0}, {3, 2}, {-3, 2}}, {-2, 0}, true},
        {"crossing at the right tip", {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, {0, 0}, true},
        {"crossing at both tips", {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, {-2, 0}, false},
        {"touching notch from above", {{-3, -1}, {3, -1}, {3, 2}, {0.5, 2}, {0, 0}, {-0.5, 2}, {-3, 2}}, {-2, 0}, true},
        {"touching spike from below", {{-3, -1}, {1, -1}, {1.5, 0}, {2, -1}, {3, -1}, {3, 2}, {-3, 2}}, {-2, 0}, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPointInPolygon(c.polygon, c.p), c.inside);
        Owned<ZrGeoLoop> loop(PointListToLoop(c.polygon));
        EXPECT_EQ(loop->IsPointIn(c.p), c.inside);
    }
}

TEST(ZrGeoLoopTest, PointsOnTheBoxEdgeReachTheLoopTest) {
    Owned<ZrGeoLoop> loop(RectangleToLoop(AcGePoint2d(1, 1), 2, 2, true));
    EXPECT_TRUE(loop->IsPointIn(AcGePoint2d(0, 1)));   // on the left edge: the right edge is crossed
    EXPECT_FALSE(loop->IsPointIn(AcGePoint2d(2, 1)));  // on the right edge: no crossing beyond
    EXPECT_FALSE(loop->IsPointIn(AcGePoint2d(-1e-6, 1)));
}

TEST(ZrGeoLoopTest, ArcEdgesAreCrossedByTheirChords) {
    // A half disc: the straight edge (0, -1) -> (0, 1) is closed by an arc
    // through (1, 0); an arc bulging to the left of a point does not count.
    Owned<ZrGeoLoop> half(ZrGeoLoop::Create());
    half->AppendVertex(AcGePoint2d(0, 1));
    half->AppendVertex(AcGePoint2d(0, -1));
    half->AppendArcVertex(AcGePoint2d(0, 1), AcGePoint2d(0, 0), true);
    EXPECT_TRUE(half->IsPointIn(AcGePoint2d(0.5, 0)));
    EXPECT_TRUE(half->IsPointIn(AcGePoint2d(0.99, 0)));
    EXPECT_FALSE(half->IsPointIn(AcGePoint2d(0.9, 0.9)));
    EXPECT_FALSE(half->IsPointIn(AcGePoint2d(-0.5, 0)));
    // A single full-circle vertex.
    Owned<ZrGeoLoop> circle(ZrGeoLoop::Create());
    circle->AppendArcVertex(AcGePoint2d(1, 0), AcGePoint2d(0, 0), false);
    EXPECT_TRUE(circle->IsPointIn(AcGePoint2d(0, 0)));
    EXPECT_TRUE(circle->IsPointIn(AcGePoint2d(-0.99, 0.05)));
    EXPECT_FALSE(circle->IsPointIn(AcGePoint2d(0.8, 0.8)));
}

TEST(ZrGeoLoopTest, TransformsReverseArcsOnlyForReflections) {
    Owned<ZrGeoLoop> loop(ObroundToLoop(AcGePoint2d(2, 0), 4, 2, true));
    AcGeMatrix2d mirrorY;  // x' = -x
    mirrorY(0, 0) = -1;
    loop->TransFormBy(mirrorY);
    EXPECT_TRUE(loop->IsDirty());
    for (ZrGeoVertex* v : Vertices(loop.get())) {
        if (v->IsArc()) {
            EXPECT_FALSE(v->IsCCW());
        }
    }
    EXPECT_TRUE(PointNear(loop->GetFirstVertex()->GetPosition(), -1, 1));
    EXPECT_NEAR(loop->GetBoundBox().minx, -4, 1e-12);
    EXPECT_NEAR(loop->GetArea(), 4 + kPi, 0.05);

    AcGeMatrix2d halfTurn;
    halfTurn(0, 0) = -1;
    halfTurn(1, 1) = -1;
    loop->TransFormBy(halfTurn);
    for (ZrGeoVertex* v : Vertices(loop.get())) {
        if (v->IsArc()) {
            EXPECT_FALSE(v->IsCCW());
        }
    }
    EXPECT_NEAR(loop->GetBoundBox().maxx, 4, 1e-12);

    // Rotations keep the direction.
    loop->TransFormBy(AcGeMatrix2d::rotation(0.3, AcGePoint2d(1, 1)));
    for (ZrGeoVertex* v : Vertices(loop.get())) {
        if (v->IsArc()) {
            EXPECT_FALSE(v->IsCCW());
        }
    }
    EXPECT_NEAR(loop->GetGirth(), 4 + 2 * kPi, 1e-9);

    loop->Offset(10, -1);
    EXPECT_NEAR(loop->GetArea(), 4 + kPi, 0.05);
}

TEST(ZrGeoLoopTest, MirroredCopiesAndClones) {
    Owned<ZrGeoLoop> loop(ObroundToLoop(AcGePoint2d(2, 0), 4, 2, true));
    loop->SetDirty(false);
    Owned<ZrGeoLoop> mirrored(loop->SetToMirroring(0, true, AcGePoint2d(0, 0)));
    EXPECT_TRUE(loop->IsDirty());
    EXPECT_NEAR(mirrored->GetBoundBox().maxx, 0, 1e-12);
    EXPECT_NEAR(loop->GetBoundBox().minx, 0, 1e-12);  // the source stays
    std::vector<ZrGeoVertex*> m = Vertices(mirrored.get());
    EXPECT_FALSE(m[1]->IsCCW());
    EXPECT_EQ(m[1]->GetParent(), mirrored.get());
    EXPECT_TRUE(mirrored->IsPointIn(AcGePoint2d(-2, 0)));

    Owned<ZrGeoLoop> clone(loop->Clone());
    loop->Offset(100, 0);
    EXPECT_NEAR(clone->GetBoundBox().minx, 0, 1e-12);
    EXPECT_NEAR(clone->GetGirth(), 4 + 2 * kPi, 1e-12);

    EXPECT_EQ(loop->SetToMirroring(1, false, AcGePoint2d(0, 1)), loop.get());
    EXPECT_NEAR(loop->GetBoundBox().maxy, 3, 1e-12);
}

TEST(ZrGeoLoopTest, Flattening) {
    // A full-circle vertex: n - 2 points around the circle, then its position.
    Owned<ZrGeoLoop> circle(ZrGeoLoop::Create());
    circle->AppendArcVertex(AcGePoint2d(3, 0), AcGePoint2d(0, 0), true);
    const double tol = 0.01;
    const int n = ZrMath::GetArcBreakCount(3, 2 * kPi, tol);
    std::vector<AcGePoint2d> pts;
    circle->ToBuffer(tol, pts);
    ASSERT_EQ(pts.size(), static_cast<size_t>(n - 1));
    EXPECT_TRUE(PointNear(pts.back(), 3, 0));
    const double step = 2 * kPi / (n - 1);
    EXPECT_TRUE(PointNear(pts[0], 3 * std::cos(step), 3 * std::sin(step)));
    for (const AcGePoint2d& p : pts) EXPECT_NEAR(p.distanceTo(AcGePoint2d(0, 0)), 3, 1e-12);

    // A clockwise arc flattens from its start towards its end.
    Owned<ZrGeoLoop> half(ZrGeoLoop::Create());
    half->AppendVertex(AcGePoint2d(-1, 0));
    half->AppendArcVertex(AcGePoint2d(1, 0), AcGePoint2d(0, 0), false);
    half->ToBuffer(0.1, pts);
    EXPECT_TRUE(PointNear(pts.front(), -1, 0));
    EXPECT_GT(pts[1].y, 0);
    EXPECT_LT(pts[1].x, 0);
    EXPECT_TRUE(PointNear(pts.back(), 1, 0));

    // The callbacks see the same points; the fast one within table accuracy.
    Owned<ZrGeoLoop> ob(ObroundToLoop(AcGePoint2d(0, 0), 5, 2, false));
    ob->ToBuffer(0.001, pts);
    Collect exact, fast;
    ob->CallBuffer(0.001, exact);
    ob->CallBufferFast(0.001, fast);
    ASSERT_EQ(exact.points.size(), pts.size());
    ASSERT_EQ(fast.points.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_TRUE(SamePoint(exact.points[i], pts[i], 0));
        EXPECT_TRUE(SamePoint(fast.points[i], pts[i], 1e-4));
    }
}

TEST(ZrGeoLoopTest, PointDistanceStartsAtAThousand) {
    Owned<ZrGeoLoop> loop(RectangleToLoop(AcGePoint2d(0, 0), 2, 2, true));
    AcGePoint2d near = Sentinel();
    EXPECT_DOUBLE_EQ(loop->DistanceToPoint(AcGePoint2d(5, 0), near, 1000), 4);
    EXPECT_TRUE(PointNear(near, 1, 0));
    EXPECT_DOUBLE_EQ(loop->DistanceToPoint(AcGePoint2d(5, 0), near, 4.5), 4);
    EXPECT_DOUBLE_EQ(loop->DistanceToPoint(AcGePoint2d(0, 0.5), near, 1000), 0.5);  // inside: to the edge
    near = Sentinel();
    EXPECT_EQ(loop->DistanceToPoint(AcGePoint2d(5, 0), near, 0.1), 1000);
    EXPECT_TRUE(SamePoint(near, Sentinel()));
    EXPECT_EQ(loop->DistanceToPoint(AcGePoint2d(2000, 0), near, 1e9), 1000);
    EXPECT_TRUE(SamePoint(near, Sentinel()));
}

TEST(ZrGeoLoopTest, CurveDistance) {
    Owned<ZrGeoLoop> loop(ObroundToLoop(AcGePoint2d(0, 0), 4, 2, true));
    AcGePoint2d onLoop, onCurve;
    AcGeLineSeg2d above(AcGePoint2d(-1, 3), AcGePoint2d(1, 3));
    EXPECT_NEAR(loop->DistanceToCrv2d(&above, onLoop, onCurve), 2, 1e-12);
    EXPECT_NEAR(onLoop.y, 1, 1e-12);
    EXPECT_NEAR(onCurve.y, 3, 1e-12);
    AcGeCircArc2d beyond(AcGePoint2d(6, 0), 1.0);
    EXPECT_NEAR(loop->DistanceToCrv2d(&beyond, onLoop, onCurve), 3, 1e-9);
    EXPECT_TRUE(PointNear(onLoop, 2, 0));
    EXPECT_TRUE(PointNear(onCurve, 5, 0));
    AcGeLineSeg2d across(AcGePoint2d(0, 0), AcGePoint2d(0, 5));
    EXPECT_EQ(loop->DistanceToCrv2d(&across, onLoop, onCurve), 0);
    EXPECT_TRUE(PointNear(onLoop, 0, 1));
}

TEST(ZrGeoLoopTest, DestroyingALoopReleasesEachVertexOnce) {
    int destroyed = 0;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (int i = 0; i < 5; ++i) {
        ZrGeoVertex* v = new Counted<ZrGeoVertex>(destroyed);
        v->SetPositon(AcGePoint2d(i, i * i));
        loop->AppendGeoVertex(v);
        v->TransToCurve();
    }
    EXPECT_EQ(loop->GetVertexCount(), 5);
    loop->Release();
    EXPECT_EQ(destroyed, 5);
}

TEST(ZrGeoLoopTest, ShapeInLoop) {
    Owned<ZrGeoLoop> loop(RectangleToLoop(AcGePoint2d(0, 0), 10, 10, true));
    const double y = 5 - 0.0985;  // centre line 0.0985 from the top edge
    struct Case {
        const char* name;
        ZrGeo* geo;
        bool inside;
    } cases[] = {
        {"segment within the allowance", new ZrGeoSeg(AcGePoint2d(-2, y), AcGePoint2d(2, y), 0.1), true},
        {"segment beyond the allowance", new ZrGeoSeg(AcGePoint2d(-2, 4.95), AcGePoint2d(2, 4.95), 0.1), false},
        {"arc at the same clearance",
         new ZrGeoArc(AcGePoint2d(y * std::cos(1.2), y * std::sin(1.2)),
                      AcGePoint2d(y * std::cos(1.9), y * std::sin(1.9)), AcGePoint2d(0, 0), true, 0.1),
         false},
        {"thin arc", new ZrGeoArc(AcGePoint2d(4, 0), AcGePoint2d(0, 4), AcGePoint2d(0, 0), true, 0.1), true},
        {"segment ending outside", new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(6, 0), 0.1), false},
        {"circle", new ZrGeoCircle(AcGePoint2d(0, 0), 1), false},
        {"surface", SquareRing(AcGePoint2d(1, 1), 2), true},
        {"surface box over the edge", SquareRing(AcGePoint2d(4, 1), 2), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrGeoShape* shape = ZrGeoShape::Create(c.geo);
        EXPECT_EQ(IsGeoShapeInLoop(shape, loop.get()), c.inside);
        shape->Release();
    }
    ZrGeoQuad* in = ZrGeoQuad::Create();
    in->m_points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ZrGeoShape* quad = ZrGeoShape::Create(in);
    EXPECT_TRUE(IsGeoShapeInLoop(quad, loop.get()));
    in->m_points[2] = AcGePoint2d(6, 1);
    EXPECT_FALSE(IsGeoShapeInLoop(quad, loop.get()));
    quad->Release();

    ZrGeoSeg seg(AcGePoint2d(-2, y), AcGePoint2d(2, y), 0.1);
    EXPECT_NEAR(CurveDistanceToLoop(&seg, loop.get()), 0.0985, 1e-12);
}

TEST(ZrPolygonTest, AreaSampleAndInsertion) {
    EXPECT_EQ(PolygonArea({}), 0);
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {0, 3}, {4, 0}}), 6);  // either orientation
    std::vector<AcGePoint2d> empty;
    EXPECT_FALSE(IsPointInPolygon(empty, AcGePoint2d(0, 0)));

    AcGePoint2d pts[3];
    ArcSample(AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 1), true, 3, pts);
    EXPECT_TRUE(PointNear(pts[1], std::sqrt(0.5), std::sqrt(0.5)));
    ArcSample(AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 1), false, 3, pts);
    EXPECT_TRUE(PointNear(pts[1], -std::sqrt(0.5), -std::sqrt(0.5)));
    EXPECT_TRUE(PointNear(pts[2], 0, 1));
    AcGePoint2d whole[5];
    ArcSample(AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 0), false, 5, whole);
    EXPECT_TRUE(PointNear(whole[1], 0, 1));  // a whole turn, counter-clockwise
    EXPECT_TRUE(PointNear(whole[2], -1, 0));

    const std::vector<AcGePoint2d> square{{0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}};
    std::vector<AcGePoint2d> out{{9, 9}};
    EXPECT_EQ(SegInsertPointlist(square, AcGeLineSeg2d(AcGePoint2d(-1, 1), AcGePoint2d(3, 1)), out), 3);
    EXPECT_TRUE(PointNear(out[1], 2, 1));
    EXPECT_TRUE(PointNear(out[2], 0, 1));
}

}  // namespace

namespace {

// Every point worth asking about a loop: its vertices, the middles of its
// edges, points just above, below, left and right of both (around the
// 1e-8 of the crossing test and the band slack), and a grid over its box
// and beyond.
std::vector<AcGePoint2d> ProbePoints(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> out;
    const double nudges[] = {0.0, 5e-9, -5e-9, 1e-8, -1e-8, 2e-6, -2e-6, 1e-3, -1e-3};
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
        const AcGePoint2d a = v->GetPrevVertex()->GetPosition();
        const AcGePoint2d b = v->GetPosition();
        const AcGePoint2d m((a.x + b.x) / 2, (a.y + b.y) / 2);
        for (double dy : nudges)
            for (double dx : {0.0, 1e-8, -1e-8, 1e-3}) {
                out.emplace_back(b.x + dx, b.y + dy);
                out.emplace_back(m.x + dx, m.y + dy);
            }
    }
    const BoundBox box = loop->GetBoundBox();
    for (int i = -2; i <= 42; ++i)
        for (int j = -2; j <= 42; ++j)
            out.emplace_back(box.minx + box.Width() * i / 40.0, box.miny + box.Height() * j / 40.0);
    return out;
}

// A loop answers every probe the same way prepared for many queries as it
// does edge by edge, point tests and IsNearerThan alike (the latter also
// unprepared, against DistanceToPoint); the number of answers told apart
// is returned.
int PreparedDifferences(ZrGeoLoop* loop, bool expectPrepared) {
    const std::vector<AcGePoint2d> probes = ProbePoints(loop);
    std::vector<char> plain;
    for (const AcGePoint2d& p : probes) plain.push_back(loop->IsPointIn(p));
    // IsNearerThan against the distance to every edge, on a share of the
    // probes (each costs a walk over the whole loop); 1500 lies beyond the
    // 1000 that DistanceToPoint starts from.
    const double distances[] = {1e-8, 0.01, 0.3, 2.0, 1500.0};
    struct Near {
        AcGePoint2d p;
        double distance;
        bool nearer;
    };
    std::vector<Near> near;
    for (std::size_t i = 0; i < probes.size(); i += 13) {
        AcGePoint2d nearest;
        const double d = loop->DistanceToPoint(probes[i], nearest, HUGE_VAL);
        for (double distance : distances) near.push_back({probes[i], distance, d < distance});
    }
    int differences = 0;
    for (const Near& n : near)
        if (loop->IsNearerThan(n.p, n.distance) != n.nearer) ++differences;
    loop->PrepareQueries();
    EXPECT_EQ(loop->IsPrepared(), expectPrepared);
    for (std::size_t i = 0; i < probes.size(); ++i)
        if (loop->IsPointIn(probes[i]) != static_cast<bool>(plain[i])) ++differences;
    for (const Near& n : near)
        if (loop->IsNearerThan(n.p, n.distance) != n.nearer) ++differences;
    loop->EndQueries();
    EXPECT_FALSE(loop->IsPrepared());
    return differences;
}

// A band of the given number of teeth: the bottom edge straight, the top a
// saw of rising and falling edges, every `arcEvery`-th tooth an arc.
ZrGeoLoop* Saw(int teeth, double depth, int arcEvery) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(AcGePoint2d(0, 0));
    loop->AppendVertex(AcGePoint2d(teeth, 0));
    for (int i = teeth; i > 0; --i) {
        loop->AppendVertex(AcGePoint2d(i, 1 + depth));
        if (arcEvery > 0 && i % arcEvery == 0)
            loop->AppendArcVertex(AcGePoint2d(i - 1, 1 + depth), AcGePoint2d(i - 0.5, 1 + depth), true);
        else
            loop->AppendVertex(AcGePoint2d(i - 0.5, 1));
    }
    return loop;
}

}  // namespace

TEST(ZrGeoLoopTest, PreparedLoopsAnswerAsEdgeByEdge) {
    struct Case {
        const char* what;
        ZrGeoLoop* loop;
        bool prepared;
    };
    // A comb whose teeth reach the full height: every edge spans most
    // bands, so the index takes fewer of them.
    ZrGeoLoop* comb = ZrGeoLoop::Create();
    for (int i = 0; i < 60; ++i) {
        comb->AppendVertex(AcGePoint2d(2 * i, 0));
        comb->AppendVertex(AcGePoint2d(2 * i, 100));
        comb->AppendVertex(AcGePoint2d(2 * i + 1, 100));
        comb->AppendVertex(AcGePoint2d(2 * i + 1, 1));
    }
    comb->AppendVertex(AcGePoint2d(120, 1));
    comb->AppendVertex(AcGePoint2d(120, -1));
    // Many vertices at few heights, repeated points and a zero-length edge.
    ZrGeoLoop* steps = ZrGeoLoop::Create();
    for (int i = 0; i < 80; ++i) {
        steps->AppendVertex(AcGePoint2d(i, i % 3));
        steps->AppendVertex(AcGePoint2d(i, i % 3));
        steps->AppendVertex(AcGePoint2d(i + 0.5, (i + 1) % 3));
    }
    steps->AppendVertex(AcGePoint2d(80, -5));
    steps->AppendVertex(AcGePoint2d(0, -5));
    // A star of straight and arc edges, the arcs turning either way.
    const double kTau = 2 * std::acos(-1.0);
    ZrGeoLoop* rounded = ZrGeoLoop::Create();
    for (int i = 0; i < 40; ++i) {
        const double a = kTau * i / 40, b = kTau * (i + 0.5) / 40;
        rounded->AppendVertex(AcGePoint2d(10 * std::cos(a), 10 * std::sin(a)));
        rounded->AppendArcVertex(AcGePoint2d(7 * std::cos(b), 7 * std::sin(b)),
                                 AcGePoint2d(8.5 * std::cos((a + b) / 2), 8.5 * std::sin((a + b) / 2)), i % 2 == 0);
    }
    const Case cases[] = {
        {"saw of straight teeth", Saw(500, 0.5, 0), true},
        {"saw with arcs", Saw(300, 2.0, 3), true},
        {"comb", comb, true},
        {"steps", steps, true},
        {"arcs", rounded, true},
        {"too few vertices to index", Saw(10, 0.5, 2), false},
    };
    for (const Case& c : cases) {
        Owned<ZrGeoLoop> loop(c.loop);
        EXPECT_EQ(PreparedDifferences(loop.get(), c.prepared), 0) << c.what;
    }
}
