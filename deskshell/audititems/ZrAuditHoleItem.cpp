#include "deskshell/audititems/ZrAuditHoleItem.h"

#include "deskshell/audititems/ZrAuditContext.h"

ZrAuditHoleItem::ZrAuditHoleItem(ZrAuditContext* context)
    : ZrAuditItem(context), drill(acquireSharedDrillAnalyze(context)) {}

ZrAuditHoleItem::~ZrAuditHoleItem() { releaseSharedDrillAnalyze(context); }
