/*
 * Checks the catalogue that ties BOM column kinds to sheet columns. Each entry holds a code, a
 * display name, an export name and the assigned column, with -1 for none. The tests fill a
 * catalogue through SetBomTitle, assign columns by code or by name, and then read the state back
 * through the lookups and heading lists. The rule behind most of them is that assigning a column
 * takes it away from its previous holder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/bomsmt/NewBomColManagement.h"

namespace {

// The twelve entries the BOM window supplies, with display names that
// differ from the export names as a translation would.
std::vector<STUCOLNAME> BomCatalogEntries() {
    const char* const english[] = {"Value",        "Description 1", "Description 2", "Footprint",
                                   "Quantity",     "Designator",    "Partnumber 1",  "Partnumber 2",
                                   "Material Type", "Manufacturer", "Item"};
    std::vector<STUCOLNAME> entries;
    for (int code = 0; code <= 10; ++code)
        entries.push_back(STUCOLNAME{-1, code, std::string("~") + english[code], english[code]});
    entries.push_back(STUCOLNAME{-1, kBomColBlank, "~BLANK", ""});
    return entries;
}

NewBomColManagement FreshCatalog() {
    NewBomColManagement catalog;
    catalog.SetBomTitle(BomCatalogEntries());
    return catalog;
}

// Lists the columns of codes 0 to 10 in code order; the blank entry with its code 100 is left out.
std::vector<int> ColumnsOf(const NewBomColManagement& catalog) {
    std::vector<int> cols;
    for (int code = 0; code <= 10; ++code) cols.push_back(catalog.GetColStateByCode(code));
    return cols;
}

// Column letters count from 1 and have no zero digit: 26 is Z, 27 starts again as AA, and 702 = 26
// * 26 + 26 is ZZ, the last title of two letters. Zero and negative numbers give an empty text.
TEST(BomColumnCatalogTest, ColumnLetters) {
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"}, {52, "AZ"},
                                                 {702, "ZZ"}, {703, "AAA"}, {0, ""},   {-5, ""}};
    for (const auto& c : cases) EXPECT_EQ(NewBomColManagement::ConvertToTitle(c.first), c.second) << c.first;
    // The stale element shows that the list is replaced, not appended to.
    std::vector<std::string> letters{"stale"};
    NewBomColManagement::GetExcelColTitle(letters, 3);
    EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "C"}));
    NewBomColManagement::GetExcelColTitle(letters, 0);
    EXPECT_TRUE(letters.empty());
}

TEST(BomColumnCatalogTest, LookupsByCodeNameAndColumn) {
    NewBomColManagement catalog = FreshCatalog();
    EXPECT_EQ(catalog.GetTitleCount(), 12);
    // The state lookups keep two cases apart: -2 for an entry that doesn't exist and -1 for one
    // without a column. GetColByName answers -1 for both.
    EXPECT_EQ(catalog.GetColStateByCode(42), -2);
    EXPECT_EQ(catalog.GetColStateByCode(4), -1);
    EXPECT_EQ(catalog.GetColState("~Quantity"), -1);
    EXPECT_EQ(catalog.GetColState("Quantity"), -2);  // the export name is no display name
    EXPECT_EQ(catalog.GetColByName("nothing"), -1);
    EXPECT_EQ(catalog.GetColByName(""), -1);
    EXPECT_EQ(catalog.GetCodeByName("~Designator"), 5);
    EXPECT_EQ(catalog.GetCodeByName(""), -1);
    EXPECT_EQ(catalog.GetNameByCode(3), "~Footprint");
    EXPECT_EQ(catalog.GetExportNameByCode(3), "Footprint");
    EXPECT_EQ(catalog.GetNameByCode(-1), "");
    EXPECT_EQ(catalog.GetExportNameByCode(100), "");
    EXPECT_TRUE(catalog.IsTitle("~Item"));
    EXPECT_TRUE(catalog.IsExcelTile("~BLANK"));
    EXPECT_FALSE(catalog.IsTitle("~item"));  // exact comparison

    catalog.SetColStateByCode(5, 2);
    EXPECT_EQ(catalog.GetNameByCol(2), "~Designator");
    EXPECT_EQ(catalog.GetExportNameByCol(2), "Designator");
    EXPECT_EQ(catalog.GetColByName("~Designator"), 2);
    // Unassigned entries store -1 themselves, so a plain comparison would return the first of them
    // here.
    EXPECT_EQ(catalog.GetNameByCol(-1), "");  // -1 is "no column", never a column
    EXPECT_EQ(catalog.GetNameByCol(7), "");
}

TEST(BomColumnCatalogTest, AssigningReleasesTheFirstOtherHolder) {
    NewBomColManagement catalog = FreshCatalog();
    catalog.SetColStateByCode(0, 2);
    catalog.SetColStateByCode(5, 2);
    EXPECT_EQ(catalog.GetColStateByCode(0), -1);
    EXPECT_EQ(catalog.GetColStateByCode(5), 2);

    // By name, through the sheet's alias operation.
    catalog.SetColAlias(2, "~Footprint");
    EXPECT_EQ(catalog.GetColStateByCode(5), -1);
    EXPECT_EQ(catalog.GetColStateByCode(3), 2);
    // The kind that already holds the column keeps it.
    catalog.UpdataExcelCol("~Footprint", 2);
    EXPECT_EQ(catalog.GetColStateByCode(3), 2);
    // An unknown code only releases.
    catalog.SetColStateByCode(42, 2);
    // Code 42 has no entry to receive column 2, but the previous holder loses it all the same.
    EXPECT_EQ(catalog.GetColStateByCode(3), -1);
    // Column -1 unassigns the target and releases nothing that matters.
    catalog.SetColStateByCode(4, 6);
    catalog.SetColStateByCode(4, -1);
    EXPECT_EQ(catalog.GetColStateByCode(4), -1);

    // Only the first other holder is released when a list holds a column
    // twice (possible when the caller supplied it so).
    std::vector<STUCOLNAME> twice = BomCatalogEntries();
    // SetBomTitle takes the list as given, so codes 0 and 1 both hold column 1. Assigning it to
    // code 5 frees code 0 and leaves code 1, after which two entries still share the column.
    twice[0].col = 1;
    twice[1].col = 1;
    catalog.SetBomTitle(twice);
    catalog.SetColStateByCode(5, 1);
    EXPECT_EQ(catalog.GetColStateByCode(0), -1);
    EXPECT_EQ(catalog.GetColStateByCode(1), 1);
    EXPECT_EQ(catalog.GetColStateByCode(5), 1);

    catalog.ResetColState();
    EXPECT_EQ(ColumnsOf(catalog), std::vector<int>(11, -1));
}

// When column 3 is deleted, its holder becomes unassigned and each assignment to its right moves
// down by one (4 to 3, 9 to 8). Columns to the left, and the -1 of unassigned entries, must not
// move.
TEST(BomColumnCatalogTest, DeletedColumnMovesTheLaterOnes) {
    NewBomColManagement catalog = FreshCatalog();
    catalog.SetColStateByCode(0, 1);
    catalog.SetColStateByCode(3, 3);
    catalog.SetColStateByCode(4, 4);
    catalog.SetColStateByCode(5, 9);
    catalog.UpdataExcelTitle(3);
    EXPECT_EQ(catalog.GetColStateByCode(0), 1);
    EXPECT_EQ(catalog.GetColStateByCode(3), -1);
    EXPECT_EQ(catalog.GetColStateByCode(4), 3);
    EXPECT_EQ(catalog.GetColStateByCode(5), 8);
    EXPECT_EQ(catalog.GetColStateByCode(1), -1);  // unassigned stays unassigned
}

TEST(BomColumnCatalogTest, TitleDataByMode) {
    NewBomColManagement catalog = FreshCatalog();
    catalog.SetColStateByCode(5, 0);
    catalog.SetColStateByCode(kBomColBlank, 3);
    const auto codes = [&](int mode) {
        // Starts with one default entry, so leftovers from the caller would show up in the codes.
        std::vector<STUCOLNAME> out{STUCOLNAME{}};
        catalog.GetBomTitleData(out, mode);
        std::vector<int> result;
        for (const STUCOLNAME& t : out) result.push_back(t.code);
        return result;
    };
    // Mode 1 lists the assigned entries, the blank one included, and mode 2 the unassigned ones.
    // Mode 0 lists all but the blank entry, even though that has a column here, and an unknown
    // mode such as 7 acts like 0.
    EXPECT_EQ(codes(1), (std::vector<int>{5, 100}));
    EXPECT_EQ(codes(2), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(codes(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(codes(7), codes(0));
}

TEST(BomColumnCatalogTest, HeadingsAndUnsetColumns) {
    NewBomColManagement catalog = FreshCatalog();
    catalog.SetColStateByCode(5, 2);
    catalog.SetColStateByCode(0, 7);  // beyond the sheet: ignored
    std::vector<std::string> headings;
    catalog.GetNewBomTitle(headings, 5);
    // Assigned columns show their display name and the others their letter. Code 0 at column 7
    // lies outside the five columns and has no effect.
    EXPECT_EQ(headings, (std::vector<std::string>{"A", "B", "~Designator", "D", "E"}));
    catalog.GetExcelColName(headings, 3);
    EXPECT_EQ(headings, (std::vector<std::string>{"A", "B", "~Designator"}));

    std::vector<STUCOLNAME> titles;
    catalog.GetBomTitleData(titles, 0);
    std::vector<STUCOLNAME> unset{STUCOLNAME{}};
    // Returns an entry for each of the first four columns that no title holds. Column 2 belongs to
    // the designator, so 0, 1 and 3 remain, with their letters as names and -1 as code.
    catalog.GetNoSetExcelData(unset, titles, 4);
    // Must be an ASSERT: the loop below indexes two arrays of three elements by the size of this
    // list.
    ASSERT_EQ(unset.size(), 3u);
    const int cols[] = {0, 1, 3};
    const char* names[] = {"A", "B", "D"};
    for (std::size_t i = 0; i < unset.size(); ++i) {
        EXPECT_EQ(unset[i].col, cols[i]);
        EXPECT_EQ(unset[i].code, -1);
        EXPECT_EQ(unset[i].name, names[i]);
        EXPECT_EQ(unset[i].exportName, "");
    }
}

// A copy has its own entries, so an assignment made in it doesn't reach the catalogue it came
// from.
TEST(BomColumnCatalogTest, CopiesAreIndependent) {
    NewBomColManagement catalog = FreshCatalog();
    NewBomColManagement copy = catalog;
    copy.SetColStateByCode(5, 1);
    EXPECT_EQ(catalog.GetColStateByCode(5), -1);
    EXPECT_EQ(copy.GetColStateByCode(5), 1);
}

}  // namespace
