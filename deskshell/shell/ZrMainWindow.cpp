/*
 * Runs the application's main window from start-up through login and account switches to hiding in
 * the tray or quitting. The constructor only assembles the parts; onShowMaximized then restores
 * the geometry, starts the audit window and starts the heartbeat. A finished login repeats the
 * audit window's start and restarts the heartbeat, while SwitchAccount stops it and asks for a new
 * login. Usage records from links and from the heartbeat both reach the network facade through
 * processSupplyChain. Closing either hides the window or, once every document window agrees, goes
 * through Quit, whose order of steps matters.
 */
#include "deskshell/shell/ZrMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrNavigationBar.h"
#include "deskshell/settings/ZrDamagedFileNotice.h"
#include "deskshell/settings/ZrSetting.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrIconHelper.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/zrWebSiteMangement.h"

namespace {

const char* const kTrayIcon = ":/icon/img/tool_img/corvane_icon.png";
constexpr int kNoticeWidth = 450;

// Null means that Qt is asked whether there is a tray; SetTrayCheck puts another answer in its
// place.
bool (*g_trayCheck)() = nullptr;

bool TrayAvailable()
{
    return g_trayCheck ? g_trayCheck() : QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace

// BuildForm comes first because it makes the layout that receives the tab widget, and the tab
// widget comes before the lookup of the audit window's signal. Nothing is shown and the heartbeat
// is not started here.
ZrMainWindow::ZrMainWindow(QWidget* parent) : MainWindowX(parent)
{
    BuildForm();
    setWindowTitle(QStringLiteral("DFM"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    ZrApp* app = ZrApp::GetInstance();
    app->InitLog();
    app->InitScreenAndVersion();
    app->InitFont();
    app->InitStyleSheet();

    m_tabs = new ZrMainTabWidget(this);
    connect(m_tabs, &ZrMainTabWidget::showMinWindow, this, &QWidget::showMinimized);
    connect(m_tabs, &ZrMainTabWidget::closeAppSignals, this, &ZrMainWindow::closeApp);
    // Queued, so the usage record is made from the event loop after the emitting link handler has
    // returned.
    connect(m_tabs, &ZrMainTabWidget::processSupplyChain, this, &ZrMainWindow::processSupplyChain,
            Qt::QueuedConnection);
    connect(this, &ZrMainWindow::refreshLoginText, m_tabs, &ZrMainTabWidget::refreshLoginText);
    m_tabLayout->addWidget(m_tabs);
    // Until this call the tab widget's maximise and close buttons and its login request have no
    // window to act on and do nothing.
    m_tabs->SetMainWindow(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setCurrentIndex(0);

    BuildTray();

    m_setting = new ZrSetting(this);
    if (DeskShell* audit = m_tabs->AuditWindow()) {
        // The signal belongs to the class the factory made, not to DeskShell, so it is looked up
        // by name; -1 means this window has none, and the settings are then reached from the tray
        // menu.
        const int index = audit->metaObject()->indexOfSignal("showSystemSettingSignals()");
        if (index >= 0)
            connect(audit, audit->metaObject()->method(index), this,
                    metaObject()->method(metaObject()->indexOfSlot("showSystemSetting()")));
    }

    m_heartbeat = new QTimer(this);
    connect(m_heartbeat, &QTimer::timeout, this, &ZrMainWindow::onHeartBeat);
    m_heartbeat->setInterval(kHeartbeatMs);
    connect(this, &ZrMainWindow::sendHeartBeat, this, &ZrMainWindow::processSupplyChain, Qt::QueuedConnection);
}

ZrMainWindow::~ZrMainWindow()
{
    // The teller installed by onShowMaximized captures this window, so it must be removed before
    // the window is gone.
    setDamagedFileTeller(nullptr);
    m_tray->hide();
    // The tray icon was created without a parent, so nobody else deletes it; the menu is a child
    // of the window and goes with it.
    m_tray->deleteLater();
}

void ZrMainWindow::BuildForm()
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("ZrMainWindow"));
    resize(1025, 746);
    setMouseTracking(false);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    central->setStyleSheet(QStringLiteral("QWidget#centralwidget{\nbackground-color: rgb(84, 130, 189);\n}"));
    auto* outer = new QVBoxLayout(central);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(1);
    // The one-pixel margin lets the central widget's blue show as a thin frame around the content,
    // since the window has no system border.
    outer->setContentsMargins(1, 1, 1, 1);
    auto* inner = new QWidget(central);
    inner->setObjectName(QStringLiteral("widget"));
    outer->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    m_tabLayout = new QVBoxLayout();
    m_tabLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    innerLayout->addLayout(m_tabLayout);
    setCentralWidget(central);
}

// Builds the icon and its menu but leaves the icon hidden until onShowMaximized. QSystemTrayIcon
// does not take ownership of its menu, which is why the menu gets the window as parent.
void ZrMainWindow::BuildTray()
{
    m_tray = new QSystemTrayIcon(QIcon(QLatin1String(kTrayIcon)));
    m_trayMenu = new QMenu(this);
    QAction* setting = m_trayMenu->addAction(tr("Setting"));
    ZrIconHelper::GetInstance()->SetIcon(setting, QStringLiteral("#000000"), QChar(0xE86C), 12, 18);
    connect(setting, &QAction::triggered, this, &ZrMainWindow::showSystemSetting);
    QAction* feedback = m_trayMenu->addAction(tr("Feedback"));
    connect(feedback, &QAction::triggered, this, [] {
        // The home page is the product site's base address.
        OpenWebAddress(ZrBasicSettings().GetWebSites().product);
    });
    QAction* switchAccount = m_trayMenu->addAction(tr("Switch account"));
    // The status is read once, when the menu is built; a later change does not reach this entry.
    switchAccount->setEnabled(!ZrApp::GetInstance()->GetAppStatus());
    connect(switchAccount, &QAction::triggered, this, &ZrMainWindow::SwitchAccount);
    QAction* exit = m_trayMenu->addAction(tr("Exit"));
    connect(exit, &QAction::triggered, this, &ZrMainWindow::closeApp);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &ZrMainWindow::Onactivated);
}

void ZrMainWindow::SetTrayCheck(bool (*check)())
{
    g_trayCheck = check;
}

QRect ZrMainWindow::RestoredRectangle(const ZrWindowGeometry& g, const QRect& available)
{
    const int w = available.width();
    const int h = available.height();
    // The rectangle must have a size, start before the far edges, reach past the left edge, and
    // have part of its top 20 rows below the upper edge. On an area of 1920 by 1040 at the origin,
    // x 100, y 50, 1025 by 746 is kept. With x 2000 the test 2000 < 1920 fails, and the window
    // gets half the area, centred: 480, 260, 960 by 520. With y -20 the last test, 0 < 0, fails
    // too.
    const bool usable = g.width != 0 && g.height != 0 && g.x < w && g.y < h && available.left() < g.x + g.width &&
                        available.top() < g.y + 20;
    return usable ? QRect(g.x, g.y, g.width, g.height) : QRect(w / 4, h / 4, w / 2, h / 2);
}

// Restores the stored rectangle, tab and maximised state, then shows the window; a first login
// shows it maximised whatever was stored.
void ZrMainWindow::RestoreGeometry()
{
    const ZrBasicSettings settings;
    QJsonObject stored;
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!settings.Read(stored)) {
        // Without the file the window still shows, in the default rectangle.
        SetNormalGeometry(RestoredRectangle(ZrWindowGeometry(), available));
        SetMaximizedFlag(true);
        toggleMaximize();
        show();
        m_tabs->RefreshMaximizeButton();
        return;
    }
    const ZrWindowGeometry geometry = settings.GetGeometry();
    m_tabs->setCurrentIndex(settings.GetTabCurrentIndex());
    const bool maximize = ZrNetConnect::GetInstance()->IsFirstLogin() || geometry.isMax;
    SetNormalGeometry(RestoredRectangle(geometry, available));
    // The flag is set to the opposite of what is wanted because toggleMaximize then flips it: for
    // a maximised window it goes from false to true. The normal rectangle is set beforehand so
    // that it is known when the toggle runs.
    SetMaximizedFlag(!maximize);
    toggleMaximize();
    show();
    m_tabs->RefreshMaximizeButton();
}

void ZrMainWindow::SaveGeometry() const
{
    const ZrBasicSettings settings;
    QJsonObject stored;
    // When the settings cannot be read, nothing is written either, so the file stays as it is.
    if (!settings.Read(stored)) return;
    // The normal rectangle is stored even for a maximised window, so that restoring it later has a
    // size to return to.
    const QRect normal = normalGeometry();
    ZrWindowGeometry geometry;
    geometry.x = normal.left();
    geometry.y = normal.top();
    // QRect's right() is the last column inside: left 100 and width 800 give 899, and 899 - 100 +
    // 1 is 800 again. The height works the same way.
    geometry.width = normal.right() - normal.left() + 1;
    geometry.height = normal.bottom() - normal.top() + 1;
    geometry.isMax = isMaximized();
    settings.SetGeometry(geometry);
    settings.SetTabCurrentIndex(m_tabs->currentIndex());
}

// Blocks in the box's own event loop until the user answers, so whoever reads a damaged file waits
// here.
void ZrMainWindow::TellDamagedFile(const QString& text)
{
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.setBoxWidth(kNoticeWidth);
    box.exec();
}

// Both conditions are needed: a first login that has not succeeded yet shows nothing. An audit
// window without the slot is passed over quietly.
void ZrMainWindow::ShowTutorialOnFirstLogin()
{
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    if (net->IsFirstLogin() && net->GetLoginState() == 1) m_tabs->CallAuditWindow("OnShowTutorialDlg()");
}

void ZrMainWindow::StartAuditWindow()
{
    // The audit window's start-up fetches the service picture with its
    // update check (unless an update starts); without it the window does.
    // The facade holds no picture address yet: this makes the folder.
    if (!m_tabs->CallAuditWindow("showMaximized()")) ZrNetConnect::GetInstance()->FileDown(QString());
}

// RestoreGeometry is first because it shows the window, and the audit window's start and the
// notices are meant to appear over it.
void ZrMainWindow::onShowMaximized()
{
    RestoreGeometry();
    StartAuditWindow();
    m_tray->show();
    // Settings files read before the window showed, and those read later,
    // are told of over it.
    setDamagedFileTeller([this](const QString& text) { TellDamagedFile(text); });
    ShowTutorialOnFirstLogin();
    m_heartbeat->start(kHeartbeatMs);
}

void ZrMainWindow::onLoginFinish()
{
    ZrNetConnect::GetInstance()->UpdatePackageFile();
    StartAuditWindow();
    ShowTutorialOnFirstLogin();
    // Starting a running timer restarts it, so the first beat comes a full interval after the
    // login; after SwitchAccount this is what sets it going again.
    m_heartbeat->start(kHeartbeatMs);
    m_tabs->RefreshMaximizeButton();
}

void ZrMainWindow::showLoginWidget(bool fieldsOnly)
{
    // A second request while the dialog is up is dropped, so callers need not check first.
    if (getLoginWidgetIsVisible()) return;
    m_login = new ZrLogin(this, fieldsOnly);
    connect(m_login, &ZrLogin::LoginOK, this, &ZrMainWindow::onLoginFinish);
    connect(m_login, &ZrLogin::refreshLoginText, this, &ZrMainWindow::refreshLoginText);
    // The dialog blocks the window, but show() does not wait for it; success arrives later through
    // LoginOK.
    m_login->setModal(true);
    m_login->show();
}

bool ZrMainWindow::getLoginWidgetIsVisible() const
{
    return m_login && m_login->isVisible();
}

void ZrMainWindow::showSystemSetting()
{
    if (!m_tabs->AuditWindow()) return;
    m_setting->LoadSettings();
    m_setting->show();
}

// The usage time is recorded while the facade still holds the old login, and the state is cleared
// before refreshLoginText, which reads it to choose the button's text. The first two tabs stay
// open. The heartbeat rests until onLoginFinish.
void ZrMainWindow::SwitchAccount()
{
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    net->RecordUsageTime();
    zrWebSiteMangement::GetInstance()->ClearHosts();
    net->SetLoginState(0);
    m_tabs->CloseTabsAfterSecond();
    Q_EMIT refreshLoginText();
    m_tabs->CallAuditWindow("OnSwitchAccount()");
    m_heartbeat->stop();
    showLoginWidget(false);
}

void ZrMainWindow::onHeartBeat()
{
    // Sent through a queued signal, so a beat is recorded by the same slot as the links' usage
    // records.
    Q_EMIT sendHeartBeat(kHeartbeatOperation);
}

void ZrMainWindow::processSupplyChain(int id)
{
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(id));
}

// Stops at the first window that refuses, so the ones after it are not asked. Nothing has been
// torn down by then, and the program simply carries on.
bool ZrMainWindow::ConfirmQuit() const
{
    for (DeskShell* window : DeskShell::DocumentWindows())
        if (!window->ConfirmQuit()) return false;
    return true;
}

// Expects ConfirmQuit to have been answered. The geometry is saved before the tabs close because
// it includes the current tab index, which would be -1 afterwards.
void ZrMainWindow::Quit()
{
    // A run stops and its dialogs close before the windows go.
    for (DeskShell* window : DeskShell::DocumentWindows()) window->PrepareQuit();
    SaveGeometry();
    m_tray->hide();
    ZrNetConnect::GetInstance()->AppExit();
    zrWebSiteMangement::GetInstance()->ClearHosts();
    m_tabs->CloseAllTabs();
    QCoreApplication::quit();
}

void ZrMainWindow::closeApp()
{
    // After Quit has closed the tabs there is no audit window, so a repeated request ends here.
    if (!m_tabs->AuditWindow() || !ConfirmQuit()) return;
    Quit();
}

// With hiding chosen and a tray present the window just disappears; otherwise a refusal by a
// document window keeps it open, and agreement leads through Quit.
void ZrMainWindow::closeEvent(QCloseEvent* event)
{
    // Hiding to the tray needs a tray to come back from.
    const bool hideOnly = m_setting->GetCloseState() && TrayAvailable();
    if (!hideOnly && !ConfirmQuit()) {
        event->ignore();
        return;
    }
    if (!hideOnly) Quit();
    if (ZrNavigationBar* bar = m_tabs->NavigationBar()) bar->hide();
    // After Quit the tabs are gone and this finds nothing, so the audit window receives the close
    // event just when the window is being hidden to the tray.
    if (DeskShell* audit = m_tabs->AuditWindow()) {
        QCloseEvent pass;
        QCoreApplication::sendEvent(audit, &pass);
    }
    // The event is refused on every path: hiding is done by hand, and the program ends through the
    // quit() call in Quit, not through Qt's own closing of the window.
    event->ignore();
    hide();
}

void ZrMainWindow::Onactivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger) return;
    // A minimised window does not count as hidden, so it is brought back by SetTopWindow.
    if (!isHidden()) {
        SetTopWindow();
        return;
    }
    show();
    if (reason == QSystemTrayIcon::DoubleClick)
        if (DeskShell* audit = m_tabs->AuditWindow()) audit->show();
}

void ZrMainWindow::SetTopWindow()
{
    // Setting this state alone drops the minimised flag, so the window is restored before it is
    // activated and raised.
    setWindowState(Qt::WindowActive);
    activateWindow();
    raise();
}

void ZrMainWindow::resizeEvent(QResizeEvent* event)
{
    MainWindowX::resizeEvent(event);
}

void ZrMainWindow::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    MainWindowX::showEvent(event);
}

void ZrMainWindow::changeEvent(QEvent* event)
{
    // Catches a return to the normal state that did not come from the maximise button, whose own
    // handler refreshes the picture itself.
    if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState)
        m_tabs->RefreshMaximizeButton();
    MainWindowX::changeEvent(event);
}

void ZrMainWindow::OnLeftMaximized()
{
    m_tabs->RefreshMaximizeButton();
}
