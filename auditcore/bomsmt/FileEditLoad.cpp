// Loading the BOM sheet from a workbook or a CSV file, and cleaning it.
#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>

#include "auditcore/bomsmt/BomCsv.h"
#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/BomWorkbookFile.h"
#include "auditcore/bomsmt/FileEditOperate.h"
#include "platform/CodePage936.h"

using bomsmt_detail::BomFileKind;
using bomsmt_detail::KindOfBomPath;
using bomsmt_detail::NewBookForPath;

namespace {

// Both limits are exclusive bounds for workbook loads: they are handed to the reader and applied
// again when rows are copied. CSV loads do not use them.
constexpr int kMaxSheetRows = 3000;
constexpr int kMaxSheetCols = 60;

// Full-width ASCII forms (U+FF01 to U+FF5E) and the ideographic space become
// their ASCII characters: the half-width folding of code page 936 text,
// done on the wide text so that no other character is lost.
std::wstring FoldFullWidth(std::wstring text) {
    for (wchar_t& c : text) {
        // The full-width block runs parallel to ASCII, so one offset serves it all: U+FF21 gives
        // 0xFF21 - 0xFF01 + 0x21 = 0x41, "A".
        if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<wchar_t>(c - 0xFF01 + 0x21);
        if (c == 0x3000) c = L' ';
    }
    return text;
}

// A number cell as "%f" prints it (locale-free), trailing decimal zeros and
// a bare point removed.
std::string NumberText(double value) {
    // Large enough for every finite double: at most 309 integer digits, a sign, the point and six
    // decimals make 317 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    TrimDecimalZeros(text);
    return text;
}

std::string CellText(const platform::SpreadsheetSheet& sheet, int row, int col) {
    switch (sheet.CellType(row, col)) {
    case platform::kCellNumber:
        return NumberText(sheet.ReadNum(row, col));
    case platform::kCellText: {
        std::string text = platform::SpreadsheetWideToUtf8(FoldFullWidth(sheet.ReadStr(row, col)));
        CleanCellStr(text);
        return text;
    }
    default:
        return std::string();  // empty, boolean, error
    }
}

// The parameter is a copy, so testing a cell never trims the stored text.
bool IsBlank(std::string text) { return TrimBlankStr(text).empty(); }

}  // namespace

// The 100 percent report also follows a failed load, so only the return value tells success.
int FileEditOperate::ParseData() {
    const int result = ParseExcel();
    if (m_progress) RefreshProgress(0, 0, 100.0);
    return result;
}

int FileEditOperate::ParseExcel() {
    // The old rows go even if the new file then fails to load, and record pointers handed out
    // earlier become invalid. The column assignments are reset too, since they index the old
    // sheet's columns.
    clearData();
    m_colManagement.ResetColState();
    m_truncated = false;
    RefreshProgress(0, 0, 20.0);
    switch (KindOfBomPath(m_bomPath)) {
    case BomFileKind::XmlBook:
        return ReadWorkbook(true);
    case BomFileKind::BinaryBook:
        return ReadWorkbook(false);
    case BomFileKind::Csv:
        return ParseCSV();
    default:
        return -1;
    }
}

int FileEditOperate::ReadWorkbook(bool xml) {
    bomsmt_detail::BookHandle book(xml ? platform::SpreadsheetBook::CreateXmlBook()
                                       : platform::SpreadsheetBook::CreateBinaryBook());
    if (!book) return -2;
    // The limits must be set before Load, which does the reading.
    book->SetReadLimits({kMaxSheetRows, kMaxSheetCols});
    if (!book->Load(m_bomPath)) return -2;

    const platform::SpreadsheetSheet* sheet = nullptr;
    // A name takes precedence over the index. If no sheet bears it, there is no fallback to the
    // index: sheet stays null, no row is read and the result is -4.
    if (!m_sheetName.empty()) {
        for (int i = 0; i < book->SheetCount() && !sheet; ++i)
            if (book->SheetName(i) == m_sheetName) sheet = book->GetSheet(i);
    } else if (m_sheetIndex <= static_cast<unsigned>(INT_MAX)) {
        // The range test above keeps an index beyond INT_MAX from turning into a negative int
        // here.
        sheet = book->GetSheet(static_cast<int>(m_sheetIndex));
    }
    if (sheet) {
        const int rowEnd = std::min(sheet->LastRow(), kMaxSheetRows);
        const int colEnd = std::min(sheet->LastCol(), kMaxSheetCols);
        // Exactly 3000 rows and 60 columns still count as complete; a LastRow of 3001 sets the
        // flag.
        m_truncated = sheet->LastRow() > kMaxSheetRows || sheet->LastCol() > kMaxSheetCols;
        // Rows start at the first used one, but columns start at 0, so until cleaning a cell's
        // index equals its sheet column.
        for (int r = sheet->FirstRow(); r < rowEnd; ++r) {
            auto* record = new STUFILEDATA;
            record->cells.reserve(static_cast<size_t>(std::max(colEnd, 0)));
            for (int c = 0; c < colEnd; ++c) record->cells.push_back(CellText(*sheet, r, c));
            m_rows.push_back(record);
        }
    }
    // All texts have been copied into the records, so the workbook can be released before the
    // cleaning; sheet must not be used after this.
    book.reset();
    // Decided before the cleaning: a sheet with only blank rows returns 0, although AdjustData
    // then empties the table.
    const int result = m_rows.empty() ? -4 : 0;
    FinishLoad();
    return result;
}

void FileEditOperate::FinishLoad() {
    // Cleaning comes first because it removes columns; positions recognised before it would no
    // longer fit the cells.
    AdjustData();
    AnalysisColTitle();
}

int FileEditOperate::ParseCSV() {
    std::ifstream in(platform::SpreadsheetWideToUtf8(m_bomPath), std::ios::binary);
    if (!in) {
        FinishLoad();
        return -2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Code page 936 on disk, unless the file says it is UTF-8.
    static const std::string kUtf8Mark = "\xEF\xBB\xBF";
    // The mark is cut off so that it does not become part of the first cell. A file shorter than
    // three bytes compares unequal and takes the code page 936 path.
    const std::string text = bytes.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0 ? bytes.substr(kUtf8Mark.size())
                                                                             : platform::Cp936ToUtf8(bytes);
    // Lines are cut before fields are split, so each record is one physical line. Records are
    // appended; ParseExcel has emptied the table beforehand. A file without rows still returns 0,
    // unlike a workbook.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Steps over the line feed. For a last line without one, end is the text size, so start
        // passes it and the loop ends.
        start = end + 1;
        if (line.empty()) continue;
        auto* record = new STUFILEDATA;
        record->cells = SplitCsvLine(line);
        m_rows.push_back(record);
    }
    FinishLoad();
    return 0;
}

void FileEditOperate::AdjustData() {
    const size_t width = static_cast<size_t>(GetMaxColCount());
    if (m_rows.empty() || width == 0) return;
    // The width is that of the widest row, so this only pads and never cuts. The column test below
    // indexes every row up to width and relies on it.
    for (STUFILEDATA* record : m_rows) record->cells.resize(width);

    // Runs backwards because each deletion moves the later rows down by one.
    for (int r = GetCurBomSize() - 1; r >= 0; --r) {
        const auto& cells = m_rows[static_cast<size_t>(r)]->cells;
        if (std::all_of(cells.begin(), cells.end(), IsBlank)) DeleteRowData(r);
    }
    // With no rows left, the column test would hold for every column.
    if (m_rows.empty()) return;
    std::vector<int> blankCols;
    for (size_t c = 0; c < width; ++c) {
        const bool blank = std::all_of(m_rows.begin(), m_rows.end(),
                                       [c](const STUFILEDATA* record) { return IsBlank(record->cells[c]); });
        if (blank) blankCols.push_back(static_cast<int>(c));
    }
    DeleteMutiColData(blankCols);
}

int FileEditOperate::GetExcelSheetName(const std::wstring& path, std::vector<std::wstring>& names) {
    bomsmt_detail::BookHandle book = NewBookForPath(path);
    if (!book) return 255;
    book->SetReadLimits({0, 0});  // the names only
    if (!book->Load(path)) return 254;
    for (int i = 0; i < book->SheetCount(); ++i) names.push_back(book->SheetName(i));
    return 0;
}
