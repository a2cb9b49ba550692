// The tool dialogs that the audit window's commands open: made with the
// window's other dialogs (the rule settings and the impedance calculator on
// first use), kept on the bridge of the design in front, closed with the
// others; and the tool, setting and help actions that show them.

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "auditcore/workspace/ZrRunCommand.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/boardview/ZrCheckSilkDlg.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrRoutingAnalyze.h"
#include "deskshell/boardview/ZrSmtAnalyze.h"
#include "deskshell/boardview/zrSearchPadPos.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/settings/ZrSnapTypeDialog.h"
#include "deskshell/settings/zrShortcutWidget.h"
#include "deskshell/shell/AboutCorvaneDlg.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/tools/ZrAutoSet.h"
#include "deskshell/tools/ZrCalculateCopperArea.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"
#include "deskshell/tools/ZrUtilization.h"

namespace {

// Usage records of the help menu.
constexpr int kAboutUsage = 32;
// Sent whenever the advisory menu is about to open, while the About record goes out only after the
// readiness check in ShowAbout has passed.
constexpr int kAdvisoryUsage = 27;

}  // namespace

// Must run before ConnectToolActions, which connects signals of the panel builder and the pad
// search. It ends with FollowCurrentDesign so that each dialog made here has its bridge pointer
// before it can be shown.
void ZrAuditWidget::CreateCommandDialogs(QWidget* dialogParent) {
    routDialog = new ZrRoutingAnalyze(dialogParent);
    searchPadPos = new zrSearchPadPos(dialogParent);
    panelBuilder = new ZrAutoSet(dialogParent);
    utilizationDialog = new ZrUtilization(dialogParent);
    checkSilk = new ZrCheckSilkDlg(dialogParent);
    copperArea = new ZrCalculateCopperArea(dialogParent);
    smtAnalyze = new ZrSmtAnalyze(dialogParent);
    FollowCurrentDesign();
}

// Repoints the dialogs at the window's present winMsg, so it has to run again whenever that
// pointer changes. The rule settings are null until first opened and are skipped here;
// OpenRuleSettings sets their pointer itself. The utilization dialog is used without a null check,
// so CreateCommandDialogs must have made it first.
void ZrAuditWidget::FollowCurrentDesign() {
    for (ZrAttachMsg* dialog : std::initializer_list<ZrAttachMsg*>{routDialog, searchPadPos, panelBuilder, checkSilk,
                                                                    copperArea, smtAnalyze, ruleSettings.data()})
        if (dialog) dialog->winMsg = winMsg;
    FollowWithReportWindows();
    utilizationDialog->winMsg = winMsg;
    // The toolbar's undo state is that of the design in front, and so are
    // the user's middle-button settings.
    onUpdateUndoStateSlots();
    ApplyMouseFlags();
}

// The list is built afresh on each call, so a dialog that does not exist yet is left out now and
// picked up later. The pad search and the utilization dialog are not in it: they get no
// BoardChanged call and HoldBoardDialogs does not disable them.
QList<ZrBoardDialog*> ZrAuditWidget::BoardDialogs() const {
    QList<ZrBoardDialog*> dialogs;
    for (ZrBoardDialog* dialog : std::initializer_list<ZrBoardDialog*>{
             routDialog, panelBuilder, smtAnalyze, checkSilk, copperArea, ipcComparison, typesDevices, boardSizeDialog})
        if (dialog) dialogs << dialog;
    if (leftPanel) dialogs << leftPanel->BoardDialogs();
    return dialogs;
}

// Remembers which view the dialogs were last told about, passes the change on, then sets their
// enabled state again to match the design in front.
void ZrAuditWidget::TellBoardDialogs(ZrBoardChange change) {
    boardDialogsView = GetCurrentGLWidget();
    for (ZrBoardDialog* dialog : BoardDialogs()) dialog->BoardChanged(change);
    HoldBoardDialogs();
}

void ZrAuditWidget::HoldBoardDialogs() {
    // The commands of the dialogs wait while the run of the design in front
    // works on its board.
    const bool held = bannedRunView && bannedRunView == GetCurrentGLWidget();
    for (ZrBoardDialog* dialog : BoardDialogs())
        if (auto* widget = dynamic_cast<QWidget*>(dialog)) widget->setEnabled(!held);
}

void ZrAuditWidget::OnBoardNotice(const platform::Message& message) {
    // Only the board in front: the dialogs show nothing of the others.
    ZrGLWidget* view = GetCurrentGLWidget();
    // lparam carries the address of the workspace that changed and wparam the kind of change. The
    // address is only compared, not followed.
    if (!view || reinterpret_cast<std::intptr_t>(view->winMsg->workspace) != message.lparam) return;
    const std::intptr_t change = message.wparam;
    // The load writes the board on its own thread: the dialogs, which let go
    // of the old board before it started, read the new one once it is done.
    if (view->IsLoading() || view->winMsg->workspace->IsImportingElsewhere()) {
        // The held list belongs to one view at a time. A notice for another view empties it first,
        // so changes of two boards are never mixed.
        if (heldNoticesView != view) heldNotices.clear();
        heldNoticesView = view;
        // Each kind of change is kept once, in order of first arrival: Edit, Layers, Edit is held
        // as Edit, Layers. One call per kind is enough, since the dialogs read the whole board
        // afterwards.
        if (!heldNotices.contains(change)) heldNotices << change;
        return;
    }
    HandleBoardNotice(view, change);
}

// Hands out what OnBoardNotice put aside. Calling it too early does no harm: while the load or
// import still runs it returns and the notices stay held.
void ZrAuditWidget::GiveHeldBoardNotices() {
    ZrGLWidget* view = heldNoticesView;
    if (!view || view->IsLoading() || view->winMsg->workspace->IsImportingElsewhere()) return;
    // The notices are copied and the members reset before any is handled, so a notice that is put
    // aside during the handling starts a new list instead of changing the one being walked.
    const QList<std::intptr_t> held = heldNotices;
    heldNotices.clear();
    heldNoticesView = nullptr;
    // If another design has come to the front meanwhile, the held notices are dropped, because the
    // dialogs show only the board in front.
    if (view != GetCurrentGLWidget()) return;
    for (std::intptr_t change : held) HandleBoardNotice(view, change);
}

void ZrAuditWidget::HandleBoardNotice(ZrGLWidget* view, std::intptr_t change) {
    switch (static_cast<ZrWorkspace::BoardChange>(change)) {
        case ZrWorkspace::BoardChange::Edit: TellBoardDialogs(ZrBoardChange::Edit); return;
        case ZrWorkspace::BoardChange::Job: TellBoardDialogs(ZrBoardChange::Job); return;
        case ZrWorkspace::BoardChange::Layers:
            // A tool deleted a layer that a run's undo step would take out
            // again: that history goes, as with the layer editor's Delete.
            if (!runStepsHoldTheirLayers(view->winMsg->workspace->GetUndoStack(), view->winMsg->workspace->GetCurJob()))
                view->winMsg->workspace->GetUndoStack()->clear();
            TellBoardDialogs(ZrBoardChange::Layers);
            return;
        case ZrWorkspace::BoardChange::Run: TellBoardDialogs(ZrBoardChange::Run); return;
    }
}

void ZrAuditWidget::CloseCommandDialogs() {
    for (QWidget* dialog : std::initializer_list<QWidget*>{routDialog, searchPadPos, panelBuilder, utilizationDialog,
                                                            checkSilk, copperArea, smtAnalyze, ruleSettings.data(),
                                                            impedanceCalculator})
        if (dialog) dialog->close();
}

// Needs the dialogs and both side panels to exist, since their pointers go straight into connect.
// Most actions lead to a Show method that does its own gate checks.
void ZrAuditWidget::ConnectToolActions() {
    // The panel builder's results go to the order panel.
    connect(panelBuilder, &ZrAutoSet::OpenUtilization, this, &ZrAuditWidget::OnSetUtilization);
    connect(panelBuilder, &ZrAutoSet::OpenStampHoleOperation, this, &ZrAuditWidget::OnSetStampHole);
    connect(panelBuilder, &ZrAutoSet::UpdateTotalSet, rightPanel, &ZrAuditOP::UpdateTotalSet);
    connect(panelBuilder, &ZrAutoSet::UpdateSetInfo, rightPanel, &ZrAuditOP::UpdateSetInfo);
    connect(panelBuilder, &ZrAutoSet::UpdatePCBSize, rightPanel,
            [this](double w, double h, int kind) { rightPanel->SetSizeInfo(w, h, kind); });
    connect(searchPadPos, &zrSearchPadPos::selectTopOrBot, leftPanel, &ZrAuditLP::onSelectTopOrBot);

    auto passes = [this] { return PassLoginAndReady(); };
    // OpenImpedanceCalculator checks only for an open view, so the login and readiness check is
    // made here.
    connect(actImpedance, &QAction::triggered, this, [this, passes] {
        if (passes()) OpenImpedanceCalculator();
    });
    // The toolbar button triggers the menu action instead of having its own slot, so both take the
    // same gated path.
    connect(tbImpedance, &QAction::triggered, actImpedance, &QAction::trigger);
    connect(actCompareFile, &QAction::triggered, this, &ZrAuditWidget::ShowCompareFile);
    connect(actPanel, &QAction::triggered, this, &ZrAuditWidget::ShowPanelBuilder);
    connect(tbPanel, &QAction::triggered, this, &ZrAuditWidget::ShowPanelBuilder);
    connect(actRout, &QAction::triggered, this, &ZrAuditWidget::ShowRoutDialog);
    connect(actUtilization, &QAction::triggered, this, &ZrAuditWidget::ShowUtilization);
    // The flag says whether to ask for login: the menu entry does, the toolbar button goes
    // straight to the other checks.
    connect(actSolderJoints, &QAction::triggered, this, [this] { ShowSolderJoints(true); });
    connect(tbSolderJoints, &QAction::triggered, this, [this] { ShowSolderJoints(false); });
    connect(actIpcNets, &QAction::triggered, this, &ZrAuditWidget::ShowIpcComparison);
    connect(tbIpc, &QAction::triggered, this, &ZrAuditWidget::ShowIpcComparison);
    connect(actDesignatorSearch, &QAction::triggered, this, &ZrAuditWidget::ShowDesignatorSearch);
    connect(actCharOnPad, &QAction::triggered, this, &ZrAuditWidget::ShowCharacterOnPad);
    connect(actCopperArea, &QAction::triggered, this, &ZrAuditWidget::ShowCopperArea);
}

void ZrAuditWidget::ConnectHelpActions() {
    connect(actConfigSetting, &QAction::triggered, this, [this] {
        if (winMsg && winMsg->ready) OpenRuleSettings();
    });
    connect(actObjectSnap, &QAction::triggered, this, [this] {
        if (!snapTypeDlg) return;
        snapTypeDlg->InitSnapState();
        snapTypeDlg->show();
    });
    connect(actSystemSetting, &QAction::triggered, this, &ZrAuditWidget::showSystemSettingSignals);
    connect(actShortcutSetting, &QAction::triggered, this, [this] {
        shortcutEditor->activateWindow();
        shortcutEditor->show();
    });
    connect(actHelpDoc, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(ZrBasicSettings().GetWebSites().tutorial.trimmed())); });
    connect(actForum, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(ZrBasicSettings().GetWebSites().product.trimmed())); });
    connect(actAbout, &QAction::triggered, this, &ZrAuditWidget::ShowAbout);
    connect(menuAdvisory, &QMenu::aboutToShow, this,
            [] { ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kAdvisoryUsage)); });
    if (actProcessParams)
        connect(actProcessParams, &QAction::triggered, this, [this] {
            // Raises the order panel's own signal from outside, so whatever is connected to it
            // answers as if the panel had asked.
            if (rightPanel) Q_EMIT rightPanel->ShowPCBParamDlg();
        });
}

void ZrAuditWidget::ShowCompareFile() {
    ZrCompareFileDialog* compare = CompareDialog();
    if (!LoginGate() || !compare || RefuseDuringRun()) return;
    compare->updateCompareLayers();
    compare->show();
}

void ZrAuditWidget::ShowPanelBuilder() {
    // The order counts: initSetData runs only after the gates have passed, and if it returns false
    // the dialog stays closed.
    if (PassToolGates() && panelBuilder->initSetData()) panelBuilder->show();
}

void ZrAuditWidget::ShowRoutDialog() {
    if (PassToolGates() && routDialog->InitLayers()) routDialog->show();
}

void ZrAuditWidget::ShowUtilization() {
    if (!PassToolGates() || !PassBoardSizeGate()) return;
    double length = 0.0;
    double width = 0.0;
    rightPanel->GetSize(length, width);
    OnSetUtilization(length, width);
}

// Reached both from ShowUtilization, with the order panel's size, and from the panel builder's
// signal, with the size it sends. Layer count and thickness come from the audit state of the view
// in front.
void ZrAuditWidget::OnSetUtilization(double w, double h) {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    const ZrViewAuditState* record = view->AuditState();
    utilizationDialog->SetBoardParam(w, h, record->layerCount, record->boardThicknessText);
    utilizationDialog->show();
}

void ZrAuditWidget::ShowSolderJoints(bool loginGate) {
    if (loginGate && !LoginGate()) return;
    // The tests stop at the first failure, so winMsg is not followed when null and the board size
    // is checked only when no run refuses the command.
    if (!winMsg || !winMsg->ready || RefuseDuringRun() || !PassBoardSizeGate()) return;
    smtAnalyze->ResetFocus();
    smtAnalyze->show();
}

void ZrAuditWidget::ShowIpcComparison() {
    if (!PassToolGates() || !GetCurrentGLWidget()) return;
    // The dialog works on the current design's comparison and its results.
    ipcComparison->TakeCurrentViewTool();
    ipcComparison->InitDialog();
    ipcComparison->show();
}

void ZrAuditWidget::ShowDesignatorSearch() {
    if (!PassToolGates() || !winMsg->workspace) return;
    // The file record tells a converted design from a Gerber one. Without a valid record the
    // command ends silently, with neither dialog nor message.
    const ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(winMsg->workspace->getFileId());
    if (!info.valid) return;
    // Only a converted design file has the placement records to search.
    if (info.converted) {
        searchPadPos->refreshCoordInfo();
        searchPadPos->show();
        return;
    }
    ShowModalMessage(QT_TR_NOOP("Gerber file does not support searching!"));
}

void ZrAuditWidget::ShowCharacterOnPad() {
    if (PassToolGates()) checkSilk->show();
}

void ZrAuditWidget::ShowCopperArea() {
    if (PassToolGates()) copperArea->show();
}

void ZrAuditWidget::ShowAbout() {
    if (!winMsg || !winMsg->ready) return;
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kAboutUsage));
    aboutEditionDialog->show();
}

void ZrAuditWidget::OpenRuleSettings() {
    if (!ruleSettings) ruleSettings = new ZrSystemConfigSettingDialog(this);
    // Set on every opening, because FollowCurrentDesign could not reach the dialog before it
    // existed.
    ruleSettings->winMsg = winMsg;
    ruleSettings->LoadConfig(false);
    ruleSettings->show();
}

void ZrAuditWidget::OpenImpedanceCalculator() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    const QString language = ZrTranslate::GetInstance()->GetLanguage();
    if (!impedanceCalculator) {
        impedanceCalculator = new zrImpedanceCalcu(this);
        // Resized only when created, so a size the user gives the window later is kept.
        if (language == QLatin1String("zh")) impedanceCalculator->resize(1100, 765);
    }
    const ZrViewAuditState* record = view->AuditState();
    // The thickness is passed as text with one decimal: 1.6 gives "1.6" and 2 gives "2.0". It is
    // set on every opening, so the calculator shows the design now in front.
    impedanceCalculator->SetBoardInfo(record->layerCount, QString::number(record->boardThickness, 'f', 1), language);
    impedanceCalculator->show();
}
