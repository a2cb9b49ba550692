// Text features: glyph layout in the standard font, variables read from an
// injected clock, and the moves that keep a text where it is shown.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/tests/geo_test_util.h"
#include "geometry/testsupport/TestMath.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace text_cases {

namespace {

using geo_test::Owned;
using pellora_test::kPi;

// The clock the variable tests read; `g_haveTime` false means unavailable.
std::tm g_now{};
bool g_haveTime = true;
// The date is copied out even when the clock reports failure, so the case without a clock also
// proves that the text goes by the returned flag and not by what was written.
bool FixedClock(std::tm& out) {
    out = g_now;
    return g_haveTime;
}

// A normalised local date (weekday and day of year filled in).
std::tm Date(int year, int month, int day, int hour = 0, int minute = 0) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 5 March 2024 is stored as tm_year 124 and
    // tm_mon 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative flag lets mktime work out daylight saving itself; a fixed 0 could move a summer
    // time by an hour.
    t.tm_isdst = -1;
    // The weekday and day of year set here are what the strftime week number depends on later.
    std::mktime(&t);
    return t;
}

struct Seg {
    AcGePoint2d s, e;
};

// Copies the end points by value, so a snapshot stays valid after the text is moved, rebuilt or
// released.
std::vector<Seg> LinesOf(const ZrText* t) {
    std::vector<Seg> out;
    for (ZrSeg* l : t->GetLines()) out.push_back({l->GetStartPoint(), l->GetEndPoint()});
    return out;
}

// Expects list a to equal list b shifted by (dx, dy), in the same order and with the same start
// and end. The size check leaves only this helper when it fails: the loop cannot run past the
// shorter list, but the calling test goes on.
void ExpectSameLines(const std::vector<Seg>& a, const std::vector<Seg>& b, double dx = 0, double dy = 0) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].s.x, b[i].s.x + dx, 1e-9) << i;
        EXPECT_NEAR(a[i].s.y, b[i].s.y + dy, 1e-9) << i;
        EXPECT_NEAR(a[i].e.x, b[i].e.x + dx, 1e-9) << i;
        EXPECT_NEAR(a[i].e.y, b[i].e.y + dy, 1e-9) << i;
    }
}

class TextTest : public ::testing::Test {
protected:
    // Each test starts from the same font, symbol and clock. Tests that change the clock globals
    // need no cleanup, because they are set again here.
    void SetUp() override {
        ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
        symbol->SetRadius(0.05);
        g_now = Date(2024, 3, 5, 9, 7);
        g_haveTime = true;
        ZrText::SetLocalTimeSource(&FixedClock);
    }
    // The time source is set through a static function and would outlast the fixture, so it is
    // taken out again after each test.
    void TearDown() override { ZrText::SetLocalTimeSource(nullptr); }

    // A text set up as the importers do, lines generated.
    ZrText* Make(const std::string& s, AcGePoint2d at = AcGePoint2d(3, 4), double w = 1, double h = 1,
                 double factor = 0.1, ZrFontParse* reader = nullptr) {
        // The caller owns the returned text and either wraps it in Owned or hands it to a parent.
        // GenerateText comes last because it lays out from the reader, font, size and string set
        // before it.
        ZrText* t = ZrText::Create();
        t->SetFontParse(reader ? reader : &font);
        t->SetPosition(at);
        t->SetFont("standard");
        t->SetSize(w, h);
        t->SetWidthFactor(factor);
        t->SetText(s);
        t->SetSymbol(symbol.get());
        t->GenerateText();
        return t;
    }
    // The lines a text holding the literal string shows after the matrix.
    std::vector<Seg> Literal(const std::string& s, AcGePoint2d at, const AcGeMatrix2d& m) {
        // Builds the expected picture without using the text's own move: the string is laid out at
        // the unmoved position and the matrix is applied to each line. The string must hold no
        // variables, or the expectation would depend on the code under test.
        Owned<ZrText> t(Make(s, at));
        for (ZrSeg* l : t->GetLines()) l->TransFormBy(m);
        return LinesOf(t.get());
    }

    // Texts get raw pointers to the reader and the symbol. Both are fixture members, so they
    // outlive the texts held in a test's local variables.
    ZrFontParse font;
    Owned<ZrSymbolCircle> symbol{ZrSymbolCircle::Create()};
};

TEST_F(TextTest, GlyphsScaleTheFontCellToTheCharacterLessTheStroke) {
    // The built-in lines and the program folder's fonts/standard file lay
    // out alike.
    ZrFontParse fromFile;
    // The directory has to be set before Make selects the font by name, since this reader gets no
    // built-in lines.
    fromFile.SetFontDir(ZrWStringToUTF8(GetModuleDirW()) + "fonts/");
    std::vector<FontFormat> strokesA, strokesB;
    ASSERT_TRUE(font.GetLineCollectionChar('A', strokesA));
    ASSERT_TRUE(font.GetLineCollectionChar('B', strokesB));
    // A character of size 1 less the stroke of 0.1 leaves 0.9 to spread over a font cell of 0.021,
    // a scale of about 42.86.
    const double sx = 0.9 / 0.021, sy = 0.9 / 0.021;
    for (ZrFontParse* reader : {&font, &fromFile}) {
        const AcGePoint2d at(3, 4);
        Owned<ZrText> a(Make("A", at, 1, 1, 0.1, reader)), b(Make("B", at, 1, 1, 0.1, reader));
        Owned<ZrText> ab(Make("AB", at, 1, 1, 0.1, reader)), gap(Make("A B", at, 1, 1, 0.1, reader));
        ASSERT_EQ(a->GetLines().size(), strokesA.size());
        // Each end point: font point less the corner of M's box, scaled, and
        // moved in by half the stroke from the reference position.
        for (std::size_t i = 0; i < strokesA.size(); ++i) {
            ZrSeg* l = a->GetLines()[i];
            // A font point at x 0.056 lands on 3.05, and one a full cell further, at 0.077, lands
            // on 0.9 + 3.05 = 3.95, half a stroke inside the character's right edge at 4.
            EXPECT_NEAR(l->GetStartPoint().x, (strokesA[i].start.x - 0.056) * sx + 3.05, 1e-9);
            EXPECT_NEAR(l->GetStartPoint().y, (strokesA[i].start.y - 0.055) * sy + 4.05, 1e-9);
            EXPECT_NEAR(l->GetEndPoint().x, (strokesA[i].end.x - 0.056) * sx + 3.05, 1e-9);
            EXPECT_NEAR(l->GetEndPoint().y, (strokesA[i].end.y - 0.055) * sy + 4.05, 1e-9);
            EXPECT_EQ(l->GetSymbol(), symbol.get());
            EXPECT_TRUE(l->IsPositive());
        }
        // B comes one advance (exactly 1) right of where A's strokes lie; a
        // blank makes no line but advances.
        const std::vector<Seg> la = LinesOf(a.get()), lb = LinesOf(b.get());
        const std::vector<Seg> lab = LinesOf(ab.get()), lgap = LinesOf(gap.get());
        ASSERT_EQ(lab.size(), la.size() + lb.size());
        ExpectSameLines(std::vector<Seg>(lab.begin(), lab.begin() + la.size()), la);
        ExpectSameLines(std::vector<Seg>(lab.begin() + la.size(), lab.end()), lb, 1);
        ASSERT_EQ(lgap.size(), la.size() + lb.size());
        // The blank takes up the second place, so B starts two advances to the right of the
        // reference position.
        ExpectSameLines(std::vector<Seg>(lgap.begin() + la.size(), lgap.end()), lb, 2);
    }
    // The letter box of M lands half a stroke in from the reference position.
    Owned<ZrText> m(Make("M", AcGePoint2d(0, 0), 2, 3, 0.2));
    m->SetSymbol(nullptr);
    BoundBox box;
    // The box is combined from bare end points, so the stroke's thickness plays no part in the
    // numbers below.
    for (ZrSeg* l : m->GetLines()) {
        box.Combine(l->GetStartPoint().x, l->GetStartPoint().y);
        box.Combine(l->GetEndPoint().x, l->GetEndPoint().y);
    }
    EXPECT_NEAR(box.minx, 0.1, 1e-9);
    EXPECT_NEAR(box.miny, 0.1, 1e-9);
    // M is 0.016 wide in a 0.021 cell. The width of 2 less the stroke of 0.2 gives 1.8, so the
    // right edge is 0.1 + 1.3714 = 1.4714.
    EXPECT_NEAR(box.maxx, 0.1 + 0.016 * 1.8 / 0.021, 1e-9);
    // M fills the whole cell height, so its top is 0.1 + 2.8 = 2.9, half a stroke below the
    // character height of 3.
    EXPECT_NEAR(box.maxy, 0.1 + 0.021 * 2.8 / 0.021, 1e-9);
}

TEST_F(TextTest, MeasureStrokesFollowTheLayoutAndLeaveTheText) {
    Owned<ZrText> t(Make("AB"));
    // The shapes come back as raw pointers that belong to the caller; the loop deletes each one
    // after comparing it.
    std::vector<ZrGeo*> geo = t->GenerateTextGeo(0.5);
    ASSERT_EQ(geo.size(), t->GetLines().size());
    for (std::size_t i = 0; i < geo.size(); ++i) {
        auto* g = dynamic_cast<ZrGeoSeg*>(geo[i]);
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->GetHalfWidth(), 0.525);
        EXPECT_EQ(g->GetStartPoint().x, t->GetLines()[i]->GetStartPoint().x);
        EXPECT_EQ(g->GetEndPoint().y, t->GetLines()[i]->GetEndPoint().y);
        delete geo[i];
    }
    EXPECT_EQ(t->GetLines().size(), LinesOf(t.get()).size());
}

TEST_F(TextTest, NoFontOrAFontWithoutCellSizeMakesNoLines) {
    ZrFontParse flat;
    // A cell width of 0 leaves nothing to divide the character width by, so the layout has to give
    // up although M has a stroke.
    ASSERT_TRUE(flat.SetDirFont({"XSIZE 0", "YSIZE 0.021", "OFFSET 0", "CHAR M",
                                 "LINE 0.05 0.05 0.07 0.07 P R 0.012", "ECHAR"},
                                "flat"));
    Owned<ZrText> zero(Make("MM", AcGePoint2d(), 1, 1, 0.1, &flat));
    // Make selects the font named standard, so the text is switched to the flat one and generated
    // again before the checks.
    zero->SetFont("flat");
    zero->GenerateText();
    EXPECT_TRUE(zero->GetLines().empty());
    EXPECT_TRUE(zero->GenerateTextGeo(1).empty());
    // With no lines to combine, the box stays empty, its minimum above its maximum.
    EXPECT_FALSE(zero->GetBoundBox().IsValid());

    // An unreadable font leaves the reader's current font in force.
    Owned<ZrText> missing(Make("M"));
    missing->SetFont("no-such-font");
    const std::size_t before = missing->GetLines().size();
    missing->GenerateText();
    // Make has already generated the lines once, and a direct call to GenerateText adds a second
    // set instead of replacing the first. The doubled count therefore also shows that M was still
    // laid out.
    EXPECT_EQ(missing->GetLines().size(), 2 * before);

    // This text never receives a reader, which must end in no lines and not in a crash.
    Owned<ZrText> bare(ZrText::Create());
    bare->SetText("M");
    bare->GenerateText();
    EXPECT_TRUE(bare->GetLines().empty());
}

TEST_F(TextTest, VariablesExpandInTableOrderWithTheirCaseRules) {
    // Upper-case $$DATE is replaced once while lower-case $$date is replaced throughout. $$x_mm
    // gives the position in millimetres and $$x the same in inches: 2.5 / 25.4 = 0.0984252.
    // Without a clock the date reads 00/00/00, the time -1:-1 and the weekday nothing.
    struct Case {
        std::string text;
        std::tm now;
        bool haveTime;
        std::string shown;
    } cases[] = {
        {"$$DATE $$DATE", Date(2024, 3, 5), true, "03/05/24 $$DATE"},
        {"$$date $$date", Date(2024, 3, 5), true, "03/05/24 03/05/24"},
        {"$$DD-$$Dd-$$dd", Date(2024, 3, 5), true, "05-05-05"},
        {"$$date-ddmmyyyy|$$Date-MMDDyy", Date(2024, 3, 5), true, "05/03/2024|03/05/24"},
        {"$$yyyy $$yy $$mm $$time", Date(2009, 11, 5, 7, 3), true, "2009 09 11 07:03"},
        {"$$x_mm $$x $$y_mm $$y", Date(2024, 3, 5), true, "2.5 0.0984252 4 0.1574803"},
        {"$$week-day $$ww", Date(2024, 1, 1), true, "MONDAY 00"},
        {"$$week-day $$ww", Date(2024, 1, 7), true, "SUNDAY 01"},
        {"[$$date-ddmmyyyy $$time $$week-day]", Date(2024, 3, 5), false, "[00/00/00 -1:-1 ]"},
    };
    // The move takes the position from (2.5, 3) to (2.5, 4). The table expects $$y_mm to show 4,
    // so the variables must be expanded again after the move.
    const AcGeMatrix2d up = AcGeMatrix2d::translation(AcGeVector2d(0, 1));
    for (const Case& c : cases) {
        // The clock has to be in place before Make, because both generating and moving the text
        // may read it.
        g_now = c.now;
        g_haveTime = c.haveTime;
        Owned<ZrText> t(Make(c.text, AcGePoint2d(2.5, 3)));
        t->TransFormBy(up);
        SCOPED_TRACE(c.text);
        ExpectSameLines(LinesOf(t.get()), Literal(c.shown, AcGePoint2d(2.5, 3), up));
        // Expansion affects only the lines; the stored string keeps its variables so that it can
        // be expanded again.
        EXPECT_EQ(t->GetText(), c.text);
    }
}

TEST_F(TextTest, WeekNumbersFollowTheSundayRule) {
    const AcGeMatrix2d up = AcGeMatrix2d::translation(AcGeVector2d(0, 1));
    // The years start on different weekdays. 2023 begins on a Sunday, so 1 January is already in
    // week 01; 2024 begins on a Monday and stays in week 00 until the 6th; 2028 begins on a
    // Saturday and reaches week 01 on the 2nd.
    for (int year : {2023, 2024, 2028})
        for (int month = 1; month <= 12; month += 5)
            for (int day : {1, 2, 3, 6, 7, 8, 28}) {
                g_now = Date(year, month, day);
                char want[8];
                // The week number follows from the day of year and the weekday. For 7 January 2024
                // these are 6 and 0, giving (6 + 7 - 0) / 7 = 1, printed as 01.
                std::strftime(want, sizeof want, "%U", &g_now);
                Owned<ZrText> t(Make("$$ww"));
                t->TransFormBy(up);
                ExpectSameLines(LinesOf(t.get()), Literal(want, AcGePoint2d(3, 4), up));
            }
}

TEST_F(TextTest, NamesComeUpperCasedFromTheParents) {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    step->SetStepName(L"pcb");
    job->SetJobName(L"Demo");
    job->AppendStep(step);
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(L"gtl");
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    AppendObject(step, ref);
    ZrText* t = Make("$$job/$$step/$$layer");
    // The text must hang under the layer reference, and that under the step and job, before the
    // move below, since the names are looked up through the parents.
    ref->AppendEntity(t);
    const AcGeMatrix2d up = AcGeMatrix2d::translation(AcGeVector2d(0, 1));
    t->TransFormBy(up);
    ExpectSameLines(LinesOf(t), Literal("DEMO/PCB/GTL", AcGePoint2d(3, 4), up));
    // Releasing the job is meant to take the step, reference and text with it, so none of them is
    // released here; the layer was only set on the reference and is released by itself.
    job->Release();
    layer->Release();

    Owned<ZrText> orphan(Make("$$job/$$step/$$layer"));
    orphan->TransFormBy(up);
    // Without parents each name expands to nothing and only the two slashes are left.
    ExpectSameLines(LinesOf(orphan.get()), Literal("//", AcGePoint2d(3, 4), up));
}

TEST_F(TextTest, MovesWithoutVariablesOnlyMoveTheLines) {
    Owned<ZrText> t(Make("Ab1"));
    const std::vector<Seg> before = LinesOf(t.get());
    const AcGeMatrix2d m = AcGeMatrix2d::rotation(0.3, AcGePoint2d(1, 1));
    t->TransFormBy(m);
    EXPECT_EQ(t->GetText(), "Ab1");
    // The rotation went straight into the lines, so nothing is recorded in the transform.
    EXPECT_TRUE(t->GetTransform().isEqualTo(AcGeMatrix2d::kIdentity));
    std::vector<Seg> want = before;
    for (Seg& s : want) s.s.transformBy(m), s.e.transformBy(m);
    ExpectSameLines(LinesOf(t.get()), want);
    AcGePoint2d p(3, 4);
    p.transformBy(m);
    EXPECT_NEAR(t->GetPosition().x, p.x, 1e-12);

    // A turn below 1e-8 does nothing at all.
    const std::vector<Seg> turned = LinesOf(t.get());
    // The text lies nearly 5 from the origin, so a turn of 5e-9 would shift it by more than 2e-8,
    // well above the 1e-9 the comparison allows. Both signs are tried because the limit applies to
    // the size of the angle.
    t->Rotated(AcGePoint2d(0, 0), 5e-9);
    t->Rotated(AcGePoint2d(0, 0), -5e-9);
    ExpectSameLines(LinesOf(t.get()), turned);
    EXPECT_TRUE(t->GetTransform().isEqualTo(AcGeMatrix2d::kIdentity));

    // Offset keeps the reference position and records the move.
    const BoundBox box = t->GetBoundBox();
    t->Offset(2, -1);
    EXPECT_EQ(t->GetRefPosition().x, 3);
    EXPECT_EQ(t->GetRefPosition().y, 4);
    EXPECT_NEAR(t->GetPosition().x, p.x + 2, 1e-12);
    ExpectSameLines(LinesOf(t.get()), turned, 2, -1);
    // Only the offset appears here; the earlier rotation is in the lines but not in the transform.
    EXPECT_TRUE(t->GetTransform().isEqualTo(AcGeMatrix2d::translation(AcGeVector2d(2, -1))));
    EXPECT_NEAR(t->GetBoundBox().minx, box.minx + 2, 1e-9);
    EXPECT_NEAR(t->GetCenterPoint().y, box.Center().y - 1, 1e-9);

    // A text keeps its size.
    t->ResizeGlobal(0.5, 0);
    ExpectSameLines(LinesOf(t.get()), turned, 2, -1);
    EXPECT_EQ(t->GetSymbol(), symbol.get());
}

TEST_F(TextTest, MirroredCopiesLeaveTheSourceAndOwnTheirLines) {
    Owned<ZrText> t(Make("F"));
    const std::vector<Seg> before = LinesOf(t.get());
    // Copy about the text's own position in mode 0 (x negated about x = 3).
    Owned<ZrText> copy(static_cast<ZrText*>(t->SetToMirroring(AcGePoint2d(100, 100), 0, true, false)));
    // The point (100, 100) has no effect on this copy: the mirror axis runs through the text's own
    // position.
    ASSERT_NE(copy.get(), t.get());
    ExpectSameLines(LinesOf(t.get()), before);
    EXPECT_TRUE(t->GetTransform().isEqualTo(AcGeMatrix2d::kIdentity));
    EXPECT_EQ(copy->GetPosition().x, 3);
    std::vector<Seg> want = before;
    // Mirroring about x = 3 maps x to 6 - x, so a point at 3.05 moves to 2.95 while the position
    // itself stays at 3.
    for (Seg& s : want) s.s.x = 6 - s.s.x, s.e.x = 6 - s.e.x;
    ExpectSameLines(LinesOf(copy.get()), want);
    EXPECT_EQ(copy->GetParent(), nullptr);

    // In place about a point in mode 2: position and lines turn half round.
    t->SetToMirroring(AcGePoint2d(0, 0), 2, false, true);
    EXPECT_NEAR(t->GetPosition().x, -3, 1e-12);
    EXPECT_NEAR(t->GetPosition().y, -4, 1e-12);
    want = before;
    for (Seg& s : want) s = {AcGePoint2d(-s.s.x, -s.s.y), AcGePoint2d(-s.e.x, -s.e.y)};
    ExpectSameLines(LinesOf(t.get()), want);

    // A clone owns copies of the lines: it outlives its source.
    ZrText* clone = static_cast<ZrText*>(t->Clone());
    // The source is released by hand while its clone is still in use. The holder is then cleared
    // so that it does not release the same text again.
    t.p->Release();
    t.p = nullptr;
    ExpectSameLines(LinesOf(clone), want);
    EXPECT_EQ(clone->GetText(), "F");
    // The clone carries over the original reference position, not the mirrored one at -3.
    EXPECT_EQ(clone->GetRefPosition().x, 3);
    clone->Release();
}

TEST_F(TextTest, RebuiltVariableLinesStayWhereTheTextIsShown) {
    // At (2.5, 0) turned a quarter about the origin: the position is (0, 2.5),
    // so "$$x_mm" shows "0", turned like the text.
    Owned<ZrText> t(Make("$$x_mm", AcGePoint2d(2.5, 0)));
    t->Rotated(AcGePoint2d(0, 0), kPi / 2);
    const AcGeMatrix2d quarter = AcGeMatrix2d::rotation(kPi / 2, AcGePoint2d(0, 0));
    // The expected lines are laid out at the old position (2.5, 0) and then turned, which pins
    // down the order: lay out at the reference position first, then apply the recorded moves.
    ExpectSameLines(LinesOf(t.get()), Literal("0", AcGePoint2d(2.5, 0), quarter));
    EXPECT_EQ(t->GetText(), "$$x_mm");

    // Further moves of every kind keep the placement: offset, mirror, matrix.
    t->Offset(1, 0);
    t->SetToMirroring(AcGePoint2d(0, 0), 1, false, true);
    const AcGeMatrix2d shift = AcGeMatrix2d::translation(AcGeVector2d(0.5, 0));
    t->TransFormBy(shift);
    // The position goes from (0, 2.5) to (1, 2.5) by the offset, to (1, -2.5) by the mirror and to
    // (1.5, -2.5) by the shift, so the text must now show 1.5.
    EXPECT_NEAR(t->GetPosition().x, 1.5, 1e-12);
    // The product applies from right to left: quarter turn, offset, mirror, then shift, the order
    // in which the moves were made.
    const AcGeMatrix2d all = shift * AcGeMatrix2d::mirroring(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(1, 0))) *
                             AcGeMatrix2d::translation(AcGeVector2d(1, 0)) * quarter;
    ExpectSameLines(LinesOf(t.get()), Literal("1.5", AcGePoint2d(2.5, 0), all));
}

TEST_F(TextTest, BoxTestsAndShapesGoThroughTheLines) {
    Owned<ZrText> t(Make("I"));
    const BoundBox b = t->GetBoundBox();
    ASSERT_TRUE(b.IsValid());
    BoundBox right;
    // This box shares the text's right edge exactly, which counts as contact; the gap of 1e-6 made
    // below must already end it.
    right.Combine(b.maxx, b.miny);
    right.Combine(b.maxx + 1, b.maxy);
    EXPECT_TRUE(t->ConnectWithBoundbox(right));
    right.minx += 1e-6;
    EXPECT_FALSE(t->ConnectWithBoundbox(right));
    std::vector<ZrGeoShape*> shapes;
    t->TransToGeoShapes(shapes);
    EXPECT_EQ(shapes.size(), t->GetLines().size());
    // The shapes were created for the caller, which has to release them.
    for (ZrGeoShape* s : shapes) s->Release();
    EXPECT_EQ(t->GetEntityType(), ENTITY_TEXT);
}

}  // namespace

}  // namespace text_cases
