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

// The workbook stream of a ".xls" file ("Workbook", or "Book" for BIFF5) from
// its Compound File container; false when the file is no such container,
// has neither stream or its chains are malformed.
bool ReadXlsStream(const std::string& path, std::string& stream);
// False when the stream announces more shared strings or cells than it can
// hold: a book that lies about its counts is refused.
bool XlsCountsFit(const std::string& stream);

// The cells that a reader keeps in all sheets of a book together: as many as
// one sheet may hold under the limits.
long long BookCellLimit(const SpreadsheetReadLimits& limits);

// The 1900-system serial of a calendar date and time of day (1900-03-01 is
// day 61, as spreadsheets count the nonexistent 1900-02-29 as day 60).
double DateSerial(int year, int month, int day, int hour, int minute, double second);

}  // namespace platform::spreadsheet_detail
