/*
 * Checks how the text of one aperture definition becomes a symbol: its kind, name, size in
 * millimetres, and the parameters kept as written with their unit. Define parses a text and holds
 * the result; for custom symbols OnlySurface fetches the single surface, and SignedArea measures
 * its loops, where the sign also proves the winding. The last test hands raw symbols to a layer
 * instead, to see which one a repeated code finds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/camio/ParseAperture.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "symbol_ptr.h"

namespace {

using camio_test::SymbolPtr;

// Millimetres and an empty macro map are the defaults, so a case names a unit or macros only when
// it depends on them. A definition that yields no symbol compares equal to nullptr.
SymbolPtr Define(const char* text, ZRUnitType unit = ZR_UNIT_MM, const ApertureMacroMap& macros = {}) {
    return SymbolPtr(ParseApertureDefinition(text, unit, macros));
}

// Signed area of a loop from a fine flattening: positive counter-clockwise.
double SignedArea(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> p;
    loop->ToBuffer(1e-6, p);
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const AcGePoint2d& a = p[i];
        const AcGePoint2d& b = p[(i + 1) % p.size()];
        // Shoelace term. The outline and hole tests rely on the sign as well as the size, so the
        // order of the points must not be changed here.
        sum += a.x * b.y - a.y * b.x;
    }
    return sum / 2;
}

// The cast holds only for a SYMBOL_DIY symbol. The surface stays with the symbol, so the symbol
// must outlive its use. A wrong count is reported without ending the test, and an empty list gives
// null.
ZrGeoSurface* OnlySurface(ZrSymbol* s) {
    auto& surfaces = static_cast<ZrSymbolDiy*>(s)->GetSurfaceVec();
    EXPECT_EQ(surfaces.size(), 1u);
    return surfaces.empty() ? nullptr : surfaces[0];
}

}  // namespace

TEST(ApertureTest, PlainSymbols) {
    SymbolPtr c = Define("D10C,0.01", ZR_UNIT_INCH);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetSymbolType(), SYMBOL_CIRCLE);
    // 0.01 inch is a diameter of 0.254 mm, hence the radius 0.127.
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(c.get())->GetRadius(), 0.127, 1e-12);
    EXPECT_EQ(c->GetSymbolIndex(), 10);
    EXPECT_STREQ(c->GetName(), L"r");
    EXPECT_EQ(c->GetTemplateName(), "C");
    // The geometry is converted to millimetres but the parameter keeps the written 0.01, which is
    // why the unit is stored beside it.
    EXPECT_EQ(c->GetParameterList(), std::vector<double>{0.01});
    EXPECT_EQ(c->GetParameterUnit(), ZR_UNIT_INCH);

    SymbolPtr r = Define("D11R,0.06X0.03");
    ASSERT_EQ(r->GetSymbolType(), SYMBOL_RECT);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolRect*>(r.get())->GetWidth(), 0.06);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolRect*>(r.get())->GetHeight(), 0.03);
    EXPECT_STREQ(r->GetName(), L"rect");

    // An obround with equal sides is a circle, of radius 0.05 / 2; the name still tells that it
    // was written as an obround.
    SymbolPtr round = Define("D15O,0.05X0.05");
    ASSERT_EQ(round->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolCircle*>(round.get())->GetRadius(), 0.025);
    EXPECT_STREQ(round->GetName(), L"oval.r");

    SymbolPtr oval = Define("D16O,0.05X0.03", ZR_UNIT_INCH);
    ASSERT_EQ(oval->GetSymbolType(), SYMBOL_OBROUND);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolObRound*>(oval.get())->GetWidth(), 0.05 * 25.4);
    EXPECT_STREQ(oval->GetName(), L"oval");
}

TEST(ApertureTest, DefinitionsWithoutSymbol) {
    // Each of these must give null, not an empty symbol. For the square hole of D13 the bound is
    // 0.025 * 1.414 = 0.03535, which a side of 0.04 passes.
    const char* cases[] = {
        "D18C",                      // no comma, no diameter
        "D13C,0.05X0.04X0.04",       // hole side above r * 1.414
        "D13C,1X0.1X0.1X0.1",        // too many values
        "D14R,0.06X0.03X0.06X0.01",  // hole as wide as the rectangle
        "D14R,0.06X0.03X0.01X0.03",  // hole as high as the rectangle
        "D14R,0.06",                 // too few
        "D15O,1X1X1X1X1",            // too many
        "D20P,1",                    // no vertex count
        "D21UNKNOWN,1X2",            // no such macro
        "",
    };
    for (const char* text : cases) EXPECT_EQ(Define(text), nullptr) << text;
    // A template name of any length is compared whole.
    std::string longName = "D22" + std::string(5000, 'Q') + ",1";
    EXPECT_EQ(Define(longName.c_str()), nullptr);
}

TEST(ApertureTest, CustomSymbolsWithHoles) {
    struct Case {
        const char* text;
        const wchar_t* name;
        double outerArea;  // counter-clockwise outline
        double holeArea;   // clockwise hole
    };
    const double pi = M_PI;
    // The areas are worked out from the text. The first two rows share theirs because the larger
    // diameter becomes the outline in whichever order the two are written. The 0.06 by 0.02
    // obround is a 0.04 by 0.02 rectangle plus two half discs of radius 0.01. The hexagon has its
    // corners on a radius of 0.05, giving 1.5 * sqrt(3) * 0.05 * 0.05. One hole value makes a
    // round hole, two a rectangular one: 0.03 by 0.02 is 0.0006.
    const Case cases[] = {
        {"D11C,0.05X0.02", L"circle.diy 0.05x0.02", pi * 0.025 * 0.025, pi * 0.01 * 0.01},
        {"D12C,0.02X0.05", L"circle.diy 0.02x0.05", pi * 0.025 * 0.025, pi * 0.01 * 0.01},
        {"D13C,0.05X0.03X0.02", L"circle.diy 0.05x0.03x0.02", pi * 0.025 * 0.025, 0.0006},
        {"D14R,0.06X0.03X0.01", L"rect.diy 0.06x0.03x0.01", 0.0018, pi * 0.005 * 0.005},
        {"D14R,0.06X0.03X0.05X0.01", L"rect.diy 0.06x0.03x0.05x0.01", 0.0018, 0.0005},
        {"D15O,0.06X0.02X0.01", L"oval.diy 0.06x0.02x0.01", 0.04 * 0.02 + pi * 0.01 * 0.01, pi * 0.005 * 0.005},
        {"D15O,0.06X0.02X0.03X0.01", L"oval.diy 0.06x0.02x0.03x0.01", 0.04 * 0.02 + pi * 0.01 * 0.01, 0.0003},
        {"D17P,0.1X6X0X0.02X0.01", L"polygon.diy", 1.5 * std::sqrt(3.0) * 0.05 * 0.05, 0.0002},
        {"D17P,0.1X6X0X0.02", L"polygon.diy", 1.5 * std::sqrt(3.0) * 0.05 * 0.05, pi * 0.01 * 0.01},
    };
    for (const Case& c : cases) {
        SymbolPtr s = Define(c.text);
        ASSERT_NE(s, nullptr) << c.text;
        ASSERT_EQ(s->GetSymbolType(), SYMBOL_DIY) << c.text;
        EXPECT_EQ(std::wstring(s->GetName()), c.name) << c.text;
        ZrGeoSurface* surface = OnlySurface(s.get());
        ASSERT_NE(surface, nullptr);
        // Asserted because the outline and the hole are both used below without a null check.
        ASSERT_EQ(surface->GetLoopCount(), 2) << c.text;
        ZrGeoLoop* outer = surface->GetOutline();
        ZrGeoLoop* hole = surface->GetNextLoop(outer);
        // The tolerance is relative, since the areas differ in size and round loops are measured
        // through chords.
        EXPECT_NEAR(SignedArea(outer), c.outerArea, 1e-4 * c.outerArea) << c.text;
        // The expected area is negative: a hole must run clockwise, against its outline.
        EXPECT_NEAR(SignedArea(hole), -c.holeArea, 1e-4 * c.holeArea) << c.text;
        // Values are separated by X, so a text with four of them, like the last but one polygon,
        // must keep five parameters.
        EXPECT_EQ(s->GetParameterList().size(), std::count(c.text, c.text + std::strlen(c.text), 'X') + 1u);
    }
}

TEST(ApertureTest, PolygonVerticesAndRotation) {
    SymbolPtr hex = Define("D16P,0.1X6X30");
    ASSERT_NE(hex, nullptr);
    ZrGeoLoop* loop = OnlySurface(hex.get())->GetOutline();
    ASSERT_EQ(loop->GetVertexCount(), 6);
    AcGePoint2d first = loop->GetFirstVertex()->GetPosition();
    // The size 0.1 is the diameter through the corners, and the third value turns the first corner
    // from the x axis: 30 degrees on radius 0.05 gives about (0.0433, 0.025).
    EXPECT_NEAR(first.x, 0.05 * std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(first.y, 0.05 * std::sin(M_PI / 6), 1e-12);
    EXPECT_GT(SignedArea(loop), 0);
    // The rectangular hole turns with the polygon.
    SymbolPtr turned = Define("D17P,0.1X4X90X0.04X0.01");
    ZrGeoLoop* hole = OnlySurface(turned.get())->GetNextLoop(OnlySurface(turned.get())->GetOutline());
    BoundBox box = hole->GetBoundBox();
    // A hole 0.04 wide and 0.01 high, turned by 90 degrees, must measure 0.01 by 0.04.
    EXPECT_NEAR(box.maxx - box.minx, 0.01, 1e-12);
    EXPECT_NEAR(box.maxy - box.miny, 0.04, 1e-12);
    // Six or more values: no hole. Degenerate counts: no surface, no failure.
    EXPECT_EQ(OnlySurface(Define("D18P,0.1X6X0X1X1X1").get())->GetLoopCount(), 1);
    // Unlike a definition with too few values, these still give a symbol; it just has no surface.
    for (const char* text : {"D19P,0.1X2", "D19P,0.1X-5", "D19P,0.1X1e12"}) {
        SymbolPtr s = Define(text);
        ASSERT_NE(s, nullptr) << text;
        EXPECT_TRUE(static_cast<ZrSymbolDiy*>(s.get())->GetSurfaceVec().empty()) << text;
    }
}

TEST(ApertureTest, ParameterTextAndNumbers) {
    struct Case {
        const char* text;
        int index;
        std::vector<double> params;
    };
    // Empty pieces between separators are dropped, so 0.5XX.25X gives two values, while text that
    // is no number counts as 0 and keeps its place. A code without the leading D gives index 0.
    const Case cases[] = {
        {"D10C,0.5", 10, {0.5}},        {"D11R,0.5XX.25X", 11, {0.5, 0.25}}, {"D12R,abcX1", 12, {0, 1}},
        {"D13R,+1X1e-1", 13, {1, 0.1}}, {"D14C,1X0.5", 14, {1, 0.5}},        {"XC,1", 0, {1}},
        {"D999999999999C,1", -1, {1}},  // a huge code: read without overflow
    };
    for (const Case& c : cases) {
        SymbolPtr s = Define(c.text);
        ASSERT_NE(s, nullptr) << c.text;
        // A negative index in the table means that the index is not compared, only that the
        // definition is read.
        if (c.index >= 0) {
            EXPECT_EQ(s->GetSymbolIndex(), c.index) << c.text;
        }
        EXPECT_EQ(s->GetParameterList(), c.params) << c.text;
    }
}

TEST(ApertureTest, MacroApertureKeepsBodyAndWrittenModifiers) {
    ApertureMacroMap macros;
    // The first body line is a macro comment. It draws nothing, yet GetMacroBody must return it
    // with the rest.
    macros["DONUT"] = {"0 ring of $1 with hole $2", "1,1,$1,0,0", "1,0,$2,0,0"};
    // X multiplies in a macro, so $2 becomes 2 * 3 = 6.
    macros["VARS"] = {"$1=2", "$2=$1X3"};
    SymbolPtr s = Define("D20DONUT,0.1X0.05", ZR_UNIT_INCH, macros);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSymbolType(), SYMBOL_DIY);
    EXPECT_STREQ(s->GetName(), L"rs274x.diy.DONUT");
    EXPECT_EQ(s->GetTemplateName(), "DONUT");
    EXPECT_EQ(s->GetSymbolIndex(), 20);
    EXPECT_EQ(s->GetMacroBody(), macros["DONUT"]);
    EXPECT_EQ(s->GetParameterList(), (std::vector<double>{0.1, 0.05}));
    EXPECT_EQ(s->GetParameterUnit(), ZR_UNIT_INCH);
    ZrGeoSurface* surface = OnlySurface(s.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetLoopCount(), 2);
    BoundBox box = surface->GetBoundBox();
    // The outer diameter of 0.1 inch is 2.54 mm, while the parameters above stay in inches.
    EXPECT_NEAR(box.maxx - box.minx, 2.54, 1e-3);

    SymbolPtr vars = Define("D21VARS", ZR_UNIT_MM, macros);
    ASSERT_NE(vars, nullptr);
    // A body of assignments alone draws no primitive, so there is a symbol without a surface. Its
    // parameter list holds the assigned variables, although the definition itself passes none.
    EXPECT_TRUE(static_cast<ZrSymbolDiy*>(vars.get())->GetSurfaceVec().empty());
    EXPECT_EQ(vars->GetParameterList(), (std::vector<double>{2, 6}));
}

TEST(ApertureTest, FirstDefinitionOfACodeWins) {
    ZrLayerref* layer = ZrLayerref::Create();
    // Raw pointers here, because both symbols are handed to the layer and the test does not
    // release them itself.
    ZrSymbol* first = ParseApertureDefinition("D19C,0.5", ZR_UNIT_MM, {});
    layer->AppendSymbol(first);
    layer->AppendSymbol(ParseApertureDefinition("D19R,0.02X0.01", ZR_UNIT_MM, {}));
    // Compares the pointers, so a later symbol that merely looks alike would not pass.
    EXPECT_EQ(layer->GetSymbol(19), first);
    layer->Release();
}
