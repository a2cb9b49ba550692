/*
 * Checks closed loops built from line segments and arcs, shapes made of such loops, and a polyline
 * base class that stores points. The loop tests cover inside queries, area, direction, sampling,
 * nearest points, cloning and flipping, mostly against values that can be worked out by hand. The
 * fixture tests repeat under several global tolerances, while the plain tests run once. Ownership
 * passes downwards: a loop deletes its curves and a shape deletes its loops, so members go in as
 * raw new pointers and only the outermost object needs an owner. The ownership tests make this
 * visible through a static count of live segments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrLoopSample.h"
#include "geometry/ZrPolyline2d.h"
#include "geometry/ZrShape.h"
#include "geometry/tests/curve_test_util.h"
#include "geometry/tests/shape_test_util.h"

namespace {

using curve_test::kPi;
using curve_test::PointNear;
using curve_test::PointRecorder;
using curve_test::XYRecorder;
using shape_test::Circle;
using shape_test::Rect;
using P = AcGePoint2d;

// Its tests are the ones where a global tolerance could change the answer to an inside, area or
// direction question, so each runs once per value in the list at the instantiation below.
class CompositeTest : public curve_test::UnderGlobalTol {};

TEST_P(CompositeTest, UnitSquareInsideAreaAndOrientation) {
    std::unique_ptr<ZrCompositeCurve2d> sq(Rect(0, 0, 1, 1));
    struct Case {
        P p;
        bool inside;
    };
    const Case cases[] = {
        {{0.5, 0.5}, true},
        {{1.5, 0.5}, false},
        {{0.5, 1.5}, false},
        {{-0.5, 0.5}, false},
        {{0.5, -0.5}, false},
        {{0.999, 0.001}, true},
        // On the bottom edge: only the right edge crosses the ray.
        {{0.5, 0}, true},
        // Rays through the corners' heights from outside on the left cross
        // both vertical edges or none.
        {{-1, 0}, false},
        {{-1, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sq->IsPointIn(c.p), c.inside) << c.p.x << ", " << c.p.y;

    // The direction is the sign and the area is the size: Flip turns Orientation from true,
    // counter-clockwise, to false, but the area stays 1.
    EXPECT_DOUBLE_EQ(sq->Area(0.00254), 1.0);
    EXPECT_TRUE(sq->Orientation());
    sq->Flip();
    EXPECT_FALSE(sq->Orientation());
    EXPECT_DOUBLE_EQ(sq->Area(0.00254), 1.0);
    std::vector<P> pts;
    sq->GetSampleBuffer(pts, 0.00254);
    // Flipping reverses the member order as well as each member, so the walk still starts at (0,
    // 0) but goes up the left edge first. The start point is repeated at the end, which gives five
    // points for four corners.
    EXPECT_EQ(pts, (std::vector<P>{P(0, 0), P(0, 1), P(1, 1), P(1, 0), P(0, 0)}));
    EXPECT_TRUE(sq->IsPointIn(P(0.5, 0.5)));
}

TEST_P(CompositeTest, CirclesAndHalfDisc) {
    // A full circle is a loop with one member, so its inside test has to work without any joints.
    // The point (0.8, 0.8) is about 1.13 from the centre, so a test against the box alone would
    // wrongly accept it.
    std::unique_ptr<ZrCompositeCurve2d> circle(Circle(0, 0, 1));
    EXPECT_TRUE(circle->IsPointIn(P(0.5, 0)));
    EXPECT_TRUE(circle->IsPointIn(P(0, 0.999)));
    EXPECT_FALSE(circle->IsPointIn(P(1.5, 0)));
    EXPECT_FALSE(circle->IsPointIn(P(0.8, 0.8)));  // in the box, outside the circle
    EXPECT_EQ(circle->Area(0.00254), 0.0);         // fewer than three members
    EXPECT_FALSE(circle->Orientation());

    // The right half of the unit disc, walked counter-clockwise: down the diameter, then back up
    // through (1, 0). Both (0.5, 0.5) and (0.8, 0.8) lie in its box, but only the first, at
    // distance 0.71, is within the radius.
    ZrCompositeCurve2d half;
    half.append(new AcGeLineSeg2d(P(0, 1), P(0, -1)));
    half.append(new AcGeCircArc2d(P(0, -1), P(1, 0), P(0, 1)));
    EXPECT_TRUE(half.IsPointIn(P(0.5, 0)));
    EXPECT_FALSE(half.IsPointIn(P(-0.5, 0)));
    EXPECT_TRUE(half.IsPointIn(P(0.5, 0.5)));
    EXPECT_FALSE(half.IsPointIn(P(0.8, 0.8)));
}

// An obround (two half circles joined by segments) built with its right end
// split into two quarter arcs at the ray height y = 0, walked in both
// directions and from every member: IsPointIn agrees with the analytic
// region everywhere, including rays through arc joints and key points.
TEST_P(CompositeTest, ObroundAgreesWithAnalyticRegion) {
    // The region is the strip 0 <= x <= 4, |y| < 1, with a cap of radius 1 around (0, 0) on the
    // left and around (4, 0) on the right.
    const auto inside = [](P p) {
        if (p.x < 0) return std::hypot(p.x, p.y) < 1;
        if (p.x > 4) return std::hypot(p.x - 4, p.y) < 1;
        return std::fabs(p.y) < 1;
    };
    // Probes closer than 0.001 to the outline are skipped, because rounding may put them on either
    // side there.
    const auto onBoundary = [](P p) {
        const double d = p.x < 0   ? std::fabs(std::hypot(p.x, p.y) - 1)
                         : p.x > 4 ? std::fabs(std::hypot(p.x - 4, p.y) - 1)
                                   : std::fabs(std::fabs(p.y) - 1);
        return d < 1e-3;
    };
    std::vector<P> probes;
    // The row y = 0 passes through the joint of the two quarter arcs at (5, 0) and the leftmost
    // point (-1, 0). The rows at 1e-9 above and below show that a ray which only just misses them
    // gives the same answer.
    for (double y : {-0.999, -0.5, -1e-9, 0.0, 1e-9, 0.3, 0.5, 0.999, 1.0 / 3})
        for (double x = -1.2; x <= 5.2; x += 0.05) probes.emplace_back(x, y);
    // The fixed seed repeats the same random probes for each run with a given standard library, so
    // a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(-1.5, 5.5), uy(-1.5, 1.5);
    for (int i = 0; i < 400; ++i) probes.emplace_back(ux(rng), uy(rng));

    for (bool flip : {false, true}) {
        for (int rot = 0; rot < 5; ++rot) {
            // The curves are created anew for each combination because the loop takes ownership
            // and deletes them at the end of the pass. The middle points with sqrt(0.5) are the 45
            // degree points of the quarter arcs.
            std::vector<ZrCurve2d*> m = {
                new AcGeLineSeg2d(P(0, -1), P(4, -1)),
                new AcGeCircArc2d(P(4, -1), P(4 + std::sqrt(0.5), -std::sqrt(0.5)), P(5, 0)),
                new AcGeCircArc2d(P(5, 0), P(4 + std::sqrt(0.5), std::sqrt(0.5)), P(4, 1)),
                new AcGeLineSeg2d(P(4, 1), P(0, 1)),
                new AcGeCircArc2d(P(0, 1), P(-1, 0), P(0, -1)),
            };
            // With five members, rotations 0 to 4 let each one come first once. The loop stays
            // closed, so neither the direction nor the area may depend on it.
            std::rotate(m.begin(), m.begin() + rot, m.end());
            ZrCompositeCurve2d loop;
            loop.SetCurveList(m);
            if (flip) loop.Flip();
            EXPECT_EQ(loop.Orientation(), !flip);
            // The strip gives 4 * 2 = 8 and the two half discs together give pi. The sampling is
            // much finer than elsewhere because chords cut off a little of each arc, and that loss
            // has to stay below 1e-4.
            EXPECT_NEAR(loop.Area(1e-5), 8 + kPi, 1e-4);
            for (const P& p : probes) {
                if (onBoundary(p)) continue;
                EXPECT_EQ(loop.IsPointIn(p), inside(p))
                    << "(" << p.x << ", " << p.y << ") flip " << flip << " rotation " << rot;
            }
        }
    }
}

TEST_P(CompositeTest, ShapeWithHole) {
    // The first loop is the outer boundary and later ones are holes. (5, 5) lies inside both loops
    // and is therefore outside the shape, while (2, 5) lies only inside the outer one.
    std::unique_ptr<ZrShape> shape(shape_test::Shape({Rect(0, 0, 10, 10), Rect(4, 4, 6, 6)}));
    EXPECT_FALSE(shape->IsPointIn(P(5, 5)));
    EXPECT_TRUE(shape->IsPointIn(P(2, 5)));
    EXPECT_TRUE(shape->IsPointIn(P(5, 8)));
    EXPECT_FALSE(shape->IsPointIn(P(11, 5)));
    const ZrBoundBox2d box = shape->GetBoundBox();
    EXPECT_EQ(box.minx, 0);
    EXPECT_EQ(box.maxx, 10);
    EXPECT_EQ(box.miny, 0);
    EXPECT_EQ(box.maxy, 10);

    // A disc with a round hole: the ring's own hole is outside.
    std::unique_ptr<ZrShape> ring(shape_test::Shape({Circle(0, 0, 2), Circle(0, 0, 1)}));
    EXPECT_FALSE(ring->IsPointIn(P(0, 0)));
    EXPECT_TRUE(ring->IsPointIn(P(1.5, 0)));
    EXPECT_TRUE(ring->IsPointIn(P(0, -1.5)));

    // A shape without loops contains no point and reports an invalid box rather than a zero-sized
    // one at the origin.
    const ZrShape empty;
    EXPECT_FALSE(empty.IsPointIn(P(0, 0)));
    EXPECT_FALSE(empty.GetBoundBox().IsValid());
}

INSTANTIATE_TEST_SUITE_P(Tolerances, CompositeTest, ::testing::ValuesIn(curve_test::kGlobalTols), curve_test::TolName);

TEST(CompositeCurveTest, SamplingSkipsJoints) {
    std::unique_ptr<ZrCompositeCurve2d> sq(Rect(0, 0, 1, 1));
    // The old contents must be replaced, not extended: appending would give seven points instead
    // of five.
    std::vector<P> pts = {P(9, 9), P(8, 8)};
    sq->GetSampleBuffer(pts, 0.00254);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.front(), P(0, 0));
    EXPECT_EQ(pts.back(), P(0, 0));
    EXPECT_EQ(pts[2], P(1, 1));

    // A closed half disc: the segment, then the half circle (46 points at
    // this tolerance); every joint once, the same points through all forms.
    ZrCompositeCurve2d d;
    d.append(new AcGeLineSeg2d(P(-1, 0), P(1, 0)));
    d.append(new AcGeCircArc2d(P(0, 0), 1, 0, kPi, true));
    d.GetSampleBuffer(pts, 0.00254);
    // The segment gives (-1, 0) and (1, 0). The half circle has 46 points, but its first repeats
    // the joint (1, 0) and is dropped, which leaves 45 and a total of 47.
    EXPECT_EQ(pts.size(), 1u + 1 + 45);
    EXPECT_EQ(pts.back(), P(-1, 0));
    // Only neighbours are compared, since the first and last points of a closed loop do coincide.
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_FALSE(pts[i] == pts[i - 1]) << i;
    PointRecorder rp;
    d.getSamplePoints(rp, 0.00254);
    XYRecorder rxy;
    d.GetSamplePointXY(rxy, 0.00254);
    EXPECT_EQ(rp.pts, pts);
    EXPECT_EQ(rxy.pts, pts);
}

TEST(CompositeCurveTest, EmptyCompositeAnswers) {
    ZrCompositeCurve2d e;
    const AcGeLineSeg2d seg(P(0, 0), P(1, 0));
    const AcGeCircArc2d arc(P(0, 0), 1);
    // HUGE_VAL means there is nothing to measure to, so an empty loop never wins a search for the
    // smallest distance.
    EXPECT_EQ(e.distanceTo(P(1, 1)), HUGE_VAL);
    EXPECT_EQ(e.distanceTo(seg), HUGE_VAL);
    EXPECT_EQ(e.distanceTo(arc), HUGE_VAL);
    // Marker values: the calls below must leave both output points as they were when there is no
    // nearest point to report. The returned point is then the origin, so callers have to look at
    // the distance to tell the cases apart.
    P a(7, 7), b(8, 8);
    EXPECT_EQ(e.distanceToSeg(seg, a, b), HUGE_VAL);
    EXPECT_EQ(e.distanceToArc(arc, a, b), HUGE_VAL);
    EXPECT_EQ(e.closestPointTo(seg, b), P(0, 0));
    EXPECT_EQ(e.closestPointTo(arc, b), P(0, 0));
    EXPECT_EQ(e.closestPointTo(P(3, 3)), P(0, 0));
    EXPECT_EQ(a, P(7, 7));
    EXPECT_EQ(b, P(8, 8));
    ZrCompositeCurve2d other;
    other.append(new AcGeLineSeg2d(seg));
    EXPECT_EQ(e.distanceToComposite(other, a, b), HUGE_VAL);
    EXPECT_EQ(b, P(8, 8));
    EXPECT_EQ(e.startPoint(), P(0, 0));
    EXPECT_EQ(e.endPoint(), P(0, 0));
    EXPECT_EQ(e.GetAnyPoint(), P(0, 0));
    EXPECT_EQ(e.midPoint(), P(0, 0));
    EXPECT_FALSE(e.GetBoundBox().IsValid());
    EXPECT_FALSE(e.IsPointIn(P(0, 0)));
    std::vector<P> pts = {P(1, 1)};
    e.GetSampleBuffer(pts, 0.1);
    EXPECT_TRUE(pts.empty());
    PointRecorder rp;
    e.getSamplePoints(rp, 0.1);
    EXPECT_TRUE(rp.pts.empty());
    EXPECT_EQ(e.GetCrvType(), kCrvComposite);
    EXPECT_EQ(e.GetCurveCnt(), 0);
}

TEST(CompositeCurveTest, DistancesAndNearestPoints) {
    std::unique_ptr<ZrCompositeCurve2d> sq(Rect(0, 0, 1, 1));
    EXPECT_DOUBLE_EQ(sq->distanceTo(P(3, 0.5)), 2);
    // The bottom edge is nearest, 0.4 away; the left and right edges are 0.5 away and the top 0.6.
    EXPECT_DOUBLE_EQ(sq->distanceTo(P(0.5, 0.4)), 0.4);  // the boundary, not the region
    EXPECT_TRUE(PointNear(sq->closestPointTo(P(3, 0.5)), 1, 0.5));
    EXPECT_EQ(sq->distanceTo(P(1, 0.5)), 0);

    const AcGeLineSeg2d seg(P(2, -1), P(2, 3));
    P onThis, onSeg;
    // The segment runs parallel to the right edge, so many pairs of points are equally near. Only
    // x is fixed, and y is left unchecked.
    EXPECT_DOUBLE_EQ(sq->distanceToSeg(seg, onThis, onSeg), 1);
    EXPECT_EQ(onThis.x, 1);
    EXPECT_EQ(onSeg.x, 2);
    EXPECT_DOUBLE_EQ(sq->distanceTo(seg), 1);
    // Starts inside the square and leaves through the right edge, so the distance is 0 and the
    // reported point is the crossing (1, 0.5), not the start of the segment.
    const AcGeLineSeg2d crossing(P(0.5, 0.5), P(3, 0.5));
    EXPECT_EQ(sq->distanceTo(crossing), 0);
    EXPECT_EQ(sq->distanceToSeg(crossing, onThis, onSeg), 0);
    EXPECT_TRUE(PointNear(onThis, 1, 0.5));

    const AcGeCircArc2d arc(P(3, 0.5), 1);
    P onArc;
    EXPECT_DOUBLE_EQ(sq->distanceToArc(arc, onThis, onArc), 1);
    EXPECT_TRUE(PointNear(onThis, 1, 0.5));
    EXPECT_TRUE(PointNear(onArc, 2, 0.5));
    EXPECT_TRUE(PointNear(sq->closestPointTo(arc, onArc), 1, 0.5));
    EXPECT_DOUBLE_EQ(sq->distanceTo(arc), 1);

    // Composite to composite: the points name this curve first.
    std::unique_ptr<ZrCompositeCurve2d> far(Rect(3, 0, 4, 1));
    P onOther;
    EXPECT_DOUBLE_EQ(sq->distanceToComposite(*far, onThis, onOther), 2);
    EXPECT_EQ(onThis.x, 1);
    EXPECT_EQ(onOther.x, 3);
    // With the roles swapped, the returned point lies on far, at x = 3, and the output point on
    // the argument, at x = 1.
    EXPECT_EQ(far->closestPointTo(*sq, onOther).x, 3);
    EXPECT_EQ(onOther.x, 1);
    std::unique_ptr<ZrCompositeCurve2d> disc(Circle(1.5, 0.5, 1));
    // The circle cuts the top and bottom edges near x = 0.63. Either crossing is a valid answer,
    // so the test only asks that the two points coincide.
    EXPECT_EQ(sq->distanceToComposite(*disc, onThis, onOther), 0);
    EXPECT_LT(onThis.distanceTo(onOther), 1e-8);
    EXPECT_DOUBLE_EQ(disc->distanceToComposite(*far, onThis, onOther), 0.5);
    EXPECT_TRUE(PointNear(onThis, 2.5, 0.5));
    EXPECT_TRUE(PointNear(onOther, 3, 0.5));
}

TEST(CompositeCurveTest, CloneFlipAndBox) {
    ZrCompositeCurve2d d;
    d.append(new AcGeLineSeg2d(P(-1, 0), P(1, 0)));
    d.append(new AcGeCircArc2d(P(0, 0), 1, 0, kPi, true));
    ZrBoundBox2d box = d.GetBoundBox();
    EXPECT_EQ(box.miny, 0);
    EXPECT_DOUBLE_EQ(box.maxy, 1);

    // Clone returns a base pointer that the caller owns. The copy must hold curves of its own,
    // because two loops sharing a member would both delete it.
    std::unique_ptr<ZrCompositeCurve2d> copy(static_cast<ZrCompositeCurve2d*>(d.Clone()));
    std::vector<ZrCurve2d*> a, b;
    d.GetCurveList(a);
    copy->GetCurveList(b);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NE(a[0], b[0]);
    EXPECT_NE(a[1], b[1]);
    static_cast<AcGeLineSeg2d*>(b[0])->set(P(-1, -5), P(1, 0));
    EXPECT_EQ(d.GetBoundBox().miny, 0);  // the source is untouched

    // After the flip the arc comes first and runs clockwise from (-1, 0) to (1, 0), and the
    // segment leads back. The loop still starts and ends at (-1, 0).
    d.Flip();
    EXPECT_TRUE(PointNear(d.startPoint(), -1, 0));
    EXPECT_TRUE(PointNear(d.endPoint(), -1, 0));
    d.GetCurveList(a);
    EXPECT_EQ(a[0]->GetCrvType(), kCrvCircArc);
    EXPECT_TRUE(static_cast<AcGeCircArc2d*>(a[0])->isClockWise());
    EXPECT_TRUE(PointNear(a[1]->startPoint(), 1, 0));

    // Appending marks the box dirty.
    d.append(new AcGeLineSeg2d(P(-1, 0), P(-3, 0)));
    // The box was already computed above with minx = -1, so a stale cached box would show here.
    EXPECT_EQ(d.GetBoundBox().minx, -3);
    EXPECT_EQ(d.GetCurveCnt(), 3);
}

// Counts live curves so that ownership shows.
struct CountedSeg : AcGeLineSeg2d {
    static int live;
    // Only this constructor counts up, while the destructor always counts down. A copied
    // CountedSeg would therefore upset the total, so the tests pass pointers around and never copy
    // one.
    CountedSeg(P a, P b) : AcGeLineSeg2d(a, b) { ++live; }
    ~CountedSeg() override { --live; }
};
int CountedSeg::live = 0;

// Returns a counter-clockwise square that the caller must hand to an owner; each call raises the
// live count by four.
ZrCompositeCurve2d* CountedSquare(double x0, double y0, double s) {
    auto* loop = new ZrCompositeCurve2d();
    loop->append(new CountedSeg(P(x0, y0), P(x0 + s, y0)));
    loop->append(new CountedSeg(P(x0 + s, y0), P(x0 + s, y0 + s)));
    loop->append(new CountedSeg(P(x0 + s, y0 + s), P(x0, y0 + s)));
    loop->append(new CountedSeg(P(x0, y0 + s), P(x0, y0)));
    return loop;
}

TEST(CompositeCurveTest, OwnershipDeletesEverything) {
    // The counter is static and outlives a single test, so it is reset before counting.
    CountedSeg::live = 0;
    {
        ZrShape shape;
        shape.AppendCompCurve(CountedSquare(0, 0, 10));
        shape.AppendCompCurve(CountedSquare(1, 1, 2));
        shape.AppendCompCurve(CountedSquare(5, 5, 2));
        EXPECT_EQ(CountedSeg::live, 12);
    }
    EXPECT_EQ(CountedSeg::live, 0);

    // Replacing the lists deletes the old members, except those passed again.
    ZrCompositeCurve2d* outer = CountedSquare(0, 0, 10);
    ZrShape shape;
    shape.SetCurveList({outer, CountedSquare(1, 1, 2)});
    EXPECT_EQ(CountedSeg::live, 8);
    // The outer loop is in both the old and the new list and must survive; only the other loop
    // goes, with its four segments.
    shape.SetCurveList({outer});
    EXPECT_EQ(CountedSeg::live, 4);
    std::vector<ZrCurve2d*> members;
    outer->GetCurveList(members);
    // Keeps the bottom edge, deletes the other three and adds one: 4 - 3 + 1 = 2. Both remaining
    // segments lie on y = 0, so maxy must drop from 10 to 0.
    outer->SetCurveList({members[0], new CountedSeg(P(10, 0), P(0, 0))});
    EXPECT_EQ(CountedSeg::live, 2);
    EXPECT_EQ(outer->GetCurveCnt(), 2);
    EXPECT_EQ(outer->GetBoundBox().maxy, 0);
}

// The polyline holds points only; a derived class supplies the curve
// operations.
struct TestPolyline : ZrPolyline2d {
    using ZrPolyline2d::ZrPolyline2d;
    ZrCurveType GetCrvType() const override { return kCrvPolyline; }
    // The distance and nearest point overrides return fixed values just so that the class can be
    // instantiated; the test does not rely on them.
    double distanceTo(const AcGeCircArc2d&, const ZrTolerance&) const override { return 0; }
    double distanceTo(const AcGeLineSeg2d&, const ZrTolerance&) const override { return 0; }
    double distanceTo(const AcGePoint2d&, const ZrTolerance&) const override { return 0; }
    P closestPointTo(const AcGeCircArc2d&, P&, const ZrTolerance&) const override { return P(); }
    P closestPointTo(const AcGeLineSeg2d&, P&, const ZrTolerance&) const override { return P(); }
    P closestPointTo(const P&, const ZrTolerance&) const override { return P(); }
    double distanceToSeg(const AcGeLineSeg2d&, P&, P&, const ZrTolerance&) const override { return 0; }
    double distanceToArc(const AcGeCircArc2d&, P&, P&, const ZrTolerance&) const override { return 0; }
    ZrBoundBox2d GetBoundBox() const override {
        // The box is computed on first use and kept until the flag is set again. It starts from a
        // fresh box, so with no points it stays invalid.
        if (m_boxDirty) {
            m_boxDirty = false;
            m_box = ZrBoundBox2d();
            for (const P& p : m_points) m_box.Combine(p.x, p.y);
        }
        return m_box;
    }
    ZrCurve2d* Clone() const override { return new TestPolyline(*this); }
    P GetAnyPoint() const override { return P(); }
    // This and endPoint need at least one point, since front and back on an empty vector are
    // undefined.
    P startPoint() const override { return m_points.front(); }
    P endPoint() const override { return m_points.back(); }
    P midPoint() const override { return P(); }
    void Flip() override {}
    void getSamplePoints(ZrSamplePoint&, const double&) const override {}
    void GetSamplePointXY(ZrSampleXY&, const double&) const override {}
    void GetSampleBuffer(std::vector<P>&, const double&) const override {}
    bool Dirty() const { return m_boxDirty; }
};

TEST(PolylineTest, HoldsPointsOnly) {
    TestPolyline a({P(0, 0), P(2, 1)});
    // The qualified call bypasses the override above and checks the base class's own answer.
    EXPECT_EQ(a.ZrPolyline2d::GetCrvType(), kCrvPolyline);
    // Besides checking the box, this call clears the dirty flag of a, which the copy and
    // assignment checks below depend on.
    EXPECT_EQ(a.GetBoundBox().maxx, 2);
    TestPolyline copy(a);
    // Copy construction marks the box for recomputation even though the source is clean, whereas
    // assignment from the same source leaves the target clean.
    EXPECT_TRUE(copy.Dirty());
    EXPECT_EQ(copy.endPoint(), P(2, 1));
    TestPolyline assigned;
    assigned = a;
    EXPECT_FALSE(assigned.Dirty());
    const AcGeLineSeg2d seg(P(0, 0), P(1, 0));
    // Constructing from a curve and a tolerance yields no points here, so the box stays invalid.
    TestPolyline fromCurve(seg, 0.1);
    EXPECT_FALSE(fromCurve.GetBoundBox().IsValid());
}

}  // namespace
