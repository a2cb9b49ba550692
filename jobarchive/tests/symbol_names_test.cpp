/*
 * Checks how symbol names are split, turned into symbols and refused, and that a written size
 * survives being read back. Made passes a name and a unit code to MakeStandardSymbol and keeps the
 * result, where null means that the name was not accepted. Tests look at the symbol's type first
 * and then cast to the class that fits it to read sizes or outlines. Unit code 0 reads sizes in
 * mils and 3 in microns, and the symbols hold millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "jobarchive/OdbSymbolNames.h"
#include "jobarchive/OdbSymbolShapes.h"

namespace {

// Owns the symbol for one scope. Null is a normal result here, so the destructor checks for it,
// and a test must check p before using it.
struct Made {
    ZrSymbol* p;
    Made(const std::string& name, int unit) : p(MakeStandardSymbol(name, unit)) {}
    ~Made() {
        if (p) p->Release();
    }
};

// Underscore and plus count as part of the run, as s_ths and a+b show. Other characters before the
// run are skipped, so 10Rab gives ab, and a name without lower-case letters gives an empty prefix.
TEST(OdbSymbolNames, PrefixIsTheFirstRunOfLowerCaseLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"r10", "r"},       {"s_ths12x10x45x4x1", "s_ths"}, {"donut_sr5x3", "donut_sr"},
        {"oval_h2x1", "oval_h"}, {"R10", ""}, {"10Rab", "ab"}, {"", ""}, {"a+b1", "a+b"},
    };
    for (auto [name, prefix] : cases) EXPECT_EQ(OdbSymbolPrefix(name), prefix) << name;
}

TEST(OdbSymbolNames, PlainKindsInMilsAndMicrons) {
    struct Case {
        const char* name;
        int unit;
        SymbolType type;
        double a, b;  // circle radius, or width and height
    };
    // The number after r or hole is a diameter: 10 mils are 0.254 mm, hence a radius of 0.127. The
    // further fields of the hole name leave the radius alone, and a corner radius of 0 still gives
    // a plain rectangle.
    const Case cases[] = {
        {"r10", 0, SYMBOL_CIRCLE, 0.127, 0},
        {"r10", 3, SYMBOL_CIRCLE, 0.005, 0},
        {"r600.0", 3, SYMBOL_CIRCLE, 0.3, 0},
        {"hole20xpx1x1", 0, SYMBOL_CIRCLE, 0.254, 0},
        {"s10", 0, SYMBOL_RECT, 0.254, 0.254},
        {"oval20x10", 0, SYMBOL_OBROUND, 0.508, 0.254},
        {"rect2000x1000", 3, SYMBOL_RECT, 2, 1},
        {"rect2000x1000xr0", 3, SYMBOL_RECT, 2, 1},
        {"rect800.0x950.0", 3, SYMBOL_RECT, 0.8, 0.95},
    };
    for (const Case& c : cases) {
        Made m(c.name, c.unit);
        ASSERT_NE(m.p, nullptr) << c.name;
        // Must stop the test on a mismatch, because the casts below are unchecked and rely on this
        // type.
        ASSERT_EQ(m.p->GetSymbolType(), c.type) << c.name;
        if (c.type == SYMBOL_CIRCLE) {
            EXPECT_NEAR(static_cast<ZrSymbolCircle*>(m.p)->GetRadius(), c.a, 1e-12) << c.name;
        } else if (c.type == SYMBOL_RECT) {
            EXPECT_NEAR(static_cast<ZrSymbolRect*>(m.p)->GetWidth(), c.a, 1e-12) << c.name;
            EXPECT_NEAR(static_cast<ZrSymbolRect*>(m.p)->GetHeight(), c.b, 1e-12) << c.name;
        } else {
            EXPECT_NEAR(static_cast<ZrSymbolObRound*>(m.p)->GetWidth(), c.a, 1e-12) << c.name;
            EXPECT_NEAR(static_cast<ZrSymbolObRound*>(m.p)->GetHeight(), c.b, 1e-12) << c.name;
        }
        EXPECT_EQ(m.p->GetSymbolIndex(), -1);
        EXPECT_EQ(m.p->GetSymbolAngle(), 0.0);
    }
}

// The cast is unchecked: the symbol must be a ZrSymbolDiy with at least one surface. Only the
// first surface's outline is counted, not its holes.
int OutlineVertices(ZrSymbol* s) {
    return static_cast<ZrSymbolDiy*>(s)->GetSurfaceVec()[0]->GetOutline()->GetVertexCount();
}

// Has the same precondition as OutlineVertices and likewise ignores holes.
bool HasArc(ZrSymbol* s) {
    ZrGeoLoop* l = static_cast<ZrSymbolDiy*>(s)->GetSurfaceVec()[0]->GetOutline();
    for (ZrGeoVertex* v = l->GetFirstVertex(); v; v = l->GetNextVertex(v))
        if (v->IsArc()) return true;
    return false;
}

// A size written into a name reads back as the very same size, in mils and
// in microns: a hole of 1.0 mm on the limit between two hole classes stays
// on its side of the limit through an ODB++ round trip.
TEST(OdbSymbolNames, SizesWrittenReadBackExactly) {
    const double sizes[] = {1.0, 0.51, 0.3, 1.3, 4.3, 0.6, 0.2, 1.27, 0.254, 0.1524, 2.0};
    const std::pair<ZRUnitType, int> units[] = {{ZR_UNIT_INCH, ODB_UNIT_MIL}, {ZR_UNIT_MM, ODB_UNIT_MICRON}};
    for (const double mm : sizes) {
        for (const auto& [unit, code] : units) {
            ZrSymbolCircle* hole = ZrSymbolCircle::Create();
            // Halving here and doubling below are exact in binary floating point, so any
            // difference comes from writing or reading the name. That is why the comparison is for
            // equality, without a tolerance.
            hole->SetRadius(mm / 2);
            const std::string name = ZrWStringToString(hole->GetODBName(unit));
            hole->Release();
            Made back(name, code);
            ASSERT_NE(back.p, nullptr) << name;
            EXPECT_EQ(static_cast<ZrSymbolCircle*>(back.p)->GetRadius() * 2, mm) << name;
        }
    }
}

TEST(OdbSymbolNames, CornersOfRectangles) {
    Made rounded("rect2000x1000xr250x14", 3);
    ASSERT_NE(rounded.p, nullptr);
    EXPECT_EQ(static_cast<int>(rounded.p->GetSymbolType()), ODB_SHAPE_ROUND_RECT);
    // Four corners plus one more vertex for each of the two that are rounded.
    EXPECT_EQ(OutlineVertices(rounded.p), 6);  // top right and bottom right only
    EXPECT_TRUE(HasArc(rounded.p));
    // Rounding takes material only from the corners, so the box keeps the full 2 x 1 mm.
    BoundBox box = rounded.p->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 2.0, 1e-9);
    EXPECT_NEAR(box.maxy - box.miny, 1.0, 1e-9);

    Made chamfered("rect2000x1000xc250", 3);
    ASSERT_NE(chamfered.p, nullptr);
    EXPECT_EQ(OutlineVertices(chamfered.p), 8);  // digits 0: every corner
    EXPECT_FALSE(HasArc(chamfered.p));

    Made repeated("rect2000x1000xc250x1111111111111111111111", 3);
    ASSERT_NE(repeated.p, nullptr);
    // The digit string is longer than an int can hold, yet it names just the top right corner: 4 +
    // 1 vertices.
    EXPECT_EQ(OutlineVertices(repeated.p), 5);

    Made kicad("rect800.0x950.0xr200.0", 3);
    ASSERT_NE(kicad.p, nullptr);
    EXPECT_EQ(OutlineVertices(kicad.p), 8);
}

TEST(OdbSymbolNames, ShapesMadeFromTheirNames) {
    const std::pair<const char*, int> cases[] = {
        {"di20x10", 7},          {"oct20x20x5", 8},          {"donut_r20x10", 9},   {"donut_s20x10", 10},
        {"donut_sr20x10", 11},   {"hex_l20x10x4", 12},       {"hex_s10x20x4", 13},  {"bfr20", 14},
        {"bfs20", 15},           {"tri20x10", 16},           {"oval_h20x10", 17},   {"thr40x30x45x4x5", 18},
        {"ths40x30x45x4x5", 19}, {"s_ths40x30x45x4x5", 20}, {"s_tho40x30x45x4x5", 21}, {"sr_ths40x30x0x4x5", 22},
        {"null", 23},            {"null7", 23},              {"donut_rc20x10x2", 10}, {"donut_rc20x10x2xr3", 10},
        {"donut_rc20x10x2xr3x14", 10},
    };
    // Kind 10 is shared by donut_s and donut_rc, so the kind alone does not tell them apart. The
    // name null gives a real symbol of kind 23, which is not the same as the null pointer for a
    // refused name.
    for (auto [name, kind] : cases) {
        Made m(name, 0);
        ASSERT_NE(m.p, nullptr) << name;
        EXPECT_EQ(static_cast<int>(m.p->GetSymbolType()), kind) << name;
    }
}

// KiCad writes its board edge with rounded rectangle donuts in microns.
TEST(OdbSymbolNames, KiCadBoardEdgeRectangleDonut) {
    Made m("donut_rc10370.0x9370.0x1870.0xr935.0", ODB_UNIT_MICRON);
    ASSERT_NE(m.p, nullptr);
    const BoundBox box = m.p->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 10.37, 1e-6);
    EXPECT_NEAR(box.maxy - box.miny, 9.37, 1e-6);
    // These lack the line width, lack the number after xr, or ask for chamfered corners, which a
    // rectangle donut does not take.
    for (const char* bad : {"donut_rc20x10", "donut_rc20x10x2xr", "donut_rc20x10x2xc3"}) {
        Made none(bad, 0);
        EXPECT_EQ(none.p, nullptr) << bad;
    }
}

// A rectangle donut: the band between the outer rectangle and the one the
// line width leaves inside; a band too wide for a hole leaves none.
TEST(OdbSymbolNames, RectangleDonutInMicrons) {
    Made ring("donut_rc2000x1000x200", 3);
    ASSERT_NE(ring.p, nullptr);
    EXPECT_EQ(static_cast<int>(ring.p->GetSymbolType()), 10);
    auto* diy = static_cast<ZrSymbolDiy*>(ring.p);
    ASSERT_EQ(diy->GetSurfaceVec().size(), 1u);
    ZrGeoSurface* band = diy->GetSurfaceVec()[0];
    EXPECT_NEAR(band->GetArea(), 2.0 * 1.0 - 1.6 * 0.6, 1e-9);
    // The hole is 1.6 mm wide and ends at x = 0.8, so 0.9 falls in the band and 0.7 in the hole.
    EXPECT_TRUE(band->IsPointIn(AcGePoint2d(0.9, 0)));
    EXPECT_FALSE(band->IsPointIn(AcGePoint2d(0.7, 0)));
    const BoundBox box = ring.p->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 2.0, 1e-9);
    EXPECT_NEAR(box.maxy - box.miny, 1.0, 1e-9);

    Made solid("donut_rc2000x1000x600", 3);
    ASSERT_NE(solid.p, nullptr);
    ASSERT_EQ(static_cast<ZrSymbolDiy*>(solid.p)->GetSurfaceVec().size(), 1u);
    // Twice the line width is 1.2 mm, more than the height of 1 mm, so the full 2 x 1 rectangle
    // remains.
    EXPECT_NEAR(static_cast<ZrSymbolDiy*>(solid.p)->GetSurfaceVec()[0]->GetArea(), 2.0, 1e-9);
    EXPECT_EQ(Made("donut_rc20x10", 0).p, nullptr);  // the line width is missing

    // Rounded corners: r 0.3 mm outside, 0.1 mm inside the 0.2 mm band; the
    // band is the rounded rectangle less the smaller rounded one (areas of
    // the same flattened arcs).
    auto area = [](const char* name) {
        Made m(name, 3);
        // An unreadable name gives -1 and not a crash on the null pointer.
        if (!m.p) return -1.0;
        // A rectangle with plain corners is no ZrSymbolDiy and must not be cast to one. It fills
        // its bounding box, so width times height is its area.
        if (m.p->GetSymbolType() == SYMBOL_RECT) return m.p->GetBoundBox().Width() * m.p->GetBoundBox().Height();
        return static_cast<ZrSymbolDiy*>(m.p)->GetSurfaceVec()[0]->GetArea();
    };
    // The hole's name follows from the donut's: 2000 - 2 * 200 = 1600, 1000 - 2 * 200 = 600 and
    // radius 300 - 200 = 100. Corner digits carry over to the hole. In the last row 150 is less
    // than the line width of 200, so the hole's corners are square.
    const struct {
        const char* donut;
        const char* outline;
        const char* hole;
    } rounded[] = {
        {"donut_rc2000x1000x200xr300", "rect2000x1000xr300", "rect1600x600xr100"},
        {"donut_rc2000x1000x200xr300x1", "rect2000x1000xr300x1", "rect1600x600xr100x1"},
        {"donut_rc2000x1000x200xr150x24", "rect2000x1000xr150x24", "rect1600x600"},
    };
    for (const auto& r : rounded) EXPECT_NEAR(area(r.donut), area(r.outline) - area(r.hole), 1e-9) << r.donut;
    Made corner("donut_rc2000x1000x200xr300", 3);
    ASSERT_NE(corner.p, nullptr);
    // The corner arc is centred on (0.7, 0.2) with radius 0.3, and this point is 0.396 away from
    // it, outside the rounding.
    EXPECT_FALSE(static_cast<ZrSymbolDiy*>(corner.p)->GetSurfaceVec()[0]->IsPointIn(AcGePoint2d(0.98, 0.48)));
    EXPECT_TRUE(static_cast<ZrSymbolDiy*>(corner.p)->GetSurfaceVec()[0]->IsPointIn(AcGePoint2d(0.9, 0)));
}

TEST(OdbSymbolNames, ThermalParametersInMicrons) {
    // thr1000x800x45x4x100: outer 1 mm, inner 0.8 mm, spokes at 45 degrees.
    Made thr("thr1000x800x45x4x100", 3);
    ASSERT_NE(thr.p, nullptr);
    auto* diy = static_cast<ZrSymbolDiy*>(thr.p);
    ASSERT_EQ(diy->GetSurfaceVec().size(), 4u);
    // The probe radius is midway between 0.4 and 0.5. The name gives its angle in degrees, while
    // the cosine and sine below need radians.
    const double rm = 0.45, a = 3.14159265358979323846 / 4;
    bool inGap = false, onRing = false;
    for (ZrGeoSurface* s : diy->GetSurfaceVec()) {
        // Results are gathered over all pieces, since a point is in the gap only if no piece holds
        // it.
        inGap |= s->IsPointIn(AcGePoint2d(rm * std::cos(a), rm * std::sin(a)));
        onRing |= s->IsPointIn(AcGePoint2d(rm, 0));
    }
    EXPECT_FALSE(inGap);
    EXPECT_TRUE(onRing);
    BoundBox box = thr.p->GetBoundBox();
    // The piece facing right spans -45 to 45 degrees, so it reaches the full outer radius on the x
    // axis.
    EXPECT_NEAR(box.maxx, 0.5, 1e-3);
}

TEST(OdbSymbolNames, NamesThatAreNoStandardNames) {
    // The list covers upper case, missing or surplus numbers, a corner digit above 4, unknown
    // letters after x, text after the size, and the empty name.
    const char* names[] = {"R10", "r10x5", "rect10", "rect10x5xr2x5", "rect10x5xq2", "oval10", "thr1x2x3x4",
                           "hole20xqx1x1", "abc", "foo10", "r", "r10mm", ""};
    for (const char* name : names) {
        Made m(name, 0);
        EXPECT_EQ(m.p, nullptr) << name;
    }
    // A number of 100000 digits is far beyond the range of a double, so the name must be refused
    // and not yield an endless radius.
    const std::string longName = "r" + std::string(100000, '1');
    Made huge(longName, 0);
    EXPECT_EQ(huge.p, nullptr);
}

TEST(OdbSymbolNames, SafeFolderNames) {
    // Dots are accepted singly inside a name, but not as the whole name or two in a row. The
    // explicit length 3 keeps the zero byte in the string; without it the string would end at a
    // and be an ordinary name.
    const std::pair<std::string, bool> cases[] = {
        {"pad_1", true},         {"my.symbol", true},      {"../features", false}, {"..", false},
        {".", false},            {"a/b", false},           {"a\\b", false},        {"/etc", false},
        {"C:evil", false},       {std::string("a\0b", 3), false}, {"", false},      {"x..y", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsSafeSymbolFolderName(name), ok) << name;
}

}  // namespace
