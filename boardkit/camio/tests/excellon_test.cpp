// Excellon reader: tools, holes, slots, routs, patterns, repeats and the
// number format the header declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

// Four decimals are enough to tell the expected positions apart, and the stream drops trailing
// zeros, so 25.4 prints as "25.4" and 1.0 as "1". The second line removes the sign of a negative
// zero.
std::string Num(double v) {
    double r = std::round(v * 1e4) / 1e4;
    if (r == 0.0) r = 0.0;
    std::ostringstream out;
    out << r;
    return out.str();
}

std::string Pt(const AcGePoint2d& p) {
    return Num(p.x) + "," + Num(p.y);
}

// A decimal-format Excellon layer, read on construction.
struct Drill {
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format;
    explicit Drill(const std::string& text, bool decimal = true, double ox = 0.0, double oy = 0.0, bool rout = false)
        : format(camio_test::MakeFormat(text, FILE_EXCELLON)) {
        // Decimal fixtures are millimetres; fixed-digit ones keep the import
        // driver's inch 2.5 with trailing zeros omitted.
        format->SetDecimal(decimal);
        // Both units are set, since coordinates and tool diameters are read in units of their own.
        // Without decimal mode the format stays as MakeFormat made it, until the header is
        // applied.
        if (decimal) {
            format->SetUnitType(ZR_UNIT_MM);
            format->SetToolUnit(ZR_UNIT_MM);
        }
        // The format is complete before the reader is made: first the fields, then the layer's
        // hold on it, then the header's declarations. ImportExcellon does not apply the header's
        // number format by itself, so a fixture that skipped the seeding would be read with the
        // caller's digits.
        format->SetOffset(ox, oy);
        layer->SetFileFormat(format);
        // The header gives the first format, as the import driver applies it.
        ExcellonParse::SeedFormatFromHeader(format->GetBuffer(), format);
        ExcellonParse reader(format, layer);
        // Chooses whether a rout becomes separate lines and arcs or one routing entity that holds
        // its pieces.
        reader.SetRout(rout);
        reader.ImportExcellon();
    }
    // Releasing the layer also covers the format that it was given, so the format is not released
    // here.
    ~Drill() { layer->Release(); }
    Drill(const Drill&) = delete;
    Drill& operator=(const Drill&) = delete;

    // One word per entity: P(x,y)#tool, L(a-b)#tool, A(a-b@c), R[n].
    std::string Entities() {
        // The words follow the layer's own order, unsorted, so the expected texts check the order
        // of creation too.
        std::string out;
        for (ZrEntity* e : layer->GetAllEntity()) {
            if (!out.empty()) out += " ";
            // -1 marks an entity without a tool symbol, as distinct from tool 0, which holes get
            // before any tool is chosen.
            const int tool = e->GetSymbol() ? e->GetSymbol()->GetSymbolIndex() : -1;
            switch (e->GetEntityType()) {
                case ENTITY_FLASH:
                    out += "P(" + Pt(static_cast<ZrFlash*>(e)->GetPosition()) + ")#" + std::to_string(tool);
                    break;
                case ENTITY_SEG: {
                    auto* s = static_cast<ZrSeg*>(e);
                    out += "L(" + Pt(s->GetStartPoint()) + "-" + Pt(s->GetEndPoint()) + ")#" + std::to_string(tool);
                    break;
                }
                case ENTITY_ARC: {
                    auto* a = static_cast<ZrArc*>(e);
                    // No tool number is written for an arc, so the expected texts with arcs do not
                    // check it.
                    out += "A(" + Pt(a->GetStartPoint()) + "-" + Pt(a->GetEndPoint()) + "@" + Pt(a->GetCenterPoint()) +
                           ")";
                    break;
                }
                case ENTITY_ROUTING: {
                    int n = 0;
                    list_head* h = static_cast<ZrRouting*>(e)->GetRoutingHead();
                    // Only the number of pieces is reported, not their geometry.
                    for (list_head* p = h->next; p != h; p = p->next) ++n;
                    out += "R[" + std::to_string(n) + "]";
                    break;
                }
                default: out += "?";
            }
        }
        return out;
    }
};

// Reads the rout number stored on an entity. 0 means that there is none, which stays distinct
// because the numbers expected in these tests start at 1. The type check pins the stored value to
// an unsigned 32-bit integer.
std::uint32_t RoutId(ZrEntity* e) {
    _variant_t v;
    if (!e->GetObjectAttribute() || !e->GetObjectAttribute()->GetValue(ExcellonParse::kRoutKey, v)) return 0;
    EXPECT_EQ(v.GetType(), VT_UI4);
    return v.GetUInt32();
}

// One fixture: a name for the failure message, the file's text and the words expected from
// Drill::Entities.
struct Case {
    const char* name;
    const char* text;
    const char* expected;
};

TEST(ExcellonReader, BodyCases) {
    // How some expected values come about: R3X0.5 after a hole at 1 adds three copies, at 1.5, 2
    // and 2.5. Each M02X10Y0 shifts the last copy, so 1 goes to 11 and then 21. I0J5 is relative
    // to the arc's start, so from (5,0) the centre is (5,5). For G02X10Y0A5 the chord equals the
    // diameter, which puts the centre at its middle, (5,0). G32X2Y2A1 starts and ends at (3,2),
    // the centre moved by the radius along x.
    const Case cases[] = {
        {"placeholder tools", "X1Y1\nT2\nX2Y2\n", "P(1,1)#0 P(2,2)#2"},
        {"tool above 1000 keeps the leading digits", "T1001C0.5\nT10\nX1Y0\n", "P(1,0)#10"},
        {"tool 1000 is itself", "T1000C0.5\nX1Y0\n", "P(1,0)#1000"},
        {"slot on one line, then drilling again", "T1C1\nX1Y1G85X2Y2\nX3Y3\n", "L(1,1-2,2)#1 P(3,3)#1"},
        {"repeat from the last hole", "T1C1\nX1Y0\nR3X0.5\nX9Y9\n", "P(1,0)#1 P(1.5,0)#1 P(2,0)#1 P(2.5,0)#1 P(9,9)#1"},
        {"repeat leaves the position at its last point", "T1C1\nG91\nX1Y0\nR2X1\nX1\n",
         "P(1,0)#1 P(2,0)#1 P(3,0)#1 P(4,0)#1"},
        {"pattern copies from the last copy", "T1C1\nM25\nX1Y1\nM02X10Y0\nM02X10Y0\nM08\n",
         "P(1,1)#1 P(11,1)#1 P(21,1)#1"},
        {"M02 without M25 does nothing", "T1C1\nX1Y1\nM02X10Y0\n", "P(1,1)#1"},
        {"incremental holes", "T1C1\nG91\nX1\nX1\nX1\n", "P(1,0)#1 P(2,0)#1 P(3,0)#1"},
        {"rapid moves and canned cycles make nothing", "T1C1\nG00X1Y1\nG81\nX2Y2\nG05\nX3Y3\n", "P(3,3)#1"},
        {"G02 with neither A nor I, J makes nothing", "T1C1\nG00X0Y0\nG01\nM15\nG02X1Y1\nM16\n", ""},
        {"a rout open at the end of the file is kept", "T1C1\nG00X0Y0\nG01\nM15\nX5Y0\nX5Y5\n",
         "L(0,0-5,0)#1 L(5,0-5,5)#1"},
        {"a rout open at a tool change ends with its own tool", "T1C1\nT2C2\nT1\nG00X0Y0\nG01X5Y0\nT2\nG00X9Y9\nG01X9Y0\n",
         "L(0,0-5,0)#1 L(9,9-9,0)#2"},
        {"a rout open at M30 ends there", "T1C1\nG00X0Y0\nG01X5Y0\nM30\nG01X5Y5\n", "L(0,0-5,0)#1 L(5,0-5,5)#1"},
        {"rout pieces", "T1C1\nG00X0Y0\nG01\nM15\nX5Y0\nG03X10Y5I0J5\nM16\n", "L(0,0-5,0)#1 A(5,0-10,5@5,5)"},
        {"arc from the radius takes the short way", "T1C1\nG00X0Y0\nG02X10Y0A5\nM17\n", "A(0,0-10,0@5,0)"},
        {"routed circle", "T1C1\nG00X0Y0\nG32X2Y2A1\n", "A(3,2-3,2@2,2)"},
        {"M70 and M71 switch the unit", "T1C1\nM72\nX1Y0\nM71\nX1Y0\n", "P(25.4,0)#1 P(1,0)#1"},
    };
    for (const Case& c : cases) {
        // Read in decimal millimetres, so the coordinates in the text are those in the expected
        // words unless a case switches the unit or works incrementally.
        Drill d(c.text);
        EXPECT_EQ(d.Entities(), c.expected) << c.name;
    }
}

TEST(ExcellonReader, ToolSymbols) {
    // T1 is defined twice, with diameters 0.8 and 2.0, and T3 is used without any definition.
    Drill d("M48\nT1C0.8\nT1C2.0\n%\nT1\nX1Y1\nT3\nX2Y2\n");
    ZrSymbol* t1 = d.layer->GetSymbol(1);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(std::wstring(t1->GetName()), L"r");
    // The first definition wins.
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(t1)->GetRadius(), 0.4, 1e-12);
    ZrSymbol* t3 = d.layer->GetSymbol(3);
    ASSERT_NE(t3, nullptr);
    // The placeholder tool is recognised by this exact name, so the literal must match the
    // reader's character for character.
    EXPECT_EQ(std::wstring(t3->GetName()), L"没有光圈");
    // A radius of 0.0127 mm is a diameter of 0.0254 mm, a thousandth of an inch.
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(t3)->GetRadius(), 0.0127, 1e-12);
    EXPECT_EQ(d.Entities(), "P(1,1)#1 P(2,2)#3");
}

// These lines start with a semicolon like ordinary comments, yet define tools. The unit comes from
// the line itself: 15 MILS is 0.381 mm, so the radius is 0.1905. Without a tool number or without
// the equals sign before the size, no tool may appear.
TEST(ExcellonReader, AllegroToolLines) {
    const struct {
        const char* line;
        int tool;
        double radius;  // mm; negative: no tool defined
    } cases[] = {
        {"; Holesize 1. = 15.000000 Tolerance = +2.0/-2.0 PLATED MILS Quantity = 6", 1, 15 * 0.0254 / 2},
        {"; Holesize 2. = 0.040000 Tolerance = +0/-0 PLATED INCH Quantity = 1", 2, 0.04 * 25.4 / 2},
        {"; Holesize 3. = 1.2 Tolerance = +0/-0 NON_PLATED MM Quantity = 1", 3, 0.6},
        {"; Holesize = 15.000000 MILS", 0, -1},
        {"; Holesize 4. 15.000000 MILS", 4, -1},
    };
    for (const auto& c : cases) {
        Drill d(std::string(c.line) + "\n");
        ZrSymbol* s = d.layer->GetSymbol(c.tool);
        // A negative radius marks the rows where the lookup must find nothing.
        if (c.radius < 0) {
            EXPECT_EQ(s, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.line;
        EXPECT_NEAR(static_cast<ZrSymbolCircle*>(s)->GetRadius(), c.radius, 1e-9) << c.line;
    }
}

// The header's plating marks reach the holes and slots of their tools as
// drill attribute 1; everything else keeps the attribute of a new entity.
TEST(ExcellonReader, NonPlatedToolsMarkTheirHoles) {
    // A type comment holds for the tools defined after it: T1 follows PLATED and T2 follows
    // NON_PLATED. The marks must also reach what is not a plain hole, so the first case ends with
    // a slot and the third with a repeated copy, both expected as 1.
    const struct {
        const char* name;
        const char* text;
        std::vector<int> nonPlated;  // per entity, in file order
    } cases[] = {
        {"type comments", "M48\n;TYPE=PLATED\nT1C0.8\n;TYPE=NON_PLATED\nT2C3.0\n%\nT1\nX1Y1\nT2\nX2Y2\nX3Y3G85X4Y3\n",
         {0, 1, 1}},
        {"x2 functions",
         "M48\n; #@! TA.AperFunction,NonPlated,NPTH,ComponentDrill\nT1C2.0\n"
         "; #@! TA.AperFunction,Plated,PTH,ComponentDrill\nT2C0.8\n%\nT1\nX1Y1\nT2\nX2Y2\n",
         {1, 0}},
        {"allegro tool lines",
         ";T01 Holesize 1. = 0.330200 Tolerance = +0/-0 PLATED MM Quantity = 1\n"
         ";T02 Holesize 2. = 1.191260 Tolerance = +0/-0 NON_PLATED MM Quantity = 2\n%\nT01\nX1Y1\nT02\nX2Y2\nR1X1\n",
         {0, 1, 1}},
        {"no marks", "M48\nT1C0.8\n%\nT1\nX1Y1\n", {0}},
    };
    for (const auto& c : cases) {
        Drill d(c.text);
        std::vector<int> got;
        // Folds the attribute to 1 or 0, since the test asks only whether an entity is marked as
        // non-plated and not which other value it has.
        for (ZrEntity* e : d.layer->GetAllEntity()) got.push_back(e->GetDrillAttribute() == 1 ? 1 : 0);
        EXPECT_EQ(got, c.nonPlated) << c.name << ": " << d.Entities();
    }
}

TEST(ExcellonReader, HeaderSeedsTheFormat) {
    // With leading zeros kept, digits fill from the left: X01 in inch 2.4 reads as 01.0000, which
    // is 25.4 mm, and Y005 as 00.5000, which is 12.7 mm. With trailing zeros kept they fill from
    // the right: X1000 in metric with three decimals is 1. In the case with a % before M48, 0.1743
    // inch gives 4.4272 mm.
    const struct {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        // Trailing zeros kept: the digits anchor at the right.
        {"METRIC,TZ overrides an inch caller", "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1000Y-500\n", "P(1,-0.5)#1"},
        // Leading zeros kept, inch 2.4.
        {"INCH,LZ", "M48\nINCH,LZ\nT1C0.04\n%\nT1\nX01Y005\n", "P(25.4,12.7)#1"},
        {"FILE_FORMAT digits", "M48\n;FILE_FORMAT=3:3\nMETRIC,LZ\nT1C1.0\n%\nT1\nX001500Y0015\n", "P(1.5,1.5)#1"},
        {"digit pattern on the unit line", "M48\nMETRIC,LZ,000.00\nT1C1.0\n%\nT1\nX00150Y001\n", "P(1.5,1)#1"},
        // A "%" before the M48 (as some CAM outputs write) ends no header:
        // inch 2.4, leading zeros omitted, X1743 is 0.1743 in.
        {"a % before M48", "%\nM48\nM72\nINCH,TZ\nT01C0.0118\n%\nT01\nX1743Y1155\nM30\n", "P(4.4272,2.9337)#1"},
        // Without an M48 after it the "%" still starts the body.
        {"a % without M48", "%\nINCH,TZ\nT1\nX01Y005\n", "P(25.4,12.7)#1"},
        // Nothing declared: the caller's inch 2.5, trailing zeros omitted.
        {"no header uses the caller's format", "T1C0.04\nX01Y005\n", "P(25.4,12.7)#1"},
    };
    for (const auto& c : cases) {
        Drill d(c.text, false);
        // The caller hands an inch 2.5 format, as the import driver does.
        EXPECT_EQ(d.Entities(), c.expected) << c.name;
    }
    // TZ says that trailing zeros are written, so the leading ones are those left out; the
    // format's value names the omitted side, hence ZERO_LEADING. The radius of 0.5 shows that the
    // tool diameter follows the header's unit as well.
    Drill metric("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1000Y1000\n", false);
    EXPECT_EQ(metric.format->GetUnitType(), ZR_UNIT_MM);
    EXPECT_EQ(metric.format->GetLZero(), ZERO_LEADING);
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(metric.layer->GetSymbol(1))->GetRadius(), 0.5, 1e-12);

    // The reader itself reads with the format as it stands: a layer read
    // again with another format (a guessed one) keeps it over the header.
    ZrLayerref* layer = ZrLayerref::Create();
    // Built by hand instead of through Drill, because Drill would apply the header. The header
    // claims inch 3:3 with trailing zeros kept, and the calls below deliberately contradict each
    // part of that.
    FileFormat* f = camio_test::MakeFormat("M48\n;FILE_FORMAT=3:3\nINCH,TZ\nT1C1.0\n%\nT1\nX050000Y100000\n",
                                           FILE_EXCELLON);
    f->SetUnitType(ZR_UNIT_MM);
    f->SetToolUnit(ZR_UNIT_MM);
    f->SetLZero(ZERO_TRAILING);
    f->SetDigtalFormatX(2, 4);
    f->SetDigtalFormatY(2, 4);
    layer->SetFileFormat(f);
    // X050000 as 2.4 is 05.0000, so 5 mm. Had the header won, it would be 50 inches, or 1270 mm,
    // so the two readings cannot be confused.
    ExcellonParse(f, layer).ImportExcellon();
    // Asserted because front() below needs an entity.
    ASSERT_EQ(layer->GetAllEntity().size(), 1u);
    EXPECT_NEAR(static_cast<ZrFlash*>(layer->GetAllEntity().front())->GetPosition().x, 5.0, 1e-9);
    EXPECT_NEAR(static_cast<ZrFlash*>(layer->GetAllEntity().front())->GetPosition().y, 10.0, 1e-9);
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(layer->GetSymbol(1))->GetRadius(), 0.5, 1e-12);
    EXPECT_EQ(f->GetUnitType(), ZR_UNIT_MM);
    int i = 0, d = 0;
    f->GetDigtalFormatX(i, d);
    // Packs both digit counts into one number, so 24 means 2 integer and 4 decimal digits,
    // unchanged by the import.
    EXPECT_EQ(i * 10 + d, 24);
    layer->Release();
}

TEST(ExcellonReader, OffsetMovesEverything) {
    const char* text = "T1C1\nX1Y1\nX1Y1G85X2Y2\nX0Y0\nG01\nM15\nX5Y0\nG03X10Y5I0J5\nM16\n";
    Drill plain(text);
    Drill moved(text, true, 5.0, 5.0);
    EXPECT_EQ(plain.Entities(), "P(1,1)#1 L(1,1-2,2)#1 P(0,0)#1 L(0,0-5,0)#1 A(5,0-10,5@5,5)");
    EXPECT_EQ(moved.Entities(), "P(6,6)#1 L(6,6-7,7)#1 P(5,5)#1 L(5,5-10,5)#1 A(10,5-15,10@10,10)");
}

TEST(ExcellonReader, RoutRecordsCarryIdsNotAddresses) {
    // Two routs: the first, under G41, has two lines, the second, after G40, has one. Lifting the
    // tool with M16 or M17 separates them.
    Drill d("T1C1\nG41\nG00X0Y0\nG01\nM15\nX5Y0\nX5Y5\nM16\nG40\nG00X9Y9\nG01\nM15\nX9Y0\nM17\n");
    std::vector<ZrEntity*> all = d.layer->GetAllEntity();
    ASSERT_EQ(all.size(), 3u);
    // Pieces of one rout share a number, which leads to its record in the layer; three entities
    // therefore need only two records.
    EXPECT_EQ(RoutId(all[0]), 1u);
    EXPECT_EQ(RoutId(all[1]), 1u);
    EXPECT_EQ(RoutId(all[2]), 2u);
    ASSERT_EQ(d.layer->GetRoutRecords().size(), 2u);
    ASSERT_NE(d.layer->GetRoutRecord(1), nullptr);
    // 1 stands for the compensation chosen by G41, 0 for none after G40.
    EXPECT_EQ(d.layer->GetRoutRecord(1)->compensate, 1);
    EXPECT_EQ(d.layer->GetRoutRecord(2)->compensate, 0);
}

TEST(ExcellonReader, PatternCopiesOfARoutGetTheirOwnRecord) {
    // One rout of a single line is the pattern, and the two M02 lines copy it to 10 and then 20.
    Drill d("T1C1\nM25\nG00X0Y0\nG01\nM15\nX5Y0\nM16\nM02X10Y0\nM02X10Y0\nM08\n");
    std::vector<ZrEntity*> all = d.layer->GetAllEntity();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(d.Entities(), "L(0,0-5,0)#1 L(10,0-15,0)#1 L(20,0-25,0)#1");
    std::vector<std::uint32_t> ids = {RoutId(all[0]), RoutId(all[1]), RoutId(all[2])};
    // A copy must not share the number of its source; otherwise the three lines would count as
    // pieces of one rout.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(d.layer->GetRoutRecords().size(), 3u);
}

TEST(ExcellonReader, RoutPathMode) {
    // The same text as the "rout pieces" case above, where it gives a line and an arc. With the
    // rout flag set both become pieces of one routing entity, with a single record.
    Drill d("T1C1\nG00X0Y0\nG01\nM15\nX5Y0\nG03X10Y5I0J5\nM16\n", true, 0, 0, true);
    EXPECT_EQ(d.Entities(), "R[2]");
    EXPECT_EQ(d.layer->GetRoutRecords().size(), 1u);
}

TEST(ExcellonReader, OpenRoutsEndAtAToolChangeOrM30) {
    // The tool is never lowered with M15 nor lifted. The change to T2 ends the first rout after
    // two lines and M30 ends the second, hence the numbers 1, 1, 2.
    Drill d("T1C1\nT2C2\nT1\nG00X0Y0\nG01X5Y0\nX5Y5\nT2\nG00X9Y9\nG01X9Y0\nM30\n");
    std::vector<ZrEntity*> all = d.layer->GetAllEntity();
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::uint32_t> ids = {RoutId(all[0]), RoutId(all[1]), RoutId(all[2])};
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 1, 2}));
    EXPECT_EQ(d.layer->GetRoutRecords().size(), 2u);
    // Here nothing closes the rout but the end of the text; in path mode it must still be kept, as
    // one entity with both pieces.
    Drill paths("T1C1\nG00X0Y0\nG01X5Y0\nG03X10Y5I0J5\n", true, 0, 0, true);
    EXPECT_EQ(paths.Entities(), "R[2]");
}

// Rout-only drill files that never lower or lift the tool load their paths.
TEST(ExcellonReader, RealRoutFilesWithoutToolDown) {
    const std::string root = camio_test::TestDataDir();
    // Skipped, not failed, so the suite can run without the shared files.
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    const struct {
        const char* file;
        const char* expected;  // inch 2.4 with trailing zeros kept
    } cases[] = {
        {"linear-route.drl", "L(0,0-6.35,6.35)#1 L(6.35,6.35-12.7,0)#1"},
        {"arc-route.drl",
         "A(0,0-6.35,6.35@6.35,0) A(6.35,6.35-12.7,12.7@6.35,12.7) A(19.05,0-25.4,6.35@25.4,0) "
         "A(25.4,6.35-31.75,12.7@25.4,12.7)"},
    };
    for (const auto& c : cases) {
        std::ifstream in(root + "/tracespace/packages/fixtures/gerbers/drill/" + c.file, std::ios::binary);
        // A skip leaves the whole test, so a missing file also leaves the cases after it
        // unchecked.
        if (!in) GTEST_SKIP() << c.file << " absent";
        std::stringstream text;
        text << in.rdbuf();
        // Read with fixed digits, so the file's own header decides the format. The expected values
        // are millimetres: a quarter inch is 6.35.
        Drill d(text.str(), false);
        EXPECT_EQ(d.Entities(), c.expected) << c.file;
        // Even without a tool-down command the pieces must belong to a recorded rout.
        EXPECT_FALSE(d.layer->GetRoutRecords().empty()) << c.file;
    }
}

TEST(ExcellonReader, OnlyExcellonFilesAreRead) {
    ZrLayerref* layer = ZrLayerref::Create();
    // The text is a valid drill file; only the type on the format is wrong, so an empty layer
    // shows that the reader goes by the type and not the content. Drill is not used because it
    // fixes the type to Excellon.
    FileFormat* f = camio_test::MakeFormat("T1C1\nX1Y1\n", FILE_RS274X);
    layer->SetFileFormat(f);
    ExcellonParse reader(f, layer);
    reader.ImportExcellon();
    EXPECT_TRUE(layer->GetAllEntity().empty());
    layer->Release();
}

}  // namespace
