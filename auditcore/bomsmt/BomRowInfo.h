#pragma once

#include <string>
#include <vector>

// One BOM row as the row check reads it, built from the sheet's cells (a
// value record). A text whose kind has no column stays empty.
struct STUBOMINFO {
    // The quantity cell as a number: its value when it holds decimal digits
    // only, 0 when empty, -1 otherwise and without a quantity column.
    int quantity = -1;
    int spareNumber = 0;          // carried as 0; nothing reads it
    std::vector<int> rowNumbers;  // 1-based positions of the row in the sheet
    // The designators of the row, expanded from designatorText; filled on
    // first use when empty.
    std::vector<std::string> designators;
    std::string value;
    std::string description1;
    std::string description2;
    std::string footprint;
    std::string designatorText;  // full-width commas already turned into ","
    std::string partNumber1;
    std::string partNumber2;
    std::string spareText;  // carried empty; nothing reads it
};
