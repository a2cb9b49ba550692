// The main tab widget and its tab bars: shortcuts, closing tabs, the login
// text and user button, service links and dragging tabs out.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "deskshell/shell/TabBar.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/tests/main_window_fixture.h"
#include "deskshell/shell/tests/url_catcher.h"

namespace {

class MainTabs : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_tabs = NewWindow()->TabWidget();
        m_window->onShowMaximized();
    }
    // Titles restart at "page 0" on each call. Tab 0 is already the audit window, so in a fresh
    // window "page n" lands at index n + 1: AddPages(3) puts "page 2" at tab 3.
    void AddPages(int n)
    {
        for (int i = 0; i < n; ++i) m_tabs->addTab(new QLabel(QStringLiteral("page")), QStringLiteral("page %1").arg(i));
    }
    ZrMainTabWidget* m_tabs = nullptr;
};

TEST_F(MainTabs, CtrlDigitShortcutsKeepTheirMapping)
{
    AddPages(11);  // tabs 0 to 11
    ASSERT_EQ(LogInUser(), 0);
    const QList<QShortcut*>& shortcuts = m_tabs->Bar()->Shortcuts();
    ASSERT_EQ(shortcuts.size(), 10);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(QStringLiteral("Ctrl+1")));
    EXPECT_EQ(shortcuts[9]->key(), QKeySequence(QStringLiteral("Ctrl+0")));
    // The mapping goes by list position, not by the digit: position 0, which is Ctrl+1, selects
    // tab 10, and position 9, which is Ctrl+0, selects tab 9.
    const struct {
        int position;
        int tab;
    } cases[] = {{1, 1}, {0, 10}, {9, 9}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // No case expects tab 0, so starting there makes a shortcut that does nothing fail.
        m_tabs->setCurrentIndex(0);
        // Emitting the signal directly makes the check independent of keyboard focus and window
        // activation.
        Q_EMIT shortcuts[c.position]->activated();
        EXPECT_EQ(m_tabs->currentIndex(), c.tab);
    }
    // Tab 1 while logged out goes back to tab 0 and asks for a login.
    m_tabs->setCurrentIndex(3);
    Net()->SetLoginState(0);
    Q_EMIT shortcuts[1]->activated();
    EXPECT_EQ(m_tabs->currentIndex(), 0);
    EXPECT_TRUE(m_window->getLoginWidgetIsVisible());
    EXPECT_EQ(TabBar::TabOfShortcut(-1), -1);
}

TEST_F(MainTabs, ClosingTabs)
{
    ASSERT_EQ(LogInUser(), 0);  // tab 1 needs a login
    AddPages(1);
    ASSERT_EQ(m_tabs->count(), 2);
    int changed = 0;
    int last = 0;
    QObject::connect(m_tabs, &ZrMainTabWidget::tabsChanged, [&] { ++changed; });
    QObject::connect(m_tabs, &ZrMainTabWidget::lastTabClosed, [&] { ++last; });
    // With two tabs, 5 and -2 name no tab: both calls must leave the count alone and emit no
    // tabsChanged.
    m_tabs->closeTab(5);
    m_tabs->closeTab(-2);
    EXPECT_EQ(m_tabs->count(), 2);
    EXPECT_EQ(changed, 0);
    m_tabs->setCurrentIndex(1);
    // Unlike -2, an index of -1 stands for the current tab, here tab 1.
    m_tabs->closeTab(-1);
    EXPECT_EQ(m_tabs->count(), 1);
    EXPECT_EQ(changed, 1);
    // The audit window's tab has no close button.
    EXPECT_EQ(m_tabs->Bar()->tabButton(0, QTabBar::RightSide), nullptr);
    // Both sides are checked because Qt lets the style decide on which side a close button sits.
    EXPECT_EQ(m_tabs->Bar()->tabButton(0, QTabBar::LeftSide), nullptr);
    AddPages(3);
    EXPECT_NE(m_tabs->Bar()->tabButton(1, QTabBar::RightSide), nullptr);
    // The tabs are now the audit window, "page 0", "page 1" and "page 2". Keeping index 2 leaves
    // "page 1" and removes the audit window's tab as well, although it has no close button.
    m_tabs->closeOtherTabs(2);
    EXPECT_EQ(m_tabs->count(), 1);
    EXPECT_EQ(m_tabs->tabText(0), QStringLiteral("page 1"));
    m_tabs->closeOtherTabs(-1);
    m_tabs->closeTab(0);
    // The counter runs from the start of the test, so an extra signal sent while tabs still
    // remained would take it past 1.
    EXPECT_EQ(last, 1);
}

TEST_F(MainTabs, LoginTextAndUserMenu)
{
    // The text follows the login state at the moment of the call: 0 gives "Login", 2 the progress
    // text, and a logged-in user the account name.
    m_tabs->refreshLoginText();
    EXPECT_EQ(m_tabs->LoginButton()->text(), QStringLiteral("Login"));
    Net()->SetLoginState(2);
    m_tabs->refreshLoginText();
    EXPECT_EQ(m_tabs->LoginButton()->text(), QStringLiteral("Loging In ..."));
    ASSERT_EQ(LogInUser(), 0);
    m_tabs->refreshLoginText();
    EXPECT_EQ(m_tabs->LoginButton()->text(), QStringLiteral("carol"));

    // "exit login?" answered No changes nothing; Yes switches the account.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer);
        QString asked;
        QTimer poll;
        // switchUser returns only once its question is answered, so the answer has to come from a
        // timer that was started before the call and fires while the box is open.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (ZrMessageBox* box : m_tabs->findChildren<ZrMessageBox*>()) {
                QMessageBox* inner = box->findChild<QMessageBox*>();
                // A box may exist without being shown yet; it is left for a later tick, 10 ms on.
                if (!inner || !inner->isVisible()) continue;
                asked = inner->text();
                inner->button(answer)->click();
            }
        });
        poll.start(10);
        m_tabs->switchUser();
        EXPECT_TRUE(asked.contains(QStringLiteral("exit login?")));
        // No is tried first because it keeps the user logged in, state 1, for the Yes round. Yes
        // ends in state 0 with the login dialog showing.
        EXPECT_EQ(Net()->GetLoginState(), answer == QMessageBox::Yes ? 0 : 1);
        EXPECT_EQ(m_window->getLoginWidgetIsVisible(), answer == QMessageBox::Yes);
    }

    // Logged in, the user button offers "Switch user" and "Exit".
    ASSERT_EQ(LogInUser(), 0);
    // The login just above matters: while logged out this same button opens the login dialog
    // instead of a menu.
    m_tabs->findChild<QPushButton*>(QStringLiteral("loginSettingBtn"))->click();
    QMenu* menu = m_tabs->Bar()->CurrentMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Switch user"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Exit"));
    menu->close();
}

TEST_F(MainTabs, ServiceLinksRecordUsageAndOpenOnlyWebAddresses)
{
    QList<int> offered;
    Net()->SetRecordHook([&](const ZrOperationInfo& r) { offered.append(r.operationId); });
    // Logged out: the operation is recorded, nothing is asked of the service.
    const int calls = DispatchCallsSinceStart();
    m_tabs->openUrlToBrower(9, false);
    // The record is handled in the event loop, so the hook has seen nothing reliable until the
    // queue is drained.
    Drain();
    EXPECT_EQ(offered, QList<int>{48});
    EXPECT_EQ(DispatchCallsSinceStart(), calls);
    EXPECT_EQ(m_tabs->LinkIndex(), 9);
    // The hook captures the local list by reference and would outlive it if it stayed installed.
    Net()->SetRecordHook(nullptr);

    ASSERT_EQ(LogInUser(), 0);
    UrlCatcher catcher;
    // The file and smb schemes are routed to the catcher too, so that opening such an address
    // would be counted here instead of reaching the desktop.
    for (const char* scheme : {"https", "http", "file", "smb"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "Open");
    const struct {
        const char* returned;
        bool opened;
    } cases[] = {
        {"https://orders.example.com/7", true},
        {"http://orders.example.com/8", true},
        {"file:///etc/passwd", false},
        {"smb://host/share", false},
        {"/usr/bin/xterm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returned);
        Json::Value body(Json::objectValue);
        body["code"] = "0";
        body["data"]["orderurl"] = c.returned;
        m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
        catcher.urls.clear();
        // The address passed in is not the one expected to open: the catcher must receive the
        // "orderurl" from the service's answer, and only if it is http or https.
        m_tabs->openUrlOtherBrowser(QStringLiteral("https://pcb.example.com/quote"));
        EXPECT_EQ(catcher.urls.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(catcher.urls.value(0), QUrl(QString::fromLatin1(c.returned)));
        }
        catcher.urls.clear();
        // The numbered links follow the same rule once a user is logged in, so the same answer is
        // tried through this call.
        m_tabs->openUrlToBrower(9, false);
        EXPECT_EQ(catcher.urls.size(), c.opened ? 1 : 0);
    }
    // Qt keeps the handler's pointer for the whole process, while the catcher is a local of this
    // test.
    for (const char* scheme : {"https", "http", "file", "smb"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(MainTabs, DoubleClickOverNoResizeRegionTogglesMaximise)
{
    const bool before = m_window->IsMaximized();
    // The result is compared with the state before the click, so the test holds whichever state
    // the window started in.
    SendMouse(m_tabs, QEvent::MouseButtonDblClick, QPoint(300, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_NE(m_window->IsMaximized(), before);
}

TEST_F(MainTabs, ATabIsDraggedOutByAnAlmostVerticalMoveUp)
{
    AddPages(3);
    m_tabs->setCurrentIndex(3);
    TabBar* bar = m_tabs->Bar();
    QStringList dragged;
    // Running a real QDrag blocks in a loop of its own until the drop. The runner takes its place
    // and notes the tab title and the "action" data.
    SetTabDragRunner([&](QDrag* drag) {
        dragged << drag->mimeData()->text() << QString::fromLatin1(drag->mimeData()->data(QStringLiteral("action")));
    });
    const QPoint press = bar->tabRect(3).center();
    const struct {
        int dx;
        int dy;
        bool starts;
    } cases[] = {{2, -11, true}, {-2, -11, true}, {3, -11, false}, {0, -10, false}, {0, 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        dragged.clear();
        SendMouse(bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, press + QPoint(c.dx, c.dy), Qt::NoButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, press + QPoint(c.dx, c.dy), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(dragged, c.starts ? QStringList({QStringLiteral("page 2"), QStringLiteral("tab-reordering")})
                                    : QStringList());
    }
    // Not from the audit window's tab or tab 1.
    m_tabs->setCurrentIndex(0);
    dragged.clear();
    const QPoint first = bar->tabRect(0).center();
    SendMouse(bar, QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton);
    // Twelve pixels straight up would be enough to drag tab 3, so only the choice of tab can
    // prevent the drag here.
    SendMouse(bar, QEvent::MouseMove, first + QPoint(0, -12), Qt::NoButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, first + QPoint(0, -12), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(dragged.isEmpty());
    // The runner writes to the local list, so it must be gone before the list is.
    SetTabDragRunner(nullptr);
}

TEST(DesignTabBar, ReleaseOutsideTheCurrentTabReportsADrag)
{
    ZrTabBar bar;
    bar.addTab(QStringLiteral("one"));
    bar.addTab(QStringLiteral("two"));
    bar.resize(400, 30);
    bar.show();
    bar.setCurrentIndex(1);
    QList<int> reported;
    QObject::connect(&bar, &ZrTabBar::sig_tabDrag, [&](int index, QPoint) { reported.append(index); });
    const QPoint inside = bar.tabRect(1).center();
    SendMouse(&bar, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(reported.isEmpty());
    SendMouse(&bar, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    // Sixty pixels below the tab's centre is well outside a bar 30 high, so this release counts as
    // dragging out tab 1, the tab that was pressed.
    SendMouse(&bar, QEvent::MouseButtonRelease, inside + QPoint(0, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(reported, QList<int>{1});
    // A release without a press reports nothing.
    SendMouse(&bar, QEvent::MouseButtonRelease, inside + QPoint(0, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(reported, QList<int>{1});
}

}  // namespace
