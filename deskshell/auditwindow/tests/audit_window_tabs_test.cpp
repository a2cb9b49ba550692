// The audit window's design tabs as the user moves between them: a tab's
// results, score and progress dialog brought back by a tab switch, tearing a
// tab off into a detached window (and what refuses it), the drawing context
// of the active window, the tutorial overlay following the window, the
// start-up call after a login and the geometry restore.
#include <QTabBar>
#include <QToolButton>

#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditPreviewForm.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "deskshell/audititems/ZrAuditPCBSize.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {
namespace {

// Two quick items: line widths pass (score 2 off), pad sizes warn (30 off).
ZrAuditItem* CreateWidthItem(ZrAuditContext* context) {
    return new analysisfix::FakeItem(context, QStringLiteral("Lines"), QStringLiteral("Widths"),
                                     QStringLiteral("MinLineWidth"), 1, 2);
}
ZrAuditItem* CreatePadItem(ZrAuditContext* context) {
    return new analysisfix::FakeItem(context, QStringLiteral("Pads"), QStringLiteral("Pad sizes"),
                                     QStringLiteral("PadWidth"), 2, 30);
}

class AuditTabsTest : public AuditFilesTest {
protected:
    // Starts a run of the two quick items (and, with `slowMs`, the slow item
    // as "HoleToHole" after them) in the current tab.
    void StartRun(ZrAuditWidget* w, int slowMs = 0) {
        QJsonArray rules{Rule("MinLineWidth", 1), Rule("PadWidth", 1)};
        if (slowMs > 0) rules.append(Rule("HoleToHole", 1));
        WriteRules(rules);
        auditItemRegistry.insert(QStringLiteral("MinLineWidth"), &CreateWidthItem);
        auditItemRegistry.insert(QStringLiteral("PadWidth"), &CreatePadItem);
        if (slowMs > 0) {
            auditwin::slowMs = slowMs;
            auditItemRegistry.insert(QStringLiteral("HoleToHole"), &CreateSlowItem);
        }
        w->OnShowAuditPreDlg();
    }
    static QString ProgressLine(ZrAuditWidget* w) { return w->preview->Form().label_item->text(); }
    // Switches to tab `index` the way a click on it does.
    static void Click(ZrAuditWidget* w, int index) {
        w->tabWidget->setCurrentIndex(index);
        w->onTabBarClicked(index);
    }
    // The detached window made last, other than `w`.
    static ZrAuditWidget* Detached(ZrAuditWidget* w) {
        ZrAuditWidget* found = nullptr;
        for (DeskShell* shell : DeskShell::DocumentWindows()) {
            auto* audit = qobject_cast<ZrAuditWidget*>(shell);
            if (audit && audit != w && audit->detached) found = audit;
        }
        return found;
    }
    static void CloseDetached(ZrAuditWidget* detached) {
        QPointer<ZrAuditWidget> gone(detached);
        detached->close();
        ASSERT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }, eventwaits::kHangMs));
    }
};

TEST_F(AuditTabsTest, ATabSwitchBringsBackTheTabsRowsScoreAndProgressDialog) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ZrGLWidget* a = View(w);
    StartRun(w);
    ASSERT_TRUE(WaitRunEnd(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(a->AuditState()->score, 68);
    EXPECT_EQ(w->preview->Score(), 68);
    const QString padRow = w->rightPanel->GetRowValue(QStringLiteral("PadWidth"));
    ASSERT_FALSE(padRow.isEmpty());
    w->preview->close();

    // Tab B is empty: its panels show nothing of A.
    NewTab(w, QStringLiteral("B"));
    ZrGLWidget* b = View(w);
    ASSERT_NE(a, b);
    EXPECT_TRUE(w->rightPanel->GetRowValue(QStringLiteral("PadWidth")).isEmpty());
    EXPECT_EQ(w->leftPanel->RowCount(), 0);
    EXPECT_EQ(w->currentTabIndex, 1);
    EXPECT_TRUE(b->winMsg->workspace->isActive());
    EXPECT_FALSE(a->winMsg->workspace->isActive());

    // Back on A: its rows, its layers and, rebuilt, its progress dialog with
    // its own score.
    Click(w, 0);
    EXPECT_EQ(View(w), a);
    EXPECT_EQ(w->currentTabIndex, 0);
    for (ZrAttachMsg* target : std::initializer_list<ZrAttachMsg*>{w->leftPanel, w->rightPanel, w->preview,
                                                                    w->navigator, w->loadProgress, w->ipcComparison})
        EXPECT_EQ(target->winMsg, a->winMsg);
    EXPECT_EQ(w->rightPanel->GetRowValue(QStringLiteral("PadWidth")), padRow);
    EXPECT_EQ(w->leftPanel->RowCount(), 3);
    EXPECT_TRUE(a->AuditState()->auditStarted);
    w->OnShowAuditPreDlg();
    EXPECT_TRUE(w->preview->isVisible());
    EXPECT_FALSE(w->RunInProgress()) << "the finished run is shown, not started again";
    EXPECT_EQ(w->preview->Score(), 68);
    EXPECT_EQ(w->preview->Form().label_score->text(), QStringLiteral("68"));
    EXPECT_EQ(w->preview->Done(), 2);
    EXPECT_EQ(w->preview->Total(), 2);
    EXPECT_EQ(ProgressLine(w), QStringLiteral("Your File Score is 68"));
    EXPECT_EQ(w->preview->Form().btn_state->text(), QStringLiteral("Restart"));
    w->preview->close();
}

TEST_F(AuditTabsTest, ARunMeasuresItsOwnTabWhileAnotherIsInFront) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    ZrGLWidget* a = View(w);
    BoundBox own = Step(w)->GetProfBox();
    if (ZrAuditPCBSize::IsUnusable(own)) {
        AutoPCBSize finder;
        ASSERT_TRUE(finder.AutoPCBSizeAnalyze(Step(w)));
        own = finder.GetPCBSize();
    }
    // The hand-written board of tab B is smaller than A's sample board.
    NewTab(w, QStringLiteral("B"));
    OpenBoard(w);
    ASSERT_LT(Step(w)->GetProfBox().Width() + 1.0, own.Width());
    Click(w, 0);
    ASSERT_EQ(View(w), a);
    w->boardSizeState = 0;
    // The slow item first, the board size after it.
    WriteRules({Rule("MinLineWidth", 1), Rule("PCBSize", 1)});
    UseSlowItem(1500);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    Click(w, 1);
    ZrGLWidget* b = View(w);
    ASSERT_NE(b, a);
    // Switching the unit does not stop the run behind.
    w->OnUnitChange(1);
    EXPECT_TRUE(w->RunInProgress());
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_EQ(slowCompleted.load(), 1);
    ZrAuditPCBSize* size = nullptr;
    for (ZrAuditItem* item : a->AuditState()->items)
        if (auto* found = dynamic_cast<ZrAuditPCBSize*>(item)) size = found;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetState(), 1);
    EXPECT_NEAR(size->box.Width(), own.Width(), 1e-6);
    EXPECT_NEAR(size->box.Height(), own.Height(), 1e-6);
    // Tab B keeps its own record and the panels show B.
    EXPECT_TRUE(b->AuditState()->items.empty());
    EXPECT_EQ(w->leftPanel->winMsg, b->winMsg);
}

TEST_F(AuditTabsTest, APausedRunIsRebuiltWithTheItemsLeft) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    StartRun(w, 60000);
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    w->OnStopAnalysis(true);
    ASSERT_TRUE(WaitRunEnd(w));
    QCoreApplication::processEvents();
    w->preview->close();
    NewTab(w, QStringLiteral("B"));
    Click(w, 0);
    w->OnShowAuditPreDlg();
    EXPECT_FALSE(w->RunInProgress());
    // The interrupted item reports state 1 (interrupted), not "not run":
    // all three were reached.
    EXPECT_EQ(w->preview->Done(), 3);
    EXPECT_EQ(w->preview->Total(), 3);
    EXPECT_EQ(ProgressLine(w), QStringLiteral("Your File Score is %1").arg(View(w)->AuditState()->score));
    EXPECT_EQ(w->preview->Score(), View(w)->AuditState()->score);
    w->preview->close();
}

TEST_F(AuditTabsTest, TearingOffMovesTheTabIntoADetachedWindowWithItsOwnPlusTab) {
    ZrAuditWidget* w = Make();
    Show(w);
    const int windows = DeskShell::DocumentWindows().size();
    // The only design, the first tab and the "+" tab stay.
    w->slotTabDrag(0, QPoint(10, 10));
    NewTab(w, QStringLiteral("B"));
    NewTab(w, QStringLiteral("C"));
    ASSERT_EQ(w->tabWidget->count(), 4);
    for (int index : {0, 3, 9}) w->slotTabDrag(index, QPoint(10, 10));
    EXPECT_EQ(w->tabWidget->count(), 4);
    EXPECT_EQ(DeskShell::DocumentWindows().size(), windows);

    OpenBoard(w);  // in C
    ZrGLWidget* b = w->views[1];
    ZrGLWidget* c = w->views[2];
    w->slotTabDrag(1, QPoint(30, 40));
    ASSERT_EQ(DeskShell::DocumentWindows().size(), windows + 1);
    // The old window goes on with its last design, shown and current.
    ASSERT_EQ(w->tabWidget->count(), 3);
    EXPECT_EQ(w->views, (QList<ZrGLWidget*>{w->views.first(), c}));
    EXPECT_EQ(w->tabWidget->currentIndex(), 1);
    EXPECT_EQ(View(w), c);
    EXPECT_EQ(w->winMsg, c->winMsg);
    EXPECT_EQ(w->leftPanel->winMsg, c->winMsg);
    EXPECT_EQ(w->leftPanel->RowCount(), 3);

    ZrAuditWidget* detached = Detached(w);
    ASSERT_NE(detached, nullptr);
    EXPECT_TRUE(detached->isVisible());
    EXPECT_EQ(detached->size(), QSize(1000, 800));
    EXPECT_EQ(detached->windowTitle(), QStringLiteral("B"));
    ASSERT_EQ(detached->tabWidget->count(), 2);
    EXPECT_EQ(detached->tabWidget->tabText(0), QStringLiteral("B"));
    QTabBar* bar = detached->tabWidget->tabBar();
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    auto* plus = qobject_cast<QToolButton*>(bar->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->objectName(), QStringLiteral("addbtn"));
    EXPECT_EQ(detached->views, QList<ZrGLWidget*>{b});
    EXPECT_EQ(View(detached), b);
    EXPECT_EQ(detached->winMsg, b->winMsg);
    EXPECT_EQ(detached->leftPanel->winMsg, b->winMsg);
    EXPECT_EQ(b->winMsg->mainWidget, detached);
    EXPECT_EQ(b->winMsg->parent(), detached);
    EXPECT_EQ(b->winMsg->workspace->GetMsgWindow(), detached->msgWindow.get());

    // The moved design opens in its new window; the old one sees nothing of it.
    PointAtProgram(detached);
    ZrWorkspace* moved = b->winMsg->workspace;
    ASSERT_TRUE(QTest::qWaitFor([moved] { return moved->GetActiveContext() != nullptr; }, eventwaits::kHangMs));
    OpenBoard(detached);
    EXPECT_EQ(detached->leftPanel->RowCount(), 3);
    EXPECT_EQ(detached->tabWidget->tabText(0), QString::fromWCharArray(Step(detached)->GetJob()->GetJobName()));
    EXPECT_EQ(View(w), c);
    // Its "+" tab opens the next design there.
    detached->onTabBarClicked(1);
    ASSERT_EQ(detached->tabWidget->count(), 3);
    EXPECT_EQ(detached->tabWidget->tabText(1), QStringLiteral("Job2"));
    CloseDetached(detached);
}

TEST_F(AuditTabsTest, ATabWhoseRunIsUnderWayIsNotTornOff) {
    ZrAuditWidget* w = Make();
    Show(w);
    NewTab(w, QStringLiteral("B"));
    OpenBoard(w);
    BoxAnswerer boxes;
    StartRun(w, 60000);
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    const int windows = DeskShell::DocumentWindows().size();
    w->slotTabDrag(1, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("A DFM analysis is already running, please wait until it ends !"));
    EXPECT_EQ(w->tabWidget->count(), 3);
    EXPECT_EQ(DeskShell::DocumentWindows().size(), windows);
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    // Once the run ended, it goes.
    w->slotTabDrag(1, QPoint(10, 10));
    EXPECT_EQ(w->tabWidget->count(), 2);
    ZrAuditWidget* detached = Detached(w);
    ASSERT_NE(detached, nullptr);
    // The run's records went with the design.
    EXPECT_EQ(View(detached)->AuditState()->results.size(), 3);
    CloseDetached(detached);
}

TEST_F(AuditTabsTest, TheActivatedWindowsDesignTakesTheDrawingContext) {
    ZrAuditWidget* w = Make();
    Show(w);
    std::unique_ptr<ZrAuditWidget> other(new ZrAuditWidget(nullptr, true));
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    other->createSubWindow(QStringLiteral("Other"));
    Show(other.get());
    for (ZrAuditWidget* window : {w, other.get(), w}) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &activate);
        EXPECT_EQ(ZrAuditWidget::CurrentContextWindow(), window->docNumber);
        EXPECT_TRUE(View(window)->winMsg->workspace->isActiveWindow());
    }
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(w, &deactivate);
    EXPECT_FALSE(View(w)->winMsg->workspace->isActiveWindow());
    // A tab switch makes the context current as well, and says so.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(other.get(), &activate);
    NewTab(w, QStringLiteral("B"));
    Click(w, 0);
    EXPECT_EQ(ZrAuditWidget::CurrentContextWindow(), w->docNumber);
}

TEST_F(AuditTabsTest, TheTutorialOverlayFollowsTheWindow) {
    ZrAuditWidget* w = Make();
    Show(w);
    w->OnShowTutorialDlg();
    ASSERT_TRUE(w->tutorial->isVisible());
    ASSERT_EQ(w->tutorialStep, 1);
    w->resize(1100, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->tutorial->geometry(), QRect(w->mapToGlobal(QPoint(0, 0)), QSize(1100, 728)));
    w->move(w->pos() + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->tutorial->pos() == w->mapToGlobal(QPoint(0, 0)); }, eventwaits::kHangMs));
    // The step is shown again, not advanced.
    EXPECT_EQ(w->tutorialStep, 1);
    EXPECT_EQ(w->tutorial->GetPanelPos(), QPoint(200, 200));
    w->OnCurrentStep(-1);
    EXPECT_FALSE(w->tutorial->isVisible());
    // A hidden overlay stays where it is.
    const QRect kept = w->tutorial->geometry();
    w->resize(1000, 650);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->tutorial->geometry(), kept);
}

TEST_F(AuditTabsTest, TheStartUpCallResetsTheDemoKeepsTheLoginAndChecksForAnUpdateLater) {
    ZrAuditWidget* w = Make();
    // The main tab widget finds both calls by name, past the window's base.
    for (const char* name : {"showMaximized()", "openWebPcbFile(QString,QString)"})
        EXPECT_GE(w->metaObject()->indexOfMethod(name), DeskShell::staticMetaObject.methodCount()) << name;
    WriteBasic(R"({"ShowDemo": 1, "keep": "me"})");
    const QString service = DataDir() + QStringLiteral("/service");
    QDir(service).removeRecursively();
    struct Case {
        int state;
        bool loggedIn;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        ZrNetConnect::GetInstance()->SetLoginState(c.state);
        w->winMsg->login = !c.loggedIn;
        EXPECT_EQ(w->showMaximized(), c.loggedIn);
        EXPECT_EQ(w->winMsg->login, c.loggedIn);
    }
    EXPECT_FALSE(w->isVisible());
    QFile file(Basic());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject basic = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(basic.value("ShowDemo").toInt(-1), 0);
    EXPECT_EQ(basic.value("keep").toString(), QStringLiteral("me"));
    // The update check runs 200 ms later and, with no update, fetches the
    // service picture (which makes its folder).
    EXPECT_FALSE(QFileInfo(service).isDir());
    EXPECT_TRUE(QTest::qWaitFor([&service] { return QFileInfo(service).isDir(); }, eventwaits::kHangMs));
}

TEST_F(AuditTabsTest, TheGeometryRestoreUsesTheStoredRectangleOrTheMiddleHalf) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect middle(area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 2);
    const struct {
        const char* json;
        QRect expected;
    } cases[] = {
        {R"({"x": 40, "y": 30, "width": 500, "height": 400, "isMax": false})", QRect(40, 30, 500, 400)},
        {R"({"x": 40, "y": 30, "width": 0, "height": 400, "isMax": false})", middle},
        {R"({"x": 40, "y": 30, "width": 500, "height": 0, "isMax": false})", middle},
        {R"({"x": 90000, "y": 30, "width": 500, "height": 400, "isMax": false})", middle},
    };
    for (const auto& c : cases) {
        WriteBasic(c.json);
        QWidget window;
        RestoreGeometry(&window);
        EXPECT_TRUE(window.isVisible()) << c.json;
        EXPECT_FALSE(window.isMaximized()) << c.json;
        EXPECT_EQ(window.geometry(), c.expected) << c.json;
    }
    for (const char* json : {R"({"isMax": true})", "{}"}) {
        WriteBasic(json);
        QWidget window;
        RestoreGeometry(&window);
        EXPECT_TRUE(window.isMaximized()) << json;
    }
    // Without the file nothing happens.
    QFile::remove(Basic());
    QWidget window;
    RestoreGeometry(&window);
    EXPECT_FALSE(window.isVisible());

    // The detached window's own restore.
    WriteBasic(R"({"x": 60, "y": 50, "width": 700, "height": 500, "isMax": false})");
    ZrAuditWidget* w = Make(true);
    ZrNetConnect::GetInstance()->SetLoginState(1);
    w->winMsg->login = false;
    w->OnShowMaximized();
    EXPECT_EQ(w->geometry(), QRect(60, 50, 700, 500));
    EXPECT_TRUE(w->winMsg->login);
}

}  // namespace
}  // namespace auditwin
