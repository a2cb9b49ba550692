// The commands that reach the report windows and settings pages of the
// audit window: the DFM check report and the SMT assembly drawing of the
// File menu (both only once a run has finished on the current design), the
// report button of the progress dialog, the BOM analysis of the Tool menu
// and its toolbar, the general and proxy settings of the Setting menu, and
// the platform's standard undo and redo keys.

#include <QAction>
#include <QShortcut>
#include <QThread>

#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

const char* const kNoFinishedRun = QT_TRANSLATE_NOOP(
    "ZrAuditWidget", "No DFM analysis has finished on this design yet: run \"DFM\" to the end first !");

// The standard keys and whether each undoes (else it redoes).
const struct {
    const char* sequence;
    bool undo;
} kStandardUndoKeys[] = {{"Ctrl+Z", true}, {"Ctrl+Y", false}, {"Ctrl+Shift+Z", false}};

}  // namespace

bool ZrAuditWidget::HasFinishedRun(ZrGLWidget* view) const {
    if (!view) return false;
    if (RunInProgress() && runView == view) return false;
    const ZrViewAuditState* record = view->AuditState();
    if (!record->context || record->items.empty() || record->interrupted) return false;
    // An item the run never reached keeps state 0 (a paused run).
    for (ZrAuditItem* item : record->items)
        if (item->GetState() == 0) return false;
    return true;
}

bool ZrAuditWidget::PassDesignCommandGates() {
    return PassLoginAndReady() && GetCurrentGLWidget() && !RefuseDuringRun();
}

bool ZrAuditWidget::PassFinishedRunGate() {
    if (HasFinishedRun(GetCurrentGLWidget())) return true;
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(tr(kNoFinishedRun));
    box.exec();
    return false;
}

void ZrAuditWidget::OnExportReport() {
    if (!PassDesignCommandGates() || !PassFinishedRunGate()) return;
    if (!scoringReport) {
        scoringReport = new ZrScoringReport(this);
        connect(scoringReport, &ZrScoringReport::CloseBtnClicked, scoringReport, &QWidget::hide);
        // The dialog may stay open while the user edits or switches designs:
        // it writes only a run that is still finished.
        scoringReport->outputAllowed = [this] { return PassDesignCommandGates() && PassFinishedRunGate(); };
    }
    if (askPdfFileName) scoringReport->askFileName = askPdfFileName;
    scoringReport->winMsg = winMsg;
    scoringReport->show();
    scoringReport->raise();
}

void ZrAuditWidget::OnExportAssemblyDrawing() {
    if (!PassDesignCommandGates() || !PassFinishedRunGate()) return;
    OnExportSkilPdf();
}

void ZrAuditWidget::FollowWithReportWindows() {
    if (bomAnalysis) bomAnalysis->winMsg = winMsg;
    if (!scoringReport) return;
    scoringReport->winMsg = winMsg;
    if (!HasFinishedRun(GetCurrentGLWidget())) scoringReport->hide();
}

void ZrAuditWidget::ConnectReportCommands() {
    connect(actExportReport, &QAction::triggered, this, &ZrAuditWidget::OnExportReport);
    connect(actExportAssembly, &QAction::triggered, this, &ZrAuditWidget::OnExportAssemblyDrawing);
    connect(preview, &ZrAuditPreview::OutputReport, this, &ZrAuditWidget::OnExportReport);
    // The progress dialog offers the report once a run of the design in
    // front went through (a paused run's last item may still count as done
    // there).
    connect(analysisThread, &QThread::finished, this,
            [this] { preview->SetReportAvailable(HasFinishedRun(GetCurrentGLWidget())); });
    // The BOM window is asked for through the window's own signal.
    connect(actBomAnalysis, &QAction::triggered, this, &DeskShell::sendBomAnalysis);
    connect(tbBomAnalysis, &QAction::triggered, this, &DeskShell::sendBomAnalysis);
    connect(actProxySetting, &QAction::triggered, this, &ZrAuditWidget::openProxySettings);
    CreateStandardUndoKeys();
}

void ZrAuditWidget::CreateStandardUndoKeys() {
    for (int i = 0; i < 3; ++i) {
        auto* key = new QShortcut(QKeySequence(QLatin1String(kStandardUndoKeys[i].sequence)), this);
        key->setContext(Qt::WindowShortcut);
        if (kStandardUndoKeys[i].undo)
            connect(key, &QShortcut::activated, this, &ZrAuditWidget::onUndoBtnClicked);
        else
            connect(key, &QShortcut::activated, this, &ZrAuditWidget::onRedoBtnClicked);
        undoKeys[i] = key;
    }
    FreeStandardUndoKeys();
    // A key the user gives to an action of the table is that action's. The
    // manager tells of a change before it applies it: the keys are looked
    // at once it is done.
    connect(shortcutManager, &QShortcutManagement::keyChanged, this, &ZrAuditWidget::FreeStandardUndoKeys,
            Qt::QueuedConnection);
}

void ZrAuditWidget::FreeStandardUndoKeys() {
    for (int i = 0; i < 3; ++i) {
        if (!undoKeys[i]) continue;
        const QString sequence = QLatin1String(kStandardUndoKeys[i].sequence);
        const bool held = shortcutManager && shortcutManager->FindHolder(sequence) >= 0;
        undoKeys[i]->setEnabled(!held);
    }
}
