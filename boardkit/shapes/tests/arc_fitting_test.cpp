#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "geo_test_util.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrTolerance.h"

using namespace geo_test;

namespace {

using Points = std::vector<AcGePoint2d>;

constexpr double kRout = 0.0254;  // the tolerance the rout analyses pass

// count points on the circle from angle a0 to angle a1, both included.
Points ArcPoints(AcGePoint2d c, double r, double a0, double a1, int count) {
    Points p;
    for (int i = 0; i < count; ++i) {
        const double a = a0 + (a1 - a0) * i / (count - 1);
        p.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return p;
}

// Appends the points from a to b at about the given spacing, b included and
// a left out.
void AppendLine(Points& p, AcGePoint2d a, AcGePoint2d b, double step) {
    const int n = std::max(1, static_cast<int>(std::ceil(a.distanceTo(b) / step)));
    for (int i = 1; i <= n; ++i) p.push_back(a + (b - a) * (static_cast<double>(i) / n));
}

// Sets the global tolerance for one test and puts the old one back.
struct GlobalTolerance {
    explicit GlobalTolerance(ZrTolerance t) : saved(ZrGeoLib::g_tol) { ZrGeoLib::g_tol = t; }
    ~GlobalTolerance() { ZrGeoLib::g_tol = saved; }
    ZrTolerance saved;
};

double Sweep(const OptimizCircle& c) {
    return c.pointCount > 2 ? c.GetThetaAng() : 0.0;
}

// The checks every fit must pass: the pieces chain from the first point to
// the last, each one ends at the input point where the next one starts, no
// arc turns more than pi or is flatter than radius 1000, and every input
// point a piece covers lies near it (arcs within twice the tolerance, the
// doubled tolerance of short steps; straightened tiny arcs within three
// times).
::testing::AssertionResult ValidFit(const Points& P, const std::vector<OptimizCircle>& out, double x) {
    if (P.size() < 2) {
        if (out.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pieces from fewer than two points";
    }
    if (out.empty()) return ::testing::AssertionFailure() << "no pieces";
    if (out.front().firstIndex != 0 || !SamePoint(out.front().GetStartPoint(), P[0]))
        return ::testing::AssertionFailure() << "the first piece does not start at the first point";
    for (size_t k = 0; k < out.size(); ++k) {
        const OptimizCircle& c = out[k];
        const size_t first = static_cast<size_t>(c.firstIndex);
        const size_t last = k + 1 < out.size() ? static_cast<size_t>(out[k + 1].firstIndex) : P.size() - 1;
        if (last <= first || last >= P.size()) return ::testing::AssertionFailure() << "piece " << k << " is empty";
        if (!SamePoint(c.GetEndPoint(), P[last]))
            return ::testing::AssertionFailure() << "piece " << k << " does not end at point " << last;
        if (k > 0 && !SamePoint(c.GetStartPoint(), out[k - 1].GetEndPoint()))
            return ::testing::AssertionFailure() << "piece " << k << " does not start where the previous ends";
        if (c.IsCircle()) return ::testing::AssertionFailure() << "piece " << k << " is a full circle";
        if (c.pointCount > 2) {
            if (c.pointCount != static_cast<int>(last - first + 1))
                return ::testing::AssertionFailure() << "arc " << k << " has pointCount " << c.pointCount;
            if (Sweep(c) > kPi) return ::testing::AssertionFailure() << "arc " << k << " sweeps " << Sweep(c);
            const double r = c.GetRadius();
            if (r > 1000) return ::testing::AssertionFailure() << "arc " << k << " has radius " << r;
            for (size_t i = first; i <= last; ++i)
                if (std::fabs(P[i].distanceTo(c.GetCenterPoint()) - r) > 2 * x + 1e-9)
                    return ::testing::AssertionFailure() << "point " << i << " is off arc " << k;
        } else if (c.pointCount == 2) {
            const AcGeLineSeg2d seg(c.GetStartPoint(), c.GetEndPoint());
            for (size_t i = first; i <= last; ++i)
                if (seg.distanceTo(P[i]) > 3 * x)
                    return ::testing::AssertionFailure() << "point " << i << " is off line " << k;
        } else {
            return ::testing::AssertionFailure() << "piece " << k << " has pointCount " << c.pointCount;
        }
    }
    return ::testing::AssertionSuccess();
}

// Fits the open list P and checks the fit and its pieces, given as
// (pointCount, firstIndex) pairs.
void ExpectPieces(const Points& P, double x, const std::vector<std::pair<int, int>>& pieces) {
    std::vector<OptimizCircle> out;
    ArcFitting(P, out, x, false);
    EXPECT_TRUE(ValidFit(P, out, x));
    ASSERT_EQ(out.size(), pieces.size());
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].pointCount, pieces[k].first) << "piece " << k;
        EXPECT_EQ(out[k].firstIndex, pieces[k].second) << "piece " << k;
    }
}

int ArcCount(const std::vector<OptimizCircle>& out) {
    int n = 0;
    for (const OptimizCircle& c : out) n += c.pointCount > 2;
    return n;
}

// ---- ArcFitting ----

TEST(ArcFittingTest, FewPointsGiveStraightSteps) {
    struct Case {
        std::string name;
        Points points;
        bool closed;
        Points ends;  // start of the first piece, then the end of each piece
    };
    const std::vector<Case> cases = {
        {"empty", {}, false, {}},
        {"empty closed", {}, true, {}},
        {"one point closed", {{1, 1}}, true, {}},
        {"two points", {{0, 0}, {1, 0}}, false, {{0, 0}, {1, 0}}},
        // Closing makes three points; going there and back carries no arc.
        {"two points closed", {{0, 0}, {1, 0}}, true, {{0, 0}, {1, 0}, {0, 0}}},
        // A straight run is not merged: one piece per step.
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"repeated point", {{0, 0}, {0, 0}, {1, 0}}, false, {{0, 0}, {0, 0}, {1, 0}}},
        {"square closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OptimizCircle> out;
        ArcFitting(c.points, out, kRout, c.closed);
        ASSERT_EQ(out.size() + (c.ends.empty() ? 0 : 1), c.ends.size());
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_EQ(out[k].pointCount, 2);
            EXPECT_EQ(out[k].firstIndex, static_cast<int>(k));
            EXPECT_TRUE(SamePoint(out[k].GetStartPoint(), c.ends[k]));
            EXPECT_TRUE(SamePoint(out[k].GetEndPoint(), c.ends[k + 1]));
        }
    }
}

TEST(ArcFittingTest, QuarterCircleIsOneArc) {
    struct Case {
        std::string name;
        AcGePoint2d centre;
        bool ccw;
        int count;
        ZrTolerance tol;
    };
    const ZrTolerance engine;                       // the engine's defaults
    const ZrTolerance job(2.54e-4, 1e-5, 0.00254);  // what every job sets
    const std::vector<Case> cases = {
        {"ccw at the origin", {0, 0}, true, 16, engine},
        {"cw at the origin", {0, 0}, false, 16, engine},
        {"ccw far away", {123.4, -56.7}, true, 16, engine},
        {"cw with the job tolerance", {-8, 3}, false, 16, job},
        {"odd count", {0, 0}, true, 17, engine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalTolerance guard(c.tol);
        // Radius 10, steps of about 1 mm.
        const Points P =
            c.ccw ? ArcPoints(c.centre, 10, 0, kPi / 2, c.count) : ArcPoints(c.centre, 10, kPi, kPi / 2, c.count);
        std::vector<OptimizCircle> out;
        ArcFitting(P, out, kRout, false);
        EXPECT_TRUE(ValidFit(P, out, kRout));
        ASSERT_EQ(out.size(), 1u);
        const OptimizCircle& arc = out[0];
        EXPECT_EQ(arc.pointCount, c.count);
        EXPECT_EQ(arc.firstIndex, 0);
        EXPECT_TRUE(SamePoint(arc.GetStartPoint(), P.front()));
        EXPECT_TRUE(SamePoint(arc.GetEndPoint(), P.back()));
        EXPECT_EQ(arc.IsCCW(), c.ccw);
        EXPECT_FALSE(arc.IsCircle());
        // The last circle tried passes through the first point, the middle
        // and the last point. With an even count the middle is the midpoint
        // of the two middle points, which lies inside the circle by the
        // sagitta of one step (0.0137 here): the centre moves out by 0.047.
        if (c.count % 2 == 1) {
            EXPECT_LE(arc.GetCenterPoint().distanceTo(c.centre), 1e-9);
            EXPECT_NEAR(arc.GetThetaAng(), kPi / 2, 1e-9);
        } else {
            EXPECT_LE(arc.GetCenterPoint().distanceTo(c.centre), 2 * kRout);
            EXPECT_NEAR(arc.GetThetaAng(), kPi / 2, 0.01);
        }
    }
}

TEST(ArcFittingTest, RadiusLimitAndCollinearCandidates) {
    // Three points 1 mm apart whose middle point is lifted to put them on a
    // circle of the given radius; 0 lifts nothing (exactly collinear).
    struct Case {
        double radius;
        bool arc;
    };
    for (const Case& c : {Case{900, true}, Case{999, true}, Case{1001, false}, Case{5000, false}, Case{0, false}}) {
        SCOPED_TRACE(c.radius);
        const double h = c.radius > 0 ? c.radius - std::sqrt(c.radius * c.radius - 1) : 0.0;
        const Points P = {{0, 0}, {1, h}, {2, 0}};
        std::vector<OptimizCircle> out;
        ArcFitting(P, out, kRout, false);
        EXPECT_TRUE(ValidFit(P, out, kRout));
        if (c.arc) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].pointCount, 3);
            EXPECT_NEAR(out[0].GetRadius(), c.radius, 1e-3 * c.radius);
            EXPECT_FALSE(out[0].IsCCW());
        } else {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0].pointCount, 2);
            EXPECT_EQ(out[1].firstIndex, 1);
        }
    }
}

TEST(ArcFittingTest, NoPieceTurnsMoreThanHalfACircle) {
    // Three quarters of a circle in 37 points: the growing stops before the
    // sweep passes pi, so the rest becomes a second arc.
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        const Points P = ccw ? ArcPoints({5, 5}, 10, 0, 1.5 * kPi, 37) : ArcPoints({5, 5}, 10, 0, -1.5 * kPi, 37);
        std::vector<OptimizCircle> out;
        ArcFitting(P, out, kRout, false);
        EXPECT_TRUE(ValidFit(P, out, kRout));
        EXPECT_EQ(ArcCount(out), 2);
        for (const OptimizCircle& c : out) {
            if (c.pointCount <= 2) continue;
            EXPECT_EQ(c.IsCCW(), ccw);
            EXPECT_NEAR(c.GetRadius(), 10, kRout);
        }
    }

    // A tiny circle (radius 0.06) sampled at 0, 150 and 300 degrees: every
    // point and chord midpoint is within the doubled tolerance, so the arc
    // grows in one step to 300 degrees. It is dropped for a single straight
    // step, and the rest is a straight step too.
    ExpectPieces(ArcPoints({0, 0}, 0.06, 0, 5 * kPi / 3, 3), kRout, {{2, 0}, {2, 1}});
}

TEST(ArcFittingTest, TinyAndFlatArcsBecomeOneStraightPiece) {
    // Both arcs fit their three points, but one's chord (0.035) is below
    // twice the tolerance and the other's chord is below 1e-5 of its radius
    // (100 times the engine's angle tolerance): each is kept as one straight
    // piece from the first to the last point.
    struct Case {
        std::string name;
        double radius;
        double sweep;
        double tolerance;
    };
    for (const Case& c : {Case{"tiny", 0.02, 2 * kPi / 3, kRout}, Case{"flat", 500, 5e-6, 1e-4}}) {
        SCOPED_TRACE(c.name);
        ExpectPieces(ArcPoints({1, 1}, c.radius, 0.3, 0.3 + c.sweep, 3), c.tolerance, {{2, 0}});
    }
}

TEST(ArcFittingTest, ClosedFitsTheClosingStep) {
    // A full circle of 64 points, the first one not repeated.
    Points open = ArcPoints({2, -3}, 5, 0, 2 * kPi, 65);
    open.pop_back();
    std::vector<OptimizCircle> out;
    ArcFitting(open, out, kRout, true);
    Points closed = open;
    closed.push_back(open.front());
    EXPECT_TRUE(ValidFit(closed, out, kRout));
    EXPECT_TRUE(SamePoint(out.back().GetEndPoint(), open.front()));
    EXPECT_EQ(ArcCount(out), static_cast<int>(out.size()));
    EXPECT_LE(out.size(), 3u);

    // A list that already ends at its first point is not extended.
    std::vector<OptimizCircle> again;
    ArcFitting(closed, again, kRout, true);
    ASSERT_EQ(again.size(), out.size());
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(again[k].firstIndex, out[k].firstIndex);
        EXPECT_EQ(again[k].pointCount, out[k].pointCount);
    }

    // Without the flag the last step stays open.
    std::vector<OptimizCircle> unclosed;
    ArcFitting(open, unclosed, kRout, false);
    EXPECT_TRUE(ValidFit(open, unclosed, kRout));
    EXPECT_TRUE(SamePoint(unclosed.back().GetEndPoint(), open.back()));
}

TEST(ArcFittingTest, ShortStepsDoubleTheTolerance) {
    // Eleven points on a circle of radius 20; point 8 is pushed outwards by
    // 1.5 times the tolerance. While every step is at most 0.8 mm the
    // doubled tolerance keeps one arc; once a step is longer, even one well
    // before that point, the arc ends before point 10.
    struct Case {
        std::string name;
        double step;
        int longStep;  // index of the point reached by a 0.9 mm step, or -1
        bool oneArc;
    };
    const std::vector<Case> cases = {
        {"short steps", 0.7, -1, true},
        {"long steps", 1.0, -1, false},
        {"one long step early", 0.7, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Points P;
        double angle = 0;
        for (int i = 0; i < 11; ++i) {
            if (i > 0) angle += (i == c.longStep ? 0.9 : c.step) / 20;
            P.emplace_back(20 * std::cos(angle), 20 * std::sin(angle));
        }
        P[8] = P[8] * (1 + 1.5 * kRout / 20);
        std::vector<OptimizCircle> out;
        ArcFitting(P, out, kRout, false);
        EXPECT_TRUE(ValidFit(P, out, kRout));
        ASSERT_FALSE(out.empty());
        EXPECT_GT(out[0].pointCount, 2);
        EXPECT_EQ(out.size() == 1, c.oneArc);
    }
}

TEST(ArcFittingTest, StepBackEndsTheArc) {
    // Six points turning 0.1 rad each on a circle of radius 10, then one
    // point stepping back to 0.45 rad. Every point lies on the circle, but
    // the arc to it would be shorter than the one accepted: the arc ends
    // at point 5 and the step back is a straight piece.
    Points P = ArcPoints({0, 0}, 10, 0, 0.5, 6);
    P.emplace_back(10 * std::cos(0.45), 10 * std::sin(0.45));
    ExpectPieces(P, kRout, {{6, 0}, {2, 5}});
}

TEST(ArcFittingTest, MiddlePointDirectionUsesATenthOfTheAngleTolerance) {
    // Three points turning clockwise by 2 * 5e-4 rad on a circle of radius
    // 100. With an angle tolerance of 1e-3 the middle point falls inside the
    // widened counter-clockwise range; the fitting must still read the short
    // clockwise arc (which, being this flat, is then kept as one straight
    // piece over the three points) and not the near whole turn the other way
    // (which would be dropped for two straight steps).
    GlobalTolerance guard(ZrTolerance(1e-8, 1e-3, 0.00254));
    const Points P = ArcPoints({0, 0}, 100, 0, -1e-3, 3);
    std::vector<OptimizCircle> out;
    ArcFitting(P, out, kRout, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].pointCount, 2);
    EXPECT_TRUE(SamePoint(out[0].GetEndPoint(), P[2]));
    EXPECT_TRUE(ValidFit(P, out, kRout));
}

TEST(ArcFittingTest, RoundedRectangleBecomesLinesAndCornerArcs) {
    // A 20 x 10 outline with corners of radius 2, sides sampled every
    // 0.5 mm and each corner in 9 points; closed.
    const double r = 2;
    const AcGePoint2d centres[4] = {{8, -3}, {8, 3}, {-8, 3}, {-8, -3}};
    Points P;
    for (int k = 0; k < 4; ++k) {
        const Points corner = ArcPoints(centres[k], r, (k - 1) * kPi / 2, k * kPi / 2, 9);
        if (!P.empty()) AppendLine(P, P.back(), corner.front(), 0.5);
        P.insert(P.end(), P.empty() ? corner.begin() : corner.begin() + 1, corner.end());
    }
    AppendLine(P, P.back(), P.front(), 0.5);
    P.pop_back();  // closing is the flag's work

    std::vector<OptimizCircle> out;
    ArcFitting(P, out, kRout, true);
    Points closed = P;
    closed.push_back(P.front());
    EXPECT_TRUE(ValidFit(closed, out, kRout));
    // The straight sides stay one piece per step; each corner becomes one
    // arc, which may take in a side point at either end (those lie within
    // the doubled tolerance of short steps), so its centre and radius
    // move by up to about 0.1.
    EXPECT_EQ(ArcCount(out), 4);
    for (int k = 0; k < 4; ++k) {
        const double a = (k - 0.5) * kPi / 2;
        const AcGePoint2d mid(centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a));
        bool covered = false;
        for (size_t j = 0; j < out.size(); ++j) {
            const OptimizCircle& c = out[j];
            if (c.pointCount <= 2 || c.GetCenterPoint().distanceTo(centres[k]) > 0.15) continue;
            EXPECT_NEAR(c.GetRadius(), r, 0.15);
            const size_t last = j + 1 < out.size() ? out[j + 1].firstIndex : closed.size() - 1;
            for (size_t i = c.firstIndex; i <= last; ++i) covered = covered || SamePoint(closed[i], mid);
        }
        EXPECT_TRUE(covered) << "corner " << k;
    }
}

TEST(ArcFittingTest, NonEmptyOutContinuesFromItsLastPiece) {
    std::vector<OptimizCircle> out(1);
    out[0].SetEndPoint(AcGePoint2d(4, 0));
    ArcFitting({{5, 0}, {6, 0}, {7, 0}}, out, kRout, false);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(PointNear(out[1].GetStartPoint(), 4, 0));
    EXPECT_TRUE(PointNear(out[1].GetEndPoint(), 6, 0));
    EXPECT_TRUE(PointNear(out[2].GetEndPoint(), 7, 0));
}

TEST(OptimizCircleTest, DefaultsAndCopies) {
    OptimizCircle c;
    EXPECT_EQ(c.pointCount, 0);
    EXPECT_EQ(c.firstIndex, 0);
    EXPECT_TRUE(c.IsCCW());
    EXPECT_FALSE(c.IsCircle());
    c.SetCenterPoint(AcGePoint2d(1, 2));
    c.pointCount = 7;
    c.firstIndex = 3;
    c.SetCCW(false);
    OptimizCircle d(c);
    OptimizCircle e;
    e = c;
    for (const OptimizCircle* x : {&d, &e}) {
        EXPECT_EQ(x->pointCount, 7);
        EXPECT_EQ(x->firstIndex, 3);
        EXPECT_FALSE(x->IsCCW());
        EXPECT_TRUE(PointNear(x->GetCenterPoint(), 1, 2));
    }
}

// ---- loopOptimize1 ----

TEST(LoopOptimize1Test, RunsBecomeProjectedLines) {
    struct Case {
        std::string name;
        Points in;
        Points expected;
    };
    const std::vector<Case> cases = {
        // One run; its end is (4, 0) projected onto the line from (0, 0)
        // through the centre of the run's box, (2.5, 0.0005).
        {"wobbly line",
         {{0, 0}, {1, 0.001}, {2, 0}, {3, 0.001}, {4, 0}},
         {{0, 0}, AcGePoint2d(2.5, 0.0005) * (4 * 2.5 / (2.5 * 2.5 + 0.0005 * 0.0005))}},
        {"corner", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}, {{0, 0}, {3, 0}, {3, 3}}},
        // The last point ends no run and is passed through.
        {"last point left over", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {{0, 0}, {2, 0}, {2, 1}}},
        // Going back over the start leaves the run's box centred on the start:
        // no direction to project onto, so the run ends and no point moves.
        {"turning back", {{0, 0}, {1, 0}, {-1, 0}}, {{0, 0}, {1, 0}, {-1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Points out = {{9, 9}};  // kept: the result is appended
        loopOptimize1(c.in, out, 0.01);
        ASSERT_EQ(out.size(), c.expected.size() + 1);
        EXPECT_TRUE(PointNear(out[0], 9, 9));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_TRUE(SamePoint(out[i + 1], c.expected[i], 1e-9));
    }
}

TEST(LoopOptimize1Test, FewerThanThreePointsAreCopied) {
    for (const Points& in : {Points{}, Points{{1, 2}}, Points{{1, 2}, {3, 4}}}) {
        Points out = {{9, 9}, {8, 8}, {7, 7}};
        loopOptimize1(in, out, 0.01);
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i) EXPECT_TRUE(SamePoint(out[i], in[i], 0));
    }
}

TEST(LoopOptimize1Test, EveryInputPointStaysNearTheChain) {
    // A sampled circle of radius 10: the runs must follow it within the
    // tolerance, with far fewer points.
    const Points in = ArcPoints({0, 0}, 10, 0, 2 * kPi, 400);
    Points out;
    loopOptimize1(in, out, 0.01);
    EXPECT_LT(out.size(), in.size() / 4);
    for (const AcGePoint2d& p : in) {
        double best = 1e9;
        for (size_t i = 1; i < out.size(); ++i) best = std::min(best, AcGeLineSeg2d(out[i - 1], out[i]).distanceTo(p));
        EXPECT_LE(best, 0.01 + 1e-9);
    }
}

// ---- loopOptimize ----

TEST(LoopOptimizeTest, KeepsCornersAndDropsSidePoints) {
    struct Case {
        std::string name;
        Points in;
        Points expected;
    };
    const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Case> cases = {
        {"triangle is copied", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
        {"square", square, square},
        {"square with side midpoints",
         {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}},
         square},
        {"bump within 0.0127", {{0, 0}, {0.5, 0.01}, {1, 0}, {1, 1}, {0, 1}}, square},
        {"bump beyond 0.0127",
         {{0, 0}, {0.5, 0.02}, {1, 0}, {1, 1}, {0, 1}},
         {{0, 0}, {0.5, 0.02}, {1, 0}, {1, 1}, {0, 1}}},
        // The first point is always kept, even in the middle of a side.
        {"starting mid-side", {{0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Points out = {{9, 9}};  // replaced
        loopOptimize(c.in, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SamePoint(out[i], c.expected[i], 0));
    }
}

TEST(LoopOptimizeTest, DroppedPointsStayNearTheKeptLoop) {
    // A half disc of radius 100: its arc in 1 mm steps, then the diameter.
    // Each local step looks straight; the accumulated bend must still keep
    // points along the arc.
    Points in = ArcPoints({0, 0}, 100, 0, kPi, 315);
    AppendLine(in, in.back(), in.front(), 1.0);
    in.pop_back();
    Points out;
    loopOptimize(in, out);
    EXPECT_LT(out.size(), in.size() / 2);
    EXPECT_GT(out.size(), 20u);
    for (const AcGePoint2d& p : in) {
        double best = 1e9;
        for (size_t i = 0; i < out.size(); ++i)
            best = std::min(best, AcGeLineSeg2d(out[i], out[(i + 1) % out.size()]).distanceTo(p));
        EXPECT_LT(best, 0.0127);
    }
}

// ---- proximity ----

TEST(PointDistanceLoopTest, EdgesOfTheClosedPolygon) {
    const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Points tiny = {{0, 0}, {0.005, 0}, {0.005, 0.005}, {0, 0.005}};
    struct Case {
        std::string name;
        Points polygon;
        AcGePoint2d p;
        double d;
        bool near;
    };
    const std::vector<Case> cases = {
        {"below the first edge", square, {5, -0.5}, 1, true},
        {"exactly d away", square, {5, -1}, 1, false},
        {"near the closing edge", square, {-0.5, 5}, 1, true},
        {"inside, far from edges", square, {5, 5}, 1, false},
        {"beyond a corner", square, {10.6, 10.6}, 1, true},
        {"only edges below 0.01", tiny, {0.0025, 0.0025}, 1, false},
        {"a doubled corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, {10.5, 5}, 1, true},
        {"one point", {{0, 0}}, {0, 0}, 1, false},
        {"empty", {}, {0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointDistanceLoop(c.p, c.polygon, c.d), c.near);
    }
}

TEST(PointDistanceLoopEdgeTest, StraightAndArcEdges) {
    Owned<ZrGeoLoop> circle(CircleToLoop(AcGePoint2d(0, 0), 5, true));
    Owned<ZrGeoLoop> square(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    struct Case {
        std::string name;
        ZrGeoLoop* loop;
        AcGePoint2d p;
        double d;
        bool near;
    };
    const std::vector<Case> cases = {
        {"outside the circle", circle.get(), {5.5, 0}, 1, true},
        // Near the top of an arc edge whose end points are far below.
        {"at the bulge of an arc", circle.get(), {0, 5.5}, 1, true},
        {"exactly d away", circle.get(), {0, -6}, 1, false},
        {"at the centre", circle.get(), {0, 0}, 1, false},
        {"near the closing edge", square.get(), {-0.5, 5}, 1, true},
        {"inside the square", square.get(), {5, 5}, 1, false},
        {"no loop", nullptr, {0, 0}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointDistanceLoopEdge(c.p, c.loop, c.d), c.near);
    }
    Owned<ZrGeoLoop> empty(ZrGeoLoop::Create());
    EXPECT_FALSE(PointDistanceLoopEdge(AcGePoint2d(0, 0), empty.get(), 100));
}

}  // namespace
