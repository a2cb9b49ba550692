/*
 * Compares the ordered panel size with the step's profile box and appends findings to comment.
 * StartAnalyze fills the sizes and sizeError, while VCutCheck works separately from processEdge,
 * setType and step. Inputs must be set beforehand, and since comment is never cleared here,
 * repeated calls accumulate text.
 */
#include "auditcore/outline/SetAnalyze.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"

namespace {

// Fixed three decimals with a dot whatever the process locale; any size
// fits.
std::string Fixed3(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(3);
    out << v;
    return out.str();
}

}  // namespace

void SetAnalyze::StartAnalyze() {
    if (!step) return;
    BoundBox p = step->GetProfBox();
    const double pw = p.IsValid() ? p.Width() : 0.0;
    const double ph = p.IsValid() ? p.Height() : 0.0;
    // The board size starts as the panel size and stays so when no repeat names a step.
    setWidth = pcsWidth = pw;
    setHeight = pcsHeight = ph;
    const double pmin = std::min(pw, ph), pmax = std::max(pw, ph);
    // Sorting the sides makes orientation irrelevant: an order of 100 x 80 against a profile of 80
    // x 101.5 gives an error of 1.5, below the limit.
    const double omin = std::min(orderSetLength, orderSetHeight), omax = std::max(orderSetLength, orderSetHeight);
    sizeError = std::max(std::fabs(pmin - omin), std::fabs(pmax - omax));
    if (sizeError >= 2.0) {
        comment += "市场尺寸：" + Fixed3(omin) + "X" + Fixed3(omax) + "，自动分析尺寸：" + Fixed3(pmin) + "X" +
                   Fixed3(pmax) + "，尺寸误差为" + Fixed3(sizeError) + ";\r\n";
    }

    BoundBox repeats;
    bool any = false;
    list_head* head = step->GetRepeatHead();
    for (list_head* link = head->next; link != head; link = link->next) {
        ZrRepeat* repeat = ZrRepeat::FromLink(link);
        any = true;
        repeats.Combine(repeat->GetBoundbox());
        if (ZrStep* pcs = repeat->GetRepeatedStep()) {
            const BoundBox box = pcs->GetProfBox();
            // Overwritten on each pass, so the last repeat with a step decides.
            pcsWidth = box.IsValid() ? box.Width() : 0.0;
            pcsHeight = box.IsValid() ? box.Height() : 0.0;
        }
    }
    if (!any) return;
    // Widened only after the sizes were taken, so boards flush with the edge pass.
    p.Extend(0.1);
    if (!p.IsValid() || !p.Contain(repeats)) comment += "profile有异常;\r\n";
}

void SetAnalyze::VCutCheck() {
    double edge = 0.0;
    const char* first = processEdge.data();
    const char* last = first + processEdge.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    // from_chars accepts neither leading blanks nor a plus sign; text without a number leaves edge
    // at 0.
    if (first < last && *first == '+') ++first;
    std::from_chars(first, last, edge);
    if (setType == "1x1" && edge < 2.5) return;
    if (!step || !step->GetLayerrefByName(L"vcut")) comment += "set或有工艺边，找不到vcut层，确定是否需要V割;\r\n";
}
