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
    // Points the analyser at the context's step and builds its hole-size
    // and slot tables when no earlier hole item of the run did, so the general
    // analysis runs once per run. A table built here is put in the order the
    // full hole analysis leaves it in, by diameter, so that its first and
    // last entries are the smallest and the largest hole.
    void PrepareDrillTables();

    DrillAnalyze* drill = nullptr;  // the context's shared analyser
};
