// The audit window's commands: the gates most of them pass first, the edit
// commands with the undo state on the toolbar and in the menu, the
// connections of the document window's menu and toolbar actions, the
// recent-file menu and the small slots other windows call.

#include <QAction>
#include <QMenu>
#include <QDebug>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/settings/zrProxySetting.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/tools/ZrAutoSet.h"
#include "deskshell/tools/ZrCompareFileDialog.h"

namespace {

const char* const kUndoIcon = ":/icon/img/title_bar_img/undo_btn.png";
// The "_enable" files are the icons of the disabled state: ShowUndoState picks them when `can` is
// false.
const char* const kUndoOffIcon = ":/icon/img/title_bar_img/undo_enable.png";
const char* const kRedoIcon = ":/icon/img/title_bar_img/redo_btn.png";
const char* const kRedoOffIcon = ":/icon/img/title_bar_img/redo_enable.png";

// Brings the toolbar action and its menu entry to `can`, with the icon of
// that state; nothing when the toolbar action shows it already.
void ShowUndoState(QAction* tool, QAction* menu, bool can, const char* onIcon, const char* offIcon) {
    // The toolbar action stands for the pair. Where it already matches, neither the menu entry nor
    // the icon is touched, so the two actions must start in the same state and change only
    // together.
    if (tool->isEnabled() == can) return;
    tool->setEnabled(can);
    menu->setEnabled(can);
    tool->setIcon(QIcon(QLatin1String(can ? onIcon : offIcon)));
}

}  // namespace

// ---- Gates ----

bool ZrAuditWidget::PassLoginAndReady() {
    // LoginGate comes first because it has a side effect: without a login it can open the login
    // window, and the design is then not looked at. A missing or unready design fails without a
    // message here.
    return LoginGate() && winMsg && winMsg->ready;
}

// RefuseDuringRun returns true once it has shown its message, hence the negation. It is asked
// last, so that message needs a login and a ready design. It looks at the tab in front: with the
// run on design A and design B in front it returns false, and the tool may start.
bool ZrAuditWidget::PassToolGates() {
    return PassLoginAndReady() && !RefuseDuringRun();
}

// Only the state 1 passes. With any other value the answer is false, but the message appears only
// if the current job has layers; an empty window or a job without layers is refused silently.
bool ZrAuditWidget::PassBoardSizeGate() {
    if (boardSizeState == 1) return true;
    ZrJob* job = winMsg && winMsg->workspace ? winMsg->workspace->GetCurJob() : nullptr;
    if (!job || job->GetLayers().empty()) return false;
    ShowModalMessage(QT_TR_NOOP("The profile was not generated !"));
    return false;
}

// ---- Edit commands ----
// The analysis thread reads the board of its run: an edit of the current
// design waits until its run ended (RefuseDuringRun).

void ZrAuditWidget::onUndoBtnClicked() {
    if (!LoginGate() || RefuseDuringRun()) return;
    ZrUndoStack* stack = winMsg && winMsg->workspace ? winMsg->workspace->GetUndoStack() : nullptr;
    // The stack is asked again although the button has an enabled state: that state changes only
    // when onUpdateUndoStateSlots runs and may lag behind the stack.
    if (stack && stack->canUndo()) stack->undo();
}

void ZrAuditWidget::onRedoBtnClicked() {
    if (RefuseDuringRun()) return;
    ZrUndoStack* stack = winMsg && winMsg->workspace ? winMsg->workspace->GetUndoStack() : nullptr;
    if (stack && stack->canRedo()) stack->redo();
}

void ZrAuditWidget::onDeleteBtnClicked() {
    if (!LoginGate() || RefuseDuringRun() || !winMsg || !winMsg->workspace) return;
    ZrWorkspace* workspace = winMsg->workspace;
    // A selection is deleted without a question. With nothing selected the command turns to the
    // whole design, and only that case asks first.
    if (workspace->isFindSelectEntity()) {
        workspace->deleteEntitys(false);
        return;
    }
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.addButton(QMessageBox::Cancel);
    box.setText(tr("Will delete all item !"));
    // Any result but Ok leaves before the workspace is touched, so neither the selection nor the
    // undo stack changes.
    if (box.exec() != QMessageBox::Ok) return;
    workspace->getSelectEntity(false);
    workspace->deleteEntitys(true);
}

void ZrAuditWidget::onMoveBtnClicked() {
    if (!LoginGate() || RefuseDuringRun() || !winMsg || !winMsg->workspace) return;
    winMsg->workspace->SetMoveOperation(false);
}

void ZrAuditWidget::onRotateBtnClicked() {
    if (RefuseDuringRun()) return;
    ShowRotateDialog();
}

void ZrAuditWidget::onMirrorBtnClicked() {
    // The dialog pointer is tested after the gates: login and a running analysis are reported even
    // when there is no dialog to show.
    if (!LoginGate() || RefuseDuringRun() || !mirrorDlg) return;
    mirrorDlg->show();
}

void ZrAuditWidget::onAddBtnClicked() {
    if (!LoginGate() || RefuseDuringRun()) return;
    ShowDrawTool();
}

void ZrAuditWidget::onUpdateUndoStateSlots() {
    ZrUndoStack* stack = winMsg && winMsg->workspace ? winMsg->workspace->GetUndoStack() : nullptr;
    // Without a stack the buttons keep the state they last showed; they are not switched off.
    if (!stack) return;
    ShowUndoState(tbUndo, actUndo, stack->canUndo(), kUndoIcon, kUndoOffIcon);
    ShowUndoState(tbRedo, actRedo, stack->canRedo(), kRedoIcon, kRedoOffIcon);
}

// ---- Small slots ----

bool ZrAuditWidget::isEnableShowSettingDlg() {
    // isHidden is true only for a widget that is itself hidden. A tutorial whose parent window is
    // merely not visible still counts as open and keeps the settings closed.
    return winMsg && winMsg->ready && !preview->IsAnalysing() && tutorial->isHidden();
}

void ZrAuditWidget::onOpenPath(QString path) {
    qDebug("open path === %s", qPrintable(path));
    // fromLocalFile takes the text as a plain path: in "/jobs/a#1.tgz" the "#" stays part of the
    // name, where parsing it as a URL would cut a fragment off.
    if (ZrGLWidget* view = GetCurrentGLWidget()) view->OpenFileUrl({QUrl::fromLocalFile(path)});
}

// The URL is not used: the signal only starts the append command.
void ZrAuditWidget::onOpenUrl(QString) { OnAppendFile(); }

void ZrAuditWidget::onOrderBtnClickedInitDlg() {
    if (!LoginGate()) return;
    // The builder's data is set up before hasSetLayer is asked. Without a set layer the order goes
    // on at once; otherwise it waits for Ok, and no signal is sent on another result.
    panelBuilder->initSetData();
    if (!panelBuilder->hasSetLayer()) {
        Q_EMIT orderOkBtnclicked();
        return;
    }
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(tr("Your puzzle parameters will be taken to the order notes"));
    if (box.exec() == QMessageBox::Ok) Q_EMIT orderOkBtnclicked();
}

void ZrAuditWidget::openBomAnalysis() {
    // The pointer is tested first, so a window without this tool runs no gate and shows no prompt.
    if (!bomAnalysis || !PassDesignCommandGates()) return;
    // The window reads the rules of the program folder through the bridge
    // of the design in front.
    bomAnalysis->winMsg = winMsg;
    // showNormal also restores a minimised window, and raise brings one that is already open to
    // the front.
    bomAnalysis->showNormal();
    bomAnalysis->raise();
}

void ZrAuditWidget::openProxySettings() {
    // No gate here: the proxy can be set before a login and during a run.
    if (proxyDialog) proxyDialog->show();
}

// ---- Recent files ----

void ZrAuditWidget::RebuildRecentMenu(const QStringList& entries) {
    // clear deletes the actions the menu owns, and their connections go with them, so repeated
    // rebuilds leave no old entries behind.
    menuRecent->clear();
    // Each action keeps its position by value: the third entry holds 2 and calls
    // OpenRecentEntry(2). The order of `entries` must therefore be the order OpenRecentFile counts
    // in.
    for (int i = 0; i < entries.size(); ++i)
        connect(menuRecent->addAction(entries.at(i)), &QAction::triggered, this, [this, i] { OpenRecentEntry(i); });
}

void ZrAuditWidget::OpenRecentEntry(int index) {
    if (!PassLoginAndReady()) return;
    ZrRecentlyFile::GetInstance()->OpenRecentFile(index);
}

void ZrAuditWidget::OnOpenFileList(const QList<QUrl>& urls) {
    // Every audit window hears the list: the active one opens it.
    if (!isActiveWindow()) return;
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    view->OpenFileUrl(urls);
    if (!urls.isEmpty()) tabWidget->setTabToolTip(tabWidget->indexOf(view), urls.first().path(QUrl::FullyDecoded));
}

// ---- Connections ----

void ZrAuditWidget::ConnectActions() {
    // Run this once, after the actions, panels and analysis thread exist. The connections are not
    // unique ones, so a second call would make one click undo two steps.
    ConnectEditActions();
    ConnectToolActions();
    ConnectHelpActions();
    ConnectViewButtons();
    connect(this, &ZrAuditWidget::updateUndoStateSignals, this, &ZrAuditWidget::onUpdateUndoStateSlots);
    connect(this, &DeskShell::sendBomAnalysis, this, &ZrAuditWidget::openBomAnalysis);
    ConnectReportCommands();
    connect(rightPanel, &ZrAuditOP::orderBtnClickedOpenTips, this, &ZrAuditWidget::onOrderBtnClickedInitDlg);
    if (ZrCompareFileDialog* compare = CompareDialog())
        connect(compare, &ZrCompareFileDialog::openUrl, this, &ZrAuditWidget::onOpenUrl);
    // This list is shared by the windows: every connected window rebuilds its own menu from it,
    // while OnOpenFileList lets only the active one open files.
    ZrRecentlyFile* recent = ZrRecentlyFile::GetInstance();
    connect(recent, &ZrRecentlyFile::UpdateFileList, this, &ZrAuditWidget::RebuildRecentMenu);
    connect(recent, &ZrRecentlyFile::OpenFileList, this, &ZrAuditWidget::OnOpenFileList);
    // The input of a design's workspace, banned when its run started
    // (StartRun), comes back once the thread ended; the layer rows, which
    // painted what they last read while the run held the board, read their
    // layers again.
    connect(analysisThread, &QThread::finished, this, &ZrAuditWidget::EndRunOnBoard);
}

void ZrAuditWidget::ConnectEditActions() {
    connect(actOpen, &QAction::triggered, this, &ZrAuditWidget::OnOpenFile);
    // Menu and toolbar hold separate actions for one command. Both need a connection, and a change
    // of state must be made on both, as ShowUndoState does.
    connect(tbOpen, &QAction::triggered, this, &ZrAuditWidget::OnOpenFile);
    // The name counts the open designs, not those ever created: with two open the next is "Job3".
    connect(actNew, &QAction::triggered, this,
            [this] { createSubWindow(tr("Job") + QString::number(views.size() + 1)); });
    connect(actClose, &QAction::triggered, this, &ZrAuditWidget::OnCloseOldJob);
    connect(actExportGerber, &QAction::triggered, this, &ZrAuditWidget::OnExportGerber);
    connect(actExportOdb, &QAction::triggered, this, &ZrAuditWidget::OnExportODB);
    connect(actExportBomCoord, &QAction::triggered, this, &ZrAuditWidget::OnExportBomAndCoordinate);
    connect(actExportAll, &QAction::triggered, this, &ZrAuditWidget::OnExportAll);
    connect(actExportPdf, &QAction::triggered, this, &ZrAuditWidget::OnExportPDF);
    connect(tbExportPdf, &QAction::triggered, this, &ZrAuditWidget::OnExportPDF);
    connect(actExit, &QAction::triggered, this, &ZrAuditWidget::closeAppSignals);
    connect(actAdd, &QAction::triggered, this, &ZrAuditWidget::onAddBtnClicked);
    connect(actUndo, &QAction::triggered, this, &ZrAuditWidget::onUndoBtnClicked);
    connect(tbUndo, &QAction::triggered, this, &ZrAuditWidget::onUndoBtnClicked);
    connect(actRedo, &QAction::triggered, this, &ZrAuditWidget::onRedoBtnClicked);
    connect(tbRedo, &QAction::triggered, this, &ZrAuditWidget::onRedoBtnClicked);
    connect(actDelete, &QAction::triggered, this, &ZrAuditWidget::onDeleteBtnClicked);
    connect(actMove, &QAction::triggered, this, &ZrAuditWidget::onMoveBtnClicked);
    connect(actRotate, &QAction::triggered, this, &ZrAuditWidget::onRotateBtnClicked);
    connect(actMirror, &QAction::triggered, this, &ZrAuditWidget::onMirrorBtnClicked);
}

void ZrAuditWidget::ConnectViewButtons() {
    connect(actSimulationImage, &QAction::triggered, rightPanel, &ZrAuditOP::ClickSimpic);
    connect(actDesignImage, &QAction::triggered, rightPanel, &ZrAuditOP::ClickActual);
    // One row for each button, and the loop below takes its length from the table. The slots have
    // no parameter, so the checked flag of `triggered` is dropped.
    const struct {
        QAction* action;
        void (ZrAuditOP::*slot)();
    } buttons[] = {
        {tbUp, &ZrAuditOP::on_btn_up_clicked},         {tbDown, &ZrAuditOP::on_btn_down_clicked},
        {tbLeft, &ZrAuditOP::on_btn_left_clicked},     {tbRight, &ZrAuditOP::on_btn_right_clicked},
        {tbZoomIn, &ZrAuditOP::on_btn_zoomIn_clicked}, {tbZoomOut, &ZrAuditOP::on_btn_zoomOut_clicked},
        {tbHome, &ZrAuditOP::on_btn_home_clicked},
    };
    // These go straight to the right panel and pass none of the gates above, so a new row for a
    // command that edits the board would lack the run check.
    for (const auto& b : buttons) connect(b.action, &QAction::triggered, rightPanel, b.slot);
}
