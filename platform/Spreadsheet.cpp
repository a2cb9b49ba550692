/*
 * Holds a workbook in memory as sheets of sparse rows and converts its text between wide strings
 * and UTF-8. Cell text is stored as UTF-8, so WriteStr encodes on the way in and ReadStr decodes
 * on the way out. The kind a book was created with selects the reader and writer that Load and
 * Save hand the work to. Load fills a separate list and takes it over only on success, while Save
 * turns down any book with a cell that is not text.
 */
#include "platform/Spreadsheet.h"

#include <algorithm>
#include <exception>

#include "platform/SpreadsheetFormats.h"

namespace platform {

using spreadsheet_detail::SheetList;

// Negative limits count as 0. The product is formed in long long, because 1048576 rows by 16384
// columns, for example, is 17179869184 and does not fit an int.
long long spreadsheet_detail::BookCellLimit(const SpreadsheetReadLimits& limits) {
    return static_cast<long long>(std::max(limits.maxRows, 0)) * std::max(limits.maxCols, 0);
}

// ---- text ----

std::string SpreadsheetWideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<unsigned long>(wc);
        // Surrogates and values past the Unicode range have no UTF-8 form and become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then twice 6 bits.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring SpreadsheetUtf8ToWide(const std::string& text) {
    // The smallest code point allowed for each count of extra bytes. It rejects overlong forms: C0
    // 80 decodes to 0, which is below 0x80.
    static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        // The lead byte's high bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a character.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        unsigned long c = extra > 0 ? (b & (0x3F >> extra)) : b;
        bool ok = extra >= 0 && i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // ok is tested first, since extra may be -1 and must not index kMin then.
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<wchar_t>(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still read.
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

// ---- sheet ----

SpreadsheetSheet::SpreadsheetSheet(std::wstring name) : m_name(std::move(name)) {}

// The lowest row stored or merely noted, or 0 for a sheet with neither.
int SpreadsheetSheet::FirstRow() const {
    int first = m_rows.empty() ? INT_MAX : m_rows.begin()->first;
    first = std::min(first, m_firstNoted);
    return first == INT_MAX ? 0 : first;
}

// Widens the used range without storing a cell. The ends are exclusive, so row 4 gives a row end
// of at least 5; INT_MAX stays as it is because adding 1 would overflow.
void SpreadsheetSheet::NoteCell(int row, int col) {
    if (row < 0 || col < 0) return;
    m_rowEnd = std::max(m_rowEnd, row == INT_MAX ? row : row + 1);
    m_colEnd = std::max(m_colEnd, col == INT_MAX ? col : col + 1);
    m_firstNoted = std::min(m_firstNoted, row);
}

void SpreadsheetSheet::SetCell(int row, int col, Cell cell) {
    if (row < 0 || col < 0) return;
    NoteCell(row, col);
    m_rows[row][col] = std::move(cell);
}

const SpreadsheetSheet::Cell* SpreadsheetSheet::FindCell(int row, int col) const {
    auto r = m_rows.find(row);
    if (r == m_rows.end()) return nullptr;
    auto c = r->second.find(col);
    return c == r->second.end() ? nullptr : &c->second;
}

SpreadsheetSheet::Cell* SpreadsheetSheet::FindCell(int row, int col) {
    return const_cast<Cell*>(static_cast<const SpreadsheetSheet*>(this)->FindCell(row, col));
}

int SpreadsheetSheet::CellType(int row, int col) const {
    const Cell* c = FindCell(row, col);
    return c ? c->kind : kCellEmpty;
}

// Text and missing cells also give 0.0; CellType tells them from a real zero.
double SpreadsheetSheet::ReadNum(int row, int col) const {
    const Cell* c = FindCell(row, col);
    return c && c->kind == kCellNumber ? c->number : 0.0;
}

std::wstring SpreadsheetSheet::ReadStr(int row, int col) const {
    const Cell* c = FindCell(row, col);
    return c && c->kind == kCellText ? SpreadsheetUtf8ToWide(c->text) : std::wstring();
}

bool SpreadsheetSheet::WriteStr(int row, int col, const std::wstring& text) {
    if (row < 0 || col < 0) return false;
    SetCell(row, col, Cell{kCellText, 0.0, SpreadsheetWideToUtf8(text)});
    return true;
}

// ---- book ----

SpreadsheetBook* SpreadsheetBook::CreateBinaryBook() { return new SpreadsheetBook(Kind::Binary); }
SpreadsheetBook* SpreadsheetBook::CreateXmlBook() { return new SpreadsheetBook(Kind::Xml); }
void SpreadsheetBook::Release() { delete this; }

bool SpreadsheetBook::Load(const std::wstring& path) {
    // Cleared before reading, so a failed load leaves an empty book, and sheet pointers handed out
    // earlier are no longer valid.
    m_sheets.clear();
    SheetList sheets;
    const std::string narrow = SpreadsheetWideToUtf8(path);
    bool ok = false;
    // A reader that runs out of memory on a hostile file fails the load; it
    // never ends the program.
    try {
        ok = m_kind == Kind::Xml ? spreadsheet_detail::ReadXlsxBook(narrow, m_limits, sheets)
                                 : spreadsheet_detail::ReadXlsBook(narrow, m_limits, sheets);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) m_sheets = std::move(sheets);
    return ok;
}

std::wstring SpreadsheetBook::SheetName(int index) const {
    return index >= 0 && index < SheetCount() ? m_sheets[index]->Name() : std::wstring();
}

SpreadsheetSheet* SpreadsheetBook::GetSheet(int index) {
    return index >= 0 && index < SheetCount() ? m_sheets[index].get() : nullptr;
}

SpreadsheetSheet* SpreadsheetBook::AddSheet(const std::wstring& name) {
    // The book owns each sheet through a pointer of its own, so the returned address stays valid
    // when more sheets are added, until Load or Release.
    m_sheets.push_back(std::make_unique<SpreadsheetSheet>(name));
    return m_sheets.back().get();
}

bool SpreadsheetBook::Save(const std::wstring& path) const {
    // All cells are checked before a writer is called, so a refused book leaves an existing file
    // at the path as it was.
    for (const auto& sheet : m_sheets)
        for (const auto& row : sheet->Rows())
            for (const auto& cell : row.second)
                if (cell.second.kind != kCellText) return false;
    const std::string narrow = SpreadsheetWideToUtf8(path);
    if (narrow.empty()) return false;
    return m_kind == Kind::Xml ? spreadsheet_detail::WriteXlsxBook(narrow, m_sheets)
                               : spreadsheet_detail::WriteXlsBook(narrow, m_sheets);
}

}  // namespace platform
