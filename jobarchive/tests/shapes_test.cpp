/*
 * Checks the geometry of the symbol builders by making a symbol, probing it and comparing the
 * result with figures worked out by hand. Tests hand the new symbol to SymbolPtr, which releases
 * it at the end of its scope, and then look at outline vertices, covered points or total area
 * through the helper functions. Area rests on SignedArea, whose sign also shows which way a loop
 * runs. Ring sizes are full widths or diameters around the origin, so a round hole of size 1 ends
 * at radius 0.5. Angles given to the builders are in radians.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/testsupport/TestMath.h"
#include "jobarchive/OdbSymbolShapes.h"

namespace {

using pellora_test::kPi;

// Takes over one reference to the symbol and gives it back in the destructor. p must not be null,
// because neither the destructor nor the arrow operator checks it.
struct SymbolPtr {
    ZrSymbolDiy* p;
    explicit SymbolPtr(ZrSymbolDiy* s) : p(s) {}
    ~SymbolPtr() { p->Release(); }
    ZrSymbolDiy* operator->() const { return p; }
};

struct V {
    double x, y;
    bool arc, ccw;
};

// Follows GetNextVertex until it gives null and keeps the loop's own order, which the chamfer
// check compares index by index.
std::vector<V> Vertices(ZrGeoLoop* loop) {
    std::vector<V> out;
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v))
        out.push_back({v->GetPosition().x, v->GetPosition().y, v->IsArc(), v->IsCCW()});
    return out;
}

// Signed area of the flattened loop: positive when counter-clockwise.
double SignedArea(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> pts;
    loop->ToBuffer(0.001, pts);
    double a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const AcGePoint2d& p = pts[i];
        // The modulo joins the last point to the first and so closes the polygon. If the buffer
        // already repeats its first point at the end, that extra pair adds zero.
        const AcGePoint2d& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// The surfaces count as a union, so one that contains the point is enough. A symbol without
// surfaces covers nothing.
bool Covers(ZrSymbolDiy* symbol, double x, double y) {
    for (ZrGeoSurface* s : symbol->GetSurfaceVec())
        if (s->IsPointIn(AcGePoint2d(x, y))) return true;
    return false;
}

// Outline areas minus hole areas, arcs flattened finely.
double Area(ZrSymbolDiy* symbol) {
    // The absolute value makes the result independent of loop direction: donut outlines run
    // counter-clockwise, rounded rectangles clockwise. A round donut of 2 and 1 gives about 3.142
    // - 0.785 = 2.356. Overlapping surfaces would be counted twice.
    double a = 0;
    for (ZrGeoSurface* s : symbol->GetSurfaceVec())
        for (ZrGeoLoop* l = s->GetOutline(); l; l = s->GetNextLoop(l))
            a += (l == s->GetOutline() ? 1 : -1) * std::fabs(SignedArea(l));
    return a;
}

TEST(OdbShapes, DonutsHaveACounterClockwiseOutlineAndAClockwiseHole) {
    SymbolPtr donut(CreateSymbolDonutR(2.0, 1.0));
    ASSERT_EQ(donut->GetSurfaceVec().size(), 1u);
    ZrGeoSurface* s = donut->GetSurfaceVec()[0];
    ASSERT_EQ(s->GetLoopCount(), 2);
    EXPECT_GT(SignedArea(s->GetOutline()), 0);
    EXPECT_LT(SignedArea(s->GetNextLoop(s->GetOutline())), 0);
    EXPECT_NEAR(Area(donut.p), kPi * (4.0 - 1.0) / 4, 1e-3);
    EXPECT_FALSE(Covers(donut.p, 0, 0));
    // Halfway between the hole's radius of 0.5 and the outer radius of 1.
    EXPECT_TRUE(Covers(donut.p, 0.75, 0));

    SymbolPtr square(CreateSymbolDonutS(2.0, 1.0));
    EXPECT_NEAR(Area(square.p), 3.0, 1e-6);
    SymbolPtr squareRound(CreateSymbolDonutSR(2.0, 1.0));
    EXPECT_NEAR(Area(squareRound.p), 4.0 - kPi / 4, 0.01);
    EXPECT_FALSE(Covers(squareRound.p, 0.1, 0.1));
}

TEST(OdbShapes, RectangleDonutsKeepTheirLineWidth) {
    const struct {
        double w, h, line, radius;
        double area;  // with arcs flattened
        int loops;
    } cases[] = {
        {2, 1, 0.2, 0, 2 - 1.6 * 0.6, 2},
        {2, 1, 0.2, 0.3, 2 - (4 - kPi) * 0.09 - (0.96 - (4 - kPi) * 0.01), 2},
        {2, 1, 0.2, 0.1, 2 - (4 - kPi) * 0.01 - 0.96, 2},  // the hole's corners stay square
        {2, 1, 0.6, 0, 2, 1},                              // the line fills the hole
        {2, 1, 0, 0, 2, 1},
        {0, 1, 0.2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.line << "xr" << c.radius);
        SymbolPtr donut(CreateSymbolDonutRC(c.w, c.h, c.line, c.radius));
        EXPECT_EQ(static_cast<int>(donut->GetSymbolType()), ODB_SHAPE_DONUT_RC);
        // An empty symbol has no surface to index, so this case must end before the checks below.
        if (c.loops == 0) {
            EXPECT_TRUE(donut->GetSurfaceVec().empty());
            continue;
        }
        ASSERT_EQ(donut->GetSurfaceVec().size(), 1u);
        ZrGeoSurface* s = donut->GetSurfaceVec()[0];
        ASSERT_EQ(s->GetLoopCount(), c.loops);
        EXPECT_GT(SignedArea(s->GetOutline()), 0);
        if (c.loops == 2) {
            EXPECT_LT(SignedArea(s->GetNextLoop(s->GetOutline())), 0);
            EXPECT_FALSE(Covers(donut.p, 0, 0));
            // The band runs from x = 0.8 to x = 1 on this side, and 0.9 is its middle.
            EXPECT_TRUE(Covers(donut.p, 0.9, 0));
        }
        EXPECT_NEAR(Area(donut.p), c.area, 2e-3);
    }
}

TEST(OdbShapes, RoundedRectangleCornersAndChamfers) {
    SymbolPtr rounded(CreateSymbolRoundRect(2, 1, 0.2, true, 0));
    std::vector<V> v = Vertices(rounded->GetSurfaceVec()[0]->GetOutline());
    // Each rounded corner puts two vertices in place of one, so four corners give eight, and one
    // of each pair carries the arc.
    ASSERT_EQ(v.size(), 8u);
    int arcs = 0;
    for (const V& p : v)
        if (p.arc) {
            ++arcs;
            EXPECT_FALSE(p.ccw);
        }
    EXPECT_EQ(arcs, 4);
    EXPECT_LT(SignedArea(rounded->GetSurfaceVec()[0]->GetOutline()), 0);
    EXPECT_NEAR(Area(rounded.p), 2.0 - (4 - kPi) * 0.04, 0.01);

    SymbolPtr chamfer(CreateSymbolRoundRect(2, 1, 0.2, false, 1));
    v = Vertices(chamfer->GetSurfaceVec()[0]->GetOutline());
    // Corner digit 1 cuts only the top right. The walk starts at that cut's upper end and goes on
    // clockwise, and the comparison below depends on both.
    const std::vector<std::pair<double, double>> expected = {{0.8, 0.5}, {1, 0.3}, {1, -0.5}, {-1, -0.5}, {-1, 0.5}};
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, expected[i].first, 1e-12) << i;
        EXPECT_NEAR(v[i].y, expected[i].second, 1e-12) << i;
        EXPECT_FALSE(v[i].arc);
    }
}

TEST(OdbShapes, CornerDigitsSelectCorners) {
    // Which of the corners top right, bottom right, bottom left, top left are cut.
    const std::pair<int, std::array<bool, 4>> cases[] = {
        {0, {true, true, true, true}},   {24, {false, true, false, true}}, {13, {true, false, true, false}},
        {11, {true, false, false, false}}, {1234, {true, true, true, true}}, {2, {false, false, false, true}},
    };
    // The probes sit 0.01 inside the sharp corners. A cut of 0.2 at the top right runs along x + y
    // = 1.3, and 0.99 + 0.49 = 1.48 lies beyond it, so a probe is covered only where the corner is
    // whole. The digits count counter-clockwise from the top right while these entries go
    // clockwise: digit 2 is the top left, entry 3.
    const double cx[4] = {0.99, 0.99, -0.99, -0.99};
    const double cy[4] = {0.49, -0.49, -0.49, 0.49};
    for (const auto& [k, cut] : cases) {
        SymbolPtr s(CreateSymbolRoundRect(2, 1, 0.2, false, k));
        int corners = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Covers(s.p, cx[i], cy[i]), !cut[i]) << k << " corner " << i;
            corners += cut[i];
        }
        // A cut replaces one vertex by two. The digits 11 name the same corner twice and still
        // give 5, not 6.
        EXPECT_EQ(s->GetSurfaceVec()[0]->GetOutline()->GetVertexCount(), 4 + corners) << k;
    }
}

TEST(OdbShapes, RoundThermalsCutGapsAtTheSpokeAngles) {
    SymbolPtr thr(CreateSymbolThermalR(1.0, 0.8, 0.0, 4, 0.1));
    EXPECT_EQ(thr->GetSurfaceVec().size(), 4u);
    // Midway between the inner radius 0.4 and the outer radius 0.5. With four spokes from angle 0
    // the gaps fall on multiples of 90 degrees, and the odd multiples of 45 hit the ring.
    const double rm = 0.45;
    for (int deg = 0; deg < 360; deg += 45) {
        const double a = deg * kPi / 180;
        EXPECT_EQ(Covers(thr.p, rm * std::cos(a), rm * std::sin(a)), deg % 90 != 0) << deg;
    }

    // A gap wider than the hole with two spokes leaves two circular segments.
    SymbolPtr ths(CreateSymbolThermalS(2.0, 0.5, 0.0, 2, 0.6));
    // Half the gap is 0.3 and the hole's radius 0.25, so the hole disappears inside the gap and
    // only the parts above and below y = 0.3 and y = -0.3 remain.
    ASSERT_EQ(ths->GetSurfaceVec().size(), 2u);
    for (ZrGeoSurface* s : ths->GetSurfaceVec()) {
        std::vector<V> v = Vertices(s->GetOutline());
        ASSERT_EQ(v.size(), 3u);
        EXPECT_TRUE(v[1].arc);
        EXPECT_NEAR(std::fabs(v[0].y), 0.3, 1e-9);  // the chord lies along the gap's edge
    }
    EXPECT_TRUE(Covers(ths.p, 0, 0.8));
    EXPECT_FALSE(Covers(ths.p, 0.8, 0));
    EXPECT_FALSE(Covers(ths.p, 0, 0.2));

    // Four spokes, gap between d/sqrt2 and d: each section is a wedge with a corner.
    SymbolPtr wedge(CreateSymbolThermalS(2.0, 0.5, 0.0, 4, 0.4));
    // The gap edges meet at (0.2, 0.2), 0.283 from the centre and so outside the hole's radius of
    // 0.25. The hole therefore adds no edge to the section.
    ASSERT_EQ(wedge->GetSurfaceVec().size(), 4u);
    EXPECT_EQ(wedge->GetSurfaceVec()[0]->GetOutline()->GetVertexCount(), 4);
    EXPECT_TRUE(Covers(wedge.p, 0.5, 0.5));
    EXPECT_FALSE(Covers(wedge.p, 0.5, 0.0));
    // A narrow gap keeps the hole: five vertices per section.
    SymbolPtr narrow(CreateSymbolThermalS(2.0, 1.0, 0.0, 4, 0.1));
    // Here the gap edges would meet at (0.05, 0.05), well within the hole's radius of 0.5, so the
    // hole's arc cuts that corner off and adds a vertex.
    ASSERT_EQ(narrow->GetSurfaceVec().size(), 4u);
    EXPECT_EQ(narrow->GetSurfaceVec()[0]->GetOutline()->GetVertexCount(), 5);
    EXPECT_FALSE(Covers(narrow.p, 0.2, 0.2));
    EXPECT_TRUE(Covers(narrow.p, 0.5, 0.5));
}

TEST(OdbShapes, SquareThermalsCutSpokesOrOpenCorners) {
    // The ring lies between 0.7 and 1 from the centre lines, which makes 0.85 its middle. The full
    // band has area 4 - 1.96 = 2.04, and each of the four gaps takes 0.2 * 0.3 = 0.06 from it,
    // leaving 1.8.
    const double D = 2.0, d = 1.4, g = 0.2;
    SymbolPtr plain(CreateSymbolSquareThermal(D, d, 0.0, 4, g));
    EXPECT_FALSE(Covers(plain.p, 0.85, 0.0));
    EXPECT_TRUE(Covers(plain.p, 0.85, 0.85));
    EXPECT_NEAR(Area(plain.p), D * D - d * d - 4 * g * (D - d) / 2, 1e-3);

    SymbolPtr corners(CreateSymbolSquareThermalOpen(D, d, kPi / 4, 4, g));
    // At 45 degrees the gaps open the corners and the middles of the sides stay whole; at angle 0
    // below it is the other way round.
    EXPECT_FALSE(Covers(corners.p, 0.95, 0.95));
    EXPECT_FALSE(Covers(corners.p, -0.95, -0.95));
    EXPECT_TRUE(Covers(corners.p, 0.85, 0.0));

    SymbolPtr straight(CreateSymbolSquareThermalOpen(D, d, 0.0, 4, g));
    EXPECT_FALSE(Covers(straight.p, 0.85, 0.0));
    EXPECT_FALSE(Covers(straight.p, 0.0, 0.85));
    EXPECT_TRUE(Covers(straight.p, 0.95, 0.95));

    // An angle that is neither straight nor diagonal cuts no gaps, so the whole band of 2.04 is
    // expected.
    SymbolPtr none(CreateSymbolSquareThermalOpen(D, d, kPi / 6, 4, g));
    EXPECT_NEAR(Area(none.p), D * D - d * d, 1e-3);

    SymbolPtr roundHole(CreateSymbolSquareRoundThermal(D, d, 0.0, 4, g));
    EXPECT_FALSE(Covers(roundHole.p, 0.0, 0.0));
    // This point would lie in a square hole, which reaches 0.7 both ways, but it is 0.849 from the
    // centre and so outside a round one of radius 0.7.
    EXPECT_TRUE(Covers(roundHole.p, 0.6, 0.6));
    EXPECT_FALSE(Covers(roundHole.p, 0.9, 0.0));
}

TEST(OdbShapes, EveryBuilderReportsItsKind) {
    // The builders take different parameters, so each call is wrapped in a lambda to fit one
    // table.
    const std::pair<std::function<ZrSymbolDiy*()>, int> cases[] = {
        {[] { return CreateSymbolRoundRect(2, 1, 0.2, true, 0); }, 6},
        {[] { return CreateSymbolDiamond(2, 1); }, 7},
        {[] { return CreateSymbolOctagon(2, 1, 0.2); }, 8},
        {[] { return CreateSymbolDonutR(2, 1); }, 9},
        {[] { return CreateSymbolDonutS(2, 1); }, 10},
        {[] { return CreateSymbolDonutSR(2, 1); }, 11},
        {[] { return CreateSymbolHexL(2, 1, 0.3); }, 12},
        {[] { return CreateSymbolHexS(1, 2, 0.3); }, 13},
        {[] { return CreateSymbolButterflyR(2); }, 14},
        {[] { return CreateSymbolButterflyS(2); }, 15},
        {[] { return CreateSymbolTriangle(2, 1); }, 16},
        {[] { return CreateSymbolHalfOval(2, 1); }, 17},
        {[] { return CreateSymbolThermalR(2, 1, 0, 4, 0.2); }, 18},
        {[] { return CreateSymbolThermalS(2, 1, 0, 4, 0.2); }, 19},
        {[] { return CreateSymbolSquareThermal(2, 1, 0, 4, 0.2); }, 20},
        {[] { return CreateSymbolSquareThermalOpen(2, 1, 0, 4, 0.2); }, 21},
        {[] { return CreateSymbolSquareRoundThermal(2, 1, 0, 4, 0.2); }, 22},
        {[] { return CreateSymbolNull(); }, 23},
    };
    for (const auto& [make, kind] : cases) {
        SymbolPtr s(make());
        EXPECT_EQ(static_cast<int>(s->GetSymbolType()), kind);
        // Only the null symbol, kind 23, may come without surfaces.
        EXPECT_EQ(s->GetSurfaceVec().empty(), kind == 23) << kind;
    }
    SymbolPtr bfr(CreateSymbolButterflyR(2));
    // The two wings fill the top left and bottom right quarters, so the top right must stay empty.
    EXPECT_TRUE(Covers(bfr.p, -0.3, 0.3));
    EXPECT_TRUE(Covers(bfr.p, 0.3, -0.3));
    EXPECT_FALSE(Covers(bfr.p, 0.3, 0.3));
    SymbolPtr half(CreateSymbolHalfOval(2, 1));
    // A half disc of radius 0.5 closes a 1.5 x 1 rectangle: 1.5 + pi * 0.25 / 2.
    EXPECT_NEAR(Area(half.p), 1.5 + kPi / 8, 0.01);
    SymbolPtr oct(CreateSymbolOctagon(2, 2, 0.5));
    EXPECT_NEAR(Area(oct.p), 4 - 4 * 0.125, 1e-9);
}

// Arc centres are tested as well as positions, since a centre is a separate value that can be bad
// while the end points are finite. A symbol without surfaces passes.
bool AllFinite(ZrSymbolDiy* symbol) {
    for (ZrGeoSurface* s : symbol->GetSurfaceVec())
        for (ZrGeoLoop* l = s->GetOutline(); l; l = s->GetNextLoop(l))
            for (ZrGeoVertex* v = l->GetFirstVertex(); v; v = l->GetNextVertex(v)) {
                const AcGePoint2d p = v->GetPosition(), c = v->GetCenterPoint();
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(c.x) || !std::isfinite(c.y))
                    return false;
            }
    return true;
}

TEST(OdbShapes, DegenerateParametersGiveNoNaNVertex) {
    using Thermal = ZrSymbolDiy* (*)(double, double, double, int, double);
    const Thermal thermals[] = {CreateSymbolThermalR, CreateSymbolThermalS, CreateSymbolSquareThermal,
                                CreateSymbolSquareThermalOpen, CreateSymbolSquareRoundThermal};
    struct P {
        double D, d, a;
        int n;
        double g;
    };
    // The table also has spoke counts of zero, below zero, one and two million. The loop asks only
    // for finite vertices and leaves open whether a builder returns an empty symbol.
    const P params[] = {
        {1, 0.8, 0, 4, 0.5},  // gap wider than the ring
        {1, 0.8, 0, 4, 3},    // gap wider than the outline
        {1, 1.2, 0, 4, 0.1},  // hole larger than the outline
        {0, 0, 0, 4, 0.1},    {1, 0, 0, 4, 0},  {1, 0, 0, 2, 0}, {1, 0.8, 0, 0, 0.1},
        {1, 0.8, 0, -3, 0.1}, {1, 0.8, 0, 1, 0.1}, {1, 0.8, 0, 2000000, 0.1},
        {std::numeric_limits<double>::quiet_NaN(), 0.5, 0, 4, 0.1},
    };
    for (Thermal make : thermals)
        for (const P& p : params) {
            SymbolPtr s(make(p.D, p.d, p.a, p.n, p.g));
            EXPECT_TRUE(AllFinite(s.p)) << p.D << " " << p.d << " " << p.n << " " << p.g;
        }
    // Without spokes a round thermal is the plain ring.
    SymbolPtr ring(CreateSymbolThermalR(1, 0.8, 0, 0, 0.1));
    ASSERT_EQ(ring->GetSurfaceVec().size(), 1u);
    EXPECT_NEAR(Area(ring.p), kPi * (1 - 0.64) / 4, 0.01);
    // Half the gap is 0.475, so a section would start at (0.475, 0.475), 0.672 from the centre and
    // beyond the outer radius of 0.5. Nothing is left, though the gap is narrower than the
    // outline.
    SymbolPtr swallowed(CreateSymbolThermalR(1, 0.8, 0, 4, 0.95));
    EXPECT_TRUE(swallowed->GetSurfaceVec().empty());
    SymbolPtr noHole(CreateSymbolDonutR(1, 1));
    EXPECT_TRUE(noHole->GetSurfaceVec().empty());
    // A zero hole gives a full disc with one loop, while a hole as large as the outline, above,
    // gives no surface.
    SymbolPtr solid(CreateSymbolDonutR(1, 0));
    ASSERT_EQ(solid->GetSurfaceVec().size(), 1u);
    EXPECT_EQ(solid->GetSurfaceVec()[0]->GetLoopCount(), 1);
    // Corners larger than half a side are cut to it.
    SymbolPtr big(CreateSymbolRoundRect(2, 1, 5, true, 0));
    EXPECT_TRUE(AllFinite(big.p));
    // With the radius held to 0.5 the area is about 1.79, within these wide bounds.
    EXPECT_GT(Area(big.p), 0.5);
    EXPECT_LE(Area(big.p), 2.0);
}

}  // namespace
