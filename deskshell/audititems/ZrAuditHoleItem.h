#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

class DrillAnalyze;

// The base of the hole checks: they share one hole analyser per context.
// The first hole item of a context creates it; the first one destroyed
// releases it and nulls the context's entry, so it is released once.
class ZrAuditHoleItem : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditHoleItem(ZrAuditContext* context);
    ~ZrAuditHoleItem() override;

protected:
    DrillAnalyze* drill = nullptr;  // the context's shared analyser
};
