/*
 * Works a result navigator dialog by mouse, as a user would, and checks what it does against a log
 * of the signals it sends. Fill adds the rows, shows the dialog and only then connects the
 * signals, so nothing sent while filling or showing is logged. Tests that act several times clear
 * the log just before the step under test. They then compare either the whole log, where the order
 * counts, or LastReport, which passes over updateLp and closeEventSignals.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

#include "deskshell/boardview/ZrResultDlg.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

// A navigator with `rows` rows "finding 0", "finding 1", ... shown on the
// screen, and the log of every signal it sends, in order ("updateLp",
// "showSmtNum 4", ...).
class Navigator : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves only Fill when the window is not exposed in time; the test body then runs
    // on with no signal connected.
    void Fill(int rows, int kind = 0)
    {
        dialog.listKind = kind;
        for (int i = 0; i < rows; ++i) dialog.AddListItem(QStringLiteral("finding %1").arg(i));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
        connect("updateLp", &ZrResultDlg::updateLp);
        connectRow("showEntys", &ZrResultDlg::showEntys);
        connectRow("showSmtNum", &ZrResultDlg::showSmtNum);
        connectRow("showSolder", &ZrResultDlg::showSolder);
        connect("closeEventSignals", &ZrResultDlg::closeEventSignals);
    }
    void connect(const std::string& name, void (ZrResultDlg::*signal)())
    {
        // The lambda holds its own copy of name, because the reference parameter is gone by the
        // time a signal arrives.
        QObject::connect(&dialog, signal, [this, name]() { log.push_back(name); });
    }
    void connectRow(const std::string& name, void (ZrResultDlg::*signal)(int))
    {
        QObject::connect(&dialog, signal, [this, name](int row) { log.push_back(name + " " + std::to_string(row)); });
    }
    // The rows now selected.
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (QListWidgetItem* item : dialog.listWidget->selectedItems()) rows.push_back(dialog.listWidget->row(item));
        return rows;
    }
    void Click(int row)
    {
        QListWidget* list = dialog.listWidget;
        // visualItemRect answers in viewport coordinates, so the click must go to the viewport and
        // not to the list. The row must exist and be in view, since nothing scrolls to it.
        const QRect area = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }
    // The last row signal of the log, or "" when none was sent.
    std::string LastReport() const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (*it != "updateLp" && *it != "closeEventSignals") return *it;
        return "";
    }

    ZrResultDlg dialog;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(Navigator, FormTextsAndKindAfterConstruction)
{
    EXPECT_EQ(dialog.listKind, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZrResultDlg"));
    EXPECT_EQ(dialog.btn_first->text(), QStringLiteral("first"));
    EXPECT_EQ(dialog.btn_pre->text(), QStringLiteral("<<"));
    EXPECT_EQ(dialog.btn_next->text(), QStringLiteral(">>"));
    EXPECT_EQ(dialog.btn_last->text(), QStringLiteral("last"));
    EXPECT_EQ(dialog.pushButton->text(), QStringLiteral("Close"));
}

TEST_F(Navigator, EmptyListButtonsDoNothing)
{
    Fill(0);
    for (QPushButton* button : {dialog.btn_first, dialog.btn_pre, dialog.btn_next, dialog.btn_last})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dialog.listWidget->currentRow(), -1);
}

TEST_F(Navigator, ButtonsStepWithoutWrapping)
{
    // From a selected row (-1: none), one button press: the row selected
    // afterwards and the row reported (-1: nothing reported).
    const struct {
        int from;
        const char* button;
        int selected;
        int reported;
    } cases[] = {
        {-1, "next", 0, 0},  {-1, "pre", 4, 4},  {-1, "first", 0, 0}, {-1, "last", 4, 4},
        {2, "next", 3, 3},   {2, "pre", 1, 1},   {2, "first", 0, 0},  {2, "last", 4, 4},
        {4, "next", 4, -1},  {0, "pre", 0, -1},  {3, "next", 4, 4},   {1, "pre", 0, 0},
    };
    // Five rows make row 4 the end of the list, which the table above relies on.
    Fill(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
        // clearSelection keeps the current row of the previous case. The second case thus starts
        // with row 0 current but nothing selected, and "pre" must still go to row 4: a step starts
        // from the selection, not from the current row.
        dialog.listWidget->clearSelection();
        if (c.from >= 0) dialog.listWidget->setCurrentRow(c.from, QItemSelectionModel::ClearAndSelect);
        // Cleared after the start row is set, as selecting that row may itself be reported.
        log.clear();
        QPushButton* button = std::string(c.button) == "next" ? dialog.btn_next
                              : std::string(c.button) == "pre" ? dialog.btn_pre
                              : std::string(c.button) == "first" ? dialog.btn_first
                                                                 : dialog.btn_last;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Selected(), std::vector<int>{c.selected});
        EXPECT_EQ(dialog.listWidget->currentRow(), c.selected);
        if (c.reported < 0) {
            // At either end a press sends nothing at all, not even updateLp: "next" from row 4
            // leaves row 4 selected and the log empty.
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(LastReport(), "showEntys " + std::to_string(c.reported));
            // Every report follows its updateLp.
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[log.size() - 2], "updateLp");
        }
    }
}

TEST_F(Navigator, ClickReportsBySelectionChangeAndByTheClick)
{
    Fill(6, 1);
    Click(4);
    EXPECT_EQ(log, (std::vector<std::string>{"updateLp", "showSmtNum 4", "updateLp", "showSmtNum 4"}));

    // A click on the row already selected changes no selection.
    log.clear();
    Click(4);
    EXPECT_EQ(log, (std::vector<std::string>{"updateLp", "showSmtNum 4"}));
}

TEST_F(Navigator, KindChoosesTheRowSignal)
{
    const struct {
        int kind;
        const char* signal;
    } cases[] = {{0, "showEntys"}, {1, "showSmtNum"}, {2, "showSolder"}, {7, "showSolder"}, {-1, "showSolder"}};
    Fill(3);
    for (const auto& c : cases) {
        // Set after Fill, with the rows already there: the kind counts when a row is reported, not
        // when it is added. Kinds 7 and -1 show that values outside 0 to 2 go the way of 2.
        dialog.listKind = c.kind;
        // Row 2 is still selected from the previous case; without this the press on "last" would
        // change no selection.
        dialog.listWidget->clearSelection();
        log.clear();
        QTest::mouseClick(dialog.btn_last, Qt::LeftButton);
        EXPECT_EQ(LastReport(), std::string(c.signal) + " 2") << c.kind;
    }
}

TEST_F(Navigator, ClearListAndRefill)
{
    Fill(3);
    dialog.ClearList();
    EXPECT_EQ(dialog.listWidget->count(), 0);
    log.clear();
    QTest::mouseClick(dialog.btn_next, Qt::LeftButton);
    EXPECT_TRUE(log.empty());
    dialog.AddListItem(QStringLiteral("only"));
    // With nothing selected "pre" goes to the last row, which in a list of one is row 0. The
    // signals connected by Fill outlast ClearList.
    QTest::mouseClick(dialog.btn_pre, Qt::LeftButton);
    EXPECT_EQ(LastReport(), "showEntys 0");
    EXPECT_EQ(dialog.listWidget->item(0)->text(), QStringLiteral("only"));
}

TEST_F(Navigator, CloseButtonAndFrameCloseReportTheClosing)
{
    Fill(2);
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Comparing the whole log shows that the button reports the closing once and sends no row
    // signal with it.
    EXPECT_EQ(log, std::vector<std::string>{"closeEventSignals"});

    dialog.show();
    log.clear();
    dialog.close();
    EXPECT_EQ(log, std::vector<std::string>{"closeEventSignals"});
}
