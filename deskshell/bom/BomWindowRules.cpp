/*
 * Works out small decisions for a BOM window from the arguments alone, keeping no state between
 * calls. They cover the sheet to open, the progress texts, what a selection means, the joining of
 * detail lines and the band of rows to treat as shown.
 */
#include "deskshell/bom/BomWindowRules.h"

#include <QtGlobal>

#include <algorithm>

namespace bomwindow {

namespace {

// Lower case of ASCII letters only, independent of the locale; other
// characters cannot spell "bom" anyway.
bool HoldsBom(const std::wstring& name)
{
    std::wstring lower(name);
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower.find(L"bom") != std::wstring::npos;
}

}  // namespace

int ChooseBomSheet(const std::vector<std::wstring>& names)
{
    if (names.empty())
        return -1;
    // The first match wins: {"Parts", "MyBom", "BOM"} gives 1, and without a match the first sheet
    // is taken.
    for (size_t i = 0; i < names.size(); ++i)
        if (HoldsBom(names[i]))
            return static_cast<int>(i);
    return 0;
}

ProgressTexts ProgressTextsOf(int stage, int step)
{
    // QT_TRANSLATE_NOOP only marks the texts for extraction, so the result holds untranslated
    // source texts.
    static const char* const kLoad = QT_TRANSLATE_NOOP("zrBomFileAnalysis", "File Load");
    static const char* const kCheck = QT_TRANSLATE_NOOP("zrBomFileAnalysis", "File Check");
    if (stage == 0) {
        if (step == 0)
            return {kLoad, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "File parse")};
        if (step == 1)
            return {kLoad, QT_TRANSLATE_NOOP("zrBomFileAnalysis", "Header identification")};
        return {kLoad, ""};
    }
    if (stage == 1)
        return {kCheck, step == 0 ? kCheck : ""};
    return {"", ""};
}

SelectionPlan PlanSelection(const SelectionRange& range, int rowCount, int columnCount)
{
    SelectionPlan plan;
    // Full width is tested first, so a selection of the whole sheet yields rows, not columns.
    if (range.left == 0 && range.right == columnCount - 1) {
        // Highest index first, so removing rows in this order does not shift those still to come.
        for (int r = range.bottom; r >= range.top && r >= 0; --r)
            plan.rows.push_back(r);
    } else if (range.top == 0 && range.bottom == rowCount - 1) {
        for (int c = range.right; c >= range.left && c >= 0; --c)
            plan.columns.push_back(c);
    } else {
        plan.cellBlock = true;
    }
    return plan;
}

std::string JoinDetailLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        // The separator goes in only between kept lines: {"a", "", "b"} gives "a\nb".
        if (!joined.empty())
            joined += '\n';
        joined += line;
    }
    return joined;
}

RowBand CellRowBand(int topRow, int shownRows, int rowCount)
{
    if (rowCount <= 0)
        return {};
    // A top row outside the sheet is pulled to its nearest row, so the band holds at least one
    // existing row.
    const int top = std::min(std::max(topRow, 0), rowCount - 1);
    const int shown = std::max(shownRows, kMinimumShownRows);
    RowBand band;
    band.first = std::max(top - kCellMarginRows, 0);
    // The sum is made in long long because a large shown count could overflow int before the limit
    // to the last row applies.
    band.last = static_cast<int>(std::min<long long>(static_cast<long long>(top) + shown - 1 + kCellMarginRows,
                                                     rowCount - 1));
    return band;
}

}  // namespace bomwindow
