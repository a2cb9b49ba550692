// The Gerber reader end to end: Gerber text in, a layer ref out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

#include "boardkit/camio/RS274XParse.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeoLoop.h"

using camio_test::DumpLayer;
using camio_test::GerberLayer;
using camio_test::ReadGerber;

namespace {

// Keeps the layer's own order, so tests may index the result and compare it with the order of the
// commands in the text. The pointers are those the layer hands out.
std::vector<ZrEntity*> OfKind(ZrLayerref* layer, EntityType kind) {
    std::vector<ZrEntity*> out;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == kind) out.push_back(e);
    return out;
}

// The cast is unchecked: pass only entities whose type is ENTITY_FLASH, such as those filtered by
// OfKind.
AcGePoint2d FlashAt(ZrEntity* e) { return static_cast<ZrFlash*>(e)->GetPosition(); }

// Millimetre header with one round aperture D10 of 1 mm, selected.
const std::string kMm = "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*";

}  // namespace

namespace {

// The working copy as its rule states it, one character at a time: blanks
// and line ends dropped, every "*" a line feed, a line feed before a "%"
// that does not start a line, the text ending at its first zero byte.
std::string ReferenceWorkingCopy(const std::string& text) {
    // For example "%MOMM*%\nD10*" becomes "%MOMM\n%D10\n". The first "%" stands at the very start
    // and gets no line feed, the second already follows the one made from "*", and the real line
    // end is dropped.
    std::string out;
    for (char c : text) {
        if (c == '\0') break;
        // Blanks go before the "%" test below, so that test sees the last character kept. In
        // "*\r\n%" that is the line feed from "*", and no second one is added.
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        // Splits a "%" off from data in front of it: "X1%LPD*" gives "X1\n%LPD\n".
        if (c == '%' && !out.empty() && out.back() != '\n') out += '\n';
        out += c == '*' ? '\n' : c;
    }
    return out;
}

}  // namespace

// The working copy equals the rule's on random texts of every length, so
// that runs of ordinary characters end at every offset of a word, with the
// special characters, bytes above 0x7F and zero bytes among them.
TEST(GerberReader, WorkingCopyFollowsItsRuleOnRandomText) {
    // The fixed seed gives the same texts on each run with a given standard library, so a failure
    // can be repeated from the length n it reports.
    std::mt19937 rng(11);
    // The two bytes above 0x7F are drawn one by one, so a text need not be valid UTF-8. They are
    // negative where char is signed, which a comparison or table lookup on plain char would get
    // wrong.
    const std::string alphabet = "0123456789XYDGIJ-+.,%*\n\r\t ABM\xC3\xA9\x7F";
    // Both ends of a distribution are included, hence the size minus one. A zero byte comes up
    // once in 401 characters on average, rare enough that most texts are compared over their full
    // length.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), zero(0, 400);
    for (int n = 0; n < 300; ++n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += zero(rng) == 0 ? '\0' : alphabet[pick(rng)];
        FileFormat* format = camio_test::MakeFormat(text);
        ZrLayerref* layer = ZrLayerref::Create();
        layer->SetFileFormat(format);
        {
            RS274XParse reader(format, layer);
            char* copy = reader.PreTreatment();
            ASSERT_NE(copy, nullptr);
            // The string built from the copy ends at its first zero byte, so this compares
            // contents up to there and nothing that may follow in the buffer.
            EXPECT_EQ(std::string(copy), ReferenceWorkingCopy(text)) << n;
            // PreTreatment hands its buffer to the caller, who gives it back with free, not
            // delete.
            std::free(copy);
        }
        layer->Release();
    }
}

TEST(GerberReader, ReadsTheLineOfTheIssueExample) {
    // With four decimals X10000 is 1.0000 inch, which the layer holds as 25.4 mm. The D02 only
    // sets the start point, so the move and the draw make one segment.
    GerberLayer g;
    ReadGerber("%FSLAX24Y24*%%MOIN*%%ADD10C,0.0100*%D10*X0Y0D02*X10000Y0D01*M02*", g);
    ASSERT_EQ(g.layer->GetAllEntity().size(), 1u);
    auto* seg = dynamic_cast<ZrSeg*>(g.layer->GetAllEntity()[0]);
    ASSERT_NE(seg, nullptr);
    EXPECT_NEAR(seg->GetStartPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(seg->GetEndPoint().x, 25.4, 1e-9);
    EXPECT_NEAR(seg->GetEndPoint().y, 0.0, 1e-9);
    ASSERT_NE(seg->GetSymbol(), nullptr);
    EXPECT_EQ(seg->GetSymbol()->GetSymbolIndex(), 10);
    EXPECT_TRUE(seg->IsPositive());
    EXPECT_TRUE(g.positive);
}

// A fixture that touches every kind of entity, apertures and polarity, read
// back through the layer summary.
TEST(GerberReader, LayerSummaryMatchesGolden) {
    GerberLayer g;
    // Five decimals in millimetres: X1000000 is 10 mm. The text yields a straight stroke, a dark
    // rectangle pad at (2, 3), a clear obround pad at (4, 3), a counterclockwise half circle of
    // radius 5 mm from (0, 0) to (10, 0), and a triangular region.
    ReadGerber("G04 summary fixture*\n%FSLAX25Y25*%\r\n%MOMM*%\r\n%ADD10C,0.5*%%ADD11R,1X2*%%ADD12O,1X0.5*%\n"
               "D10*X0Y0D02*X1000000Y0D01*D11*X200000Y300000D03*%LPC*%D12*X400000Y300000D03*%LPD*%\n"
               "G75*D10*G03*X0Y0D02*X1000000Y0I500000J0D01*G01*\n"
               "G36*X0Y-500000D02*X300000Y-500000D01*X300000Y-200000D01*X0Y-500000D01*G37*M02*",
               g);
    // The whole dump is compared with the stored text, so a change in what DumpLayer prints needs
    // a new golden file just as a change in the reader's result does.
    EXPECT_TRUE(camio_test::MatchesGolden("reader_summary.txt", DumpLayer(g.layer)));
}

TEST(GerberReader, FormatAndUnitBlocks) {
    struct Case {
        const char* text;
        double x, y;
    };
    // Expected points are in millimetres whatever the file's unit. With trailing zeros omitted
    // digits fill from the left: in 2.3 format X12 is 12.000 and Y012 is 01.200. In the default
    // 2.5 format X1 is 10 inches, or 254 mm. Once L is read, the same X1 counts from the right and
    // is 0.00001 inch.
    const Case cases[] = {
        // FS closed by its "%", MO in the next block: both apply.
        {"%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%D10*X12345Y-500D03*", 1.2345 * 25.4, -0.05 * 25.4},
        // Trailing zeros omitted, 2.3 digits.
        {"%FSTAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*X12Y012D03*", 12.0, 1.2},
        // G70/G71 switch the unit in the middle of a file.
        {"%FSLAX24Y24*%%MOMM*%%ADD10C,0.1*%D10*G70*X10000Y0D03*", 25.4, 0.0},
        // Lower case is not a parameter name: the 2.5 inch default with
        // trailing zeros omitted stays.
        {"%fslax24y24*%%ADD10C,0.01*%D10*X1Y1D03*", 254.0, 254.0},
        // A short FS block keeps the digit counts it cannot read.
        {"%FSLAX2*%%ADD10C,0.01*%D10*X1Y1D03*", 1e-5 * 25.4, 1e-5 * 25.4},
        // Counts outside 1..7 are refused as well.
        {"%FSLAX09Y99*%%ADD10C,0.01*%D10*X1Y1D03*", 1e-5 * 25.4, 1e-5 * 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GerberLayer g;
        ReadGerber(c.text, g);
        auto flashes = OfKind(g.layer, ENTITY_FLASH);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_NEAR(FlashAt(flashes[0]).x, c.x, 1e-9);
        EXPECT_NEAR(FlashAt(flashes[0]).y, c.y, 1e-9);
    }
}

TEST(GerberReader, IncrementalCoordinatesAddToThePreviousPoint) {
    GerberLayer g;
    ReadGerber("%FSLIX24Y24*%%MOMM*%%ADD10C,0.1*%D10*X100Y200D02*X100D01*Y-50D01*", g);
    auto segs = OfKind(g.layer, ENTITY_SEG);
    ASSERT_EQ(segs.size(), 2u);
    auto* a = static_cast<ZrSeg*>(segs[0]);
    auto* b = static_cast<ZrSeg*>(segs[1]);
    EXPECT_NEAR(a->GetStartPoint().x, 0.01, 1e-9);
    EXPECT_NEAR(a->GetStartPoint().y, 0.02, 1e-9);
    EXPECT_NEAR(a->GetEndPoint().x, 0.02, 1e-9);
    EXPECT_NEAR(a->GetEndPoint().y, 0.02, 1e-9);
    EXPECT_NEAR(b->GetEndPoint().x, 0.02, 1e-9);
    EXPECT_NEAR(b->GetEndPoint().y, 0.015, 1e-9);
}

TEST(GerberReader, ApertureSelectionResetsCircularMode) {
    GerberLayer g;
    ReadGerber(kMm + "%ADD11C,0.5*%G75*G02*X0Y0D02*X20000Y0I10000J0D01*D11*X40000Y0I10000J0D01*", g);
    EXPECT_EQ(OfKind(g.layer, ENTITY_ARC).size(), 1u);
    auto segs = OfKind(g.layer, ENTITY_SEG);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0]->GetSymbol()->GetSymbolIndex(), 11);
}

TEST(GerberReader, DrawsAndFlashesThatMakeNothing) {
    const char* cases[] = {
        // Zero-size aperture.
        "%FSLAX24Y24*%%MOMM*%%ADD10C,0*%D10*X0Y0D03*",
        // No aperture selected, and an undefined one.
        "%FSLAX24Y24*%%MOMM*%X0Y0D03*X1000Y0D01*",
        "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D99*X0Y0D03*X1000Y0D01*",
        // A definition without parameters.
        "%FSLAX24Y24*%%MOMM*%%ADD18C*%D18*X0Y0D03*",
        // A region never closed is not part of the layer.
        "%FSLAX24Y24*%%MOMM*%G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*",
        // G37 without any contour.
        "%FSLAX24Y24*%%MOMM*%G36*G37*",
    };
    // Only entities are checked. An aperture may well be defined, as D10 is in the text that
    // selects D99, and still nothing may be drawn.
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        GerberLayer g;
        ReadGerber(text, g);
        EXPECT_TRUE(g.layer->GetAllEntity().empty());
    }
}

TEST(GerberReader, ShortDrawIsAPadAtTheStart) {
    GerberLayer g;
    // The draw is 0.0001 mm long. The tolerance of 1e-9 below tells its start at 1.0 from its end
    // at 1.0001, so the pad must sit exactly on the start.
    ReadGerber(kMm + "X10000Y10000D02*X10001Y10000D01*", g);
    auto flashes = OfKind(g.layer, ENTITY_FLASH);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_NEAR(FlashAt(flashes[0]).x, 1.0, 1e-9);
}

TEST(GerberReader, NegativeLayerMarkers) {
    struct Case {
        const char* text;
        bool thdOption;
        bool commentOption;
        bool positive;
        GerberNegativeMarker marker;
    };
    // The two texts differ only in the macro's name, so the name alone decides whether the THD
    // marker is found.
    const std::string thd = "%FSLAX24Y24*%%MOMM*%%AMTHD1*1,1,1,0,0*%%ADD10THD1,1*%D10*X0Y0D03*";
    const std::string plainMacro = "%FSLAX24Y24*%%MOMM*%%AMPAD*1,1,1,0,0*%%ADD10PAD,1*%D10*X0Y0D03*";
    // The comment marker accepts extra blanks before "Negative", but neither G4 for G04 nor a
    // further word after it. Each option switches off its own marker, while IPNEG counts with both
    // off.
    const Case cases[] = {
        {"G04 Mode: Negative*", true, true, false, GERBER_NEGATIVE_COMMENT},
        {"G04 Mode:   Negative*", true, true, false, GERBER_NEGATIVE_COMMENT},
        {"G4 Mode: Negative*", true, true, true, GERBER_NEGATIVE_NONE},
        {"G04 Mode: Negative layer*", true, true, true, GERBER_NEGATIVE_NONE},
        {"G04 Mode: Negative*", true, false, true, GERBER_NEGATIVE_NONE},
        {thd.c_str(), true, true, false, GERBER_NEGATIVE_THD},
        {thd.c_str(), false, true, true, GERBER_NEGATIVE_NONE},
        {plainMacro.c_str(), true, true, true, GERBER_NEGATIVE_NONE},
        {"%IPNEG*%", false, false, false, GERBER_NEGATIVE_IMAGE},
        {"%IPPOS*%", true, true, true, GERBER_NEGATIVE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZrLayerref* layer = ZrLayerref::Create();
        FileFormat* format = camio_test::MakeFormat(c.text);
        layer->SetFileFormat(format);
        RS274XParse reader(format, layer);
        // Both options are set between constructing the reader and running the import, which is
        // why this test builds the reader itself instead of calling ReadGerber.
        reader.SetThdNegativeMarker(c.thdOption);
        reader.SetCommentNegativeMarker(c.commentOption);
        reader.ImprotRs274x();
        EXPECT_EQ(reader.GetLayerPolarity(), c.positive);
        EXPECT_EQ(reader.GetNegativeMarker(), c.marker);
        _variant_t value;
        // The attribute object may be absent, so it is tested before it is asked for the key. The
        // key must be there exactly when a marker was found.
        const bool recorded =
            layer->GetObjectAttribute() && layer->GetObjectAttribute()->GetValue(RS274XParse::kNegativeMarkerKey, value);
        EXPECT_EQ(recorded, c.marker != GERBER_NEGATIVE_NONE);
        layer->Release();
    }
}

TEST(GerberReader, ImageNegativeKeepsObjectsDark) {
    GerberLayer g;
    ReadGerber("%IPNEG*%" + kMm + "X0Y0D03*", g);
    // IPNEG turns the polarity of the layer as a whole, and the pad itself stays positive. LPC
    // works the other way round, on single objects.
    ASSERT_EQ(g.layer->GetAllEntity().size(), 1u);
    EXPECT_TRUE(g.layer->GetAllEntity()[0]->IsPositive());
    EXPECT_FALSE(g.positive);
}

TEST(GerberReader, CodesG40ToG49WithoutLeadingZeroAreNotComments) {
    GerberLayer g;
    // If G41 were taken for a G4 comment, the D10 behind it would be swallowed, no aperture would
    // be selected and the pad would be lost.
    ReadGerber("%FSLAX24Y24*%%MOMM*%%ADD10C,1*%G41D10*X0Y0D03*", g);
    EXPECT_EQ(g.layer->GetAllEntity().size(), 1u);
}

TEST(GerberReader, LevelPolarityClearGivesNegativePads) {
    GerberLayer g;
    // LPC holds for what follows until LPD, so only the middle pad is negative, and the polarity
    // of the layer is untouched.
    ReadGerber(kMm + "X0Y0D03*%LPC*%X10000Y0D03*%LPD*%X20000Y0D03*", g);
    auto flashes = OfKind(g.layer, ENTITY_FLASH);
    ASSERT_EQ(flashes.size(), 3u);
    EXPECT_TRUE(flashes[0]->IsPositive());
    EXPECT_FALSE(flashes[1]->IsPositive());
    EXPECT_TRUE(flashes[2]->IsPositive());
    EXPECT_TRUE(g.positive);
}

TEST(GerberReader, StepAndRepeatBlocks) {
    struct Case {
        std::string text;
        std::vector<AcGePoint2d> pads;  // in file order of the copies
    };
    // Copies run through the rows of one column before the next column, so y changes fastest.
    // Under IR90 the pad at (1, 0) turns to (0, 1), and the 5 mm step along X becomes one along Y,
    // giving (0, 6). The last two texts end inside their block, and the copies are expected all
    // the same.
    const Case cases[] = {
        // Three columns, two rows at 5 and 4 mm; a bare SR ends the block.
        {kMm + "%SRX3Y2I5.0J4.0*%X0Y0D03*%SR*%X0Y100000D03*",
         {{0, 0}, {0, 4}, {5, 0}, {5, 4}, {10, 0}, {10, 4}, {0, 10}}},
        // SRX1Y1 ends it as well.
        {kMm + "%SRX2Y1I5.0J0*%X0Y0D03*%SRX1Y1*%X0Y100000D03*", {{0, 0}, {5, 0}, {0, 10}}},
        // Steps are in the file's unit at the time of the copy.
        {"%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX2Y1I1.0J0*%X0Y0D03*", {{0, 0}, {25.4, 0}}},
        // Under IR90 the copies follow the turned image.
        {kMm + "%IR90*%%SRX2Y1I5.0J0*%X10000Y0D03*", {{0, 1}, {0, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GerberLayer g;
        ReadGerber(c.text, g);
        auto flashes = OfKind(g.layer, ENTITY_FLASH);
        ASSERT_EQ(flashes.size(), c.pads.size());
        for (std::size_t k = 0; k < flashes.size(); ++k) {
            EXPECT_NEAR(FlashAt(flashes[k]).x, c.pads[k].x, 1e-9) << k;
            EXPECT_NEAR(FlashAt(flashes[k]).y, c.pads[k].y, 1e-9) << k;
            // Compares pointers: copies share the one symbol of the aperture and do not get their
            // own.
            EXPECT_EQ(flashes[k]->GetSymbol(), flashes[0]->GetSymbol());
        }
    }
}

TEST(GerberReader, RegionContours) {
    // Two contours separated by a D02 make two surfaces; the D02 that comes
    // back to the start of the second contour adds its closing vertex.
    GerberLayer g;
    ReadGerber(kMm + "%SRX2Y1I50.0J0*%G36*X0Y0D02*X100000Y0D01*X100000Y100000D01*X0Y0D01*"
                     "X200000Y0D02*X300000Y0D01*X300000Y100000D01*X200000Y0D02*G37*",
               g);
    auto surfaces = OfKind(g.layer, ENTITY_SURFACE);
    ASSERT_EQ(surfaces.size(), 4u);  // each contour and its copy
    std::vector<int> counts;
    for (ZrEntity* e : surfaces) {
        auto* s = static_cast<ZrSurface*>(e);
        // The list must hold a loop before its first link is turned into a ZrGeoLoop on the next
        // line.
        ASSERT_FALSE(list_empty(s->GetLoopHead()));
        counts.push_back(ZrGeoLoop::FromLink(s->GetLoopHead()->next)->GetVertexCount());
    }
    // Equal counts side by side show the order: a contour and its copy follow each other, before
    // the next contour comes.
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 3, 3}));
    // Each triangle has legs of 10 mm and so covers 50 mm². The 50 mm step exceeds the 30 mm width
    // of the pair, so nothing overlaps and the four areas add up.
    EXPECT_NEAR(camio_test::UnionArea(g.layer), 4 * 50.0, 1e-3);
}

TEST(GerberReader, RegionWithArcsHasTheDiscArea) {
    GerberLayer g;
    ReadGerber(kMm + "G75*G36*X100000Y0D02*G03*X-100000Y0I-100000J0D01*X100000Y0I100000J0D01*G01*G37*", g);
    auto surfaces = OfKind(g.layer, ENTITY_SURFACE);
    ASSERT_EQ(surfaces.size(), 1u);
    // The tolerance, about 0.16 % of 314.16 mm², leaves room for arcs measured as chords.
    EXPECT_NEAR(camio_test::UnionArea(g.layer), M_PI * 100.0, 0.5);
}

TEST(GerberReader, UnionAreaOfPadsAndStrokes) {
    struct Case {
        std::string text;
        double area;
    };
    // Area of the 1 mm round pad of D10. A pad flashed twice counts once. The 2 x 1 obround is a
    // unit square plus two half discs, the four-sided polygon with diagonal 2 covers 2 mm², and
    // the 2 mm disc with a 1 mm hole keeps three quarters of its area, 3π/4. A 10 mm stroke adds
    // its two round ends.
    const double quarterPi = M_PI / 4.0;
    const Case cases[] = {
        {kMm + "X0Y0D03*", quarterPi},
        {kMm + "X0Y0D03*X0Y0D03*", quarterPi},
        {kMm + "%ADD11R,2X1*%D11*X0Y0D03*", 2.0},
        {kMm + "%ADD12O,2X1*%D12*X0Y0D03*", 1.0 + quarterPi},
        {kMm + "%ADD13P,2X4X45*%D13*X0Y0D03*", 2.0},
        {kMm + "%ADD14C,2X1*%D14*X0Y0D03*", 3.0 * quarterPi},
        {kMm + "X0Y0D02*X100000Y0D01*", 10.0 + quarterPi},
        {kMm + "%ADD11R,2X1*%D11*X0Y0D03*%LPC*%D10*X0Y0D03*", 2.0 - quarterPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GerberLayer g;
        ReadGerber(c.text, g);
        EXPECT_NEAR(camio_test::UnionArea(g.layer), c.area, c.area * 0.01);
    }
}

TEST(GerberReader, ParameterBlockClosedAfterAStrayAsterisk) {
    // The "*" before "X.015" ends the definition early; the next definition
    // on the following line still counts.
    GerberLayer g;
    ReadGerber("%FSLAX24Y24*%%MOIN*%%ADD181C,.031*X.015%\r\n%ADD182C,.051*%\r\nD182*X0Y0D03*", g);
    // The definition cut short by the stray "*" must survive as well as the one after it.
    ASSERT_NE(g.layer->GetSymbol(181), nullptr);
    ASSERT_NE(g.layer->GetSymbol(182), nullptr);
    auto flashes = OfKind(g.layer, ENTITY_FLASH);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->GetSymbol()->GetSymbolIndex(), 182);
    // The box lies around the symbol's own origin, so its maxx is the radius: 0.051 inch across
    // gives 0.6477 mm.
    EXPECT_NEAR(flashes[0]->GetSymbol()->GetBoundBox().maxx, 0.051 * 25.4 / 2.0, 1e-9);
}

TEST(GerberReader, ImageTransforms) {
    struct Case {
        std::string blocks;
        double x, y;
    };
    // A pad at (3, 1) mm under each transform.
    const Case cases[] = {
        {"%IR90*%%ASAYBX*%", 1, 3},
        {"%MIA1B1*%", -3, -1},
        {"%MIB1*%", 3, -1},
        {"%MIA0B0*%", 3, 1},
        {"%IR90*%", -1, 3},
        {"%OFA1.0B2.0*%", 4, 3},
        {"%SFA2B3*%", 6, 3},
        {"%ASAXBY*%", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        GerberLayer g;
        // The transform stands after the aperture is selected and before the pad. IR90 takes (3,
        // 1) to (-1, 3), MIA1B1 negates both axes, OFA1.0B2.0 adds (1, 2) and SFA2B3 multiplies x
        // by 2 and y by 3. Only the pad's position is checked, not its size.
        ReadGerber(kMm + c.blocks + "X30000Y10000D03*", g);
        auto flashes = OfKind(g.layer, ENTITY_FLASH);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_NEAR(FlashAt(flashes[0]).x, c.x, 1e-9);
        EXPECT_NEAR(FlashAt(flashes[0]).y, c.y, 1e-9);
    }
}

TEST(GerberReader, MacroBodiesDoNotDisturbDrawing) {
    GerberLayer g;
    // The macro sits between the move and the draw. Its body lines must not shift the current
    // point from (1, 0), and defining D20 must not select it, so the stroke still uses D10.
    ReadGerber(kMm + "X10000Y0D02*%AMDONUT*1,1,$1,0,0*1,0,$2,0,0*%%ADD20DONUT,1X0.5*%X20000Y0D01*", g);
    auto segs = OfKind(g.layer, ENTITY_SEG);
    ASSERT_EQ(segs.size(), 1u);
    auto* s = static_cast<ZrSeg*>(segs[0]);
    EXPECT_NEAR(s->GetStartPoint().x, 1.0, 1e-9);
    EXPECT_NEAR(s->GetEndPoint().x, 2.0, 1e-9);
    EXPECT_EQ(s->GetSymbol()->GetSymbolIndex(), 10);
    ASSERT_NE(g.layer->GetSymbol(20), nullptr);
    EXPECT_EQ(g.layer->GetSymbol(20)->GetSymbolType(), SYMBOL_DIY);
}

TEST(GerberReader, AttributeAndUnknownBlocksAreIgnored) {
    GerberLayer g;
    // The coordinates inside the KO block must not draw, and G54D10 must select D10 like a bare
    // D10, which leaves exactly one pad.
    ReadGerber("%TF.FileFunction,Copper,L1,Top*%%TA.AperFunction,SMDPad*%" + kMm +
                   "%TO.N,GND*%%XY1*%%KOX0Y0*%%IN name*%%LNtop*%G54D10*X0Y0D03*%TD*%M00*M02*",
               g);
    EXPECT_EQ(g.layer->GetAllEntity().size(), 1u);
}

TEST(GerberReader, HostileInputIsSurvived) {
    std::string nul = kMm + "X0Y0D03*";
    // Appended as a single character, because a string literal would end at the zero byte and add
    // nothing.
    nul += '\0';
    nul += "X10000Y0D03*";
    // Among these are an outline macro that announces 1000 points and gives two, macros that break
    // off, and a step-and-repeat that would mean 10^10 pads if copied literally. The test asks
    // only that reading ends and that no bounding box holds NaN; how many entities come out is
    // left open.
    const std::string cases[] = {
        nul,
        kMm + "X" + std::string(5000, '9') + "Y1D03*",
        kMm + "%FS*%%FSL*%%FSLAX*%%FSLAX2*%%FSLAX24Y*%X1D03*",
        kMm + "%ADD11C," + std::string(3000, '1') + "*%D11*X0Y0D03*",
        kMm + "%AMBAD*4,1,1000,0,0,1,1,0*%%ADD12BAD,1*%D12*X0Y0D03*",
        kMm + "%AMCUT*1,1,$1,0,0*",
        kMm + "%AMCUT*1,1,",
        kMm + std::string(20000, 'G') + "*",
        kMm + [] {
            // Builds 5000 codes with no "*" between them, so they arrive as one very long command.
            std::string s;
            for (int k = 0; k < 5000; ++k) s += "G01";
            return s;
        }() + "X1D01*",
        "%",
        "*%*%%*",
        "",
        kMm + "G36*X0Y0D02*G03*X0Y0I0J0D01*G37*",
        kMm + "%SRX-5Y0I-1J-1*%X0Y0D03*%SRX*%%SRXY*%",
        kMm + "%SRX100000Y100000I1J1*%X0Y0D03*",
        kMm + "%IR*%%OF*%%SF*%%MI*%%MIA*%%AS*%%LP*%%MO*%%IP*%X0Y0D03*",
    };
    for (const std::string& text : cases) {
        // The trace is cut to 80 characters, as some of the texts run to thousands.
        SCOPED_TRACE(text.substr(0, 80));
        GerberLayer g;
        ReadGerber(text, g);
        for (ZrEntity* e : g.layer->GetAllEntity()) {
            const BoundBox box = e->GetBoundBox();
            EXPECT_FALSE(std::isnan(box.minx) || std::isnan(box.maxx) || std::isnan(box.miny) || std::isnan(box.maxy));
        }
    }
}

TEST(GerberReader, OnlyGerberKindsAreRead) {
    for (FileType type : {FILE_EXCELLON, FILE_DRR, FILE_UNKNOWN}) {
        ZrLayerref* layer = ZrLayerref::Create();
        // The text is valid Gerber that gives one pad under FILE_RS274D below, so the empty layer
        // can only come from the file type.
        FileFormat* format = camio_test::MakeFormat(kMm + "X0Y0D03*", type);
        layer->SetFileFormat(format);
        RS274XParse reader(format, layer);
        reader.ImprotRs274x();
        EXPECT_TRUE(layer->GetAllEntity().empty()) << type;
        layer->Release();
    }
    GerberLayer g;
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format = camio_test::MakeFormat(kMm + "X0Y0D03*", FILE_RS274D);
    layer->SetFileFormat(format);
    RS274XParse reader(format, layer);
    reader.ImprotRs274x();
    EXPECT_EQ(layer->GetAllEntity().size(), 1u);
    layer->Release();
}
