/*
 * Checks the free text functions that BOM cells pass through: case change, trimming, replacing,
 * unit conversion, value comparison and pattern tests. Most tests walk a table of inputs and
 * expected results, so a new case is one more row. The conversions bring a text to one fixed unit
 * per kind of component, and the comparison cases build on that by matching values written in
 * different units. Two tests cover the surroundings instead: other locales and simultaneous calls
 * from several threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/testsupport/TestLocale.h"

namespace {

TEST(BomTextCase, LowerAndUpperChangeAsciiLettersOnly) {
    EXPECT_EQ(ToLowerStr("4K7 Ohm"), "4k7 ohm");
    EXPECT_EQ(ToUpperStr("1meg"), "1MEG");
    // Every byte of a multi-byte character is kept, the Greek letters too.
    EXPECT_EQ(ToLowerStr("贴片电阻 ΩΜ 10K"), "贴片电阻 ΩΜ 10k");
    // Only the f changes. The Greek letters are multi-byte in UTF-8 and must pass through byte for
    // byte.
    EXPECT_EQ(ToUpperStr("μf ω"), "μF ω");
}

// The two functions differ in reach: TrimBlankStr takes only spaces and only at the ends, while
// CleanCellStr also drops tabs and line breaks anywhere, so "\tR1\r\nR2 " ends as "R1R2".
TEST(BomTextTrim, TrimsAndCleansCells) {
    struct Case {
        const char* input;
        const char* blanks;   // TrimBlankStr
        const char* cleaned;  // CleanCellStr
    };
    const Case cases[] = {
        {"  R1, R2  ", "R1, R2", "R1, R2"},
        {"", "", ""},
        {"   ", "", ""},
        {" \t\r\n ", "\t\r\n", ""},
        {"\tR1\r\nR2 ", "\tR1\r\nR2", "R1R2"},
        // Blanks are trimmed before the tab goes, so the inner blank stays.
        {"R1 \t", "R1 \t", "R1 "},
    };
    for (const Case& c : cases) {
        std::string blanks = c.input;
        std::string cleaned = c.input;
        EXPECT_EQ(TrimBlankStr(blanks), c.blanks) << c.input;
        EXPECT_EQ(CleanCellStr(cleaned), c.cleaned) << c.input;
    }
    std::string chars = "--0603--";
    EXPECT_EQ(TrimCharsStr("-", chars), "0603");
    std::string all = "-_-";
    // The first argument is a set of characters, not a word, so a text made only of them is
    // trimmed to nothing.
    EXPECT_EQ(TrimCharsStr("-_", all), "");
}

// The search has to go on behind the inserted text. Replacing "a" by "aa" would otherwise find its
// own output again and never end. An empty search text changes nothing.
TEST(BomTextReplace, ReplacedTextIsNotSearchedAgain) {
    std::string text = "aaa";
    ReplaceAllStr("a", "aa", text);
    EXPECT_EQ(text, "aaaaaa");
    text = "R1，R2，R3";
    ReplaceAllStr("，", ",", text);
    EXPECT_EQ(text, "R1,R2,R3");
    ReplaceAllStr("", "x", text);
    EXPECT_EQ(text, "R1,R2,R3");
    ReplaceAllStr(",", "", text);
    EXPECT_EQ(text, "R1R2R3");
}

// Without a point the zeros belong to the number, so "100" stays. A point left bare is dropped too
// ("10.0" gives "10"), but in "1.2.00" just the zeros go and the second point remains.
TEST(BomTextDecimals, TrailingZerosAfterThePointGo) {
    const std::pair<const char*, const char*> cases[] = {
        {"100000.00000", "100000"}, {"4.70000", "4.7"}, {"0.50", "0.5"}, {"10.", "10"}, {"12", "12"},
        {"10.0", "10"},             {"10.01", "10.01"}, {".500", ".5"},  {"100", "100"}, {"", ""},
        {"1.2.00", "1.2."},
    };
    for (const auto& c : cases) {
        std::string text = c.first;
        TrimDecimalZeros(text);
        EXPECT_EQ(text, c.second) << c.first;
    }
}

// The letter m depends on the function: "1m" is a million for ParseLetterDecimal and 1000 kiloohms
// as a resistance, but "10mf" and "10mh" are milli, 10000 in micro units. A letter can also stand
// for the point: "4k7nf" is 4700 nF, so 4.7. A number without a unit gives 0 as a capacitance, yet
// counts as microhenries as an inductance.
TEST(BomTextValues, ValuesInFixedUnits) {
    struct Case {
        double (*convert)(std::string);
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {&ParseLetterDecimal, "4k7", 4700.0},
        {&ParseLetterDecimal, "2R2", 2.2},
        {&ParseLetterDecimal, "1m", 1000000.0},
        {&ParseLetterDecimal, "5j1", 5.1},
        {&ParseLetterDecimal, "47", 47.0},
        {&ParseLetterDecimal, "abc", 0.0},
        {&CapacitanceToMicrofarads, "100nf", 0.1},
        {&CapacitanceToMicrofarads, "4.7uf", 4.7},
        {&CapacitanceToMicrofarads, "10mf", 10000.0},
        {&CapacitanceToMicrofarads, "22pf", 0.000022},
        {&CapacitanceToMicrofarads, "1f", 1000000.0},
        {&CapacitanceToMicrofarads, "4k7nf", 4.7},
        {&CapacitanceToMicrofarads, "0.1μF", 0.1},
        {&CapacitanceToMicrofarads, "2.2ωf", 2.2},
        {&CapacitanceToMicrofarads, "100NF", 0.1},
        {&CapacitanceToMicrofarads, "4u7", 4.0},  // the number is what stands before the "u"
        {&CapacitanceToMicrofarads, "470", 0.0},
        {&CapacitanceToMicrofarads, "", 0.0},
        {&ResistanceToKiloohms, "4k7", 4.7},
        {&ResistanceToKiloohms, "2r2", 0.0022},
        {&ResistanceToKiloohms, "1m", 1000.0},
        {&ResistanceToKiloohms, "10kr", 10.0},
        {&ResistanceToKiloohms, "1mr", 1000.0},
        {&ResistanceToKiloohms, "2gr", 2000000.0},
        {&ResistanceToKiloohms, "4.7kr", 4.7},
        {&ResistanceToKiloohms, "", 0.0},
        {&InductanceToMicrohenries, "10uh", 10.0},
        {&InductanceToMicrohenries, "100nh", 0.1},
        {&InductanceToMicrohenries, "10mh", 10000.0},
        {&InductanceToMicrohenries, "47", 47.0},
        {&InductanceToMicrohenries, "4.7μh", 4.7},
        {&InductanceToMicrohenries, "1h", 1000000.0},
        {&InductanceToMicrohenries, "", 0.0},
    };
    // The tolerance has a fixed part, needed where 0 is expected, and a part that grows with the
    // expected value, since the results range from 0.000022 to 2000000.
    for (const Case& c : cases) EXPECT_NEAR(c.convert(c.text), c.expected, 1e-12 + 1e-12 * c.expected) << c.text;
}

// In a locale with a decimal comma, a locale-dependent number reader would stop at the point and
// turn 4.7 into 4.
TEST(BomTextValues, NumbersReadTheSameInEveryLocale) {
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [](const char* name) {
        EXPECT_DOUBLE_EQ(CapacitanceToMicrofarads("4.7uf"), 4.7) << name;
        EXPECT_DOUBLE_EQ(ResistanceToKiloohms("2.2kr"), 2.2) << name;
        EXPECT_EQ(CompareComponentValue("4.7UH", "4700nh", kComponentInductor), 1) << name;
    });
    // With no locale tried, the lambda never ran, so the test reports itself as skipped and not as
    // passed.
    if (tried == 0) GTEST_SKIP() << "no test locale";
}

// The result is 1 for equal, -1 for different and 0 when either text is empty. For a kind without
// a value unit, such as 5, even "abc" and "xyz" give 1.
TEST(BomTextCompare, ValuesAndContainment) {
    struct Case {
        const char* a;
        const char* b;
        ComponentKind kind;
        int expected;
    };
    const Case values[] = {
        {"100nf", "0.1uf", kComponentCapacitor, 1},  {"100NF", "0.1uF", kComponentCapacitor, 1},
        {"100nf", "10uf", kComponentCapacitor, -1},  {"4k7", "4.7kr", kComponentResistor, 1},
        {"4k7", "47k", kComponentResistor, -1},      {"1m", "1000kr", kComponentResistor, 1},
        {"100nh", "0.1uh", kComponentInductor, 1},   {"", "0.1uf", kComponentCapacitor, 0},
        {"100nf", "", kComponentCapacitor, 0},       {"abc", "xyz", 5, 1},
        {"abc", "xyz", kComponentNone, 1},           {"22pf", "22nf", kComponentCapacitor, -1},
    };
    for (const Case& c : values) EXPECT_EQ(CompareComponentValue(c.a, c.b, c.kind), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(CompareContained("R1,R2", "r2"), 1);
    // Containment works in both directions: here the second text holds the first, above it is the
    // other way round, there also ignoring case.
    EXPECT_EQ(CompareContained("0603", "C0603X"), 1);
    EXPECT_EQ(CompareContained("R1", "R3"), -1);
    EXPECT_EQ(CompareContained("", "R3"), 0);
}

TEST(BomTextPatterns, ChineseDigitsAndDashRanges) {
    EXPECT_TRUE(HasChineseText("位号"));
    EXPECT_TRUE(HasChineseText("R1 一"));   // U+4E00, the first of the range
    EXPECT_TRUE(HasChineseText("x龥"));     // U+9FA5, the last
    EXPECT_FALSE(HasChineseText("龦"));     // U+9FA6, past the range
    EXPECT_FALSE(HasChineseText("，μΩ±"));  // full-width comma and Greek letters are no Chinese
    EXPECT_FALSE(HasChineseText(""));
    // Just the first two bytes of a three-byte character, which must be neither matched nor read
    // past the end.
    EXPECT_FALSE(HasChineseText(std::string("\xE4\xB8", 2)));  // a cut character

    EXPECT_TRUE(IsAllDigits("457"));
    EXPECT_FALSE(IsAllDigits("45a"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits(" 45"));

    // Separators around a dash go only when they stand on both sides, so "R1 -R4" is unchanged. In
    // "a - - b" the first match uses up the blank between the dashes, the second dash then has
    // none on its left, and "a-- b" results.
    const std::pair<const char*, const char*> dashes[] = {
        {"R1 - R4; C2", "R1-R4; C2"}, {"C1 , - C5", "C1-C5"}, {"R1-R4", "R1-R4"}, {"R1 -R4", "R1 -R4"},
        {"R1- R4", "R1- R4"},         {"R1;-;R4,-\tR9", "R1-R4-R9"}, {"", ""},  {" - ", "-"},
        {"a - - b", "a-- b"},
    };
    for (const auto& c : dashes) EXPECT_EQ(JoinDashRanges(c.first), c.second) << c.first;
    // A cell of any length is scanned without running out of stack.
    const std::string longCell = "R1" + std::string(100000, ' ') + "-" + std::string(100000, ',') + "R9";
    EXPECT_EQ(JoinDashRanges(longCell), "R1-R9");
}

TEST(BomTextPatterns, FirstCallsFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Each thread writes only its own element. This is sound with int, whereas vector<bool> packs
    // neighbours into shared storage.
    std::vector<int> ok(8, 0);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&ok, i] {
            ok[i] = HasChineseText("电容") && JoinDashRanges("R1 - R3") == "R1-R3" &&
                    CompareComponentValue("1uf", "1000nf", kComponentCapacitor) == 1;
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ok[i], 1) << i;
}

}  // namespace
