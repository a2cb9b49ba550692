// The audit window and the records of a run: opening the result navigator
// for an item, and letting go of a view's records when its job changes.

#include <QThread>

#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrAuditSolSimple.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"

void ZrAuditWidget::ShowNavigator(ZrAuditItem* item, const QString& itemname) {
    ZrGLWidget* view = GetCurrentGLWidget();
    const ZrAuditContext* context = view ? view->AuditState()->context : nullptr;
    if (!context) return;
    if (preview->isVisible()) {
        preview->close();
        navigator->SetReopenPreview(true);
        simpleResult->SetReopenPreview(false);
    } else if (simpleResult->ReopenPreview()) {
        simpleResult->SetReopenPreview(false);
        navigator->SetReopenPreview(true);
    }
    navigator->ClearResultShow();
    simpleResult->close();
    navigator->SetEntryHelp(item->GetPictures(), item->GetHelpLinks(), item->GetMessages(),
                            item->GetExtraMessages());
    navigatorView = view;
    navigator->ShowResults(context->results.value(itemname), context->kinds.value(itemname),
                           view->AuditState()->layerNames, item->GetWorstKind());
    navigator->setWindowTitle(itemname);
    rightPanel->SelectItemRow(itemname);
}

void ZrAuditWidget::ReleaseViewRun(ZrGLWidget* view) {
    if (!view) return;
    ZrViewAuditState* record = view->AuditState();
    if (!record->context && record->items.empty()) return;
    if (runView == view) StopRunAndWait();
    if (navigatorView == view) {
        // The records and the marked features are still there: the
        // navigator lets go of them first.
        navigator->DropResults();
        navigator->SetReopenPreview(false);
        navigator->close();
        navigatorView = nullptr;
    }
    record->ReleaseRun();
    record->auditStarted = false;
    runUndoChanges.remove(view);
}

void ZrAuditWidget::ReleaseChangedRuns() {
    // Notices from a loading thread are passed over: a view lets go of its
    // run before a load starts (DelJob, DelAppendJob).
    if (QThread::currentThread() != thread()) return;
    for (ZrGLWidget* view : views) {
        ZrWorkspace* ws = view->winMsg ? view->winMsg->workspace : nullptr;
        if (!ws || !runUndoChanges.contains(view)) continue;
        if (ws->GetUndoStack()->changeCount() != runUndoChanges.value(view)) ReleaseViewRun(view);
    }
}

void ZrAuditWidget::OnRunScore(int itemScore) {
    // The run's own view, whatever tab is in front.
    if (ZrGLWidget* view = runView) {
        ZrViewAuditState* record = view->AuditState();
        record->score = ZrAuditPreview::LoweredScore(record->score, itemScore);
    }
}

void ZrAuditWidget::ShowRecordedResults(ZrGLWidget* view) {
    rightPanel->ClearAllItem();
    if (view) {
        ZrViewAuditState* record = view->AuditState();
        for (const ZrAnalysisItemSol& sol : record->results) rightPanel->OnItemSolModify(sol);
        if (!record->results.isEmpty()) {
            preview->setLabelInfoState(record->stopped);
            // A run of the view still going keeps its flag: its items must
            // not be rebuilt under it.
            const bool running = RunInProgress() && runView == view;
            if (!record->stopped && !running) record->auditStarted = false;
        }
    }
    rightPanel->RestoreFromView();
}

void ZrAuditWidget::switchTabUpdateSolDlg() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    const ZrViewAuditState* record = view->AuditState();
    preview->ResetView();
    int reached = 0;
    for (ZrAuditItem* item : record->items) {
        int state = item->GetState();
        if (state == 0) continue;
        ++reached;
        preview->AddEntry(item->GetCategory());
        preview->AddItem(item->GetName());
        const QString icon = item->GetStateIcon(state);
        preview->SetState(state, icon);
    }
    preview->setLabelInfoState(record->stopped);
    // Before the progress line, which shows the score of a complete run.
    preview->ShowScore(record->score);
    preview->OnProgressRate(reached, static_cast<int>(record->items.size()));
    preview->SetReportAvailable(HasFinishedRun(view));
}
