#include "deskshell/audititems/ZrAuditPCBSize.h"

#include <cmath>

#include "auditcore/outline/AutoPCBSize.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHost.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

constexpr double kSmallestSide = 1e-8;  // mm

}  // namespace

ZrAuditPCBSize::ZrAuditPCBSize(ZrAuditContext* context) : ZrAuditItem(context) {}

bool ZrAuditPCBSize::IsUnusable(const BoundBox& b) {
    return b.minx > b.maxx || b.miny > b.maxy || b.Width() < kSmallestSide || b.Height() < kSmallestSide;
}

int ZrAuditPCBSize::GetScore() {
    return IsUnusable(box) ? 3 : 0;
}

void ZrAuditPCBSize::Run() {
    if (!context) return;
    if (ZrAuditHost* host = context->auditHost()) {
        host->OnPCBSizeCal(false, true);
        state = host->GetPCBSize(box) ? 1 : 2;
        return;
    }
    if (!context->step) return;
    // The outline the finder recognises, else the step's own profile.
    const bool found = AutoPCBSize::BoardBox(context->step, box);
    if (!found) box = BoundBox();
    // Graded as the window grades it, with the size found as its text.
    state = found ? 1 : 2;
    compareText = found ? QStringLiteral("%1 x %2 mm").arg(box.Width(), 0, 'f', 2).arg(box.Height(), 0, 'f', 2)
                        : Translate("No outline found");
    resultValue = compareText;
}

void ZrAuditPCBSize::WriteLogValues(FILE* file) {
    // The empty box spans infinities; it is written as the window's "not
    // found" size.
    const bool empty = !std::isfinite(box.Width()) || !std::isfinite(box.Height());
    const double width = empty ? -2.0 : box.Width();
    const double height = empty ? -1.0 : box.Height();
    auditlog::WriteLines(file, {}, filePath.toStdString(),
                         {auditlog::Fixed3(width), auditlog::Fixed3(height), auditlog::TimeCell(startTick, endTick)});
}
