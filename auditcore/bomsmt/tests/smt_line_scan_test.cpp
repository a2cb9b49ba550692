#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtInquire.h"
#include "auditcore/bomsmt/SmtLineScan.h"

namespace {

using Groups = std::vector<std::string>;
using Matcher = std::function<bool(const std::string&, Groups&)>;

// The line patterns as regular expressions: the scanners must find what a
// search of these finds (on short lines, where the library's matcher is
// safe to run).
const char* const kQuoted = "([0-9]+),\"(.*)\",\"(.*)\",\"(.*)\",\"(.*)\",(.*),\"(.*)\"";
const char* const kSymbol =
    "([a-zA-Z0-9]+)\\s{1}(.*)\\s{1}([-]*[0-9]*\\.[0-9]*)\\s+([-]*[0-9]*\\.[0-9]*)\\s+([-]*[0-9]*\\.[0-9]*)\\s+<(.*)>.*";
const char* const kPosition = "([a-zA-Z0-9]+)\\s{1}(.*)(\\(.*\\))\\s+([a-zA-Z0-9]+).*";
const char* const kValue = "^(-?[0-9.]+)(mm|mil|)";

std::regex Compile(const char* pattern) {
    std::regex re;
    re.imbue(std::locale::classic());
    re.assign(pattern, std::regex::ECMAScript);
    return re;
}

bool RegexGroups(const std::regex& re, const std::string& line, Groups& groups) {
    std::smatch m;
    if (!std::regex_search(line, m, re)) return false;
    groups.clear();
    for (std::size_t i = 1; i < m.size(); ++i) groups.push_back(m[i].str());
    return true;
}

bool ValueGroups(const std::string& text, Groups& groups) {
    std::string number, suffix;
    if (!smt_line::MatchLeadingValue(text, number, suffix)) return false;
    groups = {number, suffix};
    return true;
}

struct Pattern {
    const char* name;
    const char* regex;
    Matcher scan;
    const char* alphabet;  // of the random changes to the seed
    const char* seed;      // a matching line
};

const Pattern kPatterns[] = {
    {"quoted", kQuoted, smt_line::MatchQuoted, "01,,\"\"\"a\r", "1,\"a\",\"b\",\"c\",\"d\",e,\"f\""},
    {"symbol", kSymbol, smt_line::MatchSymbol, "a1 \t.-<>>\rx", "r1 a b 1.5 -2. .3 <t>"},
    {"position", kPosition, smt_line::MatchPosition, "a1  ()()\rx", "r1 a b (1 2) c"},
    {"value", kValue, ValueGroups, "-1.mil\n", "-1.5mm"},
};

struct Case {
    int pattern;  // index into kPatterns
    std::string line;
    bool found;
    Groups groups;
};

}  // namespace

// The forms each pattern takes and refuses, with the groups it gives.
TEST(SmtLineScan, AcceptedAndRefusedLines) {
    const Case cases[] = {
        {0, "1,\"0603\",\"1\",\"2\",\"0\",t,\"r1\"", true, {"1", "0603", "1", "2", "0", "t", "r1"}},
        {0, "x 12,\"\",\"\",\"\",\"\",,\"\" tail", true, {"12", "", "", "", "", "", ""}},
        // Greedy groups: the delimiters fall as late as the rest allows.
        {0, "1,\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",g,\"h\"\"", true, {"1", "a\",\"b\",\"c", "d", "e", "f", "g", "h\""}},
        {0, "1,\"a\",\"b\",\"c\",\"d\",e,\"f\"\r", true, {"1", "a", "b", "c", "d", "e", "f"}},
        // A carriage return inside ends what "." crosses: the match lies after it.
        {0, "1,\"a\",\"b\r2,\"a\",\"b\",\"c\",\"d\",e,\"f\"", true, {"2", "a", "b", "c", "d", "e", "f"}},
        {0, "1,\"a\",\"b\",\"c\",\"d\",e\"f\"", false, {}},
        {0, "r1,\"a\",\"b\",\"c\",\"d\",e", false, {}},
        {0, "", false, {}},
        {1, "r1 10-000 res 0603 1.5 2.5 90.0 <top>", true, {"r1", "10-000 res 0603", "1.5", "2.5", "90.0", "top"}},
        {1, "u1 x so8 -3.25 4.0 .0 <bottom> more>x", true, {"u1", "x so8", "-3.25", "4.0", ".0", "bottom> more"}},
        {1, "c1  --1. 2.\t\t3. <>", true, {"c1", "", "--1.", "2.", "3.", ""}},
        // The blank before the numbers may be a carriage return; the text
        // between "<" and ">" may not hold one.
        {1, "r1 a\r1.0 2.0 3.0 <t>", true, {"r1", "a", "1.0", "2.0", "3.0", "t"}},
        {1, "r1 a 1.0 2.0 3.0 <t\r>", false, {}},
        {1, "r1 a 1.0 2.0 3.0 t", false, {}},
        {1, "r1 a 1.0 2 3.0 <t>", false, {}},
        {2, "r1 10k r0603 (1200 800) 90", true, {"r1", "10k r0603 ", "(1200 800)", "90"}},
        {2, "part value package position (mil) rotation", true, {"part", "value package position ", "(mil)", "rotation"}},
        {2, "r1 (a) (b) c (d) e", true, {"r1", "(a) (b) c ", "(d)", "e"}},
        {2, "r1 (a) x(b)\t\r y", true, {"r1", "(a) x", "(b)", "y"}},
        {2, "r1 (a)x", false, {}},
        {2, "r1 (a) -", false, {}},
        {3, "-12.5mm", true, {"-12.5", "mm"}},
        {3, "3mil", true, {"3", "mil"}},
        {3, "3.m", true, {"3.", ""}},
        {3, "-", false, {}},
        {3, " 3", false, {}},
    };
    std::vector<std::regex> compiled;
    for (const Pattern& p : kPatterns) compiled.push_back(Compile(p.regex));
    for (const Case& c : cases) {
        const Pattern& p = kPatterns[c.pattern];
        Groups scanned, matched;
        const bool found = p.scan(c.line, scanned);
        EXPECT_EQ(found, c.found) << p.name << ": " << c.line;
        if (found && c.found) {
            EXPECT_EQ(scanned, c.groups) << p.name << ": " << c.line;
        }
        // The table itself is what the regular expression gives.
        EXPECT_EQ(RegexGroups(compiled[c.pattern], c.line, matched), c.found) << p.name << ": " << c.line;
        if (c.found) {
            EXPECT_EQ(matched, c.groups) << p.name << ": " << c.line;
        }
    }
}

// Random changes of a matching line (bytes of the pattern's own kinds put
// in, taken out or replaced): the scanners agree with the regular
// expressions on whether and where each one matches.
TEST(SmtLineScan, AgreesWithThePatternsOnChangedLines) {
    std::mt19937 random(119);
    for (const Pattern& p : kPatterns) {
        const std::regex re = Compile(p.regex);
        const std::string alphabet = p.alphabet;
        constexpr int kLines = 2000;
        int found = 0;
        for (int i = 0; i < kLines; ++i) {
            std::string line = p.seed;
            for (int changes = static_cast<int>(random() % 6); changes > 0; --changes) {
                const std::size_t at = random() % (line.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                case 0: line.insert(at, 1, c); break;
                case 1: if (at < line.size()) line.erase(at, 1); break;
                default: if (at < line.size()) line[at] = c; break;
                }
            }
            Groups scanned, matched;
            const bool byRegex = RegexGroups(re, line, matched);
            ASSERT_EQ(p.scan(line, scanned), byRegex) << p.name << ": [" << line << "]";
            if (byRegex) {
                ASSERT_EQ(scanned, matched) << p.name << ": [" << line << "]";
            }
            found += byRegex;
        }
        // Both outcomes are well represented.
        EXPECT_GT(found, kLines / 10) << p.name;
        EXPECT_LT(found, kLines - kLines / 10) << p.name;
    }
}

// Lines at the readers' bound, with long groups: found, whole, without
// recursion (the library's matcher overflowed an 8 MiB stack on these under
// AddressSanitizer).
TEST(SmtLineScan, LinesAtTheBound) {
    constexpr std::size_t bound = SmtInquire::kSmtLineLimit;
    const auto filled = [](const std::string& head, const std::string& tail, char fill) {
        return head + std::string(bound - head.size() - tail.size(), fill) + tail;
    };
    Groups groups;
    const std::string head = "1,\"0603\",\"1\",\"2\",\"0\",t,\"";
    ASSERT_TRUE(smt_line::MatchQuoted(filled(head, "\"", 'q'), groups));
    EXPECT_EQ(groups[6].size(), bound - head.size() - 1);

    const std::string symbol = filled("r1 ", " 1.5 2.5 90.0 <top>", 'w');
    ASSERT_TRUE(smt_line::MatchSymbol(symbol, groups));
    EXPECT_EQ(groups[1].size(), bound - 22);
    EXPECT_EQ(groups[5], "top");

    const std::string position = filled("r1 ", "(1200 800) 90", ' ');
    ASSERT_TRUE(smt_line::MatchPosition(position, groups));
    EXPECT_EQ(groups[2], "(1200 800)");

    std::string number, suffix;
    ASSERT_TRUE(smt_line::MatchLeadingValue(filled("-", "mm", '7'), number, suffix));
    EXPECT_EQ(number.size(), bound - 2);
    EXPECT_EQ(suffix, "mm");

    // A place to start at every few bytes, and no match: still one pass.
    std::string crowded;
    while (crowded.size() + 3 < bound) crowded += "1,\"";
    EXPECT_FALSE(smt_line::MatchQuoted(crowded, groups));
    std::string blanks;
    while (blanks.size() + 12 < bound) blanks += "a 1. 2. 3. <";
    EXPECT_FALSE(smt_line::MatchSymbol(blanks, groups));
}
