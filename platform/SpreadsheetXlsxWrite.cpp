// Writing ".xlsx" workbooks through libxlsxwriter: text cells without format.
#include <xlsxwriter.h>

#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

// Returns true only when the sheets, the cells and the closing all succeeded. A refused cell does
// not stop the loop: the file is still written without it and the result is false.
bool WriteXlsxBook(const std::string& path, const SheetList& sheets) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) return false;
    bool ok = true;
    for (const auto& sheet : sheets) {
        const std::string name = SpreadsheetWideToUtf8(sheet->Name());
        // A null name lets the library choose its default, such as Sheet1.
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.empty() ? nullptr : name.c_str());
        if (!ws) {
            ok = false;
            break;
        }
        for (const auto& row : sheet->Rows()) {
            for (const auto& cell : row.second) {
                // The bounds are tested before the casts narrow the indexes: lxw_col_t has 16
                // bits, so column 65536 would otherwise wrap to column 0.
                if (row.first > LXW_ROW_MAX - 1 || cell.first > LXW_COL_MAX - 1 ||
                    worksheet_write_string(ws, static_cast<lxw_row_t>(row.first), static_cast<lxw_col_t>(cell.first),
                                           cell.second.text.c_str(), nullptr) != LXW_NO_ERROR) {
                    ok = false;
                }
            }
        }
    }
    // Closing writes the file (and frees the workbook in every case).
    const bool written = workbook_close(wb) == LXW_NO_ERROR;
    return ok && written;
}

}  // namespace platform::spreadsheet_detail
