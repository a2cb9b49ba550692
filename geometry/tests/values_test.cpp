/*
 * Pins the exact numeric behaviour of the geometry value types: where tolerances begin and end, in
 * which order transforms combine, and what zero, degenerate and empty input gives. Each test
 * builds its own values and compares them with results worked out by hand, mostly with limits far
 * tighter than the tolerances of the types themselves. The first test also changes the global
 * tolerance, which is state shared by the whole program, and puts it back before it ends. Several
 * expectations record conventions a caller would not guess, so a failure here can mean that
 * callers depend on the old result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrBoundBox2d.h"
#include "geometry/ZrMath.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using pellora_test::kPi;
// Component of the unit vector at 45 degrees, which is what normalising a vector of almost no
// length yields.
const double kHalfSqrt2 = std::sqrt(2.0) / 2.0;

// Compares coordinates directly because the points' own == accepts differences of nearly 1e-8 and
// would hide errors that the default of 1e-12 catches.
void ExpectPoint(const AcGePoint2d& p, double x, double y, double eps = 1e-12) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

TEST(AcGePoint2dTest, EqualityIsStrictAgainstTheGlobalTolerance) {
    // Half the default tolerance of 1e-8 counts as equal, while a distance of exactly 1e-8 already
    // counts as different.
    EXPECT_TRUE(AcGePoint2d(0, 0) == AcGePoint2d(0.5e-8, 0));
    EXPECT_FALSE(AcGePoint2d(0, 0) == AcGePoint2d(1e-8, 0));
    EXPECT_TRUE(AcGePoint2d(0, 0) != AcGePoint2d(0, 1e-8));
    // The points lie about 0.141 apart, so the tolerance of 0.2 passed in accepts them although
    // the global one would not.
    EXPECT_TRUE(AcGePoint2d(0, 0).isEqualTo(AcGePoint2d(0.1, 0.1), ZrTolerance(0.2, 0, 0)));

    // Operators read the global tolerance at the time of the call.
    ZrTolerance saved = ZrGeoLib::g_tol;
    // Must be undone below, or later tests in the same process would compare with 2.54e-4. The
    // checks in between are EXPECT, not ASSERT, so a failure does not return before the restore.
    ZrGeoLib::g_tol.SetEqualPoint(2.54e-4);
    EXPECT_TRUE(AcGePoint2d(0, 0) == AcGePoint2d(2e-4, 0));
    ZrGeoLib::g_tol = saved;
    EXPECT_FALSE(AcGePoint2d(0, 0) == AcGePoint2d(2e-4, 0));
}

TEST(AcGePoint2dTest, ArithmeticRotationAndMirror) {
    AcGePoint2d p(1, 2);
    AcGeVector2d d = AcGePoint2d(4, 6) - p;
    EXPECT_DOUBLE_EQ(d.x, 3);
    EXPECT_DOUBLE_EQ(d.y, 4);
    EXPECT_DOUBLE_EQ(p.distanceTo(AcGePoint2d(4, 6)), 5);
    ExpectPoint(p + AcGeVector2d(1, 1), 2, 3);
    ExpectPoint(p - AcGeVector2d(1, 1), 0, 1);
    ExpectPoint(p * 2, 2, 4);
    ExpectPoint(p / 2, 0.5, 1);

    AcGePoint2d r(2, 1);
    // The offset from the centre, (1, 0), turns counterclockwise into (0, 1), which gives (1, 2).
    r.rotateBy(kPi / 2, AcGePoint2d(1, 1));
    ExpectPoint(r, 1, 2);

    AcGePoint2d m(3, 5);
    // The mirror line is y = 1, so y becomes 2 * 1 - 5 = -3 and x stays.
    m.mirror(AcGeLineSeg2d(AcGePoint2d(0, 1), AcGePoint2d(1, 1)));
    ExpectPoint(m, 3, -3);
    AcGePoint2d md(3, 5);
    md.mirror(AcGeLineSeg2d(AcGePoint2d(1, 1), AcGePoint2d(1, 1)));  // degenerate: through (1,1)
    // Reflection through the point gives 2 * 1 - 3 = -1 and 2 * 1 - 5 = -3.
    ExpectPoint(md, -1, -3);
    AcGePoint2d diag(2, 0);
    diag.mirror(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1)));
    ExpectPoint(diag, 0, 2);

    AcGePoint2d t(1, 0);
    AcGePoint2d moved = t.Transform(AcGeMatrix2d::translation(AcGeVector2d(2, 3)));
    ExpectPoint(moved, 3, 3);
    ExpectPoint(t, 1, 0);  // Transform leaves the original
}

// The vector (3e-9, 4e-9) has length 5e-9 and is treated like the zero vector: both become the
// 45-degree unit vector, so the result has length 1 even then.
TEST(AcGeVector2dTest, NormalizeUsesAFixedThreshold) {
    struct Case {
        double x, y, ex, ey;
    } cases[] = {
        {0, 0, kHalfSqrt2, kHalfSqrt2}, {3e-9, 4e-9, kHalfSqrt2, kHalfSqrt2}, {3, 4, 0.6, 0.8}, {0, -2, 0, -1}};
    // If the argument mattered, 1e-20 would let (3e-9, 4e-9) normalise to (0.6, 0.8). The same
    // expected values for all three tolerances show that it does not.
    for (const ZrTolerance& t : {ZrTolerance(), ZrTolerance(1, 1, 1), ZrTolerance(1e-20, 1e-20, 0)}) {
        for (const auto& c : cases) {
            AcGeVector2d v(c.x, c.y);
            AcGeVector2d n = v.normal(t);
            EXPECT_NEAR(n.x, c.ex, 1e-15);
            EXPECT_NEAR(n.y, c.ey, 1e-15);
            EXPECT_EQ(v.x, c.x);  // normal leaves the original
            v.normalize(t);
            EXPECT_NEAR(v.x, c.ex, 1e-15);
        }
    }
}

TEST(AcGeVector2dTest, AnglesRotationAndDirectionTests) {
    EXPECT_NEAR(AcGeVector2d(1, 0).angleTo(AcGeVector2d(0, 1)), kPi / 2, 1e-15);
    EXPECT_NEAR(AcGeVector2d(0, 1).angleTo(AcGeVector2d(1, 0)), kPi / 2, 1e-15);
    // A zero vector acts as if it had angle 0, and here the order of the operands decides the
    // sign, unlike in the two lines above, where both orders give plus a quarter turn.
    EXPECT_NEAR(AcGeVector2d(0, 0).angleTo(AcGeVector2d(0, 1)), kPi / 2, 1e-15);
    EXPECT_NEAR(AcGeVector2d(0, 1).angleTo(AcGeVector2d(0, 0)), -kPi / 2, 1e-15);
    EXPECT_NEAR(AcGeVector2d(1, 1e-9).angleTo(AcGeVector2d(-1, 0)), kPi, 1e-8);
    // The limit is loose because near 0 an angle taken from a cosine magnifies rounding: an error
    // of 1e-16 in the cosine is about 1.5e-8 in the angle.
    EXPECT_NEAR(AcGeVector2d(1, 1).angleTo(AcGeVector2d(1, 1)), 0.0, 1e-7);
    EXPECT_EQ(AcGeVector2d(3, 0).angleTo(AcGeVector2d(1, 0)), 0.0);
    // angle() counts up from 0 through the full turn, so straight down is 3/2 pi and not -pi/2.
    EXPECT_NEAR(AcGeVector2d(0, -1).angle(), 3 * kPi / 2, 1e-15);
    EXPECT_EQ(AcGeVector2d(1, 0).angle(), 0.0);

    AcGeVector2d r(2, 0);
    // Rotation also normalises: (2, 0) ends as (0, 1), not (0, 2). Rotate below does the same to
    // (0, 3).
    r.rotateBy(kPi / 2);
    EXPECT_NEAR(r.x, 0, 1e-15);
    EXPECT_NEAR(r.y, 1, 1e-15);
    AcGeVector2d rc = AcGeVector2d(0, 3).Rotate(kPi);
    EXPECT_NEAR(rc.y, -1, 1e-15);

    AcGeVector2d t(1, 0);
    t.transformBy(AcGeMatrix2d::translation(AcGeVector2d(5, 0)));
    EXPECT_DOUBLE_EQ(t.x, 6);  // the translation column applies to vectors too
    EXPECT_DOUBLE_EQ(t.y, 0);

    EXPECT_FALSE(AcGeVector2d(1, 0).isCodirectionalTo(AcGeVector2d(-1, 0)));
    EXPECT_TRUE(AcGeVector2d(0, 2).isCodirectionalTo(AcGeVector2d(0, 1)));
    EXPECT_TRUE(AcGeVector2d(1, 1).isCodirectionalTo(AcGeVector2d(1, 1)));
    EXPECT_FALSE(AcGeVector2d(1, 0).isCodirectionalTo(AcGeVector2d(0, 1)));
    // The cross product 1 * 1e-7 - 0 * -3 sits on the limit. As it is not divided by the lengths,
    // longer vectors in the same directions fail sooner. Opposite directions count as parallel,
    // though not as codirectional.
    EXPECT_TRUE(AcGeVector2d(1, 0).isParallelTo(AcGeVector2d(-3, 1e-7)));    // inclusive, unnormalised
    EXPECT_FALSE(AcGeVector2d(1, 0).isParallelTo(AcGeVector2d(-3, 1.1e-7)));
    EXPECT_TRUE(AcGeVector2d(1, 0).isPerpendicularTo(AcGeVector2d(1e-7, 5)));

    AcGeVector2d mv(1, 0);
    mv.mirror(AcGeVector2d(1, 1));
    EXPECT_NEAR(mv.x, 0, 1e-15);
    EXPECT_NEAR(mv.y, 1, 1e-15);
    AcGeVector2d mz(1, 2);
    mz.mirror(AcGeVector2d(0, 0));  // degenerate line: negation
    EXPECT_DOUBLE_EQ(mz.x, -1);
    EXPECT_DOUBLE_EQ(mz.y, -2);

    // Vectors compare ten times more loosely than points: 5e-8 is still equal here, while 1e-8
    // already separates two points.
    EXPECT_TRUE(AcGeVector2d(1, 0) == AcGeVector2d(1 + 5e-8, 0));
    EXPECT_FALSE(AcGeVector2d(1, 0) == AcGeVector2d(1 + 1e-7, 0));
    AcGeVector2d idx(7, 8);
    idx[1] = 9;
    EXPECT_EQ(idx[0], 7);
    EXPECT_EQ(idx.y, 9);
}

TEST(AcGeMatrix2dTest, MultiplicationOrder) {
    const AcGeMatrix2d t = AcGeMatrix2d::translation(AcGeVector2d(1, 0));
    const AcGeMatrix2d r = AcGeMatrix2d::rotation(kPi / 2, AcGePoint2d(0, 0));

    AcGeMatrix2d post = t;
    // The product is t * r and the right factor acts first: (1, 0) turns to (0, 1), then moves to
    // (1, 1).
    post.postMultBy(r);  // rotate first, then translate
    ExpectPoint(AcGePoint2d(1, 0).Transform(post), 1, 1);

    AcGeMatrix2d pre = t;
    // The product is r * t: (1, 0) moves to (2, 0), then turns to (0, 2).
    pre.preMultBy(r);  // translate first, then rotate
    ExpectPoint(AcGePoint2d(1, 0).Transform(pre), 0, 2);

    EXPECT_TRUE((t * r) == post);
    AcGeMatrix2d op = t;
    op *= r;
    EXPECT_TRUE(op == post);

    AcGeMatrix2d scaled;
    scaled *= 2.0;
    EXPECT_EQ(scaled(2, 2), 2.0);  // the third row is scaled too
}

TEST(AcGeMatrix2dTest, BuildersAndInverse) {
    // The angle read back from this matrix runs clockwise: a quarter turn comes out as 2 pi -
    // pi/2.
    EXPECT_NEAR(AcGeMatrix2d::rotation(kPi / 2).Rotate(), 3 * kPi / 2, 1e-15);

    AcGeMatrix2d acc;
    acc.setToTranslation(AcGeVector2d(1, 2));
    // The second call adds to the first instead of replacing it, so the offset becomes (2, 4). A
    // matrix has to be fresh for the call to set a plain translation.
    acc.setToTranslation(AcGeVector2d(1, 2));
    EXPECT_EQ(acc(0, 2), 2);
    EXPECT_EQ(acc(1, 2), 4);
    EXPECT_EQ(acc(0, 0), 1);
    ExpectPoint(acc.Offset(), 2, 4);

    // Rotation, mirroring and translation together give a determinant of -1 and an offset, and the
    // angles reach three quadrants, so a wrong sign in the inverse shows up.
    for (double a : {0.3, 1.0, 2.5, 4.0}) {
        AcGeMatrix2d m = AcGeMatrix2d::rotation(a, AcGePoint2d(3, -2));
        m.postMultBy(AcGeMatrix2d::mirroring(AcGeLineSeg2d(AcGePoint2d(1, 1), AcGePoint2d(4, 7))));
        m.postMultBy(AcGeMatrix2d::translation(AcGeVector2d(-5, 9)));
        EXPECT_TRUE((m.inverse() * m).isEqualTo(AcGeMatrix2d::kIdentity)) << a;
        EXPECT_TRUE((m * m.inverse()).isEqualTo(AcGeMatrix2d::kIdentity)) << a;
        AcGeMatrix2d inv = m;
        inv.invert();
        EXPECT_TRUE(inv == m.inverse());
    }

    AcGeMatrix2d p = AcGeMatrix2d::mirroring(AcGePoint2d(1, 2));
    ExpectPoint(AcGePoint2d(3, 3).Transform(p), -1, 1);

    // Degenerate segment: only four entries are written by setToMirroring.
    AcGeMatrix2d d;
    // Marks the two entries off the diagonal so that the checks below can see them survive the
    // call.
    d(0, 1) = 0.25;
    d(1, 0) = 0.5;
    d.setToMirroring(AcGeLineSeg2d(AcGePoint2d(1, 1), AcGePoint2d(1, 1)));
    EXPECT_EQ(d(0, 0), -1);
    EXPECT_EQ(d(0, 1), 0.25);
    EXPECT_EQ(d(1, 0), 0.5);
    EXPECT_EQ(d(0, 2), 2);
    // whereas the builder gives a clean point reflection
    AcGeMatrix2d b = AcGeMatrix2d::mirroring(AcGeLineSeg2d(AcGePoint2d(1, 1), AcGePoint2d(1, 1)));
    EXPECT_TRUE(b == AcGeMatrix2d::mirroring(AcGePoint2d(1, 1)));

    AcGeMatrix2d tr = AcGeMatrix2d::translation(AcGeVector2d(4, 5)).transpose();
    EXPECT_EQ(tr(2, 0), 4);
    EXPECT_EQ(tr(0, 2), 0);

    AcGeMatrix2d near = AcGeMatrix2d::kIdentity;
    // Matrix entries compare with a tolerance of 1e-7: 0.9e-7 passes, and the total of 1.1e-7
    // after the next step does not.
    near(1, 1) += 0.9e-7;
    EXPECT_TRUE(near == AcGeMatrix2d::kIdentity);
    near(1, 1) += 0.2e-7;
    EXPECT_TRUE(near != AcGeMatrix2d::kIdentity);
}

TEST(ZrBoundBox2dTest, EmptyBoxAndCombine) {
    ZrBoundBox2d e;
    EXPECT_FALSE(e.IsValid());
    // With the minimum at plus and the maximum at minus infinity, the first Combine takes over the
    // other box's limits without a special case.
    EXPECT_EQ(e.minx, HUGE_VAL);
    EXPECT_EQ(e.maxx, -HUGE_VAL);

    ZrBoundBox2d b;
    b.Combine(ZrBoundBox2d(1, 2, 3, 4));
    EXPECT_EQ(b.minx, 1);
    EXPECT_EQ(b.maxy, 4);
    b.Combine(-1, 10);
    EXPECT_EQ(b.minx, -1);
    EXPECT_EQ(b.maxy, 10);
    EXPECT_EQ(b.miny, 3);

    ZrBoundBox2d pt;
    pt.Combine(5, 5);
    EXPECT_TRUE(pt.IsValid());  // a point box is valid
    EXPECT_EQ(pt.Area(), 0);
}

TEST(ZrBoundBox2dTest, ConstructorOrderAndStorageOrder) {
    ZrBoundBox2d b(0, 4, 0, 2);  // min x, max x, min y, max y
    // Storage puts max y before min y, while the constructor takes min y first. Code that reads a
    // box as four doubles depends on this order.
    const double* raw = &b.minx;
    EXPECT_EQ(raw[0], 0);  // min x
    EXPECT_EQ(raw[1], 4);  // max x
    EXPECT_EQ(raw[2], 2);  // max y
    EXPECT_EQ(raw[3], 0);  // min y
    ExpectPoint(b.GetTopRight(), 4, 2);
    ExpectPoint(b.GetTopLeft(), 0, 2);
    ExpectPoint(b.GetBottomRight(), 4, 0);
    ExpectPoint(b.Center(), 2, 1);
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.Height(), 2);

    // Bit 0 of the index picks the right half and bit 1 the upper half, so 2 is the upper left
    // quarter.
    struct Sub {
        int i;
        double minx, maxx, miny, maxy;
    } subs[] = {{0, 0, 2, 0, 1}, {1, 2, 4, 0, 1}, {2, 0, 2, 1, 2}, {3, 2, 4, 1, 2}};
    for (const auto& s : subs) {
        ZrBoundBox2d q = b.GetSubBox(s.i);
        EXPECT_EQ(q.minx, s.minx) << s.i;
        EXPECT_EQ(q.maxx, s.maxx) << s.i;
        EXPECT_EQ(q.miny, s.miny) << s.i;
        EXPECT_EQ(q.maxy, s.maxy) << s.i;
    }
}

TEST(ZrBoundBox2dTest, ContainOverlapAndDistance) {
    ZrTolerance t;
    ZrBoundBox2d b(0, 1, 0, 1);
    EXPECT_TRUE(b.Contain(AcGePoint2d(1 + 0.5e-8, 0.5), t));
    EXPECT_TRUE(b.Contain(AcGePoint2d(1 + 1e-8, 0.5), t));  // inclusive
    EXPECT_FALSE(b.Contain(AcGePoint2d(1 + 2e-8, 0.5), t));
    EXPECT_TRUE(b.Contain(ZrBoundBox2d(0.2, 0.8, -0.5e-8, 1), t));
    EXPECT_FALSE(b.Contain(ZrBoundBox2d(0.2, 1.1, 0, 1), t));

    ZrBoundBox2d out(9, 9, 9, 9);
    // The gap of 1e-9 lies within the tolerance, so the boxes count as touching, and the result
    // runs from 1 + 1e-9 back to 1. A width taken from it is negative.
    EXPECT_TRUE(b.Intersect(ZrBoundBox2d(1 + 1e-9, 2, 0, 1), out));
    EXPECT_GT(out.minx, out.maxx);  // slightly inverted
    EXPECT_NEAR(out.minx - out.maxx, 1e-9, 1e-15);
    ZrBoundBox2d untouched(9, 9, 9, 9);
    EXPECT_FALSE(b.Intersect(ZrBoundBox2d(3, 4, 0, 1), untouched));
    EXPECT_EQ(untouched.minx, 9);
    EXPECT_TRUE(b.Intersect(ZrBoundBox2d(0.5, 2, 0.5, 2), out));
    EXPECT_EQ(out.minx, 0.5);
    EXPECT_EQ(out.maxx, 1);

    EXPECT_EQ(b.Distance(ZrBoundBox2d(0.5, 3, 0.5, 3)), 0);
    EXPECT_DOUBLE_EQ(b.Distance(ZrBoundBox2d(4, 5, 0, 1)), 3);
    // The gaps are 4 - 1 = 3 in x and 5 - 1 = 4 in y, so the distance is 5.
    EXPECT_DOUBLE_EQ(b.Distance(ZrBoundBox2d(4, 5, 5, 6)), 5);
    EXPECT_DOUBLE_EQ(b.Distance(ZrBoundBox2d(-5, -3, -5, -4)), 5);

    ZrBoundBox2d g = b;
    g.Extend(1);
    EXPECT_EQ(g.minx, -1);
    EXPECT_EQ(g.maxy, 2);
    // The extended box spans -1 to 2 both ways; the shift by (1, -1) gives 0 to 3 in x and -2 to 1
    // in y.
    g.Offset(1, -1);
    EXPECT_EQ(g.minx, 0);
    EXPECT_EQ(g.maxy, 1);
    ZrBoundBox2d s = b * 3;
    EXPECT_EQ(s.maxx, 3);
}

TEST(ZrBoundBox2dTest, TransformCoversTheRotatedBox) {
    ZrBoundBox2d q(0, 2, 0, 1);
    q.transformBy(AcGeMatrix2d::rotation(kPi / 2));
    EXPECT_NEAR(q.minx, -1, 1e-15);
    EXPECT_NEAR(q.maxx, 0, 1e-15);
    EXPECT_NEAR(q.miny, 0, 1e-15);
    EXPECT_NEAR(q.maxy, 2, 1e-15);

    // A 45-degree turn: every corner of the rotated rectangle lies inside.
    ZrBoundBox2d r(0, 2, 0, 1);
    // The corners (0, 0) and (2, 1) land at x = 0.5 and about 1.21, but (2, 0) lands at about
    // 1.91. A box made from just the minimum and maximum corners would miss it.
    const AcGeMatrix2d m = AcGeMatrix2d::rotation(kPi / 4, AcGePoint2d(0.5, 0.5));
    r.transformBy(m);
    for (AcGePoint2d c : {AcGePoint2d(0, 0), AcGePoint2d(2, 0), AcGePoint2d(0, 1), AcGePoint2d(2, 1)})
        EXPECT_TRUE(r.Contain(c.Transform(m), ZrTolerance())) << c.x << "," << c.y;

    ZrBoundBox2d mirrored(1, 3, 1, 2);
    // Mirroring in the y axis swaps the roles of the limits: the old maximum 3 becomes the new
    // minimum -3.
    mirrored.transformBy(AcGeMatrix2d::mirroring(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(0, 1))));
    EXPECT_DOUBLE_EQ(mirrored.minx, -3);
    EXPECT_DOUBLE_EQ(mirrored.maxx, -1);

    ZrBoundBox2d empty;
    // Turning infinite corners would yield infinity minus infinity, which is not a number, so an
    // empty box has to come through unchanged.
    empty.transformBy(AcGeMatrix2d::rotation(1.0));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.minx, HUGE_VAL);
}

}  // namespace
