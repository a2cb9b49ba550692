#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "jobarchive/OdbSymbolNames.h"
#include "jobarchive/OdbSymbolShapes.h"

namespace {

struct Made {
    ZrSymbol* p;
    Made(const std::string& name, int unit) : p(MakeStandardSymbol(name, unit)) {}
    ~Made() {
        if (p) p->Release();
    }
};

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

int OutlineVertices(ZrSymbol* s) {
    return static_cast<ZrSymbolDiy*>(s)->GetSurfaceVec()[0]->GetOutline()->GetVertexCount();
}

bool HasArc(ZrSymbol* s) {
    ZrGeoLoop* l = static_cast<ZrSymbolDiy*>(s)->GetSurfaceVec()[0]->GetOutline();
    for (ZrGeoVertex* v = l->GetFirstVertex(); v; v = l->GetNextVertex(v))
        if (v->IsArc()) return true;
    return false;
}

TEST(OdbSymbolNames, CornersOfRectangles) {
    Made rounded("rect2000x1000xr250x14", 3);
    ASSERT_NE(rounded.p, nullptr);
    EXPECT_EQ(static_cast<int>(rounded.p->GetSymbolType()), ODB_SHAPE_ROUND_RECT);
    EXPECT_EQ(OutlineVertices(rounded.p), 6);  // top right and bottom right only
    EXPECT_TRUE(HasArc(rounded.p));
    BoundBox box = rounded.p->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 2.0, 1e-9);
    EXPECT_NEAR(box.maxy - box.miny, 1.0, 1e-9);

    Made chamfered("rect2000x1000xc250", 3);
    ASSERT_NE(chamfered.p, nullptr);
    EXPECT_EQ(OutlineVertices(chamfered.p), 8);  // digits 0: every corner
    EXPECT_FALSE(HasArc(chamfered.p));

    Made repeated("rect2000x1000xc250x1111111111111111111111", 3);
    ASSERT_NE(repeated.p, nullptr);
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
        {"null", 23},            {"null7", 23},              {"donut_rc20x10x2", 25}, {"donut_rc20x10x2xr3", 25},
        {"donut_rc20x10x2xr3x14", 25},
    };
    for (auto [name, kind] : cases) {
        Made m(name, 0);
        ASSERT_NE(m.p, nullptr) << name;
        EXPECT_EQ(static_cast<int>(m.p->GetSymbolType()), kind) << name;
    }
}

// KiCad writes its board edge with rounded rectangle donuts in microns.
TEST(OdbSymbolNames, RectangleDonutInMicrons) {
    Made m("donut_rc10370.0x9370.0x1870.0xr935.0", ODB_UNIT_MICRON);
    ASSERT_NE(m.p, nullptr);
    const BoundBox box = m.p->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 10.37, 1e-6);
    EXPECT_NEAR(box.maxy - box.miny, 9.37, 1e-6);
    for (const char* bad : {"donut_rc20x10", "donut_rc20x10x2xr", "donut_rc20x10x2xc3"}) {
        Made none(bad, 0);
        EXPECT_EQ(none.p, nullptr) << bad;
    }
}

TEST(OdbSymbolNames, ThermalParametersInMicrons) {
    // thr1000x800x45x4x100: outer 1 mm, inner 0.8 mm, spokes at 45 degrees.
    Made thr("thr1000x800x45x4x100", 3);
    ASSERT_NE(thr.p, nullptr);
    auto* diy = static_cast<ZrSymbolDiy*>(thr.p);
    ASSERT_EQ(diy->GetSurfaceVec().size(), 4u);
    const double rm = 0.45, a = 3.14159265358979323846 / 4;
    bool inGap = false, onRing = false;
    for (ZrGeoSurface* s : diy->GetSurfaceVec()) {
        inGap |= s->IsPointIn(AcGePoint2d(rm * std::cos(a), rm * std::sin(a)));
        onRing |= s->IsPointIn(AcGePoint2d(rm, 0));
    }
    EXPECT_FALSE(inGap);
    EXPECT_TRUE(onRing);
    BoundBox box = thr.p->GetBoundBox();
    EXPECT_NEAR(box.maxx, 0.5, 1e-3);
}

TEST(OdbSymbolNames, NamesThatAreNoStandardNames) {
    const char* names[] = {"R10", "r10x5", "rect10", "rect10x5xr2x5", "rect10x5xq2", "oval10", "thr1x2x3x4",
                           "hole20xqx1x1", "abc", "foo10", "r", "r10mm", ""};
    for (const char* name : names) {
        Made m(name, 0);
        EXPECT_EQ(m.p, nullptr) << name;
    }
    const std::string longName = "r" + std::string(100000, '1');
    Made huge(longName, 0);
    EXPECT_EQ(huge.p, nullptr);
}

TEST(OdbSymbolNames, SafeFolderNames) {
    const std::pair<std::string, bool> cases[] = {
        {"pad_1", true},         {"my.symbol", true},      {"../features", false}, {"..", false},
        {".", false},            {"a/b", false},           {"a\\b", false},        {"/etc", false},
        {"C:evil", false},       {std::string("a\0b", 3), false}, {"", false},      {"x..y", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsSafeSymbolFolderName(name), ok) << name;
}

}  // namespace
