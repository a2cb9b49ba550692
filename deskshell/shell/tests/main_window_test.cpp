// The main window: geometry in basic.json, the tray menu, the heartbeat,
// the login dialog, switching the account and the ways of closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include "deskshell/settings/ZrSetting.h"

#include "deskshell/shell/TabBar.h"
#include "deskshell/shell/tests/main_window_fixture.h"
#include "deskshell/shell/tests/url_catcher.h"

namespace {

// Checks the main window from start to exit: where it appears, what the tray menu and heartbeat
// do, how the login dialog is handled and whether closing quits or hides. Most tests write
// basic.json first, then build and show a window, act on it and read back the window, the recorded
// calls or the saved file. Steps that end the program run through Quits, which supplies the event
// loop they stop. The file is shared between the windows of one test, so what one saves on closing
// is there for the next. This function is the tray check for the case with a tray.
bool TrayPresent() { return true; }

TEST(MainWindowGeometry, StoredRectangleOrTheDefault)
{
    const QRect screen(0, 0, 1920, 1040);
    // The default starts a quarter of the way in and is half as large: 1920 / 4 = 480, 1040 / 4 =
    // 260, 960 by 520.
    const QRect fallback(480, 260, 960, 520);
    const struct {
        ZrWindowGeometry stored;
        QRect expected;
    } cases[] = {
        {{100, 80, 800, 600, false}, QRect(100, 80, 800, 600)},
        {{100, 80, 0, 600, false}, fallback},
        {{100, 80, 800, 0, false}, fallback},
        {{3000, 80, 800, 600, false}, fallback},
        {{100, 1040, 800, 600, false}, fallback},
        {{-800, 80, 800, 600, false}, fallback},  // right edge on the area's left edge
        {{-799, 80, 800, 600, false}, QRect(-799, 80, 800, 600)},
        {{100, -20, 800, 600, false}, fallback},
        {{100, -19, 800, 600, false}, QRect(100, -19, 800, 600)},
    };
    // A stored rectangle needs a width and height above zero and some part within the area's sides
    // and bottom. Its top may lie less than 20 pixels above the area: -19 is kept, -20 is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x"
                                        << c.stored.height);
        EXPECT_EQ(ZrMainWindow::RestoredRectangle(c.stored, screen), c.expected);
    }
    // The acceptance test is against the area's top edge, not zero.
    EXPECT_EQ(ZrMainWindow::RestoredRectangle({100, 11, 800, 600, false}, QRect(0, 30, 1920, 1040)),
              QRect(100, 11, 800, 600));
    // Here 10 is not greater than 31 - 20 = 11, so the default applies. Its top is 1049 / 4 = 262
    // in whole numbers, without the area's own top of 31 added.
    EXPECT_EQ(ZrMainWindow::RestoredRectangle({100, 10, 800, 600, false}, QRect(0, 31, 1920, 1049)).topLeft(),
              QPoint(480, 262));
}

// Adds a count of uploaded heartbeats to the window fixture, leaving out posts made before the
// baseline was taken.
class MainWindow : public MainWindowFixture {
protected:
    // The heartbeat records uploaded since the test began (each is sent at once).
    int HeartbeatsSent() const { return Posts("/operation").size() - m_loginPosts; }
    // Number of "/operation" posts to leave out of the count. It is set after a login, and while
    // it is 0 every such post counts.
    int m_loginPosts = 0;
};

TEST_F(MainWindow, ShowsMaximisedWithoutStoredGeometryAndInTheStoredOneWithIt)
{
    WriteBasic("{}");
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->geometry(), AvailableArea());
    // The window fills the screen but already holds the size it will return to when restored.
    EXPECT_EQ(window->NormalGeometry().size(), QSize(1025, 746));
    EXPECT_EQ(Audit()->calls, QStringList{QStringLiteral("showMaximized")});
    EXPECT_TRUE(window->HeartbeatTimer()->isActive());
    EXPECT_EQ(window->HeartbeatTimer()->interval(), 30000);
    EXPECT_TRUE(window->TabWidget()->MaximizeButton()->property("maximizedPicture").toBool());
    // The window's own button restores the designed size.
    window->TabWidget()->MaximizeButton()->click();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->geometry().size(), QSize(1025, 746));
    EXPECT_FALSE(window->TabWidget()->MaximizeButton()->property("maximizedPicture").toBool());

    WriteBasic(R"({"x": 40, "y": 30, "width": 500, "height": 400, "isMax": false, "tab_current_index": 0})");
    // NewWindow deletes the earlier window once the new one is built, so the old pointer has to be
    // replaced here.
    window = NewWindow();
    window->onShowMaximized();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->geometry(), QRect(40, 30, 500, 400));
}

TEST_F(MainWindow, AnUnreadableSettingsFileStillShowsTheWindowInTheDefaultRectangle)
{
    QDir().mkpath(Basic());  // a folder where the file should be: it cannot be read
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    const QRect area = AvailableArea();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 2));
    // closeApp ends the application's event loop, so it needs a running one. Quits is true only
    // for exit code 0; its guard exits with 99.
    EXPECT_TRUE(Quits([&] { window->closeApp(); }));
    // Saving on close fails as reading did, and must leave the folder in place.
    EXPECT_TRUE(QFileInfo(Basic()).isDir());
    // Cleared so that the path is free for a settings file again.
    QDir(Basic()).removeRecursively();
}

TEST_F(MainWindow, GeometryIsSavedWithTheWindowSystemsMaximisedState)
{
    WriteBasic(R"({"x": 40, "y": 30, "width": 500, "height": 400, "isMax": false, "keep": "me"})");
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    // Filled by its own button: the filled geometry, "isMax" false.
    window->toggleMaximize();
    EXPECT_TRUE(Quits([&] { window->closeApp(); }));
    QJsonObject saved = StoredBasic();
    // The fallback value is the opposite of the expected one, so a missing key fails instead of
    // passing unnoticed.
    EXPECT_EQ(saved.value("isMax").toBool(true), false);
    EXPECT_EQ(saved.value("width").toInt(), AvailableArea().width());
    // Saving updates the stored object and does not replace it: a key the window knows nothing
    // about survives.
    EXPECT_EQ(saved.value("keep").toString(), QStringLiteral("me"));
    EXPECT_EQ(saved.value("tab_current_index").toInt(-1), 0);

    // Maximised by the window system: the normal geometry, "isMax" true.
    WriteBasic(R"({"x": 40, "y": 30, "width": 500, "height": 400, "isMax": false})");
    window = NewWindow();
    window->onShowMaximized();
    // This is Qt's own call, which sets the window system's state, unlike toggleMaximize above.
    window->showMaximized();
    EXPECT_TRUE(Quits([&] { window->closeApp(); }));
    saved = StoredBasic();
    EXPECT_TRUE(saved.value("isMax").toBool(false));
    EXPECT_EQ(QRect(saved.value("x").toInt(), saved.value("y").toInt(), saved.value("width").toInt(),
                    saved.value("height").toInt()),
              QRect(40, 30, 500, 400));
}

TEST_F(MainWindow, TrayMenuAndFeedback)
{
    WriteBasic(R"({"web_sites": {"product": "https://dfm.example.com"}})");
    for (bool standAlone : {false, true}) {
        SCOPED_TRACE(standAlone);
        ZrApp::GetInstance()->SetAppStatus(standAlone);
        // The application status is set before the window is built, and each round looks at a new
        // window's menu.
        ZrMainWindow* window = NewWindow();
        const QList<QAction*> actions = window->TrayMenu()->actions();
        ASSERT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Setting"));
        EXPECT_EQ(actions[1]->text(), QStringLiteral("Feedback"));
        EXPECT_EQ(actions[2]->text(), QStringLiteral("Switch account"));
        EXPECT_EQ(actions[3]->text(), QStringLiteral("Exit"));
        // "Switch account" stays in the menu in both cases, so the positions of the other entries
        // do not shift; it is only greyed out when the status is true.
        EXPECT_EQ(actions[2]->isEnabled(), !standAlone);
        EXPECT_FALSE(actions[0]->icon().isNull());
    }
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    // m_window is the window of the last round, so feedback is shown to work with the status set
    // to true. The address comes from "web_sites" in basic.json.
    m_window->TrayMenu()->actions()[1]->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://dfm.example.com"))});
    // "Setting" opens the settings dialog.
    m_window->TrayMenu()->actions()[0]->trigger();
    EXPECT_TRUE(m_window->SettingsDialog()->isVisible());
    m_window->SettingsDialog()->hide();
}

TEST_F(MainWindow, HeartbeatIsRecordedOnlyWhileLoggedIn)
{
    QList<int> offered;
    Net()->SetRecordHook([&](const ZrOperationInfo& r) { offered.append(r.operationId); });
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    window->onHeartBeat();
    EXPECT_EQ(offered, QList<int>()) << "queued: handled in the event loop";
    Drain();
    // The hook sees the heartbeat even with nobody logged in; the login decides only whether it is
    // uploaded.
    EXPECT_EQ(offered, QList<int>{46});
    EXPECT_EQ(HeartbeatsSent(), 0) << "nobody logged in: nothing sent";

    ASSERT_EQ(LogInUser(), 0);
    // Posts made up to and including the login must not count as heartbeats, so the baseline is
    // taken after it.
    m_loginPosts = Posts("/operation").size();
    window->onHeartBeat();
    window->onHeartBeat();
    Drain();
    EXPECT_EQ(HeartbeatsSent(), 2);

    // Switching the account stops the heartbeat, logs out, tells the audit window and opens the
    // login dialog; the checks below take these in turn.
    window->SwitchAccount();
    EXPECT_FALSE(window->HeartbeatTimer()->isActive());
    EXPECT_EQ(Net()->GetLoginState(), 0);
    EXPECT_TRUE(Audit()->calls.contains(QStringLiteral("OnSwitchAccount")));
    EXPECT_TRUE(window->getLoginWidgetIsVisible());
    EXPECT_EQ(window->TabWidget()->LoginButton()->text(), QStringLiteral("Login"));
    Net()->SetRecordHook(nullptr);
}

TEST_F(MainWindow, OneLoginDialogAtATime)
{
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    // The dialog is modal, yet the call returns at once, which lets the test go on while it is
    // open.
    window->showLoginWidget();
    ZrLogin* first = window->LoginDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isModal());
    window->showLoginWidget();
    EXPECT_EQ(window->LoginDialog(), first);
    // This looks through all widgets of the application, so it would also find a second dialog
    // that the window does not know of.
    EXPECT_EQ(ShownLogins().size(), 1);
    // The user button while logged out opens it as well, and no second one.
    window->TabWidget()->findChild<QPushButton*>(QStringLiteral("loginSettingBtn"))->click();
    EXPECT_EQ(ShownLogins().size(), 1);
    first->close();
    // Drain also carries out deferred deletes, so the window's pointer is checked only after it.
    Drain();
    EXPECT_EQ(window->LoginDialog(), nullptr);
    EXPECT_FALSE(window->getLoginWidgetIsVisible());
}

TEST_F(MainWindow, ClosingQuitsOrHidesToTheTray)
{
    // "CLOSESTATE" off: the usage records go, the tabs close, the geometry
    // is saved with the real tab index.
    QList<int> offered;
    Net()->SetRecordHook([&](const ZrOperationInfo& r) { offered.append(r.operationId); });
    WriteBasic(R"({"CLOSESTATE": false, "tab_current_index": 0})");
    ZrMainWindow* window = NewWindow();
    window->onShowMaximized();
    ASSERT_EQ(LogInUser(), 0);
    // Marks the host with state 1, so that the 0 read after closing shows the entry was cleared.
    zrWebSiteMangement::GetInstance()->AddHost(QStringLiteral("pcb.example.com"), 1);
    EXPECT_TRUE(Quits([&] { window->close(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->TabWidget()->count(), 0);
    // A tab widget without tabs has the current index -1, so 0 means the index was not taken after
    // the tabs had closed.
    EXPECT_EQ(StoredBasic().value("tab_current_index").toInt(-1), 0);
    EXPECT_TRUE(offered.contains(1)) << "AppExit records the usage time";
    EXPECT_EQ(zrWebSiteMangement::GetInstance()->GetHostState(QStringLiteral("https://pcb.example.com/x")), 0);
    Net()->SetRecordHook(nullptr);

    // "CLOSESTATE" on without a system tray (as offscreen): it quits too.
    WriteBasic(R"({"CLOSESTATE": true})");
    window = NewWindow();
    window->onShowMaximized();
    EXPECT_TRUE(Quits([&] { window->close(); }));
    EXPECT_EQ(window->TabWidget()->count(), 0);

    // With a tray: it only hides, and the tray brings it back.
    ZrMainWindow::SetTrayCheck(&TrayPresent);
    window = NewWindow();
    window->onShowMaximized();
    // No Quits here, since this close must not end the program. The one remaining tab shows that
    // the window was hidden and not taken down.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->TabWidget()->count(), 1);
    // A context click on the tray icon must not bring the window back; only the plain click below
    // does.
    window->Onactivated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window->isVisible());
    window->Onactivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
    // The tray's "Exit" quits.
    EXPECT_TRUE(Quits([&] { window->TrayMenu()->actions()[3]->trigger(); }));
    // "Exit" closes the tabs and quits even though a tray is present and "CLOSESTATE" is on, where
    // closing the window only hid it.
    EXPECT_EQ(window->TabWidget()->count(), 0);
}

}  // namespace
