/*
 * Follows a designator cell from its raw text to a list of single names, and on to the checks
 * built on that list: the count against the quantity and the search for names repeated across
 * rows. The repeat search stores each expanded list in its row and reuses it, so the order of
 * calls and the state of the rows matter to the results. Fixed tables pin the rules down, and a
 * slow direct search over random sheets then has to agree with the real one in its messages and in
 * the lists it leaves behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/DesignatorList.h"

namespace {

using Items = std::vector<std::string>;

Items Expanded(const std::string& text) {
    // The old item shows that the output is replaced, not appended to.
    Items out{"stale"};
    ExpandDesignators(text, out);
    return out;
}

// Sets the text alone; the list of designators stays empty, which is what makes the repeat search
// expand the text.
STUBOMINFO RowOf(const std::string& designatorText) {
    STUBOMINFO row;
    row.designatorText = designatorText;
    return row;
}

// Blanks, tabs and line ends around the text are ignored, but one inside makes it fail. A bare
// number is valid with an empty prefix, and leading zeros are lost: "U001" gives "U" and 1.
TEST(DesignatorTest, ParseDesignator) {
    struct Case {
        const char* text;
        int result;
        const char* prefix;
        int number;
    };
    const Case cases[] = {
        {"R12", 0, "R", 12},        {" C3 ", 0, "C", 3},       {"\tU001\r\n", 0, "U", 1},
        {"45", 0, "", 45},          {"R", -1, "old", 7},       {"R1A", -1, "old", 7},
        {"R 1", -1, "old", 7},      {"", -1, "old", 7},        {"Ｒ1", -1, "old", 7},
        {"电阻1", -1, "old", 7},    {"R2147483647", 0, "R", INT_MAX},
        {"R2147483648", -1, "old", 7},                         // beyond int: no number at all
        {"R99999999999999999999999", -1, "old", 7},
    };
    for (const Case& c : cases) {
        // Values no good row produces, so a failed parse that wrote to either output would show.
        std::string prefix = "old";
        int number = 7;
        EXPECT_EQ(ParseDesignator(c.text, prefix, number), c.result) << c.text;
        EXPECT_EQ(prefix, c.prefix) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

// One kind of separator splits a cell, and the others stay inside the items. A comma goes before a
// semicolon or a blank, and a blank before a slash: "R1 R2/R3" gives "R1" and "R2/R3". Empty items
// at the end are dropped.
TEST(DesignatorTest, SplittingAndBlankItems) {
    EXPECT_EQ(SplitDesignators("R1,R2;R3"), (Items{"R1", "R2;R3"}));
    EXPECT_EQ(SplitDesignators("C1;C2"), (Items{"C1", "C2"}));
    EXPECT_EQ(SplitDesignators("U1 U2"), (Items{"U1", "U2"}));
    EXPECT_EQ(SplitDesignators("R1/R2"), (Items{"R1", "R2"}));
    EXPECT_EQ(SplitDesignators("R1 R2/R3"), (Items{"R1", "R2/R3"}));
    EXPECT_EQ(SplitDesignators("R1, R2,,"), (Items{"R1", " R2"}));  // inner blanks stay
    EXPECT_EQ(SplitDesignators("R7"), (Items{"R7"}));
    // Nothing to split gives an empty list, not a list with one blank item.
    EXPECT_EQ(SplitDesignators(""), Items{});
    EXPECT_EQ(SplitDesignators("\t"), Items{});
    // Items made up of blanks go; the others keep their own blanks, so " R2 " is not trimmed.
    Items items{"R1", " ", "", "\r\n", " R2 "};
    RemoveBlankItems(items);
    EXPECT_EQ(items, (Items{"R1", " R2 "}));
}

// A range needs a prefix on at least one side, the same prefix if both have one, and a start below
// its end. "1-R3" borrows the R and gives R1 to R3, while "R4-R1", "R1-C4" and "1-4" stay as
// written. Bare numbers take the first prefix of the list, not the nearest: "R1,2,C3,4" ends in
// R4.
TEST(DesignatorTest, RangesAndPrefixes) {
    struct Case {
        const char* text;
        Items expected;
    };
    const Case cases[] = {
        {"R1-R4", {"R1", "R2", "R3", "R4"}},
        {"R1-4", {"R1", "R2", "R3", "R4"}},
        {"1-R3", {"R1", "R2", "R3"}},
        {"R4-R1", {"R4-R1"}},
        {"R3-R3", {"R3-R3"}},
        {"R1-C4", {"R1-C4"}},
        {"1-4", {"1-4"}},
        {"-", {"-"}},
        {"R1-", {"R1-"}},
        {"R08-R10", {"R8", "R9", "R10"}},
        {"R1 - R5", {"R1", "-", "R5"}},
        {"R1,R2;R3", {"R1", "R2;R3"}},
        {"C3,4,5", {"C3", "C4", "C5"}},
        {"R1,2,C3,4", {"R1", "R2", "C3", "R4"}},
        {"3,4,5", {"3", "4", "5"}},
        {"R1, R2", {"R1", " R2"}},  // not range-expanded: the blank stays
        {"R1-R2, R5", {"R1", "R2", "R5"}},
        {"  U1  ", {"U1"}},
        {"", {}},
        // Wider than the bound: stays as written instead of building
        // millions of designators.
        {"C1-C99999999", {"C1-C99999999"}},
        {"C1-C10000", {}},  // exactly at the bound: expanded (checked below)
    };
    for (const Case& c : cases) {
        // The empty expectation of this row is a placeholder. The text is wrapped in a string
        // because comparing two character pointers would compare addresses.
        if (std::string(c.text) == "C1-C10000") continue;
        EXPECT_EQ(Expanded(c.text), c.expected) << c.text;
    }
    // Both ends count, so 1 to 10000 is 10000 items; one more and the range stays text.
    const Items bound = Expanded("C1-C10000");
    ASSERT_EQ(bound.size(), 10000u);
    EXPECT_EQ(bound.front(), "C1");
    EXPECT_EQ(bound.back(), "C10000");
    EXPECT_EQ(Expanded("C1-C10001"), Items{"C1-C10001"});
    // The end is INT_MAX, where a counter stepping past it would overflow. The text must come back
    // unexpanded.
    EXPECT_EQ(Expanded("R1-R2147483647"), Items{"R1-R2147483647"});

    // The prefix may come from a later item: C2 at the end gives its C to 7 and 8, which also lose
    // their blanks. "x" has no number and stays.
    Items mixed{"x", "7", " 8 ", "C2"};
    EXPECT_TRUE(ApplyDesignatorPrefix(mixed));
    EXPECT_EQ(mixed, (Items{"x", "C7", "C8", "C2"}));
    // The answer is false both when there is no prefix to give and, below, when no item lacks one.
    Items none{"1", "2"};
    EXPECT_FALSE(ApplyDesignatorPrefix(none));
    Items unchanged{"R1", "R2"};
    EXPECT_FALSE(ApplyDesignatorPrefix(unchanged));
    // Called directly, the range step trims its items even where nothing expands: "x " becomes
    // "x".
    EXPECT_EQ(ExpandDesignatorRanges("-", {" R1-R2 ", "x "}), (Items{"R1", "R2", "x"}));
}

// Returns the number of designators and reports "(quantity,count)" when the two differ. A quantity
// of -1 gives 0 and no message, even with two designators in the cell. Text that is no designator
// counts 0 against a quantity of 0 and 1 against 1, whereas "R1" against 0 is reported.
TEST(DesignatorTest, DosageCountsDesignators) {
    struct Case {
        int quantity;
        const char* text;
        int count;
        const char* message;
    };
    const Case cases[] = {
        {3, "R1-R4", 4, "(3,4)"},
        {4, "R1-R4", 4, ""},
        {5, "R1 - R4", 4, "(5,4)"},   // the padded dash is joined first
        {5, "R1,R2, ,R3", 3, "(5,3)"},
        {2, "C3,4", 2, ""},           // no prefix needed to count
        {0, "", 0, ""},
        {-1, "R1,R2", 0, ""},
        {0, "见附件", 0, ""},
        {1, "见附件", 1, ""},
        {0, "R1", 1, "(0,1)"},
    };
    for (const Case& c : cases) {
        // Rows with an empty expectation show that agreement clears an old message.
        std::string message = "stale";
        EXPECT_EQ(CheckDosage(c.quantity, message, c.text), c.count) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(DesignatorTest, ContainsAndJoin) {
    // The last argument says that the list is the designator's own row, where one occurrence is
    // the designator itself and a second is needed for a hit. Blanks around the names are ignored,
    // but case counts.
    EXPECT_TRUE(ContainsDesignator(" R1", {"R2", "R1 "}, false));
    EXPECT_FALSE(ContainsDesignator("R1", {"R2", "R1"}, true));
    EXPECT_TRUE(ContainsDesignator("R1", {"R1", "R2", "\tR1"}, true));
    EXPECT_FALSE(ContainsDesignator("r1", {"R1"}, false));
    // An empty designator matches nothing, not even an empty item.
    EXPECT_FALSE(ContainsDesignator("", {""}, false));
    EXPECT_FALSE(ContainsDesignator("R1", {}, false));

    // Empty parts keep their separator, hence the two blanks before 0603.
    EXPECT_EQ(JoinStrings(" ", {"100nF", "50V", "", "0603"}), "100nF 50V  0603");
    EXPECT_EQ(JoinStrings(" ", {"", "50V"}), "  50V");
    EXPECT_EQ(JoinStrings(",", {}), "");
    EXPECT_EQ(JoinStrings(",", {"a"}), "a");
}

// An entry is a name with the rows that repeat it, and entries are joined by colons. The row being
// asked about appears only if it holds the name twice: "R1,R1" in row 2 and R1 in row 5 give
// "R1[2,5]", while a single R1 in row 2 gives "R1[5]".
TEST(DesignatorTest, RepeatedDesignatorsAcrossRows) {
    struct Case {
        std::vector<const char*> rows;
        // Counts from 0, whereas the row numbers in the message count from 1.
        int rowIndex;
        const char* message;
    };
    const Case cases[] = {
        {{"R9", "R1,R1", "R3"}, 1, "R1[2]"},
        {{"R9", "R1,R1", "R3", "R4", "R1"}, 1, "R1[2,5]"},
        {{"R9", "R1", "R3", "R4", "R1"}, 1, "R1[5]"},
        {{"R5", "x", "R5", "C2", "x", "x", "R5", "x"}, 0, "R5[3,7]"},
        {{"R5,C2", "x", "R5", "C2", "x", "x", "R5", "x"}, 0, "R5[3,7]:C2[4]"},
        {{"x", "x", "R5", "C2", "x", "x", "R5", "x"}, 2, "R5[7]"},
        {{"R1-R3", "R2"}, 0, "R2[2]"},
        {{"R1", "R2"}, 0, ""},
        {{"R1,R1,R1"}, 0, "R1[1]"},
        // The same cleaned designator twice in the text: one entry.
        {{"R1, R1", "R1"}, 0, "R1[1,2]"},
        // An entry that an earlier entry holds as its text is not added:
        // R1[2] stands inside AR1[2].
        {{"AR1,R1", "AR1,R1"}, 0, "AR1[2]"},
    };
    for (const Case& c : cases) {
        std::vector<STUBOMINFO> rows;
        for (const char* text : c.rows) rows.push_back(RowOf(text));
        std::string message = "stale";
        FindRepeatedDesignators(rows, c.rowIndex, c.rows[static_cast<std::size_t>(c.rowIndex)], message);
        EXPECT_EQ(message, c.message) << c.rows[static_cast<std::size_t>(c.rowIndex)];
    }
    // Every row's list is filled on the way, and kept.
    std::vector<STUBOMINFO> rows{RowOf("R1-R2"), RowOf("C1, C2")};
    std::string message;
    FindRepeatedDesignators(rows, 0, "R1-R2", message);
    EXPECT_EQ(rows[0].designators, (Items{"R1", "R2"}));
    EXPECT_EQ(rows[1].designators, (Items{"C1", " C2"}));
    // The text of this row still says C1 and C2, so the hit on R2 can come only from the stored
    // list.
    rows[1].designators = {"R2"};  // a filled list is used as it stands
    FindRepeatedDesignators(rows, 0, "R1-R2", message);
    EXPECT_EQ(message, "R2[2]");
    // Without a text there is nothing to look for, and the message of the call before is cleared.
    FindRepeatedDesignators(rows, 0, "", message);
    EXPECT_EQ(message, "");
}

// The repeat search as the row check describes it, one ContainsDesignator
// question per designator and row, to hold the indexed search against.
std::string DirectRepeatSearch(std::vector<STUBOMINFO>& rows, int rowIndex, const std::string& text) {
    std::string message;
    if (text.empty()) return message;
    Items wanted;
    ExpandDesignators(text, wanted);
    for (const std::string& d : wanted) {
        std::string list;
        for (std::size_t g = 0; g < rows.size(); ++g) {
            // Fills the list in the caller's row just as the real search does, so that the lists
            // can be compared afterwards.
            if (rows[g].designators.empty()) ExpandDesignators(rows[g].designatorText, rows[g].designators);
            if (!ContainsDesignator(d, rows[g].designators, static_cast<int>(g) == rowIndex)) continue;
            if (!list.empty()) list += ",";
            list += std::to_string(g + 1);
        }
        if (list.empty()) continue;
        // Cleaned only after the search, so "R1" and " R1" from one cell build the same entry, and
        // the second is skipped below.
        std::string cleaned = d;
        CleanCellStr(cleaned);
        const std::string entry = cleaned + "[" + list + "]";
        // A search within the whole message, not entry by entry: with "AR1[2]" already there,
        // "R1[2]" counts as present. An exact comparison would disagree with the table above.
        if (message.find(entry) != std::string::npos) continue;
        if (!message.empty()) message += ":";
        message += entry;
    }
    return message;
}

// The small pool, five prefixes and the numbers 0 to 11, makes repeats frequent. The empty prefix
// gives bare numbers, "r" tests case, "AR" holds "R" as its tail, and the dashes build ranges,
// some of them descending. No parts at all leaves an empty or blank cell.
std::string RandomDesignatorCell(std::mt19937& rng) {
    static const char* const kPrefixes[] = {"R", "C", "", "AR", "r"};
    static const char* const kJoins[] = {",", ";", " ", "/", ", ", " , ", "-", " - ", "\t,", ",\r\n"};
    std::uniform_int_distribution<int> pick(0, 1000);
    std::string cell;
    const int parts = pick(rng) % 5;
    for (int i = 0; i < parts; ++i) {
        if (i > 0) cell += kJoins[pick(rng) % 10];
        if (pick(rng) % 7 == 0) cell += " ";
        cell += kPrefixes[pick(rng) % 5];
        cell += std::to_string(pick(rng) % 12);
    }
    if (pick(rng) % 9 == 0) cell += " ";
    return cell;
}

TEST(DesignatorTest, IndexedRepeatSearchEqualsTheDirectSearch) {
    // A fixed seed repeats the same sheets on every run. The distribution used for the cells is
    // not fixed by the standard, so another library may build others.
    std::mt19937 rng(20240613);
    for (int sheet = 0; sheet < 200; ++sheet) {
        std::vector<STUBOMINFO> rows;
        const int count = 1 + static_cast<int>(rng() % 25);
        for (int i = 0; i < count; ++i) rows.push_back(RowOf(RandomDesignatorCell(rng)));
        // Copied before the first search, so that both sides start with empty lists and fill their
        // own.
        std::vector<STUBOMINFO> direct = rows;
        for (int i = 0; i < count; ++i) {
            std::string message;
            // The rows keep their lists from one call to the next, so later rows test the reuse of
            // stored lists as well as the expansion.
            FindRepeatedDesignators(rows, i, rows[static_cast<std::size_t>(i)].designatorText, message);
            const std::string expected =
                DirectRepeatSearch(direct, i, direct[static_cast<std::size_t>(i)].designatorText);
            ASSERT_EQ(message, expected) << "sheet " << sheet << " row " << i << " '"
                                         << rows[static_cast<std::size_t>(i)].designatorText << "'";
        }
        // Equal messages could still hide different lists, so what each search left in the rows is
        // compared too.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(rows[static_cast<std::size_t>(i)].designators, direct[static_cast<std::size_t>(i)].designators);
    }
}

}  // namespace
