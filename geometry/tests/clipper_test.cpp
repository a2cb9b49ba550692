#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrClipper.h"
#include "geometry/ZrClipperPaths.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"
#include "geometry/tests/curve_test_util.h"
#include "geometry/tests/shape_test_util.h"

namespace {

using curve_test::kPi;
using curve_test::PointNear;
using shape_test::Circle;
using shape_test::Kinds;
using shape_test::Rect;
using shape_test::Shape;
using P = AcGePoint2d;
using Shapes = std::vector<std::unique_ptr<ZrShape>>;
namespace cp = ZrClipperPaths;

// Fine sampling for area comparisons: the result's arcs are measured almost
// exactly, unlike the flattened polygons inside the operation.
constexpr double kFine = 1e-5;
// Relative area error of coordinates rounded to 0.000254 mm: 1 mm becomes
// 3937 units, 0.999998 mm.
constexpr double kUnitArea = 1e-5;

std::vector<ZrCompositeCurve2d*> Loops(const ZrShape& s) {
    std::vector<ZrCompositeCurve2d*> loops;
    s.GetCompCurveList(loops);
    return loops;
}

std::vector<ZrCurve2d*> Curves(const ZrCompositeCurve2d& loop) {
    std::vector<ZrCurve2d*> curves;
    loop.GetCurveList(curves);
    return curves;
}

// Area of a shape with holes; a single-circle loop counts as its disc.
double LoopArea(const ZrCompositeCurve2d& loop) {
    const std::vector<ZrCurve2d*> c = Curves(loop);
    if (c.size() == 1 && c[0]->GetCrvType() == kCrvCircArc) {
        const double r = static_cast<const AcGeCircArc2d*>(c[0])->radius();
        return kPi * r * r;
    }
    return loop.Area(kFine);
}

double ShapeArea(const ZrShape& s) {
    const std::vector<ZrCompositeCurve2d*> loops = Loops(s);
    double a = LoopArea(*loops.at(0));
    for (size_t i = 1; i < loops.size(); ++i) a -= LoopArea(*loops[i]);
    return a;
}

double TotalArea(const Shapes& shapes) {
    double a = 0;
    for (const auto& s : shapes) a += ShapeArea(*s);
    return a;
}

// Every result loop is a closed chain of finite segments and arcs, outer
// loops counter-clockwise and holes clockwise.
void ExpectWellFormed(const Shapes& shapes) {
    for (const auto& s : shapes) {
        const std::vector<ZrCompositeCurve2d*> loops = Loops(*s);
        ASSERT_FALSE(loops.empty());
        for (size_t l = 0; l < loops.size(); ++l) {
            const std::vector<ZrCurve2d*> c = Curves(*loops[l]);
            ASSERT_FALSE(c.empty());
            for (size_t i = 0; i < c.size(); ++i) {
                const P e = c[i]->endPoint(), n = c[(i + 1) % c.size()]->startPoint();
                ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y));
                EXPECT_LT(e.distanceTo(n), 1e-9) << "loop " << l << " member " << i << " " << Kinds(*loops[l]);
            }
            if (c.size() >= 3) {
                EXPECT_EQ(loops[l]->Orientation(), l == 0) << "loop " << l;
            }
        }
    }
}

Shapes Combine(const std::vector<ZrShape*>& in, const std::vector<ZrClipType>& ops) {
    ZrClipper clipper;
    clipper.SetShapeList(in);
    std::vector<ZrShape*> out;
    clipper.Execute(ops, out);
    Shapes owned;
    for (ZrShape* s : out) owned.emplace_back(s);
    return owned;
}

// Owns the input shapes of a test.
struct Inputs {
    Shapes owned;
    ZrShape* Add(ZrShape* s) {
        owned.emplace_back(s);
        return s;
    }
    std::vector<ZrShape*> List() const {
        std::vector<ZrShape*> v;
        for (const auto& s : owned) v.push_back(s.get());
        return v;
    }
};

TEST(ClipperUnitsTest, MillimetresToUnits) {
    EXPECT_EQ(cp::ToUnits(1), 3937);
    EXPECT_EQ(cp::ToUnits(-1), -3937);
    EXPECT_EQ(cp::ToUnits(2.54), 10000);
    EXPECT_EQ(cp::ToUnits(-2.54), -10000);
    EXPECT_EQ(cp::ToUnits(0), 0);
    EXPECT_EQ(cp::ToUnits(2.6 / cp::kUnitsPerMm), 3);
    EXPECT_EQ(cp::ToUnits(-2.6 / cp::kUnitsPerMm), -3);
    EXPECT_EQ(cp::ToUnits(-2.4 / cp::kUnitsPerMm), -2);
    EXPECT_NEAR(cp::ToMm(10000), 2.54, 1e-12);
    EXPECT_TRUE(cp::InUnitRange(545000));
    EXPECT_FALSE(cp::InUnitRange(546000));
    EXPECT_FALSE(cp::InUnitRange(-546000));
    EXPECT_FALSE(cp::InUnitRange(std::nan("")));
    EXPECT_EQ(cp::ToUnits(1e12), 2147483647);  // clamped, never undefined
}

TEST(ClipperTest, TwoOverlappingCirclesUnite) {
    Inputs in;
    in.Add(Shape({Circle(0, 0, 1)}));
    in.Add(Shape({Circle(1.5, 0, 1)}));
    const Shapes out = Combine(in.List(), {kClipUnion});
    ASSERT_EQ(out.size(), 1u);
    ExpectWellFormed(out);
    const std::vector<ZrCompositeCurve2d*> loops = Loops(*out[0]);
    ASSERT_EQ(loops.size(), 1u);
    // Two arcs, each joined to the crossing points by lines of one sampling
    // step: the crossing points carry no tag.
    const std::string kinds = Kinds(*loops[0]);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'A'), 2) << kinds;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'L'), 4) << kinds;
    for (const ZrCurve2d* c : Curves(*loops[0])) {
        if (c->GetCrvType() == kCrvLineSeg) {
            EXPECT_LT(static_cast<const AcGeLineSeg2d*>(c)->length(), 0.15);
            // Each line ends or starts at a crossing point (0.75, +-0.6614).
            const P a = c->startPoint(), b = c->endPoint();
            EXPECT_LT(std::min(std::fabs(std::fabs(a.y) - 0.661438), std::fabs(std::fabs(b.y) - 0.661438)), 1e-3);
        } else {
            const auto* arc = static_cast<const AcGeCircArc2d*>(c);
            EXPECT_NEAR(arc->radius(), 1, 1e-4);
            EXPECT_LT(std::min(arc->center().distanceTo(P(0, 0)), arc->center().distanceTo(P(1.5, 0))), 5e-4);
        }
    }
    const double lens = 2 * std::acos(0.75) - 0.75 * std::sqrt(4 - 1.5 * 1.5);
    EXPECT_NEAR(ShapeArea(*out[0]), 2 * kPi - lens, 2e-3);
}

TEST(ClipperTest, HoledSquareKeepsItsCircularHole) {
    Inputs in;
    in.Add(Shape({Rect(0, 0, 10, 10), Circle(5, 5, 2)}));
    in.Add(Shape({Rect(20, 0, 25, 5)}));
    const Shapes out = Combine(in.List(), {kClipUnion});
    ASSERT_EQ(out.size(), 2u);
    ExpectWellFormed(out);
    const ZrShape* holed = Loops(*out[0]).size() == 2 ? out[0].get() : out[1].get();
    const ZrShape* plain = holed == out[0].get() ? out[1].get() : out[0].get();
    const std::vector<ZrCompositeCurve2d*> loops = Loops(*holed);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(Kinds(*loops[0]), "LLLL");
    ASSERT_EQ(Kinds(*loops[1]), "C");
    const auto* hole = static_cast<const AcGeCircArc2d*>(Curves(*loops[1])[0]);
    EXPECT_NEAR(hole->radius(), 2, 2e-4);
    EXPECT_TRUE(PointNear(hole->center(), 5, 5, 2e-4));
    EXPECT_TRUE(hole->isClockWise());
    EXPECT_EQ(hole->startAng(), 0);
    EXPECT_EQ(hole->endAng(), 0);
    EXPECT_EQ(Kinds(*Loops(*plain)[0]), "LLLL");
    EXPECT_NEAR(ShapeArea(*holed), 100 - 4 * kPi, 1e-3);
    EXPECT_FALSE(holed->IsPointIn(P(5, 5)));
    EXPECT_TRUE(holed->IsPointIn(P(1, 1)));
}

// Records the passes of the polygon library.
struct Pass {
    ZrClipType op;
    size_t subject, clip;
};
std::vector<Pass> g_passes;
void RecordPass(ZrClipType op, size_t subject, size_t clip) {
    g_passes.push_back({op, subject, clip});
}

struct PassRecorder {
    PassRecorder() {
        g_passes.clear();
        cp::SetPassHook(&RecordPass);
    }
    ~PassRecorder() { cp::SetPassHook(nullptr); }
};

TEST(ClipperTest, RunsOfEqualOperationsShareOnePass) {
    Inputs in;
    in.Add(Shape({Rect(0, 0, 2, 2)}));
    in.Add(Shape({Rect(1, 0, 3, 2)}));
    in.Add(Shape({Rect(2, 0, 4, 2)}));
    in.Add(Shape({
        Rect(1, 0.5, 2, 1.5),
    }));
    PassRecorder rec;
    const Shapes out = Combine(in.List(), {kClipUnion, kClipUnion, kClipDifference});
    ASSERT_EQ(g_passes.size(), 2u);
    EXPECT_EQ(g_passes[0].op, kClipUnion);
    EXPECT_EQ(g_passes[0].subject, 1u);
    EXPECT_EQ(g_passes[0].clip, 2u);  // shapes 1 and 2 together
    EXPECT_EQ(g_passes[1].op, kClipDifference);
    EXPECT_EQ(g_passes[1].clip, 1u);
    ASSERT_EQ(out.size(), 1u);
    ExpectWellFormed(out);
    EXPECT_EQ(Loops(*out[0]).size(), 2u);
    EXPECT_NEAR(ShapeArea(*out[0]), 8 - 1, kUnitArea * 7);

    // Alternating operations cost one pass each.
    g_passes.clear();
    Combine(in.List(), {kClipUnion, kClipDifference, kClipUnion});
    EXPECT_EQ(g_passes.size(), 3u);
}

TEST(ClipperTest, IntersectionRunUsesTheUnionOfItsShapes) {
    Inputs in;
    in.Add(Shape({Rect(0, 0, 4, 4)}));
    in.Add(Shape({Rect(-1, 0, 1, 4)}));
    in.Add(Shape({Rect(3, 0, 5, 4)}));
    const Shapes out = Combine(in.List(), {kClipIntersection, kClipIntersection});
    ASSERT_EQ(out.size(), 2u);  // A with (B united with C): two strips
    ExpectWellFormed(out);
    EXPECT_NEAR(TotalArea(out), 8, kUnitArea * 8);

    // Exclusive or of a square and a shifted square.
    Inputs x;
    x.Add(Shape({Rect(0, 0, 2, 2)}));
    x.Add(Shape({Rect(1, 1, 3, 3)}));
    EXPECT_NEAR(TotalArea(Combine(x.List(), {kClipXor})), 6, kUnitArea * 6);
}

TEST(ClipperTest, CountMismatchAndEmptyList) {
    Inputs in;
    in.Add(Shape({Rect(0, 0, 1, 1)}));
    in.Add(Shape({Rect(0, 0, 2, 2)}));
    ZrShape stray;
    PassRecorder rec;
    ZrClipper clipper;
    std::vector<ZrShape*> out = {&stray};
    clipper.Execute({kClipUnion}, out);  // no shapes listed: untouched
    EXPECT_EQ(out, std::vector<ZrShape*>{&stray});
    clipper.SetShapeList(in.List());
    std::vector<ZrShape*> listed;
    clipper.GetShapeList(listed);
    EXPECT_EQ(listed, in.List());
    clipper.Execute({kClipUnion, kClipUnion}, out);
    EXPECT_TRUE(out.empty());
    out = {&stray};
    clipper.Execute({static_cast<ZrClipType>(7)}, out);  // not an operation
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(g_passes.empty());

    // One shape and no operation: a copy of that shape.
    clipper.SetShapeList({in.owned[1].get()});
    clipper.Execute({}, out);
    ASSERT_EQ(out.size(), 1u);
    std::unique_ptr<ZrShape> copy(out[0]);
    EXPECT_NE(copy.get(), in.owned[1].get());
    EXPECT_NE(Loops(*copy)[0], Loops(*in.owned[1])[0]);
    EXPECT_NEAR(ShapeArea(*copy), 4, 1e-12);
    EXPECT_TRUE(g_passes.empty());
}

TEST(ClipperTest, SingleArcLoopBecomesItsFullCircle) {
    Inputs in;
    auto* outerLoop = new ZrCompositeCurve2d();
    auto* quarter = new AcGeCircArc2d(P(0, 0), 1, 0, kPi / 2, false);  // clockwise quarter
    outerLoop->append(quarter);
    auto* holeLoop = new ZrCompositeCurve2d();
    auto* holeArc = new AcGeCircArc2d(P(0, 0), 0.5, 1, 2, true);
    holeLoop->append(holeArc);
    in.Add(Shape({outerLoop, holeLoop}));
    in.Add(new ZrShape());
    const Shapes out = Combine(in.List(), {kClipUnion});
    // The caller's arcs are now full circles, outer counter-clockwise.
    EXPECT_TRUE(quarter->IsCircle());
    EXPECT_FALSE(quarter->isClockWise());
    EXPECT_EQ(quarter->startAng(), 0);
    EXPECT_EQ(quarter->endAng(), 0);
    EXPECT_EQ(quarter->GetBoundBox().miny, -1);
    EXPECT_TRUE(holeArc->IsCircle());
    EXPECT_TRUE(holeArc->isClockWise());
    ASSERT_EQ(out.size(), 1u);
    ExpectWellFormed(out);
    const std::vector<ZrCompositeCurve2d*> loops = Loops(*out[0]);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(Kinds(*loops[0]), "C");
    EXPECT_EQ(Kinds(*loops[1]), "C");
    EXPECT_NEAR(ShapeArea(*out[0]), kPi * 0.75, 1e-3);
}

TEST(ClipperTest, ArcsComeBackAsArcs) {
    // Line, arc, line: one arc with its exact ends.
    Inputs in;
    auto* d = new ZrCompositeCurve2d();
    d->append(new AcGeLineSeg2d(P(4, 4), P(0, 4)));
    d->append(new AcGeCircArc2d(P(0, 4), P(-2, 2), P(0, 0)));
    d->append(new AcGeLineSeg2d(P(0, 0), P(4, 4)));
    in.Add(Shape({d}));
    in.Add(new ZrShape());
    Shapes out = Combine(in.List(), {kClipUnion});
    ASSERT_EQ(out.size(), 1u);
    ExpectWellFormed(out);
    std::string kinds = Kinds(*Loops(*out[0])[0]);
    EXPECT_EQ(kinds.size(), 3u) << kinds;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'A'), 1) << kinds;
    for (const ZrCurve2d* c : Curves(*Loops(*out[0])[0])) {
        if (c->GetCrvType() != kCrvCircArc) continue;
        const auto* arc = static_cast<const AcGeCircArc2d*>(c);
        EXPECT_TRUE(PointNear(arc->center(), 0, 2, 2e-4));
        EXPECT_NEAR(arc->radius(), 2, 2e-4);
        EXPECT_FALSE(arc->isClockWise());
        EXPECT_TRUE(PointNear(arc->startPoint(), 0, 4, 2e-4));
        EXPECT_TRUE(PointNear(arc->endPoint(), 0, 0, 2e-4));
    }
    EXPECT_NEAR(ShapeArea(*out[0]), 8 + 2 * kPi, 1e-3);

    // Two arcs meeting directly: one short line before the junction, which
    // carries the second arc's tag.
    Inputs in2;
    auto* two = new ZrCompositeCurve2d();
    two->append(new AcGeLineSeg2d(P(0, 0), P(4, 0)));
    two->append(new AcGeLineSeg2d(P(4, 0), P(4, 4)));
    two->append(new AcGeCircArc2d(P(4, 4), P(2, 6), P(0, 4)));
    two->append(new AcGeCircArc2d(P(0, 4), P(-2, 2), P(0, 0)));
    in2.Add(Shape({two}));
    in2.Add(new ZrShape());
    out = Combine(in2.List(), {kClipUnion});
    ASSERT_EQ(out.size(), 1u);
    ExpectWellFormed(out);
    const std::vector<ZrCurve2d*> c = Curves(*Loops(*out[0])[0]);
    kinds = Kinds(*Loops(*out[0])[0]);
    EXPECT_EQ(kinds.size(), 5u) << kinds;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'A'), 2) << kinds;
    int shortLines = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i]->GetCrvType() != kCrvLineSeg || static_cast<const AcGeLineSeg2d*>(c[i])->length() > 0.1) continue;
        ++shortLines;
        EXPECT_TRUE(PointNear(c[i]->endPoint(), 0, 4, 2e-4));
        EXPECT_EQ(c[(i + 1) % c.size()]->GetCrvType(), kCrvCircArc);
    }
    EXPECT_EQ(shortLines, 1) << kinds;
    EXPECT_NEAR(ShapeArea(*out[0]), 16 + 4 * kPi, 2e-3);
}

// A contour that starts inside an arc's run: the two pieces that the start
// cuts apart come back as one arc.
TEST(ClipperTest, ArcCutByThePathStartIsJoined) {
    // A half disc: two segments along x = 0, then the arc through (1, 0).
    ZrCompositeCurve2d d;
    d.append(new AcGeLineSeg2d(P(0, 1), P(0, 0)));
    d.append(new AcGeLineSeg2d(P(0, 0), P(0, -1)));
    d.append(new AcGeCircArc2d(P(0, -1), P(1, 0), P(0, 1)));
    cp::TagContext ctx;
    ClipperLib::Path path;
    cp::LoopToClipperPath(d, true, ctx, path);
    ASSERT_GT(path.size(), 10u);
    const size_t n = path.size();
    // Point 0 is the corner (0, 0), point 1 the arc's start, n - 1 its end.
    // A start one sample inside either end of the arc leaves that sample's
    // step as a line of its own; everywhere else the arc comes back whole.
    struct Case {
        size_t shift, curves;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 3}, {n / 2, 3}, {n - 3, 3}, {n - 2, 4}, {n - 1, 3}};
    for (const Case& k : cases) {
        ClipperLib::Path rotated(path);
        std::rotate(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(k.shift), rotated.end());
        std::unique_ptr<ZrCompositeCurve2d> loop(cp::ClipperPathToLoop(rotated, ctx.table));
        ASSERT_TRUE(loop);
        const std::string kinds = Kinds(*loop);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'A'), 1) << "shift " << k.shift << ": " << kinds;
        EXPECT_EQ(kinds.size(), k.curves) << "shift " << k.shift << ": " << kinds;
        // The joined arc passes through three rounded points, one of them
        // near an end: its bulge stays well within the chord tolerance.
        EXPECT_NEAR(loop->Area(kFine), kPi / 2, 2e-3) << "shift " << k.shift;
    }
    // A run with points missing in its middle: the arc closes before the gap
    // and goes on after it, and the two pieces around the start join.
    std::unique_ptr<ZrCompositeCurve2d> circle(Circle(5, 0, 1));
    cp::LoopToClipperPath(*circle, true, ctx, path);
    const size_t m = path.size();
    ClipperLib::Path gap(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(m / 2));
    gap.insert(gap.end(), path.begin() + static_cast<std::ptrdiff_t>(m / 2 + 10), path.end());
    std::unique_ptr<ZrCompositeCurve2d> cut(cp::ClipperPathToLoop(gap, ctx.table));
    ASSERT_EQ(Kinds(*cut), "AL");
    const std::vector<ZrCurve2d*> pieces = Curves(*cut);
    EXPECT_TRUE(PointNear(pieces[1]->startPoint(), cp::ToMm(path[m / 2 - 1].X), cp::ToMm(path[m / 2 - 1].Y)));
    EXPECT_TRUE(PointNear(pieces[1]->endPoint(), cp::ToMm(path[m / 2 + 10].X), cp::ToMm(path[m / 2 + 10].Y)));

    // Plain corners only give segments only.
    std::unique_ptr<ZrCompositeCurve2d> sq(Rect(0, 0, 1, 1));
    cp::LoopToClipperPath(*sq, true, ctx, path);
    std::unique_ptr<ZrCompositeCurve2d> back(cp::ClipperPathToLoop(path, ctx.table));
    EXPECT_EQ(Kinds(*back), "LLLL");
    EXPECT_EQ(cp::ClipperPathToLoop(ClipperLib::Path(), ctx.table), nullptr);
}

TEST(ClipperTest, LoopDirectionsForThePositiveRule) {
    cp::TagContext ctx;
    ClipperLib::Path path;
    for (bool flip : {false, true}) {
        std::unique_ptr<ZrCompositeCurve2d> sq(Rect(0, 0, 1, 1));
        if (flip) sq->Flip();
        cp::LoopToClipperPath(*sq, true, ctx, path);
        EXPECT_GT(ClipperLib::Area(path), 0) << flip;  // counter-clockwise
        cp::LoopToClipperPath(*sq, false, ctx, path);
        EXPECT_LT(ClipperLib::Area(path), 0) << flip;
    }
    // A hole given counter-clockwise still subtracts.
    Inputs in;
    auto* hole = Rect(4, 4, 6, 6);
    in.Add(Shape({Rect(0, 0, 10, 10), hole}));
    in.Add(new ZrShape());
    EXPECT_NEAR(TotalArea(Combine(in.List(), {kClipUnion})), 96, kUnitArea * 96);
}

TEST(ClipperTest, CoordinatesBeyondTheIntegerRangeComputeNothing) {
    Inputs in;
    in.Add(Shape({Rect(0, 0, 1, 1)}));
    auto* arcLoop = new ZrCompositeCurve2d();
    auto* arc = new AcGeCircArc2d(P(5, 5), 1, 0, 1, true);
    arcLoop->append(arc);
    in.Add(Shape({arcLoop}));
    in.Add(Shape({Rect(600000, 0, 600001, 1)}));  // 600 m
    PassRecorder rec;
    EXPECT_TRUE(Combine(in.List(), {kClipUnion, kClipUnion}).empty());
    EXPECT_TRUE(g_passes.empty());
    EXPECT_FALSE(arc->IsCircle());  // nothing was converted

    // A single-arc loop whose full circle would leave the range.
    Inputs big;
    big.Add(Shape({Rect(0, 0, 1, 1)}));
    auto* bigLoop = new ZrCompositeCurve2d();
    bigLoop->append(new AcGeCircArc2d(P(540000, 0), 10000, 0, 0.1, true));
    big.Add(Shape({bigLoop}));
    EXPECT_TRUE(Combine(big.List(), {kClipUnion}).empty());

    // Near the edge of the range the result is still exact.
    Inputs near;
    near.Add(Shape({Rect(500000, -500000, 500002, -499999)}));
    near.Add(Shape({Rect(500001, -500000, 500003, -499999)}));
    const Shapes out = Combine(near.List(), {kClipUnion});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(ShapeArea(*out[0]), 3, kUnitArea * 3);
}

// Random discs and squares united and subtracted in order: the result agrees
// with the exact membership of probe points away from every boundary.
TEST(ClipperTest, RandomUnionsAndDifferencesAgreeWithMembership) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 10), rad(0.3, 1.5);
    for (int round = 0; round < 4; ++round) {
        struct Disc {
            P c;
            double r;
            bool square;
            bool negative;
        };
        std::vector<Disc> discs;
        Inputs in;
        std::vector<ZrClipType> ops;
        for (int i = 0; i < 24; ++i) {
            Disc d{P(pos(rng), pos(rng)), rad(rng), i % 3 == 2, i > 0 && i % 5 == 0};
            discs.push_back(d);
            if (d.square)
                in.Add(Shape({Rect(d.c.x - d.r, d.c.y - d.r, d.c.x + d.r, d.c.y + d.r)}));
            else
                in.Add(Shape({Circle(d.c.x, d.c.y, d.r)}));
            if (i > 0) ops.push_back(d.negative ? kClipDifference : kClipUnion);
        }
        const Shapes out = Combine(in.List(), ops);
        ExpectWellFormed(out);
        // Every arc of the result follows one of the input circles. (A short
        // arc's centre and radius come from three rounded points and may be
        // off; its points are not.)
        int arcs = 0;
        for (const auto& s : out)
            for (const ZrCompositeCurve2d* loop : Loops(*s))
                for (const ZrCurve2d* c : Curves(*loop)) {
                    if (c->GetCrvType() != kCrvCircArc) continue;
                    ++arcs;
                    const auto* arc = static_cast<const AcGeCircArc2d*>(c);
                    double best = HUGE_VAL;
                    for (const Disc& d : discs) {
                        if (d.square) continue;
                        double off = 0;
                        for (const P& q : {arc->startPoint(), arc->midPoint(), arc->endPoint()})
                            off = std::max(off, std::fabs(q.distanceTo(d.c) - d.r));
                        best = std::min(best, off);
                    }
                    EXPECT_LT(best, 1e-3) << "round " << round;
                }
        EXPECT_GT(arcs, 5);
        const auto distance = [](const Disc& d, P p) {
            if (!d.square) return std::fabs(p.distanceTo(d.c) - d.r);
            const double dx = std::fabs(p.x - d.c.x) - d.r, dy = std::fabs(p.y - d.c.y) - d.r;
            if (dx > 0 || dy > 0) return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
            return -std::max(dx, dy);
        };
        const auto inside = [](const Disc& d, P p) {
            if (!d.square) return p.distanceTo(d.c) < d.r;
            return std::fabs(p.x - d.c.x) < d.r && std::fabs(p.y - d.c.y) < d.r;
        };
        std::uniform_real_distribution<double> probe(-2, 12);
        int checked = 0;
        for (int k = 0; k < 600; ++k) {
            const P p(probe(rng), probe(rng));
            bool expected = false, nearEdge = false;
            for (const Disc& d : discs) {
                nearEdge = nearEdge || distance(d, p) < 0.01;
                if (inside(d, p)) expected = !d.negative;  // the operations apply in order
            }
            if (nearEdge) continue;
            ++checked;
            bool got = false;
            for (const auto& s : out) got = got || s->IsPointIn(p);
            EXPECT_EQ(got, expected) << "round " << round << " (" << p.x << ", " << p.y << ")";
        }
        EXPECT_GT(checked, 500);
    }
}

// Areas computed independently by GEOS for random sets of discs and squares
// united and subtracted in order (see data/gen_clip_areas.py).
TEST(ClipperTest, AreasAgreeWithGeos) {
    std::ifstream in(std::string(PELLORA_SOURCE_DIR) + "/geometry/tests/data/clip_areas.csv");
    ASSERT_TRUE(in) << "fixture missing";
    struct Set {
        Inputs shapes;
        std::vector<ZrClipType> ops;
    };
    std::map<int, Set> sets;
    std::map<int, double> areas;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        ss.imbue(std::locale::classic());
        std::vector<std::string> f;
        for (std::string v; std::getline(ss, v, ',');) f.push_back(v);
        const int id = std::stoi(f.at(1));
        if (f[0] == "A") {
            areas[id] = std::stod(f.at(2));
            continue;
        }
        ASSERT_EQ(f.size(), 7u) << line;
        const double x = std::stod(f[4]), y = std::stod(f[5]), r = std::stod(f[6]);
        Set& set = sets[id];
        set.shapes.Add(Shape({f[3] == "C" ? Circle(x, y, r) : Rect(x - r, y - r, x + r, y + r)}));
        if (set.shapes.owned.size() > 1) set.ops.push_back(f[2] == "-" ? kClipDifference : kClipUnion);
    }
    ASSERT_EQ(sets.size(), 8u);
    for (auto& [id, set] : sets) {
        const Shapes out = Combine(set.shapes.List(), set.ops);
        ExpectWellFormed(out);
        // Agreement within 0.05 % (measured: below 0.006 %).
        EXPECT_NEAR(TotalArea(out), areas.at(id), areas.at(id) * 5e-4) << "set " << id;
    }
}

}  // namespace
