#pragma once

#include <QMetaMethod>
#include <QPointer>
#include <QTabWidget>

#include <functional>

#include "deskshell/orders/ZrNavigationBar.h"

class DeskShell;
class QPushButton;
class TabBar;
class ZrMainWindow;

// Opens `address` in the system browser when it is an http or https
// address; anything else (a local file, another scheme's handler) is
// logged and ignored. True when it was handed to the browser.
bool OpenWebAddress(const QString& address);

// The tab widget that fills the frameless main window. Tab 0 is the audit
// window; the top-right corner holds the login text, the user button and
// the window buttons; the online-services bar is kept hidden while tab 0
// is current. Service links become usage records and service requests.
class ZrMainTabWidget : public QTabWidget {
    Q_OBJECT
public:
    // Makes the window of tab 0 for the given parent. The default makes the
    // document window itself; the audit window replaces it.
    using AuditWindowFactory = std::function<DeskShell*(QWidget* parent)>;
    static void SetAuditWindowFactory(AuditWindowFactory factory);

    explicit ZrMainTabWidget(QWidget* parent);

    void SetMainWindow(ZrMainWindow* window) { m_mainWindow = window; }
    TabBar* Bar() const { return m_tabBar; }
    ZrNavigationBar* NavigationBar() const { return m_navigation; }
    // The window of tab 0, or null when it is gone.
    DeskShell* AuditWindow() const;
    // Calls the slot `name` (no arguments) that the window of tab 0 declares
    // beyond the document window; false when there is none.
    bool CallAuditWindow(const char* name) const;
    QPushButton* LoginButton() const { return m_login; }
    QPushButton* MaximizeButton() const { return m_maximize; }
    // Closes every tab, from the last down; every tab after the second.
    void CloseAllTabs();
    void CloseTabsAfterSecond();
    // The last link index given to openUrlToBrower.
    int LinkIndex() const { return m_linkIndex; }

Q_SIGNALS:
    void closeAppSignals();
    void showMinWindow();
    void processSupplyChain(qint32 id);
    void tabsChanged();
    void lastTabClosed();

public Q_SLOTS:
    void refreshLoginText();
    // The maximise button's picture by the main window's own state.
    void RefreshMaximizeButton();
    void currentChanged(int index);
    void newTab();
    void newTab(int type, const QString& url);
    void closeTab(int index);
    void closeOtherTabs(int index);
    void closeCurTab();
    void nextTab();
    void previousTab();
    void switchUser();
    void exitUser();
    void showLoginWidget();
    void openCenterPeopleSlots();
    void onOrderGerberFileOpen(QString orderId, QString url);
    void onMouseRightButtonPress();
    void openUrlToBrower(int link, bool flag);
    void openUrlOtherBrowser(QString url);

private Q_SLOTS:
    // Makes tab 0, the audit window, current.
    void showAuditTab() { setCurrentIndex(0); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BuildCorner();
    QPushButton* CornerButton(QWidget* parent, const QString& name);
    void AddAuditWindow();
    void ConnectAuditWindow(DeskShell* window);
    void PlaceNavigationBar();
    QMetaMethod SlotOf(const char* signature) const;
    // The service's order-making request for a page address; the address
    // to go to, or "" after a refusal (whose message is shown).
    QString RequestPage(const QString& address, bool preferSecond);

    TabBar* m_tabBar = nullptr;
    ZrMainWindow* m_mainWindow = nullptr;
    QPointer<ZrNavigationBar> m_navigation;
    QPushButton* m_maximize = nullptr;
    QPushButton* m_minimize = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_user = nullptr;
    int m_linkIndex = 0;
};
