// The bridge to the integer polygon library and the common area of two
// surfaces, on the real library.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoBooleanPaths.h"
#include "geo_boolean_util.h"
#include "geo_test_util.h"

using namespace geo_test;
using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Gives the corners counter-clockwise from the lower left one, so ClipperLib::Area is positive and
// the winding number inside is +1. The positive fill rule in TwoRings depends on that direction.
Path Square(cInt x0, cInt y0, cInt size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// One unit is 25.4e-6 mm, so 1 mm is 39370.08 units and rounds to 39370. The range limit lies
// between 54500 and 54600 mm: the first gives 2145669291 units, the second would give about
// 2149606299, which is more than a signed 32-bit value holds.
TEST(ClipperUnits, RoundHalfAwayFromZeroWithinTheIntegerRange) {
    struct Case {
        double mm;
        bool ok;
        cInt units;
    } cases[] = {
        {1.0, true, 39370},
        {-1.0, true, -39370},
        {25.4, true, 1000000},
        {3.81e-5, true, 2},  // exactly 1.5 units
        {-3.81e-5, true, -2},
        {1.2e-5, true, 0},
        {54500.0, true, 2145669291},
        {-54500.0, true, -2145669291},
        {54600.0, false, 0},
        {-54600.0, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {HUGE_VAL, false, 0},
    };
    for (const Case& c : cases) {
        // 777 marks the output before the call. A rejected value must return false and leave it at
        // 777, so a caller's variable is not overwritten on failure.
        cInt units = 777;
        EXPECT_EQ(MmToClipperUnits(c.mm, units), c.ok) << c.mm;
        EXPECT_EQ(units, c.ok ? c.units : 777) << c.mm;
    }
    EXPECT_DOUBLE_EQ(ClipperUnitsToMm(1000000), 25.4);
}

// The sign of each area checks the direction and its size checks the rounding, so these
// comparisons can be exact. The first loop of the surface is the outline and the others are holes.
TEST(Surface2Paths, OneCounterClockwisePathPerLoopOutlineFirst) {
    // Outline clockwise, hole counter-clockwise: both come out
    // counter-clockwise.
    Owned<ZrGeoSurface> s(
        Surface({RectangleToLoop(AcGePoint2d(0, 0), 2, 2, false), RectangleToLoop(AcGePoint2d(0, 0), 1, 1, true),
                 RectangleToLoop(AcGePoint2d(0.1, 0.1), 0.2, 0.2, false)}));
    const std::vector<double> before = Snapshot(s.get());
    // Starts with one path in the list, so a conversion that cleared its output would fail the
    // size check below.
    Paths outlines{Square(0, 0, 5)}, holes;
    ASSERT_TRUE(Surface2Paths(s.get(), outlines, holes));
    ASSERT_EQ(outlines.size(), 2u);  // appended after what was there
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(ClipperLib::Area(outlines[1]), 78740.0 * 78740);
    EXPECT_EQ(ClipperLib::Area(holes[0]), 39370.0 * 39370);  // +-0.5 mm is +-19685 units
    // The second hole spans 0 to 0.2 mm. That is 7874.016 units, rounded to 7874, and its place at
    // index 1 shows that holes keep their loop order.
    EXPECT_EQ(ClipperLib::Area(holes[1]), 7874.0 * 7874);
    for (const IntPoint& q : outlines[1]) {
        EXPECT_EQ(std::llabs(q.X), 39370);
        EXPECT_EQ(std::llabs(q.Y), 39370);
    }
    // Conversion turns the clockwise outline round in the path but must leave the surface's own
    // loops as they were.
    EXPECT_EQ(Snapshot(s.get()), before);

    // Arcs are flattened within the chord tolerance.
    Owned<ZrGeoSurface> disc(Surface({CircleToLoop(AcGePoint2d(0, 0), 1, true)}));
    Paths discPaths, none;
    ASSERT_TRUE(Surface2Paths(disc.get(), discPaths, none));
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(discPaths.size(), 1u);
    EXPECT_GT(discPaths[0].size(), 20u);
    // Rounding moves each coordinate by at most half a unit, so a flattened point stays within
    // about 0.71 units of the circle.
    for (const IntPoint& q : discPaths[0]) EXPECT_NEAR(std::hypot(q.X, q.Y), kClipperUnitsPerMm, 1.0);
    // An inscribed polygon with n equal sides loses about 20.7 / n² of a unit disc's area. The
    // bound of 0.015 therefore needs about 38 sides, which is stricter than the vertex count
    // above.
    EXPECT_NEAR(ClipperLib::Area(discPaths[0]) / (kClipperUnitsPerMm * kClipperUnitsPerMm), geo_test::kPi, 0.015);

    Owned<ZrGeoSurface> empty(ZrGeoSurface::Create());
    Paths a, b;
    // A surface without loops counts as converted: the result is true with both lists empty,
    // unlike the out-of-range case, which returns false.
    EXPECT_TRUE(Surface2Paths(empty.get(), a, b));
    EXPECT_TRUE(a.empty() && b.empty());
}

// The outline is valid and only the hole at x = 60000 fails. Both lists must still stay empty,
// because an outline without its hole would describe a larger area than the surface has.
TEST(Surface2Paths, OutOfRangeCoordinateAppendsNothing) {
    Owned<ZrGeoSurface> s(
        Surface({RectangleToLoop(AcGePoint2d(0, 0), 2, 2, true), RectangleToLoop(AcGePoint2d(60000, 0), 1, 1, true)}));
    Paths outlines, holes;
    EXPECT_FALSE(Surface2Paths(s.get(), outlines, holes));
    EXPECT_TRUE(outlines.empty());
    EXPECT_TRUE(holes.empty());
}

// A path needs at least three points and an extent of 0.00635 mm, which is 250 units, in both x
// and y. The values 197 and 251 lie on either side of that limit, and each direction is tried
// alone with the other one long.
TEST(PathToLoop, StraightVerticesInPathOrderOrNone) {
    const cInt w = 197;   // 0.0050038 mm: narrower than 0.00635
    const cInt ok = 251;  // 0.0063754 mm
    struct Case {
        Path path;
        bool loop;
    } cases[] = {
        {{}, false},
        {{{0, 0}, {100000, 0}}, false},
        {{{0, 0}, {w, 0}, {w, 100000}, {0, 100000}}, false},
        {{{0, 0}, {100000, 0}, {100000, w}, {0, w}}, false},
        {{{0, 0}, {ok, 0}, {ok, ok}, {0, ok}}, true},
        {{{0, 0}, {100000, 0}, {0, 100000}}, true},
    };
    for (const Case& c : cases) {
        Owned<ZrGeoLoop> loop(PathToLoop(c.path));
        // A rejected path gives a null pointer and not an empty loop, so callers have to test the
        // result before using it.
        ASSERT_EQ(loop.get() != nullptr, c.loop) << c.path.size();
        if (!loop.get()) continue;
        // The loop has exactly one vertex per path point, with no closing vertex that repeats the
        // first position.
        ASSERT_EQ(loop->GetVertexCount(), static_cast<int>(c.path.size()));
        ZrGeoVertex* v = loop->GetFirstVertex();
        for (const IntPoint& q : c.path) {
            EXPECT_FALSE(v->IsArc());
            EXPECT_TRUE(PointNear(v->GetPosition(), q.X * 25.4e-6, q.Y * 25.4e-6, 1e-12));
            v = loop->GetNextVertex(v);
        }
        EXPECT_TRUE(loop->IsDirty());
    }
}

// Two square rings side by side, each an outer node with one hole.
void TwoRings(ClipperLib::PolyTree& tree) {
    // Subjects and clips all wind counter-clockwise, so the positive rule fills each of them. A
    // clockwise square would have winding number -1 and count as empty. The difference then leaves
    // two outer nodes, each with one hole as its child.
    ClipperLib::Clipper c;
    c.AddPath(Square(0, 0, 100000), ClipperLib::ptSubject, true);
    c.AddPath(Square(200000, 0, 100000), ClipperLib::ptSubject, true);
    c.AddPath(Square(25000, 25000, 50000), ClipperLib::ptClip, true);
    c.AddPath(Square(225000, 25000, 50000), ClipperLib::ptClip, true);
    c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftPositive, ClipperLib::pftPositive);
}

TEST(PolyTree2Surface, OneSurfacePerOuterContourWithItsHoles) {
    ClipperLib::PolyTree tree;
    TwoRings(tree);
    OwnedList<ZrGeoSurface> out;
    PolyTree2Surface(tree, out.v);
    ASSERT_EQ(out.size(), 2u);
    // The outer side is 2.54 mm and the hole side 1.27 mm, so each ring covers 6.4516 - 1.6129 =
    // 4.8387 square mm.
    const double ringArea = std::pow(100000 * 25.4e-6, 2) - std::pow(50000 * 25.4e-6, 2);
    for (ZrGeoSurface* s : out.v) {
        EXPECT_EQ(s->GetLoopCount(), 2);
        EXPECT_NEAR(FineArea(s), ringArea, 1e-9);
    }

    // An island inside a hole is a surface of its own.
    Path hole = Square(25000, 25000, 50000);
    // The hole must wind the other way under the non-zero rule. The winding number is then 1 in
    // the ring, 1 - 1 = 0 in the hole and 1 - 1 + 1 = 1 on the island. Without the reversal the
    // hole would count 2 and be filled.
    ClipperLib::ReversePath(hole);
    ClipperLib::Clipper c;
    c.AddPath(Square(0, 0, 100000), ClipperLib::ptSubject, true);
    c.AddPath(hole, ClipperLib::ptSubject, true);
    c.AddPath(Square(40000, 40000, 20000), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree nested;
    c.Execute(ClipperLib::ctUnion, nested, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    OwnedList<ZrGeoSurface> islands;
    PolyTree2Surface(nested, islands.v);
    ASSERT_EQ(islands.size(), 2u);
    // The ring with its hole comes before the island nested in it, and the island does not count
    // as a third loop of the ring.
    EXPECT_EQ(islands[0]->GetLoopCount(), 2);
    EXPECT_EQ(islands[1]->GetLoopCount(), 1);
    EXPECT_NEAR(FineArea(islands[1]), std::pow(20000 * 25.4e-6, 2), 1e-9);
}

// A surface whose outline does not survive is dropped with its holes, not
// kept with its first hole standing in as the outline.
TEST(PolyTree2Surface, RejectedOutlineDropsTheWholeSurface) {
    const Path rejected[] = {
        {{0, 0}, {300000, 300000}},                                // two points
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},                          // vanishes in cleaning
        {{-10000, 0}, {310000, 0}, {310000, 200}, {-10000, 200}},  // too narrow
    };
    for (const Path& outline : rejected) {
        ClipperLib::PolyTree tree;
        TwoRings(tree);
        // The edits below index straight into the tree, so its shape is checked first: two outer
        // nodes, the first with a hole.
        ASSERT_EQ(tree.ChildCount(), 2);
        ASSERT_EQ(tree.Childs[0]->ChildCount(), 1);
        // Only the outer contour is replaced. Its hole node keeps a valid 50000 unit square, which
        // would show up as a second surface if it were taken for an outline.
        tree.Childs[0]->Contour = outline;
        OwnedList<ZrGeoSurface> out;
        PolyTree2Surface(tree, out.v);
        ASSERT_EQ(out.size(), 1u) << outline.size();
        EXPECT_EQ(out[0]->GetLoopCount(), 2);
    }

    // A hole that vanishes leaves the outline alone.
    ClipperLib::PolyTree tree;
    TwoRings(tree);
    tree.Childs[1]->Childs[0]->Contour = {{225000, 25000}, {225001, 25000}, {225001, 25001}};
    OwnedList<ZrGeoSurface> out;
    PolyTree2Surface(tree, out.v);
    ASSERT_EQ(out.size(), 2u);
    // The first ring keeps two loops and the second is left with its outline alone, 2 + 1 = 3. The
    // sum holds whichever order the surfaces come in.
    EXPECT_EQ(out[0]->GetLoopCount() + out[1]->GetLoopCount(), 3);
}

// The node cut is a child of both left and both. Its result has to outlast the first parent's run,
// and can be dropped once the second has used it. Children are declared before their parents, so
// they are also destroyed after them.
TEST(BooleanOperationNode, SharedChildIsEvaluatedOnceAndFreedAfterItsLastParent) {
    BooleanOperationNode a(ClipperLib::ctUnion, BooleanOperationNode::kLeaf);
    a.SubjectPaths().push_back(Square(0, 0, 100));
    BooleanOperationNode cut(ClipperLib::ctUnion, BooleanOperationNode::kLeaf);
    cut.SubjectPaths().push_back(Square(50, 0, 100));
    BooleanOperationNode left(ClipperLib::ctDifference, BooleanOperationNode::kInner);
    left.AddSubject(&a);
    left.AddClip(&cut);
    BooleanOperationNode both(ClipperLib::ctUnion, BooleanOperationNode::kInner);
    both.AddSubject(&cut);
    BooleanOperationNode root(ClipperLib::ctUnion, BooleanOperationNode::kRoot);
    root.AddSubject(&left);
    root.AddSubject(&both);

    // Running one branch by itself makes the moment between the two parents visible. Subtracting x
    // = 50 to 150 from the square 0 to 100 leaves 50 by 100, which is 5000.
    left.Execute();
    ASSERT_EQ(left.GetResult().size(), 1u);
    EXPECT_DOUBLE_EQ(ClipperLib::Area(left.GetResult()[0]), 5000);
    EXPECT_FALSE(cut.GetResult().empty());  // both still needs it
    ClipperLib::PolyTree tree;
    root.Execute(&tree);
    EXPECT_TRUE(cut.GetResult().empty());
    // The root delivers into the tree passed to Execute, so its own path list stays empty.
    EXPECT_TRUE(root.GetResult().empty());
    Paths result;
    ClipperLib::PolyTreeToPaths(tree, result);
    ASSERT_EQ(result.size(), 1u);
    // The left half, 5000, and the whole of cut, 10000, share the edge at x = 50 and must join
    // into one contour.
    EXPECT_DOUBLE_EQ(ClipperLib::Area(result[0]), 15000);
}

TEST(SurfaceIntersection, CommonAreaOfTwoSurfaces) {
    struct Case {
        const char* name;
        ZrGeoSurface* a;
        ZrGeoSurface* b;
        std::size_t count;
        // Loops of each result surface, not of all together: the two pieces have one loop each.
        int loops;
        double area;
        double tol = 1e-4;  // 1 mm is 39370 units
    } cases[] = {
        {"overlap", SquareRing(AcGePoint2d(0, 0), 1), SquareRing(AcGePoint2d(1, 1), 1), 1, 1, 1.0},
        {"disjoint", SquareRing(AcGePoint2d(0, 0), 1), SquareRing(AcGePoint2d(3, 0), 1), 0, 0, 0.0},
        {"touching", SquareRing(AcGePoint2d(0, 0), 1), SquareRing(AcGePoint2d(2, 0), 1), 0, 0, 0.0},
        {"hole kept", SquareRing(AcGePoint2d(0, 0), 2, 0.5), SquareRing(AcGePoint2d(0, 0), 1), 1, 2, 4.0 - 1.0},
        {"inside hole", SquareRing(AcGePoint2d(0, 0), 2, 1), SquareRing(AcGePoint2d(0, 0), 0.5), 0, 0, 0.0},
        {"two pieces", SquareRing(AcGePoint2d(0, 0), 2, 1), Surface({RectangleToLoop(AcGePoint2d(0, 0), 6, 1, true)}),
         2, 1, 2 * 1.0},
        {"disc in square", Surface({CircleToLoop(AcGePoint2d(0, 0), 1, true)}), SquareRing(AcGePoint2d(0, 0), 3), 1, 1,
         geo_test::kPi, 0.015},
    };
    for (Case& c : cases) {
        Owned<ZrGeoSurface> a(c.a), b(c.b);
        const std::vector<double> beforeA = Snapshot(a.get()), beforeB = Snapshot(b.get());
        OwnedList<ZrGeoSurface> out;
        SurfaceIntersection(a.get(), b.get(), out.v);
        ASSERT_EQ(out.size(), c.count) << c.name;
        for (ZrGeoSurface* s : out.v) EXPECT_EQ(s->GetLoopCount(), c.loops) << c.name;
        EXPECT_NEAR(TotalArea(out.v), c.area, c.tol) << c.name;
        EXPECT_EQ(Snapshot(a.get()), beforeA) << c.name;
        EXPECT_EQ(Snapshot(b.get()), beforeB) << c.name;
    }
}

TEST(SurfaceIntersection, OutOfRangeOrEmptyInputGivesNothing) {
    Owned<ZrGeoSurface> near(SquareRing(AcGePoint2d(0, 0), 1));
    Owned<ZrGeoSurface> far(SquareRing(AcGePoint2d(60000, 0), 60001));  // covers near, beyond the range
    Owned<ZrGeoSurface> empty(ZrGeoSurface::Create());
    OwnedList<ZrGeoSurface> out;
    // The true common area would be the whole of near. An input that cannot be converted gives no
    // result at all, whichever side it is on.
    SurfaceIntersection(near.get(), far.get(), out.v);
    EXPECT_EQ(out.size(), 0u);
    SurfaceIntersection(far.get(), near.get(), out.v);
    EXPECT_EQ(out.size(), 0u);
    SurfaceIntersection(near.get(), empty.get(), out.v);
    EXPECT_EQ(out.size(), 0u);
}

}  // namespace
