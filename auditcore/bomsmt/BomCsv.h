#pragma once

#include <string>
#include <vector>

// The CSV line rule of BOM and placement files, read as RFC 4180 fields: a
// field in double quotes may hold commas, and a doubled quote inside it
// stands for one quote; an unquoted field runs to the next comma. A comma
// at the very end of the line adds no empty field; the empty line gives no
// field. Text after a closing quote up to the next comma is kept with the
// field, and a quote that is never closed runs to the end of the line.
std::vector<std::string> SplitCsvLine(const std::string& line);

// One field as written: in double quotes, every quote inside doubled.
std::string QuoteCsvField(const std::string& text);
