// The result navigator in the audit window: opened for an item after a real
// run, the way back to the progress dialog, the records let go of when the
// job changes, a real board, and a screenshot.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditwindow/tests/result_navigator_fixture.h"
#include "deskshell/auditwindow/tests/result_record_box.h"
#include "deskshell/boardview/tests/view_drawn.h"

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
    // Every record's layers are on once the record is shown alone; `also`
    // looks at each shown record further.
    void ExpectLayersOnPerRecord(int rows, const std::function<void(int, ResultBase*)>& also = {}) {
        for (int row = 0; row < rows; ++row) {
            SelectResultRows({row});
            ResultBase* record = nav->ListedResults()[row];
            EXPECT_FALSE(record->layers.empty()) << row;
            for (ZrLayerref* layer : record->layers) EXPECT_TRUE(layer->IsShow()) << row;
            if (also) also(row, record);
        }
    }
    ZrViewAuditState* Record() const { return View()->AuditState(); }
    // The run, its records and everything the navigator showed of them are gone.
    void ExpectRecordsLetGo() const {
        EXPECT_EQ(Record()->context, nullptr);
        EXPECT_TRUE(Record()->items.empty());
        EXPECT_FALSE(Record()->auditStarted);
        EXPECT_FALSE(nav->isVisible());
        EXPECT_TRUE(nav->MarkedEntities().empty());
        EXPECT_TRUE(nav->ListedResults().empty());
        EXPECT_EQ(nav->LayerList()->count(), 0);
    }
    // Selects the navigator's layer row whose name ends with `suffix`.
    bool SelectLayerEndingWith(const QString& suffix) const {
        for (int i = 0; i < nav->LayerList()->count(); ++i) {
            if (!nav->LayerList()->item(i)->text().endsWith(suffix)) continue;
            nav->LayerList()->setCurrentRow(i);
            return true;
        }
        return false;
    }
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
        ExpectRecordsLetGo();
        // The edit is taken back: nothing reads the freed records.
        ws->GetUndoStack()->undo();
        QCoreApplication::processEvents();
    }
}

TEST_F(NavigatorWindowTest, AppendingFilesOrDeletingALayerLetsGoOfTheRecordsFirst) {
    struct Case {
        const char* what;
        // Done before the run.
        std::function<void()> prepare;
        // The navigator shows the records of this layer (any when empty).
        const char* layerSuffix;
        std::function<void()> change;
    };
    const auto nothing = [] {};
    const auto appended = [this] { return ws->GetCurJob()->GetLayer(L"arduino-uno.cmp_1"); };
    const Case cases[] = {
        {"append files", nothing, "", [this] { AppendSampleCopper(); }},
        // The appended copy made a signal layer, as in the layer editor, so
        // that the run puts records on it; appending again deletes it.
        {"append again, records on the appended layer",
         [this, appended] {
             ASSERT_NE(appended(), nullptr);
             appended()->SetLayerType(LAYER_SIGNAL);
             Q_EMIT View()->winMsg->UpdateLayer();
         },
         "_1", [this] { AppendSampleCopper(); }},
        {"delete the records' layer in the layer editor", nothing, "Top Layer",
         [this] { DeleteLayerInEditor(nav->ListedResults().front()->layers.front()->GetLayer()); }},
    };
    OpenSample(window.get());
    nav->ListModeBox()->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws = View()->winMsg->workspace;
        c.prepare();
        // The gaps: one record per layer and place.
        const QString name = Run({auditwin::Rule("MinLineSpace", 1)});
        window->preview->close();
        window->OnShowAuditSolDlg(name);
        ASSERT_TRUE(nav->isVisible());
        const QString suffix = QString::fromUtf8(c.layerSuffix);
        if (!suffix.isEmpty()) {
            ASSERT_TRUE(SelectLayerEndingWith(suffix));
        }
        nav->on_btn_first_clicked();
        ASSERT_FALSE(nav->ListedResults().empty());
        const QString shownLayer = Name(nav->ListedResults().front()->layers.front());
        EXPECT_TRUE(shownLayer.endsWith(suffix)) << shownLayer.toStdString();
        c.change();
        ExpectRecordsLetGo();
        EXPECT_TRUE(window->leftPanel->isEnabled());
    }
    // The second copy took the place of the first, the top copper is gone.
    QStringList names;
    for (ZrLayer* layer : ws->GetCurJob()->GetLayers()) names << QString::fromWCharArray(layer->GetName());
    EXPECT_EQ(names.filter(QStringLiteral("arduino-uno.cmp")), QStringList{QStringLiteral("arduino-uno.cmp_1")})
        << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("Top Layer")));
    ASSERT_NE(appended(), nullptr);
    EXPECT_NE(appended()->GetLayerType(), LAYER_SIGNAL);
}

TEST_F(NavigatorWindowTest, ARunThatReplacesTheRoutLayersDropsTheEditsOnThemFirst) {
    OpenSample(window.get());
    ws = View()->winMsg->workspace;
    Run({auditwin::Rule("RoutCheck", 1)});
    window->preview->close();
    // The user deletes a feature of the tool-path layer the run made.
    ZrLayerref* toolPath = Step()->GetLayerrefByName(L"Defaultrou");
    ASSERT_NE(toolPath, nullptr);
    ASSERT_FALSE(toolPath->GetAllEntity().empty());
    const std::size_t features = toolPath->GetAllEntity().size();
    toolPath->SetAffect(true);
    toolPath->GetAllEntity().front()->SetSelected(true);
    ws->deleteEntitys(false);
    ASSERT_TRUE(ws->GetUndoStack()->canUndo());
    ASSERT_EQ(toolPath->GetAllEntity().size(), features - 1);
    ASSERT_FALSE(Record()->auditStarted);
    // The next run deletes that layer and makes it anew: the deletion can no
    // longer be taken back into it.
    window->OnShowAuditPreDlg();
    EXPECT_EQ(ws->GetUndoStack()->count(), 0);
    ASSERT_TRUE(WaitRunEnd(window.get()));
    QCoreApplication::processEvents();
    ASSERT_NE(Record()->context, nullptr);
    EXPECT_FALSE(Record()->items.empty());
    EXPECT_TRUE(Record()->auditStarted);
    // The run's own changes are one step: undo takes its layers out again,
    // redo brings them back as the run made them.
    EXPECT_EQ(ws->GetUndoStack()->count(), 1);
    ws->GetUndoStack()->undo();
    EXPECT_EQ(Step()->GetLayerrefByName(L"Defaultrou"), nullptr);
    ws->GetUndoStack()->redo();
    ZrLayerref* remade = Step()->GetLayerrefByName(L"Defaultrou");
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->GetAllEntity().size(), features);
    // Edits after the run are recorded as before.
    remade->SetAffect(true);
    remade->GetAllEntity().front()->SetSelected(true);
    ws->deleteEntitys(false);
    EXPECT_TRUE(ws->GetUndoStack()->canUndo());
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
    // Every record of every entry on every layer switches its layers on when
    // shown alone; "Auto zoom" keeps each of the first ten of every entry in
    // the view.
    nav->ListModeBox()->setCurrentIndex(1);
    ASSERT_EQ(nav->ViewModeBox()->currentIndex(), 0);
    ASSERT_GT(nav->EntryList()->count(), 0);
    int records = 0;
    int zoomed = 0;
    for (int entry = 0; entry < nav->EntryList()->count(); ++entry) {
        SCOPED_TRACE(nav->EntryList()->item(entry)->text().toStdString());
        nav->EntryList()->setCurrentRow(entry);
        const int rows = nav->ResultList()->model()->rowCount();
        ASSERT_GT(rows, 0);
        records += rows;
        ExpectLayersOnPerRecord(rows, [this, &zoomed](int row, ResultBase* record) {
            const BoundBox box = RecordBox(record);
            if (row >= 10 || !box.IsValid()) return;
            EXPECT_TRUE(ViewBox().Contain(box)) << row;
            ++zoomed;
        });
    }
    EXPECT_GE(zoomed, std::min(records, 10));
}

TEST_F(NavigatorWindowTest, ScreenshotOfTheNavigatorOverTheBoard) {
    OpenSample(window.get());
    nav->ListModeBox()->setCurrentIndex(1);
    const QString name = Run({auditwin::Rule("MinLineWidth", 1), auditwin::Rule("MinLineSpace", 1)}, 1);
    window->preview->close();
    window->OnShowAuditSolDlg(name);
    nav->on_btn_first_clicked();
    // Taken once the board shows the first record, drawn whole.
    ASSERT_TRUE(FinishDrawing(View()->winMsg->workspace));
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPixmap board = onScreen ? window->screen()->grabWindow(window->winId()) : window->grab();
    EXPECT_TRUE(board.save(folder + QStringLiteral("/navigator-board.png")));
    EXPECT_TRUE(nav->grab().save(folder + QStringLiteral("/navigator-dialog.png")));
}

}  // namespace
}  // namespace navfix
