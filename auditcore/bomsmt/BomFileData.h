#pragma once

#include <map>
#include <string>
#include <vector>

// The check result of one BOM row. flags is a bit set of findings: 0 when
// the row was never checked, 0x1 when it was checked without findings.
// messages holds, for a flag value, the texts that explain it; under 64
// (repeated designators) the texts name other rows by their 1-based row
// numbers, as items "text[n,m]" joined with ":".
struct STUBOMCHECKRESULT {
    int flags = 0;
    int designatorCount = 0;
    int foundByMaterialCode = 0;
    std::map<int, std::vector<std::string>> messages;
};

// One row of the BOM sheet: its check result and its cell texts (UTF-8),
// cell i belonging to sheet column i.
struct STUFILEDATA {
    STUBOMCHECKRESULT result;
    std::vector<std::string> cells;
};

// The flag and message key of repeated designators.
constexpr int kBomFlagRepeatedDesignator = 0x40;
constexpr int kBomFlagChecked = 0x1;
