#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/camio/ApertureMacro.h"
#include "boardkit/camio/ParseAperture.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "symbol_ptr.h"

namespace {

struct ParserDeleter {
    void operator()(ParseAperture* p) const { p->Release(); }
};
using MacroPtr = std::unique_ptr<ParseCustomAperture, ParserDeleter>;

using camio_test::SymbolPtr;

MacroPtr MakeMacro(std::vector<std::string> body, std::vector<double> params = {}, ZRUnitType unit = ZR_UNIT_MM) {
    MacroPtr m(new ParseCustomAperture());
    m->Init(10, unit, L"M", params);
    m->SetMacroBody(body);
    return m;
}

double Evaluate(const std::string& field, std::vector<double> params = {}) {
    MacroPtr m = MakeMacro({}, params);
    std::vector<double> values;
    m->EvaluateField(field, values);
    EXPECT_EQ(values.size(), 1u) << field;
    return values.empty() ? NAN : values[0];
}

// Area of a loop from a fine flattening (the loops' own area is coarse).
double FineArea(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> pts;
    loop->ToBuffer(1e-5, pts);
    return std::fabs(PolygonArea(pts));
}

double SurfaceArea(ZrGeoSurface* s) {
    double a = 0;
    for (ZrGeoLoop* l = s->GetOutline(); l; l = s->GetNextLoop(l)) a += (l == s->GetOutline() ? 1 : -1) * FineArea(l);
    return a;
}

struct Shapes {
    std::vector<ZrGeoShape*> list;
    ~Shapes() {
        for (ZrGeoShape* s : list) s->Release();
    }
    ZrGeoSurface* Surface(size_t i) const { return static_cast<ZrGeoSurface*>(list.at(i)->GetGeoRef()); }
    BoundBox Box() const {
        BoundBox box;
        for (ZrGeoShape* s : list) box.Combine(s->GetBoundBox());
        return box;
    }
};

void Primitive(const std::vector<double>& values, Shapes& out, ZRUnitType unit = ZR_UNIT_MM) {
    MacroPtr m = MakeMacro({}, {}, unit);
    m->AddPrimitive(values, out.list);
}

}  // namespace

TEST(MacroExprTest, ArithmeticTable) {
    struct Case {
        const char* field;
        double value;
    };
    const Case cases[] = {
        {"1+2X3", 7},     {"(1+2)X3", 9}, {"8-2-2", 4},     {"6/0", 0},           {"-3+5", 2},     {"2X-3", -6},
        {"3--2", 5},      {"1+", 0},      {"8/2/2", 2},     {"2/3X4", 8.0 / 3.0}, {"1+2=3", 4},    {"2x3", 6},
        {" 1 + 1 ", 2},   {"", 0},        {"0.5", 0.5},     {".25X4", 1},         {"((2))", 2},    {"(1+2", 0},
        {"1+2)", 3},      {"-(2+3)", -5}, {"2X-(1+1)", -4}, {"+(2+3)", 5},        {"3--(1+1)", 5}, {"-(2)X3", -6},
        {"-(-(1+1))", 2}, {"abc1+1", 2},  {"1.5.5", 1.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.field), c.value, 1e-12) << c.field;
}

TEST(MacroExprTest, VariablesAndAssignments) {
    EXPECT_DOUBLE_EQ(Evaluate("$1X$2+$3", {2, 3, 4}), 10);
    EXPECT_DOUBLE_EQ(Evaluate("$5", {1}), 0);  // unset variables read 0

    MacroPtr m = MakeMacro({}, {0.5});
    std::vector<double> values;
    m->EvaluateField("$4=$1X2", values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(m->GetParameters(), (std::vector<double>{0.5, 0, 0, 1.0}));
    m->EvaluateField("$1=-($4+1)", values);
    m->EvaluateField("$2=$2+1", values);
    m->EvaluateField("$2=$2+1", values);
    EXPECT_EQ(m->GetParameters(), (std::vector<double>{-2.0, 2.0, 0, 1.0}));
    m->EvaluateField("$3=1+", values);  // no value: unchanged
    m->EvaluateField("$0=5", values);   // no usable variable: nothing stored
    m->EvaluateField("$99999999=5", values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(m->GetParameters(), (std::vector<double>{-2.0, 2.0, 0, 1.0}));
    // "=" later in a field is no assignment: its value is appended.
    m->EvaluateField("2X$1=3", values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0], 6);
    EXPECT_EQ(m->GetParameters()[0], -2.0);
}

TEST(MacroExprTest, StackOverflowRestartsAndDeepNestingWithinLimitWorks) {
    const std::string deep = std::string(40, '(') + "2+3" + std::string(40, ')') + "X2";
    EXPECT_DOUBLE_EQ(Evaluate(deep), 10);
    // 150 brackets: the shift onto the full stack empties it and the parser
    // starts again; the rest still parses to a value without overrunning.
    const std::string tooDeep = std::string(150, '(') + "1" + std::string(150, ')');
    EXPECT_DOUBLE_EQ(Evaluate(tooDeep), 1);
    ApertureExprParser parser;
    ApertureExprResult result;
    for (int i = 0; i < 1000; ++i) {
        ApertureExprParse(parser, EXPR_OPEN, 0, result);
        ASSERT_LE(parser.depth, ApertureExprParser::kStackSize);
    }
    ApertureExprParse(parser, EXPR_END, 0, result);
    EXPECT_FALSE(result.valid);
}

TEST(MacroLineTest, FieldsCommentsAndEmptyFields) {
    MacroPtr m = MakeMacro({}, {1.5, 7});
    std::vector<double> values;
    m->ParseMacroLine("1,1,$1X2,,-1", values);
    EXPECT_EQ(values, (std::vector<double>{1, 1, 3, 0, -1}));
    values.clear();
    // Comment text is not evaluated: it would assign $2 otherwise.
    m->ParseMacroLine("0$2=width", values);
    m->ParseMacroLine("0 thermal relief, $1 is the size", values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(m->GetParameters(), (std::vector<double>{1.5, 7}));
}

TEST(MacroPrimitiveTest, ShapesOfEachPrimitive) {
    struct Case {
        const char* what;
        std::vector<double> values;
        size_t shapes;
        double area;  // summed over the shapes
        double minx, miny, maxx, maxy;
    };
    const double pi = M_PI;
    const Case cases[] = {
        {"circle", {1, 1, 2, 3, 0}, 1, pi, 2, -1, 4, 1},
        {"circle turned about the origin", {1, 1, 2, 3, 0, 90}, 1, pi, -1, 2, 1, 4},
        {"circle with seven values", {1, 1, 2, 3, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"vector line", {2, 1, 1, 0, 0, 4, 0, 0}, 1, 4, 0, -0.5, 4, 0.5},
        {"vector line 20 turned", {20, 1, 1, 0, 0, 4, 0, 90}, 1, 4, -0.5, 0, 0.5, 4},
        {"vector line short list", {2, 1, 1, 0, 0, 4, 0}, 0, 0, 0, 0, 0, 0},
        {"centre line", {21, 1, 4, 2, 1, 1, 0}, 1, 8, -1, 0, 3, 2},
        {"centre line turned about the origin", {21, 1, 4, 2, 10, 0, 90}, 1, 8, -1, 8, 1, 12},
        {"lower-left line", {22, 1, 4, 2, 1, 1, 0}, 1, 8, 1, 1, 5, 3},
        {"lower-left line turned about the origin", {22, 1, 4, 2, 1, 1, 180}, 1, 8, -5, -3, -1, -1},
        {"square polygon", {5, 1, 4, 0, 0, 2, 0}, 1, 2, -1, -1, 1, 1},
        {"polygon turned about the origin", {5, 1, 4, 10, 0, 2, 90}, 1, 2, -1, 9, 1, 11},
        {"polygon of two vertices", {5, 1, 2, 0, 0, 2, 0}, 0, 0, 0, 0, 0, 0},
        {"polygon of a billion vertices", {5, 1, 1e9, 0, 0, 2, 0}, 0, 0, 0, 0, 0, 0},
        {"outline closed", {4, 1, 4, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 0}, 1, 4, 0, 0, 2, 2},
        {"outline turned", {4, 1, 3, 0, 0, 2, 0, 0, 2, 0, 0, 90}, 1, 2, -2, 0, 0, 2},
        {"outline count beyond the list", {4, 1, 50, 0, 0, 2, 0, 2, 2, 0}, 0, 0, 0, 0, 0, 0},
        {"outline negative count", {4, 1, -3, 0, 0, 2, 0, 2, 2, 0}, 0, 0, 0, 0, 0, 0},
        {"unknown code", {3, 1, 2, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"not a number", {1, 1, NAN, 0, 0}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Shapes out;
        Primitive(c.values, out);
        ASSERT_EQ(out.list.size(), c.shapes) << c.what;
        if (c.shapes == 0) continue;
        double area = 0;
        for (size_t i = 0; i < out.list.size(); ++i) area += SurfaceArea(out.Surface(i));
        EXPECT_NEAR(area, c.area, 1e-3 * c.area) << c.what;
        BoundBox box = out.Box();
        EXPECT_NEAR(box.minx, c.minx, 1e-6) << c.what;
        EXPECT_NEAR(box.miny, c.miny, 1e-6) << c.what;
        EXPECT_NEAR(box.maxx, c.maxx, 1e-6) << c.what;
        EXPECT_NEAR(box.maxy, c.maxy, 1e-6) << c.what;
    }
}

TEST(MacroPrimitiveTest, OutlineClosingPointIsNotDuplicated) {
    Shapes closed, open;
    Primitive({4, 1, 4, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 0}, closed);
    Primitive({4, 1, 4, 0, 0, 2, 0, 2, 2, 0, 2, 1, 0, 0}, open);  // last point differs: kept
    ASSERT_EQ(closed.list.size(), 1u);
    ASSERT_EQ(open.list.size(), 1u);
    EXPECT_EQ(closed.Surface(0)->GetOutline()->GetVertexCount(), 4);
    EXPECT_EQ(open.Surface(0)->GetOutline()->GetVertexCount(), 5);
}

TEST(MacroPrimitiveTest, ExposureAndInchScaling) {
    Shapes out;
    Primitive({1, 0, 1, 0, 0}, out);
    Primitive({1, 1, 1, 0, 0}, out);
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_FALSE(out.list[0]->IsPositive());
    EXPECT_TRUE(out.list[1]->IsPositive());
    // Inch: lengths scale, the count, angle and exposure do not.
    Shapes inch;
    Primitive({5, 1, 4, 1, 0, 0.2, 90}, inch, ZR_UNIT_INCH);
    ASSERT_EQ(inch.list.size(), 1u);
    EXPECT_EQ(inch.Surface(0)->GetOutline()->GetVertexCount(), 4);
    BoundBox box = inch.Box();
    EXPECT_NEAR((box.minx + box.maxx) / 2, 0.0, 1e-9);
    EXPECT_NEAR((box.miny + box.maxy) / 2, 25.4, 1e-9);
    EXPECT_NEAR(box.maxy - box.miny, 0.2 * 25.4, 1e-9);
}

TEST(MacroPrimitiveTest, MoireRingsRunOut) {
    struct Case {
        std::vector<double> values;
        size_t rings;
    };
    const Case cases[] = {
        // R = 5, rings of 1 with gaps of 1: radii 5/4, 3/2, 1/0 (left out).
        {{6, 0, 0, 10, 1, 1, 10, 0.1, 12, 0}, 2},
        {{6, 0, 0, 10, 1, 1, 1, 0.1, 12, 0}, 1},
        {{6, 0, 0, 10, 1, 1, 0, 0.1, 12, 0}, 0},
        // Rings that never shrink, asked a billion times: drawn once.
        {{6, 0, 0, 10, 1, -1, 1e9, 0.1, 12, 0}, 1},
        // A metre wide, 100 rings asked: each ring's circles are some 8,800
        // points, so the rings stop within 50,000 points (the uniting of
        // concentric rings grows with points times rings).
        {{6, 0, 0, 1000, 1, 1, 100, 0.1, 12, 0}, 5},
    };
    for (const Case& c : cases) {
        Shapes out;
        Primitive(c.values, out);
        ASSERT_EQ(out.list.size(), c.rings + 2);
        for (size_t i = 0; i < c.rings; ++i) EXPECT_EQ(out.Surface(i)->GetLoopCount(), 2);
        EXPECT_NEAR(SurfaceArea(out.Surface(c.rings)), 12 * 0.1, 1e-9);
    }
    // Turned about the origin: a moire at (10, 0) turned 90 degrees sits at (0, 10).
    Shapes turned;
    Primitive({6, 10, 0, 10, 1, 1, 2, 0.1, 12, 90}, turned);
    BoundBox box = turned.Box();
    EXPECT_NEAR((box.minx + box.maxx) / 2, 0.0, 1e-9);
    EXPECT_NEAR((box.miny + box.maxy) / 2, 10.0, 1e-9);
}

TEST(MacroPrimitiveTest, ThermalPiecesAndDegenerateGaps) {
    const double pi = M_PI;
    struct Case {
        const char* what;
        std::vector<double> values;
        size_t pieces;
        double area;
    };
    // R = 2, r = 1, gap 0.2: the annulus minus the two bars' parts inside it
    // (the bars cross inside the inner circle).
    auto stripArea = [](double R, double g) {  // area of the disc within |x| < g
        return 2 * (g * std::sqrt(R * R - g * g) + R * R * std::asin(g / R));
    };
    const double ringPart = pi * 4 - pi * 1 - 2 * (stripArea(2, 0.1) - stripArea(1, 0.1));
    const Case cases[] = {
        {"thermal", {7, 0, 0, 4, 2, 0.2, 0}, 4, ringPart},
        {"no gap: annulus", {7, 0, 0, 4, 2, 0, 0}, 1, pi * 3},
        {"gap covering the pad", {7, 0, 0, 4, 2, 3, 0}, 0, 0},
        {"inner not below outer", {7, 0, 0, 2, 4, 0.2, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        Shapes out;
        Primitive(c.values, out);
        ASSERT_EQ(out.list.size(), c.pieces) << c.what;
        double area = 0;
        for (size_t i = 0; i < out.list.size(); ++i) area += SurfaceArea(out.Surface(i));
        EXPECT_NEAR(area, c.area, 2e-3 * (c.area + 1)) << c.what;
    }
    // A gap wider than the inner diameter: four plain pieces with finite
    // corners, meeting the bars at their crossing.
    Shapes wide;
    Primitive({7, 0, 0, 4, 0.5, 1, 0}, wide);
    ASSERT_EQ(wide.list.size(), 4u);
    for (ZrGeoShape* s : wide.list) {
        BoundBox b = s->GetBoundBox();
        EXPECT_TRUE(std::isfinite(b.minx) && std::isfinite(b.maxx) && std::isfinite(b.miny) && std::isfinite(b.maxy));
        EXPECT_GT(SurfaceArea(static_cast<ZrGeoSurface*>(s->GetGeoRef())), 0.1);
    }
    // Turned about the origin.
    Shapes turned;
    Primitive({7, 10, 0, 4, 2, 0.2, 90}, turned);
    BoundBox box = turned.Box();
    EXPECT_NEAR((box.minx + box.maxx) / 2, 0.0, 1e-6);
    EXPECT_NEAR((box.miny + box.maxy) / 2, 10.0, 1e-6);
}

TEST(MacroSymbolTest, BodyToUnitedSurfaces) {
    // A dark circle with a clear one inside: one surface with a hole.
    MacroPtr donut = MakeMacro({"0 donut", "1,1,$1,0,0", "$2=$1/2", "1,0,$2,0,0"}, {4});
    SymbolPtr sym(donut->CreateSymbol());
    ASSERT_NE(sym, nullptr);
    ZrSymbolDiy* diy = static_cast<ZrSymbolDiy*>(sym.get());
    EXPECT_EQ(diy->GetSymbolType(), SYMBOL_DIY);
    EXPECT_EQ(diy->GetSymbolIndex(), 10);
    EXPECT_STREQ(diy->GetName(), L"rs274x.diy.M");
    ASSERT_EQ(diy->GetSurfaceVec().size(), 1u);
    EXPECT_EQ(diy->GetSurfaceVec()[0]->GetLoopCount(), 2);
    EXPECT_NEAR(SurfaceArea(diy->GetSurfaceVec()[0]), M_PI * (4 - 1), 0.01);
    EXPECT_EQ(diy->GetMacroBody().size(), 4u);
    EXPECT_EQ(diy->GetParameterList(), (std::vector<double>{4, 2}));

    // Primitives apply in their order, a clear one erasing only what came
    // before it, however many dark ones precede it (more than one group of
    // the grouped union): twenty discs of radius 2, a clear disc of radius
    // 1, then a dark disc of radius 0.5 inside the hole.
    std::vector<std::string> layered(20, "1,1,4,0,0");
    layered.push_back("1,0,2,0,0");
    layered.push_back("1,1,1,0,0");
    MacroPtr rings = MakeMacro(layered);
    SymbolPtr ringsSym(rings->CreateSymbol());
    const auto& ringSurfaces = static_cast<ZrSymbolDiy*>(ringsSym.get())->GetSurfaceVec();
    ASSERT_EQ(ringSurfaces.size(), 2u);
    EXPECT_NEAR(SurfaceArea(ringSurfaces[0]) + SurfaceArea(ringSurfaces[1]), M_PI * (4 - 1 + 0.25), 0.01);

    // Overlapping dark primitives unite into one surface; separate ones stay apart.
    MacroPtr pair = MakeMacro({"1,1,2,0,0", "1,1,2,1,0", "21,1,1,1,10,0,0"});
    SymbolPtr two(pair->CreateSymbol());
    EXPECT_EQ(static_cast<ZrSymbolDiy*>(two.get())->GetSurfaceVec().size(), 2u);

    // Only variables: a custom symbol without surfaces.
    MacroPtr vars = MakeMacro({"$1=2", "$2=$1X3"}, {}, ZR_UNIT_INCH);
    SymbolPtr empty(vars->CreateSymbol());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(static_cast<ZrSymbolDiy*>(empty.get())->GetSurfaceVec().empty());
    // The modifiers stay as written, beside their unit.
    EXPECT_EQ(empty->GetParameterList(), (std::vector<double>{2, 6}));
    EXPECT_EQ(empty->GetParameterUnit(), ZR_UNIT_INCH);
}

namespace {

// The rounded-rectangle macro as KiCad writes it: a four-corner outline,
// circles at the corners and lines of the corner diameter between them; the
// corners come already turned by the pad's rotation.
const std::vector<std::string> kRoundRectBody = {
    "0 Rectangle with rounded corners",          "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0",
    "1,1,$1+$1,$2,$3,0",                         "1,1,$1+$1,$4,$5,0",
    "1,1,$1+$1,$6,$7,0",                         "1,1,$1+$1,$8,$9,0",
    "20,1,$1+$1,$2,$3,$4,$5,0",                  "20,1,$1+$1,$4,$5,$6,$7,0",
    "20,1,$1+$1,$6,$7,$8,$9,0",                  "20,1,$1+$1,$8,$9,$2,$3,0"};

// Signed distance of a point from a rounded rectangle of half sizes
// (hx + r, hy + r) turned by t about the origin: negative inside.
double RoundRectDistance(AcGePoint2d p, double hx, double hy, double r, double t) {
    const double u = p.x * std::cos(-t) - p.y * std::sin(-t), w = p.x * std::sin(-t) + p.y * std::cos(-t);
    const double dx = std::max(std::fabs(u) - hx, 0.0), dy = std::max(std::fabs(w) - hy, 0.0);
    return std::hypot(dx, dy) - r;
}

}  // namespace

// Every point of the united outline, the vertices and the chord middles
// alike, lies within 0.5 um of the true rounded rectangle at every rotation.
TEST(MacroSymbolTest, RotatedRoundRectKeepsItsOutline) {
    const double r = 0.25, hx = 0.25, hy = 0.15;
    for (int deg = 0; deg < 360; deg += 15) {
        const double t = deg * M_PI / 180;
        std::vector<double> params = {r};
        for (const AcGePoint2d& c : {AcGePoint2d(-hx, -hy), AcGePoint2d(hx, -hy), AcGePoint2d(hx, hy),
                                     AcGePoint2d(-hx, hy)}) {
            params.push_back(c.x * std::cos(t) - c.y * std::sin(t));
            params.push_back(c.x * std::sin(t) + c.y * std::cos(t));
        }
        MacroPtr macro = MakeMacro(kRoundRectBody, params);
        SymbolPtr sym(macro->CreateSymbol());
        const auto& surfaces = static_cast<ZrSymbolDiy*>(sym.get())->GetSurfaceVec();
        ASSERT_EQ(surfaces.size(), 1u) << deg;
        std::vector<AcGePoint2d> pts;
        surfaces[0]->GetOutline()->ToBuffer(1e-5, pts);
        double worst = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const AcGePoint2d& a = pts[i];
            const AcGePoint2d& b = pts[(i + 1) % pts.size()];
            const AcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
            worst = std::max({worst, std::fabs(RoundRectDistance(a, hx, hy, r, t)),
                              std::fabs(RoundRectDistance(mid, hx, hy, r, t))});
        }
        EXPECT_LT(worst, 0.0005) << deg << " degrees";
    }
}
