/*
 * Turns BOM check data into plain values that a window can draw, without touching any widget.
 * DescribeResult walks the set bits of a result in ButtonOrder, takes text and size from kStates
 * and lets FillButtonText add the details, renumbered by a callback for repeated designators.
 * MapRowsToDisplay does such a renumbering, and PlanKey condenses a plan into a comparable text.
 * ReadCheckItems and CountResults stand apart, reading the rule file's switches and summing up the
 * checked records. State texts are returned untranslated, so the caller must translate them.
 */
#include "deskshell/bom/BomCheckRules.h"

#include <QtGlobal>

#include "deskshell/bom/BomWindowRules.h"

namespace bomchecks {

// The index in this array is the item number that ReadCheckItems hands out, so reordering the keys
// changes what each number means.
const char* const kCheckItemKeys[5] = {"Specification", "tag_number", "Package_inspection", "Dosage_check",
                                       "Material_code"};

namespace {

// These two must equal the bits 64 and 32 in kStates, whose buttons FillButtonText treats
// specially.
constexpr int kRepeatBit = 0x40;
constexpr int kQuantityBit = 0x20;
constexpr int kRowLineHeight = 31;
constexpr int kRowPadding = 6;
constexpr int kLabelHeight = 25;
const char* const kRed = "#FF0000";
const char* const kOrange = "#CC6600";

// One state of the check result: its text, the maximum height of its
// button and the text lines it counts.
struct StateInfo {
    int bit;
    const char* text;
    int maxHeight;
    int lines;
};

// Each bit listed in ButtonOrder needs an entry here, because DescribeResult uses the looked-up
// entry without a null test. QT_TRANSLATE_NOOP only marks the texts for translation and leaves
// them as they are.
const StateInfo kStates[] = {
    {0, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Not Check"), 25, 0},
    {1, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "No Exception"), 25, 0},
    {2, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Part number not found"), 25, 1},
    {4, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Components Missing"), 25, 1},
    {8, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Specification value does not match"), 50, 2},
    {16, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Footprint does not match"), 50, 2},
    {32, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Quantity does not conform to the designator"), 50, 2},
    {64, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Designator repeat"), 25, 1},
    {128, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Specification infomation not found"), 25, 1},
    {256, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Components Repeat"), 25, 1},
};

const StateInfo* InfoOf(int bit)
{
    for (const StateInfo& info : kStates)
        if (info.bit == bit)
            return &info;
    return nullptr;
}

// The non-empty detail lines of a bit, in order.
std::vector<std::string> DetailLines(const STUBOMCHECKRESULT& result, int bit)
{
    std::vector<std::string> lines;
    const auto it = result.messages.find(bit);
    if (it == result.messages.end())
        return lines;
    for (const std::string& line : it->second)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Returns at least one part, even for an empty text, so front() on the result is valid. Empty
// parts are kept: "a::b" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Strict decimal digits (a leading sign is no row number).
bool ReadRowNumber(const std::string& text, int& value)
{
    // Nine digits at most, so the largest value, 999999999, fits a 32-bit int and the sum below
    // cannot overflow.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

void FillButtonText(const STUBOMCHECKRESULT& result, const RepeatRenumber& renumber, ResultButton& button)
{
    if (button.bit == 8 || button.bit == 16) {
        const std::vector<std::string> lines = DetailLines(result, button.bit);
        if (!lines.empty()) {
            button.separator = "\n";
            // The button shows only the first detail line, with "..." when there are more; the
            // tool tip holds them all.
            button.tailText = lines.front() + (lines.size() > 1 ? "..." : "");
        }
        button.toolTip = bomwindow::JoinDetailLines(lines);
    } else if (button.bit == kQuantityBit) {
        button.separator = "\n";
        button.tailLabel = QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Actual quantity :");
        button.tailText = std::to_string(result.designatorCount);
        // The tool tip repeats the count line, so toolTip itself stays empty for this bit.
        button.toolTipIsTail = true;
    } else if (button.bit == kRepeatBit) {
        std::string details = bomwindow::JoinDetailLines(DetailLines(result, kRepeatBit));
        // Renumbering comes before the split, so the button and its tool tip show the same row
        // numbers. "R1[3,9]:R2[4]" then puts "R1[3,9]..." on the button and the full text in the
        // tip.
        if (renumber)
            details = renumber(details);
        const std::vector<std::string> parts = Split(details, ':');
        if (!details.empty()) {
            button.separator = " ";
            button.tailText = parts.front() + (parts.size() > 1 ? "..." : "");
        }
        button.toolTip = details;
    } else {
        button.toolTip = bomwindow::JoinDetailLines(DetailLines(result, button.bit));
    }
}

}  // namespace

CheckItemSwitches ReadCheckItems(const AuditRuleList& rules)
{
    CheckItemSwitches switches;
    for (const AuditRuleEntry& entry : rules.entries) {
        for (int item = 0; item < 5; ++item) {
            if (entry.key != QLatin1String(kCheckItemKeys[item]))
                continue;
            // A missing or non-numeric action counts as 0; the item is still listed but adds
            // nothing to the OR. Actions 1 and 4 accumulate to 5.
            const int action = entry.rule.value(QStringLiteral("action")).toInt(0);
            switches.items.emplace_back(item, action);
            switches.accumulated |= action;
        }
    }
    return switches;
}

const std::vector<int>& ButtonOrder()
{
    // Not in numeric order: the bits 2 and 4, drawn in orange, come after all the red ones.
    static const std::vector<int> order = {8, 16, 32, 64, 128, 256, 2, 4};
    return order;
}

const char* StateText(int bit)
{
    const StateInfo* info = InfoOf(bit);
    return info ? info->text : "";
}

ResultCellPlan DescribeResult(const STUBOMCHECKRESULT& result, const RepeatRenumber& renumber)
{
    ResultCellPlan plan;
    plan.height = kLabelHeight;
    // Only the exact values 0 and 1 give a label. Bit 1 set beside an error bit, as in 9, gets no
    // button of its own.
    if (result.flags == 0 || result.flags == 1) {
        plan.label = true;
        plan.labelText = StateText(result.flags);
        plan.background = result.flags == 0 ? "#FFFFFF" : "#D5EACA";
        plan.foreground = result.flags == 0 ? "#999999" : "#006600";
        return plan;
    }
    int lines = 0;
    for (int bit : ButtonOrder()) {
        if ((result.flags & bit) == 0)
            continue;
        const StateInfo* info = InfoOf(bit);
        ResultButton button;
        button.bit = bit;
        button.stateText = info->text;
        button.colour = bit == 2 || bit == 4 ? kOrange : kRed;
        button.maxHeight = info->maxHeight;
        button.lines = info->lines;
        FillButtonText(result, renumber, button);
        lines += button.lines;
        plan.buttons.push_back(std::move(button));
    }
    // Flags 24 set bits 8 and 16, two lines each, so the height is 4 * 31 + 6 = 130. Flags without
    // any listed bit still get one line, 37.
    plan.height = (lines > 0 ? lines : 1) * kRowLineHeight + kRowPadding;
    return plan;
}

std::string PlanKey(const ResultCellPlan& plan)
{
    std::string key = plan.label ? std::string("label:") + plan.labelText : std::string("buttons");
    for (const ResultButton& button : plan.buttons) {
        // The control characters keep neighbouring fields from running together. Colour, sizes and
        // state text are left out because DescribeResult derives them from the bit alone.
        key += '\x1f' + std::to_string(button.bit) + '\x1e' + button.separator + button.tailLabel + '\x1e' +
               button.tailText + '\x1e' + button.toolTip;
    }
    return key;
}

std::string MapRowsToDisplay(const std::string& details, const std::function<int(int fileRow)>& positionOf)
{
    if (details.empty())
        return details;
    std::string mapped;
    bool firstPart = true;
    // With rows 3 and 4 at positions 1 and 2 and row 9 not displayed, "D[3,9]:E[4]" becomes
    // "D[1]:E[2]".
    for (const std::string& part : Split(details, ':')) {
        const std::string::size_type open = part.find('[');
        const std::string name = part.substr(0, open);
        std::string kept;
        // The size test also keeps the length below from wrapping around: for "D[" it would be 2 -
        // 1 - 2.
        if (open != std::string::npos && part.size() > open + 1) {
            // The numbers run from after "[" to before the final character.
            const std::string numbers = part.substr(open + 1, part.size() - open - 2);
            for (const std::string& number : Split(numbers, ',')) {
                int fileRow = 0;
                if (!ReadRowNumber(number, fileRow))
                    continue;
                // Without a callback each position is 0, so all numbers are dropped.
                const int position = positionOf ? positionOf(fileRow) : 0;
                if (position <= 0)
                    continue;
                if (!kept.empty())
                    kept += ',';
                kept += std::to_string(position);
            }
        }
        if (!firstPart)
            mapped += ':';
        // The brackets are written even when no number was kept, so the name stays visible as
        // "D[]".
        mapped += name + "[" + kept + "]";
        firstPart = false;
    }
    return mapped;
}

CheckCounts CountResults(const std::vector<STUFILEDATA*>& records)
{
    CheckCounts counts;
    for (const STUFILEDATA* record : records) {
        if (!record)
            continue;
        if (record->result.flags > 1)
            ++counts.errors;
        // Components are summed for rows with and without errors; only null records are left out.
        counts.components += record->result.designatorCount;
    }
    return counts;
}

}  // namespace bomchecks
