// Input while the board view draws: on the 12-layer Siemens set a zoom step
// of a large view is drawn in slices between the window's events; a click on
// a layer row and an arrow key made meanwhile are handled in order, the row's
// layer changes its visibility and the key pans the view, and the finished
// picture shows both. The frames are kept in the picture folder.
#include <QDir>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

namespace fs = std::filesystem;

fs::path Siemens() { return fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens"; }

void Keep(const QImage& frame, const char* name) {
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    frame.save(folder + QStringLiteral("/126-%1.png").arg(QLatin1String(name)));
}

}  // namespace

TEST(InputDuringRedraw, ALayerRowClickAndAKeyMadeWhileTheViewDrawsAreHandledInOrder) {
    if (!fs::is_directory(Siemens())) GTEST_SKIP() << "no test data at " << Siemens();
    BoardViewRig rig(1600, 1000);
    rig.Show();
    rig.OpenAndWait({FolderUrl(QString::fromStdString(Siemens().string()))});
    ZrWorkspace* ws = rig.ws();
    ZrStep* step = ws->GetCurJob()->GetWorkStep();
    ASSERT_NE(step, nullptr);
    ASSERT_GE(step->GetAllLayerref().size(), 12u);
    for (ZrLayerref* l : step->GetAllLayerref()) l->SetShow(true);
    ws->ZoomHome();
    ASSERT_TRUE(FinishDrawing(ws));
    ZrBoardWindow* window = rig.view->BoardWindow();
    Keep(window->Frame(), "home-all-layers");

    // A row of the first copper layer, as the layer panel shows it.
    ZrLayerref* layer = step->GetAllLayerref().front();
    ZrLayerItem row;
    row.winMsg = &rig.bridge;
    row.SetLayerref(layer);
    row.resize(420, 20);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row, eventwaits::kHangMs));
    ASSERT_TRUE(layer->IsShow());

    QSignalSpy frames(window, &ZrBoardWindow::FrameShown);
    ws->Zoom(platform::Point{800, 500}, 0.5);
    ASSERT_TRUE(ws->IsDrawing()) << "the zoomed picture fitted one slice";
    // The first frame of the step: the picture before it, scaled.
    ASSERT_TRUE(frames.wait(eventwaits::kHangMs));
    Keep(window->Frame(), "zoom-coarse");
    const double before = ws->GetActiveContext()->GetViewMatrix().minx;
    // A single click on the name: its delay passes while the slices run
    // (however long the machine takes to serve it).
    QTest::mouseClick(row.label_right, Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([layer] { return !layer->IsShow(); }, eventwaits::kHangMs));
    EXPECT_GT(ws->GetActiveContext()->GetViewMatrix().minx, before);
    ASSERT_TRUE(FinishDrawing(ws));
    Keep(window->Frame(), "zoom-panned-layer-hidden");

    // The finished picture is the direct drawing of what is shown now. The
    // slices end where the machine's speed ends them, and a pixel where one
    // slice's drawing meets the next may come out apart from the one-pass
    // drawing (seen once: 1 pixel); a picture of before the click or the
    // key differs in many thousands.
    const QImage shown = window->Frame();
    ws->GetActiveContext()->SetCurrentDc();
    step->Render(ws->GetActiveContext());
    ws->ReDraw();
    ws->GetActiveContext()->SwapBuffer();
    ASSERT_TRUE(eventwaits::ServeQueuedEvents());
    EXPECT_LE(DifferingPixels(shown, window->Frame()), 16);

    // The click shows the layer again.
    QTest::mouseClick(row.label_right, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([layer] { return layer->IsShow(); }, eventwaits::kHangMs));
    ASSERT_TRUE(FinishDrawing(ws));
}
