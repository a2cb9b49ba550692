/*
 * Feeds literal cell texts, many of them mixed Chinese and English, to the component text readers
 * and compares what they take out. The classifiers answer with a kind code, and the parsers answer
 * found or not and rewrite a value string in place, so the tests care as much about what stays in
 * that string after a miss as about what a hit puts there. DescribeByText then puts the steps
 * together: a kind picks the parts to read, and a caller's finder supplies the case size. The last
 * part goes below the parsers to the compiled patterns and swaps the global locale for a moment,
 * which has to be put back.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/ComponentText.h"

namespace {

// The codes used here are -1 for no kind, 0 capacitor, 1 resistor and 2 inductor. The strict
// classifier is no subset of the broad one: "RES 0805" is 1 broad and -1 strict, while "100 ohm
// 0805" is -1 broad and 1 strict. Code that calls one cannot swap in the other.
TEST(ComponentKindTest, BroadAndStrictClassifiers) {
    struct Case {
        const char* text;
        ComponentKind broad;
        ComponentKind strict;
    };
    const Case cases[] = {
        {"Ceramic Capacitor 0.1uF", 0, 0},
        {"10K 1% 0603", -1, -1},
        {"R12 4.7Ω", 1, 1},
        {"0.1uF 50V ±10% 0603", -1, 0},
        {"贴片电阻 10K 1%", 1, 1},
        {"贴片电容 100nF", 0, 0},
        {"电感 4.7uH", 2, 2},
        {"capacitor and inductor", 0, 0},  // the capacitor is tested first
        {"inductor L3", 2, 2},
        {"C1,C2,C5", 0, 0},
        {"R1-R4", 1, 1},
        {"RES 0805", 1, -1},
        {"100 ohm 0805", -1, 1},
        {"10uH 1A", -1, -1},  // the strict inductor value wants "k" or a blank before the unit
        {"10 uH 1A", -1, 2},
        // The strict capacitor word needs no blank before it: "hc4053 ".
        {"M74HC4053", -1, 0},
        {"SN74LS00 logic", -1, -1},
        {"", -1, -1},
    };
    // Both classifiers read the same text, so a row also records where the two disagree.
    for (const Case& c : cases) {
        EXPECT_EQ(GetComponentKind(c.text), c.broad) << c.text;
        EXPECT_EQ(GetComponentKindStrict(c.text), c.strict) << c.text;
    }
}

// One parser call: its answer and the value afterwards, starting from
// the value given.
struct ParseCase {
    const char* text;
    bool found;
    const char* value;
    // Last, with a default, so that rows of three items start from an empty value. An initialiser
    // here leaves the struct an aggregate only from C++14 on, which the brace lists in the tables
    // rely on.
    const char* before = "";
};

// A template because each caller passes its own lambda, and every lambda has a type of its own.
// The range is half open, and the label goes into the failure text because the tables share one
// loop.
template <typename Parse>
void ExpectParses(const char* what, const ParseCase* first, const ParseCase* last, Parse parse) {
    for (const ParseCase* c = first; c != last; ++c) {
        // A fresh copy for each row, since the parser writes into it and a leftover from the
        // previous row would hide a miss.
        std::string value = c->before;
        EXPECT_EQ(parse(c->text, value), c->found) << what << ": " << c->text;
        EXPECT_EQ(value, c->value) << what << ": " << c->text;
    }
}

// A unit letter may stand for the decimal point: "4u7" gives "4.7uF" and "4N7" gives "4.7nF", but
// "2k2pF" stays as written. Found does not imply a unit, as "SMD 0603" yields "0603". With an
// empty text "kept value" keeps its blank, whereas a text without a hit still turns "4.7 μF" into
// "4.7uF".
TEST(ComponentParseTest, Capacitance) {
    const ParseCase cases[] = {
        {"100nF/50V", true, "100nF"},
        {"4u7", true, "4.7uF"},
        {"4N7 50V", true, "4.7nF"},
        {"0.1 μF", true, "0.1uF"},
        {"0.1μ", true, "0.1u"},
        {"2.2ωF", true, "2.2uF"},
        {"1,000pF", true, "1000pF"},
        {"2,200,000pF", true, "2200000pF"},
        // A comma that is no thousands separator separates two fields.
        {"0402,47PF,50V", true, "47PF"},
        {"0603,100nF", true, "100nF"},
        {"2k2pF", true, "2k2pF"},
        {"220 16V", true, "220"},
        {"SMD 0603", true, "0603"},
        {"N/A", true, "N"},
        {"CAP CER 100NF 50V X7R 10%", true, "100NF"},
        {"", false, "kept value", "kept value"},
        {"no value here", false, ""},
        // Nothing taken, yet a value that came in is normalised.
        {"no value here", false, "4.7uF", "4.7 μF"},
    };
    ExpectParses("capacitance", std::begin(cases), std::end(cases),
                 [](const char* t, std::string& v) { return ParseCapacitance(t, v); });
}

TEST(ComponentParseTest, Resistance) {
    struct Case {
        const char* text;
        // Whether a number without an ohm unit may count. "4K7 1%" is a miss with false and "4K7"
        // with true; "SMD 0603" goes the same way, so with true a case size can come back as the
        // value.
        bool unitless;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"4K7 1%", false, false, ""},
        {"4K7 1%", true, true, "4K7"},
        {"1MEG", true, true, "1M"},
        {"1meg 5%", true, true, "1M"},
        {"10 Ohms", false, true, "10R"},
        {"4.7Ω", false, true, "4.7R"},
        {"R12 4.7Ω", false, true, "4.7R"},
        {"100R", false, true, "100R"},
        {"2.2kohm", false, true, "2.2kR"},
        {"10K 1% 0603", true, true, "10K"},
        {"SMD 0603", true, true, "0603"},
        {"SMD 0603", false, false, ""},
        {"", true, false, ""},
    };
    for (const Case& c : cases) {
        // Starts empty, so in this table a miss shows as an empty value.
        std::string value;
        EXPECT_EQ(ParseResistance(c.text, c.unitless, value), c.found) << c.text << " " << c.unitless;
        EXPECT_EQ(value, c.value) << c.text << " " << c.unitless;
    }
    // The table cannot tell an untouched value from a cleared one; a non-empty start shows that an
    // empty text leaves it alone.
    std::string untouched = "kept";
    EXPECT_FALSE(ParseResistance("", true, untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(ComponentParseTest, ToleranceVoltageInductance) {
    // Two tolerances are joined only across a comma: "+80%,-20%" gives "80%,20%", but "+80%-20%"
    // stops at "80%". The signs are dropped, and a blank before the percent sign is a miss.
    const ParseCase tolerances[] = {
        {"±5%", true, "5%"},
        {"+80%,-20%", true, "80%,20%"},
        {"+80%-20%", true, "80%"},
        {"5 %", false, ""},
        {"0.1uF 50V ±10% 0603", true, "10%"},
        {"1%", true, "1%"},
        {"0.25%,", true, "0.25%"},
        {"", false, "kept", "kept"},
    };
    ExpectParses("tolerance", std::begin(tolerances), std::end(tolerances),
                 [](const char* t, std::string& v) { return ParseTolerance(t, v); });
    // Unlike the tolerance, a voltage may have a blank before its unit, which is taken out: "6.3
    // v" becomes "6.3v" with its case kept.
    const ParseCase voltages[] = {
        {"50V", true, "50V"},
        {"6.3 v", true, "6.3v"},
        {"100nF/50V", true, "50V"},
        {"X7R 16V 0603", true, "16V"},
        {"10 μV", true, "10uV"},
        {"0603", false, "kept", "kept"},
        {"", false, "kept", "kept"},
    };
    ExpectParses("voltage", std::begin(voltages), std::end(voltages),
                 [](const char* t, std::string& v) { return ParseVoltage(t, v); });
    // A bare "0603" is a miss here, although the capacitance parser takes it. "N/A" is still a hit
    // with "N".
    const ParseCase inductances[] = {
        {"4.7 μH", true, "4.7uH"},
        {"100nH", true, "100nH"},
        {"10ωH 1A", true, "10uH"},
        {"N/A", true, "N"},
        {"0603", false, "kept", "kept"},
        {"", false, "kept", "kept"},
    };
    ExpectParses("inductance", std::begin(inductances), std::end(inductances),
                 [](const char* t, std::string& v) { return ParseInductance(t, v); });
}

TEST(ComponentParseTest, SeparatorsBecomeBlanks) {
    // Nine different separators, each turned into one blank. The "±" takes more than one byte in
    // UTF-8 and still leaves a single blank.
    std::string text = "a-b=c(d)e_f±g;h'i>j";
    SeparatorsToBlanks(text);
    EXPECT_EQ(text, "a b c d e f g h i j");
}

TEST(ComponentParseTest, LongCellsAreReadWithoutRunningOutOfStack) {
    // A cell as long as a workbook cell may be: a run of digits and a run of
    // letters, where the matcher would otherwise recurse once per character.
    const std::string digits(32767, '1');
    const std::string letters(32767, 'x');
    std::string value;
    // The value stands before the long run, so the hit must not depend on reading the run to its
    // end.
    EXPECT_TRUE(ParseCapacitance("100nF " + digits, value));
    EXPECT_EQ(value, "100nF");
    EXPECT_EQ(GetComponentKind(letters + " C12"), -1);  // beyond the part that is looked at
    EXPECT_EQ(GetComponentKind("C12 " + letters), 0);
    EXPECT_EQ(GetComponentKindStrict(digits), -1);
    // Drops the "100nF" of the hit above, so that the two misses start from an empty value.
    value.clear();
    EXPECT_FALSE(ParseResistance(digits + "x", false, value));
    EXPECT_FALSE(ParseTolerance(letters, value));
}

// The kind decides which parts are read. With kComponentNone the same capacitor text yields its
// case size but no value, voltage or tolerance.
TEST(ComponentParseTest, DescribeByTextReadsThePartsOfItsKind) {
    struct Case {
        ComponentKind kind;
        const char* text;
        const char* caseSize;
        const char* value;
        const char* voltage;
        const char* tolerance;
    };
    // Stands in for a package table: the first size in list order that occurs in the text wins, so
    // "0603" goes before "0402" wherever they stand.
    const auto findSize = [](const std::string& text, std::string& name) {
        // Has to come first, because the loop takes a size only while the name is empty; an old
        // name would block both and be reported as found.
        name.clear();
        for (const char* size : {"0603", "0402"})
            if (name.empty() && text.find(size) != std::string::npos) name = size;
        return !name.empty();
    };
    const Case cases[] = {
        {kComponentCapacitor, "CAP 100nF 50V 10% 0603", "0603", "100nF", "50V", "10%"},
        {kComponentResistor, "RES 4K7 1% 0603", "0603", "4K7", "", "1%"},
        {kComponentInductor, "IND 4.7uH 20%", "", "4.7uH", "", "20%"},
        {kComponentNone, "CAP 100nF 50V 10% 0603", "0603", "", "", ""},
        // Fields separated by commas, as EDA descriptions often are.
        {kComponentCapacitor, "0402,47PF,50V,C0G/NP0,5%", "0402", "47PF", "50V", "5%"},
        {kComponentResistor, "0603,10K,1%,1/10W", "0603", "10K", "", "1%"},
    };
    for (const Case& c : cases) {
        // A non-empty start, so that the inductor row, which has no size, shows the old size being
        // replaced by an empty one.
        std::string caseSize = "old";
        std::string value;
        std::string voltage;
        std::string tolerance;
        DescribeByText(c.kind, caseSize, value, voltage, tolerance, c.text, findSize);
        EXPECT_EQ(caseSize, c.caseSize) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(voltage, c.voltage) << c.text;
        EXPECT_EQ(tolerance, c.tolerance) << c.text;
    }
    std::string caseSize = "old";
    std::string value = "v";
    std::string voltage;
    std::string tolerance;
    // An empty text changes nothing, not even the case size, although the finder is passed.
    DescribeByText(kComponentCapacitor, caseSize, value, voltage, tolerance, "", findSize);
    EXPECT_EQ(caseSize, "old");
    EXPECT_EQ(value, "v");
    // Goes on with the strings of the call above: "v" is replaced by the new value and "old" is
    // cleared.
    DescribeByText(kComponentCapacitor, caseSize, value, voltage, tolerance, "100nF 0603");
    EXPECT_EQ(caseSize, "");  // no package table: no case size
    EXPECT_EQ(value, "100nF");
}

}  // namespace

namespace {

// A facet made with the default reference count belongs to the locale it is installed in, so the
// plain new in the test below needs no delete.
struct TurkishLikeCtype : std::ctype<char> {
    char do_tolower(char c) const override { return c == 'I' ? c : std::ctype<char>::do_tolower(c); }
    // The range form needs its own override: the base class version would not go through the
    // single character one and would still fold "I".
    const char* do_tolower(char* first, const char* last) const override {
        for (; first != last; ++first) *first = do_tolower(*first);
        return last;
    }
};

TEST(ComponentParseTest, CompiledPatternsFailSafeAndFoldAsciiInAnyLocale) {
    // The group and the bracket are both left open. Compiling must not throw but give a pattern
    // that matches nothing, so one bad expression does not end the run.
    const std::regex broken = CompileBomPattern("([0-9", true);
    std::string match = "kept";
    EXPECT_FALSE(SearchBomPattern(broken, "100nF", match));
    EXPECT_EQ(match, "kept");
    EXPECT_FALSE(MatchWholeBomPattern(broken, "100nF"));
    // Case-insensitive patterns fold the ASCII letters whatever the locale.
    const std::regex unit = CompileBomPattern("ohm", true);
    EXPECT_TRUE(SearchBomPattern(unit, "10 OHM", match));
    // The match is the piece of the text in its own case, not the spelling of the pattern.
    EXPECT_EQ(match, "OHM");
    // A C++ global locale whose case folding leaves "I" alone, as a Turkish
    // one does (its lower "i" is dotless): the standard regular expressions
    // would fold by it.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TurkishLikeCtype));
    std::string found;
    // Compiled inside the call on purpose: a standard regex takes the global locale when it is
    // built, so a pattern made before the switch would not test the folding.
    EXPECT_TRUE(SearchBomPattern(CompileBomPattern("inductor", true), "POWER INDUCTOR", found));
    EXPECT_EQ(found, "INDUCTOR");
    // The global locale belongs to the whole process; left in place, it would change the tests
    // that run afterwards.
    std::locale::global(saved);
}

}  // namespace
