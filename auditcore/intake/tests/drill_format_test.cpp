/*
 * Feeds short drill texts to AutoDrillFormat and checks two stages: the ordered list of candidate
 * formats drawn from the text alone, and the choice made by laying the decoded holes on a board's
 * pads. The first stage needs no board; its tests compare lists as printed text. The second stage
 * needs the text attached to a drill layer and SetLayerref called before StartAnalyzeDrillFormat.
 * The outcome is then read from the layer's own FileFormat, since a false return can still go with
 * a changed format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "auditcore/intake/AutoDrillFormat.h"
#include "auditcore/intake/tests/drill_text_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

using C = DrillFormatCandidate;

// One unit serves both coordinates and tools. Describe does not print the tool unit, so comparing
// descriptions says nothing about it.
C Cand(bool decimal, int zero, int unit, int i, int d) {
    C c;
    c.decimal = decimal;
    c.zero = zero;
    c.unit = c.toolUnit = unit;
    c.integerDigits = i;
    c.decimalDigits = d;
    return c;
}

// Stands in for an equality test and makes failures readable: Cand(false, 2, 0, 2, 4) becomes
// "{fix z2 u0 2:4}". Four 32-bit numbers of at most 11 characters each still fit the 64 bytes.
std::string Describe(const C& c) {
    char b[64];
    std::snprintf(b, sizeof b, "{%s z%d u%d %d:%d}", c.decimal ? "dec" : "fix", c.zero, c.unit, c.integerDigits,
                  c.decimalDigits);
    return b;
}

// Joins in list order, so equal texts mean the same candidates, the same count and the same
// ranking. An empty list gives an empty text.
std::string Describe(const std::vector<C>& list) {
    std::string s;
    for (const C& c : list) s += Describe(c) + " ";
    return s;
}

// A new object for each text keeps clues of one case from reaching the next.
std::vector<C> CandidatesOf(const std::string& text) {
    AutoDrillFormat a;
    a.BuildCandidates(text);
    return a.GetCandidates();
}

// Each clue in the text closes one open question: digit pair, unit or omitted zeros. What stays
// open multiplies the list, so a header that settles all three leaves one candidate.
TEST(DrillFormatCandidates, CluesDecideTheList) {
    const int in = 0, mm = 1;
    struct Case {
        const char* name;
        std::string text;
        std::vector<C> expected;
    };
    // Coordinates with a decimal point need neither digits nor a zero rule, hence 0:0 and zero 0;
    // only the unit can stay open, inch first. With a fixed format and unknown zeros, zero 2 comes
    // before zero 1.
    const std::vector<Case> cases = {
        {"full header", ";FILE_FORMAT=2:4\nM48\nM72\nINCH,LZ\nT1C0.035\n%\nT1\nX012345Y023456\nM30\n",
         {Cand(false, 2, in, 2, 4)}},
        {"decimal, no unit", "M48\nT1C0.8\n%\nT1\nX1.25Y3.5\nX10.0Y2.0\nM30\n",
         {Cand(true, 0, in, 0, 0), Cand(true, 0, mm, 0, 0)}},
        {"decimal, metric", "M48\nMETRIC,TZ\n%\nX1.25Y3.5\n", {Cand(true, 0, mm, 0, 0)}},
        {"format and metric, zero unknown", ";FILE_FORMAT=3:3\nM71\nX123456Y1\n",
         {Cand(false, 2, mm, 3, 3), Cand(false, 1, mm, 3, 3)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(CandidatesOf(c.text)), Describe(c.expected)) << c.name;
    }
    // A later clue replaces an earlier one, also on a last line without a
    // line feed.
    std::vector<C> later = CandidatesOf("M72\nM71\nX12345Y12345");
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(later.empty());
    for (const C& c : later) EXPECT_EQ(c.unit, mm) << Describe(c);
    // M71 and M72 on one line: inch.
    std::vector<C> both = CandidatesOf("M71M72\n;FILE_FORMAT=2:3\n");
    // There are no coordinates here: the declared 2:3 is enough to build candidates, and only the
    // zero rule is open, which makes two.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Describe(both), Describe({Cand(false, 2, in, 2, 3), Cand(false, 1, in, 2, 3)}));
}

// The order matters as much as the content, because the first candidate is the one applied when
// there is nothing to align with. The count is 8 + 2 + 8 = 18.
TEST(DrillFormatCandidates, SixDigitsWithoutCluesGiveEighteenInOrder) {
    std::vector<C> expected;
    // The probable pairs come first, each with both zero rules and both units. Metric 3:3 with
    // zero 1 is therefore number eight, which the alignment test further down relies on.
    for (auto p : {DigitBits{2, 4}, DigitBits{3, 3}})
        for (int z : {2, 1})
            for (int u : {0, 1}) expected.push_back(Cand(false, z, u, p.first, p.second));
    // A seven-digit pair for six digits seen: with leading zeros omitted, 123456 may be 0123456,
    // read as 0.123456. It is listed for zero 1 only.
    for (int u : {0, 1}) expected.push_back(Cand(false, 1, u, 1, 6));
    // The less likely splits of six digits close the list.
    for (auto p : {DigitBits{4, 2}, DigitBits{1, 5}})
        for (int z : {2, 1})
            for (int u : {0, 1}) expected.push_back(Cand(false, z, u, p.first, p.second));
    // Comment lines never count digits; the largest count over the file does.
    EXPECT_EQ(Describe(CandidatesOf("M48\n;X1234567890\nT1C0.5\n%\nT1\nX1234Y12\nX-123456Y5\nM30\n")),
              Describe(expected));
}

// The digits are taken by position: in "FILE_FORMAT=2:4" they stand 12 and 14 places after the F.
TEST(DrillFormatCandidates, FileFormatDigitsOutsideTheLineStayUnknown) {
    // The digit 14 places after the word would lie past the line end: the
    // pair is not taken, the coordinates decide (5 digits).
    std::vector<C> got = CandidatesOf(";FILE_FORMAT=2\n:4\nX12345Y1\n");
    ASSERT_FALSE(got.empty());
    // Five digits, as in X12345, put 2:3 first, with zero 2 and inch leading because neither is
    // declared.
    EXPECT_EQ(Describe(got.front()), Describe(Cand(false, 2, 0, 2, 3)));
    // A non-digit in either place also leaves it unknown.
    got = CandidatesOf(";FILE_FORMAT=x:4\nX1234Y1\n");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(Describe(got.front()), Describe(Cand(false, 2, 0, 2, 2)));
    // Nothing to go on: no candidate.
    EXPECT_TRUE(CandidatesOf("M48\n%\nM30\n").empty());
    EXPECT_TRUE(CandidatesOf("").empty());
}

// Tests both sides of the limit: exactly kMaxFormatDigits digits still give candidates, one more
// gives none. The 5000 digits show that a very long number ends the same way.
TEST(DrillFormatCandidates, CoordinatesLongerThanAnyFormatGetNone) {
    const int longest = AutoDrillFormat::kMaxFormatDigits;
    struct Case {
        int digits;
        bool candidates;
    } const cases[] = {{longest - 1, true}, {longest, true}, {longest + 1, false}, {5000, false}};
    for (const Case& c : cases) {
        // The four-digit line would give candidates by itself. The longest coordinate decides for
        // the whole file, so one overlong X is enough to empty the list.
        const std::string text = "M48\nT1C0.8\n%\nT1\nX1234Y5678\nX" + std::string(c.digits, '7') + "Y1\nM30\n";
        EXPECT_EQ(!CandidatesOf(text).empty(), c.candidates) << c.digits;
    }
}

// The two lists share out the ways to split n digits, with at least one digit on each side. One
// digit or none cannot be split, so both lists stay empty.
TEST(DrillFormatCandidates, ProbableAndOtherDigitPairs) {
    struct Case {
        int n;
        std::vector<DigitBits> probable, other;
    };
    // Not every split is offered: 7 leaves out 1:6 and 6:1. For 3 and 11 nothing is probable, and
    // all splits go to the other list by rising integer digits.
    const std::vector<Case> cases = {
        {4, {{2, 2}, {1, 3}}, {{3, 1}}},
        {7, {{2, 5}, {3, 4}, {4, 3}}, {{5, 2}}},
        {10, {{4, 6}, {5, 5}, {3, 7}, {2, 8}}, {{6, 4}, {7, 3}, {1, 9}}},
        {3, {}, {{1, 2}, {2, 1}}},
        {11, {}, {{1, 10}, {2, 9}, {3, 8}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}}},
        {1, {}, {}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        // The 9:9 entry must vanish even where nothing is probable, as for n = 3, so the first
        // list is emptied before it is filled.
        std::vector<DigitBits> p = {{9, 9}}, o;
        AutoDrillFormat::GetProbDigits(c.n, p, o);
        EXPECT_EQ(p, c.probable) << c.n;
        EXPECT_EQ(o, c.other) << c.n;
    }
    // The other list is appended to, never emptied.
    std::vector<DigitBits> p, o = {{7, 7}};
    AutoDrillFormat::GetProbDigits(4, p, o);
    EXPECT_EQ(o, (std::vector<DigitBits>{{7, 7}, {3, 1}}));
}

// --- Alignment on a board -------------------------------------------------

// Reads the drill layer again with its (guessed) format and counts the holes
// lying farther than 0.0254 mm from every pad position.
int StrayHoles(ZrLayerref* drill, const std::vector<AcGePoint2d>& pads) {
    // Holes of an earlier reading would otherwise be counted along with the new ones.
    drill->ClearAllEntity();
    // Takes the format as it stands on the layer now, so a wrong digit pair, unit or offset shows
    // up as stray holes.
    ExcellonParse parser(drill->GetFileFormat(), drill);
    parser.ImportExcellon();
    int stray = 0;
    const std::vector<ZrEntity*> holes = drill->GetAllEntity();
    for (ZrEntity* h : holes) {
        bool near = false;
        for (const AcGePoint2d& p : pads) near = near || h->GetCenterPoint().distanceTo(p) <= 0.0254;
        stray += !near;
    }
    // An import without holes has no strays either; -1 keeps it from passing as a perfect fit.
    return holes.empty() ? -1 : stray;
}

// A signal layer with 41 round pads and an empty drill layer. The pads are filled by their member
// initialiser, which runs before the constructor body loops over them.
struct Board {
    TestBoard b;
    ZrLayerref* top;
    ZrLayerref* drill;
    std::vector<AcGePoint2d> pads = PadPositions(40);
    Board() {
        top = b.AddLayer(L"gtl", LAYER_SIGNAL);
        for (const AcGePoint2d& p : pads) b.AddRoundPad(top, p, 1.6);
        TestBoard::Refresh(top);
        drill = b.AddDrill(L"drill");
    }
};

// The text gives no unit, digits or zero rule, so only the pads can tell. The pad at x = 120.5 is
// written X120500; read as inch 2:4 with leading zeros omitted it would be 12.05 in, or 306.07 mm,
// far off the board.
TEST(AutoDrillFormatTest, FindsTheFormatAmongWrongCandidates) {
    Board bd;
    // 3:3 metric, leading zeros omitted: the eighth candidate.
    SetDrillText(bd.drill, DrillText(bd.pads, Metric33, 0, 0, "T1C0.8"));
    AutoDrillFormat a;
    a.SetLayerref(bd.drill);
    EXPECT_TRUE(a.StartAnalyzeDrillFormat());
    FileFormat* f = bd.drill->GetFileFormat();
    // Both are one object, so the values read from f below are those the next import uses.
    EXPECT_EQ(a.GetAlignFormat(), f);
    int i = 0, d = 0;
    f->GetDigtalFormatX(i, d);
    EXPECT_EQ(Describe(Cand(f->IsDecimal(), f->GetLZero(), f->GetUnitType(), i, d)),
              Describe(Cand(false, 1, 1, 3, 3)));
    // Starting from 1 makes the test fail if the offset is not written.
    double ox = 1, oy = 1;
    f->GetOffset(ox, oy);
    EXPECT_NEAR(ox, 0, 1e-9);
    EXPECT_NEAR(oy, 0, 1e-9);
    EXPECT_EQ(StrayHoles(bd.drill, bd.pads), 0);
}

TEST(AutoDrillFormatTest, ConstantOffsetIsFoundByACornerShift) {
    Board bd;
    // The holes are moved by -30 and +12.7 mm, so some coordinates turn negative: a pad at x = 10
    // would become X-007874. The offset found has to be the opposite, +30 and -12.7.
    SetDrillText(bd.drill, DrillText(bd.pads, Inch24, -30.0, 12.7, "T1C0.03"));
    AutoDrillFormat a;
    a.SetLayerref(bd.drill);
    EXPECT_TRUE(a.StartAnalyzeDrillFormat());
    FileFormat* f = bd.drill->GetFileFormat();
    double ox = 0, oy = 0;
    f->GetOffset(ox, oy);
    // One step of inch 2:4 is 0.00254 mm, so rounding in the text keeps the offset from being
    // exact.
    EXPECT_NEAR(ox, 30.0, 0.003);
    EXPECT_NEAR(oy, -12.7, 0.003);
    EXPECT_EQ(f->GetUnitType(), ZR_UNIT_INCH);
    EXPECT_EQ(StrayHoles(bd.drill, bd.pads), 0);
}

TEST(AutoDrillFormatTest, HolesInsideALargePadDoNotMatch) {
    // Four 4 mm holes nest in a 19 x 16 mm pad (304 mm²) and one sits on a
    // small pad. Counted, the nested holes would make the matched box cover
    // the board; a pad above 200 mm² is no pad to drill.
    TestBoard b;
    ZrLayerref* top = b.AddLayer(L"gtl", LAYER_SIGNAL);
    b.AddPad(top, AcGePoint2d(50, 50), b.Rect(top, 19.0, 16.0));
    b.AddRoundPad(top, AcGePoint2d(10, 10), 1.6);
    TestBoard::Refresh(top);
    ZrLayerref* drill = b.AddDrill(L"drill");
    const std::vector<AcGePoint2d> big = {{44, 46}, {56, 46}, {44, 54}, {56, 54}};
    // Digits, unit and zeros are all declared, which leaves a single candidate to be judged.
    std::string text = ";FILE_FORMAT=3:3\nM48\nMETRIC,TZ\nT1C4.0\nT2C0.8\n%\nT1\n";
    for (const AcGePoint2d& p : big) text += "X" + Metric33(p.x) + "Y" + Metric33(p.y) + "\n";
    text += "T2\nX10000Y10000\nM30\n";
    SetDrillText(drill, text);
    AutoDrillFormat a;
    a.SetLayerref(drill);
    // The hole at (10, 10) does sit on its pad, but one match spans no area, so the alignment is
    // refused.
    EXPECT_FALSE(a.StartAnalyzeDrillFormat());
    // Shows that the refusal came from the alignment and not from an empty list.
    ASSERT_EQ(a.GetCandidates().size(), 1u);
}

TEST(AutoDrillFormatTest, WithoutCopperOrMaskTheFirstCandidateIsApplied) {
    TestBoard b;
    // Silk screen is neither copper nor mask, so the drill layer has nothing to be laid on.
    b.AddLayer(L"gto", LAYER_SILK_SCREEN);
    ZrLayerref* drill = b.AddDrill(L"drill");
    SetDrillText(drill, "M48\n%\nT1\nX123456Y12\nM30\n");
    drill->GetFileFormat()->SetOffset(3.0, 4.0);
    AutoDrillFormat a;
    a.SetLayerref(drill);
    // False means that no alignment was found, not that nothing changed: the format moves from the
    // metric 3:3 set by SetDrillText to inch 2:4.
    EXPECT_FALSE(a.StartAnalyzeDrillFormat());
    ASSERT_EQ(a.GetCandidates().size(), 18u);
    FileFormat* f = drill->GetFileFormat();
    int i = 0, d = 0;
    f->GetDigtalFormatX(i, d);
    EXPECT_EQ(Describe(Cand(f->IsDecimal(), f->GetLZero(), f->GetUnitType(), i, d)),
              Describe(Cand(false, 2, 0, 2, 4)));
    EXPECT_EQ(f->GetToolUnit(), ZR_UNIT_INCH);
}

TEST(AutoDrillFormatTest, WithoutAlignmentADeclaredHeaderKeepsItsOwnReading) {
    // "INCH,TZ" with four-digit coordinates and no digit clue: the first
    // candidate (2:2) would read X1743 as 17.43 in; the header's reading is
    // the customary 2:4, 0.1743 in.
    TestBoard b;
    b.AddLayer(L"gto", LAYER_SILK_SCREEN);
    ZrLayerref* drill = b.AddDrill(L"drill");
    const std::string text = "M48\nM72\nINCH,TZ\nT01C0.0118\n%\nT01\nX1743Y1155\nX2143Y755\nM30\n";
    SetDrillText(drill, text);
    FileFormat* f = drill->GetFileFormat();
    // Puts the header's reading into the layer's format before the analysis, so the checks below
    // can tell a kept format from one replaced by the first candidate.
    ASSERT_TRUE(ExcellonParse::SeedFormatFromHeader(text.c_str(), f));
    AutoDrillFormat a;
    a.SetLayerref(drill);
    EXPECT_FALSE(a.StartAnalyzeDrillFormat());
    // More than one candidate proves that the header left the digits open and there was a real
    // choice.
    EXPECT_GT(a.GetCandidates().size(), 1u);
    int i = 0, d = 0;
    f->GetDigtalFormatX(i, d);
    EXPECT_EQ(Describe(Cand(f->IsDecimal(), f->GetLZero(), f->GetUnitType(), i, d)),
              Describe(Cand(false, ZERO_LEADING, 0, 2, 4)));
    double ox = 1, oy = 1;
    f->GetOffset(ox, oy);
    EXPECT_EQ(ox, 0.0);
    EXPECT_EQ(oy, 0.0);
}

TEST(AutoDrillFormatTest, NothingToWorkOnLeavesTheFormat) {
    AutoDrillFormat none;
    // Without a layer the analysis answers false instead of failing.
    EXPECT_FALSE(none.StartAnalyzeDrillFormat());

    TestBoard b;
    ZrLayerref* top = b.AddLayer(L"gtl", LAYER_SIGNAL);
    b.AddRoundPad(top, AcGePoint2d(1, 1), 1.0);
    ZrLayerref* drill = b.AddDrill(L"drill");
    SetDrillText(drill, "M48\n%\nM30\n");
    AutoDrillFormat a;
    a.SetLayerref(drill);
    EXPECT_FALSE(a.StartAnalyzeDrillFormat());
    int i = 0, d = 0;
    drill->GetFileFormat()->GetDigtalFormatX(i, d);
    // This 3 and the trailing zero rule are the values SetDrillText gave the layer.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(drill->GetFileFormat()->GetLZero(), ZERO_TRAILING);

    // A layer in no step has no candidates.
    ZrLayerref* loose = ZrLayerref::Create();
    // Six digits would give candidates on a layer of a board, so the empty list below comes from
    // the missing step.
    SetDrillText(loose, "X123456Y123456\n");
    AutoDrillFormat c;
    c.SetLayerref(loose);
    EXPECT_FALSE(c.StartAnalyzeDrillFormat());
    EXPECT_TRUE(c.GetCandidates().empty());
    // No board holds this layer, so the test has to release it.
    loose->Release();
}

TEST(AutoDrillFormatTest, LayerAlignDrillAnswers) {
    TestBoard b;
    ZrLayerref* top = b.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drill = b.AddDrill(L"drill");
    b.AddRoundPad(top, AcGePoint2d(10, 10), 1.6);                // centre pad
    b.AddRoundPad(top, AcGePoint2d(20.3, 20), 1.6);             // off-centre, nesting
    b.AddRectRegion(top, BoundBox(40, 60, 40, 60));             // 400 mm²: ignored
    b.AddPad(top, AcGePoint2d(80, 80), b.Rect(top, 8.0, 8.0));  // more than 5 times the hole
    TestBoard::Refresh(top);
    struct Case {
        AcGePoint2d at;
        double diameter;
        int expected;
    };
    // The answers are 1 for a hole on a pad's centre, 2 for one nested off centre and 0 for none.
    // The centre limit lies between 0.02 and 0.03 mm. At (20, 20) the hole reaches 0.3 + 0.4 = 0.7
    // mm from the pad's centre, within its 0.8 mm radius. The 8 mm pad is ten times the hole, so
    // it counts only when hit in the centre.
    const std::vector<Case> cases = {
        {{10.02, 10.0}, 0.8, 1}, {{10.03, 10.0}, 0.8, 2}, {{20, 20}, 0.8, 2},
        {{50, 50}, 0.8, 0},      {{80.3, 80}, 0.8, 0},    {{80, 80}, 0.8, 1},
        {{30, 30}, 0.8, 0},
    };
    for (const Case& c : cases) {
        ZrEntity* hole = b.AddHole(drill, c.at, c.diameter);
        EXPECT_EQ(AutoDrillFormat::LayerAlignDrill(hole, top), c.expected) << c.at.x << "," << c.at.y;
    }
    // Repeated searches give the same answer: the searched marks are cleared.
    ZrEntity* again = b.AddHole(drill, AcGePoint2d(10, 10), 0.8);
    EXPECT_EQ(AutoDrillFormat::LayerAlignDrill(again, top), 1);
    EXPECT_EQ(AutoDrillFormat::LayerAlignDrill(again, top), 1);
}

}  // namespace
