/*
 * Feeds short features texts to the reader and checks the symbols, entities and drop counts that
 * come out. FeatureFixture writes the text to a temporary file, parses it into its own layer and
 * keeps the warning and drop counts of that read. Loops over cases build a new fixture per case,
 * so entities and counts do not add up between them. Entity pointers are used while the fixture
 * lives, since its destructor releases the layer. Many tests start in unit code 2, where
 * coordinates in the text are already millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "feature_fixture.h"
#include "geometry/testsupport/TestMath.h"
#include "test_packing.h"

namespace {

using pellora_test::kPi;

// The cast is unchecked, so the symbol must be a circle, as r10 is.
double Radius(ZrSymbol* s) { return static_cast<ZrSymbolCircle*>(s)->GetRadius(); }

// Distance between the end points; the entity must be an ENTITY_SEG because the cast is unchecked.
double Length(ZrEntity* e) {
    auto* seg = static_cast<ZrSeg*>(e);
    return seg->GetStartPoint().distanceTo(seg->GetEndPoint());
}

TEST(FeaturesReader, SymbolUnitsFollowTheFileAndItsUnitLetters) {
    struct Case {
        const char* text;
        int units;
        double radius;
    };
    // The 10 in r10 is a diameter, in mils for inch data and in microns for millimetre data: 10 x
    // 0.0254 / 2 = 0.127 and 10 x 0.001 / 2 = 0.005. A letter on the record overrides the file's
    // unit, and a UNITS line overrides the starting unit, also with trailing blanks, a tab or a
    // carriage return.
    const Case cases[] = {
        {"$3 r10\n", 1, 0.127},
        {"$3 r10\n", 2, 0.005},
        {"$3 r10 M\n", 1, 0.005},
        {"$3 r10 I\n", 2, 0.127},
        {"UNITS=MM\n$3 r10\n", 1, 0.005},
        {"UNITS=INCH\r\n$3 r10\n", 2, 0.127},
        {"UNITS=MM \t\n$3  r10\n", 1, 0.005},
    };
    for (const Case& c : cases) {
        FeatureFixture f;
        ASSERT_TRUE(f.Read(c.text, c.units));
        ZrSymbol* s = f.layerref->GetSymbol(3);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_NEAR(Radius(s), c.radius, 1e-12) << c.text;
        EXPECT_STREQ(s->GetName(), L"r10");
        EXPECT_EQ(f.warnings, 0u) << c.text;
    }
}

TEST(FeaturesReader, OddSymbolRecordsAreDroppedAndTheRestIsRead) {
    FeatureFixture f;
    // Three symbol records are dropped: number 1 has no name, number 2 an unknown unit letter and
    // number 4 two letters. The last two pads then name symbols that do not exist, which makes
    // five warnings in total. The repeated number 3 is ignored without adding to the counts.
    ASSERT_TRUE(f.Read("$1\n$2 r10 X\n$4 r10 I M\n$3 r10\n$3 s20\nP 1 1 3 P 0 0\nP 0 0 2 P 0 0\nP 0 0 1 P 0 0\n"));
    EXPECT_EQ(f.layerref->GetSymbol(1), nullptr);
    EXPECT_EQ(f.layerref->GetSymbol(2), nullptr);
    EXPECT_EQ(f.layerref->GetSymbol(4), nullptr);
    // A duplicate number keeps the first symbol.
    ASSERT_NE(f.layerref->GetSymbol(3), nullptr);
    EXPECT_EQ(f.layerref->GetSymbol(3)->GetSymbolType(), SYMBOL_CIRCLE);
    ASSERT_EQ(f.Entities().size(), 1u);
    EXPECT_EQ(f.drops['$'], 3u);
    EXPECT_EQ(f.drops['P'], 2u);
    EXPECT_EQ(f.warnings, 5u);

    // ReadFile is called directly here because Read would create the file first.
    FeatureFixture missing;
    EXPECT_FALSE(missing.ReadFile("steps/none/features", 1));
}

TEST(FeaturesReader, UnitsRecordsSwitchTheFollowingRecords) {
    // Both lines in a text are one unit long, so the measured length shows which unit applied:
    // 25.4 for inches and 1 for millimetres. The unknown unit FEET leaves the running one in
    // force.
    const std::tuple<const char*, int, double, double> cases[] = {
        {"$0 r10\nL 0 0 1 0 0 P 0\nUNITS=MM\nL 0 0 1 0 0 P 0\n", 1, 25.4, 1.0},
        {"$0 r10\nL 0 0 1 0 0 P 0\nUNITS=INCH\nL 0 0 1 0 0 P 0\n", 2, 1.0, 25.4},
        {"$0 r10\nL 0 0 1 0 0 P 0\nUNITS=FEET\nL 0 0 1 0 0 P 0\n", 2, 1.0, 1.0},
    };
    for (auto [text, units, first, second] : cases) {
        FeatureFixture f;
        ASSERT_TRUE(f.Read(text, units));
        auto segs = f.Of(ENTITY_SEG);
        ASSERT_EQ(segs.size(), 2u) << text;
        EXPECT_NEAR(Length(segs[0]), first, 1e-9) << text;
        EXPECT_NEAR(Length(segs[1]), second, 1e-9) << text;
    }
}

TEST(FeaturesReader, LinesPolarityDrillAndSpacing) {
    FeatureFixture f;
    // The first line is only 0.0001 mm long and becomes a flash. The next three become segments,
    // with doubled blanks accepted. The fifth names the missing symbol 9 and the sixth has too few
    // fields, so both are dropped.
    ASSERT_TRUE(f.Read("@0 .drill\n@1 .smd\n$0 r10\n"
                       "L 0 0 0.0001 0 0 P 0\n"
                       "L  0 0  1 0 0 N 0 ;0=1,1\n"
                       "L 0 0 1 0 0 P 0;0\n"
                       "L 0 0 1 0 0 P 0;1=2,ID=7\n"
                       "L 0 0 1 0 9 P 0\n"
                       "L 0 0 1 0\n",
                       2));
    auto all = f.Entities();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->GetEntityType(), ENTITY_FLASH);
    EXPECT_EQ(all[1]->GetEntityType(), ENTITY_SEG);
    EXPECT_FALSE(all[1]->IsPositive());
    EXPECT_TRUE(all[2]->IsPositive());
    // Attribute 0 is declared as .drill, so "0=1" sets the drill value to 1. A bare "0" sets none,
    // and neither does "1=2", because number 1 is .smd.
    EXPECT_EQ(all[1]->GetDrillAttribute(), 1);
    // A new flash supplies the default drill value, so the test does not depend on what that
    // number is.
    ZrFlash* fresh = ZrFlash::Create();
    const int unset = fresh->GetDrillAttribute();
    fresh->Release();
    EXPECT_EQ(all[2]->GetDrillAttribute(), unset);
    EXPECT_EQ(all[3]->GetDrillAttribute(), unset);
    EXPECT_EQ(f.drops['L'], 2u);
}

TEST(FeaturesReader, ArcBuilderClassifiesByChordAndSweep) {
    // With this radius a quarter arc has a chord of r x sqrt(2) = 0.03 mm.
    const double r = 0.03 / std::sqrt(2.0);
    struct Case {
        AcGePoint2d s, e, c;
        bool ccw;
        EntityType type;
        bool circle;
    };
    // The third and fourth cases share that 0.03 mm chord: the 90 degree sweep becomes a segment,
    // while the 270 degree sweep the other way stays an arc. Equal end points give a full circle
    // at radius 0.5 but a flash at radius 0.0001. In the last case the chord is 0.001 mm and the
    // sweep about 157 degrees, which again gives a segment.
    const Case cases[] = {
        {{0.5, 0}, {0.5, 0}, {0, 0}, true, ENTITY_ARC, true},
        {{1e-4, 0}, {1e-4, 0}, {0, 0}, true, ENTITY_FLASH, false},
        {{r, 0}, {0, r}, {0, 0}, true, ENTITY_SEG, false},
        {{r, 0}, {0, r}, {0, 0}, false, ENTITY_ARC, false},
        {{1, 0}, {0, 1}, {0, 0}, true, ENTITY_ARC, false},
        {{1, 0}, {1.001, 0}, {1.0005, 0.0001}, true, ENTITY_SEG, false},
    };
    for (const Case& c : cases) {
        ZrEntity* e = MakeArcEntity(c.s, c.e, c.c, c.ccw);
        EXPECT_EQ(e->GetEntityType(), c.type) << c.s.x << " " << c.ccw;
        if (c.type == ENTITY_ARC) {
            EXPECT_EQ(static_cast<ZrArc*>(e)->IsCircle(), c.circle);
            EXPECT_EQ(static_cast<ZrArc*>(e)->IsCCW(), c.ccw);
        }
        e->Release();
    }
    // Radii 1.0 and 1.1 meet at 1.05; 1.0 and 1.3 keep the start's radius.
    const std::pair<double, double> radii[] = {{1.1, 1.05}, {1.3, 1.0}};
    for (auto [r2, expected] : radii) {
        const AcGePoint2d start(0, 1), end(r2, 0);
        const AcGePoint2d c = CorrectArcCenter(start, end, AcGePoint2d(0, 0), false);
        EXPECT_NEAR(c.distanceTo(start), expected, 1e-12) << r2;
        EXPECT_NEAR(c.distanceTo(end), expected, 1e-12) << r2;
        // Two centres fit the chord at the same radius, one on either side. Their coordinates add
        // up to about 0.002 or 2.1 for the end at 1.1, and to about 0.35 or 1.95 for 1.3, so 0.7
        // tells the sides apart.
        EXPECT_LT(c.x + c.y, 0.7);  // on the given centre's side of the chord
    }
}

TEST(FeaturesReader, ArcRecords) {
    FeatureFixture f;
    // The first record starts and ends at one point and gives a full circle. The third lacks the
    // direction field and the fourth names the missing symbol 5, so these two are dropped.
    ASSERT_TRUE(f.Read("$0 r10\n"
                       "A 0.5 0 0.5 0 0 0 0 P 0 N\n"
                       "A 1 0 0 1 0 0 0 N 0 Y\n"
                       "A 1 0 0 1 0 0 0 P 0\n"
                       "A 1 0 0 1 0 0 5 P 0 N\n",
                       2));
    auto arcs = f.Of(ENTITY_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_TRUE(static_cast<ZrArc*>(arcs[0])->IsCircle());
    EXPECT_TRUE(static_cast<ZrArc*>(arcs[0])->IsCCW());
    EXPECT_FALSE(static_cast<ZrArc*>(arcs[1])->IsCCW());
    EXPECT_FALSE(arcs[1]->IsPositive());
    EXPECT_EQ(f.drops['A'], 2u);
}

// Brings an angle into one turn so that equal directions compare equal: -0.5 pi becomes 1.5 pi.
// fmod keeps the sign, hence the added turn for negative values. Values within 1e-9 below a full
// turn become 0, so rounding cannot separate 0 from 2 pi.
double Turn(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < -1e-9 ? a + 2 * kPi : (a > 2 * kPi - 1e-9 ? 0 : a);
}

TEST(FeaturesReader, PadOrientationAndMirror) {
    struct Case {
        const char* tail;
        double angle;  // counter-clockwise after reading
        bool mirrored;
    };
    // Codes turn clockwise, so 1 reads as 270 degrees counter-clockwise and "8 45" as 315.
    // Mirroring reverses the sense: 5 reads as 90 degrees and "9 45" as 45. An 8 without an angle
    // counts as 0.
    const Case cases[] = {
        {"0", 0, false},          {"1", 1.5 * kPi, false},     {"5", 0.5 * kPi, true},
        {"9 45", 0.25 * kPi, true}, {"8 45", 1.75 * kPi, false}, {"-1", 0.5 * kPi, false},
        {"8", 0, false},
    };
    for (const Case& c : cases) {
        FeatureFixture f;
        // A rectangle chamfered at one corner is told from its mirror image.
        ASSERT_TRUE(f.Read(std::string("$0 rect2000x1000xc250x1\nP 1 2 0 P 0 ") + c.tail + "\n", 2));
        auto pads = f.Of(ENTITY_FLASH);
        ASSERT_EQ(pads.size(), 1u) << c.tail;
        auto* pad = static_cast<ZrFlash*>(pads[0]);
        EXPECT_NEAR(pad->GetPosition().x, 1, 1e-12);
        EXPECT_NEAR(pad->GetPosition().y, 2, 1e-12);
        EXPECT_NEAR(Turn(pad->GetAngle()), c.angle, 1e-9) << c.tail;
        // A mirrored pad does not keep symbol 0; it points to a separate, mirrored symbol.
        EXPECT_EQ(pad->GetSymbol() != f.layerref->GetSymbol(0), c.mirrored) << c.tail;
        // The mirrored symbol belongs to the layer.
        EXPECT_TRUE(f.layerref->IsSymbolIn(pad->GetSymbol())) << c.tail;
    }
}

TEST(FeaturesReader, PadFieldCountsAndSymbolsWithoutArea) {
    FeatureFixture f;
    // A symbol field of -1 is followed by two more values, which moves the polarity and the later
    // fields along by two. Codes 8 and 9 take an angle after them. The fifth pad lacks its
    // orientation and the sixth uses the null symbol, so four pads remain.
    ASSERT_TRUE(f.Read("$0 r10\n$1 null\n@0 .drill\n"
                       "P 1 1 0 P 0 0\n"
                       "P 1 1 0 P 0 8 30\n"
                       "P 1 1 -1 0 2.0 P 0 0;0=2\n"
                       "P 1 1 -1 0 2.0 N 0 9 30\n"
                       "P 1 1 0 P 0\n"
                       "P 1 1 1 P 0 0\n",
                       2));
    auto pads = f.Of(ENTITY_FLASH);
    ASSERT_EQ(pads.size(), 4u);
    EXPECT_EQ(pads[2]->GetDrillAttribute(), 2);
    EXPECT_FALSE(pads[3]->IsPositive());
    EXPECT_EQ(f.drops['P'], 2u);
}

// Walks i links on from the first loop without looking for the end of the list, so i must be below
// LoopCount.
ZrGeoLoop* Loop(ZrSurface* s, int i) {
    list_head* link = s->GetLoopHead()->next;
    while (i-- > 0) link = link->next;
    return ZrGeoLoop::FromLink(link);
}

// The list is circular: the walk ends when it is back at the head, and an empty list gives 0.
int LoopCount(ZrSurface* s) {
    int n = 0;
    for (list_head* l = s->GetLoopHead()->next; l != s->GetLoopHead(); l = l->next) ++n;
    return n;
}

TEST(FeaturesReader, SurfacesFitHolesToTheirIslands) {
    FeatureFixture f;
    // One S record with two islands yields two surfaces. The hole at 22,2 comes before the hole at
    // 2,2, against the order of the islands, so holes must be matched by position. In both results
    // loop 0 is the island and loop 1 its hole.
    ASSERT_TRUE(f.Read("S P 0\n"
                       "OB 0 0 I\nOS 10 0\nOS 10 10\nOS 0 10\nOS 0 0\nOE\n"
                       "OB 20 0 I\nOS 30 0\nOS 30 10\nOS 20 10\nOS 20 0\nOE\n"
                       "OB 22 2 H\nOS 22 4\nOS 24 4\nOS 24 2\nOS 22 2\nOE\n"
                       "OB 2 2 H\nOS 2 4\nOS 4 4\nOS 4 2\nOS 2 2\nOE\n"
                       "OB 50 50 H\nOS 50 51\nOS 51 51\nOE\n"
                       "SE\n"
                       "S N 0\n"
                       "OB 1 0 I\nOC 1 0 0 0 Y\nOE\n"
                       "SE\n"
                       "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\n",
                       2));
    auto surfaces = f.Of(ENTITY_SURFACE);
    ASSERT_EQ(surfaces.size(), 3u);
    auto* first = static_cast<ZrSurface*>(surfaces[0]);
    auto* second = static_cast<ZrSurface*>(surfaces[1]);
    ASSERT_EQ(LoopCount(first), 2);
    ASSERT_EQ(LoopCount(second), 2);
    EXPECT_NEAR(Loop(first, 1)->GetFirstVertex()->GetPosition().x, 2, 1e-12);
    EXPECT_NEAR(Loop(second, 1)->GetFirstVertex()->GetPosition().x, 22, 1e-12);
    EXPECT_TRUE(first->IsPositive());

    auto* circle = static_cast<ZrSurface*>(surfaces[2]);
    EXPECT_FALSE(circle->IsPositive());
    ASSERT_EQ(LoopCount(circle), 1);
    ZrGeoLoop* loop = Loop(circle, 0);
    // A full circle needs a single vertex, because its arc ends where it starts.
    ASSERT_EQ(loop->GetVertexCount(), 1);
    EXPECT_TRUE(loop->GetFirstVertex()->IsArc());
    EXPECT_FALSE(loop->GetFirstVertex()->IsCCW());
    EXPECT_NEAR(circle->GetArea(), kPi, 0.03);
    // The hole outside every island and the surface never ended.
    EXPECT_EQ(f.drops['O'], 1u);
    EXPECT_EQ(f.drops['S'], 1u);
}

TEST(FeaturesReader, ContourLinesWithTooFewFieldsAreDropped) {
    FeatureFixture f;
    ASSERT_TRUE(f.Read("S P 0\n"
                       "OB 0 0\nOS 1\nOC 1 0 0\nOE\n"
                       "OB 0 0 I\nOS 10\nOS 10 0\nOC 10 10\nOS 10 10\nOS 0 10\nOE\n"
                       "SE\nS\nOB\nSE\n",
                       2));
    auto surfaces = f.Of(ENTITY_SURFACE);
    ASSERT_EQ(surfaces.size(), 1u);
    // The incomplete OS and OC lines inside the second contour are skipped without ending it,
    // which leaves the corners 0,0, 10,0, 10,10 and 0,10.
    EXPECT_EQ(Loop(static_cast<ZrSurface*>(surfaces[0]), 0)->GetVertexCount(), 4);
    EXPECT_EQ(f.drops['O'], 4u);
}

TEST(FeaturesReader, TextRecords) {
    struct Case {
        const char* record;
        int units;
        bool read;
        double width;
        const char* text;
    };
    // The expected width is the width field times 0.3048 in either unit: 2 gives 0.6096 and 1
    // gives 0.3048. Blanks inside the quotes are kept as they are. A missing quote, a ";" in the
    // text, a missing number or an unknown font drops the record with one warning.
    const Case cases[] = {
        {"T 1 2 standard P 0 0.1 0.1 2 'HELLO WORLD' 1", 1, true, 0.6096, "HELLO WORLD"},
        {"T 1 2 standard P 0 2 2 2 'HELLO WORLD' 1", 2, true, 0.6096, "HELLO WORLD"},
        {"T 1 2 standard P 0 2 2 1 'A  B' 1", 2, true, 0.3048, "A  B"},
        {"T 1  2 standard N 8 30 2 2 1 'A' 0", 2, true, 0.3048, "A"},
        {"T 1 2 standard P 0 2 2 1 HELLO 1", 2, false, 0, ""},
        {"T 1 2 standard P 0 2 2 1 'A;B' 1", 2, false, 0, ""},
        {"T 1 2 standard P 0 2 2 'A' 1", 2, false, 0, ""},
        {"T 1 2 nofont P 0 2 2 1 'A' 1", 2, false, 0, ""},
        {"T 'A'", 2, false, 0, ""},
    };
    for (const Case& c : cases) {
        FeatureFixture f;
        ASSERT_TRUE(f.Read(std::string(c.record) + "\n", c.units));
        auto texts = f.Of(ENTITY_TEXT);
        ASSERT_EQ(texts.size(), c.read ? 1u : 0u) << c.record;
        EXPECT_EQ(f.warnings, c.read ? 0u : 1u) << c.record;
        if (!c.read) continue;
        auto* t = static_cast<ZrText*>(texts[0]);
        EXPECT_NEAR(t->GetWidthFactor(), c.width, 1e-12) << c.record;
        EXPECT_EQ(t->GetText(), c.text);
        ASSERT_NE(t->GetSymbol(), nullptr);
        EXPECT_TRUE(f.layerref->IsSymbolIn(t->GetSymbol()));
    }
}

TEST(FeaturesReader, CompressedFeaturesAreExpandedInMemory) {
    FeatureFixture f;
    const std::string rel = "steps/pcb/layers/top/features";
    f.dir.Write(rel + ".Z", PackText("$0 r10\nP 1 1 0 P 0 0\nL 0 0 1 1 0 P 0\n", PackKind::kCompress));
    ASSERT_TRUE(f.ReadFile(rel, 2));
    EXPECT_EQ(f.Entities().size(), 2u);
    // Expanding must not leave an unpacked copy beside the packed file.
    EXPECT_FALSE(std::filesystem::exists(f.dir.Path(rel)));
    EXPECT_TRUE(std::filesystem::exists(f.dir.Path(rel + ".Z")));
}

}  // namespace
