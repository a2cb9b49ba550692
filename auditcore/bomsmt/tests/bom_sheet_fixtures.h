#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "platform/Spreadsheet.h"
#include "platform/testsupport/TestTempDir.h"

// Shared by the BOM sheet tests: a fresh folder, files written as bytes, the
// sheet as a table of texts, and the column catalogue the user interface
// supplies.
namespace bom_sheet_test {

namespace fs = std::filesystem;

using Folder = platform::testing::TestTempDir;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::wstring Wide(const std::string& utf8) { return platform::SpreadsheetUtf8ToWide(utf8); }

using Table = std::vector<std::vector<std::string>>;

inline Table TableOf(const FileEditOperate& sheet) {
    Table table;
    for (const STUFILEDATA* record : sheet.getExcelData()) table.push_back(record->cells);
    return table;
}

// Loads the file into the sheet (sheet index 0 unless given); the result code.
inline int Load(FileEditOperate& sheet, const std::string& path, unsigned index = 0) {
    sheet.SetBomParamter(Wide(path), index);
    return sheet.ParseData();
}

// The twelve catalogue entries with the English names as display names.
inline std::vector<STUCOLNAME> Catalogue() {
    const char* names[] = {"Value",        "Description 1", "Description 2", "Footprint",
                           "Quantity",     "Designator",    "Partnumber 1",  "Partnumber 2",
                           "Material Type", "Manufacturer", "Item"};
    std::vector<STUCOLNAME> titles;
    for (int code = 0; code <= 10; ++code) titles.push_back({-1, code, names[code], names[code]});
    titles.push_back({-1, 100, "BLANK", ""});
    return titles;
}

// Fills a sheet from a table through a CSV file of quoted UTF-8 fields.
inline void FillSheet(FileEditOperate& sheet, const Folder& folder, const Table& table) {
    std::string text = "\xEF\xBB\xBF";
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size(); ++i) {
            std::string field = row[i];
            for (size_t p = 0; (p = field.find('"', p)) != std::string::npos; p += 2) field.insert(p, "\"");
            text += (i ? ",\"" : "\"") + field + "\"";
        }
        text += "\r\n";
    }
    const std::string path = folder.Path("fill.csv");
    WriteBytes(path, text);
    ASSERT_EQ(Load(sheet, path), 0);
}

}  // namespace bom_sheet_test
