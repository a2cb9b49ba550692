/*
 * Runs the main audit window: design tabs, each a view with its own bridge and workspace, around
 * one shared set of panels and dialogs and one analysis thread. The constructor creates the
 * dialogs, then the panels and the thread, connects them, and opens the first tab last. `winMsg`
 * is the bridge of the tab in front, and switching tabs points the shared panels and dialogs at
 * it. When a view announces that its job goes, the run, rows and dialogs let go of it first. The
 * destructor ends the thread, then deletes the views, then releases their workspaces.
 */
#include "deskshell/auditwindow/ZrAuditWidget.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <cmath>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrAuditSolSimple.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/boardview/ZrMeasure.h"
#include "deskshell/boardview/ZrStampHole.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/orders/ZrPCBParamItem.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/settings/ZrSetting.h"
#include "deskshell/settings/zrProxySetting.h"
#include "deskshell/shell/AboutCorvaneDlg.h"
#include "deskshell/shell/ZrAbout.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/shell/TabBar.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"
#include "ui_DeskShell.h"

namespace {

const char* const kAddButtonStyle =
    "QToolButton#addbtn:hover{background-color:rgb(255,255,255);border-width:0px;border-style:solid;"
    "image:url(:/icon/img/title_bar_img/addtab_hover.png);}"
    "QToolButton#addbtn{background-color:rgb(255,255,255);border-width:0px;border-style:solid;"
    "image:url(:/icon/img/title_bar_img/add_tab_normal.png);} ";

// A board thickness text as a number: only a positive one counts.
bool PositiveThickness(const QString& text, double& value) {
    // The C locale makes the decimal point independent of the system's settings. The negated
    // comparison also rejects NaN. " 1.6 " gives 1.6, while "0", "-1" and "abc" fail and leave
    // `value` as it was.
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !(number > 0.0) || !std::isfinite(number)) return false;
    value = number;
    return true;
}

}  // namespace

ZrAuditWidget::ZrAuditWidget(QWidget* parent, bool detachedWindow)
    : DeskShell(parent, detachedWindow), detached(detachedWindow) {
    boardBox[0] = HUGE_VAL;
    boardBox[1] = -HUGE_VAL;
    boardBox[2] = -HUGE_VAL;
    boardBox[3] = HUGE_VAL;
    // Paired with the detach in the destructor; without that the subject would keep a pointer to a
    // deleted window.
    if (ZrSubject* subject = ZrWorkspace::GetGlobalWorkspace()->GetSubject()) subject->attach(this);
    jobStepEnabled = true;
    ApplyTitle();
    // Closing the window deletes it, so it must be created with new, and pointers to it end with
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setContextMenuPolicy(Qt::NoContextMenu);

    // With a parent, most dialogs belong to that parent and not to this window, so they may
    // outlive it. The destructor has to cut their ties.
    QWidget* dialogParent = parent ? parent : this;
    CreateDialogs(dialogParent);
    connect(pcbParamDialog, &ZrPCBParam::PCBParamChange, this, &ZrAuditWidget::OnPCBParamChange);

    // The panels start on the bridge the window already has from its base. onTabBarClicked moves
    // them to the bridge of the first design.
    rightPanel = new ZrAuditOP(this);
    rightPanel->winMsg = winMsg;
    leftPanel = new ZrAuditLP(this);
    leftPanel->winMsg = winMsg;
    leftPanel->refuseDuringRun = [this] { return RefuseDuringRun(); };
    // Blocks until the user answers. Only OK counts as consent; cancelling or closing the box is a
    // refusal.
    askClearUndo = [this](const QString& text) {
        ZrMessageBox box(this);
        box.addButton(QMessageBox::Ok);
        box.addButton(QMessageBox::Cancel);
        box.setText(text);
        return box.exec() == QMessageBox::Ok;
    };
    preview = new ZrAuditPreview(dialogParent);
    preview->winMsg = winMsg;
    preview->SetLanguage(ZrTranslate::GetInstance()->GetLanguage());
    // A factor that is not set or not positive falls back to 1.0, so the preview is never scaled
    // to nothing.
    preview->SetDpiFactor(winMsg->dpiFactor > 0 ? winMsg->dpiFactor : 1.0);
    // The thread object has no parent, so the destructor deletes it itself once it has stopped.
    analysisThread = new ZrAnalysisThread();

    ConnectThread();
    ConnectPanels();
    ConnectFileCommands();
    ConnectShortcuts();

    winMsg->ready = true;
    ui->stackedWidget->setCurrentIndex(0);
    registerAuditItems();
    boardSizeState = 0;
    currentTabIndex = -1;

    // Needs pcbParamDialog, which it writes to, and has to come before the first tab, since
    // createSubWindow copies the loaded values into the view's record.
    LoadOrderParameters();
    preview->ResetView();
    connect(rightPanel, &ZrAuditOP::UpdateValueParam, pcbParamDialog, &ZrPCBParam::UpdateValuationPara);
    connect(pcbParamDialog, &ZrPCBParam::PCBParamClose, rightPanel, &ZrAuditOP::UpdateValueAll);

    settingDialog = new ZrSetting(dialogParent);
    // Created without a parent, so nothing but the destructor disposes of it.
    messageBox = new ZrMessageBox();
    messageBox->addButton(QMessageBox::Ok);
    ConnectActions();

    connect(tabWidget, &QTabWidget::tabBarClicked, this, &ZrAuditWidget::onTabBarClicked);
    if (auto* bar = qobject_cast<ZrTabBar*>(tabWidget->tabBar()))
        connect(bar, &ZrTabBar::sig_tabDrag, this, &ZrAuditWidget::slotTabDrag);
    // A detached window gets its design and its "+" tab from the tear-off.
    if (!detached) {
        // The "+" page goes in first at index 0. createSubWindow then inserts the first design
        // before it, so index 0 is the design when its close button is removed.
        AddPlusTab();
        createSubWindow(tr("Job1"));
        RemoveCloseButton(0);
    }
    LayoutPanels();
    ZrRecentlyFile::GetInstance()->LoadHistory();
}

ZrAuditWidget::~ZrAuditWidget() {
    // Set before the wait below, because host calls blocked on this window only return at once
    // when they see it.
    closing = true;
    // A server job's workers write into a design of this window.
    WaitForWebJob();
    if (ZrSubject* subject = ZrWorkspace::GetGlobalWorkspace()->GetSubject()) subject->detach(this);
    // A running QThread must not be destroyed: stop it and wait for its end,
    // serving the blocked host calls it may be waiting on (they return at
    // once while the window closes).
    if (analysisThread->isRunning()) {
        ZrWorkspace::setInterrupt(true);
        // The wait gives up every 20 ms so that calls posted to this window can be delivered. One
        // endless wait would hang if the thread were itself waiting for such a call.
        analysisThread->SetStop(true);
        while (!analysisThread->wait(20)) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // The flag is static and so common to all workspaces. Only the window the run belongs to
    // resets it, which keeps a closing window from cancelling the stop of another.
    if (RunningWindow() == this) ZrWorkspace::setInterrupt(false);
    messageBox->deleteLater();
    if (winMsg) Q_EMIT winMsg->CloseAllDlg();
    // The navigator may outlive the window (its parent is the window's);
    // it lets go of the records and the bridge before both go.
    navigator->DropResults();
    navigator->winMsg = nullptr;
    delete analysisThread;
    analysisThread = nullptr;
    // It is also a child of the window. Deleting it here takes it off the child list, so Qt does
    // not delete it again later.
    delete bomAnalysis;
    bomAnalysis = nullptr;
    // The design tabs go first (their loading threads end with them), then
    // the workspaces of the bridges this window made for them.
    QList<ZrWinMsg*> bridges;
    for (ZrGLWidget* view : views) {
        // The workspace outlives its view for a moment, so it first loses the message window. The
        // bridge is noted before the delete, since it can only be reached through the view.
        view->winMsg->workspace->SetMsgWindow(nullptr);
        bridges.append(view->winMsg);
        delete view;
    }
    views.clear();
    for (ZrWinMsg* bridge : bridges) {
        bridge->workspace->Release();
        // Bridges from createSubWindow are children of the window and are deleted after this body,
        // so they must not keep a pointer to a released workspace.
        bridge->workspace = nullptr;
    }
}

void ZrAuditWidget::CreateDialogs(QWidget* dialogParent) {
    navigator = new ZrAuditSol(dialogParent);
    simpleResult = new ZrAuditSolSimple(dialogParent);
    ipcComparison = new ZrIPCComparison(dialogParent);
    typesDevices = new ZrTypesDevicesDlg(dialogParent);
    // The BOM window is the audit window's own (deleted with it, before the
    // bridges it reads through).
    bomAnalysis = new zrBomFileAnalysis(this);
    proxyDialog = new zrProxySetting(dialogParent);
    boardSizeDialog = new ZrCalPCBSize(dialogParent);
    stampHoleDialog = new ZrStampHole(dialogParent);
    pcbParamDialog = new ZrPCBParam(dialogParent);
    loadProgress = new ZrLoadFileProgress(dialogParent);
    // onTabBarClicked has a similar list. A new dialog that has to follow the tab in front belongs
    // in both, or it stays on the bridge it got here.
    for (ZrAttachMsg* dialog : std::initializer_list<ZrAttachMsg*>{navigator, simpleResult, ipcComparison,
                                                                    typesDevices, boardSizeDialog, stampHoleDialog,
                                                                    loadProgress, bomAnalysis})
        dialog->winMsg = winMsg;
    // These two also take the bridge through a setter of their own, which onTabBarClicked repeats
    // on each switch.
    typesDevices->SetBridge(winMsg);
    pcbParamDialog->SetWinMsg(winMsg);
    tutorial = new ZrTutorial(dialogParent);
    tutorial->hide();
    aboutDialog = new ZrAbout(dialogParent);
    aboutEditionDialog = new AboutCorvaneDlg(dialogParent);
    demoFileDialog = new QFileDialog(dialogParent, QString(), QString(), QString());
    tutorialMenu = new QMenu(this);
    CreateCommandDialogs(dialogParent);
}

// The receivers live on the GUI thread, so what the running thread emits is queued and handled
// there, after the emit has returned. The slots may touch widgets, but must not assume that the
// thread is still at the same point.
void ZrAuditWidget::ConnectThread() {
    ZrAnalysisThread* t = analysisThread;
    connect(t, &ZrAnalysisThread::AddEntry, preview, &ZrAuditPreview::AddEntry);
    connect(t, &ZrAnalysisThread::scoreChanged, preview, &ZrAuditPreview::onScoreChange);
    connect(t, &ZrAnalysisThread::scoreChanged, this, &ZrAuditWidget::OnRunScore);
    connect(t, &ZrAnalysisThread::AddItem, preview, &ZrAuditPreview::AddItem);
    connect(t, &ZrAnalysisThread::ProgressRate, preview, &ZrAuditPreview::OnProgressRate);
    connect(t, &ZrAnalysisThread::ItemStateChange, preview, &ZrAuditPreview::SetState);
    // StopState has three receivers, called in the order they are connected: the preview first,
    // then the window's OnRunStopState, then OnRunResults. Moving one of these lines changes that
    // order.
    connect(t, &ZrAnalysisThread::StopState, preview, &ZrAuditPreview::OnStopState);
    connect(t, &ZrAnalysisThread::Pretreatment, preview, &ZrAuditPreview::OnPretreatment);
    connect(t, &ZrAnalysisThread::StopState, this, &ZrAuditWidget::OnRunStopState);
    connect(t, &ZrAnalysisThread::StopState, this, &ZrAuditWidget::OnRunResults);
    connect(preview, &ZrAuditPreview::finishAnalysis, this, &ZrAuditWidget::OnFinishAnalysis);
    connect(t, &ZrAnalysisThread::ItemSolAdd, rightPanel, &ZrAuditOP::OnItemSolModify);
    connect(preview, &ZrAuditPreview::StopAnalysis, this, &ZrAuditWidget::OnStopAnalysis);
    connect(preview, &ZrAuditPreview::CloseAuditPreDlg, this, &ZrAuditWidget::OnCloseAuditPreDlg);
}

void ZrAuditWidget::ConnectPanels() {
    connect(rightPanel, &ZrAuditOP::ShowMeasureDlg, this, &ZrAuditWidget::OnShowMeasure);
    // The right panel and the three result dialogs all come back to the progress dialog through
    // the same slot, so reopening it is handled in one place.
    connect(rightPanel, &ZrAuditOP::ShowAuditPreDlg, this, &ZrAuditWidget::OnShowAuditPreDlg);
    connect(navigator, &ZrAuditSol::ShowAuditPreDlg, this, &ZrAuditWidget::OnShowAuditPreDlg);
    connect(simpleResult, &ZrAuditSolSimple::ShowAuditPreDlg, this, &ZrAuditWidget::OnShowAuditPreDlg);
    connect(ipcComparison, &ZrIPCComparison::ShowAuditPreDlg, this, &ZrAuditWidget::OnShowAuditPreDlg);
    // Queued, so the slot runs from the event loop after the panel's own handler has returned, and
    // not in the middle of it.
    connect(rightPanel, &ZrAuditOP::processSupplyChain, this, &ZrAuditWidget::processSupplyChain,
            Qt::QueuedConnection);
    connect(rightPanel, &ZrAuditOP::ShowAuditSolDlg, this, &ZrAuditWidget::OnShowAuditSolDlg);
    connect(preview, &ZrAuditPreview::ShowAuditSolDlg, this, &ZrAuditWidget::OnShowAuditSolDlg);
    // OnPCBSizeCal is overloaded, so the variant taking a bool has to be named before it can be
    // connected.
    const auto sizeCal = QOverload<bool>::of(&ZrAuditWidget::OnPCBSizeCal);
    connect(rightPanel, &ZrAuditOP::PCBSizeCal, this, sizeCal);
    connect(preview, &ZrAuditPreview::PCBSizeCal, this, sizeCal);
    connect(rightPanel, &ZrAuditOP::ShowPCBParamDlg, this, &ZrAuditWidget::OnShowPCBParamDlg);
    connect(rightPanel, &ZrAuditOP::ShowCalPCBSizeDlg, this, &ZrAuditWidget::OnShowCalPCBSizeDlg);
    connect(this, &ZrAuditWidget::orderOkBtnclicked, rightPanel, &ZrAuditOP::onOrderOkBtnclicked);
    connect(rightPanel, &ZrAuditOP::OrderJobOpen, this, &ZrAuditWidget::orderJobOpen);
    // The unit reaches the panels before the window refills them.
    connect(this, &DeskShell::UnitChange, navigator, &ZrAuditSol::OnUnitChange);
    connect(this, &DeskShell::UnitChange, rightPanel, &ZrAuditOP::OnUnitChange);
    connect(this, &DeskShell::UnitChange, boardSizeDialog, &ZrCalPCBSize::OnUnitChange);
    connect(this, &DeskShell::UnitChange, this, &ZrAuditWidget::OnUnitChange);
    connect(boardSizeDialog, &ZrCalPCBSize::UpdatePCBSize, this, &ZrAuditWidget::OnUpdatePCBSize);
    connect(this, &ZrAuditWidget::UpdatePCBSize, rightPanel,
            [this](double w, double h) { rightPanel->SetSizeInfo(w, h); });
    connect(rightPanel, &ZrAuditOP::openCenterPeople, this, &ZrAuditWidget::openCenterPeople);
    ConnectLeftPanel();
}

// Some buttons of the left panel act as if the matching button of the right panel had been
// clicked. The size and craft parameter dialogs belong to the window, so those two go through its
// slots.
void ZrAuditWidget::ConnectLeftPanel() {
    connect(rightPanel, &ZrAuditOP::ShowLayerCntDlg, leftPanel, &ZrAuditLP::on_btn_sort_clicked);
    connect(leftPanel, &ZrAuditLP::Btn_dfm_clicked, rightPanel, &ZrAuditOP::on_btn_dfm_clicked);
    connect(leftPanel, &ZrAuditLP::Btn_actual_clicked, rightPanel, &ZrAuditOP::on_btn_actual_clicked);
    connect(leftPanel, &ZrAuditLP::Btn_simpic_clicked, rightPanel, &ZrAuditOP::on_btn_simpic_clicked);
    connect(leftPanel, &ZrAuditLP::Btn_sizeCal_clicked, this, &ZrAuditWidget::OnShowCalPCBSizeDlg);
    connect(leftPanel, &ZrAuditLP::Btn_craftParam_clicked, this, &ZrAuditWidget::OnShowPCBParamDlg);
}

// Later checks win: a channel that is not the standard one overrides the stand-alone title. The
// result also goes into the bridge, from which createSubWindow copies the caption for new tabs.
void ZrAuditWidget::ApplyTitle() {
    QString title = tr("Pellora");
    if (ZrApp::GetInstance()->GetAppStatus()) title = tr("Tollard Stand Alone");
    if (!ZrNetConnect::GetInstance()->IsStandardChannel()) title = tr("tic_pellora");
    winMsg->caption = title;
    setWindowTitle(title);
}

void ZrAuditWidget::LoadOrderParameters() {
    copperWeight = QStringLiteral("1oz");
    thicknessText = QStringLiteral("1.6");
    thickness = 1.6;
    // The defaults are handed over at once, because a missing file or one without a JSON object
    // returns early below. The dialog then still holds complete values.
    HandOrderParameters();
    QFile file(winMsg->dataDir + QStringLiteral("/parameters.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return;
    const QJsonObject root = document.object();
    // toObject() turns a missing or differently typed entry into an empty object, so an absent
    // outer level also ends as an undefined value and the default stays.
    const QJsonValue weight = root.value(QStringLiteral("Finished Copper Weight")).toObject().value(
        QStringLiteral("Outer layer"));
    if (!weight.isUndefined() && !weight.isNull()) copperWeight = weight.toString();
    const QJsonValue thick = root.value(QStringLiteral("PCB Thickness"));
    // Only a positive number is a board thickness; anything else keeps the
    // default, which the gold-area and hole-ratio items divide by.
    double value = 0.0;
    // Only a JSON string is considered, not a number. The text is kept as written while the number
    // comes from its trimmed form: " 2.0 " stays as text and gives 2.0.
    if (thick.isString() && PositiveThickness(thick.toString(), value)) {
        thicknessText = thick.toString();
        thickness = value;
    }
    HandOrderParameters();
}

// Writes through a reference straight into the dialog's item, so no change signal is raised here.
// It is called once for the defaults and again for the values from the file.
void ZrAuditWidget::HandOrderParameters() {
    ZrPCBParamItem& item = pcbParamDialog->Item();
    item.thickness = thickness;
    item.outerCopper = copperWeight;
    item.thicknessText = thicknessText;
}

// The "+" tab is an empty page whose tab carries a tool button. A click on the button does not
// arrive as a click on the tab, so it is connected separately; both ways create a new design.
void ZrAuditWidget::AddPlusTab() {
    auto* page = new QWidget();
    const int index = tabWidget->addTab(page, QString());
    addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("addbtn"));
    addButton->setStyleSheet(QLatin1String(kAddButtonStyle));
    tabWidget->tabBar()->setTabButton(index, QTabBar::RightSide, addButton);
    // The number is a count of the open views, not an identity: with two open the new title ends
    // in 3. Code should not look up a tab by its title.
    connect(addButton, &QToolButton::clicked, this,
            [this] { createSubWindow(tr("Job") + QString::number(views.size() + 1)); });
}

void ZrAuditWidget::RemoveCloseButton(int index) {
    // Both sides are tried because the style decides where the close button sits.
    for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* button = tabWidget->tabBar()->tabButton(index, side)) {
            // Taking the button off the tab does not delete it, so that is done separately, and
            // deferred in case one of its events is still being handled.
            tabWidget->tabBar()->setTabButton(index, side, nullptr);
            button->deleteLater();
        }
    }
}

// Meant to run once per bridge; a second call would make each slot run twice. The connections stay
// when another tab comes to the front, so signals of a background design still reach the window
// and the left panel.
void ZrAuditWidget::ConnectBridge(ZrWinMsg* bridge) {
    connect(bridge, &ZrWinMsg::PosInGL, this, &DeskShell::OnPosInGL);
    connect(bridge, &ZrWinMsg::UpdateSelCnt, this, &DeskShell::OnShowSelCnt);
    connect(bridge, &ZrWinMsg::SetLabel, this, &DeskShell::OnShowInfo);
    connect(bridge, &ZrWinMsg::UpdateShowPic, this, &ZrAuditWidget::OnSetIsShowImg);
    connect(bridge, &ZrWinMsg::CloseAllDlg, this, &ZrAuditWidget::OnCloseAllDlg);
    connect(bridge, &ZrWinMsg::UpdateShowPic, leftPanel, &ZrAuditLP::OnShowSimpicDlg);
    connect(bridge, &ZrWinMsg::UpdateLP, leftPanel, &ZrAuditLP::OnUpdateAll);
    connect(bridge, &ZrWinMsg::UpdateLayer, leftPanel, &ZrAuditLP::OnUpdateLayer);
    connect(bridge, &ZrWinMsg::CloseAllDlg, leftPanel, &ZrAuditLP::OnCloseAllDlg);
    connect(bridge, &ZrWinMsg::UpdateLayer, this, &ZrAuditWidget::UpdateLayerCnt);
}

// Qt calls the slots of a signal in the order they were connected, so for DelJob the order of
// these lines is the order of letting go: end the run, clear the right panel, clear the layer
// rows, then the window's own handling, the run's records and the dialogs. Keep new connections in
// line with that.
void ZrAuditWidget::ConnectView(ZrGLWidget* view) {
    // Opening a design replaces the view's record with the items: a run of
    // this view ends first.
    connect(view, &ZrGLWidget::DelJob, this, [this, view] {
        if (runView == view) StopRunAndWait();
    });
    connect(view, &ZrGLWidget::ShowProgressDlg, loadProgress, &ZrLoadFileProgress::OnShowProgressDlg);
    connect(view, &ZrGLWidget::StartType, loadProgress, &ZrLoadFileProgress::OnStartType);
    connect(view, &ZrGLWidget::CloseProgressDlg, loadProgress, &ZrLoadFileProgress::OnCloseProgressDlg);
    connect(view, &ZrGLWidget::DelJob, rightPanel, &ZrAuditOP::ClearAllItem);
    // The rows let go of the layers before the job or the appended layers go.
    connect(view, &ZrGLWidget::DelJob, leftPanel, &ZrAuditLP::ClearItem);
    connect(view, &ZrGLWidget::DelLayerShow, leftPanel, &ZrAuditLP::ClearItem);
    connect(view, &ZrGLWidget::DelAppendJob, leftPanel, &ZrAuditLP::clearAppendLayerItem);
    connect(view, &ZrGLWidget::UpdateAppendJobStep, this, &ZrAuditWidget::OnUpdateAppendJobStep);
    connect(view, &ZrGLWidget::InitialPCBSize, this, &ZrAuditWidget::OnInitialPCBSize);
    connect(view, &ZrGLWidget::UpdateJobStep, this, &DeskShell::OnJobReady);
    connect(view, &ZrGLWidget::ShowMeasureDlg, this, &ZrAuditWidget::OnShowMeasure);
    connect(view, &ZrGLWidget::DelJob, this, &DeskShell::OnDelJob);
    // Opening replaces the job and appending deletes the earlier appended
    // layers: the run and its records go first.
    connect(view, &ZrGLWidget::DelJob, this, [this, view] { ReleaseViewRun(view); });
    connect(view, &ZrGLWidget::DelAppendJob, this, [this, view] { ReleaseViewRun(view); });
    // The load frees the job on its own thread: the dialogs let go of it
    // before it starts.
    for (auto signal : {&ZrGLWidget::DelJob, &ZrGLWidget::DelAppendJob})
        connect(view, signal, this, [this, view] {
            // The board dialogs work on the design in front, so a load in a background tab leaves
            // them as they are.
            if (view == GetCurrentGLWidget()) TellBoardDialogs(ZrBoardChange::Job);
        });
}

// Creates bridge, workspace and view, in that order, and brings the new tab to the front. It uses
// the shared panels and dialogs, so those have to exist before the first call.
void ZrAuditWidget::createSubWindow(const QString& title_text) {
    for (ZrGLWidget* view : views) {
        // The other workspaces step back and lose their overlays before the new one becomes
        // active, so that only one is active at a time.
        view->winMsg->workspace->setWorkSpaceIsActive(false);
        view->winMsg->workspace->ClearAllSpirit();
    }
    auto* bridge = new ZrWinMsg(this);
    bridge->mainWidget = this;
    bridge->parentWidget = parentWidget();
    bridge->ready = true;
    bridge->dpiFactor = ZrApp::GetInstance()->GetDpiScale();
    bridge->statusLabel = label_info;
    // Caption and folders are carried over from the current bridge. The fallbacks serve a window
    // that has no bridge.
    bridge->caption = winMsg ? winMsg->caption : windowTitle();
    bridge->workspace = ZrWorkspace::Create();
    bridge->appDir = winMsg ? winMsg->appDir : QCoreApplication::applicationDirPath();
    bridge->dataDir = winMsg ? winMsg->dataDir : ZrApp::GetInstance()->GetDataPath();
    bridge->workspace->setWorkSpaceIsActive(true);
    bridge->workspace->SetMsgWindow(msgWindow.get());
    ConnectBridge(bridge);
    winMsg = bridge;
    // The new workspace is not a view's yet: it gets the font itself.
    bridge->workspace->SetDirFont(StrokeFontLines(), "standard");
    ReapplySnapType();

    auto* view = new ZrGLWidget(this);
    ConnectView(view);
    ZrViewAuditState* record = view->AuditState();
    // The record gets its own copy of the order parameters, as they stand when the tab is created.
    record->copperWeightText = copperWeight;
    record->boardThicknessText = thicknessText;
    record->boardThickness = thickness;
    // Has to be set before the view is shown, since onTabBarClicked reads the workspace through it
    // without a check.
    view->winMsg = bridge;

    // Before the "+" tab; a window without one appends.
    const int plus = IsPlusTab(tabWidget->count() - 1) ? tabWidget->count() - 1 : tabWidget->count();
    const int index = tabWidget->insertTab(plus, view, title_text);
    currentTabIndex = index;
    views.append(view);
    tabWidget->setCurrentIndex(index);
    // setCurrentIndex does not emit tabBarClicked, so the switch of bridge and panels is started
    // by hand.
    onTabBarClicked(index);
}

// Switches the whole window to a tab, whether it was clicked or just created. `winMsg` changes
// first, then the panels and dialogs follow, and only then are they refreshed, so that none of
// them refreshes from the design being left.
void ZrAuditWidget::onTabBarClicked(int index) {
    if (IsPlusTab(index)) {
        createSubWindow(tr("Job") + QString::number(views.size() + 1));
        return;
    }
    auto* view = qobject_cast<ZrGLWidget*>(tabWidget->widget(index));
    // A page that is no view, or an index without a page, ends here with the current tab
    // unchanged.
    if (!view) return;
    // On a click this still runs while currentTabIndex and `winMsg` name the tab being left.
    ClearTabOverlays();
    currentTabIndex = index;
    view->winMsg->workspace->setWorkSpaceIsActive(true);
    MakeContextCurrent(view->winMsg->workspace);
    winMsg = view->winMsg;
    // Every panel and dialog works on the current tab's bridge.
    for (ZrAttachMsg* target : std::initializer_list<ZrAttachMsg*>{rightPanel, preview, navigator, simpleResult,
                                                                    ipcComparison, typesDevices, boardSizeDialog,
                                                                    stampHoleDialog, loadProgress, measureDlg, leftPanel})
        target->winMsg = winMsg;
    typesDevices->SetBridge(winMsg);
    pcbParamDialog->SetWinMsg(winMsg);
    PointToolDialogs(winMsg);
    // The export dialog may not exist yet, whereas the targets in the list above are used without
    // a check and must have been created.
    if (pdfExport) pdfExport->winMsg = winMsg;
    ipcComparison->TakeCurrentViewTool();
    FollowCurrentDesign();
    // Clicking the tab already in front therefore does not tell the dialogs of another design.
    if (boardDialogsView != view) TellBoardDialogs(ZrBoardChange::OtherDesign);
    // The layer panel shows the layers of the tab in front, the result
    // panel its results.
    leftPanel->OnUpdateLayer();
    ShowTabState(view);
}

void ZrAuditWidget::LayoutPanels() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(leftPanel);
    splitter->addWidget(tabWidget);
    splitter->addWidget(rightPanel);
    // Only the tabs in the middle have a stretch factor, so they take the extra width while the
    // side panels keep theirs. None of the three can be dragged shut.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setChildrenCollapsible(false);
    ui->verticalLayout_main->insertWidget(0, splitter, 1);
}

// Runs are released before the signal goes out, so its receivers meet the state after the release.
void ZrAuditWidget::updateUndoState() {
    ReleaseChangedRuns();
    Q_EMIT updateUndoStateSignals();
}

bool ZrAuditWidget::OnWorkspaceMessage(const platform::Message& message) {
    // Done for each message, even one not handled below, and before the dispatch, so that a
    // refresh of the layer panel does not start from rows of a job that is gone.
    LetGoOfReplacedJob();
    switch (message.code) {
        case zrmsg::kLayersChanged: leftPanel->OnUpdateAll(); return true;
        case zrmsg::kOperationAttached: OnUpdateOperation(); return true;
        case zrmsg::kBoardChanged: OnBoardNotice(message); return true;
        // False leaves the message to the caller as not handled.
        default: return false;
    }
}

void ZrAuditWidget::LetGoOfReplacedJob() {
    // A job closed straight on the workspace (the workspace then says which
    // tool is active) leaves nothing of it in the layer panel or the dialogs.
    if (!leftPanel->ShowsReplacedJob()) return;
    // The rows go first: closing a dialog may ask the panel to repaint them.
    leftPanel->ClearItem();
    if (leftPanel->winMsg) Q_EMIT leftPanel->winMsg->CloseAllDlg();
    // The signal reaches the panel only through a connected bridge. The direct call also covers a
    // panel without one.
    leftPanel->OnCloseAllDlg();
}

void ZrAuditWidget::closeEvent(QCloseEvent* event) {
    // A detached window closes without the base class's handling, and with WA_DeleteOnClose that
    // leads to its destructor. For the main window DeskShell decides whether the event is
    // accepted.
    if (detached) {
        event->accept();
        return;
    }
    DeskShell::closeEvent(event);
}
