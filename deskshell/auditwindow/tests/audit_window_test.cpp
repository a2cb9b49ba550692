// The audit window on the screen: what its constructor makes, the gates and
// the item building of a DFM run, starting, pausing, restarting and closing
// runs, the routing of results and the board size.
#include <QTabBar>
#include <QToolButton>

#include "deskshell/audititems/ZrAuditPCBSize.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/orders/ZrPCBParamItem.h"
#include "deskshell/shell/TabBar.h"
#include "deskshell/shell/ZrTableWidget.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"
#include "deskshell/testsupport/EventWaits.h"
#include "platform/testsupport/TestTempDir.h"

namespace auditwin {
namespace {

// Make(false) yields a window that already has a design tab, Make(true) one with neither tabs nor
// views, so a test that builds a detached window calls createSubWindow before it opens a board.
TEST_F(AuditWindowTest, TheMainWindowPageHasJobOneAndThePlusTabADetachedWindowNeither) {
    ZrAuditWidget* w = Make(false);
    EXPECT_NE(qobject_cast<ZrTabBar*>(w->tabWidget->tabBar()), nullptr);
    ASSERT_EQ(w->tabWidget->count(), 2);
    EXPECT_EQ(w->tabWidget->tabText(0), QStringLiteral("Job1"));
    QTabBar* bar = w->tabWidget->tabBar();
    // Job1 carries no button on either side. The "+" tab has a tool button on its right side, and
    // the test clicks that button directly.
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    EXPECT_EQ(bar->tabButton(0, QTabBar::LeftSide), nullptr);
    auto* plus = qobject_cast<QToolButton*>(bar->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->objectName(), QStringLiteral("addbtn"));
    // Two tabs but one view: the "+" tab has no entry in `views`, so tab count and view count
    // differ by one.
    EXPECT_EQ(w->views.size(), 1);
    EXPECT_EQ(w->currentTabIndex, 0);
    EXPECT_EQ(View(w), w->views.first());

    // "+" opens the next design tab before itself.
    plus->click();
    // The tabs are now Job1, Job2 and "+". The new design took index 1, pushed "+" to index 2 and
    // became the current view.
    ASSERT_EQ(w->tabWidget->count(), 3);
    EXPECT_EQ(w->tabWidget->tabText(1), QStringLiteral("Job2"));
    EXPECT_EQ(View(w), w->views.last());

    ZrAuditWidget* detached = Make(true);
    EXPECT_EQ(detached->tabWidget->count(), 0);
    EXPECT_TRUE(detached->views.isEmpty());
}

// Each case writes parameters.json and then makes a window. A missing or null copper weight gives
// 1oz, while a value of another type, such as the number 3, gives an empty text. A thickness that
// is not a positive number, or a file that does not parse, leaves 1.6.
TEST_F(AuditWindowTest, OrderParametersGiveTheDefaultsOfNewTabs) {
    struct Case {
        const char* json;
        const char* weight;
        double thickness;
        // The thickness is also kept as text, so "2.0" stays "2.0" and is not shortened to "2".
        const char* thicknessText;
    } cases[] = {
        {R"({"PCB Thickness":"2.0"})", "1oz", 2.0, "2.0"},
        {R"({"Finished Copper Weight":{"Outer layer":"2oz"},"PCB Thickness":"1.2"})", "2oz", 1.2, "1.2"},
        {R"({"Finished Copper Weight":{"Outer layer":null}})", "1oz", 1.6, "1.6"},
        {R"({"Finished Copper Weight":{"Outer layer":3}})", "", 1.6, "1.6"},
        // Not a positive number: the default stays.
        {R"({"PCB Thickness":"thick"})", "1oz", 1.6, "1.6"},
        {R"({"PCB Thickness":"-1"})", "1oz", 1.6, "1.6"},
        {R"({"PCB Thickness":"0"})", "1oz", 1.6, "1.6"},
        {"not json", "1oz", 1.6, "1.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        WriteParameters(c.json);
        // The window comes after the file, because the values must already be in place when Make
        // returns.
        ZrAuditWidget* w = Make();
        EXPECT_EQ(w->copperWeight, QLatin1String(c.weight));
        EXPECT_DOUBLE_EQ(w->thickness, c.thickness);
        EXPECT_EQ(w->thicknessText, QLatin1String(c.thicknessText));
        // The same defaults have to reach three holders: the window, the audit record of its first
        // tab and the item of the parameter dialog.
        const ZrViewAuditState* record = View(w)->AuditState();
        EXPECT_EQ(record->copperWeightText, QLatin1String(c.weight));
        EXPECT_DOUBLE_EQ(record->boardThickness, c.thickness);
        EXPECT_EQ(w->pcbParamDialog->Item().thicknessText, QLatin1String(c.thicknessText));
    }
    QFile::remove(DataDir() + QStringLiteral("/parameters.json"));
}

TEST_F(AuditWindowTest, TheTitleFollowsTheEditionAndTheSalesChannel) {
    EXPECT_EQ(Make()->windowTitle(), QStringLiteral("Pellora"));
    // This flag sits in a process-wide object. It stays on until the end of the test, so the sales
    // channel's title below is also shown to win over the stand-alone one.
    ZrApp::GetInstance()->SetAppStatus(true);
    EXPECT_EQ(Make()->windowTitle(), QStringLiteral("Tollard Stand Alone"));
    const platform::testing::TestTempDir program("salesman");
    ZrNetConnect::GetInstance()->SetProgramPath(program.QPath());
    const QString salesman = program.QPath(QStringLiteral("salesman.json"));
    {
        // The inner scope ends the QFile, which flushes and closes it before LoadSettings reads
        // the file.
        QFile file(salesman);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"salesman":"component_shop"})");
    }
    ZrNetConnect::GetInstance()->LoadSettings();
    // The path is emptied before the window is made, so its title has to come from the settings
    // already loaded.
    ZrNetConnect::GetInstance()->SetProgramPath(QString());
    EXPECT_EQ(Make()->windowTitle(), QStringLiteral("tic_pellora"));
    EXPECT_EQ(window->winMsg->caption, QStringLiteral("tic_pellora"));
    // The network and application objects outlive this test, so the settings are loaded again with
    // the path emptied and the edition flag is put back.
    ZrNetConnect::GetInstance()->LoadSettings();
    ZrApp::GetInstance()->SetAppStatus(false);
}

// The gates are tried one at a time: login, then layers, then rules. Each refused start must leave
// no run behind.
TEST_F(AuditWindowTest, GatesStopARunBeforeAnythingIsBuilt) {
    ZrAuditWidget* w = Make();
    Show(w);
    BoxAnswerer boxes;
    WriteRules({Rule("MinLineWidth", 1)});

    // Logged out: no run, no message.
    ZrNetConnect::GetInstance()->SetLoginState(0);
    OpenBoard(w);
    w->OnShowAuditPreDlg();
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_TRUE(View(w)->AuditState()->items.empty());
    ZrNetConnect::GetInstance()->SetLoginState(1);

    // A job without layers.
    w->createSubWindow(QStringLiteral("empty"));
    PointAtProgram(w);
    // The job gets a real step, set as its work step, so that the start is refused for the lack of
    // layers and not for the lack of a step.
    ZrStep* step = ZrStep::Create();
    View(w)->winMsg->workspace->GetCurJob()->AppendStep(step);
    View(w)->winMsg->workspace->GetCurJob()->SetWorkStep(step->GetStepName());
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    // takeFirst empties the list, so the next wait can only be met by a new box. A box raised by
    // the logged-out start would come first here and fail the comparison.
    EXPECT_EQ(boxes.texts.takeFirst(), QStringLiteral("Please open the file first for DMF analysis !"));

    // Back to the board, with no rule file.
    w->tabWidget->setCurrentIndex(0);
    // QTabWidget reports a bar click only for the mouse, so after setCurrentIndex the window's
    // click handler is called by hand.
    w->onTabBarClicked(0);
    QFile::remove(ProgramDir() + QStringLiteral("/sys.json"));
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts.takeFirst(), QStringLiteral("No Items !"));
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_FALSE(View(w)->AuditState()->auditStarted);
}

// Of the five rules one passes. PadWidth has action 0, MinLineSpace has action 2, HoleToHole has
// the text "1" where a number is needed, and NoSuchCheck has no entry in the registry.
TEST_F(AuditWindowTest, OnlyRegisteredRulesWithActionOneBecomeItems) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("MinLineWidth", 1), Rule("PadWidth", 0), Rule("HoleToHole", QStringLiteral("1")),
                Rule("NoSuchCheck", 1), Rule("MinLineSpace", 2)});
    // Building directly, without a start, lets the items and their context be checked with no
    // worker thread using them.
    w->buildAuditItems();
    const ZrViewAuditState* record = View(w)->AuditState();
    ASSERT_EQ(record->items.size(), 1u);
    EXPECT_EQ(record->items[0]->GetKey(), QStringLiteral("MinLineWidth"));
    ASSERT_NE(record->context, nullptr);
    EXPECT_EQ(record->context->auditHost(), static_cast<ZrAuditHost*>(w));
    EXPECT_EQ(record->context->ipcComparison(), w->ipcComparison);
    EXPECT_EQ(record->context->typesDevicesDlg(), w->typesDevices);
    EXPECT_EQ(record->context->step, Step(w));

    // The factor is the number of ounces above one: 2oz gives 1 and 3oz gives 2. The text must
    // match exactly, so "2 oz" with a space falls back to 0, as 1oz and the empty text do.
    const struct {
        const char* weight;
        double factor;
    } weights[] = {{"2oz", 1.0}, {"3oz", 2.0}, {"1oz", 0.0}, {"2 oz", 0.0}, {"", 0.0}};
    for (const auto& c : weights) {
        SCOPED_TRACE(c.weight);
        ZrPCBParamItem params;
        params.thickness = 2.4;
        params.outerCopper = QLatin1String(c.weight);
        params.thicknessText = QStringLiteral("2.4");
        w->OnPCBParamChange(params);
        // The factor and the thickness are read from the context after a new build, and the
        // context is fetched again each time because a build may replace it.
        w->buildAuditItems();
        EXPECT_DOUBLE_EQ(View(w)->AuditState()->context->copperFactor, c.factor);
        EXPECT_DOUBLE_EQ(View(w)->AuditState()->context->boardThickness, 2.4);
    }
}

TEST_F(AuditWindowTest, ARunFillsTheDialogAndThePanelAndHandsOverTheBoardValues) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    WriteRules({Rule("PCBSize", 1), Rule("MinLineWidth", 1), Rule("HoleToHole", 1)});
    // The spy is connected before the start, since a quick run could emit the signal before a
    // later connection was made.
    QSignalSpy finished(w->preview, &ZrAuditPreview::finishAnalysis);
    w->OnShowAuditPreDlg();
    EXPECT_TRUE(w->preview->isVisible());
    EXPECT_TRUE(View(w)->AuditState()->auditStarted);
    ASSERT_TRUE(WaitRunEnd(w));
    // QSignalSpy::wait waits for a further emission, so the count is looked at first. If the
    // signal had already come, waiting alone would time out.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(eventwaits::kHangMs));
    const ZrViewAuditState* record = View(w)->AuditState();
    EXPECT_TRUE(record->stopped);
    // The board-size item files no summary.
    ASSERT_EQ(record->results.size(), 2);
    // Three items ran but only two filed results, so the first result belongs to the second rule.
    EXPECT_EQ(record->results[0].key, QStringLiteral("MinLineWidth"));
    EXPECT_EQ(w->rightPanel->GetRowValue(QStringLiteral("MinLineWidth")).isEmpty(), false);
    // The board values reached the panel, which opens its board cells.
    for (int row = 0; row < 2; ++row) {
        ASSERT_NE(w->rightPanel->ui->tableWidget->item(row, 1), nullptr);
        EXPECT_TRUE(w->rightPanel->ui->tableWidget->item(row, 1)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(w->BoardSizeState(), 1);
}

TEST_F(AuditWindowTest, AStartWhileRunningShowsTheDialogAgainAndBuildsNothing) {
    ZrAuditWidget* w = StartSlowRun(60000);
    ASSERT_EQ(slowStarted.load(), 1);
    // This is a copy of the pointers, not a reference. Had the second start rebuilt the items, the
    // record would differ from it.
    const std::vector<ZrAuditItem*> items = View(w)->AuditState()->items;
    w->preview->hide();
    w->OnShowAuditPreDlg();
    EXPECT_TRUE(w->preview->isVisible());
    EXPECT_EQ(View(w)->AuditState()->items, items);
    EXPECT_TRUE(w->RunInProgress());

    // Closing the dialog returns only once the thread has ended.
    w->OnCloseAuditPreDlg();
    EXPECT_FALSE(w->RunInProgress());
    // The item had been given 60 seconds, so a count of zero shows that closing interrupted it and
    // did not wait for it to finish.
    EXPECT_EQ(slowCompleted.load(), 0);
}

TEST_F(AuditWindowTest, ARestartAfterAPauseClearsTheFlagsAndRunsTheFirstItemFully) {
    ZrAuditWidget* w = StartSlowRun(60000);
    ASSERT_EQ(slowStarted.load(), 1);
    w->OnStopAnalysis(true);
    // The run may end between the stop and this check, and the flag may be down again by then, so
    // either outcome is accepted.
    EXPECT_TRUE(ZrWorkspace::getInterrupt() || !w->RunInProgress());
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_EQ(slowCompleted.load(), 0);
    EXPECT_TRUE(View(w)->AuditState()->stopped);

    // The restarted item reads the new time, so it can finish within the test.
    slowMs = 50;
    // Both the workspace flag and the job flag are raised by hand. A restart that left either one
    // up could have its first item interrupted at once.
    ZrWorkspace::setInterrupt(true);
    Step(w)->GetJob()->setInterrupt(true);
    w->OnStopAnalysis(false);
    EXPECT_FALSE(Step(w)->GetJob()->getIsInterrupt());
    ASSERT_TRUE(WaitRunEnd(w));
    // Two starts and one completion: the paused pass counts as started only, the restarted one as
    // both.
    EXPECT_EQ(slowStarted.load(), 2);
    EXPECT_EQ(slowCompleted.load(), 1);
    // One result, not two: the restart does not add to what the paused pass left.
    ASSERT_EQ(View(w)->AuditState()->results.size(), 1);
    EXPECT_EQ(View(w)->AuditState()->results[0].state, 1);
}

TEST_F(AuditWindowTest, ResultsGoToTheTabThatStartedTheRun) {
    ZrAuditWidget* w = StartSlowRun(400);
    ASSERT_EQ(slowStarted.load(), 1);
    ZrGLWidget* first = View(w);
    // The new tab becomes the current one after the run has started. Filing results by the current
    // view would therefore put them in the second tab.
    w->createSubWindow(QStringLiteral("Job2"));
    ZrGLWidget* second = View(w);
    ASSERT_NE(first, second);
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_EQ(first->AuditState()->results.size(), 1);
    EXPECT_TRUE(first->AuditState()->stopped);
    EXPECT_TRUE(second->AuditState()->results.isEmpty());
    EXPECT_FALSE(second->AuditState()->stopped);
}

TEST_F(AuditWindowTest, OneRunPerProcess) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("MinLineWidth", 1)});
    std::unique_ptr<ZrAuditWidget> other(new ZrAuditWidget(nullptr, true));
    // The unique_ptr owns this window, so Qt must not delete it on close as well, or it would be
    // destroyed twice.
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    other->createSubWindow(QStringLiteral("Other"));
    PointAtProgram(other.get());
    Show(other.get());
    // The second window has a board of its own, so the only thing left to refuse its start is the
    // run in the first window.
    OpenBoard(other.get());
    UseSlowItem(60000);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    EXPECT_EQ(ZrAuditWidget::RunningWindow(), w);
    BoxAnswerer boxes;
    other->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("A DFM analysis is already running, please wait until it ends !"));
    EXPECT_FALSE(other->RunInProgress());
    // The refused start must not mark the other tab as started, and the slow item must not have
    // begun a second time.
    EXPECT_FALSE(View(other.get())->AuditState()->auditStarted);
    EXPECT_EQ(slowStarted.load(), 1);

    // Destroying a window in the middle of a run stops and joins its thread.
    window.reset();
    // `w` dangles once the window is reset, so only static functions are asked from here on. The
    // interrupt flag must be down again, because it is shared by the whole process and would reach
    // the next run.
    EXPECT_EQ(ZrAuditWidget::RunningWindow(), nullptr);
    EXPECT_FALSE(ZrWorkspace::getInterrupt());
}

TEST_F(AuditWindowTest, AUnitChangeOrANewJobStopsTheRunFirst) {
    ZrAuditWidget* w = StartSlowRun(60000);
    ASSERT_EQ(slowStarted.load(), 1);
    Q_EMIT w->UnitChange(1);
    // Nothing is waited for here: the run has to be over by the time the signal's slots return.
    // This holds for a run in the tab in front; the tabs test shows that a run in a tab behind
    // goes on through a unit change.
    EXPECT_FALSE(w->RunInProgress());

    w->OnStopAnalysis(false);
    // The count goes to 2 when the restarted item is under way, so the board is opened against a
    // live run.
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 2; }, 60000));
    // Opening another design replaces the record with the items.
    OpenBoard(w);
    // The thread has to end before the record is replaced, since it is still working with the
    // items that the record holds.
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_TRUE(View(w)->AuditState()->items.empty());
}

TEST_F(AuditWindowTest, KindTwoResultsOpenTheComponentOrTheNetlistDialog) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("TypesDevices", 1), Rule("IPCComparison", 1)});
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    w->OnCloseAuditPreDlg();
    // A reference is enough here because no later call in this test builds the items again.
    const std::vector<ZrAuditItem*>& items = View(w)->AuditState()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetName(), QStringLiteral("TypesDevices"));
    // The dialog is chosen by the item's name: the same call opens the component dialog for the
    // first item and the netlist dialog for the second.
    w->OnShowAuditSolDlg(items[0]->GetName());
    EXPECT_TRUE(w->typesDevices->isVisible());
    EXPECT_FALSE(w->ipcComparison->isVisible());
    w->OnShowAuditSolDlg(items[1]->GetName());
    EXPECT_TRUE(w->ipcComparison->isVisible());
    w->OnCloseAllDlg();
    EXPECT_FALSE(w->ipcComparison->isVisible());
}

TEST_F(AuditWindowTest, AStepWithAProfileIsSizedWithoutTheFinder) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    ZrStep* step = Step(w);
    // The load found the outline and wrote it as the profile.
    EXPECT_EQ(w->BoardSizeState(), 1);
    const BoundBox profile = step->GetProfBox();
    ASSERT_LT(profile.minx, profile.maxx);
    // The load has already set the state to 1, so it is cleared to prove that the next call sets
    // it.
    w->boardSizeState = 0;
    QSignalSpy sizes(w, &ZrAuditWidget::UpdatePCBSize);
    // With both arguments false the size is taken quietly: the state changes, but no signal is
    // sent and the outline stays hidden. The second argument adds the announcement, and the first
    // switches the outline.
    w->OnPCBSizeCal(false, false);
    EXPECT_EQ(w->BoardSizeState(), 1);
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_FALSE(step->IsProfileShow());

    // The item's request: the box goes to the window and the panel.
    w->OnPCBSizeCal(false, true);
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_DOUBLE_EQ(sizes.at(0).at(0).toDouble(), profile.maxx - profile.minx);
    double minX, maxX, maxY, minY;
    // The return value is the state, and the box comes back through references in the order minX,
    // maxX, maxY, minY. The Y pair has its maximum first, and as all four are doubles the compiler
    // will not notice a swap.
    EXPECT_EQ(w->GetPCBSize(minX, maxX, maxY, minY), 1);
    EXPECT_DOUBLE_EQ(minX, profile.minx);
    EXPECT_DOUBLE_EQ(maxY, profile.maxy);
    double width = 0, height = 0;
    w->rightPanel->GetSize(width, height);
    EXPECT_DOUBLE_EQ(width, profile.maxx - profile.minx);

    // Two requests of the panel: the outline on, then off.
    w->OnPCBSizeCal(true);
    EXPECT_TRUE(step->IsProfileShow());
    w->OnPCBSizeCal(true);
    EXPECT_FALSE(step->IsProfileShow());
}

TEST_F(AuditWindowTest, TypedAndLoadedSizesSetTheState) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    double width = 0, height = 0;
    // One negative side is enough to refuse a typed size: -0.5 by 3 gives state 2, and the panel
    // receives -2 and -1 in place of the typed numbers. 40 by 30 is accepted, passed on unchanged
    // and drawn as the outline.
    const struct {
        double w, h;
        int state;
        double panelW, panelH;
        bool outline;
    } typed[] = {{-0.5, 3.0, 2, -2, -1, false}, {40.0, 30.0, 1, 40.0, 30.0, true}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.w);
        w->boardSizeDialog->UpdatePCBSize(c.w, c.h);
        EXPECT_EQ(w->BoardSizeState(), c.state);
        w->rightPanel->GetSize(width, height);
        EXPECT_DOUBLE_EQ(width, c.panelW);
        EXPECT_DOUBLE_EQ(height, c.panelH);
        EXPECT_EQ(Step(w)->IsProfileShow(), c.outline);
    }
    // A zero side counts as no size even though the other is 12. The valid pair that follows
    // brings the state back to 1, so a refusal is not final.
    w->OnInitialPCBSize(0, 12);
    EXPECT_EQ(w->BoardSizeState(), 2);
    w->OnInitialPCBSize(20, 12);
    EXPECT_EQ(w->BoardSizeState(), 1);
}

TEST_F(AuditWindowTest, TheBoardSizeItemAsksTheWindowOnTheUserInterfaceThread) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    WriteRules({Rule("PCBSize", 1)});
    // The counters are atomic because the lambda runs on whichever thread emits the signal.
    std::atomic<int> onUiThread{0};
    std::atomic<int> elsewhere{0};
    // A direct connection calls the lambda in the emitting thread, so currentThread tells where
    // the signal was sent. A queued one would run it on the window's own thread and hide a wrong
    // crossing.
    QObject::connect(
        w, &ZrAuditWidget::UpdatePCBSize, w,
        [&] { (QThread::currentThread() == qApp->thread() ? onUiThread : elsewhere)++; }, Qt::DirectConnection);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_GT(onUiThread.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
    ASSERT_EQ(View(w)->AuditState()->items.size(), 1u);
    auto* item = dynamic_cast<ZrAuditPCBSize*>(View(w)->AuditState()->items[0]);
    ASSERT_NE(item, nullptr);
    double minX, maxX, maxY, minY;
    ASSERT_EQ(w->GetPCBSize(minX, maxX, maxY, minY), 1);
    EXPECT_EQ(item->GetState(), 1);
    // The item must end up with the very box the window holds, so all four edges are compared and
    // not just the width and height.
    EXPECT_DOUBLE_EQ(item->box.minx, minX);
    EXPECT_DOUBLE_EQ(item->box.maxx, maxX);
    EXPECT_DOUBLE_EQ(item->box.miny, minY);
    EXPECT_DOUBLE_EQ(item->box.maxy, maxY);
}

}  // namespace
}  // namespace auditwin
