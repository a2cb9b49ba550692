// Writes a one-sheet workbook (".xlsx") from a tab-separated UTF-8 text:
// one line per row, one field per cell, all cells text. The BOM window's
// built-in template and sample are made with it at build time.
//
//   make_bom_workbook INPUT.tsv OUTPUT.xlsx SHEET
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/Spreadsheet.h"

namespace {

bool FillSheet(std::istream& input, platform::SpreadsheetSheet& sheet)
{
    std::string line;
    int row = 0;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::stringstream fields(line);
        std::string field;
        for (int col = 0; std::getline(fields, field, '\t'); ++col) {
            if (!field.empty() && !sheet.WriteStr(row, col, platform::SpreadsheetUtf8ToWide(field)))
                return false;
        }
        ++row;
    }
    return row > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: make_bom_workbook INPUT.tsv OUTPUT.xlsx SHEET\n";
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::cerr << "make_bom_workbook: cannot read " << argv[1] << '\n';
        return 1;
    }
    platform::SpreadsheetBook* book = platform::SpreadsheetBook::CreateXmlBook();
    platform::SpreadsheetSheet* sheet = book->AddSheet(platform::SpreadsheetUtf8ToWide(argv[3]));
    const bool filled = FillSheet(input, *sheet);
    const bool saved = filled && book->Save(platform::SpreadsheetUtf8ToWide(argv[2]));
    book->Release();
    if (!saved) {
        std::cerr << "make_bom_workbook: cannot write " << argv[2] << (filled ? "" : " (no rows)") << '\n';
        return 1;
    }
    return 0;
}
