#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Spreadsheet.h"

// The file formats behind SpreadsheetBook: each reader fills the sheet list
// of a book (and answers false for a file it cannot read), each writer writes
// the text cells of the sheets.
namespace platform::spreadsheet_detail {

using SheetList = std::vector<std::unique_ptr<SpreadsheetSheet>>;

bool ReadXlsBook(const std::string& path, const SpreadsheetReadLimits& limits, SheetList& sheets);
bool ReadXlsxBook(const std::string& path, const SpreadsheetReadLimits& limits, SheetList& sheets);
bool WriteXlsxBook(const std::string& path, const SheetList& sheets);
bool WriteXlsBook(const std::string& path, const SheetList& sheets);

// What a look at a ".xls" file before reading found: the boolean and error
// cells (sheet index, row, column). False when the file is no Compound File
// with a workbook stream, or announces more strings or cells than it can
// hold.
struct XlsFileFacts {
    struct CellRef {
        int sheet, row, col;
    };
    std::vector<CellRef> otherCells;
};
bool CheckXlsFile(const std::string& path, XlsFileFacts& facts);

// The 1900-system serial of a calendar date and time of day (1900-03-01 is
// day 61, as spreadsheets count the nonexistent 1900-02-29 as day 60).
double DateSerial(int year, int month, int day, int hour, int minute, double second);

}  // namespace platform::spreadsheet_detail
