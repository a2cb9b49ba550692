// Editing the BOM sheet: rows, columns, cells, the renumbering of row
// references in the check messages, the callbacks and the CSV line rule.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "auditcore/bomsmt/BomCsv.h"
#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"

using namespace bom_sheet_test;

namespace {

// Makes a record with plain new. The tests hand it to InsertRowData and do not delete it, so a
// successful insertion passes the ownership to the sheet.
STUFILEDATA* NewRow(std::vector<std::string> cells) {
    auto* record = new STUFILEDATA;
    record->cells = std::move(cells);
    return record;
}

// A sheet of rows "0".."n-1", one cell each.
void FillRows(FileEditOperate& sheet, int n) {
    // Position -1 appends, so row i holds the text of i. ASSERT_TRUE needs a function returning
    // void, which is why the sheet is filled through a parameter.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(sheet.InsertRowData(-1, NewRow({std::to_string(i)})));
}

std::vector<std::string> FirstCells(const FileEditOperate& sheet) {
    std::vector<std::string> out;
    // A record without cells is shown as an empty text, so cells[0] is not read past the end.
    for (const STUFILEDATA* r : sheet.getExcelData()) out.push_back(r->cells.empty() ? "" : r->cells[0]);
    return out;
}

// Replaces the whole message list of this kind, so each use starts from one text. The flags are
// taken as given: the caller has to pass the bit 0x40 that goes with the message.
void SetTip(STUFILEDATA* record, const std::string& tip, int flags) {
    record->result.flags = flags;
    record->result.messages[kBomFlagRepeatedDesignator] = {tip};
}

std::string TipOf(const STUFILEDATA* record) {
    const auto it = record->result.messages.find(kBomFlagRepeatedDesignator);
    return it == record->result.messages.end() ? "<none>" : it->second.at(0);
}

}  // namespace

TEST(BomCsvLine, FieldsByTheQuotingRules) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    } cases[] = {
        {"\"a\",\"b,c\",\"d\"", {"a", "b,c", "d"}},
        {"\"a\",\"b\",\"c\",", {"a", "b", "c"}},
        {"a,b,,", {"a", "b", ""}},
        {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"1,\"R1,R2\",10", {"1", "R1,R2", "10"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open,end", {"open,end"}},
        {"\"q\"tail,x", {"qtail", "x"}},
        {"a\"b,c", {"a\"b", "c"}},
        {"", {}},
    };
    // One trailing comma closes the last field without opening another, so "a,b,," gives one empty
    // cell, not two. A quote counts as opening only at the start of a field, so a"b keeps it. Text
    // behind a closing quote is joined on, and a quote left open takes in the rest of the line
    // with its commas.
    for (const Case& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.cells) << c.line;
    EXPECT_EQ(QuoteCsvField("a\"b,c"), "\"a\"\"b,c\"");
    // A quoted empty field at the end counts as a cell, unlike the bare end after a trailing
    // comma, so quoting and splitting undo each other.
    EXPECT_EQ(SplitCsvLine(QuoteCsvField("a\"b,c") + "," + QuoteCsvField("")), (std::vector<std::string>{"a\"b,c", ""}));
}

TEST(BomSheetRows, AccessAndIdentity) {
    FileEditOperate sheet;
    EXPECT_EQ(sheet.GetMaxColCount(), 0);
    FillRows(sheet, 3);
    STUFILEDATA* stranger = NewRow({"x"});
    const int minusOne = -1, three = 3, one = 1;
    EXPECT_EQ(sheet.GetCurDataByRow(minusOne), nullptr);
    EXPECT_EQ(sheet.GetCurDataByRow(three), nullptr);
    EXPECT_EQ(sheet.GetCurRowByData(sheet.GetCurDataByRow(one)), 1);
    EXPECT_EQ(sheet.GetCurRowByData(nullptr), -1);
    EXPECT_EQ(sheet.GetCurRowByData(stranger), -1);
    // Null and a record the table already holds are refused.
    EXPECT_FALSE(sheet.InsertRowData(0, nullptr));
    // A record held twice would make two rows share one object, and deleting one of them would
    // leave the other pointing at freed memory.
    EXPECT_FALSE(sheet.InsertRowData(0, sheet.GetCurDataByRow(one)));
    EXPECT_TRUE(sheet.InsertRowData(0, stranger));
    // The table has four rows by now, so 4 is the place right behind the last one. 99 lies far
    // beyond and appends as well.
    EXPECT_TRUE(sheet.InsertRowData(4, NewRow({"end"})));
    EXPECT_TRUE(sheet.InsertRowData(99, NewRow({"far"})));
    EXPECT_EQ(FirstCells(sheet), (std::vector<std::string>{"x", "0", "1", "2", "end", "far"}));
    // The null put in beforehand has to disappear: GetAllData replaces the content of the list.
    std::vector<STUFILEDATA*> all{nullptr};
    sheet.GetAllData(all);
    EXPECT_EQ(all, sheet.getExcelData());
    EXPECT_EQ(sheet.GetCurBomSize(), 6);
    EXPECT_EQ(sheet.GetDataCount(), 6);
}

TEST(BomSheetRows, DeletingRowsInAnyOrder) {
    FileEditOperate sheet;
    EXPECT_EQ(sheet.DeleteRowData(0), -1);
    FillRows(sheet, 5);
    EXPECT_EQ(sheet.DeleteRowData(-1), -1);
    EXPECT_EQ(sheet.DeleteRowData(5), -1);
    // All four lists mean rows 1 and 3, with repeats counted once and 9 and -2 ignored. The
    // numbers refer to the table before the call: removing row 1 and then row 3 of what is left
    // would take out "4" instead of "3".
    for (std::vector<int> list : {std::vector<int>{3, 1}, {1, 3}, {3, 1, 1, 3}, {1, 3, 9, -2}}) {
        FileEditOperate s;
        FillRows(s, 5);
        s.DeleteMutiRowData(list);
        EXPECT_EQ(FirstCells(s), (std::vector<std::string>{"0", "2", "4"}));
    }
}

TEST(BomSheetRows, ColumnsAndCells) {
    FileEditOperate sheet;
    EXPECT_EQ(sheet.DeleteColData(0), -1);
    ASSERT_TRUE(sheet.InsertRowData(-1, NewRow({"a", "b", "c"})));
    ASSERT_TRUE(sheet.InsertRowData(-1, NewRow({"d"})));
    // Each row is handled by its own length: position 1 lies inside a,b,c but at the end of the
    // one-cell row d. Position 9 lies past both rows, so each gets its new cell at the end.
    sheet.AddColData(1);
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "", "b", "c"}, {"d", ""}}));
    sheet.AddColData(9);
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "", "b", "c", ""}, {"d", "", ""}}));
    // Column 3 exists in the first row alone, which is enough for the result 0; the shorter row
    // stays unchanged. 7 lies past both rows and gives -1.
    EXPECT_EQ(sheet.DeleteColData(3), 0);
    EXPECT_EQ(sheet.DeleteColData(7), -1);
    EXPECT_EQ(sheet.DeleteColData(-1), -1);
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "", "b", ""}, {"d", "", ""}}));
    // Column numbers refer to the state before the call and the repeated 1 counts once. The first
    // row a,"",b,"" loses cells 1 and 3; the second has no cell 3 and loses one.
    sheet.DeleteMutiColData({1, 3, 1});
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "b"}, {"d", ""}}));
    sheet.ModifyBomInfo(1, 1, "e");
    // Edits outside the existing cells are ignored; they do not make the table grow.
    sheet.ModifyBomInfo(1, 2, "no cell");
    sheet.ModifyBomInfo(2, 0, "no row");
    sheet.ModifyBomInfo(-1, 0, "no row");
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "b"}, {"d", "e"}}));
}

TEST(BomSheetRows, RowReferencesFollowInsertionsAndDeletions) {
    FileEditOperate sheet;
    FillRows(sheet, 8);
    STUFILEDATA* holder = sheet.GetCurDataByRow(0);
    SetTip(holder, "dup[3,5]:x[7]", 0x40);
    // The first argument is 0 for a deletion and 1 for an insertion, the second a zero-based row,
    // while the tips hold one-based row numbers. Deleting row 2 takes out number 3, and the
    // numbers behind it drop by one: 5 becomes 4 and 7 becomes 6.
    sheet.refreshResultTip(0, 2);
    EXPECT_EQ(TipOf(holder), "dup[4]:x[6]");
    // Number 4 is row 3 itself, so a row inserted there pushes it down to 5, and 6 becomes 7.
    sheet.refreshResultTip(1, 3);
    EXPECT_EQ(TipOf(holder), "dup[5]:x[7]");
    // Deleting every referenced row drops the finding.
    sheet.refreshResultTip(0, 4);
    EXPECT_EQ(TipOf(holder), "x[6]");
    sheet.refreshResultTip(0, 5);
    EXPECT_EQ(TipOf(holder), "<none>");
    // With the last reference gone the message entry is removed and bit 0x40 cleared. No other
    // finding is left, so the flags become 0x1; the 0x42 case below keeps its 0x2 instead.
    EXPECT_EQ(holder->result.flags, 0x1);

    struct Case {
        const char* tip;
        int insert, row;
        const char* after;
        int flagsBefore, flagsAfter;
    } cases[] = {
        {"R1:R2", 0, 0, "R1:R2", 0x40, 0x40},           // no "[": kept as it is
        {"x", 1, 0, "x", 0x40, 0x40},                    // one character
        {"[", 0, 0, "[", 0x40, 0x40},
        {"a[1]:b[", 0, 0, "b[", 0x40, 0x40},
        {"a[0,-3,z,2]", 1, 0, "a[3]", 0x40, 0x40},       // non-positive and non-numbers dropped
        {"a[99999999999,2]", 0, 5, "a[2]", 0x40, 0x40},  // out of int: dropped
        {"a[2]", 0, 1, "<none>", 0x42, 0x2},             // other findings stay
    };
    // The cases share one record, and SetTip overwrites tip and flags before each, so they do not
    // depend on each other. In "a[1]:b[" number 1 is the deleted row, so the first part goes while
    // the part without a closing bracket is kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        SetTip(holder, c.tip, c.flagsBefore);
        sheet.refreshResultTip(c.insert, c.row);
        EXPECT_EQ(TipOf(holder), c.after);
        EXPECT_EQ(holder->result.flags, c.flagsAfter);
    }
}

TEST(BomSheetRows, EditsRenumberTheReferences) {
    FileEditOperate sheet;
    FillRows(sheet, 6);
    SetTip(sheet.GetCurDataByRow(0), "dup[3,5]", 0x40);
    EXPECT_EQ(sheet.DeleteRowData(1), 0);  // row number 2 gone
    // DeleteRowData renumbers by itself: 3 and 5 lie behind the deleted number 2 and become 2 and
    // 4. The insertion at the top moves them back, and moves the holder itself to row 1.
    EXPECT_EQ(TipOf(sheet.GetCurDataByRow(0)), "dup[2,4]");
    ASSERT_TRUE(sheet.InsertRowData(0, NewRow({"new"})));
    EXPECT_EQ(TipOf(sheet.GetCurDataByRow(1)), "dup[3,5]");
}

namespace {

// The callbacks are plain functions without captures, so they report through globals. The vector
// has no lock and may be read only after the loading thread has been joined.
std::vector<double> g_progress;
std::atomic<int> g_stops{0};

void RecordProgress(int phase, int stage, double percent) {
    if (phase == 0 && stage == 0) g_progress.push_back(percent);
}
bool AskStop() {
    ++g_stops;
    return true;
}

}  // namespace

TEST(BomSheetRows, CallbacksRunOnTheLoadingThread) {
    Folder folder;
    WriteBytes(folder.Path("a.csv"), "a,b\r\n");
    FileEditOperate sheet;
    EXPECT_FALSE(sheet.GetStopStatus());
    sheet.RefreshProgress(0, 0, 1.0);  // no callback: nothing happens
    sheet.SetRefreshProgress(&RecordProgress);
    sheet.SetStopCurProcess(&AskStop);
    g_progress.clear();
    // -9 is a value no load here is expected to return, so it would show that the thread did not
    // store a result.
    int result = -9;
    std::thread worker([&] { result = Load(sheet, folder.Path("a.csv")); });
    // Joining first makes the result and the recorded progress visible to this thread.
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_progress, (std::vector<double>{20.0, 100.0}));
    // AskStop answers true, yet the load above still ended with 0. One call has been counted in
    // all once GetStopStatus has returned.
    EXPECT_TRUE(sheet.GetStopStatus());
    EXPECT_EQ(g_stops.load(), 1);
}
