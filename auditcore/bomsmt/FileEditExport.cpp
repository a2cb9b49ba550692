// Writing the BOM sheet out again: chosen columns as a workbook or a CSV
// file, or every cell as a workbook.
#include <fstream>

#include "auditcore/bomsmt/BomCsv.h"
#include "auditcore/bomsmt/BomWorkbookFile.h"
#include "auditcore/bomsmt/FileEditOperate.h"
#include "platform/CodePage936.h"

using bomsmt_detail::NewBookForPath;
using platform::SpreadsheetUtf8ToWide;

namespace {

// The cell of the table column, empty when the row has no such cell.
const std::string& CellOf(const STUFILEDATA& record, int col) {
    static const std::string kEmpty;
    return col >= 0 && static_cast<size_t>(col) < record.cells.size() ? record.cells[static_cast<size_t>(col)] : kEmpty;
}

// A new book of the path's kind holding the one sheet "Sheet1"; null when
// the path names no workbook.
platform::SpreadsheetSheet* NewExportBook(const std::wstring& path, bomsmt_detail::BookHandle& book) {
    book = NewBookForPath(path);
    return book ? book->AddSheet(L"Sheet1") : nullptr;
}

}  // namespace

std::string FileEditOperate::ExportTitle(int col) const { return m_colManagement.GetExportNameByCol(col); }

bool FileEditOperate::ExportBomData(std::vector<int> cols, std::wstring path, int kind, int titles) {
    if (cols.empty() || path.empty()) return false;
    if (kind == 0) return ExportExcelBom(std::move(cols), std::move(path), titles);
    if (kind == 1) return ExportCSVBom(std::move(cols), std::move(path), titles);
    return false;
}

bool FileEditOperate::ExportExcelBom(std::vector<int> cols, std::wstring path, int titles) {
    if (cols.empty() || path.empty() || m_rows.empty()) return false;
    bomsmt_detail::BookHandle book;
    platform::SpreadsheetSheet* sheet = NewExportBook(path, book);
    if (!sheet) return false;
    int start = 0;
    if (titles) {
        // A column without a kind gets no title cell.
        for (size_t j = 0; j < cols.size(); ++j) {
            const std::string title = ExportTitle(cols[j]);
            if (!title.empty()) sheet->WriteStr(0, static_cast<int>(j), SpreadsheetUtf8ToWide(title));
        }
        start = 1;
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (size_t j = 0; j < cols.size(); ++j) {
            const std::string& text = CellOf(*m_rows[r], cols[j]);
            if (!text.empty()) sheet->WriteStr(start + static_cast<int>(r), static_cast<int>(j), SpreadsheetUtf8ToWide(text));
        }
    }
    return book->Save(path);
}

bool FileEditOperate::ExportOriginalExcelBom(std::wstring path, bool titles) {
    if (path.empty() || m_rows.empty()) return false;
    bomsmt_detail::BookHandle book;
    platform::SpreadsheetSheet* sheet = NewExportBook(path, book);
    if (!sheet) return false;
    int start = 0;
    if (titles) {
        // Under every column of the first row, also where the title is empty.
        for (size_t i = 0; i < m_rows.front()->cells.size(); ++i)
            sheet->WriteStr(0, static_cast<int>(i), SpreadsheetUtf8ToWide(ExportTitle(static_cast<int>(i))));
        start = 1;
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& cells = m_rows[r]->cells;
        for (size_t i = 0; i < cells.size(); ++i)
            sheet->WriteStr(start + static_cast<int>(r), static_cast<int>(i), SpreadsheetUtf8ToWide(cells[i]));
    }
    return book->Save(path);
}

bool FileEditOperate::ExportCSVBom(std::vector<int> cols, std::wstring path, int titles) {
    if (cols.empty() || path.empty() || m_rows.empty()) return false;
    std::ofstream out(platform::SpreadsheetWideToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Quoted fields (inner quotes doubled), commas, CR LF, code page 936.
    auto writeLine = [&](auto fieldOf) {
        std::string line;
        for (size_t j = 0; j < cols.size(); ++j) line += (j ? "," : "") + QuoteCsvField(fieldOf(cols[j]));
        line += "\r\n";
        const std::string encoded = platform::Utf8ToCp936(line);
        out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    };
    if (titles) writeLine([this](int col) { return ExportTitle(col); });
    for (const STUFILEDATA* record : m_rows) writeLine([record](int col) { return CellOf(*record, col); });
    out.close();
    return static_cast<bool>(out);
}
