// The conversion path of a load: one native design file uploaded, the wait
// for the service's result, its cancellation and the messages of its codes.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ZrNetConnect.h"

using loadfix::ScriptedView;

namespace {

// Drives one load whose design file is not Gerber data, so it goes through the upload with the
// scripted code and md5. The inner rig deletes the view, so nothing else here may. Members are
// destroyed in reverse order: the temporary folder, declared first, still exists while the view
// and its loading thread are torn down.
struct ConvertRig {
    QTemporaryDir dir;
    ScriptedView* view = new ScriptedView;
    BoardViewRig rig{320, 240, view};
    QString design;
    QStringList starts;

    explicit ConvertRig(int uploadCode, const QString& type = "PADS") {
        design = dir.path() + "/design.pcb";
        loadfix::WriteText(design, "not a Gerber file\n");
        view->uploadCode = uploadCode;
        view->uploadMd5 = "abc";
        view->designType = type;
        QObject::connect(view, &ZrGLWidget::StartType, [this](const int& t) { starts << QString::number(t); });
    }
    // Starts the open and waits until the thread reported its upload.
    ZrLoadJobThread* Start() {
        view->OpenFileUrl({QUrl::fromLocalFile(design)});
        ZrLoadJobThread* t = view->LoadThread();
        if (!t) return nullptr;
        // Either event ends the wait, so a load that stops without reporting a code does not use
        // up the whole deadline. The outcome is not checked here; the tests look at the codes and
        // at IsLoading() themselves.
        QTest::qWaitFor([this] { return !view->codes.isEmpty() || !view->IsLoading(); }, eventwaits::kHangMs);
        return t;
    }
    void WaitDone() {
        QTest::qWaitFor([this] { return !view->IsLoading(); }, eventwaits::kHangMs);
        QCoreApplication::processEvents();
    }
};

int LayerCount(ZrWorkspace* ws) { return static_cast<int>(ws->GetCurJob()->GetLayers().size()); }

}  // namespace

TEST(BoardConvert, ARefusedUploadEndsAfterItsCodeWithItsMessage) {
    ConvertRig c(2);
    c.Start();
    c.WaitDone();
    // A load that goes on to open the returned data adds a further "0", as the matching case below
    // shows, so exactly two entries mean that this one stopped at the upload.
    EXPECT_EQ(c.starts, (QStringList{"0", "1"}));
    EXPECT_EQ(c.view->codes, QList<int>{2});
    ASSERT_EQ(c.view->messages.size(), 1);
    EXPECT_EQ(c.view->messages[0].second, 460);
    EXPECT_EQ(LayerCount(c.rig.ws()), 0);
}

TEST(BoardConvert, TheCodesWithMessagesAndThoseWithout) {
    const struct {
        int code;
        bool shown;
        int width;
    } cases[] = {{2, true, 460}, {8, true, 0}, {10, true, 0}, {-76, true, 0}, {7, false, 0}, {0, false, 0}, {-1, false, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        // No case expects -5, so the check also proves that a code without a message still sets
        // the width, to 0.
        int width = -5;
        const QString text = ZrGLWidget::ConvertMessage(k.code, width);
        EXPECT_EQ(!text.isEmpty(), k.shown);
        EXPECT_EQ(width, k.width);
    }
    int width = 0;
    EXPECT_EQ(ZrGLWidget::ConvertMessage(-76, width),
              "There is a blind buried hole in you file. PADS blind buried hole analysis is not supported at this "
              "time !");
}

TEST(BoardConvert, AMatchingResultOpensTheReturnedGerberData) {
    ConvertRig c(0, "PADS");
    loadfix::WriteTwoLayerSet(c.dir.path() + "/gerber");
    ZrLoadJobThread* t = c.Start();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(c.starts, (QStringList{"0", "1"}));
    EXPECT_EQ(c.view->codes, QList<int>{0});
    // Code 0 only says that the upload was accepted. The thread now waits for the result, which
    // leaves time to attach the spy before SetConvertResult() lets it go on.
    EXPECT_TRUE(c.view->IsLoading());
    QSignalSpy listed(t, &ZrLoadJobThread::UpdatePCBFileList);
    ZrConvertResult result;
    result.gerberPath = c.dir.path() + "/gerber/";
    result.bomPath = c.dir.path() + "/bom.xlsx";
    result.coordinatePath = c.dir.path() + "/pos.txt";
    result.md5 = "abc";
    ZrNetConnect::GetInstance()->GetLoadJobThread()->SetConvertResult(result);
    c.WaitDone();
    EXPECT_EQ(c.starts, (QStringList{"0", "1", "0"}));
    EXPECT_EQ(LayerCount(c.rig.ws()), 4);
    // The job is named after the uploaded design.pcb, not after the folder the Gerber data came
    // from.
    EXPECT_EQ(QString::fromStdWString(c.rig.ws()->GetCurJob()->GetJobName()), "design");
    ASSERT_EQ(listed.count(), 1);
    EXPECT_EQ(listed[0][1].toString(), c.design);
    EXPECT_EQ(listed[0][3].toStringList(), (QStringList{result.gerberPath, result.bomPath, result.coordinatePath}));
    EXPECT_EQ(listed[0][4].toUInt(), 4u);
}

TEST(BoardConvert, AFailedOrForeignResultLoadsNothing) {
    // Each pair breaks one condition only: -76 comes with the right md5, and "other" comes with a
    // successful code. The failure shows its message, while the foreign result is dropped
    // silently.
    for (const auto& [code, md5] : {std::pair<int, QString>{-76, "abc"}, {0, "other"}}) {
        SCOPED_TRACE(code);
        ConvertRig c(0);
        loadfix::WriteTwoLayerSet(c.dir.path() + "/gerber");
        ASSERT_NE(c.Start(), nullptr);
        ZrConvertResult result;
        result.result = code;
        result.md5 = md5;
        result.gerberPath = c.dir.path() + "/gerber/";
        ZrNetConnect::GetInstance()->GetLoadJobThread()->SetConvertResult(result);
        c.WaitDone();
        EXPECT_EQ(LayerCount(c.rig.ws()), 0);
        EXPECT_EQ(c.view->messages.size(), code == -76 ? 1 : 0);
    }
}

TEST(BoardConvert, PauseEndsTheWaitWithMinusOne) {
    ConvertRig c(0);
    ASSERT_NE(c.Start(), nullptr);
    ASSERT_TRUE(c.view->IsLoading());
    ZrNetConnect::GetInstance()->StopProcessResult();
    c.WaitDone();
    // The 0 is the accepted upload and the -1 the ended wait.
    EXPECT_EQ(c.view->codes, (QList<int>{0, -1}));
    EXPECT_EQ(LayerCount(c.rig.ws()), 0);
}

TEST(BoardConvert, ANewerThreadEndsTheWaitOfAnOlderOne) {
    ConvertRig first(0);
    ConvertRig second(0);
    ZrLoadJobThread* older = first.Start();
    ASSERT_NE(older, nullptr);
    // Both loads share the one ZrNetConnect instance, so starting the second ends the wait of the
    // first, which then reports -1 just as a pause does.
    ASSERT_NE(second.Start(), nullptr);
    first.WaitDone();
    EXPECT_EQ(first.view->codes, (QList<int>{0, -1}));
    EXPECT_TRUE(second.view->IsLoading());
    ZrNetConnect::GetInstance()->StopProcessResult();
    second.WaitDone();
}

TEST(BoardConvert, DeletingTheViewWhileAConversionWaitsEndsTheThreadCleanly) {
    // Qt's warning about a thread destroyed while running is fatal here.
    auto c = std::make_unique<ConvertRig>(0);
    ASSERT_NE(c->Start(), nullptr);
    ASSERT_TRUE(c->view->IsLoading());
    c.reset();
    // The shared instance must let go of the thread as it ends, or a later result would be handed
    // to a deleted object.
    EXPECT_EQ(ZrNetConnect::GetInstance()->GetLoadJobThread(), nullptr);
}
