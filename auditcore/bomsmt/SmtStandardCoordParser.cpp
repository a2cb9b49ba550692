/*
 * Reads component positions from one sheet of an .xls or .xlsx workbook into a list of designator,
 * point and rotation. ParseExcel turns each row into text cells and skips rows until
 * CheckCoordFormat recognises one; that row fixes the columns, and ProcessData turns it and the
 * rows after it into points. The constructor and SetFileDir both start a parse, and GetAllPoint
 * hands out a copy of the result.
 */
#include "auditcore/bomsmt/SmtStandardCoordParser.h"

#include <algorithm>
#include <memory>

#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/BomText.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Spreadsheet.h"

namespace {

std::wstring LowerPathEnd(const std::wstring& path, std::size_t n) {
    // A path shorter than the extension gives an empty string, which matches neither format.
    std::wstring end = path.size() >= n ? path.substr(path.size() - n) : std::wstring();
    for (wchar_t& c : end)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return end;
}

// A number cell as "%f" (locale-free, six decimals, any magnitude); a text
// cell lowered; anything else empty.
std::string CoordCellText(const platform::SpreadsheetSheet& sheet, int row, int col) {
    switch (sheet.CellType(row, col)) {
    case platform::kCellNumber:
        return DoubleToString(sheet.ReadNum(row, col), 6);
    case platform::kCellText:
        return ToLowerStr(platform::SpreadsheetWideToUtf8(sheet.ReadStr(row, col)));
    default:
        return std::string();
    }
}

// Number cells pass because they are written with six decimals: 12 becomes "12.000000". A text
// cell "12" fails for want of a point. The digits on both sides are optional, so a "." anywhere in
// the cell is enough.
bool HoldsDecimal(const std::string& cell) {
    static const std::regex pattern = CompileBomPattern("[-]*[0-9]*\\.[0-9]*", false);
    std::string match;
    return SearchBomPattern(pattern, cell, match);
}

double CellNumber(const std::vector<std::string>& cells, int col) {
    // A column outside the row reads as 0 instead of reaching past the vector.
    if (col < 0 || col >= static_cast<int>(cells.size())) return 0.0;
    return ReadLeadingNumber(cells[col]);
}

// Lets unique_ptr give the book back through Release on every return path, instead of deleting it.
struct BookReleaser {
    void operator()(platform::SpreadsheetBook* book) const { book->Release(); }
};

}  // namespace

SmtStandardCoordParser::SmtStandardCoordParser(const std::wstring& path, int sheetIndex)
    : m_path(path), m_sheetIndex(sheetIndex) {
    // The result is dropped here; after a failed parse GetAllPoint returns false.
    ParseExcel();
}

bool SmtStandardCoordParser::SetFileDir(const std::wstring& path, int sheetIndex) {
    m_path = path;
    m_sheetIndex = sheetIndex;
    return ParseExcel();
}

bool SmtStandardCoordParser::ParseExcel() {
    // Cleared before anything can fail, so a failed load does not leave the points of the previous
    // file behind.
    m_points.clear();
    std::unique_ptr<platform::SpreadsheetBook, BookReleaser> book;
    if (LowerPathEnd(m_path, 5) == L".xlsx")
        book.reset(platform::SpreadsheetBook::CreateXmlBook());
    else if (LowerPathEnd(m_path, 4) == L".xls")
        book.reset(platform::SpreadsheetBook::CreateBinaryBook());
    else
        return false;
    // The limits must be set before Load for them to bound what it reads.
    book->SetReadLimits({kCoordMaxRows, kCoordMaxCols});
    if (!book->Load(m_path)) return false;
    const platform::SpreadsheetSheet* sheet = book->GetSheet(m_sheetIndex);
    if (!sheet) return false;
    const int rowEnd = std::min(kCoordMaxRows, sheet->LastRow());
    const int colEnd = std::min(kCoordMaxCols, sheet->LastCol());
    bool layoutKnown = false;
    // Columns of the wide layout, where column 1 is empty; with four columns x, y and rotation
    // each stand one further left.
    int xCol = 2, yCol = 3, rotationCol = 4;
    for (int row = std::max(0, sheet->FirstRow()); row < rowEnd; ++row) {
        std::vector<std::string> cells;
        // Each row gets colEnd cells from column 0 on, so the cell count that selects the layout
        // is the same for the whole sheet.
        for (int col = 0; col < colEnd; ++col) cells.push_back(CoordCellText(*sheet, row, col));
        if (!layoutKnown) {
            // Rows above the first recognised one, such as headings, are skipped. Later rows are
            // not checked again: with a designator they become points even if a coordinate cell is
            // empty.
            if (!CheckCoordFormat(cells)) continue;
            layoutKnown = true;
            if (cells.size() == 4) {
                xCol = 1;
                yCol = 2;
                rotationCol = 3;
            }
        }
        ProcessData(cells, 0, xCol, yCol, colEnd, rotationCol);
    }
    // True says that the sheet could be read, not that a point was found.
    return true;
}

bool SmtStandardCoordParser::CheckCoordFormat(const std::vector<std::string>& cells) {
    if (cells.size() == 4) return HoldsDecimal(cells[1]) && HoldsDecimal(cells[2]);
    // Five or more columns count only with an empty column 1: "r1", "", "12.500000", "3.000000",
    // "90.000000" is accepted.
    if (cells.size() >= 5 && cells[1].empty()) return HoldsDecimal(cells[2]) && HoldsDecimal(cells[3]);
    return false;
}

void SmtStandardCoordParser::ProcessData(const std::vector<std::string>& cells, int designatorCol, int xCol,
                                         int yCol, int colCount, int rotationCol) {
    if (static_cast<int>(cells.size()) < colCount) return;
    // Rows without a designator, blank ones included, give no point.
    if (designatorCol < 0 || designatorCol >= static_cast<int>(cells.size()) || cells[designatorCol].empty())
        return;
    STUCoordPOINTINFO info;
    info.designator = cells[designatorCol];
    info.point = AcGePoint2d(CellNumber(cells, xCol), CellNumber(cells, yCol));
    // A negative column stands for a layout without rotation.
    info.rotation = rotationCol < 0 ? 0.0 : CellNumber(cells, rotationCol);
    m_points.push_back(info);
}

bool SmtStandardCoordParser::GetAllPoint(std::vector<STUCoordPOINTINFO>& points) const {
    // With no points the caller's vector is left as it was, not emptied.
    if (m_points.empty()) return false;
    points = m_points;
    return true;
}
