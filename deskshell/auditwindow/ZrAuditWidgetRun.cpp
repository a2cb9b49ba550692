// Run control of the audit window: building the items, starting, pausing,
// restarting and closing a run, and routing an item's results to its dialog.

#include <QEventLoop>
#include <algorithm>
#include <QTimer>

#include "auditcore/workspace/ZrRunCommand.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/ZrAuditRout.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrAuditSolSimple.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrMeasure.h"
#include "deskshell/boardview/ZrStampHole.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/orders/ZrPCBParamItem.h"
#include "deskshell/settings/ZrSetting.h"
#include "deskshell/shell/AboutCorvaneDlg.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"

namespace {

// The usage records of a DFM run and of the order parameters.
constexpr int kRunUsage = 7;
constexpr int kParamUsage = 38;

ZrStep* WorkStepOf(ZrGLWidget* view) {
    ZrJob* job = view && view->winMsg && view->winMsg->workspace ? view->winMsg->workspace->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

bool EndsWith(const std::wstring& name, const wchar_t* tail) {
    const std::wstring end(tail);
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

ZrAuditWidget* ZrAuditWidget::RunningWindow() {
    for (DeskShell* window : DeskShell::DocumentWindows()) {
        auto* audit = qobject_cast<ZrAuditWidget*>(window);
        if (audit && audit->RunInProgress()) return audit;
    }
    return nullptr;
}

ZrGLWidget* ZrAuditWidget::RunView() const { return runView.data(); }

bool ZrAuditWidget::RunInProgress() const { return analysisThread && analysisThread->isRunning(); }

void ZrAuditWidget::StopRunAndWait() {
    if (!RunInProgress()) return;
    analysisThread->SetStop(true);
    while (analysisThread->isRunning()) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The run's end is handled now, not when the thread's notice arrives:
    // the caller may replace the board next.
    EndRunOnBoard();
}

void ZrAuditWidget::EndRunOnBoard() {
    ZrGLWidget* ran = bannedRunView;
    bannedRunView = nullptr;
    if (!ran) return;
    RecordRunStep(ran);
    ran->winMsg->workspace->SetBanMsg(false);
    // The run added and deleted layers: the dialogs of its board let go
    // of what they read at its start; the others only wait no longer.
    if (ran == GetCurrentGLWidget())
        TellBoardDialogs(ZrBoardChange::RunEnded);
    else
        HoldBoardDialogs();
    if (leftPanel) leftPanel->update();
}

void ZrAuditWidget::ShowModalMessage(const char* text) {
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(tr(text));
    box.exec();
}

void ZrAuditWidget::buildAuditItems() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    // Never while a run reads the items; the callers stop it first.
    if (RunInProgress()) return;
    ZrViewAuditState* record = view->AuditState();
    if (navigatorView == view) {
        navigator->DropResults();
        navigator->close();
        navigatorView = nullptr;
    }
    record->ReleaseRun();
    auto* context = new ZrAuditContext();
    ZrJob* job = winMsg->workspace->GetCurJob();
    context->job = job;
    context->step = job ? job->GetWorkStep() : nullptr;
    context->layerCount = record->layerCount;
    context->boardThickness = record->boardThickness;
    context->copperFactor = copperFactorFromWeight(record->copperWeightText);
    context->setAuditHost(this);
    context->setIpcComparison(ipcComparison);
    context->setTypesDevicesDlg(typesDevices);
    record->context = context;
    const QString rulePath = auditRuleReadPath(winMsg->appDir, winMsg->dataDir);
    bool damaged = false;
    const AuditRuleList rules = readAuditRulesOrDefaults(rulePath, &damaged);
    if (damaged) tellDamagedRulesOnce(this, rulePath);
    if (rules.status != AuditRuleStatus::Read) {
        qWarning("audit rules %s: %s", qPrintable(rulePath), qPrintable(auditRuleStatusText(rules.status)));
        return;
    }
    record->items = createAuditItems(rules, context, ZrTranslate::GetInstance()->GetLanguage()).items;
}

void ZrAuditWidget::OnShowAuditPreDlg() {
    if (ZrNetConnect::GetInstance()->GetLoginState() == 0) {
        if (auto* main = qobject_cast<ZrMainWindow*>(window())) main->showLoginWidget(false);
        return;
    }
    ZrGLWidget* view = GetCurrentGLWidget();
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job || !job->GetWorkStep()) return;
    if (job->GetLayers().empty()) {
        ShowModalMessage("Please open the file first for DMF analysis !");
        return;
    }
    ZrViewAuditState* record = view->AuditState();
    if (record->auditStarted) {
        // The dialog follows a run of this design while it goes; otherwise it
        // shows the design's last run again.
        if (!(RunInProgress() && runView == view)) switchTabUpdateSolDlg();
        preview->show();
        preview->raise();
        return;
    }
    // The interrupt flag is the whole process's: a second run elsewhere
    // would take a pause meant for the first.
    ZrAuditWidget* running = RunningWindow();
    if (running) {
        ShowModalMessage("A DFM analysis is already running, please wait until it ends !");
        return;
    }
    if (!TakeBackLastRun(view)) return;
    preview->ResetView();
    buildAuditItems();
    if (record->items.empty()) {
        ShowModalMessage("No Items !");
        return;
    }
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kRunUsage));
    preview->show();
    StartRun(view);
}

void ZrAuditWidget::StartRun(ZrGLWidget* view) {
    ZrViewAuditState* record = view->AuditState();
    for (ZrAuditItem* item : record->items) item->SetState(0);
    rightPanel->SuspendValuation();
    // An earlier run's changes were taken back before the items were made
    // (TakeBackLastRun); this run's count of the stack's changes is taken
    // below, and its own changes become one step at its end.
    runUndoChanges.remove(view);
    ZrJob* job = view->winMsg->workspace->GetCurJob();
    record->layersBeforeRun = job ? job->GetLayers() : std::vector<ZrLayer*>();
    analysisThread->SetWorkspace(view->winMsg->workspace);
    analysisThread->SetItems(record->items);
    runUndoChanges.insert(view, view->winMsg->workspace->GetUndoStack()->changeCount());
    runView = view;
    record->score = 100;
    // Nothing edits the board the run reads (the edit commands refuse).
    bannedRunView = view;
    view->winMsg->workspace->SetBanMsg(true);
    // The run converts and adds to the board it reads: the dialogs that show
    // part of it let go first and wait for its end.
    view->winMsg->workspace->NotifyBoardChanged(ZrWorkspace::BoardChange::Run);
    analysisThread->start(QThread::InheritPriority);
    record->auditStarted = true;
}

bool ZrAuditWidget::TakeBackLastRun(ZrGLWidget* view) {
    // The run measures the design as the user made it: the changes of an
    // earlier run (strokes turned into pads, layers for its measuring) are
    // taken back first; the user's edits stay undoable.
    ZrUndoStack* edits = view->winMsg->workspace->GetUndoStack();
    if (takeBackRunSteps(edits)) return true;
    // Edits made since build on what the earlier run made (a converted pad
    // moved, a feature on one of its layers): that run's changes go only
    // with the history.
    if (!askClearUndo(tr("The edits made since the last DFM analysis change what it added to the board: they can "
                         "no longer be undone. Start the analysis?")))
        return false;
    std::vector<ZrLayer*> runLayers;
    for (int k = 0; k < edits->index(); ++k)
        if (auto* run = dynamic_cast<RunChangesCommand*>(edits->command(k)))
            runLayers.insert(runLayers.end(), run->AddedLayers().begin(), run->AddedLayers().end());
    // The count of an earlier run goes before, or the clear would release
    // its records under the new items.
    runUndoChanges.remove(view);
    edits->clear();
    DropLayers(view, runLayers);
    return true;
}

void ZrAuditWidget::RecordRunStep(ZrGLWidget* view) {
    ZrViewAuditState* record = view->AuditState();
    ZrWorkspace* ws = view->winMsg->workspace;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    Line2PadChanges conversions = analysisThread->TakeConversions();
    std::vector<ZrLayer*> added;
    if (job)
        for (ZrLayer* layer : job->GetLayers())
            if (std::find(record->layersBeforeRun.begin(), record->layersBeforeRun.end(), layer) ==
                record->layersBeforeRun.end())
                added.push_back(layer);
    record->layersBeforeRun.clear();
    if (!job || (conversions.empty() && added.empty())) {
        releaseLine2PadStrokes(conversions);
        return;
    }
    // One step of the history, which the run's own records do not outlive:
    // the count the run is known by is taken after the push.
    const bool counted = runUndoChanges.contains(view);
    runUndoChanges.remove(view);
    ws->GetUndoStack()->push(new RunChangesCommand(ws, std::move(conversions), std::move(added)));
    if (counted) runUndoChanges.insert(view, ws->GetUndoStack()->changeCount());
}

void ZrAuditWidget::DropLayers(ZrGLWidget* view, const std::vector<ZrLayer*>& layers) {
    ZrWorkspace* ws = view->winMsg->workspace;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    if (!job || layers.empty()) return;
    // Only layers still in the job, compared by address, never read before.
    const std::vector<ZrLayer*> current = job->GetLayers();
    bool dropped = false;
    for (ZrLayer* layer : layers)
        if (std::find(current.begin(), current.end(), layer) != current.end()) {
            job->DeleteLayer(layer);
            dropped = true;
        }
    if (!dropped) return;
    if (leftPanel->winMsg == view->winMsg) leftPanel->OnUpdateLayer();
    ws->NotifyBoardChanged(ZrWorkspace::BoardChange::Layers);
}

void ZrAuditWidget::OnStopAnalysis(bool isstop) {
    if (isstop) {
        ZrWorkspace::setInterrupt(true);
        ZrGLWidget* view = runView ? runView.data() : GetCurrentGLWidget();
        if (WorkStepOf(view)) view->winMsg->workspace->GetCurJob()->setInterrupt(true);
        analysisThread->SetStop(true);
        return;
    }
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    // A restart builds new items: the old run must have ended first.
    StopRunAndWait();
    ZrWorkspace::setInterrupt(false);
    if (WorkStepOf(view)) view->winMsg->workspace->GetCurJob()->setInterrupt(false);
    view->AuditState()->auditStarted = false;
    Q_EMIT winMsg->CloseAllDlg();
    OnShowAuditPreDlg();
}

void ZrAuditWidget::OnCloseAuditPreDlg() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    StopRunAndWait();
    navigator->SetReopenPreview(false);
    simpleResult->SetReopenPreview(false);
    ZrViewAuditState* record = view->AuditState();
    if (!record->context) {
        preview->ResetView();
        preview->hide();
        return;
    }
    preview->ShowCheckOk();
    double width = 0.0;
    double height = 0.0;
    rightPanel->GetSize(width, height);
    if (width < 0) {
        messageBox->setText(
            tr("Fail to analyze the external dimensions, please set manually in \"Calculate PCB Size\" !"));
        messageBox->show();
    }
}

void ZrAuditWidget::OnRunStopState(bool isstop) {
    // The run's own view, not the tab in front when the signal arrives.
    if (ZrGLWidget* view = runView) {
        view->AuditState()->stopped = isstop;
        view->AuditState()->interrupted = isstop && analysisThread->WasInterrupted();
    }
}

void ZrAuditWidget::OnRunResults(bool isstop) {
    ZrGLWidget* view = runView;
    if (view && !view->AuditState()->results.isSharedWith(analysisThread->Results()))
        view->AuditState()->results = analysisThread->Results();
    if (isstop) runView = nullptr;
}

void ZrAuditWidget::OnFinishAnalysis() {
    ZrGLWidget* view = GetCurrentGLWidget();
    // The panel shows the tab in front: values of another tab's run stay out.
    if (runView && runView != view) return;
    if (!view || !view->AuditState()->context) return;
    const ZrAuditContext* context = view->AuditState()->context;
    rightPanel->SetAnalysisValues(context->minBgaPad, context->holeCount);
}

void ZrAuditWidget::OnShowAuditSolDlg(QString itemname) {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view || preview->IsAnalysing()) return;
    // A copy: opening a dialog may not change the list, but the walk ends
    // on the first item that shows something.
    const std::vector<ZrAuditItem*> items = view->AuditState()->items;
    for (ZrAuditItem* item : items) {
        if (item->GetName() != itemname) continue;
        const int kind = item->GetResultViewKind();
        if (kind == 0) {
            ShowNavigator(item, itemname);
            return;
        }
        if (kind == 1) {
            ShowSimpleResult(item, itemname);
            return;
        }
        if (kind == 2) {
            ShowKindTwoResult(itemname);
            return;
        }
    }
}

void ZrAuditWidget::ShowSimpleResult(ZrAuditItem* item, const QString& itemname) {
    if (preview->isVisible()) {
        preview->close();
        simpleResult->SetReopenPreview(true);
        navigator->SetReopenPreview(false);
    } else if (navigator->ReopenPreview()) {
        navigator->SetReopenPreview(false);
        simpleResult->SetReopenPreview(true);
    }
    navigator->ClearResultShow();
    navigator->close();
    const QStringList pictures = item->GetPictures();
    const QStringList links = item->GetHelpLinks();
    simpleResult->ShowResult(item->GetResultText(), pictures.value(0), links.value(0));
    simpleResult->setWindowTitle(itemname);
    rightPanel->SelectItemRow(itemname);
    if (itemname == tr("RoutCheck") && dynamic_cast<ZrAuditRout*>(item)) ShowRoutToolPath();
}

void ZrAuditWidget::ShowRoutToolPath() {
    // The rout item leaves its tool-path layer hidden; viewing the result
    // shows it. The model is not planned again or changed otherwise.
    ZrStep* step = WorkStepOf(GetCurrentGLWidget());
    if (!step) return;
    ZrLayerref* toolPath = nullptr;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        if (ref->GetLayer() && EndsWith(ref->GetLayer()->GetName(), L"rou")) toolPath = ref;
    }
    if (toolPath) step->SetShowLayerref(toolPath, true);
    Q_EMIT winMsg->UpdateLayer();
    winMsg->workspace->WorldRedraw();
}

void ZrAuditWidget::ShowKindTwoResult(const QString& itemname) {
    ZrViewAuditState* record = GetCurrentGLWidget()->AuditState();
    if (itemname != tr("TypesDevices")) {
        if (ipcComparison->isVisible()) return;
        if (preview->isVisible()) {
            ipcComparison->SetReturnToPreview(true);
            preview->close();
        }
        ipcComparison->TakeCurrentViewTool();
        ipcComparison->InitDialog();
        ipcComparison->show();
        return;
    }
    if (typesDevices->isVisible()) return;
    typesDevices->SetStatistics(record->typesDevices);
    typesDevices->updateCounts();
    typesDevices->show();
}

void ZrAuditWidget::OnCloseAllDlg() {
    navigator->SetReopenPreview(false);
    simpleResult->SetReopenPreview(false);
    navigator->close();
    simpleResult->close();
    measureDlg->close();
    boardSizeDialog->close();
    pcbParamDialog->close();
    settingDialog->close();
    aboutEditionDialog->close();
    ipcComparison->close();
    CloseCommandDialogs();
}

void ZrAuditWidget::OnUnitChange(int) {
    // Refilling may clear "audit started": a run of the design in front
    // stops first; a run of another tab goes on.
    if (RunView() == GetCurrentGLWidget()) StopRunAndWait();
    ShowRecordedResults(GetCurrentGLWidget());
}

void ZrAuditWidget::OnPCBParamChange(const ZrPCBParamItem& var) {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    ZrViewAuditState* record = view->AuditState();
    record->boardThickness = var.thickness;
    record->copperWeightText = var.outerCopper;
    record->boardThicknessText = var.thicknessText;
}

void ZrAuditWidget::OnShowPCBParamDlg() {
    ZrGLWidget* view = GetCurrentGLWidget();
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job || job->GetLayers().empty()) return;
    OnPCBSizeCal(false, false);
    double width = 0.0;
    double height = 0.0;
    rightPanel->GetSize(width, height);
    const int layers = rightPanel->GetLayerCount();
    if (layers >= 0) pcbParamDialog->SetBoardInfo(width, height, layers);
    const ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(view->winMsg->workspace->getFileId());
    if (!info.valid) return;
    winMsg->pathText = info.path;
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kParamUsage));
    pcbParamDialog->show();
}
