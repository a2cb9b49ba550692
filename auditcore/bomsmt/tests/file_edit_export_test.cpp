// Exporting the BOM sheet: chosen columns as a workbook or CSV file, the
// whole sheet as a workbook; every written workbook read back by xlrd (and
// LibreOffice where installed) and by the sheet itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"
#include "platform/CodePage936.h"
#include "platform/testsupport/TestWorkbooks.h"

using namespace bom_sheet_test;

namespace {

// Columns: 0 plain, 1 a comma, 2 Chinese, 3 designators.
const Table kSheet = {{"10k", "a,b", "电阻", "R1,R2"}, {"", "say \"hi\"", "位号", "C1"}, {"4.7u", "", "", "C2"}};

using Cells = std::map<std::pair<int, int>, std::string>;

// The non-empty cells of the first sheet as xlrd reads them; false when
// xlrd is missing.
bool XlrdCells(const std::string& path, Cells& cells) {
    std::vector<platform::testing::ReadBackSheet> sheets;
    // A false result tells the callers to leave out the xlrd comparison, so a machine without xlrd
    // still runs the other checks of each test.
    if (!platform::testing::ReadBackWithXlrd(path, sheets)) return false;
    EXPECT_EQ(sheets.size(), 1u);
    // EXPECT_EQ reports a wrong count but does not leave the function, so this return keeps
    // sheets[0] from being read on an empty list.
    if (sheets.empty()) return false;
    EXPECT_EQ(sheets[0].name, "Sheet1");
    cells.clear();
    // Empty cells are left out here and in CellsOf alike. A writer may then store an empty text or
    // no cell at all, and the two maps still compare equal.
    for (const auto& c : sheets[0].cells)
        if (!c.second.empty()) cells.insert(c);
    return true;
}

// Builds the map that XlrdCells gives for the same table, with zero-based {row, column} keys.
// {{"R1,R2", "10k"}, {"C1", ""}} gives the keys {0,0}, {0,1} and {1,0}; firstRow shifts the row
// numbers alone.
Cells CellsOf(const Table& table, int firstRow = 0) {
    Cells cells;
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c)
            if (!table[r][c].empty()) cells[{firstRow + static_cast<int>(r), static_cast<int>(c)}] = table[r][c];
    return cells;
}

// Gives each test a fresh sheet holding kSheet and a folder for its output. Columns 2 and 3 carry
// a title and columns 0 and 1 none, which the expected title rows depend on. The aliases have to
// be set after the reset, which would clear them.
class BomExport : public ::testing::Test {
protected:
    void SetUp() override {
        sheet.SetBomTitle(Catalogue());
        FillSheet(sheet, folder, kSheet);
        // Only the columns named here have a kind (loading recognised some).
        sheet.ResetColState();
        sheet.SetColAlias(3, "Designator");
        sheet.SetColAlias(2, "Description 1");
    }
    std::wstring W(const std::string& name) const { return Wide(folder.Path(name)); }

    Folder folder;
    FileEditOperate sheet;
};

}  // namespace

// The third argument of ExportBomData picks the kind, 0 for a workbook and 1 for CSV, and the
// fourth asks for titles. The calls break one condition at a time: the unknown kind 2, an empty
// column list, an empty path, an extension that does not fit a workbook, a folder that does not
// exist.
TEST_F(BomExport, RefusedExportsWriteNothing) {
    EXPECT_FALSE(sheet.ExportBomData({0}, W("k2.xlsx"), 2, 0));
    EXPECT_FALSE(sheet.ExportBomData({}, W("e.xlsx"), 0, 0));
    EXPECT_FALSE(sheet.ExportBomData({}, W("e.csv"), 1, 0));
    EXPECT_FALSE(sheet.ExportBomData({0}, L"", 0, 0));
    EXPECT_FALSE(sheet.ExportBomData({0}, L"", 1, 0));
    EXPECT_FALSE(sheet.ExportBomData({0}, W("book.csv"), 0, 0));
    EXPECT_FALSE(sheet.ExportExcelBom({0}, W("book.txt"), 0));
    EXPECT_FALSE(sheet.ExportOriginalExcelBom(W("whole.csv"), true));
    EXPECT_FALSE(sheet.ExportOriginalExcelBom(L"", false));
    EXPECT_FALSE(sheet.ExportCSVBom({0}, W("no/folder/x.csv"), 0));
    // A sheet without rows is refused by all three methods, for a workbook and for CSV.
    FileEditOperate empty;
    EXPECT_FALSE(empty.ExportExcelBom({0}, W("empty.xlsx"), 0));
    EXPECT_FALSE(empty.ExportCSVBom({0}, W("empty.csv"), 0));
    EXPECT_FALSE(empty.ExportOriginalExcelBom(W("empty.xls"), false));
    // A refusal leaves no file behind, not even an empty one. The path under no/folder needs no
    // check, as its folder is not there.
    for (const char* name : {"k2.xlsx", "e.xlsx", "e.csv", "book.csv", "book.txt", "whole.csv", "empty.xlsx",
                             "empty.csv", "empty.xls"})
        EXPECT_FALSE(fs::exists(folder.Path(name))) << name;
    EXPECT_EQ(TableOf(sheet), kSheet);
}

TEST_F(BomExport, ChosenColumnsAsWorkbooks) {
    for (const char* name : {"cols.xlsx", "cols.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        // Columns 3 and 0 swapped, no titles; an index past the cells stays empty.
        ASSERT_TRUE(sheet.ExportBomData({3, 0, 9}, Wide(path), 0, 0));
        // Row 1 of the sheet has an empty column 0, so of its chosen cells C1 alone reaches the
        // map.
        Cells cells;
        if (XlrdCells(path, cells)) {
            EXPECT_EQ(cells, CellsOf({{"R1,R2", "10k"}, {"C1", ""}, {"C2", "4.7u"}}));
        }
        // With titles: column 3 is the designator, column 0 has no kind.
        ASSERT_TRUE(sheet.ExportBomData({3, 0}, Wide(path), 0, 1));
        if (XlrdCells(path, cells)) {
            EXPECT_EQ(cells, CellsOf({{"Designator", ""}, {"R1,R2", "10k"}, {"C1", ""}, {"C2", "4.7u"}}));
        }
        FileEditOperate back;
        // This reading needs no Python, so the workbook is checked even where xlrd is missing.
        ASSERT_EQ(Load(back, path), 0);
        // The title row comes back as an ordinary row 0. Its empty second cell stays because 10k
        // further down keeps that column from being cleaned away as blank.
        EXPECT_EQ(TableOf(back), (Table{{"Designator", ""}, {"R1,R2", "10k"}, {"C1", ""}, {"C2", "4.7u"}}));
    }
}

TEST_F(BomExport, ChosenColumnsAsCsv) {
    const std::string path = folder.Path("cols.csv");
    ASSERT_TRUE(sheet.ExportBomData({1, 2}, Wide(path), 1, 1));
    // Each field is quoted, a quote inside it is doubled and each line ends in CR LF. The last row
    // has both chosen cells empty and still gives a line of two empty fields.
    const std::string expected =
        "\"\",\"Description 1\"\r\n\"a,b\",\"电阻\"\r\n\"say \"\"hi\"\"\",\"位号\"\r\n\"\",\"\"\r\n";
    // The file holds code page 936 without a byte order mark, so the expected text is converted
    // before the bytes are compared.
    EXPECT_EQ(ReadBytes(path), platform::Utf8ToCp936(expected));
    // Two rows of the sheet give three lines with titles.
    FileEditOperate two;
    // This sheet has no titles set, so its title line is made of empty fields but is still
    // written.
    FillSheet(two, folder, {{"a", "b", "c"}, {"d", "e", "f"}});
    ASSERT_TRUE(two.ExportCSVBom({1, 2}, Wide(path), 1));
    EXPECT_EQ(ReadBytes(path), "\"\",\"\"\r\n\"b\",\"c\"\r\n\"e\",\"f\"\r\n");
}

TEST_F(BomExport, WholeSheetWithTitles) {
    for (const char* name : {"whole.xlsx", "whole.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        ASSERT_TRUE(sheet.ExportOriginalExcelBom(Wide(path), true));
        Table expected = kSheet;
        // Untitled columns get an empty title instead of being left out, so titles and data stay
        // aligned and row 0 of kSheet moves to row 1.
        expected.insert(expected.begin(), {"", "", "Description 1", "Designator"});
        Cells cells;
        if (XlrdCells(path, cells)) {
            EXPECT_EQ(cells, CellsOf(expected));
        }
        FileEditOperate back;
        ASSERT_EQ(Load(back, path), 0);
        EXPECT_EQ(TableOf(back), expected);
        EXPECT_EQ(back.GetDataCount(), sheet.GetDataCount() + 1);
    }
}

// Every kind of file written and read back by the sheet gives the same table.
TEST_F(BomExport, RoundTripsGiveTheSameTable) {
    for (const char* name : {"trip.xlsx", "trip.xls", "trip.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        // The last letter picks the kind: trip.csv ends in v and goes out as 1, the two workbooks
        // as 0.
        ASSERT_TRUE(sheet.ExportBomData({0, 1, 2, 3}, Wide(path), std::string(name).back() == 'v' ? 1 : 0, 0));
        FileEditOperate back;
        ASSERT_EQ(Load(back, path), 0);
        // kSheet has no blank row or column, so the cleaning done on loading has nothing to take
        // away and the tables can be compared exactly.
        EXPECT_EQ(TableOf(back), kSheet);
    }
}

// LibreOffice as a second reader, where it is installed.
TEST_F(BomExport, LibreOfficeReadsTheWorkbooks) {
    const char* office = access("/usr/bin/libreoffice", X_OK) == 0 ? "/usr/bin/libreoffice" : nullptr;
    if (!office) GTEST_SKIP() << "no libreoffice";
    for (const char* name : {"lo.xlsx", "lo.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        ASSERT_TRUE(sheet.ExportBomData({0, 1, 2, 3}, Wide(path), 0, 0));
        // Both workbooks convert to a file named lo.csv, so each gets an output folder of its own.
        const std::string outDir = folder.Path(std::string(name) + ".out");
        const std::string script =
            "import subprocess, sys\n"
            "sys.exit(subprocess.call([sys.argv[1], '--headless', '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76',"
            " '--outdir', sys.argv[3], sys.argv[2]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))";
        ASSERT_EQ(platform::testing::RunPython(script, {office, path, outDir}), 0);
        FileEditOperate back;
        const std::string csv = outDir + "/" + std::string(name).substr(0, std::string(name).find('.')) + ".csv";
        // Loading takes a CSV file as UTF-8 when it begins with the byte order mark. The mark is
        // put in front of the converted text before Load, or the Chinese cells would be read as
        // code page 936.
        std::string text = "\xEF\xBB\xBF" + ReadBytes(csv);
        WriteBytes(csv, text);
        ASSERT_EQ(Load(back, csv), 0);
        EXPECT_EQ(TableOf(back), kSheet);
    }
}
