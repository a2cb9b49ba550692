// The board on a real X screen: the window shows what the OSMesa surface
// drew, and a pad lies where the view transform puts it. Runs under xvfb-run
// with the xcb platform (ctest has an entry for it); skipped elsewhere.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/tests/board_view_rig.h"

namespace {

namespace fs = std::filesystem;

// The first flash of the layer whose name holds `part`, and its layer.
ZrFlash* FirstFlash(ZrStep* step, const wchar_t* part, ZrLayerref** layer) {
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        if (!ref->GetLayer() || !wcsstr(ref->GetLayer()->GetName(), part)) continue;
        for (ZrEntity* e : ref->GetAllEntity()) {
            if (auto* flash = dynamic_cast<ZrFlash*>(e)) {
                *layer = ref;
                return flash;
            }
        }
    }
    return nullptr;
}

}  // namespace

TEST(BoardScreen, TheWindowShowsTheSurfaceAndAPadWhereTheViewPutsIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    const fs::path set = fs::path(PELLORA_TESTDATA_DIR) / "gerbv" / "example" / "hellboard";
    if (!fs::is_directory(set)) GTEST_SKIP() << "no test data at " << set;

    BoardViewRig rig(480, 360);
    rig.Show();
    rig.OpenAndWait({FolderUrl(QString::fromStdString(set.string()))});
    ZrJob* job = rig.ws()->GetCurJob();
    ASSERT_NE(job, nullptr);
    ASSERT_FALSE(job->GetLayers().empty());
    ZrStep* step = job->GetWorkStep();
    ASSERT_NE(step, nullptr);

    // Only the front copper is shown, so the pad's pixel has its colour.
    ZrLayerref* front = nullptr;
    ZrFlash* pad = FirstFlash(step, L"Top Layer", &front);
    std::wstring names;
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref->GetLayer()) names += std::wstring(ref->GetLayer()->GetName()) + L" ";
    ASSERT_NE(pad, nullptr) << QString::fromStdWString(names).toStdString();
    for (ZrLayerref* ref : step->GetAllLayerref()) ref->SetShow(ref == front);
    ZrBoardWindow* window = rig.view->BoardWindow();
    QSignalSpy shown(window, &ZrBoardWindow::FrameShown);
    rig.ws()->ZoomHome();
    rig.ws()->WorldRedraw();
    // On the screen once the window showed a frame after the redraw and the
    // view draws nothing more.
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown.count() > 0; }, eventwaits::kHangMs));
    ASSERT_TRUE(FinishDrawing(rig.ws()));

    const QImage frame = window->Frame().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), window->size() * window->devicePixelRatio());
    const QImage grab = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grab.size(), frame.size());
    EXPECT_EQ(DifferingPixels(frame, grab), 0);

    ZrContext* ctx = rig.ws()->GetActiveContext();
    ASSERT_NE(ctx, nullptr);
    const BoundBox v = ctx->GetViewMatrix();
    const double pw = ctx->GetPixelWidth();
    const AcGePoint2d at = pad->GetPosition();
    const int px = static_cast<int>((at.x - v.minx) / pw);
    const int py = static_cast<int>((v.maxy - at.y) / pw);
    ASSERT_TRUE(grab.rect().contains(px, py)) << px << "," << py;
    const std::uint32_t colour = front->GetLayer()->GetColor();  // 0x00BBGGRR
    const QRgb seen = grab.pixel(px, py);
    EXPECT_EQ(qRed(seen), static_cast<int>(colour & 0xFF));
    EXPECT_EQ(qGreen(seen), static_cast<int>((colour >> 8) & 0xFF));
    EXPECT_EQ(qBlue(seen), static_cast<int>((colour >> 16) & 0xFF));
}
