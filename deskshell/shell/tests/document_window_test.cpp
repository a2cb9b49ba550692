// The document window with one board view: finding the current view, the
// load hand-over, the stroke font and the workspace messages it shows.
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/shell/tests/document_fixture.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/EventWaits.h"


// Without a view there is no current one, and the calls that work on it must return quietly and
// leave the status empty.
TEST(DocumentWindow, TheCurrentViewIsTheFirstWithAnActiveWorkspace) {
    TestDocument none(false);
    EXPECT_EQ(none.GetCurrentGLWidget(), nullptr);
    none.OnJobReady();
    none.OnSetIsShowImg(true);
    none.LoadStrokeFont();
    EXPECT_EQ(none.StatusText(), QString());

    // Tabs alone are not enough: a view counts as current only when its workspace is marked
    // active.
    ZrGLWidget* a = none.AddView(false);
    ZrGLWidget* b = none.AddView(false);
    EXPECT_EQ(none.GetCurrentGLWidget(), nullptr);
    a->winMsg->workspace->setWorkSpaceIsActive(true);
    b->winMsg->workspace->setWorkSpaceIsActive(true);
    // With both active, the one added first wins.
    EXPECT_EQ(none.GetCurrentGLWidget(), a);

    const int number = none.docNumber;
    TestDocument second(false);
    // Numbers come from a counter shared by the windows of the process, so the next window made
    // gets the next number.
    EXPECT_EQ(second.docNumber, number + 1);
    EXPECT_TRUE(DeskShell::DocumentWindows().contains(&second));
}

TEST(DocumentWindow, AnOpenEndsWithOkOrFailedByTheLayersLoaded) {
    QTemporaryDir dir;
    loadfix::WriteTwoLayerSet(dir.path());
    TestDocument doc;
    // Created before the open so that the closing signal cannot be missed.
    QSignalSpy done(doc.view, &ZrGLWidget::CloseProgressDlg);
    doc.view->OpenFileUrl(loadfix::SetUrls(dir.path()));
    // Checked before the event loop runs again, so the status, the cleared ready flag and the
    // message ban must be set before OpenFileUrl returns. All three are undone once loading ends.
    EXPECT_EQ(doc.StatusText(), "OnLoad Job, Please Wait");
    EXPECT_FALSE(doc.view->winMsg->ready);
    EXPECT_TRUE(doc.ws()->GetBanMsg());
    // The time is only an upper limit; the wait ends as soon as the signal arrives.
    ASSERT_TRUE(done.wait(eventwaits::kHangMs));
    EXPECT_EQ(doc.StatusText(), "OnLoad Ok");
    EXPECT_TRUE(doc.view->winMsg->ready);
    EXPECT_FALSE(doc.ws()->GetBanMsg());
    EXPECT_TRUE(doc.stepUpdated);

    // Nothing readable: the open is refused with a message before anything
    // is closed, and the loaded design stays as it was.
    loadfix::WriteText(dir.path() + "/notes.txt", "no board here\n");
    // Kept to show that a refused open leaves the very same job object in place, not a reloaded
    // equal one.
    ZrJob* before = doc.ws()->GetCurJob();
    {
        // A modal box holds up the call until it is answered, so the answerer must exist before
        // the open. The inner block limits it to this one call.
        ModalBoxAnswerer boxes;
        // One file exists but holds no board data and the other does not exist; together they must
        // give one message, not one each.
        doc.view->OpenFileUrl({QUrl::fromLocalFile(dir.path() + "/notes.txt"), QUrl::fromLocalFile(dir.path() + "/x")});
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_FALSE(boxes.texts.front().isEmpty());
    }
    EXPECT_EQ(doc.StatusText(), "OnLoad Ok");
    EXPECT_TRUE(doc.view->winMsg->ready);
    EXPECT_EQ(doc.ws()->GetCurJob(), before);
}

TEST(DocumentWindow, TheStrokeFontGoesToTheCurrentWorkspace) {
    TestDocument doc;
    // Checks the resource first, so a failure below is not just a missing font file.
    ASSERT_TRUE(QFile::exists(":/geofont/standard"));
    doc.LoadStrokeFont();
    EXPECT_EQ(doc.ws()->GetFontName(), "standard");
}

TEST(DocumentWindow, MeasureReportsInMillimetresAndMils) {
    TestDocument doc;
    doc.WorkStep();
    // The points are in millimetres whatever unit is shown. From (0, 0) to (3, 4) the distance is
    // the root of 9 + 16, which is 5. In inch mode the values appear in mils, at 0.0254 mm each: 3
    // / 0.0254 = 118.110 and 5 / 0.0254 = 196.850. The live form adds the prompt for the second
    // point.
    const struct {
        std::uint32_t code;
        ZRUnitType unit;
        const char* text;
    } cases[] = {
        {zrmsg::kMeasureDone, ZR_UNIT_MM, "DX = 3.000mm, DY = 4.000mm, D = 5.000mm"},
        {zrmsg::kMeasureDone, ZR_UNIT_INCH, "DX = 118.110mil, DY = 157.480mil, D = 196.850mil"},
        {zrmsg::kMeasureLive, ZR_UNIT_MM,
         "DX = 3.000mm, DY = 4.000mm, D = 5.000mm, Click the second point or press Esc to exit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before sending, because the text is made in the unit in force when the message
        // arrives.
        doc.ws()->SetCurUnitMode(c.unit);
        doc.Send(platform::Message::Points(c.code, {0, 0}, {3, 4}));
        EXPECT_EQ(doc.StatusText(), c.text);
    }
    // Shown again from the stored points in the unit now set, but only
    // while there is a status text.
    doc.ws()->SetCurUnitMode(ZR_UNIT_INCH);
    // Carries no points. The last ones came with the live message in millimetres, so this shows
    // both the conversion to mils and that the prompt is gone.
    doc.Send(platform::Message::Plain(zrmsg::kMeasureAgain));
    EXPECT_EQ(doc.StatusText(), "DX = 118.110mil, DY = 157.480mil, D = 196.850mil");
    doc.Send(platform::Message::Plain(zrmsg::kClearStatus));
    doc.Send(platform::Message::Plain(zrmsg::kMeasureAgain));
    EXPECT_EQ(doc.StatusText(), QString());
}

TEST(DocumentWindow, StatusTextsSelectionAndTheHook) {
    TestDocument doc;
    // Watches the bridge, since a selection message is passed on as its signal and not shown as
    // text.
    QSignalSpy selection(doc.winMsg, &ZrWinMsg::UpdateSelCnt);
    doc.Send(platform::Message::Text(zrmsg::kStatusText, L"reading top"));
    EXPECT_EQ(doc.StatusText(), "reading top");
    // An empty text is a valid message and clears the status.
    doc.Send(platform::Message::Text(zrmsg::kStatusText, L""));
    EXPECT_EQ(doc.StatusText(), QString());
    doc.Send(platform::Message::Plain(zrmsg::kSecondCorner));
    EXPECT_EQ(doc.StatusText(), "Click the second point or press Esc to exit");
    doc.Send(platform::Message::Plain(zrmsg::kSelectionChanged));
    EXPECT_EQ(selection.count(), 1);
    // The four messages so far were dealt with by the window itself and must not have reached the
    // overridable hook.
    EXPECT_TRUE(doc.hooked.empty());

    doc.Send(platform::Message::Plain(zrmsg::kLayersChanged));
    // This code does go to OnWorkspaceMessage, which the test document overrides to note the code
    // and return hookResult.
    EXPECT_EQ(doc.hooked, std::vector<std::uint32_t>{zrmsg::kLayersChanged});
    // Being called is not the same as handling: the hook returned false, so the message does not
    // count as handled until hookResult is true.
    EXPECT_FALSE(doc.msgWindow->LastHandledByHook());
    doc.hookResult = true;
    doc.Send(platform::Message::Plain(zrmsg::kLayersChanged));
    EXPECT_TRUE(doc.msgWindow->LastHandledByHook());
}

TEST(DocumentWindow, AMessageFromAnotherThreadIsShownOnTheMainThread) {
    TestDocument doc;
    std::thread sender([&doc] { doc.Send(platform::Message::Text(zrmsg::kStatusText, L"from the loader")); });
    // Joined before the check, so the message has certainly been sent, and before the document
    // captured by reference can go away.
    sender.join();
    // Still empty because the main thread has not run its event loop since the send; a direct call
    // from the sender would have changed the text already.
    EXPECT_EQ(doc.StatusText(), QString());
    // Waiting runs the event loop, which delivers the message on the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&doc] { return doc.StatusText() == "from the loader"; }, eventwaits::kHangMs));
}

TEST(DocumentWindow, PictureViewClearsTheStatusAndDisablesTheSelections) {
    TestDocument doc;
    // Both labels get a text first so that clearing them can be seen.
    doc.label_info->setText("x");
    doc.label_sel->setText("y");
    doc.OnSetIsShowImg(true);
    EXPECT_TRUE(doc.view->IsShowImg());
    // The bridge carries the same state as the view, and both must change together.
    EXPECT_TRUE(doc.winMsg->showImage);
    EXPECT_EQ(doc.label_info->text(), QString());
    EXPECT_EQ(doc.label_sel->text(), QString());
    // Status messages that arrive in picture view are dropped, so the label stays empty.
    doc.Send(platform::Message::Text(zrmsg::kStatusText, L"hidden"));
    EXPECT_EQ(doc.StatusText(), QString());
}
