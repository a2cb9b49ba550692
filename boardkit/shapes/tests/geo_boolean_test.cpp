// Drawing-order merges and offsets of surfaces, on the real polygon library
// and the geometry engine's arc-keeping boolean operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "boardkit/shapes/ZrGeoBoolean.h"
#include "geo_boolean_util.h"
#include "geo_test_util.h"

using namespace geo_test;

namespace {

// An axis-aligned rectangle from (x0, y0) to (x1, y1).
ZrGeoSurface* Box(double x0, double y0, double x1, double y1) {
    // RectangleToLoop takes a centre and a size, so the corners are converted here: Box(8, 2, 14,
    // 8) has centre (11, 5) and size 6 by 6. The sizes are positive only when x0 < x1 and y0 < y1.
    return Surface({RectangleToLoop(AcGePoint2d((x0 + x1) / 2, (y0 + y1) / 2), x1 - x0, y1 - y0, true)});
}

// The tests release the shape and not the surface they pass in, so the shape is expected to take
// over that reference.
ZrGeoShape* Shape(ZrGeoSurface* surface, bool positive) {
    ZrGeoShape* shape = ZrGeoShape::Create(surface);
    shape->SetPositive(positive);
    return shape;
}

// The cast is unchecked. It holds for shapes built by Shape and for merge results, whose geometry
// is a surface.
ZrGeoSurface* SurfaceOf(ZrGeoShape* shape) {
    return static_cast<ZrGeoSurface*>(shape->GetGeoRef());
}

// Tests membership in the union and ignores whether a shape is positive. It therefore suits merge
// results, which are all positive, but not an input sequence that contains negatives.
bool Covered(const std::vector<ZrGeoShape*>& shapes, AcGePoint2d p) {
    for (ZrGeoShape* s : shapes)
        if (SurfaceOf(s)->IsPointIn(p)) return true;
    return false;
}

::testing::AssertionResult BoxNear(const BoundBox& b, double x0, double y0, double x1, double y1, double eps = 1e-4) {
    if (std::fabs(b.minx - x0) <= eps && std::fabs(b.miny - y0) <= eps && std::fabs(b.maxx - x1) <= eps &&
        std::fabs(b.maxy - y1) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box " << b.minx << ", " << b.miny << " .. " << b.maxx << ", " << b.maxy;
}

// Each negative removes copper drawn before it and leaves later positives alone. The probes check
// places where a wrong order could still give a plausible area.
TEST(Contourize, MergesInDrawingOrder) {
    struct Probe {
        AcGePoint2d p;
        bool covered;
    };
    struct Case {
        const char* name;
        std::vector<ZrGeoShape*> in;
        std::size_t surfaces;
        int loops;  // of all result surfaces together
        double area;
        std::vector<Probe> probes;
    };
    // In the second case the negative covers x = 8 to 14 and y = 2 to 8. It takes 2 * 6 = 12 from
    // the first square, leaving 88, while the later box keeps its full 8 * 10 = 80 although the
    // two overlap. In the third, the squares share 1 by 1, so 4 + 4 - 1 = 7.
    Case cases[] = {
        {"negative first is skipped",
         {Shape(Box(0, 0, 4, 4), false), Shape(Box(1, 1, 3, 3), true)},
         1,
         1,
         4,
         {{{2, 2}, true}, {{0.5, 0.5}, false}}},
        {"a negative cuts earlier positives only",
         {Shape(Box(0, 0, 10, 10), true), Shape(Box(8, 2, 14, 8), false), Shape(Box(12, 0, 20, 10), true)},
         2,
         2,
         88 + 80,
         {{{9, 5}, false}, {{11, 5}, false}, {{13, 5}, true}, {{9, 1}, true}}},
        {"overlapping positives become one",
         {Shape(Box(0, 0, 2, 2), true), Shape(Box(1, 1, 3, 3), true)},
         1,
         1,
         7,
         {{{2.5, 2.5}, true}, {{0.5, 2.5}, false}}},
        {"a hole survives",
         {Shape(SquareRing(AcGePoint2d(0, 0), 2, 1), true), Shape(Box(5, 5, 6, 6), true)},
         2,
         3,
         12 + 1,
         {{{0, 0}, false}, {{1.5, 0}, true}}},
        {"a later positive fills the hole",
         {Shape(SquareRing(AcGePoint2d(0, 0), 2, 1), true), Shape(Box(-1.5, -1.5, 1.5, 1.5), true)},
         1,
         1,
         16,
         {{{0, 0}, true}}},
        {"a positive inside a later negative's hole",
         {Shape(Box(-0.5, -0.5, 0.5, 0.5), true), Shape(SquareRing(AcGePoint2d(0, 0), 2, 1), false)},
         1,
         1,
         1,
         {{{0, 0}, true}}},
        {"negatives only", {Shape(Box(0, 0, 1, 1), false)}, 0, 0, 0, {}},
        {"a positive without loops adds nothing",
         {Shape(ZrGeoSurface::Create(), true), Shape(Box(0, 0, 1, 1), false), Shape(Box(2, 0, 3, 1), true)},
         1,
         1,
         1,
         {{{2.5, 0.5}, true}}},
        {"a coordinate out of range gives nothing",
         {Shape(Box(0, 0, 1, 1), true), Shape(Box(0, 0, 60000, 1), false)},
         0,
         0,
         0,
         {}},
    };
    for (Case& c : cases) {
        OwnedList<ZrGeoShape> in;
        in.v = c.in;
        std::vector<std::vector<double>> before;
        for (ZrGeoShape* s : in.v) before.push_back(Snapshot(SurfaceOf(s)));
        // A shape already in the output list shows that Contourize appends. It is negative, so it
        // would also fail the checks on the results if it were left in.
        ZrGeoShape* sentinel = Shape(Box(0, 0, 1, 1), false);
        OwnedList<ZrGeoShape> out;
        out.v.push_back(sentinel);
        Contourize(in.v, out.v);
        ASSERT_EQ(out.v.front(), sentinel) << c.name;
        // Taken out of the list before its release, because OwnedList releases what it still holds
        // and would otherwise release it a second time.
        out.v.erase(out.v.begin());
        sentinel->Release();
        ASSERT_EQ(out.size(), c.surfaces) << c.name;
        int loops = 0;
        for (ZrGeoShape* s : out.v) {
            loops += SurfaceOf(s)->GetLoopCount();
            // A merged shape can stem from several inputs, so it carries no net and no source
            // entity and is marked as dead copper.
            EXPECT_TRUE(s->IsPositive() && s->IsDeadCopper()) << c.name;
            EXPECT_EQ(s->GetNetId(), 0);
            EXPECT_EQ(s->GetSourceEntity(), nullptr);
        }
        EXPECT_EQ(loops, c.loops) << c.name;
        EXPECT_NEAR(TotalArea(out.v), c.area, 1e-3) << c.name;
        for (const Probe& probe : c.probes)
            EXPECT_EQ(Covered(out.v, probe.p), probe.covered) << c.name << " at " << probe.p.x << ", " << probe.p.y;
        for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(Snapshot(SurfaceOf(in[i])), before[i]) << c.name;
    }
}

// Random sequences with every pattern of runs against the rule itself: a
// point is covered when some positive shape holds it and no negative shape
// drawn after that one does.
TEST(Contourize, AgreesWithTheDrawingOrderRuleOnRandomSequences) {
    // The fixed seed makes a failure repeatable with the same standard library. The expected
    // values are worked out from the shapes themselves, so other random sequences would be just as
    // valid.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        // Runs from 5 shapes in the first round to 82 in the last, while the share of negatives
        // goes from 0.15 to 0.5 and starts again after eight rounds. This mixes long and short
        // runs of one kind.
        const int count = 5 + round * 7;
        const double negativeShare = 0.15 + 0.05 * (round % 8);
        OwnedList<ZrGeoShape> in;
        // Corners go up to 17 and sizes up to 5, so no shape reaches beyond 22 and the 23 by 23
        // grid covers everything.
        std::uniform_int_distribution<int> corner(0, 17), size(1, 5);
        std::bernoulli_distribution negative(negativeShare);
        for (int i = 0; i < count; ++i) {
            const int x = corner(rng), y = corner(rng);
            in.v.push_back(Shape(Box(x, y, x + size(rng), y + size(rng)), !negative(rng)));
        }
        OwnedList<ZrGeoShape> out;
        Contourize(in.v, out.v);
        for (int gx = 0; gx < 23; ++gx) {
            for (int gy = 0; gy < 23; ++gy) {
                // Shapes have whole-number edges, so a cell centre does not lie on an edge.
                // Neither IsPointIn's treatment of edges nor the rounding to units can change the
                // answer.
                const AcGePoint2d p(gx + 0.5, gy + 0.5);
                bool expected = false;
                for (ZrGeoShape* s : in.v) {
                    if (!SurfaceOf(s)->IsPointIn(p)) continue;
                    // The last shape that holds the point decides, so each hit overwrites the one
                    // before. Positive, negative, positive ends as covered; positive, negative
                    // ends as not covered.
                    expected = s->IsPositive();
                }
                ASSERT_EQ(Covered(out.v, p), expected) << "round " << round << " at " << p.x << ", " << p.y;
            }
        }
    }
}

// A positive distance grows the copper: the outline goes from +-1 to +-1.1 and the hole shrinks
// from +-0.5 to +-0.4. The area becomes 4.84 - 0.64 = 4.2.
TEST(SurfaceOffset, OutlinesMoveOutAndHolesIn) {
    Owned<ZrGeoSurface> ring(SquareRing(AcGePoint2d(0, 0), 1, 0.5));
    const std::vector<double> before = Snapshot(ring.get());
    OwnedList<ZrGeoSurface> grown;
    SurfaceOffset({ring.get()}, 0.1, kJoinMiter, grown.v);
    ASSERT_EQ(grown.size(), 1u);
    ZrGeoSurface* s = grown[0];
    ASSERT_EQ(s->GetLoopCount(), 2);
    EXPECT_TRUE(BoxNear(s->GetOutline()->GetBoundBox(), -1.1, -1.1, 1.1, 1.1));
    EXPECT_TRUE(BoxNear(s->GetNextLoop(s->GetOutline())->GetBoundBox(), -0.4, -0.4, 0.4, 0.4));
    EXPECT_NEAR(FineArea(s), 2.2 * 2.2 - 0.8 * 0.8, 1e-3);
    EXPECT_EQ(Snapshot(ring.get()), before);

    // Round joins keep the sides and round the outer corners.
    OwnedList<ZrGeoSurface> round;
    SurfaceOffset({ring.get()}, 0.1, kJoinRound, round.v);
    ASSERT_EQ(round.size(), 1u);
    // Rounding takes material from the corners and leaves the sides in place, so the bounding box
    // is the same as with miter joins.
    EXPECT_TRUE(BoxNear(round[0]->GetBoundBox(), -1.1, -1.1, 1.1, 1.1));
    // Each outer corner loses at least the exact quarter disc's share and at
    // most the bevel's (an arc tolerance of a quarter of the distance gives a
    // quarter turn one chord); the hole's corners stay sharp.
    const double miterArea = 2.2 * 2.2 - 0.8 * 0.8;
    // Each corner is a 0.1 by 0.1 square of area 0.01. With four corners the area has to lie
    // between about 4.1799 and 4.1914, against 4.2 for sharp ones. The extra 1e-4 in the lower
    // bound allows for rounding to units.
    EXPECT_LT(FineArea(round[0]), miterArea - 4 * 0.01 * (1 - geo_test::kPi / 4));
    EXPECT_GT(FineArea(round[0]), miterArea - 4 * 0.01 / 2 - 1e-4);

    // Shrinking moves the hole out.
    OwnedList<ZrGeoSurface> shrunk;
    SurfaceOffset({ring.get()}, -0.1, kJoinMiter, shrunk.v);
    ASSERT_EQ(shrunk.size(), 1u);
    // With a negative distance the outline goes to +-0.9 and the hole to +-0.6, so 3.24 - 1.44 =
    // 1.8 remains.
    EXPECT_NEAR(FineArea(shrunk[0]), 1.8 * 1.8 - 1.2 * 1.2, 1e-3);
}

TEST(SurfaceOffset, SurfacesAreTakenTogether) {
    struct Case {
        const char* name;
        std::vector<ZrGeoSurface*> in;
        double delta;
        std::size_t surfaces;
        double area;
    };
    // Shrinking by 0.3 puts the outline at +-0.7 and the hole at +-0.8, so nothing is left between
    // them. The gap of 0.15 closes because both boxes grow by 0.1 towards each other. In the hole
    // case the ring becomes 4.1 by 4.1 with a 1.9 by 1.9 hole, 16.81 - 3.61 = 13.2, and the island
    // adds nothing.
    Case cases[] = {
        {"shrunk away", {SquareRing(AcGePoint2d(0, 0), 1)}, -1.1, 0, 0},
        {"shrunk away by its hole", {SquareRing(AcGePoint2d(0, 0), 1, 0.5)}, -0.3, 0, 0},
        {"overlapping inputs merge", {Box(0, 0, 2, 2), Box(1.9, 0, 4, 2)}, 0.1, 1, 4.2 * 2.2},
        {"grown together", {Box(0, 0, 1, 1), Box(1.15, 0, 2, 1)}, 0.1, 1, 2.2 * 1.2},
        // The island in the other input's hole is cut away with the hole.
        {"a hole cuts the other input",
         {SquareRing(AcGePoint2d(0, 0), 2, 1), Box(-0.2, -0.2, 0.2, 0.2)},
         0.05,
         1,
         4.1 * 4.1 - 1.9 * 1.9},
        {"no input", {}, 0.1, 0, 0},
        {"out of range", {Box(0, 0, 1, 1), Box(60000, 0, 60001, 1)}, 0.1, 0, 0},
        {"delta out of range", {Box(0, 0, 1, 1)}, 1e9, 0, 0},
        {"delta not a number", {Box(0, 0, 1, 1)}, std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (Case& c : cases) {
        OwnedList<ZrGeoSurface> in;
        in.v = c.in;
        OwnedList<ZrGeoSurface> out;
        // Miter joins keep the corners square, which lets the expected areas be plain products.
        // One input or distance out of range empties the whole result, including the part from
        // valid surfaces.
        SurfaceOffset(in.v, c.delta, kJoinMiter, out.v);
        EXPECT_EQ(out.size(), c.surfaces) << c.name;
        EXPECT_NEAR(TotalArea(out.v), c.area, 1e-3) << c.name;
    }
}

// Puts points in order of x and then y, so that corners can be compared without relying on where
// the result starts or which way it runs. The argument is a copy and the caller's polygon keeps
// its order.
std::vector<AcGePoint2d> Sorted(std::vector<AcGePoint2d> pts) {
    std::sort(pts.begin(), pts.end(),
              [](const AcGePoint2d& a, const AcGePoint2d& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return pts;
}

// At the two 45 degree corners the miter tip lies 1 / sin(22.5°), about 2.61 distances, from the
// original corner. Three sharp corners therefore need a miter limit above that; with Clipper's
// default of 2 these two would be cut off.
TEST(ClosedPolygonOffset, MiterCornersStaySharp) {
    const std::vector<AcGePoint2d> ccw = {{0, 0}, {10, 0}, {0, 10}};
    const std::vector<AcGePoint2d> cw = {{0, 0}, {0, 10}, {10, 0}};
    // The hypotenuse x + y = 10 moves out to x + y = 10 + sqrt(2). At y = -1 this gives x = 11 +
    // sqrt(2), about 12.414.
    const double far = 10 + std::sqrt(2.0) + 1;  // where the offset hypotenuse meets x = -1 and y = -1
    // A positive distance has to grow the triangle whichever way its points run.
    for (const auto& triangle : {ccw, cw}) {
        std::vector<std::vector<AcGePoint2d>> out;
        ClosedPolygonOffset(triangle, 1, kJoinMiter, out);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].size(), 3u);
        const std::vector<AcGePoint2d> corners = Sorted(out[0]);
        EXPECT_TRUE(PointNear(corners[0], -1, -1, 1e-4));
        EXPECT_TRUE(PointNear(corners[1], -1, far, 1e-4));
        EXPECT_TRUE(PointNear(corners[2], far, -1, 1e-4));
    }
    // Square and round joins cut the corners.
    for (ZrJoinType join : {kJoinSquare, kJoinRound}) {
        std::vector<std::vector<AcGePoint2d>> out;
        ClosedPolygonOffset(ccw, 1, join, out);
        ASSERT_EQ(out.size(), 1u);
        // A cut corner has at least two vertices in place of one, so three corners give six or
        // more.
        EXPECT_GT(out[0].size(), 5u);
    }
}

TEST(ClosedPolygonOffset, TinyHugeAndInvalidDistances) {
    const std::vector<AcGePoint2d> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Below half a unit the polygon comes back as it was.
    std::vector<std::vector<AcGePoint2d>> same;
    // 1.2e-5 mm is 0.47 units and rounds to a distance of 0. The corners can still shift by the
    // rounding of their own coordinates, hence the tolerance of one unit, 2.54e-5 mm.
    ClosedPolygonOffset(square, 1.2e-5, kJoinMiter, same);
    ASSERT_EQ(same.size(), 1u);
    ASSERT_EQ(same[0].size(), 4u);
    const std::vector<AcGePoint2d> a = Sorted(same[0]), b = Sorted(square);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SamePoint(a[i], b[i], 2.54e-5));

    // Exactly 1.27e-5 mm is a hair above half a unit and moves by one.
    std::vector<std::vector<AcGePoint2d>> moved;
    ClosedPolygonOffset(square, 1.27e-5, kJoinMiter, moved);
    ASSERT_EQ(moved.size(), 1u);
    // Each side moves by a whole unit, not by the 1.27e-5 mm asked for, so the square is 78742
    // units wide, about 2.0000468 mm. The tight area tolerance tells the two apart.
    const double side = (78740 + 2) * 25.4e-6;  // 2 mm is 78740 units
    EXPECT_NEAR(std::fabs(PolygonArea(moved[0])), side * side, 1e-9);

    // Each case must leave the output empty: a square shrunk past its half width of 1, a
    // coordinate out of range, a distance that is not a number, a join value outside the
    // enumeration and a polygon without points.
    struct Case {
        std::vector<AcGePoint2d> points;
        double delta;
        ZrJoinType join;
    } empty[] = {
        {square, -1.1, kJoinMiter},
        {{{0, 0}, {60000, 0}, {0, 1}}, 0.1, kJoinMiter},
        {square, std::numeric_limits<double>::quiet_NaN(), kJoinMiter},
        {square, 0.1, static_cast<ZrJoinType>(7)},
        {{}, 0.1, kJoinRound},
    };
    for (const Case& c : empty) {
        std::vector<std::vector<AcGePoint2d>> out;
        ClosedPolygonOffset(c.points, c.delta, c.join, out);
        EXPECT_TRUE(out.empty()) << c.delta;
    }
}

// Looks at holes as well as the outline and stops at the first arc. Both walks end when the next
// pointer is null.
bool HasArcVertex(ZrGeoSurface* s) {
    for (ZrGeoLoop* loop = s->GetOutline(); loop; loop = s->GetNextLoop(loop))
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v))
            if (v->IsArc()) return true;
    return false;
}

TEST(Contourize1, UnitesThePositivesAfterANegativeKeepingArcs) {
    OwnedList<ZrGeoShape> in;
    // The leading negative covers both discs but comes before them, so it must not remove
    // anything.
    in.v = {Shape(Box(-5, -5, 5, 5), false), Shape(Surface({CircleToLoop(AcGePoint2d(0, 0), 1, true)}), true),
            Shape(Surface({CircleToLoop(AcGePoint2d(1, 0), 1, true)}), true)};
    std::vector<std::vector<double>> before;
    for (ZrGeoShape* s : in.v) before.push_back(Snapshot(SurfaceOf(s)));
    OwnedList<ZrGeoShape> out;
    Contourize1(in.v, out.v);
    ASSERT_EQ(out.size(), 1u);
    ZrGeoSurface* s = SurfaceOf(out[0]);
    EXPECT_EQ(s->GetLoopCount(), 1);
    EXPECT_TRUE(HasArcVertex(s));
    EXPECT_TRUE(out[0]->IsPositive() && out[0]->IsDeadCopper());
    // Two unit discs one radius apart.
    const double lens = 2 * std::acos(0.5) - 0.5 * std::sqrt(3.0);
    EXPECT_NEAR(FineArea(s), 2 * geo_test::kPi - lens, 1e-3);
    EXPECT_TRUE(BoxNear(s->GetBoundBox(), -1, -1, 2, 1, 1e-3));
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(Snapshot(SurfaceOf(in[i])), before[i]);
}

TEST(Contourize1, CutsAndSingleShapes) {
    // A single shape comes back directly: a closed loop repeats its first
    // position at the end.
    {
        OwnedList<ZrGeoShape> in;
        in.v = {Shape(Box(0, 0, 2, 1), true)};
        OwnedList<ZrGeoShape> out;
        Contourize1(in.v, out.v);
        ASSERT_EQ(out.size(), 1u);
        ZrGeoLoop* loop = SurfaceOf(out[0])->GetOutline();
        // Four corners and the repeated first one. PathToLoop differs here: its loops have one
        // vertex per corner without the repeat.
        ASSERT_EQ(loop->GetVertexCount(), 5);
        EXPECT_TRUE(SamePoint(loop->GetFirstVertex()->GetPosition(), loop->GetLastVertex()->GetPosition()));
        // The tolerance leaves no room for a detour through integer units, where 2 by 1 mm would
        // come back as about 1.999992.
        EXPECT_NEAR(FineArea(SurfaceOf(out[0])), 2, 1e-9);
    }
    // A negative cuts the positive before it, not the one after; a positive
    // whose outline gives no curve is left out, holes and all, and does not
    // end the merge.
    {
        // The first loop has no vertices, which leaves the square at (9, 9) in the place of a
        // hole. Taking that square as an outline would create copper there, which the probe at (9,
        // 9) would find.
        ZrGeoSurface* outlineless = Surface({ZrGeoLoop::Create(), RectangleToLoop(AcGePoint2d(9, 9), 1, 1, true)});
        OwnedList<ZrGeoShape> in;
        in.v = {Shape(outlineless, true), Shape(ZrGeoSurface::Create(), true), Shape(Box(0, 0, 4, 4), true),
                Shape(Surface({CircleToLoop(AcGePoint2d(4, 2), 1, true)}), false),
                Shape(Box(4.5, 1.5, 5.5, 2.5), true)};
        OwnedList<ZrGeoShape> out;
        Contourize1(in.v, out.v);
        double area = 0;
        for (ZrGeoShape* s : out.v) area += FineArea(SurfaceOf(s));
        // The disc is centred on the box's right edge, so half of it, pi / 2, is cut from the 16.
        // The last box overlaps the disc but is drawn later and adds its full area of 1, which
        // makes about 15.429.
        EXPECT_NEAR(area, 16 - geo_test::kPi / 2 + 1, 1e-3);
        EXPECT_FALSE(Covered(out.v, AcGePoint2d(9, 9)));
        EXPECT_FALSE(Covered(out.v, AcGePoint2d(3.5, 2)));
        EXPECT_TRUE(Covered(out.v, AcGePoint2d(5, 2)));
    }
    // Nothing to merge.
    {
        OwnedList<ZrGeoShape> in;
        in.v = {Shape(Box(0, 0, 1, 1), false)};
        OwnedList<ZrGeoShape> out;
        // A negative with no positive before it has nothing to cut, so the output stays empty.
        Contourize1(in.v, out.v);
        EXPECT_EQ(out.size(), 0u);
    }
}

}  // namespace
