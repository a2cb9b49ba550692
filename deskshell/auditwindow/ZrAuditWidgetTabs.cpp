// The audit window's design tabs as the user moves between them: the state a
// tab switch brings to the front, tearing a tab off into a detached window of
// its own, which window's drawing context is current, the window events, the
// start-up call after a login and the geometry restore.

#include <QEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/boardview/zrSearchPadPos.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"

namespace {

// The window whose design made its drawing context current last; all audit
// windows live on the main thread.
int g_contextWindow = -1;

constexpr int kDetachedWidth = 1000;
constexpr int kDetachedHeight = 800;
constexpr int kUpdateCheckDelayMs = 200;

bool LoggedIn() { return ZrNetConnect::GetInstance()->GetLoginState() == 1; }

}  // namespace

int ZrAuditWidget::CurrentContextWindow() { return g_contextWindow; }

bool ZrAuditWidget::IsPlusTab(int index) const {
    // The "+" tab holds a plain page, never a board view.
    return index >= 0 && index == tabWidget->count() - 1 && tabWidget->widget(index) &&
           !qobject_cast<ZrGLWidget*>(tabWidget->widget(index));
}

bool ZrAuditWidget::PageBusy(ZrGLWidget* page) const {
    return (RunInProgress() && runView == page) || page->IsLoading() || webJobView == page;
}

void ZrAuditWidget::MakeContextCurrent(ZrWorkspace* ws) {
    if (!ws || !ws->GetActiveContext()) return;
    ws->SetCurrentDC();
    g_contextWindow = docNumber;
}

void ZrAuditWidget::ClearTabOverlays() {
    for (ZrGLWidget* view : views) {
        view->winMsg->workspace->setWorkSpaceIsActive(false);
        view->winMsg->workspace->ClearAllSpirit();
    }
    if (winMsg && winMsg->workspace) winMsg->workspace->ClearAllSpirit();
}

void ZrAuditWidget::ShowTabState(ZrGLWidget* view) {
    ShowRecordedResults(view);
    RefreshCommandsForTab();
    ZrContext* context = view->winMsg->workspace->GetActiveContext();
    if (context) leftPanel->OnShowSimpicDlg(context->GetShowImage());
}

void ZrAuditWidget::RefreshCommandsForTab() {
    // A shown designator search reads the coordinate files of the design in
    // front (the undo state followed it with the dialogs' bridges).
    if (searchPadPos && searchPadPos->isVisible()) searchPadPos->refreshCoordInfo();
}

// ---- Tear-off ----

void ZrAuditWidget::slotTabDrag(int index, QPoint point) {
    // The first tab and a window's only design stay; the "+" tab is no design.
    if (tabWidget->count() == 2 || index == 0 || index == tabWidget->count() - 1) return;
    auto* page = qobject_cast<ZrGLWidget*>(tabWidget->widget(index));
    if (!page) return;
    // Its run, load or server job works on the page's workspace for this
    // window's thread and dialogs.
    if (PageBusy(page)) {
        if (RunInProgress() && runView == page)
            ShowFileMessage(tr("A DFM analysis is already running, please wait until it ends !"));
        return;
    }
    const QString text = tabWidget->tabText(index);
    // The navigator lets go of what it shows of the page before the page goes.
    if (navigatorView == page) {
        navigator->DropResults();
        navigatorView = nullptr;
    }
    navigator->ClearResultShow();
    navigator->close();
    tabWidget->removeTab(index);
    views.removeAll(page);
    runUndoChanges.remove(page);
    // The window goes on with the design it shows.
    const int last = tabWidget->count() - 2;
    tabWidget->setCurrentIndex(last);
    onTabBarClicked(last);

    auto* window = new ZrAuditWidget(nullptr, true);
    connect(window, &ZrAuditWidget::openCenterPeople, this, &ZrAuditWidget::openCenterPeople);
    MovePageTo(window, page, text);
    window->resize(kDetachedWidth, kDetachedHeight);
    window->move(pos() + point + tabWidget->pos());
    window->setWindowTitle(text);
    window->show();
    window->AddPlusTab();
    window->onTabBarClicked(0);
}

void ZrAuditWidget::MovePageTo(ZrAuditWidget* target, ZrGLWidget* page, const QString& text) {
    ZrWinMsg* bridge = page->winMsg;
    DisconnectFromWindow(page);
    DisconnectFromWindow(bridge);
    // The bridge lives with the window that holds its design.
    bridge->setParent(target);
    bridge->mainWidget = target;
    bridge->parentWidget = target->parentWidget();
    bridge->statusLabel = target->label_info;
    target->ConnectBridge(bridge);
    target->ConnectView(page);
    ZrWorkspace* ws = bridge->workspace;
    ws->setWorkSpaceIsActive(true);
    ws->SetMsgWindow(target->msgWindow.get());
    ws->ClearAllSpirit();
    target->winMsg = bridge;
    target->tabWidget->addTab(page, text);
    target->RemoveCloseButton(0);
    target->views.append(page);
}

void ZrAuditWidget::DisconnectFromWindow(QObject* sender) {
    // The receivers that ConnectBridge and ConnectView (and the dialogs
    // that follow the current bridge) connect a design's objects to.
    for (QObject* receiver : std::initializer_list<QObject*>{this, leftPanel, rightPanel, loadProgress, typesDevices})
        QObject::disconnect(sender, nullptr, receiver, nullptr);
}

// ---- Window events ----

bool ZrAuditWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Another window's design drew last: this window's current design
        // takes the drawing context back.
        ZrGLWidget* view = GetCurrentGLWidget();
        if (view && g_contextWindow != docNumber) MakeContextCurrent(view->winMsg->workspace);
    } else if (event->type() == QEvent::WindowDeactivate) {
        if (ZrGLWidget* view = GetCurrentGLWidget()) view->winMsg->workspace->setActiveWindow(false);
    }
    return DeskShell::event(event);
}

void ZrAuditWidget::moveEvent(QMoveEvent* event) {
    FollowWithTutorial();
    DeskShell::moveEvent(event);
}

void ZrAuditWidget::resizeEvent(QResizeEvent* event) {
    FollowWithTutorial();
    DeskShell::resizeEvent(event);
}

void ZrAuditWidget::keyPressEvent(QKeyEvent* event) {
    // The main window's own key handling is passed over.
    QWidget::keyPressEvent(event);
}

// ---- Start-up and geometry ----

bool ZrAuditWidget::showMaximized() {
    ZrNetConnect::GetInstance()->SetStartTime();
    ResetShowDemo(winMsg && !winMsg->dataDir.isEmpty() ? winMsg->dataDir : ZrApp::GetInstance()->GetDataPath());
    const bool loggedIn = LoggedIn();
    if (winMsg) winMsg->login = loggedIn;
    // The check fetches the service picture too, unless an update starts.
    QTimer::singleShot(kUpdateCheckDelayMs, this, &ZrAuditWidget::OnStartUpdate);
    return loggedIn;
}

void ZrAuditWidget::OnShowMaximized() {
    ZrNetConnect::GetInstance()->SetStartTime();
    RestoreGeometry(this);
    if (winMsg) winMsg->login = LoggedIn();
    OnProcessUpdateMsg();
}

void RestoreGeometry(QWidget* window) {
    const ZrBasicSettings settings;
    QJsonObject stored;
    if (!window || !settings.Read(stored)) return;
    const ZrWindowGeometry geometry = settings.GetGeometry();
    if (geometry.isMax) {
        window->showMaximized();
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The main window's rule: the stored rectangle when it has a size and
    // lies on the area, else the middle half of the area.
    window->setGeometry(ZrMainWindow::RestoredRectangle(geometry, available));
    window->show();
}
