#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

#include "auditcore/copper/IPCNetsComparisonTool.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/tools/ZrTypesDevices.h"

class ZrAuditContext;
class ZrAuditItem;
class ZrLayer;
struct ZrNetOrderValuationResult;

// The audit window's run record of one board view. The board view makes and
// deletes it; the three fields below survive the replacement done by each
// open. Later audit contents join it as the audit window needs them.
struct ZrViewAuditState {
    // Board thickness in millimetres.
    double boardThickness = 0.0;
    // The user's done edits (not a run's step) when the design was last
    // written out (0: as loaded); another number means unsaved edits.
    int savedUndoIndex = 0;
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

    // The DFM run of this view's job. The record owns the items and the
    // context; the destructor deletes the items first, because an item may
    // still refer to its context while it goes.
    ZrViewAuditState() = default;
    ~ZrViewAuditState();
    ZrViewAuditState(const ZrViewAuditState&) = delete;
    ZrViewAuditState& operator=(const ZrViewAuditState&) = delete;
    // Deletes the items, then the context, and leaves both empty.
    void ReleaseRun();

    QVector<ZrAnalysisItemSol> results;  // summaries of the last run
    ZrAuditContext* context = nullptr;
    std::vector<ZrAuditItem*> items;  // run order
    bool stopped = false;
    // The last run ended on the user's stop (its interrupted items report
    // state 1, so this is what tells a stopped run from a finished one).
    bool interrupted = false;
    // The file score of the last run, as the progress dialog showed it.
    int score = 100;
    int layerCount = 0;
    // The board key under which the utilisation calculator looks up the
    // panel size limits of pinban.json; empty in a fresh record.
    QString boardKey;
    QStringList layerNames;
    bool auditStarted = false;
    // The job's layers when the running run started: the layers it adds for
    // its own measuring (copies of pads and drawings, rout data and cutter
    // paths) are those not listed here, and go into the run's undo step.
    std::vector<ZrLayer*> layersBeforeRun;
    double boardWidth = 0.0;  // mm
    double boardHeight = 0.0;
    // The last order valuation reply; null until one arrives.
    std::shared_ptr<ZrNetOrderValuationResult> valuation;
};

// The names the audit window and the reports know the record by.
using ZrJobAuditData = ZrViewAuditState;
using ZrViewAuditRun = ZrViewAuditState;
