/*
 * Checks the symbol kinds (circle, rectangle, obround, custom and tool) through their size texts,
 * bounding boxes, conversion to shapes, drawing, mirroring, cloning and resizing. Symbols come
 * from Create or a helper with a reference that the test must give up, either through Owned or by
 * an explicit Release. Drawing tests first set up a BitmapCanvas and then either look at the lit
 * pixels or capture the primitives sent to OpenGL. Expected numbers are mostly worked out from the
 * sizes in the test, so changing a size means changing the results that follow from it.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolTool.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/tests/geo_test_util.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace symbol_cases {

using geo_test::kPi;
using geo_test::Owned;
using geo_test::PointNear;
using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::Capture;
using gl_test::CountLit;

namespace {

// Takes a radius, whereas the texts show the diameter: Circle(0.1) is named r0.2mm. The caller
// owns the result.
ZrSymbolCircle* Circle(double r) {
    ZrSymbolCircle* s = ZrSymbolCircle::Create();
    s->SetRadius(r);
    return s;
}

// Builds any symbol kind that has SetWidth and SetHeight. Both are full extents, so 4 by 2 gives a
// box from -2 to 2 and from -1 to 1. The caller owns the result.
template <class T>
T* Sized(double w, double h) {
    T* s = T::Create();
    s->SetWidth(w);
    s->SetHeight(h);
    return s;
}

// An L-shaped custom symbol, not symmetric about either axis: the 2 x 2
// square at the origin's upper right with the 1 x 1 square at its upper
// right corner cut away as a hole.
ZrSymbolDiy* LShape(const wchar_t* name = L"ell") {
    // The hole loop runs clockwise, against the counter-clockwise outline. It shares the outline's
    // upper right corner, so the box stays 0 to 2 both ways although that corner is empty. The
    // missing symmetry is what lets the mirror and rotation tests tell the directions apart.
    ZrSymbolDiy* s = ZrSymbolDiy::Create();
    s->AppendSurface(geo_test::Surface(
        {geo_test::Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), geo_test::Polygon({{1, 1}, {1, 2}, {2, 2}, {2, 1}})}));
    s->SetName(name);
    return s;
}

// Owns the shapes that TransToGeoShape appends to its list, and releases them even when a failed
// ASSERT leaves the test early.
struct Shapes {
    std::vector<ZrGeoShape*> list;
    ~Shapes() {
        for (ZrGeoShape* s : list) s->Release();
    }
};

// Shoelace area: positive for a counter-clockwise ring.
double SignedArea(const std::vector<AcGePoint2d>& ring) {
    double a = 0;
    // The modulo closes the ring from the last point to the first. For a 2 by 2 square from the
    // origin the terms are 0, 4, 4 and 0, and half of their sum is 4.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const AcGePoint2d& p = ring[i];
        const AcGePoint2d& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// The limits come as both x values and then both y values, not corner by corner. The tight default
// suits plain sums; callers pass a wider eps after a rotation or a resize.
void ExpectBox(const BoundBox& b, double minx, double maxx, double miny, double maxy, double eps = 1e-12) {
    EXPECT_NEAR(b.minx, minx, eps);
    EXPECT_NEAR(b.maxx, maxx, eps);
    EXPECT_NEAR(b.miny, miny, eps);
    EXPECT_NEAR(b.maxy, maxy, eps);
}

}  // namespace

// ---- texts ----

TEST(ZrSymbolText, NamesAndSizesIgnoreTheLocale) {
    // A radius of 0.1 mm is a diameter of 0.2 mm, or 7.87402 mil. The display texts keep six
    // significant digits, so 19.68504 shows as 19.685. The ODB names count in microns or mils,
    // keep the full precision of the double and carry no unit. The obround starts with "ovil" in
    // one text and "oval" in the other, and the table pins both.
    Owned<ZrSymbol> circle(Circle(0.1));
    Owned<ZrSymbol> rect(Sized<ZrSymbolRect>(0.5, 0.3));
    Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(0.5, 0.3));
    struct Case {
        ZrSymbol* symbol;
        ZRUnitType unit;
        const wchar_t *format, *size, *odb;
    } cases[] = {
        {circle.get(), ZR_UNIT_MM, L"r0.2mm", L"r0.2mm", L"r200"},
        {circle.get(), ZR_UNIT_INCH, L"r7.87402mil", L"r7.87402mil", L"r7.874015748031496"},
        {rect.get(), ZR_UNIT_MM, L"rect0.5X0.3mm", L"0.5X0.3mm", L"rect500x300"},
        {rect.get(), ZR_UNIT_INCH, L"rect19.685X11.811mil", L"19.685X11.811mil", L"rect19.68503937007874x11.811023622047244"},
        {oval.get(), ZR_UNIT_MM, L"ovil0.5X0.3mm", L"0.5X0.3mm", L"oval500x300"},
        {oval.get(), ZR_UNIT_INCH, L"ovil19.685X11.811mil", L"19.685X11.811mil", L"oval19.68503937007874x11.811023622047244"},
        // Any unit other than inch is millimetre.
        {circle.get(), static_cast<ZRUnitType>(7), L"r0.2mm", L"r0.2mm", L"r200"},
    };

    // Has to be set before the setlocale calls, because the C library looks there when it loads a
    // locale by name.
    setenv("LOCPATH", PELLORA_TEST_LOCALE_DIR, 1);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // "C" comes first, so the table is checked at least once even where none of the other locales
    // can be loaded.
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        for (const Case& c : cases) {
            EXPECT_EQ(c.symbol->FormatStr(c.unit), c.format) << locale;
            EXPECT_EQ(c.symbol->getSizeStr(c.unit), c.size) << locale;
            EXPECT_EQ(c.symbol->GetODBName(c.unit), c.odb) << locale;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");

    // Custom symbols and tools answer with their name and no size.
    Owned<ZrSymbolDiy> diy(LShape(L"rs274x.diy.THERM"));
    Owned<ZrSymbolTool> tool(ZrSymbolTool::Create());
    tool->SetRadius(0.4);
    tool->SetName(L"T01");
    // The casts to the common base are needed because a braced list in a range-for must have a
    // single element type.
    for (ZrSymbol* s : {static_cast<ZrSymbol*>(diy.get()), static_cast<ZrSymbol*>(tool.get())}) {
        for (ZRUnitType unit : {ZR_UNIT_MM, ZR_UNIT_INCH}) {
            EXPECT_EQ(s->FormatStr(unit), s->GetName());
            EXPECT_EQ(s->GetODBName(unit), s->GetName());
            EXPECT_EQ(s->getSizeStr(unit), L"");
        }
    }
}

TEST(ZrSymbolText, BaseFieldsAndKinds) {
    Owned<ZrSymbolDiy> diy(ZrSymbolDiy::Create());
    // A new symbol has index -1 and an empty name. Setting a null name empties it, so GetName can
    // still be read as a string afterwards.
    EXPECT_EQ(diy->GetSymbolIndex(), -1);
    EXPECT_STREQ(diy->GetName(), L"");
    diy->SetName(L"x");
    diy->SetName(nullptr);
    EXPECT_STREQ(diy->GetName(), L"");
    diy->SetSymbolAngle(0.5);
    EXPECT_EQ(diy->GetSymbolAngle(), 0.5);

    // Only the stored custom value is translated when the type is read back. Other values, even
    // one such as 7 that the test casts in, are reported as they were stored.
    struct Case {
        SymbolType stored;
        SymbolType reported;
    } stored[] = {{static_cast<SymbolType>(ZrSymbolDiy::kStoredCustomType), SYMBOL_DIY},
                  {SYMBOL_NULL, SYMBOL_NULL},
                  {static_cast<SymbolType>(7), static_cast<SymbolType>(7)}};
    EXPECT_EQ(diy->GetSymbolType(), SYMBOL_DIY);
    for (const Case& c : stored) {
        diy->SetSymbolType(c.stored);
        EXPECT_EQ(diy->GetSymbolType(), c.reported) << c.stored;
    }

    Owned<ZrSymbol> circle(Circle(1));
    Owned<ZrSymbol> rect(Sized<ZrSymbolRect>(1, 1));
    Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(1, 1));
    Owned<ZrSymbol> tool(ZrSymbolTool::Create());
    EXPECT_EQ(circle->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_EQ(rect->GetSymbolType(), SYMBOL_RECT);
    EXPECT_EQ(oval->GetSymbolType(), SYMBOL_OBROUND);
    EXPECT_EQ(tool->GetSymbolType(), SYMBOL_TOOL);
}

TEST(ZrSymbolTool, TakesTheLeastUsedPaletteColour) {
    // The expected ids 0 and 1 count from a fresh palette, so it is set up before the tools are
    // created. Creating the first tool already uses up a colour, which is why the second one gets
    // the next.
    ZrColor::InitColor();
    Owned<ZrSymbolTool> first(ZrSymbolTool::Create());
    Owned<ZrSymbolTool> second(ZrSymbolTool::Create());
    EXPECT_EQ(first->GetColor(), ZrColor::GetColorForId(0));
    EXPECT_EQ(second->GetColor(), ZrColor::GetColorForId(1));
    EXPECT_EQ(first->GetCompensateNumber(), 0);
    EXPECT_EQ(first->GetFeedrate(), 0.0);
    EXPECT_EQ(first->GetRotate(), 0.0);
}

// ---- boxes and shapes ----

TEST(ZrSymbolShapes, BoxesInTheSymbolFrame) {
    Owned<ZrSymbol> circle(Circle(0.5));
    Owned<ZrSymbol> rect(Sized<ZrSymbolRect>(4, 2));
    Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(1, 3));
    Owned<ZrSymbolDiy> diy(LShape());
    Owned<ZrSymbolDiy> empty(ZrSymbolDiy::Create());
    ExpectBox(circle->GetBoundBox(), -0.5, 0.5, -0.5, 0.5);
    ExpectBox(rect->GetBoundBox(), -2, 2, -1, 1);
    ExpectBox(oval->GetBoundBox(), -0.5, 0.5, -1.5, 1.5);
    // This square reaches from -3.5 to -2.5 in x and from -0.5 to 0.5 in y. Joined with the L at 0
    // to 2, it gives the box below. A custom symbol without surfaces reports an invalid box, not a
    // point at the origin.
    diy->AppendSurface(geo_test::SquareRing(AcGePoint2d(-3, 0), 0.5));
    ExpectBox(diy->GetBoundBox(), -3.5, 2, -0.5, 2);
    EXPECT_FALSE(empty->GetBoundBox().IsValid());
}

// Each kind turns into its own geometry: a circle stays a circle, a rectangle becomes four corner
// points, an obround a wide segment, and a custom symbol copies of its surfaces. TransToGeoShape
// appends to the list, so the indices 0, 1 and 2 into the shared list follow the order of the
// calls.
TEST(ZrSymbolShapes, PlacedShapesOfEveryKind) {
    const AcGePoint2d at(1, 2);
    const double quarter = kPi / 2;  // turns x onto y
    Shapes out;

    Owned<ZrSymbol> circle(Circle(0.3));
    circle->TransToGeoShape(at, quarter, out.list);
    ASSERT_EQ(out.list.size(), 1u);
    auto* disc = static_cast<ZrGeoCircle*>(out.list[0]->GetGeoRef());
    ASSERT_EQ(disc->GetGeoType(), GEO_CIRCLE);
    EXPECT_TRUE(PointNear(disc->GetCenterPoint(), 1, 2));
    EXPECT_EQ(disc->GetRadius(), 0.3);
    EXPECT_TRUE(out.list[0]->IsPositive());

    Owned<ZrSymbol> rect(Sized<ZrSymbolRect>(4, 2));
    rect->TransToGeoShape(at, quarter, out.list);
    auto* quad = static_cast<ZrGeoQuad*>(out.list[1]->GetGeoRef());
    ASSERT_EQ(quad->GetGeoType(), GEO_QUAD);
    ASSERT_EQ(quad->m_points.size(), 4u);
    // (-2, -1), (2, -1), (2, 1), (-2, 1) turned a quarter and moved.
    EXPECT_TRUE(PointNear(quad->m_points[0], 2, 0, 1e-12));
    // A quarter turn takes (x, y) to (-y, x): the corner (2, -1) becomes (1, 2), and the position
    // (1, 2) moves it to (2, 4).
    EXPECT_TRUE(PointNear(quad->m_points[1], 2, 4, 1e-12));
    EXPECT_TRUE(PointNear(quad->m_points[2], 0, 4, 1e-12));
    EXPECT_TRUE(PointNear(quad->m_points[3], 0, 0, 1e-12));

    // With equal sides no straight part is left, so the result is a circle of half the width and
    // not a segment of zero length.
    Owned<ZrSymbol> round(Sized<ZrSymbolObRound>(0.3, 0.3));
    round->TransToGeoShape(at, quarter, out.list);
    ASSERT_EQ(out.list[2]->GetGeoRef()->GetGeoType(), GEO_CIRCLE);
    EXPECT_EQ(static_cast<ZrGeoCircle*>(out.list[2]->GetGeoRef())->GetRadius(), 0.15);

    struct Case {
        double w, h, angle;
        AcGePoint2d a, b;
    } ovals[] = {
        {0.4, 0.2, 0, AcGePoint2d(-0.1, 0), AcGePoint2d(0.1, 0)},
        {0.4, 0.2, quarter, AcGePoint2d(0, -0.1), AcGePoint2d(0, 0.1)},
        {0.2, 0.4, 0, AcGePoint2d(0, -0.1), AcGePoint2d(0, 0.1)},
    };
    // The segment is as long as the longer side less the shorter: 0.4 - 0.2 = 0.2, so its ends lie
    // 0.1 either side of the centre. Half the shorter side is the half width. Swapping width and
    // height gives the same ends as a quarter turn.
    for (const Case& c : ovals) {
        Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(c.w, c.h));
        Shapes one;
        oval->TransToGeoShape(at, c.angle, one.list);
        ASSERT_EQ(one.list.size(), 1u);
        auto* seg = static_cast<ZrGeoSeg*>(one.list[0]->GetGeoRef());
        ASSERT_EQ(seg->GetGeoType(), GEO_SEG);
        EXPECT_TRUE(PointNear(seg->GetStartPoint(), 1 + c.a.x, 2 + c.a.y, 1e-12)) << c.w << "x" << c.h;
        EXPECT_TRUE(PointNear(seg->GetEndPoint(), 1 + c.b.x, 2 + c.b.y, 1e-12)) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), 0.1);
    }

    // Custom: placed copies; the symbol's own surfaces stay where they are.
    Owned<ZrSymbolDiy> diy(LShape());
    Shapes placed;
    // A half turn takes the box 0 to 2 onto -2 to 0 on both axes, and the move by 10 in x puts it
    // at 8 to 10.
    diy->TransToGeoShape(AcGePoint2d(10, 0), kPi, placed.list);
    ASSERT_EQ(placed.list.size(), 1u);
    ExpectBox(placed.list[0]->GetBoundBox(), 8, 10, -2, 0, 1e-9);
    ExpectBox(diy->GetBoundBox(), 0, 2, 0, 2);
    EXPECT_NE(placed.list[0]->GetGeoRef(), diy->GetSurfaceVec()[0]);
    AcGePoint2d nearest;
    // Turned back into the symbol's frame, this point is (0.5, 0.5), in the solid part. The next
    // one is (1.5, 1.5), the middle of the hole and 0.5 from its edges, hence the bound of 0.4.
    EXPECT_EQ(placed.list[0]->GetGeoRef()->DistanceToPoint(AcGePoint2d(9.5, -0.5), nearest), 0) << "solid part";
    EXPECT_GT(placed.list[0]->GetGeoRef()->DistanceToPoint(AcGePoint2d(8.5, -1.5), nearest), 0.4) << "the hole";
}

TEST(ZrSymbolShapes, ObroundOutlineSamplesEachCapAsAQuarterTurn) {
    // Radius 1 at tolerance 0.001: int((pi/2) / acos(0.999)) + 2 = 37 points a cap.
    std::vector<AcGePoint2d> out = {AcGePoint2d(9, 9)};
    Owned<ZrSymbolObRound> wide(Sized<ZrSymbolObRound>(4, 2));
    // The point already in the vector must disappear: this call replaces the content, whereas
    // TransToGeoShape appends. Two caps of 37 points make the 74.
    wide->TransToPolyline(AcGePoint2d(0, 0), 0, 0.001, out);
    ASSERT_EQ(out.size(), 74u);
    EXPECT_TRUE(PointNear(out[0], -1, -1, 1e-12));
    EXPECT_TRUE(PointNear(out[36], -1, 1, 1e-12));
    EXPECT_TRUE(PointNear(out[37], 1, 1, 1e-12));
    EXPECT_TRUE(PointNear(out[73], 1, -1, 1e-12));
    for (const AcGePoint2d& p : out) {
        // The cap centres lie at half the difference of the sides, (4 - 2) / 2 = 1, left and right
        // of the middle. Every point is at radius 1 from one of them, so the straight sides add no
        // points of their own.
        const double d = p.distanceTo(AcGePoint2d(p.x < 0 ? -1 : 1, 0));
        ASSERT_NEAR(d, 1, 1e-12);
    }
    EXPECT_LT(SignedArea(out), 0) << "clockwise when wider than high";

    // Taller than wide: bottom cap first, counter-clockwise, placed.
    Owned<ZrSymbolObRound> tall(Sized<ZrSymbolObRound>(2, 4));
    // The vector still holds the 74 points of the first outline, so the same count again shows
    // that it was refilled. The turning direction differs from the wide case, so code that uses
    // these rings cannot assume one orientation for both.
    tall->TransToPolyline(AcGePoint2d(5, 5), kPi, 0.001, out);
    ASSERT_EQ(out.size(), 74u);
    EXPECT_TRUE(PointNear(out[0], 6, 6, 1e-12)) << "(-1, -1) turned a half turn about (5, 5)";
    EXPECT_GT(SignedArea(out), 0);
}

// ---- drawing ----

TEST(ZrSymbolDraw, ZeroWidthRectangleIsALineBetweenItsPlacedCorners) {
    BitmapCanvas c(100, 100);
    // A rectangle without width has no area to fill, so it is expected as a single line of its
    // height.
    Owned<ZrSymbol> line(Sized<ZrSymbolRect>(0, 20));
    // Capture records the primitives after transformation instead of pixels, which lets the test
    // count lines and polygons and read exact end points.
    const gl_test::Feedback f = Capture([&] { line->Draw(c.ctx, AcGePoint2d(50, 50), 0, nullptr); });
    ASSERT_EQ(f.lines, 1);
    EXPECT_EQ(f.polygons, 0);
    // Window pixels: (0, -h/2) and (0, h/2) placed at (50, 50).
    EXPECT_FLOAT_EQ(f.lineEnds[0], 50);
    // The ends are stored as x, y of the first and then x, y of the second. A height of 20 about y
    // = 50 gives 40 and 60.
    EXPECT_FLOAT_EQ(f.lineEnds[1], 40);
    EXPECT_FLOAT_EQ(f.lineEnds[2], 50);
    EXPECT_FLOAT_EQ(f.lineEnds[3], 60);
}

TEST(ZrSymbolDraw, KindsCoverTheirPlacedArea) {
    BitmapCanvas c(128, 128);
    // One board unit is one pixel here, so the areas are pixel counts. A 100 by 40 obround is a 60
    // by 40 middle plus two half discs of radius 20. Its outside point (48, 18) lies within the
    // bounding box but about 25 from the cap centre at (30, 0), so it is lit only if the caps are
    // not round.
    struct Case {
        ZrSymbol* symbol;
        double angle;
        double area;
        AcGePoint2d inside, outside;  // relative to the position (64, 64)
    } cases[] = {
        {Circle(30), 0, kPi * 900, AcGePoint2d(20, 20), AcGePoint2d(25, 25)},
        {Sized<ZrSymbolRect>(80, 20), kPi / 2, 1600, AcGePoint2d(0, 35), AcGePoint2d(35, 0)},
        {Sized<ZrSymbolObRound>(100, 40), 0, 60 * 40 + kPi * 400, AcGePoint2d(45, 0), AcGePoint2d(48, 18)},
        {Sized<ZrSymbolObRound>(40, 100), 0, 60 * 40 + kPi * 400, AcGePoint2d(0, -45), AcGePoint2d(18, -48)},
        {ZrSymbolTool::Create(), 0, kPi * 625, AcGePoint2d(0, 24), AcGePoint2d(0, 26)},
    };
    // The tool has no size setter in the table, so its radius is set here through the circle type
    // it derives from. The index ties this line to the last row: a row added before it needs a new
    // index.
    static_cast<ZrSymbolCircle*>(cases[4].symbol)->SetRadius(25);
    for (const Case& k : cases) {
        // The canvas is shared by all the rows, and the lit pixels of the previous symbol would
        // otherwise be counted again.
        c.ctx->Clear();
        glColor3ub(255, 255, 255);
        k.symbol->Draw(c.ctx, AcGePoint2d(64, 64), k.angle, nullptr);
        const platform::Bitmap& pic = c.Picture();
        // The one per cent allows for pixels along the edge, whose centres fall on one side or the
        // other.
        EXPECT_NEAR(CountLit(pic), k.area, k.area * 0.01) << k.symbol->GetSymbolType();
        EXPECT_NE(At(pic, 64 + k.inside.x, 64 + k.inside.y), 0u) << k.symbol->GetSymbolType();
        EXPECT_EQ(At(pic, 64 + k.outside.x, 64 + k.outside.y), 0u) << k.symbol->GetSymbolType();
        // The table holds plain pointers, so each symbol is released after its checks. An ASSERT
        // added to this loop would leave the remaining ones unreleased.
        k.symbol->Release();
    }
}

TEST(ZrSymbolDraw, ObroundOutlineHasTwoQuarterTurnCaps) {
    BitmapCanvas c(100, 100);  // arc tolerance 0.5
    c.ctx->SetDrawMode(ZrContext::kDrawOutline);
    Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(80, 40));
    const gl_test::Feedback f = Capture([&] { oval->Draw(c.ctx, AcGePoint2d(50, 50), 0, nullptr); });
    // The same rule as in the polyline test, now with radius 20 and tolerance 0.5: 1.5708 / 0.2241
    // is just above 7, so n is 9. Each cap then has 8 chords, and with the two straight sides that
    // makes 18 lines, which is 2 * n.
    const int n = static_cast<int>((kPi / 2) / std::acos(1 - 0.5 / 20)) + 2;
    EXPECT_EQ(f.lines, 2 * n) << "one closed loop through both caps";
    EXPECT_EQ(f.polygons, 0);
}

TEST(ZrSymbolDraw, CustomSymbolDrawsItsPlacedSurfacesWithHoles) {
    BitmapCanvas c(100, 100);
    Owned<ZrSymbolDiy> diy(ZrSymbolDiy::Create());
    // A 40-square with a 20-square hole, plus a separate 10-square.
    diy->AppendSurface(geo_test::SquareRing(AcGePoint2d(0, 0), 20, 10));
    // The second number is half the side, so this is a 10 by 10 square centred 30 to the right of
    // the origin.
    diy->AppendSurface(geo_test::SquareRing(AcGePoint2d(30, 0), 5));
    glColor3ub(255, 0, 0);
    // The quarter turn takes the small square's centre from (30, 0) to (0, 30), and so to (40, 80)
    // on the canvas. The check at (70, 50) looks where it would be without the turn.
    diy->Draw(c.ctx, AcGePoint2d(40, 50), kPi / 2, nullptr);  // the small square lands above
    const platform::Bitmap& pic = c.Picture();
    EXPECT_EQ(At(pic, 40, 50), 0u) << "the hole";
    // This point is 15 left of the centre, between the hole's edge at 10 and the outline at 20.
    // Pure red reads back as 0x0000FF because red is in the lowest byte of a pixel.
    EXPECT_EQ(At(pic, 25, 50), 0x0000FFu);
    EXPECT_EQ(At(pic, 40, 80), 0x0000FFu) << "the small square, turned a quarter";
    EXPECT_EQ(At(pic, 70, 50), 0u);
    EXPECT_NEAR(CountLit(pic), 1600 - 400 + 100, 20);
    ExpectBox(diy->GetBoundBox(), -20, 35, -20, 20);  // the symbol itself did not move
}

// ---- mirroring ----

TEST(ZrSymbolMirror, SymmetricKindsMirrorToThemselves) {
    Owned<ZrSymbol> circle(Circle(1));
    Owned<ZrSymbol> rect(Sized<ZrSymbolRect>(1, 2));
    Owned<ZrSymbol> oval(Sized<ZrSymbolObRound>(1, 2));
    Owned<ZrSymbol> tool(ZrSymbolTool::Create());
    for (ZrSymbol* s : {circle.get(), rect.get(), oval.get(), tool.get()}) {
        // The symmetric kinds accept even a mode such as 5 and return themselves, while a custom
        // symbol answers an unknown mode with null. No new object comes back, so there is nothing
        // more to release. The flag starts as true to show that the call clears it.
        for (int mode : {0, 1, 2, 5}) {
            bool created = true;
            EXPECT_EQ(s->SetToMirroring(mode, &created), s);
            EXPECT_FALSE(created);
        }
    }
}

// Mode 0 negates x, mode 1 negates y and mode 2 negates both. The source and its variants form a
// closed family: mirroring any member leads to another member, which is built only if it does not
// exist yet. The order of the calls matters, since each created flag depends on what was made
// before it.
TEST(ZrSymbolMirror, CustomSymbolKeepsOneVariantPerModeInALinkedFamily) {
    Owned<ZrSymbolDiy> s(LShape());
    s->SetSymbolType(SYMBOL_NULL);
    bool created = false;

    ZrSymbol* x = s->SetToMirroring(0, &created);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(created);
    EXPECT_STREQ(x->GetName(), L"ell_XMirror");
    EXPECT_EQ(x->GetSymbolIndex(), -1);
    EXPECT_EQ(x->GetSymbolType(), SYMBOL_NULL) << "stored type carried";
    ExpectBox(x->GetBoundBox(), -2, 0, 0, 2);
    // Asking again returns the same object without adding a reference: x is fetched several times
    // but released once below, and is then gone.
    EXPECT_EQ(s->SetToMirroring(0, &created), x);
    EXPECT_FALSE(created);
    EXPECT_EQ(x->SetToMirroring(0, &created), s.get()) << "X mirrored back is the source";
    EXPECT_FALSE(created);

    ZrSymbol* y = s->SetToMirroring(1, &created);
    EXPECT_TRUE(created);
    EXPECT_STREQ(y->GetName(), L"ell_YMirror");
    ExpectBox(y->GetBoundBox(), 0, 2, -2, 0);
    // x has its x axis flipped already, so flipping both leaves only y flipped. That is the
    // variant made just before, and nothing new is created.
    EXPECT_EQ(x->SetToMirroring(2, &created), y);
    EXPECT_FALSE(created);
    EXPECT_EQ(y->SetToMirroring(2, &created), x);
    EXPECT_EQ(y->SetToMirroring(1, &created), s.get());

    ZrSymbol* xy = s->SetToMirroring(2, &created);
    EXPECT_TRUE(created);
    EXPECT_STREQ(xy->GetName(), L"ell_XYMirror");
    ExpectBox(xy->GetBoundBox(), -2, 0, -2, 0);
    // The y flip of x is the variant with both axes flipped, made from s above, so the links also
    // work between variants that were not made from each other.
    EXPECT_EQ(x->SetToMirroring(1, &created), xy);
    EXPECT_EQ(xy->SetToMirroring(1, &created), x);
    EXPECT_EQ(y->SetToMirroring(0, &created), xy);
    EXPECT_EQ(xy->SetToMirroring(0, &created), y);
    EXPECT_EQ(xy->SetToMirroring(2, &created), s.get());

    created = true;
    // An unknown mode gives null and still writes the flag. In the next call the flag pointer
    // itself is null, which is accepted as well.
    EXPECT_EQ(s->SetToMirroring(3, &created), nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(s->SetToMirroring(-1, nullptr), nullptr);

    // The variants belong to whoever took them; a released variant is
    // forgotten by the family rather than left dangling.
    x->Release();
    // Both axes flipped from y would be x, but x was released just above, so a new object is
    // built. It is released again two lines down to leave that place empty for newX.
    ZrSymbol* yPartner = y->SetToMirroring(2, &created);
    EXPECT_TRUE(created) << "Y no longer knows the released X";
    yPartner->Release();
    ZrSymbol* newX = s->SetToMirroring(0, &created);
    EXPECT_TRUE(created);
    // newX was built from s, yet y finds it without ever having been asked for it before.
    EXPECT_EQ(y->SetToMirroring(2, &created), newX) << "the new X joins the family";
    // With all three variants gone, the next request for mode 1 has to build one again.
    for (ZrSymbol* v : {newX, y, xy}) v->Release();
    EXPECT_NE(s->SetToMirroring(1, &created), nullptr);
    EXPECT_TRUE(created);
    // The variant made two lines up was only compared with null and not kept. Asking again returns
    // that same object, and this releases it.
    s->SetToMirroring(1, &created)->Release();
}

// ---- clones ----

TEST(ZrSymbolClone, EachKindCarriesItsTable) {
    // Every field gets a value that differs from its default, so that a field the clone drops can
    // be told from one it carries. Radius, index and object id come across; name, angle, template
    // name and parameters do not.
    Owned<ZrSymbolTool> tool(ZrSymbolTool::Create());
    tool->SetRadius(0.35);
    tool->SetSymbolIndex(7);
    tool->SetObjectId(42);
    tool->SetName(L"T07");
    tool->SetSymbolAngle(1.0);
    tool->SetTemplateName("C");
    tool->GetParameterList().push_back(0.7);
    Owned<ZrSymbol> drill(tool->Clone());
    ASSERT_EQ(drill->GetSymbolType(), SYMBOL_CIRCLE) << "a tool clones to a circle";
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(drill.get())->GetRadius(), 0.35);
    EXPECT_EQ(drill->GetSymbolIndex(), 7);
    EXPECT_EQ(drill->GetObjectId(), 42);
    EXPECT_STREQ(drill->GetName(), L"");
    EXPECT_EQ(drill->GetSymbolAngle(), 0.0);
    EXPECT_EQ(drill->GetTemplateName(), "");
    EXPECT_TRUE(drill->GetParameterList().empty());

    Owned<ZrSymbolObRound> oval(Sized<ZrSymbolObRound>(0.5, 0.3));
    oval->SetSymbolIndex(3);
    oval->SetObjectId(9);
    Owned<ZrSymbol> ovalCopy(oval->Clone());
    ASSERT_EQ(ovalCopy->GetSymbolType(), SYMBOL_OBROUND);
    EXPECT_EQ(static_cast<ZrSymbolObRound*>(ovalCopy.get())->GetWidth(), 0.5);
    EXPECT_EQ(static_cast<ZrSymbolObRound*>(ovalCopy.get())->GetHeight(), 0.3);
    EXPECT_EQ(ovalCopy->GetSymbolIndex(), 3);
    EXPECT_EQ(ovalCopy->GetObjectId(), 9);

    Owned<ZrSymbolRect> rect(Sized<ZrSymbolRect>(2, 1));
    rect->SetSymbolIndex(4);
    Owned<ZrSymbol> rectCopy(rect->Clone());
    ASSERT_EQ(rectCopy->GetSymbolType(), SYMBOL_RECT);
    EXPECT_EQ(static_cast<ZrSymbolRect*>(rectCopy.get())->GetWidth(), 2.0);
    EXPECT_EQ(rectCopy->GetSymbolIndex(), 4);

    // Custom symbols clone the other way round from the tables above: index, name and object id
    // fall back to their defaults, while the stored type and the surfaces are carried.
    Owned<ZrSymbolDiy> diy(LShape());
    diy->SetSymbolIndex(11);
    diy->SetObjectId(5);
    diy->SetSymbolType(SYMBOL_NULL);
    bool created = false;
    // The variant is made before the clone so that a family exists which the copy could wrongly
    // share. Otherwise the comparison with copyMirror below would prove nothing.
    ZrSymbol* mirrored = diy->SetToMirroring(0, &created);
    Owned<ZrSymbolDiy> diyCopy(static_cast<ZrSymbolDiy*>(diy->Clone()));
    EXPECT_EQ(diyCopy->GetSymbolIndex(), -1);
    EXPECT_STREQ(diyCopy->GetName(), L"");
    EXPECT_EQ(diyCopy->GetObjectId(), 0);
    EXPECT_EQ(diyCopy->GetSymbolType(), SYMBOL_NULL);
    ASSERT_EQ(diyCopy->GetSurfaceVec().size(), 1u);
    EXPECT_NE(diyCopy->GetSurfaceVec()[0], diy->GetSurfaceVec()[0]) << "deep copies";
    // Both the outline and the hole of the L must arrive in the copy; the box alone would not show
    // a lost hole.
    EXPECT_EQ(diyCopy->GetSurfaceVec()[0]->GetLoopCount(), 2);
    ExpectBox(diyCopy->GetBoundBox(), 0, 2, 0, 2);
    // The copy has no mirror family of its own.
    ZrSymbol* copyMirror = diyCopy->SetToMirroring(0, &created);
    EXPECT_TRUE(created);
    EXPECT_NE(copyMirror, mirrored);
    copyMirror->Release();
    mirrored->Release();
}

TEST(ZrSymbolResize, GlobalResizeGrowsTheSurfacesTogether) {
    Owned<ZrSymbolDiy> diy(ZrSymbolDiy::Create());
    diy->SetName(L"pad");
    diy->SetSymbolIndex(3);
    diy->SetSymbolType(SYMBOL_NULL);
    // A 2-square with a 1-square hole, and a separate 2-square 0.05 to its
    // right: grown by 0.1 (size 0.2) the two touch and merge into one.
    diy->AppendSurface(geo_test::SquareRing(AcGePoint2d(0, 0), 1, 0.5));
    // The sizes are half sides, so this square runs from 1.05 to 3.05 and the first one ends at 1.
    diy->AppendSurface(geo_test::SquareRing(AcGePoint2d(2.05, 0), 1));

    // The size is the growth of the whole width, so each edge moves by half of it, 0.1. Mitred
    // joins keep the corners square, which is why the area below can be worked out from plain
    // rectangles. The result is a new symbol without name or index, and the test owns it.
    Owned<ZrSymbolDiy> grown(diy->GetResizeGlobal(0.2, kJoinMiter));
    EXPECT_EQ(grown->GetSymbolType(), SYMBOL_NULL);
    EXPECT_STREQ(grown->GetName(), L"");
    EXPECT_EQ(grown->GetSymbolIndex(), -1);
    ASSERT_EQ(grown->GetSurfaceVec().size(), 1u);
    ExpectBox(grown->GetBoundBox(), -1.1, 3.15, -1.1, 1.1, 1e-4);
    ZrGeoSurface* merged = grown->GetSurfaceVec()[0];
    EXPECT_EQ(merged->GetLoopCount(), 2) << "the hole shrinks and stays";
    // The merged outline runs from -1.1 to 3.15, which is 4.25 wide, and is 2.2 high. The hole
    // loses 0.1 on each side and goes from 1 to 0.8.
    EXPECT_NEAR(merged->GetArea(), 4.25 * 2.2 - 0.8 * 0.8, 1e-3);
    ExpectBox(diy->GetBoundBox(), -1, 3.05, -1, 1);  // the source is unchanged

    // Shrunk by more than half its width, everything vanishes.
    Owned<ZrSymbolDiy> gone(diy->GetResizeGlobal(-2.5, kJoinRound));
    // Each edge would move in by 1.25, more than the 1 from edge to centre. The call still returns
    // a symbol, only without surfaces and so without a valid box.
    EXPECT_TRUE(gone->GetSurfaceVec().empty());
    EXPECT_FALSE(gone->GetBoundBox().IsValid());
    // A join kind outside the three gives no surfaces rather than a guess.
    Owned<ZrSymbolDiy> odd(diy->GetResizeGlobal(0.2, 7));
    EXPECT_TRUE(odd->GetSurfaceVec().empty());
}

}  // namespace symbol_cases
