// The workbook layer: reading fixtures made by xlwt, openpyxl and by hand
// from the published OOXML parts, and writing files that xlrd and our own
// readers read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetFormats.h"
#include "platform/testsupport/TestWorkbooks.h"
#include "platform/tests/temp_dir.h"

namespace fs = std::filesystem;
using platform::SpreadsheetBook;
using platform::SpreadsheetReadLimits;
using platform::SpreadsheetSheet;
using platform::testing::PythonHasModule;
using platform::testing::RunPython;

namespace {

// Books come from the Create functions and are given back through Release, not delete. BookPtr
// ties that to scope, so a test that stops at a failed ASSERT still releases its book.
struct BookDeleter {
    void operator()(SpreadsheetBook* b) const { b->Release(); }
};
using BookPtr = std::unique_ptr<SpreadsheetBook, BookDeleter>;

// Gives null when Load refuses the file, and the half-loaded book is released on the way out. The
// tests of broken files rest on this: a null result is the refusal. Limits have to be set before
// Load, since they steer what it keeps.
BookPtr LoadBook(const std::string& path, bool xml, SpreadsheetReadLimits limits = {}) {
    BookPtr book(xml ? SpreadsheetBook::CreateXmlBook() : SpreadsheetBook::CreateBinaryBook());
    book->SetReadLimits(limits);
    if (!book->Load(platform::SpreadsheetUtf8ToWide(path))) return nullptr;
    return book;
}

// Converts to UTF-8 so that cells compare with plain literals. Cells that hold no text are
// expected to give an empty string here.
std::string Text(const SpreadsheetSheet& s, int r, int c) { return platform::SpreadsheetWideToUtf8(s.ReadStr(r, c)); }

// Two sheets: "Parts" with its used range from C5 (numbers, a boolean, a
// date, Chinese text, a formula), and "第二页".
const char* kOpenpyxlBook = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Parts'
ws['C5'] = 3
ws['D5'] = 0.25
ws['E5'] = 1e-7
ws['F5'] = True
ws['C6'] = '位号'
ws['D6'] = datetime.datetime(2024, 1, 5, 12, 0)
ws['E6'] = '=1+2'
ws['F7'] = 'R1, R2'
wb.create_sheet('第二页')['A1'] = 'x'
wb.save(sys.argv[1])
)PY";

// Puts the same values in the same cells as the openpyxl script, so one set of expectations serves
// both readers. xlwt counts rows and columns from 0, so write(4, 2) is C5. The formula in E6 has
// no counterpart here, and the shared test does not look at that cell.
const char* kXlwtBook = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Parts')
ws.write(4, 2, 3)
ws.write(4, 3, 0.25)
ws.write(4, 4, 1e-7)
ws.write(5, 2, '位号')
ws.write(5, 3, datetime.datetime(2024, 1, 5, 12, 0), xlwt.easyxf(num_format_str='YYYY-MM-DD hh:mm'))
ws.write(6, 5, 'R1, R2')
ws.write(4, 5, True)
wb.add_sheet('第二页').write(0, 0, 'x')
wb.save(sys.argv[1])
)PY";

// The parts of a package written by hand: a dimension element that lies,
// shared strings with rich runs and a phonetic run, an inline string, a
// formula string and a formula number with cached values, a boolean, an
// error, cells without references, the "_x000D_" escape, a sheet part
// reached through a relative target with "..".
const char* kHandXlsx = R"PY(
import sys, zipfile
parts = {
 '[Content_Types].xml': '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
 '_rels/.rels': '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 'xl/workbook.xml': '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
   '<sheet name="Second" sheetId="2" r:id="rId7"/><sheet name="First" sheetId="1" r:id="rId3"/></sheets></workbook>',
 'xl/_rels/workbook.xml.rels': '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/a.xml"/>'
   '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="./sub/../worksheets/b.xml"/>'
   '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/></Relationships>',
 'xl/strings.xml': '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
   '<si><t>plain</t></si>'
   '<si><r><rPr><b/></rPr><t>ri</t></r><r><t xml:space="preserve">ch </t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>'
   '<si><t>a_x000D_b</t></si></sst>',
 'xl/worksheets/a.xml': '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
   '<dimension ref="A1"/><sheetData>'
   '<row r="2"><c r="B2" t="s"><v>1</v></c><c r="C2" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c>'
   '<c r="D2" t="str"><f>CONCAT("x","y")</f><v>xy</v></c><c r="E2"><f>1+2</f><v>3</v></c></row>'
   '<row r="3"><c r="B3" t="b"><v>1</v></c><c r="C3" t="e"><v>#DIV/0!</v></c><c r="D3" t="s"><v>0</v></c>'
   '<c r="E3" t="s"><v>99</v></c><c r="F3" t="s"><v>2</v></c></row>'
   '<row><c><v>7</v></c><c t="s"><v>0</v></c></row>'
   '<row r="9"><c r="H9" s="1"/></row>'
   '</sheetData></worksheet>',
 'xl/worksheets/b.xml': '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
   '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY";

// googletest builds a new fixture object for each test, so each one gets its own folder and file
// names cannot clash between tests.
class SpreadsheetTest : public ::testing::Test {
protected:
    TempDir dir;
    // Runs a fixture script with the output path; skips without the module.
    std::string Make(const char* module, const char* script, const std::string& name) {
        // An empty result stands for a missing module as well as for a script that failed. Callers
        // that skip on an empty path therefore skip in both cases.
        if (!PythonHasModule(module)) return {};
        const std::string path = dir.Path(name);
        return RunPython(script, {path}) == 0 ? path : std::string();
    }
};

}  // namespace

TEST(SpreadsheetDate, SerialsCountThePhantomLeapDay) {
    using platform::spreadsheet_detail::DateSerial;
    // Serial 1 is 1 January 1900 and 59 is 28 February. Serial 60 belongs to a 29 February 1900
    // that never existed, so 1 March is 61. The time of day is the fraction: noon adds 0.5, and
    // six in the morning on 31 December 1899, day 0, is 0.25.
    struct Case {
        int y, m, d, h, mi;
        double serial;
    } cases[] = {{1900, 1, 1, 0, 0, 1},      {1900, 2, 28, 0, 0, 59},     {1900, 3, 1, 0, 0, 61},
                 {2024, 1, 5, 12, 0, 45296.5}, {1899, 12, 31, 6, 0, 0.25}, {2000, 2, 29, 0, 0, 36585}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(DateSerial(c.y, c.m, c.d, c.h, c.mi, 0), c.serial) << c.y << c.m << c.d;
}

TEST_F(SpreadsheetTest, ReadsTheWritersFixturesAlike) {
    struct Kind {
        const char* module;
        const char* script;
        const char* name;
        bool xml;
    } kinds[] = {{"openpyxl", kOpenpyxlBook, "fixture.xlsx", true}, {"xlwt", kXlwtBook, "fixture.xls", false}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = Make(k.module, k.script, k.name);
        // Goes on with the next kind instead of skipping the test, so one missing module does not
        // hide the other format.
        if (path.empty()) {
            std::printf("skipped %s: no %s\n", k.name, k.module);
            continue;
        }
        BookPtr book = LoadBook(path, k.xml);
        ASSERT_TRUE(book);
        ASSERT_EQ(book->SheetCount(), 2);
        EXPECT_EQ(platform::SpreadsheetWideToUtf8(book->SheetName(0)), "Parts");
        EXPECT_EQ(platform::SpreadsheetWideToUtf8(book->SheetName(1)), "第二页");
        // An index outside the book gives an empty name or a null sheet, so callers can probe
        // without checking the count first.
        EXPECT_EQ(book->SheetName(2), L"");
        EXPECT_EQ(book->GetSheet(2), nullptr);
        EXPECT_EQ(book->GetSheet(-1), nullptr);
        const SpreadsheetSheet& s = *book->GetSheet(0);
        // Indexes count from 0, and the last row and column are one past the end. Cells from C5 to
        // F7 use rows 4 to 6 and reach column 5, which gives 4, 7 and 6.
        EXPECT_EQ(s.FirstRow(), 4);
        EXPECT_EQ(s.LastRow(), 7);
        EXPECT_EQ(s.LastCol(), 6);
        EXPECT_EQ(s.CellType(4, 2), platform::kCellNumber);
        EXPECT_EQ(s.ReadNum(4, 2), 3);
        EXPECT_EQ(s.ReadNum(4, 3), 0.25);
        EXPECT_EQ(s.ReadNum(4, 4), 1e-7);
        EXPECT_EQ(s.CellType(5, 2), platform::kCellText);
        EXPECT_EQ(Text(s, 5, 2), "位号");
        EXPECT_EQ(s.CellType(5, 3), platform::kCellNumber);
        // 5 January 2024 is serial 45296 and noon adds the half. The date reads as a plain number
        // in both formats.
        EXPECT_NEAR(s.ReadNum(5, 3), 45296.5, 1e-6);
        EXPECT_EQ(Text(s, 6, 5), "R1, R2");
        EXPECT_EQ(s.CellType(0, 0), platform::kCellEmpty);
        // C7 lies inside the used range but was never written, so it reads as empty just like a
        // cell outside the range.
        EXPECT_EQ(s.CellType(6, 2), platform::kCellEmpty);
        EXPECT_EQ(s.CellType(4, 5), platform::kCellOther);  // the boolean
        EXPECT_EQ(Text(*book->GetSheet(1), 0, 0), "x");
    }
}

TEST_F(SpreadsheetTest, ReadsHandWrittenXlsxParts) {
    const std::string path = Make("zipfile", kHandXlsx, "hand.xlsx");
    // The zipfile module belongs to Python's standard library, so an empty path counts as a
    // failure here and not as a reason to skip.
    ASSERT_FALSE(path.empty());
    BookPtr book = LoadBook(path, true);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->SheetCount(), 2);
    EXPECT_EQ(book->SheetName(0), L"Second");  // the workbook's order, not the sheet ids
    EXPECT_EQ(Text(*book->GetSheet(0), 0, 0), "plain");
    const SpreadsheetSheet& s = *book->GetSheet(1);
    // The lowest row is r="2", index 1. The highest is r="9", whose cell H9 has a style but no
    // value: it still stretches the range to 9 rows and 8 columns, although it reads as empty in
    // the table below.
    EXPECT_EQ(s.FirstRow(), 1);
    EXPECT_EQ(s.LastRow(), 9);  // from the cells, not the dimension element
    EXPECT_EQ(s.LastCol(), 8);
    // A cell that is not text must give "" and one that is not a number must give 0, so each case
    // checks both getters. At (1, 1) the rich runs "ri" and "ch " are joined, with the space kept
    // and the phonetic run left out. At (2, 4) string index 99 lies past the three shared strings,
    // so the cell is neither text nor number. The row without a reference follows row 3, so it
    // becomes index 3, and its cells fill columns 0 and 1.
    struct Case {
        int r, c, kind;
        const char* text;
        double number;
    } cases[] = {
        {1, 1, platform::kCellText, "rich ", 0},  {1, 2, platform::kCellText, "inline", 0},
        {1, 3, platform::kCellText, "xy", 0},     {1, 4, platform::kCellNumber, "", 3},
        {2, 1, platform::kCellOther, "", 0},      {2, 2, platform::kCellOther, "", 0},
        {2, 3, platform::kCellText, "plain", 0},  {2, 4, platform::kCellOther, "", 0},
        {2, 5, platform::kCellText, "a\rb", 0},   {3, 0, platform::kCellNumber, "", 7},
        {3, 1, platform::kCellText, "plain", 0},  {8, 7, platform::kCellEmpty, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.c));
        EXPECT_EQ(s.CellType(c.r, c.c), c.kind);
        EXPECT_EQ(Text(s, c.r, c.c), c.text);
        EXPECT_EQ(s.ReadNum(c.r, c.c), c.number);
    }
}

TEST_F(SpreadsheetTest, ReadLimitsKeepTheFirstRowsAndColumnsAndTellTheSheetIsLarger) {
    const char* xlsx = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('big')
for r in range(5000):
    ws.append(['r%dc%d' % (r, c) for c in range(80)])
wb.save(sys.argv[1])
)PY";
    const char* xls = R"PY(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('big')
for r in range(5000):
    for c in range(80):
        ws.write(r, c, 'r%dc%d' % (r, c))
wb.save(sys.argv[1])
)PY";
    struct Kind {
        const char* module;
        const char* script;
        const char* name;
        bool xml;
    } kinds[] = {{"openpyxl", xlsx, "big.xlsx", true}, {"xlwt", xls, "big.xls", false}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = Make(k.module, k.script, k.name);
        if (path.empty()) continue;
        // The limits are 3000 rows and 60 columns, against the 5000 by 80 that the scripts write.
        BookPtr book = LoadBook(path, k.xml, {3000, 60});
        ASSERT_TRUE(book);
        const SpreadsheetSheet& s = *book->GetSheet(0);
        // The extent has to pass the limits although the cells beyond them are dropped; that is
        // how a caller learns that the sheet was cut.
        EXPECT_GT(s.LastRow(), 3000);
        EXPECT_GT(s.LastCol(), 60);
        // Row 2999 and column 59 are the last ones kept. The two checks after this step one past
        // each limit, where the file has text but the sheet must read empty.
        EXPECT_EQ(Text(s, 2999, 59), "r2999c59");
        EXPECT_EQ(s.CellType(3000, 0), platform::kCellEmpty);
        EXPECT_EQ(s.CellType(0, 60), platform::kCellEmpty);
        EXPECT_EQ(s.Rows().size(), 3000u);
    }
}

TEST_F(SpreadsheetTest, BrokenFilesDoNotLoad) {
    const char* broken = R"PY(
import sys, zipfile, os
d = sys.argv[1]
def pkg(name, parts):
    with zipfile.ZipFile(os.path.join(d, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for n, t in parts.items():
            z.writestr(n, t)
wbxml = ('<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
         '<sheets><sheet name="S" r:id="rId1"/></sheets></workbook>')
rels = ('<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="s.xml"/>'
        '<Relationship Id="rId2" Type="x/sharedStrings" Target="ss.xml"/></Relationships>')
pkg('nosheetpart.xlsx', {'xl/workbook.xml': wbxml, 'xl/_rels/workbook.xml.rels': rels})
pkg('badxml.xlsx', {'xl/workbook.xml': wbxml, 'xl/_rels/workbook.xml.rels': rels, 'xl/s.xml': '<worksheet><sheetData><row>'})
pkg('hugetext.xlsx', {'xl/workbook.xml': wbxml, 'xl/_rels/workbook.xml.rels': rels,
    'xl/s.xml': '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>',
    'xl/ss.xml': '<sst count="2000000000"><si><t>' + 'x' * (2 << 20) + '</t></si></sst>'})
pkg('noworkbook.xlsx', {'a.txt': 'x'})
with open(os.path.join(d, 'notzip.xlsx'), 'w') as f:
    f.write('Designator,Value\n')
with open(os.path.join(d, 'garbage.xls'), 'wb') as f:
    f.write(b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' + b'\x00' * 600)
)PY";
    // This script takes the folder, not a file path, because it writes all its files in one run.
    // Without them each load would fail merely for a missing file, hence the ASSERT.
    ASSERT_EQ(RunPython(broken, {dir.path()}), 0);
    // The two "missing" names are never written. In nosheetpart.xlsx the workbook names a sheet
    // part that the package lacks, and badxml.xlsx ends inside an open row. In hugetext.xlsx the
    // table announces two billion strings but holds a single one of 2 << 20, or 2097152,
    // characters. The text file notzip.xlsx is given to both readers.
    struct Case {
        const char* name;
        bool xml;
    } cases[] = {{"missing.xlsx", true},    {"missing.xls", false},   {"notzip.xlsx", true},
                 {"noworkbook.xlsx", true}, {"nosheetpart.xlsx", true}, {"badxml.xlsx", true},
                 {"hugetext.xlsx", true},   {"garbage.xls", false},   {"notzip.xlsx", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadBook(dir.Path(c.name), c.xml));
    }
}

TEST_F(SpreadsheetTest, TruncatedFilesAreRefusedOrReadSafely) {
    const std::string xlsx = Make("openpyxl", kOpenpyxlBook, "whole.xlsx");
    const std::string xls = Make("xlwt", kXlwtBook, "whole.xls");
    for (const std::string& path : {xlsx, xls}) {
        if (path.empty()) continue;
        const std::string data = ReadAll(path);
        // The end record of a zip file takes 22 bytes when it has no comment, so dropping the last
        // 30 is enough to lose it while nearly all the data is still there.
        for (size_t keep : {data.size() / 3, data.size() / 2, data.size() - 30}) {
            // Repeats the extension at the end, as in whole.xlsx.cut.xlsx, so the shortened copy
            // keeps its kind and the whole file is not overwritten.
            const std::string cut = path + ".cut" + path.substr(path.rfind('.'));
            WriteAll(cut, data.substr(0, keep));
            // The last letter tells the kinds apart: "xlsx" ends in x and "xls" in s.
            const bool xml = path.back() == 'x';
            BookPtr book = LoadBook(cut, xml);
            // A package without its central directory is refused; a cut
            // binary book is refused or read as far as it goes.
            if (xml) {
                EXPECT_FALSE(book);
            } else if (book) {
                EXPECT_LE(book->SheetCount(), 2);
            }
        }
    }
}

namespace {

// The workbook stream of a binary book written by our writer starts in
// sector 0 (file offset 512) and lies in one piece: the data offset of the
// first record of that type.
size_t FindRecord(const std::string& file, uint16_t type) {
    // A record is a two-byte type and a two-byte length, low byte first, and then its data. The
    // walk steps from header to header: a record at 512 with 16 bytes of data puts the next one at
    // 532. The loop condition makes sure that all four header bytes can be read.
    for (size_t pos = 512; pos + 4 <= file.size();) {
        const uint16_t t = static_cast<uint8_t>(file[pos]) | static_cast<uint8_t>(file[pos + 1]) << 8;
        const uint16_t len = static_cast<uint8_t>(file[pos + 2]) | static_cast<uint8_t>(file[pos + 3]) << 8;
        if (t == type) return pos + 4;
        pos += 4 + len;
    }
    // Callers must check for npos before they add field offsets to the result.
    return std::string::npos;
}

// Writes the low byte first, whatever the machine's own order: 5000, or 0x1388, becomes 88 13 00
// 00. The four bytes must already exist, since the string is not grown.
void Put32At(std::string& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
}

// The inverse of Put32At: it starts at the highest byte and shifts the others in below it. The
// cast to uint8_t keeps bytes of 0x80 and above from being sign-extended into the upper bits.
uint32_t Get32At(const std::string& file, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + static_cast<size_t>(i)]);
    return v;
}

// The directory entry of the workbook stream in a container of 512-byte
// sectors whose directory is one sector.
size_t WorkbookEntry(const std::string& file) {
    // Offset 48 of the header holds the first sector of the directory. The header itself fills the
    // first 512 bytes, so sector n starts at (n + 1) * 512 and sector 0 at 512.
    const size_t dir = (static_cast<size_t>(Get32At(file, 48)) + 1) * 512;
    // One sector holds four entries of 128 bytes, each opening with its name in UTF-16. The eight
    // letters take 16 bytes, and the explicit length is needed because every second byte is zero.
    for (size_t e = dir; e + 128 <= dir + 512; e += 128)
        if (file.compare(e, 16, std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16)) == 0) return e;
    return std::string::npos;
}

}  // namespace

// A binary book that announces more strings or cells than it can hold, or
// whose container names a sector twice, loops or runs past the file, is
// refused.
TEST_F(SpreadsheetTest, BinaryBooksAnnouncingTooMuchAreRefused) {
    BookPtr book(SpreadsheetBook::CreateBinaryBook());
    book->AddSheet(L"S")->WriteStr(0, 0, L"a");
    const std::string path = dir.Path("good.xls");
    ASSERT_TRUE(book->Save(platform::SpreadsheetUtf8ToWide(path)));
    // The unchanged file must load first; otherwise the refusals below would prove nothing about
    // the bytes that were altered.
    ASSERT_TRUE(LoadBook(path, false));
    const std::string good = ReadAll(path);
    const size_t sst = FindRecord(good, 0x00FC);
    const size_t dim = FindRecord(good, 0x0200);
    ASSERT_NE(sst, std::string::npos);
    ASSERT_NE(dim, std::string::npos);
    const size_t entry = WorkbookEntry(good);
    ASSERT_NE(entry, std::string::npos);
    // In a directory entry, offset 116 holds the first sector of the stream and offset 120 its
    // length in bytes.
    const uint32_t start = Get32At(good, entry + 116);
    // Offset 76 of the header starts the list of allocation sectors, so this is where the first of
    // them lies in the file. It has four bytes per sector, each naming the next sector of a chain;
    // the entry of the stream's first sector is therefore at fat + 4 * start, and writing start
    // there makes it its own successor.
    const size_t fat = (static_cast<size_t>(Get32At(good, 76)) + 1) * 512;
    // Each case overwrites one 32-bit field. The string table begins with the total count, so the
    // unique count is at +4; the dimension record begins with the first row, so the end row is at
    // +4. The end row 0x01000000 is 16777216, far past the grid, while 65536 is still allowed and
    // becomes too much only together with the columns set below.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"strings.xls", sst + 4, 0x7FFFFFFF},  // unique strings
        {"rows.xls", dim + 4, 0x01000000},     // past the 65536 rows of the format
        {"area.xls", dim + 4, 65536},          // the whole grid in a tiny file
        {"fat.xls", 44, 5000},                 // allocation sectors that are not there
        {"fatself.xls", 80, Get32At(good, 76)},  // one sector named twice as a table sector
        {"loop.xls", fat + 4 * start, start},  // the stream's chain comes back to its start
        {"long.xls", entry + 120, static_cast<uint32_t>(good.size()) + 512},  // longer than the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the good bytes, so the damage of one case does not carry over to the
        // next.
        std::string bad = good;
        Put32At(bad, c.at, c.value);
        // Two 16-bit columns share this field. Stored low byte first, 0x01000000 is 00 00 00 01:
        // first column 0, end column 0x0100 or 256. With 65536 rows that announces 16777216 cells.
        if (std::string(c.name) == "area.xls") Put32At(bad, dim + 8, 0x01000000);  // columns 0 to 256
        // Offset 44 counts the allocation sectors. It has to say 2, or the repeated entry at
        // offset 80 would lie outside the part of the list in use.
        if (std::string(c.name) == "fatself.xls") Put32At(bad, 44, 2);
        WriteAll(dir.Path(c.name), bad);
        EXPECT_FALSE(LoadBook(dir.Path(c.name), false));
    }
}

// A 1904-based binary book: its dates read as the 1900-system serials of the
// same days, its plain numbers as they are.
TEST_F(SpreadsheetTest, DatesOfA1904BinaryBookAreThe1900Serials) {
    const char* script = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook()
wb.dates_1904 = True
ws = wb.add_sheet('S')
ws.write(0, 0, datetime.datetime(2024, 1, 5, 12, 0), xlwt.easyxf(num_format_str='YYYY-MM-DD hh:mm'))
ws.write(0, 1, datetime.datetime(2024, 1, 5), xlwt.easyxf(num_format_str='[$-409]d mmm "of" yyyy'))
ws.write(0, 2, 2.5, xlwt.easyxf(num_format_str='0.00 "mm"'))
ws.write(0, 3, 7)
wb.save(sys.argv[1])
)PY";
    const std::string path = Make("xlwt", script, "dates1904.xls");
    if (path.empty()) GTEST_SKIP() << "no xlwt";
    BookPtr book = LoadBook(path, false);
    ASSERT_TRUE(book);
    const SpreadsheetSheet& s = *book->GetSheet(0);
    // Serials counted from 1904 are 1462 lower, so the file holds 43834.5 for this noon and the
    // reader has to add the difference.
    EXPECT_NEAR(s.ReadNum(0, 0), 45296.5, 1e-6);
    // The number format has a locale prefix and a quoted word, yet it must still be recognised as
    // a date, or the value would stay at 43834.
    EXPECT_NEAR(s.ReadNum(0, 1), 45296, 1e-6);
    // The letters mm stand in quotes in this format, so they are plain text and the value is no
    // date. Taking it for one would give 1464.5.
    EXPECT_EQ(s.ReadNum(0, 2), 2.5);
    EXPECT_EQ(s.ReadNum(0, 3), 7);
}

// The bounds of a package: one part named by two sheets is refused, the
// book keeps the cells of one sheet's limits in all, and a date cell that
// cannot be a serial stays text.
TEST_F(SpreadsheetTest, XlsxBooksAreBoundedAsAWhole) {
    const char* script = R"PY(
import sys, zipfile, os
d = sys.argv[1]
def pkg(name, sheets, parts):
    wb = ('<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
          ''.join('<sheet name="S%d" r:id="rId%d"/>' % (i, r) for i, r in enumerate(sheets)) + '</sheets></workbook>')
    rels = '<Relationships>' + ''.join('<Relationship Id="rId%d" Type="x/worksheet" Target="%s"/>' % (i, t)
                                       for i, t in enumerate(sorted(parts), 1)) + '</Relationships>'
    with zipfile.ZipFile(os.path.join(d, name), 'w') as z:
        z.writestr('xl/workbook.xml', wb)
        z.writestr('xl/_rels/workbook.xml.rels', rels)
        for n, t in parts.items():
            z.writestr('xl/' + n, '<worksheet><sheetData>' + t + '</sheetData></worksheet>')
grid = ''.join('<row r="%d">' % (r + 1) + ''.join('<c r="%s%d"><v>%d</v></c>' % (chr(65 + c), r + 1, c)
                                                  for c in range(4)) + '</row>' for r in range(4))
pkg('twice.xlsx', [1, 1], {'a.xml': grid})
pkg('two.xlsx', [1, 2], {'a.xml': grid, 'b.xml': grid})
dates = ['2024-01-05T12:00:00', '99999999-01-01', '2024-13-01', '1899-12-30', '-5-01-01', '12:00:00']
pkg('dates.xlsx', [1], {'a.xml': '<row r="1">' + ''.join('<c r="%s1" t="d"><v>%s</v></c>' % (chr(65 + i), v)
                                                        for i, v in enumerate(dates)) + '</row>'})
)PY";
    ASSERT_EQ(RunPython(script, {dir.path()}), 0);
    // Both sheets of this book point to rId1 and so to the same part.
    EXPECT_FALSE(LoadBook(dir.Path("twice.xlsx"), true));

    // Four rows by three columns make 12 cells, and that sum holds for the whole book. Each grid
    // has 4 by 4 cells whose value is their column index, so the first sheet loses its fourth
    // column and uses up the 12.
    BookPtr two = LoadBook(dir.Path("two.xlsx"), true, {4, 3});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetSheet(0)->Rows().size(), 4u);
    // The last cell kept is a number: it has no text, and its value 2 is its column.
    EXPECT_EQ(Text(*two->GetSheet(0), 3, 2), "");
    EXPECT_EQ(two->GetSheet(0)->ReadNum(3, 2), 2);
    EXPECT_TRUE(two->GetSheet(1)->Rows().empty());  // the book's 12 cells are spent
    EXPECT_GT(two->GetSheet(1)->LastRow(), 0);      // yet it is known to hold some

    BookPtr dates = LoadBook(dir.Path("dates.xlsx"), true);
    ASSERT_TRUE(dates);
    // The dates stand side by side in row 0, in the order of the script's list, so the column is
    // the index into that list.
    const SpreadsheetSheet& s = *dates->GetSheet(0);
    EXPECT_EQ(s.CellType(0, 0), platform::kCellNumber);
    EXPECT_NEAR(s.ReadNum(0, 0), 45296.5, 1e-6);
    // The year has too many digits, the month is 13, the day comes before day 0 (31 December
    // 1899), or the year is negative. None of these makes a serial, so the cell keeps its
    // characters instead of a wrong number.
    for (int c : {1, 2, 3, 4}) EXPECT_EQ(s.CellType(0, c), platform::kCellText) << c;
    EXPECT_EQ(Text(s, 0, 1), "99999999-01-01");
    // A time without a date counts as a fraction of a day, so noon is 0.5.
    EXPECT_NEAR(s.ReadNum(0, 5), 0.5, 1e-9);
}
