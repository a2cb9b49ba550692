// The result navigator in the audit window: opened for an item after a real
// run, the way back to the progress dialog, the records let go of when the
// job changes, a real board, and a screenshot.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditwindow/tests/result_navigator_fixture.h"

namespace navfix {
namespace {

class NavigatorWindowTest : public NavigatorTest {
protected:
    // Runs the rules and waits for the run's end; the name of item `index`.
    QString Run(const QJsonArray& rules, int index = 0) {
        WriteRules(rules);
        window->OnShowAuditPreDlg();
        EXPECT_TRUE(WaitRunEnd(window.get()));
        QCoreApplication::processEvents();
        const std::vector<ZrAuditItem*>& items = View()->AuditState()->items;
        return index < static_cast<int>(items.size()) ? items[index]->GetName() : QString();
    }
    // Every record's layers are on once the record is shown alone.
    void ExpectLayersOnPerRecord(int rows) {
        for (int row = 0; row < rows; ++row) {
            SelectResultRows({row});
            for (ZrLayerref* layer : nav->ListedResults()[row]->layers) EXPECT_TRUE(layer->IsShow()) << row;
        }
    }
    ZrViewAuditState* Record() const { return View()->AuditState(); }
};

TEST_F(NavigatorWindowTest, OpenedFromTheProgressDialogItShowsTheItemAndBringsTheDialogBackOnce) {
    OpenSample(window.get());
    nav->ListModeBox()->setCurrentIndex(1);
    const QString name = Run({auditwin::Rule("MinLineWidth", 1)});
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(window->preview->isVisible());
    QSignalSpy again(nav, &ZrAuditSol::ShowAuditPreDlg);
    window->OnShowAuditSolDlg(name);
    EXPECT_TRUE(nav->isVisible());
    EXPECT_FALSE(window->preview->isVisible());
    EXPECT_TRUE(nav->ReopenPreview());
    EXPECT_EQ(nav->windowTitle(), name);
    // The sample's thinnest tracks: the one entry of the item, its records
    // each with its layer on.
    ASSERT_EQ(nav->EntryList()->count(), 1);
    EXPECT_TRUE(nav->EntryList()->item(0)->text().startsWith(name + QStringLiteral("(")));
    const int rows = nav->ResultList()->model()->rowCount();
    ASSERT_GT(rows, 0);
    ExpectLayersOnPerRecord(rows);
    EXPECT_FALSE(nav->MarkedEntities().empty());
    nav->close();
    EXPECT_EQ(again.count(), 1);
    EXPECT_TRUE(window->preview->isVisible());
    EXPECT_TRUE(nav->MarkedEntities().empty());
    // Closing the dialogs clears the flag: a later close asks for nothing.
    window->OnShowAuditSolDlg(name);
    window->OnCloseAllDlg();
    EXPECT_FALSE(nav->isVisible());
    EXPECT_EQ(again.count(), 1);
}

TEST_F(NavigatorWindowTest, AnEditAnUndoOrAClosedJobLetGoOfTheRecordsFirst) {
    struct Case {
        const char* what;
        std::function<void(ZrWorkspace*)> change;
    };
    const Case cases[] = {
        {"delete the marked features", [](ZrWorkspace* ws) { ws->deleteEntitys(false); }},
        {"undo stack cleared", [](ZrWorkspace* ws) { ws->GetUndoStack()->clear(); }},
        // As the window closes a job: its views say so first, so that the
        // panels let go of the job's layers before they are freed.
        {"close the job",
         [this](ZrWorkspace* ws) {
             Q_EMIT View()->DelJob();
             ws->CloseOldJob();
         }},
    };
    nav->ListModeBox()->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSample(window.get());
        ws = View()->winMsg->workspace;
        const QString name = Run({auditwin::Rule("MinLineWidth", 1)});
        window->preview->close();
        window->OnShowAuditSolDlg(name);
        ASSERT_TRUE(nav->isVisible());
        nav->on_btn_first_clicked();
        ASSERT_FALSE(nav->MarkedEntities().empty());
        c.change(ws);
        EXPECT_EQ(Record()->context, nullptr);
        EXPECT_TRUE(Record()->items.empty());
        EXPECT_FALSE(Record()->auditStarted);
        EXPECT_FALSE(nav->isVisible());
        EXPECT_TRUE(nav->MarkedEntities().empty());
        EXPECT_TRUE(nav->ListedResults().empty());
        EXPECT_EQ(nav->LayerList()->count(), 0);
        // The edit is taken back: nothing reads the freed records.
        ws->GetUndoStack()->undo();
        QCoreApplication::processEvents();
    }
}

TEST_F(NavigatorWindowTest, OpeningAnotherBoardLetsGoOfTheShownRecords) {
    OpenSample(window.get());
    nav->ListModeBox()->setCurrentIndex(1);
    const QString name = Run({auditwin::Rule("MinLineWidth", 1)});
    window->preview->close();
    window->OnShowAuditSolDlg(name);
    nav->on_btn_first_clicked();
    ASSERT_FALSE(nav->ListedResults().empty());
    OpenBoard(window.get());
    EXPECT_FALSE(nav->isVisible());
    EXPECT_TRUE(nav->ListedResults().empty());
    EXPECT_TRUE(nav->MarkedEntities().empty());
}

TEST_F(NavigatorWindowTest, ARealBoardsSpacingResultsSwitchTheirLayersOnAndAutoZoomKeepsThemInView) {
    const QString board =
        QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/gerbonara/tests/resources/kicad-older");
    if (!QDir(board).exists()) GTEST_SKIP() << "no test data at " << board.toStdString();
    const QStringList names = QDir(board).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QSignalSpy done(View(), &ZrGLWidget::CloseProgressDlg);
    View()->OpenFileUrl(loadfix::FileUrls(board, names));
    ASSERT_TRUE(done.wait(120000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->winMsg->ready && !View()->IsLoading(); }, 60000));
    QCoreApplication::processEvents();
    ws = View()->winMsg->workspace;
    const QString name = Run({auditwin::Rule("MinLineSpace", 1)});
    ASSERT_FALSE(name.isEmpty());
    window->preview->close();
    window->OnShowAuditSolDlg(name);
    ASSERT_TRUE(nav->isVisible());
    // Every result of every entry of every layer, ten of them zoomed to.
    nav->ListModeBox()->setCurrentIndex(1);
    ASSERT_GT(nav->EntryList()->count(), 0);
    for (int entry = 0; entry < nav->EntryList()->count(); ++entry) {
        nav->EntryList()->setCurrentRow(entry);
        const int rows = nav->ResultList()->model()->rowCount();
        ASSERT_GT(rows, 0);
        ExpectLayersOnPerRecord(std::min(rows, 10));
    }
    nav->EntryList()->setCurrentRow(0);
    for (int row = 0; row < std::min(10, nav->ResultList()->model()->rowCount()); ++row) {
        SelectResultRows({row});
        auto* gap = dynamic_cast<ResultShowSegSpirit*>(nav->ListedResults()[row]);
        if (!gap) continue;
        BoundBox box;
        box.Combine(gap->firstPoint.x, gap->firstPoint.y);
        box.Combine(gap->secondPoint.x, gap->secondPoint.y);
        EXPECT_TRUE(ViewBox().Contain(box)) << row;
    }
}

TEST_F(NavigatorWindowTest, ScreenshotOfTheNavigatorOverTheBoard) {
    OpenSample(window.get());
    nav->ListModeBox()->setCurrentIndex(1);
    const QString name = Run({auditwin::Rule("MinLineWidth", 1), auditwin::Rule("MinLineSpace", 1)}, 1);
    window->preview->close();
    window->OnShowAuditSolDlg(name);
    nav->on_btn_first_clicked();
    QTest::qWait(200);
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPixmap board = onScreen ? window->screen()->grabWindow(window->winId()) : window->grab();
    EXPECT_TRUE(board.save(folder + QStringLiteral("/navigator-board.png")));
    EXPECT_TRUE(nav->grab().save(folder + QStringLiteral("/navigator-dialog.png")));
}

}  // namespace
}  // namespace navfix
