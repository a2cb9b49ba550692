// The netlist comparison item: headless on a builder board with a
// hand-written IPC-D-356 netlist, under a fake audit window, its score by
// problem count and its audit-log line.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditIPCComparison.h"
#include "deskshell/audititems/tests/fake_audit_host.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"

namespace {

// Three copper islands on the top side: two lone pads and two pads joined
// by a track.
struct IpcBoard {
    // Member order matters: gtl's initializer calls board.AddLayer, so board has to be built
    // first, and context, which refers to the board's step, goes away before the board does.
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrAuditContext context;
    IpcBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        board.AddRoundPad(gtl, {5, 5}, 1.0);
        board.AddRoundPad(gtl, {15, 5}, 1.0);
        board.AddRoundPad(gtl, {5, 15}, 1.0);
        board.AddRoundPad(gtl, {15, 15}, 1.0);
        // The track runs from pad centre to pad centre, which turns four pads into three islands.
        // A netlist point X+005000Y+015000 stands for (5, 15) here, so NET2 and NET3 of
        // kOpenAndShort land on the two ends of this track.
        board.AddLine(gtl, {5, 15}, {15, 15}, 0.3);
        board.Finish();
        context.step = board.step();
    }
};

// NET1 spans the two lone pads (an open); NET2 and NET3 meet on the joined
// pads (a short).
const char* const kOpenAndShort =
    "C  One open and one short on three copper islands.\n"
    "P  JOB   NETCHECK\n"
    "P  UNITS CUST 1\n"
    "327NET1             R1    -1          A01X+005000Y+005000X1000Y1000\n"
    "327NET1             R1    -2          A01X+015000Y+005000X1000Y1000\n"
    "327NET2             R2    -1          A01X+005000Y+015000X1000Y1000\n"
    "327NET3             R2    -2          A01X+015000Y+015000X1000Y1000\n"
    "999\n";

// NET1 is scattered: its second record comes after NET2's. NET3's lone
// point lies over no copper, which makes it an open as in the window.
const char* const kScatteredAndFloating =
    "P  JOB   NETCHECK\n"
    "P  UNITS CUST 1\n"
    "327NET1             R1    -1          A01X+005000Y+015000X1000Y1000\n"
    "327NET2             R2    -1          A01X+005000Y+005000X1000Y1000\n"
    "327NET1             R1    -2          A01X+015000Y+015000X1000Y1000\n"
    "327NET3             R3    -1          A01X+010000Y+010000X1000Y1000\n"
    "999\n";

// A netlist of another board: none of its points lies on this board, nor
// would after any shift (their distance is no distance between pads here).
const char* const kOtherBoard =
    "P  JOB   OTHER\n"
    "P  UNITS CUST 1\n"
    "327NET1             R1    -1          A01X+305000Y+305000X1000Y1000\n"
    "327NET2             R1    -2          A01X+308700Y+322100X1000Y1000\n"
    "999\n";

// With no audit host set on the context, the item reads the netlist and compares it itself. The
// third case shows that state and counts are separate: both counts are 0, yet the state is 3 and
// the score stays 0.
TEST(IpcItem, HeadlessGradesAsTheWindowDoes) {
    const struct {
        const char* name;
        const char* netlist;
        int opens, shorts, state;
        const char* text;
        int score;
        // Expected second cell of the log line: the open count after a comparison, or the failure
        // text when the netlist did not fit the board.
        const char* firstLogCell;
    } cases[] = {
        {"an open and a short", kOpenAndShort, 1, 1, 2, "Off: 1 Short: 1", 3, "1"},
        {"scattered records, a net over no copper", kScatteredAndFloating, 1, 0, 2, "Off: 1 Short: 0", 3, "1"},
        {"a netlist of another board", kOtherBoard, 0, 0, 3, "IPC file could not be read", 0,
         "IPC file could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Board, context and folder are made anew for each case, so neither counts nor results can
        // carry over from the case before.
        IpcBoard b;
        TempDir dir;
        WriteAll(dir.Path("board.ipc"), c.netlist);
        LogFolder log;
        ZrAuditIPCComparison item(&b.context);
        // The item is given the folder, not the netlist, and has to find board.ipc in it.
        item.SetFilePath(QString::fromStdString(dir.path()));
        item.Run();
        EXPECT_EQ(item.openCount, c.opens);
        EXPECT_EQ(item.shortCount, c.shorts);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.resultValue.toString(), c.text);
        EXPECT_EQ(item.compareText, c.text);
        // The findings are reported through the counts and the text alone; no records are filed in
        // the context.
        EXPECT_TRUE(b.context.results.isEmpty());
        const std::vector<std::string> lines = ItemLogLines(item, log);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<std::string> cells = SplitCsv(lines[0]);
        // The line keeps its four cells in the failure case too, although the second then holds
        // text in place of a number.
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[1], c.firstLogCell);
    }
}

TEST(IpcItem, NoNetlistIsNormalWithoutAnalysis) {
    TempDir dir;
    WriteAll(dir.Path("board.gbr"), "");
    // One host serves both passes, so its call list adds up over the loop. The single entry
    // expected at the end shows that the pass without a window never asks the host and that the
    // windowed pass stops once the folder holds no netlist, before the dialog is touched.
    FakeAuditHost host;
    host.gerberPath = QString::fromStdString(dir.path());
    for (const bool window : {false, true}) {
        IpcBoard b;
        if (window) b.context.setAuditHost(&host);
        ZrAuditIPCComparison item(&b.context);
        item.SetFilePath(QString::fromStdString(dir.path()));
        item.Run();
        EXPECT_EQ(item.state, 1);
        // The two texts differ on purpose here: resultValue reads as a pass, while compareText
        // tells that nothing was compared.
        EXPECT_EQ(item.resultValue.toString(), "Normal");
        EXPECT_EQ(item.compareText, "No analysis");
        EXPECT_EQ(item.GetScore(), 0);
    }
    // The window's Gerber path is the folder searched, not the input path.
    EXPECT_EQ(host.calls, QStringList{"GetGerberFilePath"});
}

TEST(IpcItem, InterruptBeforeTheComparisonLeavesStateZero) {
    IpcBoard b;
    TempDir dir;
    WriteAll(dir.Path("board.ipc"), kOpenAndShort);
    ZrAuditIPCComparison item(&b.context);
    item.SetFilePath(QString::fromStdString(dir.path()));
    // The interrupt flag is static, so it outlives the item and must be cleared after Run, or
    // later tests in this program would start interrupted. The netlist would give one open and one
    // short, so zero counts show that the comparison was not reached.
    ZrWorkspace::setInterrupt(true);
    item.Run();
    ZrWorkspace::setInterrupt(false);
    EXPECT_EQ(item.state, 0);
    EXPECT_EQ(item.openCount, 0);
    EXPECT_EQ(item.GetScore(), 0);
}

// Under a window the numbers come from the dialog, not from the item's own comparison: the file on
// disk has one open and one short, but the expected counts are those set on the host. A selection
// of -1 ends the run with "No IPC" and score 0, even though the host holds 5 and 5.
TEST(IpcItem, UnderTheWindowTheDialogCompares) {
    const struct {
        int select;
        int opens;
        int shorts;
        int state;
        const char* text;
        int score;
        int sols;
    } cases[] = {
        {-1, 5, 5, 1, "No IPC", 0, 0},
        {0, 2, 0, 2, "Off: 2 Short: 0", 3, 1},
        {0, 0, 0, 1, "Normal", 0, 1},
        {1, 6, 5, 2, "Off: 6 Short: 5", 10, 1},
    };
    TempDir dir;
    // The netlist has to exist, because without one the run ends after GetGerberFilePath. No input
    // path is set below, so the file can only be found through the host's folder.
    WriteAll(dir.Path("board.ipc"), kOpenAndShort);
    for (const auto& c : cases) {
        FakeAuditHost host;
        host.gerberPath = QString::fromStdString(dir.path());
        host.selectResult = c.select;
        host.opens = c.opens;
        host.shorts = c.shorts;
        // For 0 and 0 this gives "Off: 0 Short: 0", but the item is expected to say "Normal", so
        // the host's text is not taken over when there are no problems.
        host.countText = QStringLiteral("Off: %1 Short: %2").arg(c.opens).arg(c.shorts);
        IpcBoard b;
        b.context.setAuditHost(&host);
        ZrAuditIPCComparison item(&b.context);
        item.SetKey("IPCComparison");
        item.Run();
        std::unique_ptr<ZrAnalysisItemSol> owned(host.lastSol);  // the dialog would own it
        EXPECT_EQ(item.state, c.state) << c.text;
        EXPECT_EQ(item.resultValue.toString(), c.text);
        EXPECT_EQ(item.compareText, c.text);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(host.solsHanded, c.sols);
        // The order is checked as well: an earlier comparison is closed before a path is selected,
        // and the result is handed over after comparing.
        QStringList expected{"GetGerberFilePath", "CloseIpcComparison", "SelectIpcPath"};
        if (c.select != -1)
            expected << "CompareIpc"
                     << "SetIpcItemSol";
        EXPECT_EQ(host.calls, expected);
        // With selection -1 no sol is handed over, so there is nothing further to check.
        if (!owned) continue;
        EXPECT_EQ(owned->name, item.GetName());
        EXPECT_EQ(owned->state, c.state);
        EXPECT_EQ(owned->result.toString(), c.text);
        EXPECT_FALSE(owned->isLength);
        EXPECT_EQ(owned->description, "IPC off/short");
        EXPECT_EQ(owned->key, "IPCComparison");
        EXPECT_TRUE(owned->editable);
    }
}

// The table brackets the steps: 1 to 9 problems score 3, 10 scores 4, and 11 or more score 10.
// Opens and shorts count together, so the 6 and 5 of the dialog test make 11 and score 10.
TEST(IpcItem, ScoreByProblemCount) {
    const struct {
        int problems;
        int score;
    } cases[] = {{0, 0}, {1, 3}, {5, 3}, {6, 3}, {9, 3}, {10, 4}, {11, 10}, {200, 10}};
    for (const auto& c : cases) EXPECT_EQ(ZrAuditIPCComparison::ProblemScore(c.problems), c.score) << c.problems;
}

TEST(IpcItem, LogsCountsWithoutHeader) {
    LogFolder log;
    ZrAuditContext context;
    ZrAuditIPCComparison item(&context);
    // The counts are set without a run, since the log line is built from these fields. They differ
    // so that swapped columns would show.
    item.openCount = 4;
    item.shortCount = 1;
    // This result is dropped because the second call reads the whole file again and returns both
    // lines.
    ItemLogLines(item, log);
    const std::vector<std::string> lines = ItemLogLines(item, log);
    ASSERT_EQ(lines.size(), 2u);  // a record line per run, no header
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = SplitCsv(line);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[0], "/jobs/board");
        EXPECT_EQ(cells[1], "4");
        EXPECT_EQ(cells[2], "1");
    }
}

}  // namespace
