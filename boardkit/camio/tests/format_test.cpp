/*
 * Checks the record that says how a coordinate file is to be read, the routines that turn its
 * digits into millimetres and back, and the functions that build an arc from its end points and
 * centre. The text readers take the pointer by reference and move it past what they consume, so
 * the tests check the position as well as the value. Arc creation is tested for the kind of entity
 * it returns, and the centre fitting separately for the point it picks. Expected values sit mostly
 * in tables, with the input added to the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"

namespace {

// Records are given up through Release, not delete. Holding them in a smart pointer also covers a
// failed ASSERT, which leaves the test early.
struct FormatDeleter {
    void operator()(FileFormat* f) const { f->Release(); }
};
using FormatPtr = std::unique_ptr<FileFormat, FormatDeleter>;

// Works through the base class, so the same pointer type holds an arc, a flash or a segment.
struct EntityDeleter {
    void operator()(ZrEntity* e) const { e->Release(); }
};
using EntityPtr = std::unique_ptr<ZrEntity, EntityDeleter>;

// The record frees its buffer itself, so it needs a heap copy and cannot be given a string
// literal. The terminator is copied too: "M48" takes 4 bytes.
char* CopyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* buffer = new char[n];
    std::memcpy(buffer, text, n);
    return buffer;
}

FormatPtr MakeFormat() {
    // The length 4 counts the terminator of "M48". The comparison test changes single fields of
    // this record, so its table depends on these values.
    return FormatPtr(FileFormat::Create(FILE_EXCELLON, L"C:\\job\\b.drl", CopyText("M48"), 4, 2, 4, ZR_UNIT_INCH, true,
                                        ZERO_LEADING, 0.0, 0.0));
}

}  // namespace

TEST(FileFormatTest, DefaultRecord) {
    FormatPtr f(FileFormat::Create());
    EXPECT_EQ(f->GetFileType(), FILE_UNKNOWN);
    int i = 0, d = 0;
    f->GetDigtalFormatX(i, d);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 3);
    f->GetDigtalFormatY(i, d);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(f->GetUnitType(), ZR_UNIT_MM);
    EXPECT_TRUE(f->GetAbsCoord());
    EXPECT_EQ(f->GetLZero(), ZERO_TRAILING);
    EXPECT_EQ(f->GetBuffer(), nullptr);
    // Starting from 1 shows that GetOffset really writes the zeros.
    double x = 1, y = 1;
    f->GetOffset(x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(FileFormatTest, CreateSpreadsDigitsAndUnitAndCloneDuplicatesBuffer) {
    FormatPtr f = MakeFormat();
    // Both values are set after Create to see what a clone carries over: the decimal flag is
    // copied, the symbol path comes back empty.
    f->SetDecimal(true);
    f->SetSblPath(L"apertures.txt");
    int i = 0, d = 0;
    f->GetDigtalFormatY(i, d);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(f->GetToolUnit(), ZR_UNIT_INCH);
    FormatPtr c(f->Clone());
    ASSERT_NE(c->GetBuffer(), nullptr);
    EXPECT_NE(c->GetBuffer(), f->GetBuffer());  // both free their own (checked under the sanitizer)
    EXPECT_STREQ(c->GetBuffer(), "M48");
    EXPECT_EQ(c->GetBufferLen(), 4);
    EXPECT_TRUE(c->IsDecimal());
    EXPECT_EQ(c->GetSblPath(), L"");
    EXPECT_EQ(c->GetFilePath(), f->GetFilePath());
    // The clone still counts as the same format although its symbol path differs, so that path
    // takes no part in the comparison.
    EXPECT_TRUE(c->IsSameFormat(f.get()));

    FormatPtr nullPath(
        FileFormat::Create(FILE_RS274X, nullptr, nullptr, 0, 2, 5, ZR_UNIT_MM, true, ZERO_TRAILING, 0, 0));
    // A null path is stored as an empty string.
    EXPECT_EQ(nullPath->GetFilePath(), L"");
}

TEST(FileFormatTest, IsSameFormatComparesOnlyTheReadingFields) {
    struct Case {
        const char* what;
        void (*change)(FileFormat*);
        bool same;
    };
    // Each case changes one field of an otherwise equal record. The offset is compared with a
    // tolerance on either axis: a difference of 0.002 passes and 0.003 does not. Only the X digits
    // count, so changing the Y digits leaves the formats equal.
    const Case cases[] = {
        {"Y digits", [](FileFormat* f) { f->SetDigtalFormatY(5, 5); }, true},
        {"file type", [](FileFormat* f) { f->SetFileType(FILE_RS274X); }, true},
        {"path", [](FileFormat* f) { f->SetFilePath(L"/other/x.drl"); }, true},
        {"buffer", [](FileFormat* f) { f->SetBuffer(nullptr); }, true},
        {"offset 0.002", [](FileFormat* f) { f->SetOffset(0.002, -0.002); }, true},
        {"offset 0.003", [](FileFormat* f) { f->SetOffset(0.003, 0.0); }, false},
        {"offset Y 0.003", [](FileFormat* f) { f->SetOffset(0.0, 0.003); }, false},
        {"X digits", [](FileFormat* f) { f->SetDigtalFormatX(2, 5); }, false},
        {"unit", [](FileFormat* f) { f->SetUnitType(ZR_UNIT_MM); }, false},
        {"tool unit", [](FileFormat* f) { f->SetToolUnit(ZR_UNIT_MM); }, false},
        {"absolute", [](FileFormat* f) { f->SetAbsCoord(false); }, false},
        {"decimal", [](FileFormat* f) { f->SetDecimal(true); }, false},
        {"zeros", [](FileFormat* f) { f->SetLZero(ZERO_TRAILING); }, false},
    };
    // Every case gets a fresh pair, so no change leaks into the next one, and comparing both ways
    // shows that the result does not depend on the order.
    for (const Case& c : cases) {
        FormatPtr a = MakeFormat();
        FormatPtr b = MakeFormat();
        c.change(b.get());
        EXPECT_EQ(a->IsSameFormat(b.get()), c.same) << c.what;
        EXPECT_EQ(b->IsSameFormat(a.get()), c.same) << c.what;
    }
    EXPECT_FALSE(MakeFormat()->IsSameFormat(nullptr));
}

TEST(FileFormatTest, FileNameCutsAtEitherSeparator) {
    // The cut is made at the last separator of either kind, even when a path mixes both. A path
    // with no separator gives "default", and one that ends in a separator gives an empty name.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\job\\drill\\b.drl", L"b.drl"}, {L"b.drl", L"default"},    {L"C:\\job\\", L""},
        {L"/home/u/job/b.drl", L"b.drl"},     {L"a/b\\c.gbr", L"c.gbr"}, {L"a\\b/c.gbr", L"c.gbr"},
    };
    for (const auto& c : cases) {
        FormatPtr f(FileFormat::Create());
        f->SetFilePath(c.first);
        EXPECT_EQ(f->GetFileName(), c.second) << std::wstring(c.first).size();
    }
}

TEST(CoordTextTest, ReadSignedIntAndReal) {
    struct Case {
        const char* text;
        int intValue;
        double realValue;
        size_t intUsed;
    };
    // The last column is the number of characters the integer reader takes. A sign is consumed
    // even without digits, so "-X" uses 1, while ".25*" uses 0 because the integer reader stops at
    // the point that the real reader accepts.
    const Case cases[] = {
        {"123X", 123, 123.0, 3}, {"-45.5Y", -45, -45.5, 3}, {"+7", 7, 7.0, 2},
        {"-X", 0, 0.0, 1},       {"X1", 0, 0.0, 0},         {".25*", 0, 0.25, 0},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        EXPECT_EQ(ReadSignedInt(p), c.intValue) << c.text;
        EXPECT_EQ(static_cast<size_t>(p - c.text), c.intUsed) << c.text;
        p = c.text;
        EXPECT_DOUBLE_EQ(ReadSignedReal(p), c.realValue) << c.text;
    }
    // A run of any length is consumed whole and neither overflows nor
    // produces an infinite value.
    std::string longRun(5000, '9');
    // The star marks the end of the run, so finding the pointer on it proves that all 5000 digits
    // were consumed. The integer saturates at INT32_MAX.
    longRun += "*";
    const char* p = longRun.c_str();
    EXPECT_EQ(ReadSignedInt(p), INT32_MAX);
    EXPECT_EQ(*p, '*');
    p = longRun.c_str();
    EXPECT_TRUE(std::isfinite(ReadSignedReal(p)));
    EXPECT_EQ(*p, '*');
}

TEST(CoordTextTest, PlaceDecimalPoint) {
    struct Case {
        const char* digits;
        bool leading;
        int i, d;
        double value;
    };
    // With the flag true the decimals are counted from the right: "2468" in 2.4 is 2468 / 10000 =
    // 0.2468. With false the first two digits are the integer part, giving 24.68. Short runs are
    // filled up, so "+12" in 3.3 becomes 120, and longer runs than the format keep their extra
    // digits.
    const Case cases[] = {
        {"2468", true, 2, 4, 0.2468},       {"2468", false, 2, 4, 24.68},
        {"-500", true, 2, 4, -0.05},        {"2468024", true, 2, 4, 246.8024},
        {"2468024", false, 2, 4, 24.68024}, {"", true, 2, 4, 0.0},
        {"+12", false, 3, 3, 120.0},        {"5", true, 0, 0, 5.0},
        {"123456", false, 2, 4, 12.3456},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PlaceDecimalPoint(c.digits, c.leading, c.i, c.d), c.value, 1e-12) << c.digits << " " << c.leading;
}

// Reading a coordinate from the text gives bit for bit the number that
// placing the decimal point in its sign and digits gives, for runs shorter
// and longer than the format, both zero omissions, signs and odd formats
// (no integer digits, no decimals, formats wider than any run).
TEST(CoordTextTest, ReadCoordValueMatchesPlaceDecimalPoint) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit('0', '9'), length(0, 14), format(0, 7), sign(0, 2);
    // The format distribution, 0 to 7, also serves as the index into this table, so the table must
    // keep eight entries.
    const int wide[] = {0, 1, 2, 3, 6, 40, 60, 120};
    for (int k = 0; k < 20000; ++k) {
        std::string text;
        const int s = sign(rng);
        if (s == 1) text += '-';
        if (s == 2) text += '+';
        const int n = k % 97 == 0 ? 150 : length(rng);
        for (int i = 0; i < n; ++i) text += static_cast<char>(digit(rng));
        // Only a wholly empty text is replaced; a sign without digits stays in as a case.
        if (text.empty()) text = "0";
        const std::string rest = text + "Y";
        const int i = k % 13 == 0 ? wide[format(rng)] : format(rng);
        const int d = k % 11 == 0 ? wide[format(rng)] : format(rng);
        const bool leading = (k & 1) != 0;
        const char* p = rest.c_str();
        // Millimetres leave the number unscaled, which the bitwise comparison needs.
        const double got = ReadCoordValue(p, ZR_UNIT_MM, leading, i, d);
        ASSERT_EQ(*p, 'Y') << text;
        // A plus sign is dropped before the reference call, a minus sign is kept.
        const std::string unsigned_ = text[0] == '+' ? text.substr(1) : text;
        const double expected = PlaceDecimalPoint(unsigned_, leading, i, d);
        // Comparing the bytes also tells -0.0 from 0.0, which an ordinary equality would accept.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << leading << " " << i << "." << d;
    }
}

TEST(CoordTextTest, ReadCoordValue) {
    const char* text = "1000Y";
    const char* p = text;
    // 1000 in 2.4 is 0.1 inch, returned in millimetres as 2.54.
    EXPECT_NEAR(ReadCoordValue(p, ZR_UNIT_INCH, true, 2, 4), 2.54, 1e-12);
    EXPECT_EQ(*p, 'Y');
    text = "-25X";
    p = text;
    // Counted from the left, 25 fills the first two of three integer digits and becomes 250.
    EXPECT_NEAR(ReadCoordValue(p, ZR_UNIT_MM, false, 3, 3), -250.0, 1e-12);
    text = "X100";
    p = text;
    EXPECT_EQ(ReadCoordValue(p, ZR_UNIT_MM, true, 2, 4), 0.0);
    // Without a digit at the start the value is 0 and the pointer stays where it was.
    EXPECT_EQ(p, text);
    // Thousands of digits: consumed, finite.
    std::string run(4000, '7');
    p = run.c_str();
    double v = ReadCoordValue(p, ZR_UNIT_MM, true, 2, 4);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(*p, '\0');
    std::string zeros = std::string(3000, '0') + "1";
    p = zeros.c_str();
    // The only significant digit comes after 3000 zeros and must still count: 1 / 10000 = 0.0001.
    EXPECT_NEAR(ReadCoordValue(p, ZR_UNIT_MM, true, 2, 4), 0.0001, 1e-15);
}

TEST(CoordTextTest, FormatCoordValue) {
    struct Case {
        double value;
        bool keep;
        int i, d;
        const char* text;
    };
    // A true flag keeps leading zeros and drops trailing ones: 1.5 in 2.4 is 01.5000 and becomes
    // "015". With false it is the other way round, "15000". Rounding comes before zeros are
    // dropped, so 0.999996 with five decimals turns into 1.00000 and then "01". Zero keeps its
    // integer or its decimal digits, never an empty text.
    const Case cases[] = {
        {1.5, true, 2, 4, "015"},          {1.5, false, 2, 4, "15000"},       {-0.25, true, 2, 4, "-0025"},
        {-0.25, false, 2, 4, "-2500"},     {0.0, true, 2, 4, "00"},           {0.0, false, 2, 4, "0000"},
        {0.999996, true, 2, 5, "01"},      {0.999996, false, 2, 5, "100000"}, {123.5, true, 2, 3, "1235"},
        {12.34567, false, 2, 4, "123457"},
    };
    for (const Case& c : cases) {
        // The X in front shows that the text is appended to what the string already holds.
        std::string out = "X";
        FormatCoordValue(out, c.keep, c.i, c.d, c.value);
        EXPECT_EQ(out, std::string("X") + c.text) << c.value << " " << c.keep;
    }
}

TEST(ArcEntityTest, KindByChordAndSweep) {
    const AcGePoint2d o(0, 0);
    // Start = end, centre 1 mm away: full circle or pad.
    {
        EntityPtr e(CreateArcEntity(AcGePoint2d(1, 0), AcGePoint2d(1, 0), o, true, true));
        ASSERT_EQ(e->GetEntityType(), ENTITY_ARC);
        EXPECT_TRUE(static_cast<ZrArc*>(e.get())->IsCircle());
        EntityPtr pad(CreateArcEntity(AcGePoint2d(1, 0), AcGePoint2d(1, 0), o, true, false));
        ASSERT_EQ(pad->GetEntityType(), ENTITY_FLASH);
        // The pad sits on the shared end point, x = 1, not on the centre at 0.
        EXPECT_EQ(static_cast<ZrFlash*>(pad.get())->GetPosition().x, 1.0);
    }
    // A 0.02 mm chord on a circle of radius 5 mm.
    const double half = 0.01;
    // Both points lie on the circle, just below and just above the x axis, so the direction alone
    // decides between a tiny arc and nearly a full turn.
    const AcGePoint2d s(std::sqrt(25.0 - half * half), -half), t(std::sqrt(25.0 - half * half), half);
    {
        // Counter-clockwise from the lower to the upper point covers only about 0.02 mm and
        // becomes a segment.
        EntityPtr shortWay(CreateArcEntity(s, t, o, true, true));
        EXPECT_EQ(shortWay->GetEntityType(), ENTITY_SEG);
        // Clockwise between the same points goes almost all the way round. It must stay an arc
        // with its direction and not be flagged as a circle, though its ends nearly touch.
        EntityPtr longWay(CreateArcEntity(s, t, o, false, true));
        ASSERT_EQ(longWay->GetEntityType(), ENTITY_ARC);
        ZrArc* arc = static_cast<ZrArc*>(longWay.get());
        EXPECT_FALSE(arc->IsCircle());
        EXPECT_FALSE(arc->IsCCW());
        EXPECT_NEAR(arc->GetCenterPoint().distanceTo(o), 0.0, 1e-9);
    }
    // A quarter circle keeps its refitted centre; a centre on the start is a line.
    {
        EntityPtr q(CreateArcEntity(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0.0), true, true));
        ASSERT_EQ(q->GetEntityType(), ENTITY_ARC);
        // Tiny radius: the refitted centre is the midpoint, within 0.00254 of both ends.
        EntityPtr line(CreateArcEntity(AcGePoint2d(0, 0), AcGePoint2d(0.004, 0), AcGePoint2d(0, 0.0001), true, true));
        // The first radius, 0.0001, is shorter than half the chord, so the centre moves to (0.002,
        // 0), which is 0.002 from both ends and under the limit.
        EXPECT_EQ(line->GetEntityType(), ENTITY_SEG);
    }
}

TEST(ArcEntityTest, FitArcCentre) {
    const AcGePoint2d s(1, 0), t(0, 1);
    // Radii within a quarter: their mean; the centre stays on its side.
    AcGePoint2d c = FitArcCentre(true, true, s, t, AcGePoint2d(0.05, 0.0));
    double r = c.distanceTo(s);
    EXPECT_NEAR(r, c.distanceTo(t), 1e-12);
    // The given centre is 0.95 from the start and about 1.00125 from the end, so the fitted radius
    // is about 0.9756.
    EXPECT_NEAR(r, (0.95 + std::hypot(0.05, 1.0)) / 2.0, 1e-12);
    EXPECT_LT(c.x + c.y, 1.0);  // same side of the chord as the given centre
    // Radii differing by more than 0.25 * r1 take r1.
    c = FitArcCentre(true, true, AcGePoint2d(2, 0), AcGePoint2d(-2, 0), AcGePoint2d(0, -2.5));
    EXPECT_NEAR(c.distanceTo(AcGePoint2d(2, 0)), std::hypot(2.0, 2.5), 1e-12);
    EXPECT_LT(c.y, 0.0);
    // Single quadrant: the side follows the direction, so that the draw takes
    // the short way (counter-clockwise from right to left over the top).
    AcGePoint2d ccw = FitArcCentre(false, true, AcGePoint2d(2, 0), AcGePoint2d(-2, 0), AcGePoint2d(0, 1));
    AcGePoint2d cw = FitArcCentre(false, false, AcGePoint2d(2, 0), AcGePoint2d(-2, 0), AcGePoint2d(0, 1));
    // The given centre (0, 1) is about 2.236 from both ends. Counter-clockwise passes over the
    // top, so the short way needs the centre below the chord and the given side is overruled;
    // clockwise passes underneath and keeps it above.
    EXPECT_LT(ccw.y, 0.0);
    EXPECT_GT(cw.y, 0.0);
    // A radius shorter than half the chord puts the centre on the midpoint.
    c = FitArcCentre(true, true, AcGePoint2d(2, 0), AcGePoint2d(-2, 0), AcGePoint2d(1.5, 0.1));
    // The start is only about 0.51 from the given centre while half the chord is 2. No circle that
    // small reaches both ends, and its centre height would need the root of a negative number.
    EXPECT_NEAR(c.x, 0.0, 1e-12);
    EXPECT_NEAR(c.y, 0.0, 1e-12);
}
