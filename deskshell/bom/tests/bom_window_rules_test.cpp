// The widget-free rules of the BOM analysis window.
#include <gtest/gtest.h>

#include <cstring>

#include "deskshell/bom/BomWindowRules.h"

using namespace bomwindow;

// The match ignores case and may sit anywhere in the name, but the letters must stand together: "B
// O M" falls back to index 0. An empty list gives -1, which a caller must not use as an index.
TEST(BomSheetChoice, FirstNameHoldingBomElseTheFirst)
{
    EXPECT_EQ(ChooseBomSheet({L"Sheet1", L"My BOM", L"bom2"}), 1);
    EXPECT_EQ(ChooseBomSheet({L"Sheet1", L"Parts", L"Notes"}), 0);
    EXPECT_EQ(ChooseBomSheet({L"\u7269\u6599", L"xBoMx"}), 1);
    EXPECT_EQ(ChooseBomSheet({L"B O M", L"Bo"}), 0);
    EXPECT_EQ(ChooseBomSheet({}), -1);
}

// An unknown step keeps the window text of its stage and empties only the tip, as 0/5 shows; an
// unknown stage empties both. EXPECT_STREQ tells a null pointer from "", so the texts must be real
// empty strings.
TEST(BomProgressTexts, StageAndStepTable)
{
    struct Case {
        int stage, step;
        const char* winText;
        const char* tips;
    };
    const Case cases[] = {
        {0, 0, "File Load", "File parse"}, {0, 1, "File Load", "Header identification"}, {0, 5, "File Load", ""},
        {1, 0, "File Check", "File Check"}, {1, 2, "File Check", ""},          {2, 0, "", ""},
        {-1, 1, "", ""},
    };
    for (const Case& c : cases) {
        const ProgressTexts texts = ProgressTextsOf(c.stage, c.step);
        EXPECT_STREQ(texts.winText, c.winText) << c.stage << "/" << c.step;
        EXPECT_STREQ(texts.tips, c.tips) << c.stage << "/" << c.step;
    }
}

// The selection is given as first row, last row, first column, last column. Indexes come back in
// descending order, so that removing one does not shift those still to be removed.
TEST(BomSelectionPlan, WholeRowsWholeColumnsOrABlock)
{
    // A table of 6 rows and 7 columns (4 file columns and 3 result columns).
    SelectionPlan rows = PlanSelection({2, 4, 0, 6}, 6, 7);
    EXPECT_EQ(rows.rows, (std::vector<int>{4, 3, 2}));
    EXPECT_TRUE(rows.columns.empty());
    EXPECT_FALSE(rows.cellBlock);

    SelectionPlan columns = PlanSelection({0, 5, 1, 2}, 6, 7);
    EXPECT_EQ(columns.columns, (std::vector<int>{2, 1}));
    EXPECT_TRUE(columns.rows.empty());

    SelectionPlan block = PlanSelection({1, 2, 1, 2}, 6, 7);
    EXPECT_TRUE(block.cellBlock);
    EXPECT_TRUE(block.rows.empty() && block.columns.empty());

    // Everything selected counts as whole rows.
    EXPECT_EQ(PlanSelection({0, 1, 0, 6}, 2, 7).rows, (std::vector<int>{1, 0}));
}

TEST(BomDetailLines, NonEmptyLinesJoined)
{
    EXPECT_EQ(JoinDetailLines({"R1[2,5]", "", "C3[4]"}), "R1[2,5]\nC3[4]");
    EXPECT_EQ(JoinDetailLines({"", ""}), "");
    EXPECT_EQ(JoinDetailLines({}), "");
}

// The last row is top + max(shown, 30) + 20 - 1, cut at the end of the table: 100 + 30 + 20 - 1 =
// 149 for the scrolled case. The first is top - 20, but at least 0. With no rows, last is -1 and a
// loop from first to last does not run. In the huge view 3 + 2147483647 would overflow an int, so
// the sum must be bounded.
TEST(BomCellRowBand, RowsInViewWithAMarginAndAFirstScreenAtLeast)
{
    static_assert(kCellMarginRows == 20 && kMinimumShownRows == 30, "the cases below assume these");
    struct Case {
        const char* name;
        int top, shown, rowCount;
        int first, last;
    };
    const Case cases[] = {
        {"no rows", 0, 0, 0, 0, -1},
        {"view not laid out", 0, 0, 3000, 0, 49},
        {"a small view counts as 30 rows", 0, 18, 3000, 0, 49},
        {"scrolled: margin above and below", 100, 18, 3000, 80, 149},
        {"a tall view", 100, 60, 3000, 80, 179},
        {"at the end", 2990, 10, 3000, 2970, 2999},
        {"every row fits", 0, 10, 10, 0, 9},
        {"top past the end", 40, 5, 10, 0, 9},
        {"no top row", -1, 0, 10, 0, 9},
        {"huge view", 3, 2147483647, 10, 0, 9},
    };
    for (const Case& c : cases) {
        const RowBand band = CellRowBand(c.top, c.shown, c.rowCount);
        EXPECT_EQ(band.first, c.first) << c.name;
        EXPECT_EQ(band.last, c.last) << c.name;
    }
}
