// The dialogs that show part of a board, on the real audit window: each is
// open with something of the board when a change frees or replaces it (an
// edit and its undo, a DFM run, a layer deleted by the layer editor, a rout
// analysis, another design opened, the tab closed); afterwards it holds
// nothing of the old board, says so, and its own commands work on the
// board as it is (under the sanitizers: without touching freed memory).
// Also the tool commands refused during the design's own run, and one
// design's tool state kept from the next.
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/workspace/ZrRunCommand.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrCheckSilkDlg.h"
#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrLayerSort.h"
#include "deskshell/boardview/ZrLayerSortItem.h"
#include "deskshell/boardview/ZrRoutingAnalyze.h"
#include "deskshell/boardview/ZrSmtAnalyze.h"
#include "deskshell/tools/ZrApertureList.h"
#include "deskshell/tools/ZrAutoSet.h"
#include "deskshell/tools/ZrCalculateCopperArea.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrUtilization.h"
#include "deskshell/tools/Ui_ZrApertureList.h"
#include "deskshell/tools/ZrAutoSetForm.h"

namespace auditwin {
namespace {

const char* const kRefusal = "A DFM analysis is already running, please wait until it ends !";

ZrLayerref* LayerOfType(ZrStep* step, LayerType type) {
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref->GetLayer() && ref->GetLayer()->GetLayerType() == type) return ref;
    return nullptr;
}

bool NoticeShown(ZrBoardDialog* dialog) {
    return dialog->BoardNotice() && !dialog->BoardNotice()->isHidden() && !dialog->BoardNotice()->text().isEmpty();
}

class BoardDialogs : public AuditWindowTest {
protected:
    // A shown window with the board open, whose runs run the slow item
    // alone, quickly.
    ZrAuditWidget* OpenWithQuickRuns() {
        ZrAuditWidget* w = Make();
        Show(w);
        OpenBoard(w);
        WriteRules({Rule("MinLineWidth", 1)});
        UseSlowItem(10);
        return w;
    }
    // Opens the four dialogs of the layer panel and the pad count with
    // something of the board in each.
    void Arm(ZrAuditWidget* w) {
        ZrStep* step = Step(w);
        ASSERT_NE(step, nullptr);
        ZrAuditLP* panel = w->leftPanel;
        panel->currentLayerref = LayerOfType(step, LAYER_SIGNAL);
        ASSERT_NE(panel->currentLayerref, nullptr);
        panel->OnApertureList();
        ASSERT_NE(panel->apertureListDlg->Layer(), nullptr);
        panel->currentLayerref = LayerOfType(step, LAYER_DRILL);
        ASSERT_NE(panel->currentLayerref, nullptr);
        panel->OnDrlFormat();
        ASSERT_NE(panel->drillFormatDlg->GetLayerref(), nullptr);
        panel->on_btn_sort_clicked();
        ASSERT_TRUE(panel->layerSortDlg->isVisible());
        ASSERT_NE(panel->layerSortDlg->CurrentLayer(), nullptr);
        w->smtAnalyze->show();
        w->smtAnalyze->on_btn_cal_clicked();
        ASSERT_NE(w->smtAnalyze->Analyser(), nullptr);
    }

    // After a change that is not an edit: nothing of the old board is held,
    // every dialog says so, and each command runs on the board as it is.
    void ExpectLetGo(ZrAuditWidget* w, bool toldAtEnd) {
        ZrAuditLP* panel = w->leftPanel;
        EXPECT_EQ(panel->apertureListDlg->Layer(), nullptr);
        EXPECT_EQ(panel->apertureListDlg->Table()->rowCount(), 0);
        EXPECT_EQ(panel->drillFormatDlg->GetLayerref(), nullptr);
        EXPECT_EQ(w->smtAnalyze->Analyser(), nullptr);
        EXPECT_EQ(w->smtAnalyze->lineEdit_pasterCount->text(), QStringLiteral("0"));
        // The layer editor shows the job's layers as they are now, or, when
        // the change closed it (opening a design closes the dialogs), none.
        ZrLayerSort* sort = panel->layerSortDlg;
        ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
        const std::vector<ZrLayer*> layers = job->GetLayers();
        ASSERT_EQ(sort->listWidget->count(), sort->isVisible() ? static_cast<int>(layers.size()) : 0);
        for (int i = 0; i < sort->listWidget->count(); ++i) EXPECT_EQ(sort->Row(i)->GetLayer(), layers[i]);
        if (toldAtEnd) ExpectTold(w);
        RunCommands(w);
    }
    void ExpectTold(ZrAuditWidget* w) {
        ZrAuditLP* panel = w->leftPanel;
        for (ZrBoardDialog* dialog : std::initializer_list<ZrBoardDialog*>{
                 panel->apertureListDlg, panel->drillFormatDlg, panel->layerSortDlg, w->smtAnalyze})
            EXPECT_TRUE(NoticeShown(dialog)) << dynamic_cast<QWidget*>(dialog)->metaObject()->className();
    }

    // Each dialog's own commands.
    void RunCommands(ZrAuditWidget* w) {
        ZrAuditLP* panel = w->leftPanel;
        BoxAnswerer boxes;
        panel->apertureListDlg->Table()->selectAll();
        panel->apertureListDlg->on_btn_highlight_clicked();
        panel->apertureListDlg->on_btn_turnoff_clicked();
        panel->drillFormatDlg->on_btn_apply_clicked();
        panel->layerSortDlg->OnUpdateAll();
        panel->layerSortDlg->lineEdit_layername->setText(QStringLiteral("renamed"));
        panel->layerSortDlg->repaint();
        for (QPushButton* button : {w->smtAnalyze->btn_topPasteEnts, w->smtAnalyze->btn_botPasteEnts,
                                    w->smtAnalyze->btn_topPlugEnts, w->smtAnalyze->btn_botPlugEnts})
            button->click();
        w->smtAnalyze->on_btn_cal_clicked();
        EXPECT_NE(w->smtAnalyze->Analyser(), nullptr);
        EXPECT_FALSE(NoticeShown(w->smtAnalyze));
        QCoreApplication::processEvents();
    }
};

TEST_F(BoardDialogs, EachChangeOfTheBoardReachesEveryDialog) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    WriteRules({Rule("MinLineWidth", 1)});
    struct Change {
        const char* name;
        std::function<void()> make;
        // False where a later step of the change closed the dialogs empty,
        // when they have nothing more to say.
        bool toldAtEnd;
    };
    const std::vector<Change> changes = {
        {"a DFM run",
         [&] {
             UseSlowItem(10);
             w->OnShowAuditPreDlg();
             ASSERT_TRUE(WaitRunEnd(w));
             w->preview->close();
         },
         true},
        {"a rout analysis",
         [&] {
             ASSERT_TRUE(w->routDialog->InitLayers());
             // The outline layer is the frame.
             QComboBox* frame = w->routDialog->comboBox_gko;
             frame->setCurrentIndex(frame->findText(QStringLiteral("Outline")));
             QStringList entries;
             for (int i = 0; i < frame->count(); ++i) entries << frame->itemText(i);
             ASSERT_GT(frame->currentIndex(), 0) << entries.join(QLatin1Char('|')).toStdString();
             const std::size_t layers = View(w)->winMsg->workspace->GetCurJob()->GetLayers().size();
             BoxAnswerer ok;
             w->routDialog->on_btn_rout_clicked();
             // The analysis's warnings, queued as it ran, are answered.
             ASSERT_TRUE(eventwaits::ServeQueuedEvents());
             ASSERT_GT(View(w)->winMsg->workspace->GetCurJob()->GetLayers().size(), layers);
         },
         true},
        {"a layer deleted in the layer editor",
         [&] {
             ZrLayerSort* sort = w->leftPanel->layerSortDlg;
             ZrLayerSortItem* last = sort->Row(sort->listWidget->count() - 1);
             Q_EMIT last->ClickLayer(last->GetLayer());
             BoxAnswerer ok;
             QTest::keyClick(sort, Qt::Key_Delete);
             ASSERT_EQ(ok.texts, QStringList{"Will delete the layer !"});
         },
         true},
        {"another design opened in the tab", [&] { OpenSample(w); }, true},
        {"a second tab, closed again",
         [&] {
             w->createSubWindow(QStringLiteral("second"));
             ExpectTold(w);
             OpenBoard(w);
             w->closeTab(w->tabWidget->indexOf(View(w)));
         },
         false},
        {"the design closed", [&] { w->OnCloseOldJob(); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Arm(w);
        if (HasFatalFailure()) return;
        change.make();
        if (HasFatalFailure()) return;
        QCoreApplication::processEvents();
        ExpectLetGo(w, change.toldAtEnd);
    }
}

TEST_F(BoardDialogs, AnEditAndItsUndoKeepTheLayerDialogsOnTheirLayers) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    Arm(w);
    ZrAuditLP* panel = w->leftPanel;
    ZrLayerref* listed = panel->apertureListDlg->Layer();
    ZrWorkspace* workspace = View(w)->winMsg->workspace;
    panel->onAffectedAll();
    {
        BoxAnswerer ok;
        Q_EMIT w->actDelete->triggered(false);
    }
    // The features of the layers went: the pad count let go of its shapes,
    // the layer dialogs show their layers as they are.
    EXPECT_EQ(w->smtAnalyze->Analyser(), nullptr);
    EXPECT_TRUE(NoticeShown(w->smtAnalyze));
    EXPECT_EQ(panel->apertureListDlg->Layer(), listed);
    EXPECT_EQ(panel->apertureListDlg->Table()->rowCount(), 0);
    EXPECT_NE(panel->drillFormatDlg->GetLayerref(), nullptr);
    Q_EMIT w->actUndo->triggered(false);
    EXPECT_FALSE(workspace->GetUndoStack()->canUndo());
    EXPECT_EQ(panel->apertureListDlg->Layer(), listed);
    EXPECT_GT(panel->apertureListDlg->Table()->rowCount(), 0);
    for (ZrBoardDialog* dialog : std::initializer_list<ZrBoardDialog*>{panel->apertureListDlg, panel->drillFormatDlg})
        EXPECT_TRUE(NoticeShown(dialog));
    RunCommands(w);
}

TEST_F(BoardDialogs, ToolCommandsWaitForTheDesignsOwnRun) {
    ZrAuditWidget* w = StartSlowRun(60000);
    w->boardSizeState = 1;
    // An open dialog waits too.
    EXPECT_FALSE(w->smtAnalyze->isEnabled());
    {
        BoxAnswerer boxes;
        const std::vector<QAction*> tools = {w->actPanel,      w->tbPanel,       w->actRout,
                                             w->actUtilization, w->actSolderJoints, w->tbSolderJoints,
                                             w->actIpcNets,    w->tbIpc,         w->actDesignatorSearch,
                                             w->actCharOnPad,  w->actCopperArea,  w->actCompareFile};
        for (QAction* tool : tools) Q_EMIT tool->triggered(false);
        w->leftPanel->currentLayerref = Step(w)->GetAllLayerref().front();
        w->leftPanel->on_btn_sort_clicked();
        w->leftPanel->OnApertureList();
        w->leftPanel->OnDrlFormat();
        EXPECT_EQ(boxes.texts.count(QString::fromLatin1(kRefusal)), static_cast<int>(tools.size()) + 3)
            << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    for (QWidget* dialog : std::initializer_list<QWidget*>{w->panelBuilder, w->routDialog, w->utilizationDialog,
                                                            w->smtAnalyze, w->ipcComparison, w->checkSilk,
                                                            w->copperArea})
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->smtAnalyze->isEnabled(); }, eventwaits::kHangMs));
    Q_EMIT w->actCopperArea->triggered(false);
    EXPECT_TRUE(w->copperArea->isVisible());
}

// A layer with one pad, as a run adds one for its measuring, recorded as the
// run's step on the view's undo stack; returns the pad.
ZrFlash* PushRunStepWithALayer(ZrGLWidget* view) {
    ZrWorkspace* ws = view->winMsg->workspace;
    ZrJob* job = ws->GetCurJob();
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(L"gtl_pad");
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    job->GetWorkStep()->AppendLayerref(ref);
    auto* round = ZrSymbolCircle::Create();
    round->SetRadius(0.3);
    ref->AppendSymbol(round);
    ZrFlash* pad = ZrFlash::Create();
    pad->SetPosition(AcGePoint2d(1, 1));
    pad->SetSymbol(round);
    ref->AppendEntity(pad);
    ws->GetUndoStack()->push(new RunChangesCommand(ws, Line2PadChanges(), {layer}));
    return pad;
}

bool JobHolds(ZrGLWidget* view, const ZrLayer* layer) {
    const std::vector<ZrLayer*> layers = view->winMsg->workspace->GetCurJob()->GetLayers();
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

TEST_F(BoardDialogs, ARunKeepsTheUndoHistoryAndTakesTheLastRunsStepBackFirst) {
    ZrAuditWidget* w = OpenWithQuickRuns();
    ZrUndoStack* edits = View(w)->winMsg->workspace->GetUndoStack();
    const size_t features = Step(w)->GetAllLayerref().front()->GetAllEntity().size();
    // An edit, then two runs: no question, and the edit stays undoable.
    w->leftPanel->onAffectedAll();
    {
        BoxAnswerer ok;
        Q_EMIT w->actDelete->triggered(false);
    }
    ASSERT_EQ(edits->count(), 1);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    w->OnStopAnalysis(false);
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_TRUE(undoQuestions.isEmpty());
    EXPECT_EQ(slowStarted.load(), 2);
    ASSERT_GE(edits->count(), 1);
    EXPECT_NE(dynamic_cast<DeleteShapCommand*>(edits->command(0)), nullptr);

    // An earlier run's step is taken back before the next run, under the
    // user's edit; the edit is still undone last.
    ZrLayer* added = PushRunStepWithALayer(View(w))->GetOwnerLayer()->GetLayer();
    const int before = edits->count();
    w->OnStopAnalysis(false);
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_TRUE(undoQuestions.isEmpty());
    EXPECT_EQ(edits->count(), before - 1);
    EXPECT_FALSE(JobHolds(View(w), added));
    while (edits->canUndo()) edits->undo();
    EXPECT_EQ(Step(w)->GetAllLayerref().front()->GetAllEntity().size(), features);
}

TEST_F(BoardDialogs, AnEditOfWhatARunAddedIsKeptUnlessTheUserLetsTheHistoryGo) {
    ZrAuditWidget* w = OpenWithQuickRuns();
    ZrUndoStack* edits = View(w)->winMsg->workspace->GetUndoStack();
    ZrFlash* pad = PushRunStepWithALayer(View(w));
    ZrLayer* added = pad->GetOwnerLayer()->GetLayer();
    // The user moves the pad of the run's layer: the step cannot be taken
    // back under the move.
    pad->Offset(1, 0);
    View(w)->winMsg->workspace->ItemMoved(View(w)->winMsg->workspace, pad->GetOwnerLayer(), {pad}, AcGeVector2d(1, 0));
    clearUndoAnswer = false;
    w->OnShowAuditPreDlg();
    EXPECT_EQ(undoQuestions.size(), 1);
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_EQ(slowStarted.load(), 0);
    EXPECT_EQ(edits->count(), 2);
    EXPECT_TRUE(JobHolds(View(w), added));
    // The user lets the history go: the run's layer goes with it and the run
    // starts.
    clearUndoAnswer = true;
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_EQ(undoQuestions.size(), 2);
    EXPECT_EQ(slowStarted.load(), 1);
    EXPECT_EQ(edits->count(), 0);
    EXPECT_FALSE(JobHolds(View(w), added));
}

TEST_F(BoardDialogs, NoneOfADesignsToolStateReachesTheNext) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    // A panel of 3 x 2 boards for design A.
    ASSERT_TRUE(w->panelBuilder->initSetData());
    w->panelBuilder->show();
    QComboBox* outline = w->panelBuilder->Form()->comboBox;
    outline->setCurrentIndex(outline->findText(QStringLiteral("gko"), Qt::MatchContains));
    ASSERT_GT(outline->currentIndex(), 0);
    w->panelBuilder->Form()->lineEdit_xcnt->setText(QStringLiteral("3"));
    w->panelBuilder->Form()->lineEdit_ycnt->setText(QStringLiteral("2"));
    {
        BoxAnswerer boxes;
        w->panelBuilder->on_btn_apply_clicked();
        ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(w->panelBuilder->getSetCount(), 6);
    ASSERT_EQ(w->rightPanel->TotalSets(), 6);
    w->smtAnalyze->on_btn_cal_clicked();
    ASSERT_NE(w->smtAnalyze->Analyser(), nullptr);

    OpenBoard(w);
    EXPECT_EQ(w->panelBuilder->getSetCount(), 1);
    EXPECT_EQ(w->rightPanel->TotalSets(), 1);
    EXPECT_EQ(w->smtAnalyze->Analyser(), nullptr);
    EXPECT_TRUE(w->checkSilk->TopFindings().empty());
    EXPECT_TRUE(w->ipcComparison->GetIPCPath().isEmpty());
}

// The load writes the new design on its own thread: the dialogs read it
// (the rout dialog lists its layers again) only once the load has ended, and
// then show the design as it is.
TEST_F(BoardDialogs, TheDialogsReadANewDesignOnceItsLoadHasEnded) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    ASSERT_TRUE(w->routDialog->InitLayers());
    ZrGLWidget* view = View(w);
    int listedWhileLoading = 0;
    int listedAfter = 0;
    QObject::connect(w->routDialog->comboBox_gko->model(), &QAbstractItemModel::rowsInserted, view, [&] {
        ++(view->IsLoading() || view->winMsg->workspace->IsImportingElsewhere() ? listedWhileLoading : listedAfter);
    });
    OpenSample(w);
    EXPECT_EQ(listedWhileLoading, 0);
    EXPECT_GT(listedAfter, 0);
    QComboBox* frame = w->routDialog->comboBox_gko;
    EXPECT_EQ(frame->count(), static_cast<int>(View(w)->winMsg->workspace->GetCurJob()->GetLayers().size()) + 1);
    EXPECT_GT(frame->findText(QStringLiteral("Outline")), 0);
}

}  // namespace
}  // namespace auditwin
