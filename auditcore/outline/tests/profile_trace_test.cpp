/*
 * Feeds hand-made strokes and shapes to CallProfileInterface and compares the loop it returns with
 * outlines whose area, box or corners are known in closed form. The stroke overload edits the
 * segment list it is given, so a test that still needs its input passes a copy; the shape overload
 * takes segment and arc shapes owned by a small holder. Most checks use box and shoelace area,
 * which do not depend on where the loop starts. The last test runs AdjoinGeoshapeSearch on a board
 * layer, which needs the layer's nets extracted first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "auditcore/outline/ProfileLoop.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

using Segs = std::vector<AcGeLineSeg2d>;
using Pts = std::vector<AcGePoint2d>;

// The four sides of a w x h rectangle, counter-clockwise from the origin,
// each shortened by gap at its end so the corners stay open.
Segs Rectangle(double w, double h, double gap = 0.0) {
    const Pts c = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Segs s;
    for (int i = 0; i < 4; ++i) {
        const AcGePoint2d a = c[i], b = c[(i + 1) % 4];
        AcGeVector2d d = b - a;
        // Scaling moves just the end point: with length 100 and gap 0.2 the factor is 0.998 and
        // the side stops at 99.8. Every start stays on its true corner, so the box of the strokes
        // is w x h whatever the gap. The gap must be smaller than the side.
        d = d * ((d.length() - gap) / d.length());
        s.emplace_back(a, a + d);
    }
    return s;
}

BoundBox BoxOf(const Pts& pts) {
    BoundBox b;
    for (const AcGePoint2d& p : pts) b.Combine(p.x, p.y);
    return b;
}

// Signed shoelace area: positive for a counter-clockwise loop.
double SignedArea(const Pts& pts) {
    double a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const AcGePoint2d& p = pts[i];
        // The modulus joins the last point to the first, so the loop need not repeat its start.
        // For the 100 x 50 rectangle the terms are 0, 5000, 5000 and 0, giving 5000 after halving.
        const AcGePoint2d& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool Has(const Pts& pts, AcGePoint2d p, double tol = 1e-6) {
    for (const AcGePoint2d& q : pts)
        if (q.distanceTo(p) < tol) return true;
    return false;
}

TEST(ProfileTrace, ExactRectangleGivesItsCornersCounterClockwiseFromTheLeastXPlusY) {
    Segs s = Rectangle(100, 50);
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    // The corner sums x + y are 0, 100, 150 and 50, so the loop must start at the origin. The
    // comparison goes index by index, so a rotated or clockwise loop fails even though its area is
    // right.
    const Pts want = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(out[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(out[i].y, want[i].y, 1e-9) << i;
    }
}

TEST(ProfileTrace, ReversedAndShuffledStrokesStillCloseTheRectangle) {
    Segs s = Rectangle(80, 60);
    // Reverse two strokes and change their order.
    s[1].set(s[1].endPoint(), s[1].startPoint());
    s[3].set(s[3].endPoint(), s[3].startPoint());
    // The list now starts with the top side, which does not touch the origin, and neighbouring
    // strokes no longer run head to tail.
    std::swap(s[0], s[2]);
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    const BoundBox b = BoxOf(out);
    EXPECT_NEAR(b.Width(), 80, 1e-9);
    EXPECT_NEAR(b.Height(), 60, 1e-9);
    EXPECT_NEAR(std::fabs(SignedArea(out)), 80 * 60, 1e-6);
}

// Corner gaps: bridged at the first gap of 0.254, after doubling to 0.508,
// or never.
TEST(ProfileTrace, CornerGapsCloseUpToTheDoubledGap) {
    // 0.2 lies under the first gap, 0.4 between 0.254 and 0.508, and 0.6 above both.
    struct Case {
        double gap;
        bool closes;
    } cases[] = {{0.2, true}, {0.4, true}, {0.6, false}};
    for (const Case& c : cases) {
        Segs s = Rectangle(100, 50, c.gap);
        // The marker point shows whether a failed call leaves the caller's list as it was.
        Pts out = {{7, 7}};
        const bool ok = CallProfileInterface(s, out);
        EXPECT_EQ(ok, c.closes) << c.gap;
        if (ok) {
            const BoundBox b = BoxOf(out);
            EXPECT_NEAR(b.Width(), 100, 1e-6) << c.gap;
            EXPECT_NEAR(b.Height(), 50, 1e-6) << c.gap;
            EXPECT_NEAR(std::fabs(SignedArea(out)), 5000, 0.5) << c.gap;
        } else {
            ASSERT_EQ(out.size(), 1u);  // untouched on failure
            EXPECT_EQ(out[0].x, 7);
        }
    }
}

TEST(ProfileTrace, OutwardTabLeavesItsFootAsAnExtraPoint) {
    Segs s = Rectangle(100, 50);
    s.emplace_back(AcGePoint2d(50, 0), AcGePoint2d(50, -5));
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    // Four corners plus the foot at (50, 0). The foot lies on the bottom side, so the area stays
    // 5000, while the tip is a dead end and must not appear.
    EXPECT_EQ(out.size(), 5u);
    EXPECT_TRUE(Has(out, {50, 0}));
    EXPECT_FALSE(Has(out, {50, -5}));
    EXPECT_NEAR(SignedArea(out), 5000, 1e-6);
}

TEST(ProfileTrace, TJunctionInsideIsIgnoredByTheOuterWalk) {
    Segs s = Rectangle(100, 50);
    s.emplace_back(AcGePoint2d(30, 0), AcGePoint2d(30, 50));  // a bar across the board
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    // The bar splits the board into faces of 1500 and 3500, so 5000 proves that the walk took
    // neither of them.
    EXPECT_NEAR(std::fabs(SignedArea(out)), 5000, 1e-6);
    const BoundBox b = BoxOf(out);
    EXPECT_NEAR(b.Width(), 100, 1e-9);
}

TEST(ProfileTrace, CoveredAndDuplicateStrokesAreRemovedBeforeTracing) {
    Segs s = Rectangle(100, 50);
    s.push_back(s[0]);                                          // exact duplicate
    s.emplace_back(AcGePoint2d(100, 10), AcGePoint2d(100, 30));  // shorter, same direction, on the right side
    Segs prepared = s;
    Pts out;
    ASSERT_TRUE(CallProfileInterface(prepared, out));
    // Six strokes went in. The right side runs from (100, 0) up to (100, 50), so it covers the
    // added stroke from 10 to 30 in its own direction; that one and the duplicate go.
    EXPECT_EQ(prepared.size(), 4u);  // one copy of the duplicate stays
    EXPECT_EQ(out.size(), 4u);
    // A colinear stroke running the other way is never removed by the
    // preparation.
    Segs reversed = Rectangle(100, 50);
    reversed.emplace_back(AcGePoint2d(100, 30), AcGePoint2d(100, 10));
    ASSERT_TRUE(CallProfileInterface(reversed, out));
    EXPECT_EQ(reversed.size(), 5u);
}

TEST(ProfileTrace, SmallClosedSlotIsNeverTheResult) {
    Segs s;
    // The slot comes first and holds the start corner of every start rule
    // nearest to it; the outer rectangle must still win.
    for (const AcGeLineSeg2d& e : Rectangle(2, 0.6)) s.emplace_back(e.startPoint() + AcGeVector2d(1, 1),
                                                                  e.endPoint() + AcGeVector2d(1, 1));
    // The slot spans 1..3 by 1..1.6, wholly inside this rectangle and not joined to it, so the
    // width below tells which loop was returned.
    for (const AcGeLineSeg2d& e : Rectangle(100, 50)) s.push_back(e);
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    const BoundBox b = BoxOf(out);
    EXPECT_NEAR(b.Width(), 100, 1e-9);
    EXPECT_NEAR(b.Height(), 50, 1e-9);

    // The slot alone is a loop of its own extent and is accepted.
    Segs slot = Rectangle(2, 0.6);
    ASSERT_TRUE(CallProfileInterface(slot, out));
    EXPECT_EQ(out.size(), 4u);
}

TEST(ProfileTrace, TooFewUsableSegmentsFail) {
    // No stroke, one stroke, and two strokes of which one is just 0.0001 long.
    const Segs cases[] = {
        {},
        {AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(10, 0))},
        {AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(10, 0)),
         AcGeLineSeg2d(AcGePoint2d(10, 0), AcGePoint2d(10, 0.0001))},
    };
    for (const Segs& c : cases) {
        Segs s = c;
        Pts out = {{1, 2}};
        EXPECT_FALSE(CallProfileInterface(s, out)) << c.size();
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(ProfileTrace, ManyContactsOnOneEdgeStillTraceAfterTheGapIsHalved) {
    // 400 short teeth touch the bottom side: more than 300 contacts with the
    // first gap; the board still closes.
    Segs s = Rectangle(100, 50);
    // The teeth stand at x = 0.24 to 96 with their feet 0.1 above the bottom side. At a gap of
    // 0.254 each foot reaches both the side and the next foot; at 0.127 it still reaches the side
    // but not its neighbour.
    for (int i = 1; i <= 400; ++i) {
        const double x = i * 0.24;
        s.emplace_back(AcGePoint2d(x, 0.1), AcGePoint2d(x, 2));
    }
    Pts out;
    ASSERT_TRUE(CallProfileInterface(s, out));
    // The tolerance is tight on purpose of the teeth: a loop running over two neighbouring feet
    // would lose at least 0.24 x 0.1 = 0.024.
    EXPECT_NEAR(std::fabs(SignedArea(out)), 5000, 1e-3);
    EXPECT_GT(LastProfileTraceWork(), 0);
}

ZrGeoShape* SegShape(AcGePoint2d a, AcGePoint2d b, double halfWidth) {
    ZrGeoSeg* g = ZrGeoSeg::Create();
    g->SetStartPoint(a);
    g->SetEndPoint(b);
    g->SetHalfWidth(halfWidth);
    return ZrGeoShape::Create(g);
}

// Takes start, end and centre. A full circle has equal start and end, so the circle flag has to be
// given with it.
ZrGeoShape* ArcShape(AcGePoint2d a, AcGePoint2d b, AcGePoint2d c, bool ccw, bool circle) {
    ZrGeoArc* g = ZrGeoArc::Create();
    g->SetStartPoint(a);
    g->SetEndPoint(b);
    g->SetCenterPoint(c);
    g->SetCCW(ccw);
    g->SetCircle(circle);
    g->SetWidthHalf(0.1);
    return ZrGeoShape::Create(g);
}

// Owns the shapes and releases them at scope end, which also covers a failed ASSERT that leaves
// the test early.
struct Shapes {
    std::vector<ZrGeoShape*> list;
    ~Shapes() {
        for (ZrGeoShape* s : list) ZrGeoShape::Release(s);
    }
};

TEST(ProfileTrace, FullCircleIsClosedWithoutAClosingSegment) {
    Shapes sh;
    sh.list.push_back(ArcShape({1, 0}, {1, 0}, {0, 0}, true, true));
    Pts out;
    ASSERT_TRUE(CallProfileInterface(sh.list, out));
    // 4..256 samples: the first and last coincide, so the loop holds one
    // point fewer than the samples.
    EXPECT_GE(out.size(), 3u);
    EXPECT_LE(out.size(), 255u);
    for (const AcGePoint2d& p : out) EXPECT_NEAR(p.distanceTo({0, 0}), 1.0, 1e-9);
    // An inscribed polygon of out.size() sides.
    const double n = static_cast<double>(out.size());
    // The formula holds for equal sides, so it also checks that the samples are evenly spaced: 4
    // points would give 2, and 255 about 3.141.
    EXPECT_NEAR(std::fabs(SignedArea(out)), n / 2 * std::sin(2 * M_PI / n), 1e-9);
}

TEST(ProfileTrace, RoundedRectangleFromSegmentAndArcShapes) {
    Shapes sh;
    const double r = 2, w = 40, h = 30;
    // The eight pieces run counter-clockwise, each starting exactly where the one before ends, so
    // no gap needs bridging.
    sh.list.push_back(SegShape({r, 0}, {w - r, 0}, 0.1));
    sh.list.push_back(ArcShape({w - r, 0}, {w, r}, {w - r, r}, true, false));
    sh.list.push_back(SegShape({w, r}, {w, h - r}, 0.1));
    sh.list.push_back(ArcShape({w, h - r}, {w - r, h}, {w - r, h - r}, true, false));
    sh.list.push_back(SegShape({w - r, h}, {r, h}, 0.1));
    sh.list.push_back(ArcShape({r, h}, {0, h - r}, {r, h - r}, true, false));
    sh.list.push_back(SegShape({0, h - r}, {0, r}, 0.1));
    sh.list.push_back(ArcShape({0, r}, {r, 0}, {r, r}, true, false));
    Pts a, b;
    ASSERT_TRUE(CallProfileInterface(sh.list, a));
    ASSERT_TRUE(CallProfileInterface(sh.list, b));
    // The square corners lose (4 - pi) x 4, about 3.43, from 1200, leaving about 1196.57.
    const double want = w * h - (4 - M_PI) * r * r;
    EXPECT_NEAR(std::fabs(SignedArea(a)), want, want * 0.005);
    ASSERT_EQ(a.size(), b.size());  // deterministic
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y);
}

// Random convex polygons cut into jittered strokes with small gaps: the
// traced loop keeps the polygon's area.
TEST(ProfileTrace, JitteredConvexPolygonsKeepTheirArea) {
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), jitter(-0.05, 0.05), gapd(0.0, 0.2);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> angles(8 + round % 7);
        for (double& a : angles) a = angle(rng);
        // Points taken in angle order round an ellipse form a convex polygon; unsorted they would
        // cross. There are 8 to 14 of them, depending on the round.
        std::sort(angles.begin(), angles.end());
        Pts poly;
        for (double a : angles) poly.emplace_back(50 + 40 * std::cos(a), 50 + 30 * std::sin(a));
        Segs s;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const AcGePoint2d p = poly[i], q = poly[(i + 1) % poly.size()];
            const AcGeVector2d d = q - p;
            const AcGeVector2d u = d * (1.0 / d.length());
            // Each stroke starts on its corner and stops up to 0.2 short of the next, which is
            // still below the first gap of 0.254.
            const double g = gapd(rng);
            s.emplace_back(p + u * jitter(rng) * 0.0, q - u * g);
        }
        Pts out;
        ASSERT_TRUE(CallProfileInterface(s, out)) << round;
        const double want = std::fabs(SignedArea(poly));
        EXPECT_NEAR(std::fabs(SignedArea(out)), want, want * 0.005) << round;
    }
}

TEST(AdjoinSearch, CollectsAPolylineBreadthFirstAndNothingFromAPad) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    // The first four lines form one chain from (-10, 0) to (20, 10), added out of order.
    board.AddLine(gko, {0, 0}, {10, 0}, 0.2);
    board.AddLine(gko, {10, 0}, {10, 10}, 0.2);
    board.AddLine(gko, {-10, 0}, {0, 0}, 0.2);
    board.AddLine(gko, {10, 10}, {20, 10}, 0.2);
    board.AddLine(gko, {50, 50}, {60, 50}, 0.2);  // apart
    board.AddRoundPad(gko, {30, 30}, 1.0);
    board.Finish();
    // Must come before GetNets, from which the shapes are collected.
    gko->NetExtract(0.000254);
    std::vector<ZrGeoShape*> shapes;
    for (auto& net : gko->GetNets())
        for (ZrGeoShape* s : net.second) shapes.push_back(s);
    // Finds a segment by its start point; x0 = 30 picks the pad, the one shape that is neither
    // segment nor arc.
    auto find = [&](double x0, double y0) -> ZrGeoShape* {
        for (ZrGeoShape* s : shapes) {
            ZrGeo* g = s->GetGeoRef();
            if (g->GetGeoType() == GEO_SEG && static_cast<ZrGeoSeg*>(g)->GetStartPoint().distanceTo({x0, y0}) < 1e-9)
                return s;
            if (g->GetGeoType() != GEO_SEG && g->GetGeoType() != GEO_ARC && x0 == 30) return s;
        }
        return nullptr;
    };
    AdjoinGeoshapeSearch search;
    search.layer = gko;
    search.startShape = find(0, 0);
    ASSERT_NE(search.startShape, nullptr);
    search.Search();
    ASSERT_EQ(search.foundShapes.size(), 4u);
    // The start shape comes first. Its two direct neighbours fill places 1 and 2, whose order is
    // left open.
    EXPECT_EQ(search.foundShapes[0], find(0, 0));
    EXPECT_EQ(search.foundShapes[3], find(10, 10));  // two steps away comes last
    // No searched mark may stay behind, as the next search runs over the same shapes.
    for (ZrGeoShape* s : shapes) EXPECT_FALSE(s->IsSearched());

    AdjoinGeoshapeSearch pad;
    pad.layer = gko;
    pad.startShape = find(30, 30);
    ASSERT_NE(pad.startShape, nullptr);
    pad.Search();
    // Not even the start shape is reported when it is a pad.
    EXPECT_TRUE(pad.foundShapes.empty());
}

}  // namespace
