// The load progress dialog: the bar while importing and while a conversion
// runs, the "Loading" text, "Pause" and the close that only 100 accepts.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/boardview/tests/board_view_rig.h"

namespace {

// Drives the dialog's slots by hand in place of its timers, so each call is one tick and the
// results do not depend on elapsed time. Each test that uses the rig gets its own bridge,
// workspace and dialog. Counters written to the workspace reach the bar only at the next
// OnUpdateProgress. The tests that show the dialog finish through OnCloseProgressDlg, since a
// plain close is refused before the bar is at 100.
struct ProgressRig {
    ZrWinMsg bridge;
    ZrLoadFileProgress dialog;
    ProgressRig() {
        bridge.workspace = ZrWorkspace::Create();
        dialog.winMsg = &bridge;
    }
    // The body runs before the members are destroyed, so the workspace is released while the
    // bridge still exists. The dialog, declared last, is then destroyed before the bridge it
    // points to.
    ~ProgressRig() { bridge.workspace->Release(); }
    void Counters(int total, int done) {
        bridge.workspace->total = total;
        bridge.workspace->done = done;
    }
};

}  // namespace

// Division truncates, so 2 of 3 gives 66. After a conversion the import adds its share of the last
// 20 to 80: 2 of 4 gives 80 + 10 = 90. With a total of 0 the result is 0, or the current value
// once converted. Two billion times 100 does not fit a 32-bit int, so the last row needs a wider
// product.
TEST(LoadProgress, TheImportShareIsDoneTimesHundredOverTotalClamped) {
    const struct {
        int total, done;
        bool converted;
        int current, expected;
    } cases[] = {
        {3, 2, false, 0, 66},   {3, 3, false, 0, 100},  {150, 75, false, 0, 50}, {150, 1, false, 0, 0},
        {0, 5, false, 40, 0},   {4, 9, false, 0, 100},  {4, -1, false, 0, 0},    {4, 2, true, 80, 90},
        {4, 4, true, 80, 100},  {0, 0, true, 77, 77},   {2000000000, 2000000000, false, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.done << " " << c.converted);
        EXPECT_EQ(ZrLoadFileProgress::ImportValue(c.total, c.done, c.converted, c.current), c.expected);
    }
}

TEST(LoadProgress, ImportTicksFollowTheWorkspaceCounters) {
    ProgressRig r;
    r.dialog.OnShowProgressDlg();
    EXPECT_TRUE(r.dialog.ProgressTimer()->isActive());
    EXPECT_EQ(r.dialog.ProgressTimer()->interval(), 250);
    EXPECT_EQ(r.dialog.TextTimer()->interval(), 500);
    EXPECT_FALSE(r.dialog.PauseButton()->isEnabled());
    r.Counters(3, 2);
    r.dialog.OnUpdateProgress();
    EXPECT_EQ(r.dialog.ProgressBar()->value(), 66);
    r.dialog.OnCloseProgressDlg();
}

TEST(LoadProgress, AConversionCreepsToEightyAndSlowsDownOnTheWay) {
    ProgressRig r;
    r.dialog.OnShowProgressDlg();
    r.dialog.OnStartType(1);
    EXPECT_TRUE(r.dialog.PauseButton()->isEnabled());
    std::map<int, int> intervalAt;  // bar value -> interval after the tick
    for (int i = 0; i < 120; ++i) {
        r.dialog.OnUpdateProgress();
        // A value that lasts several ticks keeps the interval of its last one. A value the bar
        // skipped would read as 0 below and fail.
        intervalAt[r.dialog.ProgressBar()->value()] = r.dialog.ProgressTimer()->interval();
    }
    EXPECT_EQ(r.dialog.ProgressBar()->value(), 80);
    EXPECT_EQ(intervalAt[29], 250);
    EXPECT_EQ(intervalAt[31], 500);
    EXPECT_EQ(intervalAt[41], 1000);
    EXPECT_EQ(intervalAt[51], 1500);
    EXPECT_EQ(intervalAt[61], 2000);
    EXPECT_EQ(intervalAt[71], 2500);

    // The converted data's import fills the last fifth; the import phase
    // disables "Pause" and restarts the timers at their own pace.
    r.dialog.OnStartType(0);
    EXPECT_FALSE(r.dialog.PauseButton()->isEnabled());
    EXPECT_EQ(r.dialog.ProgressTimer()->interval(), 250);
    r.Counters(4, 2);
    r.dialog.OnUpdateProgress();
    EXPECT_EQ(r.dialog.ProgressBar()->value(), 90);
    r.dialog.OnCloseProgressDlg();
}

TEST(LoadProgress, AUserCloseIsIgnoredUntilTheLoadEnds) {
    ProgressRig r;
    QSignalSpy closed(&r.dialog, &ZrLoadFileProgress::BeClosed);
    r.dialog.OnShowProgressDlg();
    r.dialog.ProgressBar()->setValue(55);
    // QWidget::close returns false when the close event is ignored.
    EXPECT_FALSE(r.dialog.close());
    EXPECT_TRUE(r.dialog.isVisible());
    EXPECT_EQ(closed.count(), 0);
    r.dialog.OnCloseProgressDlg();
    EXPECT_FALSE(r.dialog.isVisible());
    EXPECT_EQ(r.dialog.ProgressBar()->value(), 100);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(r.dialog.ProgressTimer()->isActive());
    EXPECT_FALSE(r.dialog.TextTimer()->isActive());
}

TEST(LoadProgress, TheLoadingTextCyclesTwoToSixDots) {
    ProgressRig r;
    QStringList seen;
    // Five texts make a cycle, so the sixth tick shows the wrap back to two dots.
    for (int i = 0; i < 6; ++i) {
        r.dialog.OnUpdateUi();
        seen << r.dialog.Label()->text();
    }
    EXPECT_EQ(seen, (QStringList{"Loading..", "Loading...", "Loading....", "Loading.....", "Loading......", "Loading.."}));
}

TEST(LoadProgress, PauseIsDisabledOnceClicked) {
    ProgressRig r;
    r.dialog.OnShowProgressDlg();
    r.dialog.OnStartType(1);
    QTest::mouseClick(r.dialog.PauseButton(), Qt::LeftButton);
    EXPECT_FALSE(r.dialog.PauseButton()->isEnabled());
    r.dialog.OnCloseProgressDlg();
}
