#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

// "TypesDevices": the SMT part types of each side and the plug-in part
// types, from the BOM beside the input classified against the board's
// netlist points. Under the audit window its component statistics dialog
// counts; headless the item counts itself. Never warns and costs no
// points.
class ZrAuditTypesDevice : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditTypesDevice(ZrAuditContext* context);

    void Run() override;
    // Always 0.
    int GetScore() override;
    // The four counts and the run time.
    void WriteLogValues(FILE* file) override;

    int topCount = 0;     // top SMT parts
    int bottomCount = 0;  // bottom SMT parts
    int allCount = 0;     // both sides
    int plugCount = 0;    // plug-in parts

private:
    void CountHeadless(const QString& bom);
};
