// Loading the BOM sheet: the kinds of path, workbooks from xlwt, openpyxl
// and our own writers, CSV files in code page 936 and UTF-8, cleaning, the
// read limits and the failures.
#include <gtest/gtest.h>

#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"
#include "platform/CodePage936.h"
#include "platform/testsupport/TestWorkbooks.h"

using namespace bom_sheet_test;
using platform::testing::PythonHasModule;
using platform::testing::RunPython;

namespace {

// One sheet "BOM" (used range from row 5) with numbers, a date, texts that
// need cleaning and folding, a boolean, and a second sheet "第二页".
const char* kXlsxBom = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'BOM'
rows = [[3, 0.25, 1e-7, True],
        ['  R1,\tR2 ', 'Ｒ１', '位号', None],
        [datetime.datetime(2024, 1, 5, 12, 0), 'x', '', None]]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=6 + r, column=1 + c, value=v)
wb.create_sheet('第二页')['A1'] = 'second'
wb.save(sys.argv[1])
)PY";

// The xls counterpart of kXlsxBom. xlwt counts rows from 0 and openpyxl from 1, so 5 + r here and
// 6 + r there name the same sheet row and one expected table serves both. The date needs its own
// number format, since xlwt otherwise shows it as a plain number.
const char* kXlsBom = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('BOM')
rows = [[3, 0.25, 1e-7, None],
        ['  R1,\tR2 ', 'Ｒ１', '位号', None],
        [datetime.datetime(2024, 1, 5, 12, 0), 'x', '', None]]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        style = xlwt.easyxf(num_format_str='YYYY-MM-DD hh:mm') if isinstance(v, datetime.datetime) else xlwt.Style.default_style
        ws.write(5 + r, c, v, style)
wb.add_sheet('第二页').write(0, 0, 'second')
wb.save(sys.argv[1])
)PY";

// Runs the script to write a workbook and gives back its path, or an empty string when the Python
// module is missing or the script fails. Callers skip their checks on an empty path, so the tests
// do not depend on an installed module.
std::string MakeBook(const Folder& folder, const char* module, const char* script, const std::string& name) {
    if (!PythonHasModule(module)) return {};
    const std::string path = folder.Path(name);
    return RunPython(script, {path}) == 0 ? path : std::string();
}

}  // namespace

TEST(BomSheetLoad, WorkbookCellsBecomeCleanedTexts) {
    Folder folder;
    // The names carry upper-case letters in their extensions, so the kind of file has to be
    // recognised without regard to case.
    struct Kind {
        const char* module;
        const char* script;
        const char* name;
    } kinds[] = {{"openpyxl", kXlsxBom, "bom.XLSX"}, {"xlwt", kXlsBom, "bom.Xls"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = MakeBook(folder, k.module, k.script, k.name);
        if (path.empty()) continue;
        FileEditOperate sheet;
        ASSERT_EQ(Load(sheet, path), 0);
        EXPECT_FALSE(sheet.IsTruncated());
        // Rows from sheet row 5 on; the empty fourth column (or the boolean,
        // which reads as empty) is cleaned away in the xlsx book.
        const Table expected = {{"3", "0.25", "0"}, {"R1,R2", "R1", "位号"}, {"45296.5", "x", ""}};
        // 1e-7 is too small for the digits kept in the text and becomes "0". 5 January 2024 is day
        // 45296 of the workbook calendar and 12:00 adds half a day, hence 45296.5. The full-width
        // Ｒ１ folds to R1, and the blanks and the tab in the designator list are removed.
        Table got = TableOf(sheet);
        // Rows are brought to three cells so that the texts can be compared on their own; the
        // width is checked separately below.
        for (auto& row : got) row.resize(3);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(sheet.GetMaxColCount(), 3);
    }
}

TEST(BomSheetLoad, SheetByNameOrIndex) {
    Folder folder;
    const std::string path = MakeBook(folder, "openpyxl", kXlsxBom, "bom.xlsx");
    if (path.empty()) GTEST_SKIP() << "no openpyxl";
    FileEditOperate sheet;
    // The second parameter is a zero-based sheet index, so 1 selects the sheet behind "BOM".
    sheet.SetBomParamter(Wide(path), 1);
    EXPECT_EQ(sheet.ParseData(), 0);
    EXPECT_EQ(TableOf(sheet), (Table{{"second"}}));
    // A name set after the parameters wins over the index, which still says 1 here.
    sheet.SetSheetName(L"BOM");
    EXPECT_EQ(sheet.GetCurSheetName(), L"BOM");
    EXPECT_EQ(sheet.ParseData(), 0);
    EXPECT_EQ(sheet.GetDataCount(), 3);
    sheet.SetSheetName(L"bom");  // exact names only
    // An unknown name gives -4 without falling back to the index, and the three rows of the parse
    // before it are gone.
    EXPECT_EQ(sheet.ParseData(), -4);
    EXPECT_EQ(sheet.GetDataCount(), 0);
    sheet.SetSheetName(nullptr);
    // The book has sheets 0 and 1, so 2 is one past the end and gives the same -4 as an unknown
    // name.
    sheet.SetBomParamter(Wide(path), 2);
    EXPECT_EQ(sheet.ParseData(), -4);
    // Setting the parameters clears the name.
    sheet.SetSheetName(L"第二页");
    sheet.SetBomParamter(Wide(path), 0);
    EXPECT_EQ(sheet.GetCurSheetName(), L"");
}

TEST(BomSheetLoad, ResultCodesOfPathsAndBrokenFiles) {
    Folder folder;
    WriteBytes(folder.Path("broken.xlsx"), "not a zip");
    WriteBytes(folder.Path("broken.xls"), "not a compound file");
    WriteBytes(folder.Path("bom.txt"), "a,b\n");
    WriteBytes(folder.Path("bom.xlsm"), "a,b\n");
    WriteBytes(folder.Path("blank.csv"), "\r\n\n\r\n");
    // -1 means an extension that is not read, so bom.xlsm is refused although its content is plain
    // text. -2 means a file that is missing or cannot be parsed. A CSV file of nothing but line
    // ends is a success with no rows.
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"bom.txt", -1},      {"bom.xlsm", -1},   {"broken.xlsx", -2}, {"broken.xls", -2},
                 {"missing.csv", -2},  {"missing.xlsx", -2}, {"blank.csv", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileEditOperate sheet;
        std::vector<STUCOLNAME> titles = Catalogue();
        // Kind 5 is assigned to column 2 beforehand, so the check after loading can tell that the
        // assignment was cleared.
        titles[5].col = 2;
        sheet.SetBomTitle(titles);
        EXPECT_EQ(Load(sheet, folder.Path(c.name)), c.result);
        EXPECT_EQ(sheet.GetDataCount(), 0);
        // A refused extension is left out of this check: the assignment is tested where a load was
        // attempted, including the ones that failed with -2.
        if (c.result != -1) {
            EXPECT_EQ(sheet.GetColByCode(5), -1);  // every load starts unassigned
        }
    }
}

TEST(BomSheetLoad, SheetNamesOfWorkbooks) {
    Folder folder;
    struct Kind {
        const char* module;
        const char* script;
        const char* name;
    } kinds[] = {{"openpyxl", kXlsxBom, "names.xlsx"}, {"xlwt", kXlsBom, "names.xls"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = MakeBook(folder, k.module, k.script, k.name);
        if (path.empty()) continue;
        // Names are appended to the list that is passed in, so "kept" stays in front and the
        // sheets follow in workbook order.
        std::vector<std::wstring> names{L"kept"};
        EXPECT_EQ(FileEditOperate::GetExcelSheetName(Wide(path), names), 0);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"BOM", L"第二页"}));
    }
    WriteBytes(folder.Path("broken.xlsx"), "x");
    std::vector<std::wstring> names{L"kept"};
    // 255 answers an extension that is no workbook, decided without the file, since bom.csv does
    // not exist here. 254 answers a workbook that is missing or unreadable. The list stays as it
    // was in both cases.
    EXPECT_EQ(FileEditOperate::GetExcelSheetName(Wide(folder.Path("bom.csv")), names), 255);
    EXPECT_EQ(FileEditOperate::GetExcelSheetName(Wide(folder.Path("broken.xlsx")), names), 254);
    EXPECT_EQ(FileEditOperate::GetExcelSheetName(Wide(folder.Path("missing.xls")), names), 254);
    EXPECT_EQ(names, std::vector<std::wstring>{L"kept"});
}

TEST(BomSheetLoad, LargeSheetsAreCutAtTheLimitsAndSaySo) {
    Folder folder;
    // Makes 5000 rows of 80 cells, above both read limits. Reaching a limit is no failure: Load
    // still returns 0, and IsTruncated tells the caller that data was left out.
    const char* script = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('big')
for r in range(5000):
    ws.append(['r%d' % r] + ['c%d' % c for c in range(1, 80)])
wb.save(sys.argv[1])
)PY";
    const std::string path = MakeBook(folder, "openpyxl", script, "big.xlsx");
    if (path.empty()) GTEST_SKIP() << "no openpyxl";
    FileEditOperate sheet;
    ASSERT_EQ(Load(sheet, path), 0);
    EXPECT_TRUE(sheet.IsTruncated());
    EXPECT_EQ(sheet.GetDataCount(), 3000);
    EXPECT_EQ(sheet.GetMaxColCount(), 60);
    // The cut keeps the first rows, so the last of the 3000 records is r2999.
    EXPECT_EQ(sheet.GetCurDataByRow(2999)->cells[0], "r2999");
    // A small book afterwards is not truncated.
    WriteBytes(folder.Path("small.csv"), "a\r\n");
    // The same object is loaded again on purpose of the flag: it describes the latest load and
    // must not stick from the big book.
    EXPECT_EQ(Load(sheet, folder.Path("small.csv")), 0);
    EXPECT_FALSE(sheet.IsTruncated());
}

TEST(BomSheetLoad, CsvLinesInCodePage936AndUtf8) {
    Folder folder;
    // The first line holds a comma inside quotes, the second doubled quotes and a trailing comma,
    // then comes a blank line, which is dropped. The last line ends in LF alone, so both line ends
    // are accepted in one file. A single trailing comma adds no cell: "b," leaves two cells and
    // the padding supplies the third.
    const std::string lines = "位号,\"R1,R2\",10\r\n\"say \"\"hi\"\"\",b,\r\n\r\n\"x\",\"y\",\"z\",\n";
    WriteBytes(folder.Path("gbk.csv"), platform::Utf8ToCp936(lines));
    // The byte order mark is what tells this file from the code page 936 one; the text itself is
    // the same.
    WriteBytes(folder.Path("utf8.csv"), "\xEF\xBB\xBF" + lines);
    const Table expected = {{"位号", "R1,R2", "10"}, {"say \"hi\"", "b", ""}, {"x", "y", "z"}};
    for (const char* name : {"gbk.csv", "utf8.csv"}) {
        SCOPED_TRACE(name);
        FileEditOperate sheet;
        ASSERT_EQ(Load(sheet, folder.Path(name)), 0);
        EXPECT_EQ(TableOf(sheet), expected);
    }
}

TEST(BomSheetLoad, CleaningRemovesBlankRowsAndColumnsAfterPadding) {
    Folder folder;
    // Rows 0 and 2 blank (blanks only), column 3 blank in every row, the
    // second row shorter than the widest.
    WriteBytes(folder.Path("clean.csv"), " , \r\na,b,c, ,e\r\n,,,\r\nf,g\r\nh,,i,,j\r\n");
    FileEditOperate sheet;
    ASSERT_EQ(Load(sheet, folder.Path("clean.csv")), 0);
    // Rows are padded to five cells before the columns are judged, so column 3 counts as blank in
    // all of them and goes, while e and j move from column 4 to column 3. The short row f,g
    // becomes five cells and then four.
    EXPECT_EQ(TableOf(sheet), (Table{{"a", "b", "c", "e"}, {"f", "g", "", ""}, {"h", "", "i", "j"}}));
}

// A real placement file of a public board: eleven columns, the designators
// in the first.
TEST(BomSheetLoad, RealPlacementCsv) {
    const fs::path path =
        fs::path(PELLORA_TESTDATA_DIR) / "gerbv/example/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv";
    if (!fs::exists(path)) GTEST_SKIP() << "no test data";
    FileEditOperate sheet;
    ASSERT_EQ(Load(sheet, path.string()), 0);
    ASSERT_GT(sheet.GetDataCount(), 10);
    EXPECT_EQ(sheet.GetMaxColCount(), 11);
    const std::string text = ReadBytes(path.string());
    int designators = 0;
    for (const STUFILEDATA* record : sheet.getExcelData()) {
        ASSERT_EQ(record->cells.size(), 11u);
        // Rows without a designator are passed over; the count after the loop makes sure that
        // enough were really compared.
        if (record->cells[0].empty()) continue;
        ++designators;
        // The cell has to occur in the raw bytes of the file as it stands, so cleaning and folding
        // may not change an ordinary designator.
        EXPECT_NE(text.find(record->cells[0]), std::string::npos) << record->cells[0];
    }
    EXPECT_GT(designators, 10);
}
