/*
 * Checks the axis-aligned box type BoundBox with exact double comparisons. The tests build their
 * own boxes and share no state, so they can run in any order. Most results go through one helper
 * that compares the four bounds, while distances and predicates are checked directly. Together
 * they fix the conventions callers depend on: closed edges, an inverted empty box, and output
 * boxes written only on success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "boardkit/shapes/BoundBox.h"

namespace {

// Takes the bounds in constructor order, not storage order. EXPECT_EQ on doubles allows no
// rounding, so expected values must be exactly what the arithmetic yields.
void ExpectBox(const BoundBox& b, double minx, double maxx, double miny, double maxy) {
    EXPECT_EQ(b.minx, minx);
    EXPECT_EQ(b.maxx, maxx);
    EXPECT_EQ(b.miny, miny);
    EXPECT_EQ(b.maxy, maxy);
}

TEST(BoundBoxTest, ConstructorOrderDiffersFromStorageOrder) {
    const BoundBox b(1, 2, 3, 4);
    double raw[4];
    // The memcpy below copies sizeof raw bytes out of the box, so the sizes must match; an added
    // field or virtual function would stop the build here.
    static_assert(sizeof(BoundBox) == sizeof raw, "four doubles, nothing else");
    std::memcpy(raw, &b, sizeof raw);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1], 2);
    // Storage puts maxy before miny: the constructor's fourth argument, 4, lands in slot 2 and its
    // third, 3, in slot 3. Code that reads a box as raw doubles depends on this.
    EXPECT_EQ(raw[2], 4);
    EXPECT_EQ(raw[3], 3);
    EXPECT_EQ(b.Height(), 1);
    EXPECT_EQ(b.Width(), 1);

    const BoundBox c(-1, 3, 2, 7);
    EXPECT_EQ(c.Area(), 20);
    EXPECT_EQ(c.Center().x, 1);
    EXPECT_EQ(c.Center().y, 4.5);
}

TEST(BoundBoxTest, EmptyBoxIsTheStartOfEveryUnion) {
    const BoundBox empty;
    EXPECT_FALSE(empty.IsValid());
    // Inverted infinities make the empty box neutral for Combine, since any finite coordinate is
    // below the minimum and above the maximum.
    EXPECT_EQ(empty.minx, HUGE_VAL);
    EXPECT_EQ(empty.maxx, -HUGE_VAL);
    EXPECT_EQ(empty.maxy, -HUGE_VAL);
    EXPECT_EQ(empty.miny, HUGE_VAL);

    BoundBox b(0, 1, 0, 1);
    b.Combine(empty);
    ExpectBox(b, 0, 1, 0, 1);
    BoundBox u;
    u.Combine(BoundBox(2, 3, -1, 4));
    ExpectBox(u, 2, 3, -1, 4);
    // Only the bounds the point lies beyond move: maxx goes from 3 to 5 and miny from -1 to -2.
    u.Combine(5, -2);
    ExpectBox(u, 2, 5, -2, 4);

    BoundBox p;
    p.Combine(1, 1);
    EXPECT_TRUE(p.IsValid());  // a point is a valid degenerate box
    EXPECT_EQ(p.Area(), 0);

    // The empty box overlaps nothing and is apart from everything.
    BoundBox out(9, 9, 9, 9);
    EXPECT_FALSE(empty.IsOverLap(b));
    EXPECT_FALSE(b.Intersect(empty, out));
    ExpectBox(out, 9, 9, 9, 9);
}

TEST(BoundBoxTest, ExtendAndOffset) {
    BoundBox b(0, 4, 0, 2);
    b.Extend(1);
    ExpectBox(b, -1, 5, -1, 3);
    // A negative amount shrinks every side: x from -1..5 to 0.5..3.5, y from -1..3 to 0.5..1.5.
    b.Extend(-1.5);
    ExpectBox(b, 0.5, 3.5, 0.5, 1.5);
    b.Offset(10, -1);
    ExpectBox(b, 10.5, 13.5, -0.5, 0.5);
}

TEST(BoundBoxTest, TouchingBoxesOverlapExactly) {
    const BoundBox a(0, 1, 0, 1);
    struct Case {
        BoundBox other;
        BoundBox common;
    };
    const Case touching[] = {
        {BoundBox(1, 2, 0, 1), BoundBox(1, 1, 0, 1)},          // shared right edge
        {BoundBox(0.2, 0.8, 1, 3), BoundBox(0.2, 0.8, 1, 1)},  // shared top edge
        {BoundBox(1, 2, 1, 2), BoundBox(1, 1, 1, 1)},          // shared corner
        {BoundBox(-1, 0, -1, 0), BoundBox(0, 0, 0, 0)},
    };
    for (const Case& c : touching) {
        EXPECT_TRUE(a.IsOverLap(c.other));
        EXPECT_TRUE(c.other.IsOverLap(a));
        EXPECT_EQ(a.Distance(c.other), 0);
        BoundBox out;
        // ASSERT ends the test at a failed intersection, so the bounds of an unfilled box are not
        // compared.
        ASSERT_TRUE(a.Intersect(c.other, out));
        ExpectBox(out, c.common.minx, c.common.maxx, c.common.miny, c.common.maxy);
    }
    // Apart by the smallest step: no tolerance.
    const BoundBox justApart(std::nextafter(1.0, 2.0), 2, 0, 1);
    EXPECT_FALSE(a.IsOverLap(justApart));
    EXPECT_GT(a.Distance(justApart), 0);
}

TEST(BoundBoxTest, DistanceIsAxisGapOrDiagonal) {
    const BoundBox a(0, 1, 0, 1);
    EXPECT_EQ(a.Distance(BoundBox(3, 4, 0.5, 2)), 2);  // apart on x only
    // The y ranges overlap, so only the x gap counts: 0 - (-2.5) = 2.5.
    EXPECT_EQ(a.Distance(BoundBox(-4, -2.5, -3, 3)), 2.5);
    EXPECT_EQ(a.Distance(BoundBox(0.5, 0.6, -5, -1)), 1);  // apart on y only
    EXPECT_EQ(a.Distance(BoundBox(4, 5, 5, 6)), 5);        // 3-4-5 corner gap
    EXPECT_EQ(BoundBox(4, 5, 5, 6).Distance(a), 5);
    EXPECT_EQ(a.Distance(BoundBox(0.2, 0.3, 0.2, 0.3)), 0);  // inside
}

TEST(BoundBoxTest, DisjointIntersectLeavesOutBoxUntouched) {
    BoundBox out(7, 8, 9, 10);
    EXPECT_FALSE(BoundBox(0, 1, 0, 1).Intersect(BoundBox(2, 3, 0, 1), out));
    ExpectBox(out, 7, 8, 9, 10);
    EXPECT_TRUE(BoundBox(0, 2, 0, 2).Intersect(BoundBox(1, 3, -1, 1), out));
    // The overlap takes the larger minimum and the smaller maximum on each axis: x is max(0,
    // 1)..min(2, 3), y is max(0, -1)..min(2, 1).
    ExpectBox(out, 1, 2, 0, 1);
}

TEST(BoundBoxTest, ContainIsExactAndInclusive) {
    const BoundBox a(0, 2, 0, 1);
    EXPECT_TRUE(a.Contain(AcGePoint2d(1, 1)));  // on the top edge
    EXPECT_TRUE(a.Contain(AcGePoint2d(0, 0)));
    EXPECT_FALSE(a.Contain(AcGePoint2d(1, std::nextafter(1.0, 2.0))));
    EXPECT_FALSE(a.Contain(AcGePoint2d(std::nextafter(0.0, -1.0), 0.5)));

    EXPECT_TRUE(a.Contain(a));
    EXPECT_TRUE(a.Contain(BoundBox(0, 1, 0.5, 1)));
    EXPECT_FALSE(a.Contain(BoundBox(0, 2.0000001, 0, 1)));
    EXPECT_FALSE(BoundBox(0, 1, 0, 1).Contain(a));
}

TEST(BoundBoxTest, IsEqualIsStrictAtTheTolerance) {
    const BoundBox a(0, 1, 0, 1);
    EXPECT_TRUE(a.isEqual(BoundBox(0.005, 1, 0, 0.995), 0.01));
    EXPECT_FALSE(a.isEqual(BoundBox(0, 1.5, 0, 1), 0.5));  // difference equal to the tolerance
    EXPECT_FALSE(a.isEqual(BoundBox(0, 1, 0.25, 1), 0.25));
    EXPECT_TRUE(a.isEqual(a, 1e-12));
    // Differences must be less than the tolerance, so with zero even a box and itself compare
    // unequal.
    EXPECT_FALSE(a.isEqual(a, 0));
}

TEST(BoundBoxTest, SubBoxQuadrants) {
    const BoundBox b(0, 4, 0, 2);
    // Bit 0 of the index picks the right half and bit 1 the upper half, splitting at the centre
    // (2, 1).
    ExpectBox(b.GetSubBox(0), 0, 2, 0, 1);
    ExpectBox(b.GetSubBox(1), 2, 4, 0, 1);
    ExpectBox(b.GetSubBox(2), 0, 2, 1, 2);
    ExpectBox(b.GetSubBox(3), 2, 4, 1, 2);
}

}  // namespace
