// Closing in the window: a design tab, File > Close and the program's end
// ask before unsaved edits are discarded, and the end of the program stops
// a DFM run at once and closes its dialogs.
#include <QElapsedTimer>

#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"

namespace auditwin {
namespace {

// Resizes the features of the first layer through the workspace, as the
// feature size dialog does: one undoable edit.
void EditBoard(ZrAuditWidget* w) {
    ZrWorkspace* ws = w->GetCurrentGLWidget()->winMsg->workspace;
    ZrLayerref* layer = ws->GetCurJob()->GetWorkStep()->GetAllLayerref().front();
    ws->ItemResize(ws, layer, layer->GetAllEntity(), 2.0, 2);
    ASSERT_TRUE(ws->GetUndoStack()->canUndo());
}

TEST_F(AuditFilesTest, UnsavedEditsAreAskedForBeforeTheirDesignCloses) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    NewTab(w, QStringLiteral("second"));
    OpenBoard(w);
    ZrGLWidget* second = View(w);
    // A closed job's memory may hold the next one: the serial tells them apart.
    const std::uint64_t job = second->winMsg->workspace->GetJobSerial();

    // Without edits nothing is asked.
    EXPECT_FALSE(ZrAuditWidget::HasUnsavedEdits(second));
    EXPECT_TRUE(w->ConfirmQuit());

    EditBoard(w);
    EXPECT_TRUE(ZrAuditWidget::HasUnsavedEdits(second));
    const struct {
        const char* name;
        std::function<void()> close;
        std::function<bool()> closed;
    } closings[] = {
        {"tab", [w, second] { w->closeTab(w->tabWidget->indexOf(second)); },
         [w, second] { return !w->views.contains(second); }},
        {"File > Close", [w] { w->OnCloseOldJob(); },
         [second, job] { return second->winMsg->workspace->GetJobSerial() != job; }},
    };
    for (const auto& c : closings) {
        SCOPED_TRACE(c.name);
        {
            // Kept: the design stays as it was.
            BoxAnswerer keep(QMessageBox::Cancel);
            c.close();
            ASSERT_EQ(keep.texts.size(), 1);
            EXPECT_TRUE(keep.texts[0].contains(QStringLiteral("not saved"))) << keep.texts[0].toStdString();
            EXPECT_TRUE(keep.texts[0].contains(QStringLiteral("Export ODB++")));
            EXPECT_FALSE(c.closed());
            EXPECT_TRUE(second->winMsg->workspace->GetUndoStack()->canUndo());
        }
        // The program's end asks the same, once per design with edits.
        {
            BoxAnswerer keep(QMessageBox::Cancel);
            EXPECT_FALSE(w->ConfirmQuit());
            EXPECT_EQ(keep.texts.size(), 1);
        }
    }
    // Undone back to the loaded board: nothing is lost by closing.
    second->winMsg->workspace->GetUndoStack()->undo();
    EXPECT_FALSE(ZrAuditWidget::HasUnsavedEdits(second));
    second->winMsg->workspace->GetUndoStack()->redo();

    // Discarded: File > Close closes the job.
    {
        BoxAnswerer discard(QMessageBox::Discard);
        w->OnCloseOldJob();
        EXPECT_EQ(discard.texts.size(), 1);
    }
    EXPECT_NE(second->winMsg->workspace->GetJobSerial(), job);
    EXPECT_FALSE(ZrAuditWidget::HasUnsavedEdits(second));
}

TEST_F(AuditFilesTest, TheProgramsEndStopsARunAtOnceAndClosesItsDialogs) {
    // An item of two minutes: the end does not wait for it (the bound only
    // has to tell that apart, on a loaded machine too).
    ZrAuditWidget* w = StartSlowRun(120000);
    ASSERT_TRUE(w->RunInProgress());
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->preview->isVisible(); }, eventwaits::kHangMs));
    QElapsedTimer clock;
    clock.start();
    w->PrepareQuit();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_FALSE(w->preview->isVisible());
    EXPECT_EQ(slowCompleted.load(), 0);
}

}  // namespace
}  // namespace auditwin
