#include "auditcore/framework/GcAuditActionRegistry.h"

#include "auditcore/framework/GcAuditActionBase.h"

// Each action adds its header and its one line below, in its own block, so
// that the actions stay in the audit's order.

// line2Pad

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

    // drill

    // rout

    // signal
    actions.push_back(GcSignalAuditAction::Create());

    // soldMask

    // silk

    // board

    // set

    return actions;
}
