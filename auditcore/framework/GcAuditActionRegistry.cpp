#include "auditcore/framework/GcAuditActionRegistry.h"

#include "auditcore/framework/GcAuditActionBase.h"

// Each action adds its header and its one line below, in its own block, so
// that the actions stay in the audit's order.

// line2Pad
#include "auditcore/framework/GcAuditActions.h"  // also drill, rout, soldMask, silk, board, set

// drill

// rout

// signal
#include "auditcore/framework/GcSignalAuditAction.h"

// soldMask

// silk

// board

// set

std::vector<GcAuditActionBase*> CreateGcAuditActions() {
    std::vector<GcAuditActionBase*> actions;

    // line2Pad
    actions.push_back(GcLine2PadAction::Create());

    // drill
    actions.push_back(GcDrillAuditAction::Create());

    // rout
    actions.push_back(GcOutlineAuditAction::Create());

    // signal
    actions.push_back(GcSignalAuditAction::Create());

    // soldMask
    actions.push_back(GcSoldMaskAuditAction::Create());

    // silk
    actions.push_back(GcSilkAuditAction::Create());

    // board
    actions.push_back(GcBoardAuditAction::Create());

    // set
    actions.push_back(GcSetAuditAction::Create());

    return actions;
}
