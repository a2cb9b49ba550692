// The file comparison dialog over a document window offscreen: the
// hand-made board (three pads and a track with its outline) compared with
// an identical copy and with a copy whose third pad moved by 1 mm.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "deskshell/tools/tests/dialog_rig.h"
#include "deskshell/tools/tests/held_lock.h"

namespace {

using tools_fixture::ArrivalCount;
using tools_fixture::DataDir;
using tools_fixture::ToolDocument;

// Builds the path list in the form OpenFiles and AppendAnotherJob take: one string with a line
// feed after each path, the last included. Two files per folder give two layers, so a board with
// one copy appended lists two pairs. A nested folder such as "compare/moved" works because it is
// simply joined to the data directory.
std::wstring Files(const std::string& folder) {
    std::wstring paths;
    for (const char* name : {"board.gko", "board.gtl"})
        paths += QString::fromStdString((DataDir() / folder / name).string()).toStdWString() + L"\n";
    return paths;
}

// The board opened in a document window with the dialog over it; the copy
// in `copyFolder` appended unless it is empty.
struct CompareRig {
    // The bridge has to be set before the first updateCompareLayers, since the dialog reaches the
    // job through it. With a copy, Append has already listed the pairs and the second listing
    // changes nothing; with an empty name this is the one listing made, and it finds no pair.
    explicit CompareRig(const std::string& copyFolder) {
        doc.OpenFiles(Files("compare"), QString::fromStdString((DataDir() / "compare").string()));
        dialog.winMsg = doc.bridge;
        if (!copyFolder.empty()) Append(copyFolder);
        dialog.updateCompareLayers();
        dialog.show();
    }
    // As the audit window does when an append has finished.
    void Append(const std::string& copyFolder) {
        // The layers must be in the job before the list is rebuilt, and old results are cleared
        // between the two steps, because they describe the job as it was before the append.
        doc.ws()->AppendAnotherJob(Files(copyFolder), true);
        dialog.clearResult();
        dialog.updateCompareLayers();
    }
    // Clicks Compare and waits for the outcome.
    void Compare() {
        // The counter is connected before the click, so an outcome that comes quickly is still
        // counted. wait() looks for one more arrival than it has seen, so an emission already
        // handled would make it run into the timeout; hence count() is asked first.
        ArrivalCount ended(&dialog, &ZrCompareFileDialog::updateResultSignal);
        QTest::mouseClick(dialog.pushButton_compare, Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
        // Handles what is still queued, so that the callers read the table, label and buttons in
        // their final state.
        QCoreApplication::processEvents();
    }
    // A missing item reads as an empty string, so tests of an empty cell hold both for a cell
    // without text and for one that was not filled.
    QString Cell(int row, int column) const {
        QTableWidgetItem* item = dialog.tableWidget->item(row, column);
        return item ? item->text() : QString();
    }
    // The button sits in the fourth column as a cell widget, not as an item. The result is null
    // when the row has no widget there, which is how the tests tell a listed pair from a compared
    // one.
    QPushButton* Check(int row) const { return qobject_cast<QPushButton*>(dialog.tableWidget->cellWidget(row, 3)); }

    // Members are destroyed in reverse order, so the dialog goes before the document whose bridge
    // it uses. The false keeps the document from opening its default board, leaving the
    // constructor to open the one to compare.
    ToolDocument doc{false};
    ZrCompareFileDialog dialog;
    ModalBoxAnswerer boxes;
};

TEST(CompareFileDialog, ListsThePairsOfTheAppendedLayers) {
    CompareRig rig("compare/moved");
    ASSERT_EQ(rig.dialog.tableWidget->rowCount(), 2);
    EXPECT_EQ(rig.dialog.tableWidget->columnCount(), 4);
    QStringList pairs;
    // Both names of a row are joined before the search, so a right name beside a wrong partner
    // does not pass. The order of the rows is left open.
    for (int row = 0; row < 2; ++row) pairs << rig.Cell(row, 0) + QLatin1Char('|') + rig.Cell(row, 1);
    EXPECT_TRUE(pairs.contains(QStringLiteral("Top Layer|Top Layer_1"))) << pairs.join(QLatin1Char(' ')).toStdString();
    // Before a comparison a row has no state and no button.
    EXPECT_TRUE(rig.Cell(0, 2).isEmpty());
    EXPECT_EQ(rig.Check(0), nullptr);
    EXPECT_EQ(rig.dialog.tableWidget->horizontalHeaderItem(0)->text(), QStringLiteral("Orginal File"));
    rig.dialog.setCompareFilePath(QStringLiteral("/boards/moved"));
    EXPECT_EQ(rig.dialog.lineEdit->text(), QStringLiteral("/boards/moved"));
    rig.dialog.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrCompareFileDialog_pairs.png"));
}

TEST(CompareFileDialog, WithoutAppendedLayersThereIsNothingToCompare) {
    CompareRig rig("");
    EXPECT_EQ(rig.dialog.tableWidget->rowCount(), 0);
    ArrivalCount ended(&rig.dialog, &ZrCompareFileDialog::updateResultSignal);
    QTest::mouseClick(rig.dialog.pushButton_compare, Qt::LeftButton);
    // The click is answered at once: no worker is started when no layer was appended, so there is
    // no outcome to wait for.
    EXPECT_FALSE(rig.dialog.Busy());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(rig.dialog.state_label->text(), QStringLiteral("Nothing to compare"));
    ASSERT_EQ(rig.boxes.texts.size(), 1);
    EXPECT_TRUE(rig.boxes.texts[0].startsWith(QStringLiteral("There is nothing to compare")));
    // No difference was found here either, but "all equal" is reserved for a comparison that has
    // really run.
    EXPECT_FALSE(rig.dialog.AllEqual());
}

TEST(CompareFileDialog, AnIdenticalCopyIsNormal) {
    // The board's own folder is appended to itself, so both pairs match exactly.
    CompareRig rig("compare");
    rig.Compare();
    EXPECT_EQ(rig.boxes.texts, QStringList{QStringLiteral("File comparison is normal")});
    EXPECT_EQ(rig.dialog.state_label->text(), QStringLiteral("Comparing Finish File comparison is normal"));
    EXPECT_TRUE(rig.dialog.AllEqual());
    // The table held two pairs before the run. Afterwards it lists differing pairs, and here there
    // are none.
    EXPECT_EQ(rig.dialog.tableWidget->rowCount(), 0);
    EXPECT_TRUE(rig.dialog.pushButton_compare->isEnabled());
}

TEST(CompareFileDialog, AMovedPadGivesOneDifferentRowAndCheckShowsItsBoxes) {
    CompareRig rig("compare/moved");
    // The spy starts before the comparison, so the count checked near the end covers emissions
    // from the comparison as well as from the click on "check".
    QSignalSpy layerPanel(rig.doc.bridge, &ZrWinMsg::UpdateLP);
    rig.Compare();
    // A message box appears for an all-equal outcome; with differences the table itself is the
    // answer.
    EXPECT_TRUE(rig.boxes.texts.isEmpty());
    EXPECT_EQ(rig.dialog.state_label->text(), QStringLiteral("Comparing Finish"));
    // The outlines are the same in both folders, so their pair drops out and the top copper
    // remains.
    ASSERT_EQ(rig.dialog.tableWidget->rowCount(), 1);
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("Top Layer"));
    EXPECT_EQ(rig.Cell(0, 1), QStringLiteral("Top Layer_1"));
    EXPECT_EQ(rig.Cell(0, 2), QStringLiteral("different"));
    QPushButton* check = rig.Check(0);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("check"));
    EXPECT_TRUE(check->styleSheet().contains(QStringLiteral("red")));
    rig.dialog.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrCompareFileDialog_different.png"));

    std::size_t boxes = 0;
    const BoundBox* first = nullptr;
    for (const auto& record : rig.dialog.Results()) {
        EXPECT_EQ(record.pLayer, rig.doc.Layer(L"Top Layer"));
        // Takes the address of a box inside the dialog's own records, so it may be used only while
        // those records stand. The last use comes before the dialog is closed.
        if (!first && !record.boxes.empty()) first = &record.boxes.front();
        boxes += record.boxes.size();
    }
    ASSERT_NE(first, nullptr);
    // The differences lie where the pad was and where it went.
    EXPECT_GT(first->maxx, 14.0);
    // Together the two limits ask for an overlap with the range 14 to 17, not for exact edges: a
    // box from 15 to 16 passes, one from 2 to 3 fails because 3 is not above 14.
    EXPECT_LT(first->minx, 17.0);

    QTest::mouseClick(check, Qt::LeftButton);
    QCoreApplication::processEvents();
    std::vector<ZrGeo*> drawn;
    rig.doc.ws()->GetSpirit()->GetGeoShps(drawn);
    // Each difference box is drawn as four line segments, one for each side, so two boxes would
    // give eight shapes.
    ASSERT_EQ(drawn.size(), 4 * boxes);
    for (ZrGeo* geo : drawn) {
        auto* seg = dynamic_cast<ZrGeoSeg*>(geo);
        ASSERT_NE(seg, nullptr);
        EXPECT_DOUBLE_EQ(seg->GetHalfWidth() * 2, 0.0127);
    }
    // Centred on the first box, and it stays centred (no zoom to the board).
    const AcGePoint2d centre = rig.doc.ws()->GetActiveContext()->GetViewMatrix().Center();
    EXPECT_NEAR(centre.x, first->Center().x, 1e-6);
    EXPECT_NEAR(centre.y, first->Center().y, 1e-6);
    for (ZrLayerref* ref : rig.doc.step()->GetAllLayerref()) {
        const std::wstring name = ref->GetLayer()->GetName();
        // "check" leaves just the two compared layers visible. The outline layers must be hidden,
        // and so must anything else in the step.
        EXPECT_EQ(ref->IsShow(), name == L"Top Layer" || name == L"Top Layer_1")
            << QString::fromStdWString(name).toStdString();
    }
    EXPECT_GE(layerPanel.count(), 1);

    // Closing the dialog takes the boxes away.
    rig.dialog.close();
    // The vector still holds the segments from before, so the check below also relies on
    // GetGeoShps emptying it first.
    rig.doc.ws()->GetSpirit()->GetGeoShps(drawn);
    EXPECT_TRUE(drawn.empty());
}

TEST(CompareFileDialog, CompareAgainWhileRunningRunsOnceMoreAndShowsTheLast) {
    CompareRig rig("compare/moved");
    ArrivalCount ended(&rig.dialog, &ZrCompareFileDialog::updateResultSignal);
    {
        // The worker needs this mutex to compare, so while the test holds it the run cannot finish
        // and the busy state can be examined without a race. Nothing inside this block may wait
        // for the worker, or both would stand still.
        std::lock_guard<std::mutex> lock(ZrCompareFileDialog::ComparisonMutex());
        QTest::mouseClick(rig.dialog.pushButton_compare, Qt::LeftButton);
        EXPECT_TRUE(rig.dialog.Busy());
        EXPECT_EQ(rig.dialog.state_label->text(), QStringLiteral("Comparing..."));
        // Compare and open are off while the worker reads the job; a
        // second request (a shortcut) queues one more run.
        EXPECT_FALSE(rig.dialog.pushButton_compare->isEnabled());
        EXPECT_FALSE(rig.dialog.pushButton_open->isEnabled());
        // The slot is called directly because a disabled button ignores mouse clicks.
        rig.dialog.on_pushButton_compare_clicked();
    }
    // Two runs mean two emissions. Both conditions are needed: the first run's outcome alone is
    // not the end, and the dialog must also have left its busy state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 2 && !rig.dialog.Busy(); }, 60000));
    QCoreApplication::processEvents();
    // One row, not two: the second run replaces the rows of the first instead of adding to them.
    EXPECT_EQ(rig.dialog.tableWidget->rowCount(), 1);
    EXPECT_EQ(rig.Cell(0, 2), QStringLiteral("different"));
    EXPECT_EQ(rig.dialog.state_label->text(), QStringLiteral("Comparing Finish"));
    EXPECT_TRUE(rig.dialog.pushButton_compare->isEnabled());
}

TEST(CompareFileDialog, ANewAppendClearsEarlierResults) {
    CompareRig rig("compare/moved");
    rig.Compare();
    ASSERT_FALSE(rig.dialog.Results().empty());
    // Listing again keeps the results while they exist.
    EXPECT_EQ(rig.dialog.updateCompareLayers(), static_cast<int>(rig.dialog.Results().size()));
    EXPECT_EQ(rig.Cell(0, 2), QStringLiteral("different"));
    rig.Append("compare");
    EXPECT_TRUE(rig.dialog.Results().empty());
    EXPECT_FALSE(rig.dialog.AllEqual());
    // The job now holds two appended copies beside the original, so the number of pairs is given
    // as a lower bound.
    EXPECT_GE(rig.dialog.tableWidget->rowCount(), 2);
    for (int row = 0; row < rig.dialog.tableWidget->rowCount(); ++row) {
        EXPECT_TRUE(rig.Cell(row, 2).isEmpty());
        EXPECT_EQ(rig.Check(row), nullptr);
    }
    EXPECT_TRUE(rig.dialog.state_label->text().isEmpty());
}

// Scans the state column of all rows; an empty table counts as showing no difference.
bool ShowsADifference(const CompareRig& rig) {
    for (int row = 0; row < rig.dialog.tableWidget->rowCount(); ++row)
        if (rig.Cell(row, 2) == QStringLiteral("different")) return true;
    return false;
}

TEST(CompareFileDialog, RecordsOfAJobLetGoOfMeanwhileAreDropped) {
    // What happens to the job while the comparison runs. Closing the dialogs
    // (the bridge's CloseAllDlg) comes before every change of the job, as
    // opening, appending and closing do it.
    struct Case {
        const char* name;
        bool joins;  // the change waits for the worker
        // Receives the rig under test and a second open design; the last case is the one that uses
        // the second.
        std::function<void(CompareRig&, ToolDocument&)> change;
    };
    const Case cases[] = {
        {"job closed", true,
         [](CompareRig& rig, ToolDocument&) {
             Q_EMIT rig.doc.bridge->CloseAllDlg();
             rig.doc.ws()->CloseOldJob();
         }},
        {"job replaced", true,
         [](CompareRig& rig, ToolDocument&) {
             Q_EMIT rig.doc.bridge->CloseAllDlg();
             rig.doc.ws()->CloseOldJob();
             rig.doc.OpenFiles(Files("compare"), QString());
             rig.doc.ws()->AppendAnotherJob(Files("compare/moved"), true);
         }},
        {"appended layers deleted", true,
         [](CompareRig& rig, ToolDocument&) {
             Q_EMIT rig.doc.bridge->CloseAllDlg();
             rig.doc.ws()->GetCurJob()->ClearAppendLayer();
         }},
        {"dialog moved to another design", false,
         [](CompareRig& rig, ToolDocument& other) { rig.dialog.winMsg = other.bridge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareRig rig("compare/moved");
        ToolDocument other(false);
        other.OpenFiles(Files("compare"), QString());
        // The second design has the same layer names as the first, so results wrongly carried over
        // to it would find matching layers and show up as a difference.
        other.ws()->AppendAnotherJob(Files("compare/moved"), true);
        ArrivalCount ended(&rig.dialog, &ZrCompareFileDialog::updateResultSignal);
        {
            // The lock is held by another thread, not by this one: a change that waits for the
            // worker blocks the test's thread, which could then no longer unlock, and the test
            // would hang.
            HeldLock held(ZrCompareFileDialog::ComparisonMutex());
            QTest::mouseClick(rig.dialog.pushButton_compare, Qt::LeftButton);
            ASSERT_TRUE(rig.dialog.Busy());
            // Must come before the change, which does not return until the worker has ended. The
            // case that does not wait keeps the lock until the end of the block, so its worker is
            // sure to be running when the bridge is swapped.
            if (c.joins) held.ReleaseDuringChange();
            c.change(rig, other);
            // The worker had ended before the job changed.
            if (c.joins) {
                EXPECT_FALSE(rig.dialog.Busy());
            }
        }
        // The outcome signal is expected even when the records are dropped, so waiting for it is
        // valid in all four cases.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(rig.dialog.Results().empty());
        EXPECT_FALSE(rig.dialog.AllEqual());
        EXPECT_FALSE(ShowsADifference(rig));
        EXPECT_TRUE(rig.dialog.state_label->text().isEmpty());
        // A dropped run is not taken for an equal one: no box reports a normal comparison.
        EXPECT_TRUE(rig.boxes.texts.isEmpty());
        EXPECT_TRUE(rig.dialog.pushButton_compare->isEnabled());
    }
}

TEST(CompareFileDialog, ResultsOfAReplacedJobAreForgotten) {
    CompareRig rig("compare/moved");
    rig.Compare();
    ASSERT_FALSE(rig.dialog.Results().empty());
    Q_EMIT rig.doc.bridge->CloseAllDlg();
    rig.doc.ws()->CloseOldJob();
    // "check" of a row of the old job draws nothing and moves nothing.
    rig.dialog.onShowDifferentBtnClicked(QStringLiteral("Top Layer"));
    std::vector<ZrGeo*> drawn;
    rig.doc.ws()->GetSpirit()->GetGeoShps(drawn);
    EXPECT_TRUE(drawn.empty());
    // The next design lists its own pairs, without states.
    rig.doc.OpenFiles(Files("compare"), QString());
    rig.doc.ws()->AppendAnotherJob(Files("compare"), true);
    // Zero results are kept, although the new design's two pairs are listed.
    EXPECT_EQ(rig.dialog.updateCompareLayers(), 0);
    EXPECT_TRUE(rig.dialog.Results().empty());
    EXPECT_EQ(rig.dialog.tableWidget->rowCount(), 2);
    EXPECT_FALSE(ShowsADifference(rig));
    // Its comparison runs as usual.
    rig.Compare();
    EXPECT_TRUE(rig.dialog.AllEqual());
}

TEST(CompareFileDialog, ClosingTheDocumentWaitsForTheWorker) {
    platform::OsMesaViewHost host{320, 240};
    // Created on the heap because its destruction is the step under test. ToolDocument would not
    // do, as it releases the workspace in its own destructor.
    auto* window = new DeskShell(nullptr, false);
    // The window's own bridge, whose workspace the window releases.
    ZrWinMsg* bridge = window->winMsg;
    bridge->workspace->AttachClientWindow(&host);
    bridge->workspace->MsgWndProc(host.Resize(320, 240));
    bridge->workspace->GerberFileOpen(Files("compare"), nullptr, nullptr, true);
    bridge->workspace->AppendAnotherJob(Files("compare/moved"), true);
    // The document window owns its comparison dialog.
    auto* dialog = new ZrCompareFileDialog(window);
    dialog->winMsg = bridge;
    dialog->updateCompareLayers();
    {
        // Holding the lock across the click makes the busy check certain. It has to be free again
        // before the window is deleted, because that deletion waits for a worker which needs the
        // lock to finish.
        std::lock_guard<std::mutex> lock(ZrCompareFileDialog::ComparisonMutex());
        dialog->on_pushButton_compare_clicked();
        ASSERT_TRUE(dialog->Busy());
    }
    // The worker is still comparing when the window goes.
    delete window;
    QCoreApplication::processEvents();
    // Reaching this point is the result: the deletion neither hung nor crashed, and no Qt warning
    // ended the program through the message handler.
    SUCCEED();
}

}  // namespace
