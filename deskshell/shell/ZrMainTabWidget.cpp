/*
 * Builds the frameless window's tabbed surface and routes what happens in it to the login, the
 * online services and the system browser. The constructor puts the audit window in tab 0, wires
 * that window's signals to this widget, and fills the corner with the login text and window
 * buttons. Tab changes pass through currentChanged, which guards tab 1 behind a login and shows or
 * hides the navigation bar laid over the page. A service link becomes a usage record, then a
 * request for the real page address, and OpenWebAddress hands that address to the browser. The
 * login state lives in the ZrNetConnect singleton and is asked for again each time it matters.
 */
#include "deskshell/shell/ZrMainTabWidget.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QUrl>

#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrNavigationBar.h"
#include "deskshell/shell/DeskShell.h"
#include "ui_DeskShell.h"
#include "deskshell/shell/TabBar.h"
#include "deskshell/shell/ZrLog.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/zrWebSiteMangement.h"

namespace {

const char* const kAppIcon = ":/icon/img/tool_img/corvane_icon.png";
const char* const kMaximizePicture = ":/icon/img/title_bar_img/maximize.png";
const char* const kNormalPicture = ":/icon/img/title_bar_img/normal.png";
const char* const kFlatButton =
    "QPushButton{background-color:rgb(183,183,183);border:none;}"
    "QPushButton:hover{background-color:rgb(229,229,229);}";

// The factory is a function-local static, so it exists on first use, even when
// SetAuditWindowFactory is called during static initialisation.
ZrMainTabWidget::AuditWindowFactory& Factory()
{
    static ZrMainTabWidget::AuditWindowFactory factory;
    return factory;
}

// State 1 alone counts as logged in; state 2, which refreshLoginText shows as a login under way,
// still gives false.
bool LoggedIn()
{
    return ZrNetConnect::GetInstance()->GetLoginState() == 1;
}

// Returns at once: the box is shown without waiting for an answer and deletes itself when it
// reports BeClosed, so the caller must not keep it.
void ShowServiceMessage(QWidget* parent, const QString& text)
{
    auto* box = new ZrMessageBox(parent);
    QObject::connect(box, &ZrMessageBox::BeClosed, box, &QObject::deleteLater);
    box->addButton(QMessageBox::Ok);
    box->setText(text);
    box->show();
}

// The signal `signature` of `sender` when its class declares it.
QMetaMethod SignalOf(const QObject* sender, const char* signature)
{
    const QMetaObject* meta = sender->metaObject();
    // indexOfSignal compares normalized signatures, so spaces or const references in the given
    // text would otherwise make the lookup miss. The default QMetaMethod returned for a miss is
    // invalid, which callers test with isValid().
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 ? meta->method(index) : QMetaMethod();
}

}  // namespace

bool OpenWebAddress(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme is refused too, because its scheme is empty; one that has the
    // right scheme but no host fails on the last test.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        ZrLogWarn(QStringLiteral("not opened in the browser (not an http or https address): ") + address);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// The factory is read once, while a ZrMainTabWidget is being constructed, so it has to be set
// before the main window is made; a later call does not change an existing tab 0.
void ZrMainTabWidget::SetAuditWindowFactory(AuditWindowFactory factory)
{
    Factory() = std::move(factory);
}

ZrMainTabWidget::ZrMainTabWidget(QWidget* parent) : QTabWidget(parent), m_tabBar(new TabBar(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setMouseTracking(true);
    setObjectName(QStringLiteral("TabWidget"));
    setCornerWidget(BuildCorner(), Qt::TopRightCorner);
    setStyleSheet(QStringLiteral("QTabWidget#TabWidget{background-color:rgb(183,183,183);}"));

    connect(m_tabBar, &TabBar::newTab, this, QOverload<>::of(&ZrMainTabWidget::newTab));
    connect(m_tabBar, &TabBar::SwitchUserNoLogin, this, &ZrMainTabWidget::showLoginWidget);
    connect(m_tabBar, &TabBar::closeTab, this, &ZrMainTabWidget::closeTab);
    connect(m_tabBar, &TabBar::closeOtherTabs, this, &ZrMainTabWidget::closeOtherTabs);
    connect(m_tabBar, &TabBar::switchUser, this, &ZrMainTabWidget::switchUser);
    connect(m_tabBar, &TabBar::exitUser, this, &ZrMainTabWidget::exitUser);
    connect(this, &QTabWidget::currentChanged, this, &ZrMainTabWidget::currentChanged);
    // QTabWidget wants its tab bar replaced before any tab is added, so this stays ahead of
    // AddAuditWindow.
    setTabBar(m_tabBar);
    setDocumentMode(false);
    setElideMode(Qt::ElideRight);

    // The bar exists before the first tab because adding that tab makes it current and so runs
    // currentChanged, which works on the bar. It belongs to no layout; PlaceNavigationBar
    // positions it.
    m_navigation = new ZrNavigationBar(this);
    m_navigation->hide();
    connect(m_navigation, &ZrNavigationBar::signalOpenUrlToBrower, this, &ZrMainTabWidget::openUrlToBrower);
    AddAuditWindow();
}

QPushButton* ZrMainTabWidget::CornerButton(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(QLatin1String(kFlatButton));
    // Without focus, a click on a corner button leaves the keyboard focus in the page.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Creates the buttons that other methods rely on: refreshLoginText needs m_login and
// RefreshMaximizeButton needs m_maximize, so both may run only after this. The handlers test
// m_mainWindow because it stays null until SetMainWindow is called.
QWidget* ZrMainTabWidget::BuildCorner()
{
    auto* corner = new QWidget(this);
    corner->setStyleSheet(QStringLiteral("background-color:rgb(183,183,183);"));
    auto* layout = new QHBoxLayout(corner);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(0);

    m_login = CornerButton(corner, QStringLiteral("loginbtn"));
    connect(m_login, &QPushButton::clicked, this, [this] {
        // For a logged-in user the button just displays the name, and a click does nothing.
        if (!LoggedIn()) showLoginWidget();
    });
    m_user = CornerButton(corner, QStringLiteral("loginSettingBtn"));
    m_user->setIcon(QIcon(QStringLiteral(":/icon/img/user.png")));
    m_user->setMaximumSize(24, 24);
    m_user->setCursor(Qt::PointingHandCursor);
    m_user->setToolTip(tr("open user setting"));
    connect(m_user, &QPushButton::clicked, this, [this] { m_tabBar->userMenuRequested(QCursor::pos()); });
    m_minimize = CornerButton(corner, QStringLiteral("m_minbtn"));
    m_minimize->setIcon(QIcon(QStringLiteral(":/icon/img/title_bar_img/minimize.png")));
    connect(m_minimize, &QPushButton::clicked, this, &ZrMainTabWidget::showMinWindow);
    m_maximize = CornerButton(corner, QStringLiteral("maximize"));
    m_maximize->setIcon(QIcon(QLatin1String(kMaximizePicture)));
    connect(m_maximize, &QPushButton::clicked, this, [this] {
        if (m_mainWindow) m_mainWindow->toggleMaximize();
        RefreshMaximizeButton();
    });
    auto* close = CornerButton(corner, QStringLiteral("closebtn"));
    close->setIcon(QIcon(QStringLiteral(":/icon/img/title_bar_img/close_app.png")));
    connect(close, &QPushButton::clicked, this, [this] {
        // close() goes through the main window's closeEvent, which decides between hiding to the
        // tray and quitting.
        if (m_mainWindow) m_mainWindow->close();
    });
    for (QPushButton* button : {m_login, m_user, m_minimize, m_maximize, close}) layout->addWidget(button);
    refreshLoginText();
    return corner;
}

namespace {

// The bare document window: its design tabs fill the area above the command
// row, as the audit window lays them out, so the row stays at the bottom.
DeskShell* BareDocumentWindow(QWidget* parent)
{
    auto* window = new DeskShell(parent, false);
    if (window->tabWidget) window->ui->verticalLayout_main->addWidget(window->tabWidget);
    return window;
}

}  // namespace

// Runs once, from the constructor. The window is first made with this widget's parent as its
// parent; addTab then takes it over as a page.
void ZrMainTabWidget::AddAuditWindow()
{
    DeskShell* window = Factory() ? Factory()(parentWidget()) : BareDocumentWindow(parentWidget());
    ConnectAuditWindow(window);
    addTab(window, QIcon(QLatin1String(kAppIcon)), tr("Desgin DFM"));
    // The audit window is never closed by the user: no close button.
    for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* button = m_tabBar->tabButton(0, side)) {
            // Clearing a tab button hides the old widget but does not delete it, hence the
            // deleteLater that follows. Both sides are tried because the style decides where the
            // close button sits.
            m_tabBar->setTabButton(0, side, nullptr);
            button->deleteLater();
        }
    }
}

// The two DeskShell signals are connected with compile-time checks. The others belong to whatever
// class the factory returned, so they are looked up by name, and a window that lacks one is left
// unconnected for that entry.
void ZrMainTabWidget::ConnectAuditWindow(DeskShell* window)
{
    connect(window, &DeskShell::newUrlTab, this, QOverload<int, const QString&>::of(&ZrMainTabWidget::newTab));
    connect(window, &DeskShell::signalOpenUrlToBrower, this, &ZrMainTabWidget::openUrlToBrower);
    // The audit window's own signals, where its class declares them.
    const struct {
        const char* signal;
        QMetaMethod target;
    } forwards[] = {
        {"closeAppSignals()", QMetaMethod::fromSignal(&ZrMainTabWidget::closeAppSignals)},
        {"processSupplyChain(qint32)", QMetaMethod::fromSignal(&ZrMainTabWidget::processSupplyChain)},
        {"openCenterPeople()", SlotOf("openCenterPeopleSlots()")},
        {"returnHome()", SlotOf("showAuditTab()")},
        {"orderJobOpen(QString,QString)", SlotOf("onOrderGerberFileOpen(QString,QString)")},
    };
    for (const auto& f : forwards) {
        const QMetaMethod signal = SignalOf(window, f.signal);
        if (signal.isValid()) connect(window, signal, this, f.target);
    }
}

// The signature must be in normalized form and name a slot of this class, private ones included; a
// misspelt one gives an invalid method and the connection fails at run time, not at compile time.
QMetaMethod ZrMainTabWidget::SlotOf(const char* signature) const
{
    return metaObject()->method(metaObject()->indexOfSlot(signature));
}

// Gives null both when there are no tabs and when the page at position 0 is not a DeskShell, so
// callers have to test the result.
DeskShell* ZrMainTabWidget::AuditWindow() const
{
    return count() > 0 ? qobject_cast<DeskShell*>(widget(0)) : nullptr;
}

bool ZrMainTabWidget::CallAuditWindow(const char* name) const
{
    DeskShell* window = AuditWindow();
    if (!window) return false;
    const QMetaObject* meta = window->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(name).constData());
    // Only what the audit window adds: QWidget's own showMaximized would
    // turn the tab's page into a window state it cannot have.
    if (index < DeskShell::staticMetaObject.methodCount()) return false;
    // The direct call has finished when this returns, so callers can rely on its effects.
    return meta->method(index).invoke(window, Qt::DirectConnection);
}

void ZrMainTabWidget::refreshLoginText()
{
    const int state = ZrNetConnect::GetInstance()->GetLoginState();
    if (state == 1) m_login->setText(ZrNetConnect::GetInstance()->GetUserName());
    else if (state == 2) m_login->setText(tr("Loging In ..."));
    else m_login->setText(tr("Login"));
}

void ZrMainTabWidget::RefreshMaximizeButton()
{
    const bool maximized = m_mainWindow && m_mainWindow->IsMaximized();
    m_maximize->setIcon(QIcon(QLatin1String(maximized ? kNormalPicture : kMaximizePicture)));
    m_maximize->setProperty("maximizedPicture", maximized);
}

// Runs on every change of tab and is also called directly by newTab. The bar's checked link and
// its back and forward buttons are reset on each run, so they never carry over from another tab.
void ZrMainTabWidget::currentChanged(int index)
{
    if (index == 1 && !LoggedIn()) {
        showLoginWidget();
        // This enters currentChanged again with index 0, which hides the bar; the return keeps the
        // outer call, still holding index 1, from showing it again.
        setCurrentIndex(0);
        return;
    }
    if (!m_navigation) return;
    m_navigation->SetCheckedLink(-1);
    m_navigation->SetGoBackEnabled(false);
    m_navigation->SetGoForwardEnabled(false);
    // Index -1, reported when the last tab is gone, is treated like tab 0.
    if (index <= 0) {
        m_navigation->hide();
    } else {
        PlaceNavigationBar();
        m_navigation->show();
    }
}

void ZrMainTabWidget::PlaceNavigationBar()
{
    // Just below the tab bar, over the page.
    const int top = m_tabBar->geometry().bottom() + 1;
    // bottom() is the last row inside the tab bar: at y 0 with height 30 it is 29, so the
    // navigation bar starts at 30. The page is not moved, so raise() is needed to keep the bar
    // above it.
    m_navigation->setGeometry(0, top, width(), m_navigation->sizeHint().height());
    m_navigation->raise();
}

void ZrMainTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    // The base class has laid out the tab bar by now, so its geometry is current. A hidden bar can
    // wait, since currentChanged places it before showing it.
    if (m_navigation && m_navigation->isVisible()) PlaceNavigationBar();
}

// Creates no page; it moves to the last existing tab. With a single tab setCurrentIndex changes
// nothing and emits nothing, so currentChanged is called by hand to reset the navigation bar.
void ZrMainTabWidget::newTab()
{
    if (count() == 1) currentChanged(currentIndex());
    setCurrentIndex(count() - 1);
    Q_EMIT tabsChanged();
}

void ZrMainTabWidget::newTab(int, const QString&)
{
    newTab();
}

// An index of -1 means the current tab; others out of range are ignored. tabsChanged follows each
// removal, and lastTabClosed comes after it when no tab is left.
void ZrMainTabWidget::closeTab(int index)
{
    if (index == -1) index = currentIndex();
    if (index < 0 || index >= count()) return;
    QWidget* page = widget(index);
    removeTab(index);
    if (page) {
        page->setParent(nullptr);
        // removeTab leaves the page alive, so it is deleted here, and deferred because the close
        // may have been started from one of the page's own handlers.
        page->deleteLater();
    }
    Q_EMIT tabsChanged();
    if (count() == 0) Q_EMIT lastTabClosed();
}

// Unlike closeTab, -1 does nothing here. Both loops run downwards so that a removal never shifts a
// tab still to be closed: with five tabs and index 2 they close 4, 3, then 1, 0.
void ZrMainTabWidget::closeOtherTabs(int index)
{
    if (index == -1) return;
    for (int i = count() - 1; i > index; --i) closeTab(i);
    for (int i = index - 1; i >= 0; --i) closeTab(i);
}

// Afterwards AuditWindow() gives null, which the main window uses to tell that it has already shut
// down.
void ZrMainTabWidget::CloseAllTabs()
{
    for (int i = count() - 1; i >= 0; --i) closeTab(i);
}

void ZrMainTabWidget::CloseTabsAfterSecond()
{
    for (int i = count() - 1; i > 1; --i) closeTab(i);
}

void ZrMainTabWidget::closeCurTab()
{
    closeTab(currentIndex());
}

void ZrMainTabWidget::nextTab()
{
    if (count() == 0) return;
    // Wraps round: on the last of three tabs, (2 + 1) % 3 gives 0. The check above keeps the
    // divisor from being zero.
    setCurrentIndex((currentIndex() + 1) % count());
}

void ZrMainTabWidget::previousTab()
{
    if (count() == 0) return;
    setCurrentIndex(currentIndex() <= 0 ? count() - 1 : currentIndex() - 1);
}

void ZrMainTabWidget::switchUser()
{
    if (!LoggedIn()) {
        showLoginWidget();
        return;
    }
    auto* box = new ZrMessageBox(this);
    box->addButton(QMessageBox::Yes);
    box->addButton(QMessageBox::No);
    box->setText(tr("exit login?"));
    const int answer = box->exec();
    // The box is a child of this widget and would otherwise stay until the widget itself is
    // destroyed.
    box->deleteLater();
    if (answer != QMessageBox::Yes) return;
    if (m_mainWindow) m_mainWindow->SwitchAccount();
    setCurrentIndex(0);
}

void ZrMainTabWidget::exitUser()
{
    QCoreApplication::quit();
}

void ZrMainTabWidget::showLoginWidget()
{
    if (m_mainWindow) m_mainWindow->showLoginWidget(false);
}

void ZrMainTabWidget::openCenterPeopleSlots()
{
    if (!LoggedIn()) {
        showLoginWidget();
        return;
    }
    setCurrentIndex(1);
    // The click comes after the tab change because currentChanged clears the bar's checked link,
    // which would undo a choice made earlier.
    if (auto* button = m_navigation ? m_navigation->findChild<QPushButton*>(QStringLiteral("pushButton")) : nullptr)
        button->click();
}

// Called by name because the method belongs to the window the factory made; a window without it
// ignores the order.
void ZrMainTabWidget::onOrderGerberFileOpen(QString orderId, QString url)
{
    DeskShell* window = AuditWindow();
    if (!window) return;
    const QMetaObject* meta = window->metaObject();
    const int index = meta->indexOfMethod("openWebPcbFile(QString,QString)");
    if (index >= 0) meta->method(index).invoke(window, Qt::DirectConnection, Q_ARG(QString, orderId), Q_ARG(QString, url));
}

void ZrMainTabWidget::onMouseRightButtonPress()
{
    m_tabBar->contextMenuRequested(QCursor::pos());
}

// A non-zero result shows the service's message and gives an empty string. The service may answer
// with two addresses; the second is used when the caller prefers it, it is not empty, and its host
// state is 1. The result can also be empty after a success, so callers test it before opening it.
QString ZrMainTabWidget::RequestPage(const QString& address, bool preferSecond)
{
    ZrNetOrderInfoData form;
    form.union_type = QStringLiteral("2");
    form.redirect = address;
    form.tid = QString::number(zrWebSiteMangement::GetInstance()->GetSiteCode(address));
    QString first;
    QString second;
    QString message;
    if (ZrNetConnect::GetInstance()->GetOrderMake(form, first, second, message) != 0) {
        ShowServiceMessage(this, message);
        return QString();
    }
    if (preferSecond && !second.isEmpty() && zrWebSiteMangement::GetInstance()->GetHostState(second) == 1)
        return second;
    return first;
}

// The usage record is sent whether or not the user is logged in, for links with a positive
// operation id; the page itself is requested just for a logged-in user.
void ZrMainTabWidget::openUrlToBrower(int link, bool flag)
{
    m_linkIndex = link;
    zrWebSiteMangement* sites = zrWebSiteMangement::GetInstance();
    const int operation = sites->GetOperationId(link);
    if (operation > 0) Q_EMIT processSupplyChain(operation);
    if (LoggedIn()) {
        // No tab shows web pages: the page goes to the system browser.
        const QString page = RequestPage(sites->GetUrl(link), true);
        if (!page.isEmpty()) OpenWebAddress(page);
    }
    if (flag) newTab();
}

// Takes the first address of the answer, and leaves the last link index and the usage records
// alone.
void ZrMainTabWidget::openUrlOtherBrowser(QString url)
{
    const QString page = RequestPage(url, false);
    if (!page.isEmpty()) OpenWebAddress(page);
}

void ZrMainTabWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click while the resize cursor shows belongs to the window's edge and must not
    // maximise. Clicking the button reuses its handler, so the picture is updated as well.
    if (m_mainWindow && !m_mainWindow->IsResizeCursorShown()) m_maximize->click();
    QTabWidget::mouseDoubleClickEvent(event);
}

void ZrMainTabWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Over a child widget the default handling applies; on the bare area of this widget the tab
    // bar's menu opens instead.
    if (childAt(event->pos())) {
        QTabWidget::contextMenuEvent(event);
        return;
    }
    m_tabBar->contextMenuRequested(event->pos());
}
