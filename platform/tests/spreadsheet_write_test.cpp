// The workbook writers: what we write reads back equal through xlrd and
// through our own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Spreadsheet.h"
#include "platform/testsupport/TestWorkbooks.h"
#include "platform/tests/temp_dir.h"

using platform::SpreadsheetBook;
using platform::SpreadsheetSheet;
using platform::SpreadsheetUtf8ToWide;
using platform::SpreadsheetWideToUtf8;

namespace {

struct WrittenBookDeleter {
    void operator()(SpreadsheetBook* b) const { b->Release(); }
};
using WrittenBook = std::unique_ptr<SpreadsheetBook, WrittenBookDeleter>;

WrittenBook NewBook(bool xml) {
    return WrittenBook(xml ? SpreadsheetBook::CreateXmlBook() : SpreadsheetBook::CreateBinaryBook());
}

// Writes the cells into "Sheet1" (and a second sheet "二"), saves, and checks
// the file with xlrd and with our reader.
void RoundTrip(bool xml, const std::string& path, const std::map<std::pair<int, int>, std::string>& cells) {
    WrittenBook out = NewBook(xml);
    SpreadsheetSheet* sheet = out->AddSheet(L"Sheet1");
    ASSERT_NE(sheet, nullptr);
    for (const auto& c : cells) ASSERT_TRUE(sheet->WriteStr(c.first.first, c.first.second, SpreadsheetUtf8ToWide(c.second)));
    out->AddSheet(L"二")->WriteStr(0, 0, L"z");
    ASSERT_TRUE(out->Save(SpreadsheetUtf8ToWide(path)));

    std::vector<platform::testing::ReadBackSheet> seen;
    if (platform::testing::ReadBackWithXlrd(path, seen)) {
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].name, "Sheet1");
        EXPECT_EQ(seen[1].name, "二");
        std::map<std::pair<int, int>, std::string> nonEmpty;
        for (const auto& c : cells)
            if (!c.second.empty()) nonEmpty.insert(c);
        EXPECT_EQ(seen[0].cells, nonEmpty);
    } else {
        std::printf("xlrd read-back skipped\n");
    }

    WrittenBook in = NewBook(xml);
    ASSERT_TRUE(in->Load(SpreadsheetUtf8ToWide(path)));
    ASSERT_EQ(in->SheetCount(), 2);
    const SpreadsheetSheet& s = *in->GetSheet(0);
    for (const auto& c : cells) {
        if (c.second.empty()) continue;
        EXPECT_EQ(s.CellType(c.first.first, c.first.second), platform::kCellText);
        EXPECT_EQ(SpreadsheetWideToUtf8(s.ReadStr(c.first.first, c.first.second)), c.second);
    }
    EXPECT_EQ(SpreadsheetWideToUtf8(in->GetSheet(1)->ReadStr(0, 0)), "z");
}

}  // namespace

TEST(SpreadsheetWrite, SmallBooksReadBackEqual) {
    TempDir dir;
    const std::map<std::pair<int, int>, std::string> cells = {
        {{0, 0}, "Designator"}, {{0, 3}, "位号"},       {{1, 0}, "R1,R2"},
        {{1, 1}, "say \"hi\""},  {{2, 2}, "全角Ｒ１ 😀"}, {{4, 7}, "far"}};
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xlsx" : "xls");
        RoundTrip(xml, dir.Path(xml ? "small.xlsx" : "small.xls"), cells);
    }
}

// Enough text that the shared string table spans several CONTINUE records,
// with strings cut across their boundaries, one string spanning three
// records, and repeated strings shared.
TEST(SpreadsheetWrite, LargeStringTableReadsBackEqual) {
    TempDir dir;
    std::map<std::pair<int, int>, std::string> cells;
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 4; ++c) cells[{r, c}] = c == 3 ? "same" : "行" + std::to_string(r) + "列" + std::to_string(c);
    cells[{3000, 0}] = std::string(4000, 'L');
    cells[{3001, 0}] = std::string(3000, 'M') + "尾";
    cells[{3002, 0}] = "长" + std::string(20000, 'N') + "尾";
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xlsx" : "xls");
        RoundTrip(xml, dir.Path(xml ? "large.xlsx" : "large.xls"), cells);
    }
}

// A binary book larger than the 109 allocation sectors that the container
// header lists itself (about 7 MB).
TEST(SpreadsheetWrite, BinaryBookBeyondTheHeaderAllocationList) {
    TempDir dir;
    WrittenBook out = NewBook(false);
    SpreadsheetSheet* sheet = out->AddSheet(L"Sheet1");
    for (int r = 0; r < 65536; ++r)
        for (int c = 0; c < 9; ++c) sheet->WriteStr(r, c, c == 0 ? std::to_wstring(r) : L"x");
    const std::string path = dir.Path("huge.xls");
    ASSERT_TRUE(out->Save(SpreadsheetUtf8ToWide(path)));
    EXPECT_GT(std::filesystem::file_size(path), 7500000u);
    WrittenBook in = NewBook(false);
    ASSERT_TRUE(in->Load(SpreadsheetUtf8ToWide(path)));
    const SpreadsheetSheet& s = *in->GetSheet(0);
    EXPECT_EQ(s.LastRow(), 65536);
    EXPECT_EQ(s.ReadStr(65535, 0), L"65535");
    EXPECT_EQ(s.ReadStr(65535, 8), L"x");
}

TEST(SpreadsheetWrite, RefusedSaves) {
    TempDir dir;
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xlsx" : "xls");
        WrittenBook book = NewBook(xml);
        book->AddSheet(L"Sheet1")->WriteStr(0, 0, L"a");
        EXPECT_FALSE(book->Save(L""));
        EXPECT_FALSE(book->Save(SpreadsheetUtf8ToWide(dir.Path("no/such/folder/x.xls"))));
        EXPECT_FALSE(book->GetSheet(0)->WriteStr(-1, 0, L"a"));
    }
    // Past the binary grid of 65536 rows and 256 columns.
    for (std::pair<int, int> cell : {std::pair<int, int>{65536, 0}, {0, 256}}) {
        WrittenBook book = NewBook(false);
        book->AddSheet(L"Sheet1")->WriteStr(cell.first, cell.second, L"a");
        EXPECT_FALSE(book->Save(SpreadsheetUtf8ToWide(dir.Path("grid.xls"))));
    }
    // A loaded book holding numbers is not written as text.
    WrittenBook loaded = NewBook(false);
    SpreadsheetSheet::Cell number{platform::kCellNumber, 1.5, {}};
    loaded->AddSheet(L"Sheet1")->SetCell(0, 0, number);
    EXPECT_FALSE(loaded->Save(SpreadsheetUtf8ToWide(dir.Path("numbers.xls"))));
}

TEST(SpreadsheetText, WideAndUtf8) {
    EXPECT_EQ(SpreadsheetWideToUtf8(L"a位😀"), "a位😀");
    EXPECT_EQ(SpreadsheetUtf8ToWide("a位😀"), L"a位😀");
    // Malformed bytes, a cut sequence and an encoded surrogate.
    EXPECT_EQ(SpreadsheetUtf8ToWide("\xff" "a\xe4\xbd"), L"\xFFFD" L"a\xFFFD\xFFFD");
    EXPECT_EQ(SpreadsheetUtf8ToWide("\xed\xa0\x80"), L"\xFFFD\xFFFD\xFFFD");
}
