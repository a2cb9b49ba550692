#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "auditcore/copper/IPCNetsComparisonTool.h"
#include "deskshell/tools/ZrTypesDevices.h"

// The audit window's run record of one board view. The board view makes and
// deletes it; the three fields below survive the replacement done by each
// open. Later audit contents join it as the audit window needs them.
struct ZrViewAuditState {
    // Board thickness in millimetres.
    double boardThickness = 0.0;
    QString boardThicknessText;
    // Such as "1oz".
    QString copperWeightText;

    // The netlist comparison of this view's job and its counts. The record
    // owns the tool; the comparison dialog only refers to it. Replaced on
    // the main thread only.
    std::unique_ptr<IPCNetsComparisonTool> ipcTool;
    int ipcOpenCount = 0;
    int ipcShortCount = 0;
    // The work step's layers and whether its board nets were current when
    // the comparison ran: a later change of either leaves the tool's shape
    // references stale.
    std::vector<ZrLayerref*> ipcLayers;
    bool ipcNetsFresh = false;
    // The component statistics of the last component analysis of this
    // view's job (shared with the dialog showing them); replaced on the main
    // thread only.
    std::shared_ptr<ZrTypesDevices> typesDevices;
};
