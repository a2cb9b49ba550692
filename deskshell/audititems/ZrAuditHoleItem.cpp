// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditHoleItem.h"

#include <algorithm>

#include "deskshell/audititems/ZrAuditContext.h"

ZrAuditHoleItem::ZrAuditHoleItem(ZrAuditContext* context)
    : ZrAuditItem(context), drill(acquireSharedDrillAnalyze(context)) {}

ZrAuditHoleItem::~ZrAuditHoleItem() { releaseSharedDrillAnalyze(context); }

void ZrAuditHoleItem::PrepareDrillTables() {
    if (!context || !drill) return;
    drill->step = context->step;
    if (!drill->drlTables.empty() || !drill->slotTables.empty()) return;
    drill->ReAnalyzeGeneral();
    std::stable_sort(drill->drlTables.begin(), drill->drlTables.end(),
                     [](const DrlTable* a, const DrlTable* b) { return a->dia < b->dia; });
}
