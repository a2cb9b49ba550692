// The BOM check: row records from the sheet, the row check and its flags
// and messages, the stored results, sorting, and the part lookup through
// the decoders, the lookup callback and the package table.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "auditcore/bomsmt/BomDataChecker.h"
#include "auditcore/bomsmt/ComponentText.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"

using namespace bom_sheet_test;

namespace {

// Builds a table with the single entry "standard", whose four subtypes use the size text both as
// name and as regex. The order of the sizes matters: TableRefilledDuringCheck cuts the list to its
// first two and counts on these being 0402 and 0603.
SmtPackageTable ChipSizes() {
    SmtPackageTable table;
    for (const char* size : {"0402", "0603", "0805", "1206"}) {
        SmtPackageSubComptype package;
        package.name = package.regex = size;
        table["standard"].subTypes.push_back(package);
    }
    return table;
}

// The lookup callback of the tests: counts its calls and answers from
// g_lookupAnswer; g_lookupThrows makes it throw instead.
int g_lookupCalls = 0;
// In PartLookup, 0 makes GetDataByPartNumber succeed and 3 makes it fail, so this default is not
// the "found" answer.
int g_lookupAnswer = 1;
bool g_lookupThrows = false;
int CountingLookup(std::string partNumber, std::string& package, std::string& description) {
    ++g_lookupCalls;
    // The throw needs both the switch and this one part number, so a test can let a single row
    // fail while its other rows go through the same callback normally.
    if (g_lookupThrows && partNumber == "THROWS") throw std::runtime_error("lookup failed");
    package = "-";
    // The text carries a capacitance, a voltage and a tolerance because PartLookup runs the three
    // parsers over it and expects to get the same values back.
    description = "CAP CER 100nF 50V X7R 10%";
    return g_lookupAnswer;
}

int g_stopAfter = -1;  // the number of stop polls answered false, then true
// With g_stopAfter at 2 the polls answer false, false, true, and the counter is then -1. From
// there the first condition fails, so later polls answer false and leave the counter alone until a
// test sets it again.
bool StopAfterPolls() { return g_stopAfter >= 0 && g_stopAfter-- == 0; }

// The package table is a singleton and the callback's settings are globals, so both outlive a
// test. SetUp puts them into a known state and TearDown empties the table, which keeps tests
// independent of the order they run in.
class BomCheck : public ::testing::Test {
protected:
    void SetUp() override {
        SmtPackageInfoParser::GetInstance()->SetPackageInfo(ChipSizes());
        g_lookupCalls = 0;
        g_lookupAnswer = 1;
        g_lookupThrows = false;
        g_stopAfter = -1;
    }
    void TearDown() override { SmtPackageInfoParser::GetInstance()->SetPackageInfo({}); }

    // The sheet with exactly the named columns (an empty name: no kind).
    void Build(FileEditOperate& sheet, const Table& rows, const std::vector<std::string>& kinds) {
        // The catalogue goes in first because SetColAlias below finds a kind by its catalogue
        // name.
        sheet.SetBomTitle(Catalogue());
        // Loading drops blank columns: load placeholders, then set the cells.
        Table filled = rows;
        // Each row keeps its own length, so every cell that is set afterwards already exists in
        // the loaded sheet.
        for (auto& row : filled) row.assign(row.size(), "x");
        FillSheet(sheet, m_folder, filled);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                sheet.ModifyBomInfo(static_cast<int>(r), static_cast<int>(c), rows[r][c]);
            }
        }
        // Proves that the placeholders are all overwritten and no column was lost. A failed ASSERT
        // leaves only Build; the calling test goes on.
        ASSERT_EQ(TableOf(sheet), rows);
        // Clears every column assignment there may be, so that only the kinds given by the caller
        // count. The index in kinds is the column, and columns past its end stay without a kind.
        sheet.ResetColState();
        for (size_t c = 0; c < kinds.size(); ++c) {
            if (!kinds[c].empty()) sheet.SetColAlias(static_cast<int>(c), kinds[c]);
        }
    }
    static void AllItemsOn(FileEditOperate& sheet) {
        for (int item = 0; item <= 4; ++item) sheet.UpdateCheckItem(item, 1);
    }
    // Uses EXPECT_TRUE since gtest's ASSERT macros can't be used in a function that returns a
    // value. If the row can't be read, the test continues with a default result.
    static STUBOMCHECKRESULT ResultOf(const FileEditOperate& sheet, int row) {
        STUBOMCHECKRESULT result;
        EXPECT_TRUE(sheet.GetRowResult(row, result));
        return result;
    }
    Folder m_folder;
};

// The row literals of most tests follow this order, so cell 1 is the quantity, cell 3 the
// footprint and cell 5 the part number.
const std::vector<std::string> kRowKinds = {"Designator", "Quantity", "Value", "Footprint", "Description 1",
                                            "Partnumber 1"};

// Covers how cells become typed fields. A quantity of plain digits is read as a number, an empty
// cell gives 0, and any other text, such as "1,2", gives -1.
TEST_F(BomCheck, RowRecords) {
    FileEditOperate sheet;
    Build(sheet,
          {{"R1，R2", "12", "10k", "0603.000", "x"}, {"C1", "1,2", "1u", "SOT-23", ""},
           {"C2", "", "", "0805", ""}, {"C3", "99999999999999999999", "", "12.50", ""}},
          {"Designator", "Quantity", "Value", "Footprint"});
    std::vector<STUBOMINFO> rows;
    // Starts at 7 so that the -1 expected below can only come from the call.
    int unused = 7;
    EXPECT_EQ(sheet.TransDataToBomData(rows, unused), 0);
    EXPECT_EQ(unused, -1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].quantity, 12);
    EXPECT_EQ(rows[1].quantity, -1);
    EXPECT_EQ(rows[2].quantity, 0);
    EXPECT_EQ(rows[3].quantity, -1);  // beyond int: anything else
    // Only zeros after a decimal point go: "0603.000" becomes "0603" and "12.50" becomes "12.5",
    // while "0805" has no point and keeps its text, leading zero included.
    EXPECT_EQ(rows[0].footprint, "0603");
    EXPECT_EQ(rows[1].footprint, "SOT-23");
    EXPECT_EQ(rows[2].footprint, "0805");
    EXPECT_EQ(rows[3].footprint, "12.5");
    // The cell was written with a full-width comma; the record holds an ASCII one, and the list is
    // split at it.
    EXPECT_EQ(rows[0].designatorText, "R1,R2");
    EXPECT_EQ(rows[0].designators, (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(rows[0].value, "10k");
    EXPECT_TRUE(rows[0].description1.empty());  // column 4 has no kind
    // Row numbers count from 1, so the record at index 3 carries 4.
    EXPECT_EQ(rows[3].rowNumbers, std::vector<int>{4});

    // Without a quantity column every row reads -1, which keeps "no such column" apart from the 0
    // of an empty cell.
    sheet.ResetColState();
    sheet.TransDataToBomData(rows, unused);
    for (const STUBOMINFO& row : rows) EXPECT_EQ(row.quantity, -1);
}

// Each case is checked on its own one-row sheet, so no repeated designator from another case can
// add a flag. In the quantity case R1-R4 stands for four parts against a stated 5, which gives
// 0x20.
TEST_F(BomCheck, RowFlags) {
    struct Case {
        const char* name;
        std::vector<std::string> row;
        int flags;  // expected bits
        bool exact;
    } cases[] = {
        {"all matching", {"C1", "1", "100nF", "0603", "100nF 0603", ""}, 0x1, true},
        {"values disagree", {"C1", "1", "100nF", "0603", "10uF", ""}, 0x8, true},
        {"package against a decoded case size", {"R1", "1", "10k", "0805", "", "erj-3geyj103v"}, 0x10, false},
        {"quantity", {"R1-R4", "5", "10k", "0603", "", ""}, 0x20, true},
        {"unknown material code", {"R1", "1", "10k", "0603", "", "ABCDEFG"}, 0x2, true},
        {"no specification", {"C1", "1", "", "", "", ""}, 0x80, true},
        {"material code with Chinese text", {"R1", "1", "10k", "0603", "", "电阻器"}, 0x1, true},
    };
    for (const auto& c : cases) {
        FileEditOperate sheet;
        Build(sheet, {c.row}, kRowKinds);
        AllItemsOn(sheet);
        sheet.CheckBomData(-1);
        const STUBOMCHECKRESULT result = ResultOf(sheet, 0);
        if (c.exact) {
            EXPECT_EQ(result.flags, c.flags) << c.name;
        } else {
            // Asks only for the expected bit, so the row may carry further findings.
            EXPECT_EQ(result.flags & c.flags, c.flags) << c.name;
        }
    }
}

TEST_F(BomCheck, MessagesAndCounts) {
    FileEditOperate sheet;
    Table rows = {{"C1", "1", "100nF", "0603", "10uF", ""},
                  {"R1-R4", "5", "10k", "0805", "", "erj-3geyj103v"}};
    for (int i = 0; i < 7; ++i) rows.push_back({i == 5 ? "R7" : "L" + std::to_string(i + 1), "", "", "", "", ""});
    // After this insert the first R7 is at index 1, R1-R4 at index 2, and the loop's R7 (i = 5) at
    // index 8, which is row number 9. The indexes and the "R7[9]" below depend on it.
    rows.insert(rows.begin() + 1, {"R7", "1", "10k", "0603", "", ""});
    Build(sheet, rows, kRowKinds);
    AllItemsOn(sheet);
    ASSERT_TRUE(sheet.CheckBomData(-1));

    const STUBOMCHECKRESULT values = ResultOf(sheet, 0);
    // Messages are keyed by the value of their flag bit, so 8 holds the lines for 0x8, 16 those
    // for 0x10 and 64 those for 0x40.
    ASSERT_EQ(values.messages.count(8), 1u);
    const auto& specification = values.messages.at(8);
    ASSERT_EQ(specification.size(), 2u);
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with that column name.
    EXPECT_EQ(specification[0].rfind("Value ", 0), 0u) << specification[0];
    EXPECT_EQ(specification[1].rfind("Description 1 ", 0), 0u) << specification[1];

    const STUBOMCHECKRESULT repeated = ResultOf(sheet, 1);  // row 2
    EXPECT_TRUE(repeated.flags & 0x40);
    EXPECT_EQ(repeated.messages.at(64), std::vector<std::string>{"R7[9]"});
    // A repeat is flagged on both rows that share the designator, not just on the later one.
    EXPECT_TRUE(ResultOf(sheet, 8).flags & 0x40);

    const STUBOMCHECKRESULT package = ResultOf(sheet, 2);
    EXPECT_TRUE(package.flags & 0x10);
    EXPECT_TRUE(package.flags & 0x20);
    // The range R1-R4 counts as four designators, which is also why the quantity 5 sets 0x20 on
    // this row.
    EXPECT_EQ(package.designatorCount, 4);
    EXPECT_EQ(package.foundByMaterialCode, 1);
    const auto& packages = package.messages.at(16);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].rfind("Value ", 0), 0u) << packages[0];
    EXPECT_EQ(packages[1].rfind("erj-3geyj103v ", 0), 0u) << packages[1];
}

// Calls CheckPackage directly with hand-made readings, so neither a sheet nor an owner is needed.
// Fewer than two package texts give no flag, equal ones 0x1 and differing ones 0x10.
TEST_F(BomCheck, PackageComparisonSources) {
    BomDataChecker checker(nullptr);
    struct Case {
        const char* reference;
        const char* part1;
        const char* desc1;
        int flags;
    } cases[] = {
        {"0603", "", "", 0},          // one source: nothing
        {"0603", "", "0603", 0x1},    {"SOT-23", "sot23", "", 0x1},  // "-" removed
        {"0603", "0805", "", 0x10},   {"", "0805", "0603", 0x10},
    };
    for (const auto& c : cases) {
        BomRowReading reading;
        reading.package[BomRowReading::kReference] = c.reference;
        reading.package[BomRowReading::kPart1] = c.part1;
        reading.package[BomRowReading::kDesc1] = c.desc1;
        reading.summary[BomRowReading::kReference] = "ref";
        reading.summary[BomRowReading::kPart1] = "p1";
        STUBOMCHECKRESULT result;
        checker.CheckPackage(reading, result);
        EXPECT_EQ(result.flags, c.flags) << c.reference << "/" << c.part1 << "/" << c.desc1;
        if (c.flags == 0x10 && *c.part1) {
            // The messages follow the summaries, not the packages: in the last case the reference
            // package is empty and "ref" is still listed, while the description, whose summary was
            // left empty, adds no line.
            EXPECT_EQ(result.messages.at(16), (std::vector<std::string>{"ref", "p1"}));
        }
    }
    EXPECT_EQ(checker.GetColumnName(0), "");
    EXPECT_FALSE(checker.CheckAllRows({{0, 1}}));  // no owner: no rows
    // Starts with two elements to show that a failing GetResults empties the vector.
    std::vector<STUBOMCHECKRESULT> out(2);
    EXPECT_FALSE(checker.GetResults(out));
    EXPECT_TRUE(out.empty());
}

TEST_F(BomCheck, WholeSheetOneRowAndStop) {
    FileEditOperate sheet;
    Build(sheet, {{"R1", "1", "10k", "0603", "", ""}, {"R2", "2", "10k", "0603", "", ""},
                  {"R3", "1", "10k", "0603", "", ""}, {"R4", "1", "10k", "0603", "", ""}},
          kRowKinds);
    sheet.CheckBomData(-1);  // no item on: every row stays unchecked
    EXPECT_EQ(ResultOf(sheet, 0).flags, 0);
    sheet.UpdateCheckItem(kCheckDosage, 1);
    // A positive argument is a row index counted from 0, while 0 and -1 both mean the whole sheet,
    // as the call further down shows.
    sheet.CheckBomData(1);  // the second row only
    EXPECT_EQ(ResultOf(sheet, 0).flags, 0);
    EXPECT_EQ(ResultOf(sheet, 1).flags, 0x20);
    EXPECT_EQ(ResultOf(sheet, 2).flags, 0);
    EXPECT_TRUE(sheet.CheckBomData(9));  // past the end: nothing
    sheet.CheckBomData(0);  // the whole sheet
    for (int row : {0, 2, 3}) EXPECT_EQ(ResultOf(sheet, row).flags, 0x1);

    // Stopped before the third row: nothing is stored, every row keeps the
    // result of the run before (a run without the dosage item would change them).
    sheet.UpdateCheckItem(kCheckDosage, 0);
    // A completed run with only the package item would give R2 something other than 0x20, so
    // finding 0x20 afterwards proves that nothing was stored.
    sheet.UpdateCheckItem(kCheckPackage, 1);
    sheet.SetStopCurProcess(StopAfterPolls);
    g_stopAfter = 2;
    // The sheet reports true even for a stopped run, whereas the checker's own CheckAllRows below
    // reports false.
    EXPECT_TRUE(sheet.CheckBomData(-1));
    EXPECT_EQ(ResultOf(sheet, 1).flags, 0x20);
    BomDataChecker checker(&sheet);
    // The previous stop left the counter at -1, so it has to be set again before the next run.
    g_stopAfter = 2;
    EXPECT_FALSE(checker.CheckAllRows(sheet.GetCheckItems()));
    std::vector<STUBOMCHECKRESULT> results;
    EXPECT_FALSE(checker.GetResults(results));
    // A stop request during a one-row check discards that row's result.
    g_stopAfter = 0;
    sheet.CheckBomData(1);
    EXPECT_EQ(ResultOf(sheet, 1).flags, 0x20);
    STUBOMCHECKRESULT untouched;
    // The 5 is a marker: a row index outside 0 to 3 must return false and leave the caller's
    // result as it was.
    untouched.flags = 5;
    EXPECT_FALSE(sheet.GetRowResult(4, untouched));
    EXPECT_FALSE(sheet.GetRowResult(-1, untouched));
    EXPECT_EQ(untouched.flags, 5);
}

// An 8-layer board's BOM as its EDA tool exports it: the columns are found
// from its headings, the descriptions' comma-separated fields are read
// apart, and its rows carry none of the false value, quantity and repeat
// findings.
TEST_F(BomCheck, AnEdaExportOfAnEightLayerBoardChecksWithoutFalseFindings) {
    FileEditOperate sheet;
    sheet.SetBomTitle(Catalogue());
    // The heading line is loaded as row 0, so the four parts are rows 1 to 4. Their quantities
    // match their designators, for instance 3 for C3-C5, so a dosage flag here would be false.
    FillSheet(sheet, m_folder,
              {{"Item_no", "Part_class", "Part_no", "Rev", "Descript", "Partmfgr", "Mfgr_pt_no", "Qty", "Ref_des"},
               {"1", "CAP", "100-0402-470", "A", "0402,47PF,50V,C0G/NP0,5%", "Murata", "GRM1555C1H470JA01D", "2",
                "C12,C15"},
               {"2", "CAP", "100-0402-104", "A", "0402,100NF,16V,X7R,10%", "Murata", "GRM155R71C104KA88D", "3",
                "C3-C5"},
               {"3", "RES", "110-0402-103", "A", "0402,10K,1%,1/16W", "Yageo", "RC0402FR-0710KL", "4",
                "R1,R2,R7,R8"},
               {"4", "IC", "200-0001-358", "B", "IC,OPAMP,DUAL,SOIC-8", "TI", "LM358DR", "1", "U1"}});
    EXPECT_EQ(sheet.GetNameByCol(8), "Designator");
    EXPECT_EQ(sheet.GetNameByCol(7), "Quantity");
    EXPECT_EQ(sheet.GetNameByCol(4), "Description 1");
    AllItemsOn(sheet);
    sheet.CheckBomData(0);
    for (int row = 1; row <= 4; ++row) {
        const STUBOMCHECKRESULT result = ResultOf(sheet, row);
        // An unchecked row has flags 0 and would pass the mask test below without proving
        // anything.
        EXPECT_NE(result.flags, 0) << row;
        std::string messages;
        for (const auto& [bit, lines] : result.messages)
            for (const std::string& line : lines) messages += std::to_string(bit) + ": " + line + "\n";
        EXPECT_EQ(result.flags & (kBomFlagSpecification | kBomFlagDosage | 0x40), 0) << row << " " << messages;
    }
}

// Results are ordered by descending flag value, and rows with equal flags keep their order: 1,
// 0x40, 1, 0x8 becomes 0x40, 0x8, 1, 1.
TEST_F(BomCheck, SortByFlags) {
    FileEditOperate sheet;
    Build(sheet, {{"a"}, {"b"}, {"c"}, {"d"}}, {});
    const int flags[] = {1, 0x40, 1, 0x8};
    std::vector<STUFILEDATA*> rows = sheet.getExcelData();
    // The vector is a copy but its pointers lead to the sheet's own records, so these flags are
    // also what the sheet's SortCheckResult sorts by later.
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->result.flags = flags[i];
    FileEditOperate::SortCheckResult(rows);
    std::vector<int> sorted;
    for (const STUFILEDATA* row : rows) sorted.push_back(row->result.flags);
    EXPECT_EQ(sorted, (std::vector<int>{0x40, 0x8, 1, 1}));
    sheet.SortCheckResult();
    // Rows a and c both have flag 1 and stay in that order behind b and d.
    EXPECT_EQ(TableOf(sheet), (Table{{"b"}, {"d"}, {"a"}, {"c"}}));
}

TEST_F(BomCheck, PartLookup) {
    FileEditOperate sheet;
    sheet.SetSearchDataByPartNumber(CountingLookup);
    // The "old" texts show that a decoded part replaces the package and clears the description
    // instead of leaving the caller's text.
    std::string package = "old", value, voltage, tolerance, description = "old";
    // A decoded part: the callback is never asked.
    ASSERT_TRUE(sheet.GetDataByPartNumber("RK73H1JTTD1002F", package, value, voltage, tolerance, description));
    EXPECT_EQ(g_lookupCalls, 0);
    EXPECT_EQ(package, "0603");
    EXPECT_EQ(value, "10000r");
    EXPECT_EQ(tolerance, "1%");
    EXPECT_TRUE(description.empty());
    EXPECT_NE(sheet.GetPartNumberByPartNumber("RK73H1JTTD1002F"), nullptr);
    EXPECT_EQ(sheet.GetPartNumberByPartNumber(""), nullptr);

    // Found by the callback: the values come from its description.
    g_lookupAnswer = 0;
    package = value = voltage = tolerance = "";
    ASSERT_TRUE(sheet.GetDataByPartNumber("UNKNOWN-1", package, value, voltage, tolerance, description));
    EXPECT_EQ(g_lookupCalls, 1);
    EXPECT_EQ(description, "CAP CER 100nF 50V X7R 10%");
    std::string expected;
    // The expected values come from the same parsers run on the description, so the test fixes
    // where the values come from and not how they are written.
    ParseCapacitance(description, expected);
    EXPECT_EQ(value, expected);
    ParseVoltage(description, expected);
    EXPECT_EQ(voltage, expected);
    ParseTolerance(description, expected);
    EXPECT_EQ(tolerance, expected);
    // The callback answers "-" as the package, which reaches the caller as an empty text.
    EXPECT_TRUE(package.empty());

    // Not found: false, the outputs as they were but the description.
    g_lookupAnswer = 3;
    package = value = voltage = tolerance = "kept";
    EXPECT_FALSE(sheet.GetDataByPartNumber("UNKNOWN-2", package, value, voltage, tolerance, description));
    // The description still held the text of the previous lookup, and the callback writes it again
    // even when it answers 3, so an empty text means it was cleared.
    EXPECT_TRUE(description.empty());
    EXPECT_EQ(package + value + voltage + tolerance, "keptkeptkeptkept");
    EXPECT_FALSE(sheet.GetDataByPartNumber("", package, value, voltage, tolerance, description));
    FileEditOperate without;
    EXPECT_FALSE(without.GetDataByPartNumber("UNKNOWN-3", package, value, voltage, tolerance, description));
}

TEST_F(BomCheck, ValueTextAsMaterialCode) {
    // A value that reads as nothing is asked for as a part number from six
    // characters on (the callback is called for it).
    for (const auto& [text, calls] : std::vector<std::pair<std::string, int>>{{"ABCDE", 0}, {"ABCDEF", 1}, {"电阻电阻电阻", 1}}) {
        // SetUp runs once per test and not per loop pass, so the count has to be reset here.
        g_lookupCalls = 0;
        FileEditOperate sheet;
        Build(sheet, {{"R1", "1", text, "0603", "", ""}}, kRowKinds);
        sheet.SetSearchDataByPartNumber(CountingLookup);
        // With only this item on and the part number cell empty, the value text is the one thing
        // that can lead to a callback call.
        sheet.UpdateCheckItem(kCheckSpecification, 1);
        sheet.CheckBomData(-1);
        EXPECT_EQ(g_lookupCalls, calls) << text;
    }
}

// An exception in one row's lookup must not end the run: the rows before and after it get their
// results, and the failing row keeps flags 0.
TEST_F(BomCheck, FailingRowIsLeftUnchecked) {
    FileEditOperate sheet;
    Build(sheet, {{"R1", "1", "10k", "0603", "", ""}, {"R2", "1", "10k", "0603", "", "THROWS"},
                  {"R3", "1", "10k", "0603", "", ""}},
          kRowKinds);
    sheet.SetSearchDataByPartNumber(CountingLookup);
    g_lookupThrows = true;
    AllItemsOn(sheet);
    EXPECT_TRUE(sheet.CheckBomData(-1));
    EXPECT_EQ(ResultOf(sheet, 0).flags, 0x1);
    EXPECT_EQ(ResultOf(sheet, 1).flags, 0);
    EXPECT_EQ(ResultOf(sheet, 2).flags, 0x1);
    EXPECT_TRUE(sheet.CheckBomData(2));
    EXPECT_EQ(ResultOf(sheet, 1).flags, 0);
}

// The package table refilled from another thread while whole-sheet checks
// run: the checks finish and give one of the two tables' answers.
TEST_F(BomCheck, TableRefilledDuringCheck) {
    FileEditOperate sheet;
    Table rows;
    for (int i = 1; i <= 40; ++i) {
        // Odd numbers get a footprint that matches the description's 0603, even ones get 0805. The
        // 0805 is in only one of the two tables, so the answer for those rows depends on which
        // table is in place.
        rows.push_back({"C" + std::to_string(i), "1", "100nF", i % 2 ? "0603" : "0805", "100nF 0603", ""});
    }
    Build(sheet, rows, kRowKinds);
    AllItemsOn(sheet);
    // Atomic because this thread sets it while the filler thread reads it.
    std::atomic<bool> stop{false};
    std::thread filler([&] {
        SmtPackageTable other = ChipSizes();
        other["standard"].subTypes.resize(2);  // 0402 and 0603 only
        for (int i = 0; !stop; ++i) SmtPackageInfoParser::GetInstance()->SetPackageInfo(i % 2 ? ChipSizes() : other);
    });
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(sheet.CheckBomData(-1));
        for (int row = 0; row < 40; ++row) {
            const int flags = ResultOf(sheet, row).flags;
            // 0x11: the packages disagree, the values agree.
            EXPECT_TRUE(flags == 0x1 || flags == 0x11) << row << " " << flags;
        }
    }
    // The filler loops until it sees the flag, so it must be set before join or the join would
    // never return.
    stop = true;
    filler.join();
}

}  // namespace
