// The analysis thread with fake items on an imported board: the order of
// its signals as the main thread receives them, the summaries, stopping,
// the interrupt flag, a second run and a workspace without a job.
#include <gtest/gtest.h>

#include <QMetaType>
#include <random>

#include "deskshell/auditwindow/tests/analysis_fixture.h"

using analysisfix::FakeItem;
using analysisfix::ItemLines;
using analysisfix::Recorder;
using analysisfix::RunToEnd;

namespace {

// A thread over a board workspace with items owned by the fixture.
class AnalysisThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is process-wide, so one left set would keep the thread from running any item.
        ZrWorkspace::setInterrupt(false);
        ASSERT_NE(board.workspace->GetCurJob(), nullptr);
        thread.SetWorkspace(board.workspace);
    }
    void TearDown() override { ZrWorkspace::setInterrupt(false); }

    FakeItem* Add(const QString& category, const QString& name, const QString& key, int state, int score,
                  int runMs = 0) {
        // Each item has its own allocation, so the pointer returned here stays valid while later
        // calls grow the vector.
        items.push_back(std::make_unique<FakeItem>(&context, category, name, key, state, score, runMs));
        return items.back().get();
    }
    void Hand() {
        std::vector<ZrAuditItem*> list;
        // The thread gets plain pointers and the fixture keeps ownership. Call this after the last
        // Add(), since items added later are not in the list handed over.
        for (auto& item : items) list.push_back(item.get());
        thread.SetItems(list);
    }

    analysisfix::BoardWorkspace board;
    ZrAuditContext context;
    std::vector<std::unique_ptr<FakeItem>> items;
    ZrAnalysisThread thread;
    // Declared after the thread because its constructor connects to it. Destruction runs in
    // reverse, so the thread goes before the items and the workspace it was given.
    Recorder recorder{&thread};
};

TEST_F(AnalysisThreadTest, ReportsEveryItemInOrderWithOneEntryPerCategoryChange) {
    Add("Signal Check", "Min Track", "MinLineWidth", 3, 20);
    Add("Signal Check", "Min Spacing", "MinLineSpace", 1, 0);
    Add("Drill Check", "Hole Size", "Aperture", 2, 5);
    // A category that comes back is announced again.
    Add("Signal Check", "Grid Hatch", "GridSearch", 1, 0);
    Hand();
    RunToEnd(thread);

    QStringList expected{"StopState(false)", "Pretreatment", "AddEntry(Signal Check)"};
    // The last two numbers are the progress, from item 1 of 4 to item 4 of 4. The score reported
    // is each item's own, 20, 0, 5 and 0, and is not summed up.
    expected << ItemLines("Min Track", "MinLineWidth", 3, 20, true, 1, 4)
             << ItemLines("Min Spacing", "MinLineSpace", 1, 0, true, 2, 4) << "AddEntry(Drill Check)"
             << ItemLines("Hole Size", "Aperture", 2, 5, true, 3, 4) << "AddEntry(Signal Check)"
             << ItemLines("Grid Hatch", "GridSearch", 1, 0, true, 4, 4) << "StopState(true)";
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_TRUE(recorder.mainThreadOnly);
    // The stop request also reads true after a run that reached its end, so it cannot tell a
    // stopped run from a complete one.
    EXPECT_TRUE(thread.IsStopRequested());
    ASSERT_EQ(thread.Results().size(), 4);
    EXPECT_EQ(thread.Results()[2].key, "Aperture");
    EXPECT_EQ(thread.Results()[2].state, 2);
}

TEST_F(AnalysisThreadTest, SummaryCrossesThreadsWithEveryField) {
    // The summary travels in a queued signal, and Qt can store such an argument only if its type
    // is registered.
    EXPECT_NE(QMetaType::type("ZrAnalysisItemSol"), QMetaType::UnknownType);
    Add("Signal Check", "Min Track", "MinLineWidth", 2, 5);
    Hand();
    RunToEnd(thread);
    ASSERT_EQ(recorder.sols.size(), 1);
    const ZrAnalysisItemSol& sol = recorder.sols[0];
    EXPECT_EQ(sol.name, "Min Track");
    EXPECT_EQ(sol.state, 2);
    EXPECT_EQ(sol.result.toString(), "Min Track found");
    EXPECT_EQ(sol.valuePrefix, ">");
    EXPECT_FLOAT_EQ(sol.value, 0.25f);
    EXPECT_TRUE(sol.isLength);
    EXPECT_EQ(sol.description, "Min Track description");
    EXPECT_TRUE(sol.editable);
    EXPECT_EQ(sol.inputPattern, "^([0-9.]+)(mil|mm)");
    EXPECT_EQ(sol.inputHint, "Input example: 8mil Or 0.2mm");
    EXPECT_EQ(sol.key, "MinLineWidth");
}

TEST_F(AnalysisThreadTest, BoardSizeItemGivesNoSummary) {
    // The key PCBSize makes the difference: the item still runs and counts as 1 of 2 in the
    // progress, but adds neither an ItemSolAdd line nor an entry in Results().
    Add("Other Check", "Dimensions", "PCBSize", 1, 0);
    Add("Other Check", "Test Points", "TestPoint", 1, 0);
    Hand();
    RunToEnd(thread);
    QStringList expected{"StopState(false)", "Pretreatment", "AddEntry(Other Check)"};
    expected << ItemLines("Dimensions", "PCBSize", 1, 0, false, 1, 2)
             << ItemLines("Test Points", "TestPoint", 1, 0, true, 2, 2) << "StopState(true)";
    EXPECT_EQ(recorder.lines, expected);
    ASSERT_EQ(thread.Results().size(), 1);
    EXPECT_EQ(thread.Results()[0].key, "TestPoint");
}

TEST_F(AnalysisThreadTest, EmptyListPreparesAndEndsWithoutProgress) {
    Hand();
    RunToEnd(thread);
    // Preparation happens even with nothing to run, but no ProgressRate follows, so a receiver has
    // to take the end from StopState(true).
    EXPECT_EQ(recorder.lines, (QStringList{"StopState(false)", "Pretreatment", "StopState(true)"}));
    EXPECT_TRUE(thread.Results().isEmpty());
}

TEST_F(AnalysisThreadTest, InterruptFlagBeforeTheLoopRunsNoItemAndStaysSet) {
    FakeItem* item = Add("Signal Check", "Min Track", "MinLineWidth", 1, 0);
    Hand();
    ZrWorkspace::setInterrupt(true);
    RunToEnd(thread);
    EXPECT_EQ(recorder.lines, (QStringList{"StopState(false)", "Pretreatment", "StopState(true)"}));
    EXPECT_EQ(item->runs.load(), 0);
    // A flag already set before the first item is left as it was, whereas one raised while an item
    // runs is cleared.
    EXPECT_TRUE(ZrWorkspace::getInterrupt());
}

TEST_F(AnalysisThreadTest, StopDuringAnItemReportsItAndEndsBeforeTheNext) {
    FakeItem* first = Add("Signal Check", "Min Track", "MinLineWidth", 3, 10, 60000);
    FakeItem* second = Add("Signal Check", "Min Spacing", "MinLineSpace", 1, 0);
    Hand();
    // The loop below waits for the counter that Run() raises first, so the stop lands inside the
    // item. With 60000 ms to run, the item can end early only by being interrupted.
    thread.start();
    while (first->runs.load() == 0) QThread::msleep(1);
    thread.SetStop(true);
    thread.wait();
    // The main thread was blocked in wait(), so the signals are still queued; this hands them to
    // the recorder before the checks.
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(first->interrupted.load());
    EXPECT_EQ(second->runs.load(), 0);
    // The stopped item reports state 1 (interrupted), not 0 (not analysed),
    // and keeps it for the panels that ask it later.
    QStringList expected{"StopState(false)", "Pretreatment", "AddEntry(Signal Check)", "AddItem(Min Track)",
                         "ItemStateChange(0,:/icon/img/MinLineWidth0.gif)", "scoreChanged(10)",
                         "ItemStateChange(1,:/icon/img/MinLineWidth1.png)", "ItemSolAdd(Min Track)",
                         "ProgressRate(1,2)", "StopState(true)"};
    EXPECT_EQ(recorder.lines, expected);
    ASSERT_EQ(recorder.sols.size(), 1);
    EXPECT_EQ(recorder.sols[0].state, 1);
    EXPECT_EQ(first->GetState(), 1);
}

TEST_F(AnalysisThreadTest, FlagRaisedDuringAnItemIsClearedAndTheItemsStateShown) {
    // This item has no run time: it raises the flag itself and still finishes with state 3, which
    // must not be replaced by the 1 of a stopped item.
    Add("Signal Check", "Min Track", "MinLineWidth", 3, 0)->raiseFlag = true;
    FakeItem* next = Add("Signal Check", "Min Spacing", "MinLineSpace", 1, 0);
    Hand();
    RunToEnd(thread);
    ASSERT_EQ(recorder.sols.size(), 2);
    EXPECT_EQ(recorder.sols[0].state, 3);
    EXPECT_TRUE(recorder.lines.contains("ItemStateChange(3,:/icon/img/MinLineWidth3.png)"));
    EXPECT_EQ(next->runs.load(), 1);
    EXPECT_FALSE(ZrWorkspace::getInterrupt());
}

TEST_F(AnalysisThreadTest, StopDuringTheLastItemEndsAsANormalEnd) {
    Add("Signal Check", "Min Track", "MinLineWidth", 1, 0);
    FakeItem* last = Add("Drill Check", "Hole Size", "Aperture", 2, 0, 60000);
    Hand();
    thread.start();
    while (last->runs.load() == 0) QThread::msleep(1);
    thread.SetStop(true);
    thread.wait();
    QCoreApplication::sendPostedEvents();
    ASSERT_GE(recorder.lines.size(), 2);
    // The first item ends by itself and the second is stopped, yet both count: progress reaches 2
    // of 2 and Results() holds two entries.
    EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "ProgressRate(2,2)");
    EXPECT_EQ(recorder.lines.back(), "StopState(true)");
    EXPECT_EQ(thread.Results().size(), 2);
}

TEST_F(AnalysisThreadTest, SecondRunStartsAfreshAndAnnouncesTheFirstCategoryAgain) {
    Add("Signal Check", "Min Track", "MinLineWidth", 1, 0);
    Hand();
    RunToEnd(thread);
    recorder.Clear();
    // The items are not handed over again, as the thread keeps its list between runs. Results()
    // begins anew, so one item leaves 1 entry and not 2.
    RunToEnd(thread);
    QStringList expected{"StopState(false)", "Pretreatment", "AddEntry(Signal Check)"};
    expected << ItemLines("Min Track", "MinLineWidth", 1, 0, true, 1, 1) << "StopState(true)";
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(thread.Results().size(), 1);
}

TEST(AnalysisThreadNoJob, EndsAtOnceWithoutAJob) {
    ZrWorkspace* empty = ZrWorkspace::Create();
    ZrAuditContext context;
    FakeItem item(&context, "Signal Check", "Min Track", "MinLineWidth", 1, 0);
    ZrAnalysisThread thread;
    Recorder recorder(&thread);
    thread.SetWorkspace(empty);
    thread.SetItems({&item});
    RunToEnd(thread);
    // Without a job the Pretreatment signal is missing too, unlike the run that has a job but an
    // empty item list.
    EXPECT_EQ(recorder.lines, (QStringList{"StopState(false)", "StopState(true)"}));
    EXPECT_EQ(item.runs.load(), 0);
    // Without any workspace too.
    thread.SetWorkspace(nullptr);
    recorder.Clear();
    RunToEnd(thread);
    EXPECT_EQ(recorder.lines, (QStringList{"StopState(false)", "StopState(true)"}));
    empty->Release();
}

// Starts and stops the thread many times at random points, as a user
// pausing and restarting does; every run ends with StopState(true) and
// never reports more items than it has.
TEST_F(AnalysisThreadTest, StartsAndStopsAtRandomPoints) {
    // Six items of 2 ms take at least 12 ms, and the pause below is drawn from 0 to 15 ms, so a
    // stop can fall before, inside or after the items' work.
    for (int i = 0; i < 6; ++i) Add(i % 2 ? "Drill Check" : "Signal Check", QString("Item %1").arg(i), "TestPoint", 1, 1, 2);
    Hand();
    std::mt19937 random(81);
    std::uniform_int_distribution<int> pause(0, 15000);
    for (int run = 0; run < 200; ++run) {
        recorder.Clear();
        ZrWorkspace::setInterrupt(false);
        // Run() never resets this mark, so an item stopped in one round would give up at once in
        // the next.
        for (auto& item : items) item->interrupted.store(false);
        thread.start();
        QThread::usleep(static_cast<unsigned long>(pause(random)));
        thread.SetStop(true);
        ZrWorkspace::setInterrupt(true);
        thread.wait();
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(recorder.lines.isEmpty());
        EXPECT_EQ(recorder.lines.front(), "StopState(false)");
        EXPECT_EQ(recorder.lines.back(), "StopState(true)");
        EXPECT_LE(recorder.sols.size(), 6);
        // Results() is read after wait(), when the thread has finished. No item here has the key
        // PCBSize, so each one reported has both a signal and an entry.
        EXPECT_EQ(thread.Results().size(), recorder.sols.size());
    }
}

}  // namespace
