/*
 * Pins down the numeric rules that the geometry code rests on: tolerances, tolerant comparison,
 * angle folding, rounding, powers, unit conversion, arc subdivision and fast sine and cosine. The
 * tolerant checks build their own ZrTolerance with literal or default values, so their results
 * don't hang on the global one. The first test does read the global and expects its startup
 * values, so code that changes it in the same process must restore it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ZrMath.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using pellora_test::kPi;

TEST(ZrToleranceTest, DefaultsAndGlobalAreStaticallyValid) {
    ZrTolerance t;
    EXPECT_EQ(t.EqualPoint(), 1e-8);
    EXPECT_EQ(t.EqualVector(), 1e-7);
    EXPECT_EQ(t.ArcTol(), 0.00254);
    EXPECT_EQ(ZrGeoLib::g_tol.EqualPoint(), 1e-8);
    EXPECT_EQ(ZrGeoLib::g_tol.EqualVector(), 1e-7);
    EXPECT_EQ(ZrGeoLib::g_tol.ArcTol(), 0.00254);

    // Squares each field on its own: 0.00254 becomes 6.4516e-6.
    ZrTolerance sq = ZrTolerance::GetSquareTol(t);
    EXPECT_DOUBLE_EQ(sq.EqualPoint(), 1e-16);
    EXPECT_DOUBLE_EQ(sq.EqualVector(), 1e-14);
    EXPECT_DOUBLE_EQ(sq.ArcTol(), 6.4516e-6);

    t.SetEqualVector(-1);  // no validation; other fields untouched
    EXPECT_EQ(t.EqualVector(), -1);
    EXPECT_EQ(t.EqualPoint(), 1e-8);
}

// One operand is 0 in the edge cases, so the difference is exactly 1e-8 or 2e-8, with no rounding
// to blur the inclusive limit.
TEST(ZrMathTest, CompareIsInclusiveAtTheTolerance) {
    struct Case {
        double a, b;
        COMPAREVAL expect;
    } cases[] = {
        {0, 1e-8, COMPARE_EQUAL},  {1e-8, 0, COMPARE_EQUAL}, {0, 2e-8, COMPARE_LESS},
        {2e-8, 0, COMPARE_GREATER}, {5, 5, COMPARE_EQUAL},
    };
    ZrTolerance t;
    for (const auto& c : cases) EXPECT_EQ(ZrMath::Compare(c.a, c.b, t), c.expect) << c.a << " vs " << c.b;

    EXPECT_TRUE(ZrMath::Compare(0, 2e-8, COMPARE_LESS_EQUAL, t));
    EXPECT_FALSE(ZrMath::Compare(0, 2e-8, COMPARE_GREATER_EQUAL, t));
    // Values within the tolerance count as equal, so both inclusive relations hold and strict less
    // fails, although 0 is below 1e-8.
    EXPECT_TRUE(ZrMath::Compare(0, 1e-8, COMPARE_GREATER_EQUAL, t));
    EXPECT_TRUE(ZrMath::Compare(0, 1e-8, COMPARE_LESS_EQUAL, t));
    EXPECT_FALSE(ZrMath::Compare(0, 1e-8, COMPARE_LESS, t));

    // Only EqualPoint is consulted.
    ZrTolerance wide(0.5, 1e-12, 0);
    // The gap of 0.4 fits in 0.5 but not in 1e-12 or 0, so consulting another field would give
    // COMPARE_LESS.
    EXPECT_EQ(ZrMath::Compare(1.0, 1.4, wide), COMPARE_EQUAL);
}

TEST(ZrMathTest, IsValueBetweenAcceptsEitherOrder) {
    ZrTolerance t;
    EXPECT_TRUE(ZrMath::IsValueBetween(5, 10, 0, t));
    EXPECT_TRUE(ZrMath::IsValueBetween(-1e-8, 0, 10, t));
    EXPECT_FALSE(ZrMath::IsValueBetween(-2e-8, 0, 10, t));
    EXPECT_TRUE(ZrMath::IsValueBetween(10 + 1e-8, 10, 0, t));
    EXPECT_FALSE(ZrMath::IsValueBetween(11, 10, 0, t));
}

TEST(ZrMathTest, AngleFolding) {
    EXPECT_NEAR(ZrMath::CorrectAngle(-kPi / 2), 3 * kPi / 2, 1e-15);
    EXPECT_EQ(ZrMath::CorrectAngle(0), 0);
    EXPECT_NEAR(ZrMath::CorrectAngle(2 * kPi), 2 * kPi, 1e-15);  // upper end stays
    EXPECT_NEAR(ZrMath::CorrectAngle(5 * kPi), kPi, 1e-14);
    EXPECT_NEAR(ZrMath::CorrectAngleU(-3 * kPi / 2), kPi / 2, 1e-15);
    // The raw difference is 2pi - 0.2; the short way across zero is 0.2, whichever angle comes
    // first.
    EXPECT_NEAR(ZrMath::GetAngleDifferenceU(0.1, 2 * kPi - 0.1), 0.2, 1e-14);
    EXPECT_NEAR(ZrMath::GetAngleDifferenceU(2 * kPi - 0.1, 0.1), 0.2, 1e-14);
}

TEST(ZrMathTest, IsAngleBetweenBothDirectionsAndEnds) {
    ZrTolerance t;
    // True runs from start to end with increasing angle, here 3pi/2 through 0 to pi/2; false takes
    // the other way, through pi.
    EXPECT_TRUE(ZrMath::IsAngleBetween(0, 3 * kPi / 2, kPi / 2, true, t));
    EXPECT_FALSE(ZrMath::IsAngleBetween(0, 3 * kPi / 2, kPi / 2, false, t));
    EXPECT_TRUE(ZrMath::IsAngleBetween(kPi, 3 * kPi / 2, kPi / 2, false, t));
    EXPECT_FALSE(ZrMath::IsAngleBetween(kPi, 3 * kPi / 2, kPi / 2, true, t));
    // 5e-8 beyond an end is within EqualVector 1e-7; 2e-7 is not.
    EXPECT_TRUE(ZrMath::IsAngleBetween(kPi / 2 + 5e-8, 0, kPi / 2, true, t));
    // Just below zero folds to just below 2pi, so the tolerance at the start has to work across
    // the wrap.
    EXPECT_TRUE(ZrMath::IsAngleBetween(-5e-8, 0, kPi / 2, true, t));
    EXPECT_FALSE(ZrMath::IsAngleBetween(kPi / 2 + 2e-7, 0, kPi / 2, true, t));
    EXPECT_FALSE(ZrMath::IsAngleBetween(-2e-7, 0, kPi / 2, true, t));
    // Angles outside [0, 2pi] are folded.
    EXPECT_TRUE(ZrMath::IsAngleBetween(kPi / 4 + 4 * kPi, 0, kPi / 2, true, t));
    EXPECT_TRUE(ZrMath::IsAngleBetween(-kPi / 4, 7 * kPi / 4 - 0.1, 0.1, true, t));
}

// The negative halves rule out floor(x + 0.5), which would turn -2.5 into -2; 2.5 rules out
// rounding to even.
TEST(ZrMathTest, RoundHalvesAwayFromZero) {
    struct Case {
        double x;
        int expect;
    } cases[] = {{-2.5, -3}, {0.5, 1}, {-0.4, 0}, {2.5, 3}, {0.49, 0}, {-0.5, -1}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ZrMath::Round(c.x), c.expect) << c.x;
}

TEST(ZrMathTest, PowMapsDomainErrorsToZero) {
    // A negative base with a fractional exponent has no real result for the library, so this gives
    // 0, not the cube root -2.
    EXPECT_EQ(ZrMath::Pow(-8.0, 1.0 / 3.0), 0.0);
    EXPECT_DOUBLE_EQ(ZrMath::Pow(2.0, 10.0), 1024.0);
    EXPECT_EQ(ZrMath::Pow(10.0, 400.0), 0.0);  // range error
    AcGePoint2d p = ZrMath::Pow(AcGePoint2d(2, 3), 2.0);
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.y, 9);
}

TEST(ZrMathTest, UnitConversions) {
    EXPECT_DOUBLE_EQ(ZrMath::Rad2Deg(kPi), 180.0);
    EXPECT_DOUBLE_EQ(ZrMath::Deg2Rad(90.0), kPi / 2);
    EXPECT_DOUBLE_EQ(ZrMath::Rad2Gra(kPi), 200.0);
    EXPECT_DOUBLE_EQ(ZrMath::Gra2Rad(100.0), kPi / 2);
}

// The expected counts fit a step of acos(1 - tolerance / radius), truncated, plus two: radius 1
// gives about 0.0713, a full turn holds 88.1 steps, hence 90. A radius below the tolerance gets
// the minimum of 2.
TEST(ZrMathTest, ArcBreakCount) {
    struct Case {
        double radius, sweep;
        int expect;
    } cases[] = {{1, 2 * kPi, 90}, {10, kPi / 2, 71}, {0.5, kPi, 33}, {0.001, kPi, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ZrMath::GetArcBreakCount(c.radius, c.sweep, 0.00254), c.expect) << c.radius << " " << c.sweep;
    // Degenerate input a caller never passes still gives at least 2, no overflow.
    EXPECT_GE(ZrMath::GetArcBreakCount(1, kPi, 0), 2);
    EXPECT_GE(ZrMath::GetArcBreakCount(0, kPi, 0.00254), 2);
    EXPECT_GE(ZrMath::GetArcBreakCount(-1, kPi, 0.00254), 2);
    // The ratio is too small to change 1 in a double, so a step derived from it would be zero and
    // the count unbounded before conversion to int.
    EXPECT_GE(ZrMath::GetArcBreakCount(1e9, 2 * kPi, 1e-300), 2);
}

// About 146,000 samples over some 318 turns; the step shares no simple ratio with the period, so
// they fall at ever different phases.
TEST(ZrMathTest, FastSinAndCosFollowTheLibraryOverASweep) {
    double worst = 0;
    for (double a = -1000; a <= 1000; a += 0.0137) {
        worst = std::max(worst, std::fabs(ZrMath::FastSin(a) - std::sin(a)));
        worst = std::max(worst, std::fabs(ZrMath::FastCos(a) - std::cos(a)));
    }
    EXPECT_LT(worst, 3.1e-7);
    // Quarter turns are held to 1e-15, far tighter than the 3.1e-7 allowed in the sweep.
    EXPECT_NEAR(ZrMath::FastSin(kPi / 2), 1.0, 1e-15);
    EXPECT_NEAR(ZrMath::FastCos(-kPi), -1.0, 1e-15);
    EXPECT_NEAR(ZrMath::FastSin(1000.0), std::sin(1000.0), 3.1e-7);
    EXPECT_EQ(ZrMath::FastSin(0.0), 0.0);
}

}  // namespace
