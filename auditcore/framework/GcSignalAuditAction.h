#pragma once

#include <json/json.h>

#include "auditcore/copper/SignalCheck.h"
#include "auditcore/framework/GcAuditActionBase.h"

// The order audit of the copper ("signal"): fills the copper audit's
// switches and limits from the configuration section and the order, runs it
// on the edit step and writes its result groups, its report and the smallest
// value of each kind of finding. Outer rings below their limits raise the
// action's problem.
class GcSignalAuditAction : public GcAuditActionBase {
public:
    static GcSignalAuditAction* Create() { return new GcSignalAuditAction(); }
    GcSignalAuditAction() = default;
    // The checker belongs to the action that made it; copies make none.
    GcSignalAuditAction(const GcSignalAuditAction& other) : GcAuditActionBase(other) {}
    GcSignalAuditAction& operator=(const GcSignalAuditAction& other) {
        if (this != &other) GcAuditActionBase::operator=(other);
        return *this;
    }
    ~GcSignalAuditAction() override;

    bool StartAction() override;
    const char* GetActionKey() override { return "signal"; }
    void Release() override { delete this; }
    void SaveJsonData() override;

    // The switches and limits from the section's "item" and the order.
    SignalCheckParam ConfigTransToParam(const Json::Value& item);

    SignalCheck* m_pCheck = nullptr;  // owned
};
