#pragma once

#include <vector>

class GcAuditActionBase;

// The actions of the order-driven audit, newly made, in the order the audit
// runs them: "line2Pad", "drill", "rout", "signal", "soldMask", "silk",
// "board", "set". The caller owns them and frees each with Release.
std::vector<GcAuditActionBase*> CreateGcAuditActions();
