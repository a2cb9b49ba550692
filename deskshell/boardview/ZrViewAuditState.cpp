/*
 * Frees what a run owns; list and pointer are reset, so the destructor may release again after an
 * earlier call.
 */
#include "deskshell/boardview/ZrViewAuditState.h"

#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"

ZrViewAuditState::~ZrViewAuditState() { ReleaseRun(); }

void ZrViewAuditState::ReleaseRun() {
    for (ZrAuditItem* item : items) delete item;
    items.clear();
    delete context;
    context = nullptr;
}
