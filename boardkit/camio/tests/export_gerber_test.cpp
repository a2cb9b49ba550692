/*
 * Checks the RS-274X Gerber writer in two ways. Where the form of the output matters, a test
 * builds a board, writes it and compares the lines exactly. Where the shape matters, because pads
 * or draws turn into regions, the text is read back through ReadBack and its area and bounding box
 * are compared with the model or with values worked out by hand. ExpectWellFormed checks the
 * structure of the text in many of the tests, and the status filled by the writer tells how many
 * features were written, skipped or turned into regions.
 */
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

#include "boardkit/camio/ExportRs274x.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/export_test_util.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

using namespace export_test;

namespace {

// Unit 0 is inches and 1 millimetres. A zeroMode of 1 gives the L form, which drops leading zeros;
// 0 and 2 both give the T form, which drops trailing ones.
ExportFormat Format(int unit, int zeroMode, int integerDigits, int decimalDigits) {
    ExportFormat f;
    f.unit = unit;
    f.zeroMode = zeroMode;
    f.integerDigits = integerDigits;
    f.decimalDigits = decimalDigits;
    return f;
}

// Coordinates come out in thousandths of a millimetre, so 1 mm reads "1000" and 0.002 mm reads
// "002".
ExportFormat Mm33() {
    return Format(1, 1, 3, 3);
}

// The lines after "G75*" and before "M02*".
std::vector<std::string> GerberBody(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    std::vector<std::string> body;
    // Format, macro and aperture lines come before G75*, so they never show up in the body. Tests
    // that need them index into Lines instead.
    bool in = false;
    for (const std::string& l : lines) {
        if (l == "M02*") in = false;
        if (in) body.push_back(l);
        if (l == "G75*") in = true;
    }
    return body;
}

// Every selected aperture is defined, no aperture number is below 10 and no
// level polarity changes inside a region.
void ExpectWellFormed(const std::string& text) {
    // Filled in reading order, so an aperture must be defined above the line that selects it, not
    // merely somewhere in the file.
    std::set<int> defined;
    // Static, because building a regex is costly and this runs for many texts.
    static const std::regex ad(R"(^%ADD(\d+)[A-Za-z_].*\*%$)");
    static const std::regex select(R"(^G54D(\d+)\*$)");
    bool region = false;
    for (const std::string& l : Lines(text)) {
        std::smatch m;
        if (std::regex_match(l, m, ad)) {
            const int d = std::stoi(m[1]);
            EXPECT_GE(d, 10) << l;
            // insert().second is false when the number is already in the set, which catches two
            // apertures sharing one number.
            EXPECT_TRUE(defined.insert(d).second) << "defined twice: " << l;
        } else if (l.rfind("%ADD", 0) == 0) {
            ADD_FAILURE() << "malformed aperture line " << l;
        }
        if (std::regex_match(l, m, select)) {
            EXPECT_TRUE(defined.count(std::stoi(m[1]))) << "undefined " << l;
        }
        // The flag is updated before the polarity check, so a %LP line right after G37* is
        // accepted.
        if (l == "G36*") region = true;
        if (l == "G37*") region = false;
        if (region) {
            EXPECT_NE(l.rfind("%LP", 0), 0u) << "polarity change inside a region";
        }
        // A lone "%" or "*" appears when a parameter block is closed on a line of its own instead
        // of at the end of its last entry.
        EXPECT_NE(l, "%") << "stray parameter end";
        EXPECT_NE(l, "*") << "stray empty block";
    }
    EXPECT_FALSE(region) << "region left open";
}

// Parses the text into a layer of its own, to be measured like the board's layer. Area is that of
// the union, so overlapping features count once; lengths are in the model's millimetres even when
// the file is in inches.
struct ReadBack {
    camio_test::GerberLayer layer;
    explicit ReadBack(const std::string& text) { camio_test::ReadGerber(text, layer); }
    double Area() { return export_test::UnionArea(layer.layer); }
    BoundBox Box() { return layer.layer->GetBoundBox(); }
};

using camio_test::ReaderDefinesApertures;

// Compares each side on its own, which also catches a shape of the right size in the wrong place.
void ExpectSameBox(const BoundBox& a, const BoundBox& b, double tol) {
    EXPECT_NEAR(a.minx, b.minx, tol);
    EXPECT_NEAR(a.maxx, b.maxx, tol);
    EXPECT_NEAR(a.miny, b.miny, tol);
    EXPECT_NEAR(a.maxy, b.maxy, tol);
}

}  // namespace

TEST(Rs274xWriter, HeaderFollowsUnitAndZeroMode) {
    struct Case {
        ExportFormat format;
        const char* fs;
        const char* mo;
    } cases[] = {
        {ExportFormat(), "%FSLAX26Y26*%", "%MOIN*%"},
        {Format(1, 2, 3, 3), "%FSTAX33Y33*%", "%MOMM*%"},
        {Format(1, 0, 4, 5), "%FSTAX45Y45*%", "%MOMM*%"},
    };
    for (const Case& c : cases) {
        Board board;
        // Compared as raw text and not through Lines, so the CR LF line ends are checked as well.
        const std::string text = WriteGerber(board.layer(), c.format);
        // An empty layer gives only the frame of the file.
        EXPECT_EQ(text, std::string(c.fs) + "\r\n" + c.mo + "\r\n%IPPOS*%\r\nG75*\r\nM02*\r\n");
    }
}

TEST(Rs274xWriter, CoordinatesRoundTheMagnitude) {
    // Rounding works on the magnitude and the sign is added afterwards, but only if something is
    // left. In inches with six decimals, 1.5 mm is 59055.1 steps and reads "059055". A value of
    // -0.4 steps reads "0" without a minus, and -0.6 steps reads "-000001". In the T form 12.5 mm
    // is 012500 and loses its trailing zeros to become "0125".
    struct Case {
        ExportFormat format;
        double mm;
        const char* text;
    } cases[] = {
        {ExportFormat(), 1.5, "059055"},
        {ExportFormat(), 25.4, "1000000"},
        {ExportFormat(), -1.5, "-059055"},
        {ExportFormat(), -0.0000004 * 25.4, "0"},
        {ExportFormat(), -0.0000006 * 25.4, "-000001"},
        {ExportFormat(), 0.0, "0"},
        {Format(1, 2, 3, 3), 12.5, "0125"},
        {Format(1, 2, 3, 3), -12.5, "-0125"},
        // Half a unit below zero rounds away from zero, not toward it.
        {Mm33(), -0.0015, "-002"},
        {Mm33(), 0.0015, "002"},
        {Mm33(), -0.0004, "0"},
        {Mm33(), -0.9996, "-1000"},
        {Format(1, 2, 3, 3), -0.0006, "-000001"},
    };
    for (const Case& c : cases) {
        Board board;
        // The same value goes to X and Y, so both axes are tested. As the first feature of the
        // file it has no earlier position to leave out.
        board.Flash(board.Circle(10, 0.1), AcGePoint2d(c.mm, c.mm));
        const std::vector<std::string> body = GerberBody(WriteGerber(board.layer(), c.format));
        // Stops the test here, because body[1] is read next: one line selects the aperture and one
        // makes the flash.
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(body[1], std::string("X") + c.text + "Y" + c.text + "D03*") << c.mm;
    }
}

// A D02 move is written only when a draw does not start on the current point, and a coordinate
// that stays the same is left out. G01 comes back with the first draw after an aperture change.
// The last flash lies on the current point and shrinks to a bare "D03*".
TEST(Rs274xWriter, DrawsAreModalAndApertureChangesReselectTheMode) {
    Board board;
    ZrSymbol* round = board.Circle(0, 0.2);
    ZrSymbol* square = board.Rect(1, 1, 0.5);
    board.Seg(round, AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    board.Seg(round, AcGePoint2d(1, 0), AcGePoint2d(1, 1));   // chained
    board.Seg(square, AcGePoint2d(1, 1), AcGePoint2d(3, 1));  // horizontal, new aperture
    board.Seg(square, AcGePoint2d(5, 5), AcGePoint2d(6, 6));  // a move first
    board.Flash(round, AcGePoint2d(6, 6));                    // on the current point
    const std::string text = WriteGerber(board.layer(), Mm33());
    ExpectWellFormed(text);
    EXPECT_EQ(GerberBody(text),
              (std::vector<std::string>{"G54D10*", "X0Y0D02*", "G01X1000D01*", "Y1000D01*", "G54D11*", "G01X3000D01*",
                                        "X5000Y5000D02*", "X6000Y6000D01*", "G54D10*", "D03*"}));
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[2], "%ADD10C,0.2*%");
    EXPECT_EQ(lines[3], "%ADD11R,1X0.5*%");
}

TEST(Rs274xWriter, AperturesAreNumberedFromTenWhateverTheSymbolIndexes) {
    Board board;
    ZrSymbol* a = board.Circle(0, 0.5);
    ZrSymbol* b = board.Rect(1, 1, 2);
    ZrSymbol* c = board.Oval(3, 2, 1);
    // The oval is used first but was added last. Numbers follow the order in which symbols were
    // added, so it stays D12 and is the first one selected. The gap in the indexes 0, 1, 3 leaves
    // no gap in the numbers.
    board.Flash(c, AcGePoint2d(1, 1));
    board.Flash(b, AcGePoint2d(2, 1));
    board.Seg(a, AcGePoint2d(0, 0), AcGePoint2d(2, 0));
    const std::string text = WriteGerber(board.layer(), Mm33());
    ExpectWellFormed(text);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[2], "%ADD10C,0.5*%");
    EXPECT_EQ(lines[3], "%ADD11R,1X2*%");
    EXPECT_EQ(lines[4], "%ADD12O,2X1*%");
    EXPECT_EQ(GerberBody(text)[0], "G54D12*");
    // The text has been checked by now; only the comparison below depends on the reader.
    if (!ReaderDefinesApertures()) GTEST_SKIP() << "the Gerber reader does not read aperture definitions yet";
    // Read back, every feature keeps its aperture's size.
    ReadBack back(text);
    EXPECT_NEAR(back.Area(), UnionArea(board.layer()), 1e-3);
}

TEST(Rs274xWriter, PolarityChangesOnceEachWay) {
    Board board;
    ZrSymbol* round = board.Circle(10, 1);
    board.Flash(round, AcGePoint2d(0, 0));
    // The third argument is the angle and the last the polarity; false makes the flash clear. Two
    // clear flashes in a row share one %LPC, and neither the aperture nor the modal Y is written
    // again after a polarity change.
    board.Flash(round, AcGePoint2d(1, 0), 0, false);
    board.Flash(round, AcGePoint2d(2, 0), 0, false);
    board.Flash(round, AcGePoint2d(3, 0));
    const std::vector<std::string> body = GerberBody(WriteGerber(board.layer(), Mm33()));
    EXPECT_EQ(body, (std::vector<std::string>{"G54D10*", "X0Y0D03*", "%LPC*%", "X1000D03*", "X2000D03*", "%LPD*%",
                                              "X3000D03*"}));
}

TEST(Rs274xWriter, SurfaceHolesAreCutIntoOneRegion) {
    struct Case {
        bool positive;
        std::vector<std::string> frame;  // the lines without coordinates, from the surface on
        double area;
    } cases[] = {
        // The hole shows the square drawn before the surface, as in the model.
        {true, {"G36*", "G37*", "G54D10*"}, 100 - 4 + 1},
        {false, {"%LPC*%", "G36*", "G37*", "%LPD*%", "G54D10*"}, 400 - 100 + 4},
    };
    for (const Case& c : cases) {
        // Pads before and after the region when asked for.
        auto build = [&c](Board& board, bool pads) {
            ZrSymbol* round = board.Circle(10, 1);
            // A dark backdrop shows what a negative surface clears; a square
            // in a hole shows that a hole clears nothing else.
            if (c.positive)
                board.Surface(AcGePoint2d(-2, 0), 1, 1, {});
            else
                board.Surface(AcGePoint2d(0, 0), 20, 20, {});
            if (pads) board.Flash(round, AcGePoint2d(-20, -20));
            // The list gives square holes by centre and side, so this one takes 2 x 2 = 4 from the
            // 100 of the surface.
            ZrSurface* s = board.Surface(AcGePoint2d(0, 0), 10, 10, {{AcGePoint2d(-2, 0), 2}}, c.positive);
            // A round hole, run the same way round as the outline.
            s->AppendLoop(CircleToLoop(AcGePoint2d(2, 0), 1.0, true));
            if (pads) board.Flash(round, AcGePoint2d(20, 20));
        };
        Board board;
        build(board, true);
        const std::string text = WriteGerber(board.layer(), Mm33());
        ExpectWellFormed(text);
        std::vector<std::string> body = GerberBody(text);
        // The first region takes seven lines: G36, the move, four sides and G37. The pad's
        // aperture and flash make it nine, which puts the aperture selection at index 7.
        const std::size_t first = 9;  // after the first region and the first pad
        ASSERT_GT(body.size(), first);
        EXPECT_EQ(body[first - 2], "G54D10*");
        std::vector<std::string> frame;
        // Drops moves, draws and arcs, so that only commands are left. A single G36/G37 pair shows
        // that the holes are part of the outline's region. The aperture is selected again after
        // the region, although it is the same one.
        for (std::size_t i = first; i < body.size(); ++i)
            if (body[i].find_first_of("XY") == std::string::npos && body[i].find('I') == std::string::npos &&
                body[i] != "D01*")
                frame.push_back(body[i]);
        EXPECT_EQ(frame, c.frame) << c.positive;
        // What is read back of the regions alone covers the model's area.
        Board regions;
        // Without pads the area comes from the regions alone, so the reader need not know
        // apertures.
        build(regions, false);
        ReadBack back(WriteGerber(regions.layer(), Mm33()));
        const double model = UnionArea(regions.layer());
        // The table leaves out the round hole of radius 1, whose area is pi. For a positive
        // surface the hole removes it: 97 - pi. For a negative one the hole saves that much of the
        // backdrop: 304 + pi. The tolerance allows for arcs being flattened.
        EXPECT_NEAR(model, c.area - (c.positive ? M_PI : -M_PI), 5e-3) << c.positive;
        EXPECT_NEAR(back.Area(), model, 1e-3) << c.positive;
        ExpectSameBox(back.Box(), regions.layer()->GetBoundBox(), 1e-6);
    }
}

TEST(Rs274xWriter, MacrosAreDefinedOnceAndClosedOnTheirLastPrimitive) {
    Board board;
    const std::vector<std::pair<std::string, std::vector<std::string>>> macros = {
        {"DOT", {"0 a comment", "1,1,$1,0,0"}},
        {"BAR", {"21,1,$1,$2,0,0,0"}},
    };
    // The second argument says that the sizes are in millimetres. The D numbers given here are not
    // kept: D20, D21, D22 and D12 are written as D10 to D13.
    ZrSymbol* dot = board.Aperture("D20DOT,1", true, macros);
    ZrSymbol* bar = board.Aperture("D21BAR,2X1", true, macros);
    ZrSymbol* dot2 = board.Aperture("D22DOT,0.5", true, macros);
    ZrSymbol* ring = board.Aperture("D12C,1X0.5", true);
    ASSERT_TRUE(dot && bar && dot2 && ring);
    board.Flash(dot, AcGePoint2d(0, 0));
    board.Flash(bar, AcGePoint2d(5, 0));
    board.Flash(dot2, AcGePoint2d(10, 0));
    board.Flash(ring, AcGePoint2d(15, 0));
    const std::string text = WriteGerber(board.layer(), Mm33());
    ExpectWellFormed(text);
    const std::vector<std::string> lines = Lines(text);
    // Five macro lines and four aperture lines follow the format and the unit. DOT serves two
    // apertures but is defined once, and each macro's last primitive carries the closing "*%".
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 11),
              (std::vector<std::string>{"%AMDOT*", "0 a comment*", "1,1,$1,0,0*%", "%AMBAR*", "21,1,$1,$2,0,0,0*%",
                                        "%ADD10DOT,1*%", "%ADD11BAR,2X1*%", "%ADD12DOT,0.5*%", "%ADD13C,1X0.5*%"}));
    // Every flash keeps its aperture, none falls back to regions.
    EXPECT_EQ(text.find("G36*"), std::string::npos);
    // The ring's flash names only X, as all four pads lie on Y 0.
    EXPECT_NE(text.find("X15000D03*"), std::string::npos);
}

TEST(Rs274xWriter, MacroFromTheOtherUnitIsWrittenAsRegions) {
    Board board;
    // The macro takes its sizes from $1 and $2, given here in millimetres. In an inch file the
    // same numbers would mean inches, so the pad has to be written as a region there.
    ZrSymbol* bar = board.Aperture("D21BAR,2X1", true, {{"BAR", {"21,1,$1,$2,0,0,0"}}});
    ASSERT_TRUE(bar);
    board.Flash(bar, AcGePoint2d(5, 3));
    ExportStatus status;
    for (int unit : {1, 0}) {
        const std::string text = WriteGerber(board.layer(), Format(unit, 1, 3, 6), &status);
        ExpectWellFormed(text);
        EXPECT_EQ(text.find("%AM") != std::string::npos, unit == 1);
        EXPECT_EQ(status.asRegions, unit == 1 ? 0 : 1);
        // Either way the pad keeps its size: 2 mm by 1 mm.
        if (unit == 0) {
            ReadBack back(text);
            EXPECT_NEAR(back.Area(), 2.0, 1e-4);
            // The tolerance is one step of the file: 0.000001 inch is 0.0000254 mm.
            ExpectSameBox(back.Box(), board.layer()->GetBoundBox(), 2.54e-5);
        }
    }
}

TEST(Rs274xWriter, TurnedAndMirroredPadsKeepTheirShape) {
    Board board;
    ZrSymbol* rect = board.Rect(10, 2, 1);
    ZrSymbol* oval = board.Oval(11, 3, 1);
    // An aperture flash cannot carry an angle, so a pad whose outline changes when turned has to
    // be written as a region.
    board.Flash(rect, AcGePoint2d(5, 5), 30.0 * M_PI / 180.0);
    ZrFlash* mirrored = board.Flash(oval, AcGePoint2d(-4, 2), 0.4);
    mirrored->SetToMirroring(AcGePoint2d(0, 0), 0, false, true);
    ExportStatus status;
    const std::string text = WriteGerber(board.layer(), ExportFormat(), &status);
    ExpectWellFormed(text);
    EXPECT_EQ(status.asRegions, 2);
    EXPECT_EQ(text.find("D03*"), std::string::npos);
    ReadBack back(text);
    const double model = UnionArea(board.layer());
    // The turned rectangle gives 2 x 1. The 3 x 1 oval gives a 2 x 1 middle part and two half
    // circles of radius 0.5, together pi x 0.25.
    EXPECT_NEAR(model, 2 + 2 + M_PI * 0.25, 2e-3);  // arcs flattened
    EXPECT_NEAR(back.Area(), model, model * 1e-3);
    ExpectSameBox(back.Box(), board.layer()->GetBoundBox(), 2.54e-5);

    // Half a turn leaves a rectangle as it is, and a round pad ignores its
    // angle: both keep their apertures.
    Board plain;
    plain.Flash(plain.Rect(10, 2, 1), AcGePoint2d(0, -5), M_PI);
    plain.Flash(plain.Circle(12, 1), AcGePoint2d(8, 8), 1.0);
    // The status of the write above is used again and must go from 2 regions to 0, so counts start
    // afresh with each write.
    EXPECT_EQ(GerberBody(WriteGerber(plain.layer(), Mm33(), &status)),
              (std::vector<std::string>{"G54D10*", "X0Y-5000D03*", "G54D11*", "X8000Y8000D03*"}));
    EXPECT_EQ(status.asRegions, 0);
}

TEST(Rs274xWriter, DrawsWithApertureThatCannotDrawBecomeRegions) {
    Board board;
    // A custom symbol from an ODB++ job has no aperture definition.
    ZrSymbolDiy* custom = ZrSymbolDiy::Create();
    ZrGeoSurface* square = ZrGeoSurface::Create();
    square->AppendLoop(RectangleToLoop(AcGePoint2d(0, 0), 1, 1, true));
    custom->AppendSurface(square);
    custom->SetSymbolIndex(0);
    board.layer()->AppendSymbol(custom);
    // With equal sides this obround is as round as a circle, but it remains an O aperture, and its
    // draw still has to become a region.
    ZrSymbol* oval = board.Oval(1, 0.5, 0.5);
    board.Seg(oval, AcGePoint2d(0, 0), AcGePoint2d(4, 0));
    board.Flash(custom, AcGePoint2d(20, 0));
    // The model has no shape for a draw with a custom symbol: the area the
    // square sweeps along it, 5 x 1 mm, is written as a region.
    board.Seg(custom, AcGePoint2d(0, 5), AcGePoint2d(4, 5));
    ExportStatus status;
    const std::string text = WriteGerber(board.layer(), Mm33(), &status);
    ExpectWellFormed(text);
    EXPECT_EQ(status.written, 3);
    EXPECT_EQ(status.asRegions, 3);
    EXPECT_EQ(status.skipped, 0);
    // The obround is defined for the layer, but nothing is drawn with it.
    EXPECT_NE(text.find("%ADD10O,0.5X0.5*%"), std::string::npos);
    EXPECT_EQ(text.find("G54D"), std::string::npos);
    ReadBack back(text);
    const double model = UnionArea(board.layer());
    // The custom flash gives 1. The obround's draw gives 4 x 0.5 plus two half circles of radius
    // 0.25, together pi x 0.0625. The custom draw adds nothing here, so its 5 is added to the area
    // read back.
    EXPECT_NEAR(model, 1 + 4 * 0.5 + M_PI * 0.0625, 1e-3);
    EXPECT_NEAR(back.Area(), model + 5.0, model * 1e-3);
}

// Draws with custom symbols come back as the area the symbol sweeps: a
// square along a slanted line, a ring along a line shorter than its hole
// (the part of the hole that both ends share stays clear) and a square
// along a half circle. Areas and boxes as computed by hand.
TEST(Rs274xWriter, CustomSymbolDrawsAreWrittenAsTheirSweptArea) {
    // Puts all loops into one surface, so an inner loop run the other way cuts a hole. The index
    // is the number of symbols before the append, which is the new symbol's own position.
    auto diy = [](Board& board, std::vector<ZrGeoLoop*> loops) {
        ZrSymbolDiy* custom = ZrSymbolDiy::Create();
        ZrGeoSurface* surface = ZrGeoSurface::Create();
        for (ZrGeoLoop* l : loops) surface->AppendLoop(l);
        custom->AppendSurface(surface);
        custom->SetSymbolIndex(static_cast<int>(board.layer()->GetAllSymbol().size()));
        board.layer()->AppendSymbol(custom);
        return custom;
    };
    // The lens two circles of radius r share at distance d.
    auto lens = [](double r, double d) { return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d); };
    struct Case {
        const char* name;
        std::function<void(Board&)> draw;
        // Negative when the area is not compared; the half circle is checked by its box alone.
        double area;
        BoundBox box;
    };
    // Along the direction (3,4)/5 a unit square is 0.6 + 0.8 = 1.4 wide, so a line of length 5
    // sweeps 1 + 5 x 1.4 = 8. The box is that of the line, grown by half a side all round.
    const Case cases[] = {
        {"square along a slanted line",
         [&](Board& b) { b.Seg(diy(b, {RectangleToLoop({0, 0}, 1, 1, true)}), {0, 0}, {3, 4}); }, 1 + 5 * 1.4,
         BoundBox(-0.5, 3.5, -0.5, 4.5)},
        {"ring along a line shorter than its hole",
         [&](Board& b) {
             // The outer circle sweeps pi + 2 x 0.5. What stays clear is the lens shared by the
             // holes at both ends, about 0.307 for radius 0.5 and distance 0.5, which leaves about
             // 3.834.
             b.Seg(diy(b, {CircleToLoop({0, 0}, 1, true), CircleToLoop({0, 0}, 0.5, false)}), {0, 0}, {0.5, 0});
         },
         M_PI + 1 - lens(0.5, 0.5), BoundBox(-1, 1.5, -1, 1)},
        {"square along a half circle",
         [&](Board& b) { b.Arc(diy(b, {RectangleToLoop({0, 0}, 1, 1, true)}), {5, 0}, {-5, 0}, {0, 0}, true); },
         -1, BoundBox(-5.5, 5.5, -0.5, 5.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        c.draw(board);
        ExportStatus status;
        const std::string text = WriteGerber(board.layer(), Mm33(), &status);
        ExpectWellFormed(text);
        EXPECT_EQ(status.skipped, 0);
        EXPECT_EQ(status.asRegions, 1);
        ReadBack back(text);
        if (c.area > 0) {
            EXPECT_NEAR(back.Area(), c.area, 2e-3);
        }
        ExpectSameBox(back.Box(), c.box, 1e-3);
    }
}

TEST(Rs274xWriter, TextsComeOutAsStrokesAndRoutsAsTheirDraws) {
    ZrFontParse font;
    ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
    Board board;
    ZrSymbol* pen = board.Circle(5, 0.15);
    ZrText* text = ZrText::Create();
    text->SetFontParse(&font);
    text->SetPosition(AcGePoint2d(1, 1));
    text->SetFont("standard");
    text->SetSize(1, 1);
    text->SetWidthFactor(0.15);
    text->SetText("HI");
    text->SetSymbol(pen);
    // Turns the string into lines using the font, size and width set above, so it comes after
    // them.
    text->GenerateText();
    // Without strokes the draw count below would be met by the rout alone and prove nothing about
    // the text.
    ASSERT_FALSE(text->GetLines().empty());
    board.layer()->AppendEntity(text);
    // A rout path of two lines with its tool, and one whose line has none.
    ZrRouting* rout = ZrRouting::Create();
    for (const AcGePoint2d& end : {AcGePoint2d(1, 0), AcGePoint2d(1, 1)}) {
        ZrSeg* piece = ZrSeg::Create();
        // The start follows from the end: the piece ending at (1,1) starts at (1,0), where the
        // other one stops.
        piece->SetStartPoint(end.y > 0 ? AcGePoint2d(1, 0) : AcGePoint2d(0, 0));
        piece->SetEndPoint(end);
        piece->SetSymbol(pen);
        rout->AppendEntity(piece);
    }
    board.layer()->AppendEntity(rout);
    ZrRouting* bare = ZrRouting::Create();
    ZrSeg* untooled = ZrSeg::Create();
    untooled->SetEndPoint(AcGePoint2d(2, 0));
    bare->AppendEntity(untooled);
    board.layer()->AppendEntity(bare);
    ExportStatus status;
    const std::string file = WriteGerber(board.layer(), ExportFormat(), &status);
    ExpectWellFormed(file);
    EXPECT_EQ(status.textsAsStrokes, 1);
    // Only the line without a tool has nothing to be drawn with.
    EXPECT_EQ(status.skipped, 1);
    std::size_t draws = 0;
    // Adds one for each line ending in D01*. The length is tested first, because size() - 4 would
    // wrap round on a shorter line.
    for (const std::string& l : Lines(file)) draws += l.size() >= 4 && l.compare(l.size() - 4, 4, "D01*") == 0;
    EXPECT_EQ(draws, text->GetLines().size() + 2);
    if (!ReaderDefinesApertures()) GTEST_SKIP() << "the Gerber reader does not read aperture definitions yet";
    ReadBack back(file);
    std::size_t segs = 0;
    // Each stroke has to come back as a segment of its own, neither merged nor lost.
    for (ZrEntity* e : back.layer.layer->GetAllEntity()) segs += e->GetEntityType() == ENTITY_SEG;
    EXPECT_EQ(segs, text->GetLines().size() + 2);
}

TEST(Rs274xWriter, GoldenFile) {
    Board board;
    ZrSymbol* round = board.Circle(0, 0.254);
    ZrSymbol* rect = board.Rect(1, 1.27, 0.635);
    ZrSymbol* oval = board.Oval(3, 2.54, 1.27);
    // False means that the sizes are in inches, the unit of the default format, so the ring and
    // the macro can keep their definitions.
    ZrSymbol* ring = board.Aperture("D12C,0.04X0.02", false);
    // The second primitive has exposure 0 and half the diameter, so it clears a hole in the middle
    // of the dot.
    ZrSymbol* dot = board.Aperture("D13DOT,0.05", false, {{"DOT", {"1,1,$1,0,0", "1,0,$1/2,0,0"}}});
    board.Seg(round, AcGePoint2d(0, 0), AcGePoint2d(2.54, 0));
    board.Seg(round, AcGePoint2d(2.54, 0), AcGePoint2d(2.54, 2.54));
    board.Arc(round, AcGePoint2d(2.54, 2.54), AcGePoint2d(0, 2.54), AcGePoint2d(1.27, 2.54), true);
    // Start and end are the same point, which here means a whole turn round (6,5) and not an empty
    // arc.
    board.Arc(round, AcGePoint2d(5, 5), AcGePoint2d(5, 5), AcGePoint2d(6, 5), false);  // full circle
    board.Seg(rect, AcGePoint2d(-2.54, -1.27), AcGePoint2d(-12.7, -1.27));
    board.Flash(oval, AcGePoint2d(10, 10));
    board.Flash(ring, AcGePoint2d(12, 10), 0, false);
    board.Flash(dot, AcGePoint2d(14, 10));
    board.Surface(AcGePoint2d(20, 20), 5.08, 2.54, {{AcGePoint2d(20, 20), 1.27}});
    board.Flash(oval, AcGePoint2d(10, 12), M_PI / 2);
    const std::string text = WriteGerber(board.layer(), ExportFormat());
    ExpectWellFormed(text);
    EXPECT_TRUE(camio_test::MatchesGolden("export_features.gbr", text));
}

TEST(Rs274xWriter, FailuresAreReported) {
    Board board;
    board.Flash(board.Circle(1, 1), AcGePoint2d(0, 0));
    {
        // Two folder levels are missing, one more than the writer makes, so the open fails and
        // nothing may be left at the path.
        const std::string path = TempPath("missing") + "/deeper/layer.gbr";
        ExportRs274x writer;
        writer.SetParam(board.layer(), ExportFormat(), path.c_str());
        EXPECT_EQ(writer.ExportFile().error, EXPORT_OPEN_FAILED);
        // The word struct is needed, because the function stat hides the type of the same name.
        struct stat st {};
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
    {
        // One missing folder level is made.
        const std::string folder = TempPath("made");
        const std::string path = folder + "/layer.gbr";
        ExportRs274x writer;
        writer.SetParam(board.layer(), ExportFormat(), path.c_str());
        EXPECT_TRUE(writer.ExportFile().ok());
        EXPECT_NE(ReadFile(path).find("M02*"), std::string::npos);
        // The file goes first, since rmdir removes only empty folders.
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
    {
        // SetParam is not called, so the writer has no layer, and that is the error it reports.
        ExportRs274x writer;
        EXPECT_EQ(writer.ExportFile().error, EXPORT_NO_LAYER);
    }
    // On Linux this device opens normally but fails every write as if the disk were full, which
    // reaches the write error and not the open error. Where it does not exist, the check is left
    // out.
    struct stat full {};
    if (stat("/dev/full", &full) == 0) {
        ExportRs274x writer;
        writer.SetParam(board.layer(), ExportFormat(), "/dev/full");
        EXPECT_EQ(writer.ExportFile().error, EXPORT_WRITE_FAILED);
    }
}
