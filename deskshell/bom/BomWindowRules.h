#pragma once

#include <string>
#include <vector>

// The widget-free rules of the BOM analysis window: which sheet of a
// workbook it reads, which texts a progress report shows, and what a table
// selection means to the delete and insert actions.
namespace bomwindow {

// The sheet read from a workbook: the first name whose lower-case form holds
// "bom" (workbook order), else the first name; -1 for no names.
int ChooseBomSheet(const std::vector<std::wstring>& names);

// The untranslated window title and tips of a progress report; the window
// translates them in its own context. Empty texts for unknown reports.
struct ProgressTexts {
    const char* winText;
    const char* tips;
};
ProgressTexts ProgressTextsOf(int stage, int step);

// The first selection range of the table (inclusive bounds).
struct SelectionRange {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

// What a selection selects: whole rows (descending), else whole columns
// (descending), else a block of cells to empty in place.
struct SelectionPlan {
    std::vector<int> rows;
    std::vector<int> columns;
    bool cellBlock = false;
};
SelectionPlan PlanSelection(const SelectionRange& range, int rowCount, int columnCount);

// The non-empty lines of a list joined with "\n".
std::string JoinDetailLines(const std::vector<std::string>& lines);

}  // namespace bomwindow
