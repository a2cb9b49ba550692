#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/bomsmt/BomFileData.h"
#include "deskshell/auditrules/AuditRuleFile.h"

// The widget-free rules of the BOM checks in the analysis window: which
// check items the audit rule file switches on, what a row's check result
// looks like in its result cell, and how designator-repeat details are
// renumbered from file rows to table rows.
namespace bomchecks {

// The five check items the audit rule file switches, as the sheet model
// numbers them (item i has key kCheckItemKeys[i]).
extern const char* const kCheckItemKeys[5];

// The check items a rule file lists: (item, "action") in file order, and
// the OR of the actions. Keys other than the five are skipped; "action" is
// read as an integer, 0 when absent.
struct CheckItemSwitches {
    std::vector<std::pair<int, int>> items;
    int accumulated = 0;
};
CheckItemSwitches ReadCheckItems(const AuditRuleList& rules);

// One button of a result cell: the state bit it shows, its colour, its
// maximum height, the untranslated state text with what follows it, and
// its tool tip. The text lines it counts toward the row height.
//
// The text is the translated state text, `separator`, the translated
// `tailLabel` and `tailText`. The tool tip is `toolTip`, or, when
// `toolTipIsTail` is set, the translated `tailLabel` and `tailText`.
struct ResultButton {
    int bit = 0;
    const char* stateText = "";
    std::string separator;
    const char* tailLabel = "";
    std::string tailText;
    const char* colour = "";
    int maxHeight = 25;
    int lines = 1;
    std::string toolTip;
    bool toolTipIsTail = false;
};

// What a row's result cell shows: a label for the states 0 and 1, else one
// button per set error bit in display order; the row height it needs.
struct ResultCellPlan {
    bool label = false;
    const char* labelText = "";
    const char* background = "";
    const char* foreground = "";
    std::vector<ResultButton> buttons;
    int height = 25;
};

// Renumbers the designator-repeat details of a result; the identity when
// the table shows file order.
using RepeatRenumber = std::function<std::string(const std::string& details)>;

// The state bits in the order their buttons appear.
const std::vector<int>& ButtonOrder();
// The untranslated text of a state bit (0 and 1 included); "" for others.
const char* StateText(int bit);
ResultCellPlan DescribeResult(const STUBOMCHECKRESULT& result, const RepeatRenumber& renumber);
// A text that differs whenever two plans would draw different cells.
std::string PlanKey(const ResultCellPlan& plan);

// Rewrites "D[3,9]:E[4]" with each 1-based file row replaced by the table
// position that `positionOf` gives it (1-based; 0 or less drops the number).
// An empty text stays empty.
std::string MapRowsToDisplay(const std::string& details, const std::function<int(int fileRow)>& positionOf);

// The result counts a full check hands to the upload: rows whose state is
// above 1, and the sum of the counted quantities.
struct CheckCounts {
    int errors = 0;
    int components = 0;
};
CheckCounts CountResults(const std::vector<STUFILEDATA*>& records);

}  // namespace bomchecks
