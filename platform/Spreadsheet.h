#pragma once

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Workbooks: reading ".xls" (BIFF5/BIFF8, our own reader) and ".xlsx"
// (Office Open XML, our own reader over minizip and expat), writing ".xlsx"
// (through libxlsxwriter) and ".xls" (our own BIFF8 writer of text cells in a
// Compound File container).
//
// A book holds its sheets in memory. Rows and columns are zero-based. Texts
// cross the interface as wide strings; inside they are kept as UTF-8.
//
// Cell kinds: 1 number, 2 text, any other value for an empty cell, a boolean
// or an error. A date or time cell reads as a number cell holding its serial
// value in the 1900 date system (day 1 = 1900-01-01, the time of day as the
// fraction), as a spreadsheet shows a date: a number with a date format; a
// date of a 1904-based ".xls" book reads as the 1900-system serial of the
// same day. An ".xlsx" date cell outside the years 1900-9999 reads as its
// text. A formula cell reads as its cached value (a boolean or an error as
// such).
namespace platform {

enum SpreadsheetCellKind : int {
    kCellEmpty = 0,
    kCellNumber = 1,
    kCellText = 2,
    kCellOther = 3,  // boolean, error
};

// The largest part of each sheet that loading keeps, and of the book: all
// sheets together keep at most maxRows * maxCols cells. Cells at or beyond
// the limits are not stored; they still count for the used range, and a
// reader may stop at the first row past the row limit (or the first cell past
// the book's), so a last row beyond the limit only says that the sheet is
// larger.
struct SpreadsheetReadLimits {
    int maxRows = INT_MAX;
    int maxCols = INT_MAX;
};

class SpreadsheetSheet {
public:
    explicit SpreadsheetSheet(std::wstring name);
    SpreadsheetSheet(const SpreadsheetSheet&) = delete;
    SpreadsheetSheet& operator=(const SpreadsheetSheet&) = delete;

    const std::wstring& Name() const { return m_name; }
    // First row holding a cell; 0 for an empty sheet.
    int FirstRow() const;
    // One past the last row holding a cell, and one past the last column.
    int LastRow() const { return m_rowEnd; }
    int LastCol() const { return m_colEnd; }

    int CellType(int row, int col) const;
    double ReadNum(int row, int col) const;  // 0 for a cell that is no number
    std::wstring ReadStr(int row, int col) const;  // empty for a cell that is no text
    // Writes a text cell; false for a negative row or column.
    bool WriteStr(int row, int col, const std::wstring& text);

    // Filling by the readers and reading by the writers (UTF-8 texts).
    struct Cell {
        int kind = kCellEmpty;
        double number = 0;
        std::string text;
    };
    void SetCell(int row, int col, Cell cell);
    // Counts a cell past the read limits for the used range only.
    void NoteCell(int row, int col);
    const Cell* FindCell(int row, int col) const;
    Cell* FindCell(int row, int col);
    const std::map<int, std::map<int, Cell>>& Rows() const { return m_rows; }

private:
    std::wstring m_name;
    std::map<int, std::map<int, Cell>> m_rows;
    int m_rowEnd = 0;
    int m_colEnd = 0;
    int m_firstNoted = INT_MAX;
};

class SpreadsheetBook {
public:
    enum class Kind { Binary, Xml };  // ".xls", ".xlsx"

    // An empty book of that kind; never null.
    static SpreadsheetBook* CreateBinaryBook();
    static SpreadsheetBook* CreateXmlBook();
    // Frees the book and its sheets.
    void Release();

    Kind GetKind() const { return m_kind; }
    void SetReadLimits(SpreadsheetReadLimits limits) { m_limits = limits; }

    // Replaces the sheets with those of the file; false (and no sheets) when
    // the file cannot be read as a book of this kind.
    bool Load(const std::wstring& path);
    int SheetCount() const { return static_cast<int>(m_sheets.size()); }
    std::wstring SheetName(int index) const;  // empty out of range
    SpreadsheetSheet* GetSheet(int index);  // null out of range
    SpreadsheetSheet* AddSheet(const std::wstring& name);
    // Writes the book; false when the file cannot be written. Only text cells
    // are written, so a book holding another kind of cell is not saved; an
    // empty text leaves its cell empty in the file.
    bool Save(const std::wstring& path) const;

private:
    explicit SpreadsheetBook(Kind kind) : m_kind(kind) {}
    ~SpreadsheetBook() = default;
    SpreadsheetBook(const SpreadsheetBook&) = delete;
    SpreadsheetBook& operator=(const SpreadsheetBook&) = delete;

    Kind m_kind;
    SpreadsheetReadLimits m_limits;
    std::vector<std::unique_ptr<SpreadsheetSheet>> m_sheets;
};

// Wide text and UTF-8 (code points; malformed UTF-8 becomes U+FFFD).
std::string SpreadsheetWideToUtf8(const std::wstring& text);
std::wstring SpreadsheetUtf8ToWide(const std::string& text);

}  // namespace platform
