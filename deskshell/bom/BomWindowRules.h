#pragma once

#include <string>
#include <vector>

// The widget-free rules of the BOM analysis window: which sheet of a
// workbook it reads, which texts a progress report shows, what a table
// selection means to the delete and insert actions, and which rows hold
// their cell widgets.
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

// The rows whose result, search and operation cells exist (inclusive; empty
// when last < first): the rows in view, from the top row on, and a margin
// of kCellMarginRows above and below. A view that shows fewer than
// kMinimumShownRows rows (one not laid out yet) counts as showing that many,
// so a table shown later has its first screen ready.
constexpr int kCellMarginRows = 20;
constexpr int kMinimumShownRows = 30;
struct RowBand {
    int first = 0;
    int last = -1;
};
RowBand CellRowBand(int topRow, int shownRows, int rowCount);

}  // namespace bomwindow
