#pragma once

#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/MainWindowX.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrLogin.h"

class QAction;
class QMenu;
class QTimer;
class QVBoxLayout;
class ZrMainTabWidget;
class ZrSetting;

// The program's one top-level window: frameless, filled by the main tab
// widget (whose first tab is the audit window), with a tray icon and its
// menu. It remembers its geometry in "basic.json", tells once of each
// damaged settings file (from its first show on), shows the login dialog
// when asked, sends a usage heartbeat every 30 seconds while somebody is
// logged in, and on closing quits or, when the settings ask for it and a
// system tray exists, hides to the tray.
class ZrMainWindow : public MainWindowX, public ZrAttachMsg {
    Q_OBJECT
public:
    static constexpr int kHeartbeatMs = 30000;
    static constexpr int kHeartbeatOperation = 46;

    explicit ZrMainWindow(QWidget* parent = nullptr);
    ~ZrMainWindow() override;

    // Whether a system tray exists to hide into; QSystemTrayIcon's answer
    // unless set (tests set it; nullptr restores it).
    static void SetTrayCheck(bool (*check)());

    // The rectangle a restore uses: the stored one when it has a size and
    // lies on the available area `available`, else the default (a quarter
    // in from the left and the top, half the width and half the height).
    // The audit window's restore uses it too.
    static QRect RestoredRectangle(const ZrWindowGeometry& stored, const QRect& available);

    ZrMainTabWidget* TabWidget() const { return m_tabs; }
    ZrLogin* LoginDialog() const { return m_login; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    QMenu* TrayMenu() const { return m_trayMenu; }
    QTimer* HeartbeatTimer() const { return m_heartbeat; }
    ZrSetting* SettingsDialog() const { return m_setting; }

Q_SIGNALS:
    void sendHeartBeat(int id);
    void refreshLoginText();

public Q_SLOTS:
    void onShowMaximized();
    void onLoginFinish();
    void closeApp();
    void showSystemSetting();
    void showLoginWidget(bool fieldsOnly = false);
    bool getLoginWidgetIsVisible() const;
    void SwitchAccount();
    void Onactivated(QSystemTrayIcon::ActivationReason reason);
    void SetTopWindow();
    void onHeartBeat();
    void processSupplyChain(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void OnLeftMaximized() override;

private:
    void BuildForm();
    void BuildTray();
    void RestoreGeometry();
    // The audit window's start-up call after the window showed or a login.
    void StartAuditWindow();
    void SaveGeometry() const;
    // What every way of quitting does: the tray icon hidden, the usage
    // records sent, the host list cleared, the tabs closed, the event loop
    // ended. The geometry is saved first, while the tab index is real.
    // Every document window agrees to end (no unsaved edits are kept).
    bool ConfirmQuit() const;
    void Quit();
    // The tutorial over the audit window after an account's first login.
    void ShowTutorialOnFirstLogin();
    // A modal message over the window: a settings file of the user's was
    // damaged (the text names it and says what was read).
    void TellDamagedFile(const QString& text);

    ZrMainTabWidget* m_tabs = nullptr;
    QPointer<ZrLogin> m_login;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    ZrSetting* m_setting = nullptr;
    QVBoxLayout* m_tabLayout = nullptr;
    QTimer* m_heartbeat = nullptr;
};
