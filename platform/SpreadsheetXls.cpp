// Reading ".xls" workbooks (BIFF5 and BIFF8) through freexl.
#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

namespace {

int DaysFromCivil(int y, int m, int d) {
    // Days since 1970-01-01 of a proleptic Gregorian date.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// freexl hands date and time cells out as text ("YYYY-MM-DD",
// "YYYY-MM-DD HH:MM:SS", "HH:MM:SS"); they become their serial number again.
SpreadsheetSheet::Cell DateCell(int type, const char* text) {
    int y = 1899, mo = 12, d = 31, h = 0, mi = 0;
    double s = 0;
    int got = 0;
    if (type == FREEXL_CELL_DATE) got = std::sscanf(text, "%d-%d-%d", &y, &mo, &d) == 3;
    if (type == FREEXL_CELL_DATETIME) got = std::sscanf(text, "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s) == 6;
    if (type == FREEXL_CELL_TIME) got = std::sscanf(text, "%d:%d:%lf", &h, &mi, &s) == 3;
    if (!got) return {kCellText, 0.0, text};
    double serial = DateSerial(y, mo, d, h, mi, s);
    if (type == FREEXL_CELL_TIME) serial -= std::floor(serial);
    return {kCellNumber, serial, {}};
}

SpreadsheetSheet::Cell ConvertCell(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return {kCellNumber, static_cast<double>(v.value.int_value), {}};
    case FREEXL_CELL_DOUBLE:
        return {kCellNumber, v.value.double_value, {}};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return {kCellText, 0.0, v.value.text_value ? v.value.text_value : ""};
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return DateCell(v.type, v.value.text_value ? v.value.text_value : "");
    default:
        return {kCellEmpty, 0.0, {}};
    }
}

bool ReadSheet(const void* handle, unsigned short index, const SpreadsheetReadLimits& limits,
               SpreadsheetSheet& sheet) {
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK) return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) return false;
    const unsigned readRows = std::min<unsigned>(rows, static_cast<unsigned>(std::max(limits.maxRows, 0)));
    const unsigned readCols = std::min<unsigned>(cols, static_cast<unsigned>(std::max(limits.maxCols, 0)));
    for (unsigned r = 0; r < readRows; ++r) {
        for (unsigned c = 0; c < readCols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &v) != FREEXL_OK) return false;
            if (v.type == FREEXL_CELL_NULL) continue;
            sheet.SetCell(static_cast<int>(r), static_cast<int>(c), ConvertCell(v));
        }
    }
    // Past the limits the sheet's own dimensions tell the used range.
    if (rows > readRows || cols > readCols) sheet.NoteCell(static_cast<int>(rows) - 1, static_cast<int>(cols) - 1);
    return true;
}

}  // namespace

double DateSerial(int year, int month, int day, int hour, int minute, double second) {
    // Day 0 is 1899-12-31; from 1900-03-01 on, one more for the phantom
    // 1900-02-29 that spreadsheets count.
    const int days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
    const double serial = days >= 60 ? days + 1 : days;
    return serial + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

bool ReadXlsBook(const std::string& path, const SpreadsheetReadLimits& limits, SheetList& sheets) {
    XlsFileFacts facts;
    if (!CheckXlsFile(path, facts)) return false;
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        return false;
    }
    unsigned int count = 0;
    bool ok = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
    for (unsigned i = 0; ok && i < count && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        ok = freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK;
        if (!ok) break;
        auto sheet = std::make_unique<SpreadsheetSheet>(SpreadsheetUtf8ToWide(name ? name : ""));
        ok = ReadSheet(handle, static_cast<unsigned short>(i), limits, *sheet);
        sheets.push_back(std::move(sheet));
    }
    freexl_close(handle);
    if (!ok) {
        sheets.clear();
        return false;
    }
    // freexl reads booleans and errors as numbers.
    for (const auto& ref : facts.otherCells) {
        if (ref.sheet >= static_cast<int>(sheets.size())) continue;
        SpreadsheetSheet::Cell* cell = sheets[static_cast<size_t>(ref.sheet)]->FindCell(ref.row, ref.col);
        if (cell) *cell = {kCellOther, 0.0, {}};
    }
    return true;
}

}  // namespace platform::spreadsheet_detail
