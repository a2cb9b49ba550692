// The board view's layer pictures on a real 12-layer board (the Siemens set
// of the shared test data): the merged pictures against the direct drawing
// of every layer (ZrStep::Render) at the same view, after showing and hiding
// layers, a zoom drawn in slices and pans that draw only the strips that
// came into view; and one layer against gerbv's render of its file at the
// same scale (skipped without gerbv).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "auditcore/workspace/tests/workspace_env.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerPictures.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "platform/testsupport/TestPng.h"

namespace fs = std::filesystem;
using platform::ViewEvent;
namespace vk = platform::vk;

namespace {

fs::path Siemens() { return fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens"; }

long Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The Siemens set opened in a workspace on an OSMesa window, every layer
// shown, the view fitted.
struct SiemensView {
    platform::OsMesaViewHost host;
    ZrWorkspace* ws = ZrWorkspace::Create();

    SiemensView(int w, int h) : host(w, h) {
        ws->AttachClientWindow(&host);
        ws->setWorkSpaceIsActive(true);
        ws->MsgWndProc(host.Resize(w, h));
        const std::string folder = Siemens().string() + "/";
        ws->GerberFileOpen(std::wstring(folder.begin(), folder.end()) + L"\n", nullptr, nullptr, true);
        host.PumpGui();
        for (ZrLayerref* l : Step()->GetAllLayerref()) l->SetShow(true);
        ws->ZoomHome();
        Settle();
    }
    ~SiemensView() { ws->Release(); }
    SiemensView(const SiemensView&) = delete;
    SiemensView& operator=(const SiemensView&) = delete;

    ZrStep* Step() const { return ws->GetCurJob()->GetWorkStep(); }
    ZrContext* Ctx() const { return ws->GetActiveContext(); }
    long Strips() const { return ws->GetLayerPictures() ? ws->GetLayerPictures()->StripsDrawn() : 0; }
    // Runs the posted slices until the picture is finished.
    void Settle() {
        while (ws->IsDrawing() || host.PendingGuiTasks() > 0) host.PumpGui();
    }
    // The picture the window shows after a paint, rows top first.
    std::vector<std::uint32_t> Shown() {
        ws->MsgWndProc(ViewEvent::Of(ViewEvent::Type::Paint));
        const platform::Bitmap& b = host.Picture();
        std::vector<std::uint32_t> out;
        out.reserve(static_cast<std::size_t>(b.Width()) * b.Height());
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) out.push_back(b.GetPixel(x, y) & 0xFFFFFFu);
        return out;
    }
    // The picture of every shown layer drawn directly at the present view.
    std::vector<std::uint32_t> Direct() {
        Ctx()->SetCurrentDc();
        Step()->Render(Ctx());
        return Shown();
    }
    // The pixels in which the window's picture differs from the direct
    // drawing: the window's taken first (the direct drawing replaces it).
    long ShownAgainstDirect() {
        const std::vector<std::uint32_t> shown = Shown();
        return Differing(shown, Direct());
    }
};


long Lit(const std::vector<std::uint32_t>& a) {
    long n = 0;
    for (std::uint32_t v : a) n += v != 0;
    return n;
}

}  // namespace

TEST(ViewPictures, MergedLayerPicturesEqualTheDirectDrawingOfARealBoard) {
    if (!fs::is_directory(Siemens())) GTEST_SKIP() << "no test data at " << Siemens();
    SiemensView v(640, 400);
    ASSERT_GE(v.Step()->GetAllLayerref().size(), 12u);

    const std::vector<std::uint32_t> merged = v.Shown();
    EXPECT_GT(Lit(merged), 640 * 400 / 10);
    EXPECT_EQ(Differing(merged, v.Direct()), 0);

    // Hiding and showing layers merges the kept pictures again.
    const long strips = v.Strips();
    std::vector<ZrLayerref*> layers = v.Step()->GetAllLayerref();
    for (std::size_t i = 0; i < layers.size(); i += 3) layers[i]->SetShow(false);
    v.ws->ViewRedraw();
    v.Settle();
    EXPECT_EQ(v.Strips(), strips);
    const std::vector<std::uint32_t> fewer = v.Shown();
    EXPECT_NE(Differing(fewer, merged), 0);
    EXPECT_EQ(Differing(fewer, v.Direct()), 0);
    // Shown again, a layer takes a free colour of the palette: those whose
    // colour changed are drawn again.
    for (ZrLayerref* l : layers) l->SetShow(true);
    v.ws->ViewRedraw();
    v.Settle();
    EXPECT_EQ(v.ShownAgainstDirect(), 0);
    // One layer hidden and shown again, as a click on its row does: merged
    // out of the kept merge and back in, nothing drawn.
    const long kept = v.Strips();
    for (ZrLayerref* one : {layers[1], layers.back()}) {
        v.Step()->SetShowLayerref(one, false);
        v.ws->ViewRedraw();
        v.Settle();
        EXPECT_EQ(v.ShownAgainstDirect(), 0);
        v.Step()->SetShowLayerref(one, true);
        v.ws->ViewRedraw();
        v.Settle();
        EXPECT_EQ(v.ShownAgainstDirect(), 0);
    }
    EXPECT_EQ(v.Strips(), kept);

    // A zoom draws every layer again at the new scale.
    v.ws->Zoom(platform::Point{320, 200}, 0.5);
    v.Settle();
    EXPECT_GT(v.Strips(), strips);
    EXPECT_EQ(v.ShownAgainstDirect(), 0);
}

TEST(ViewPictures, APanDrawsOnlyTheStripsThatCameIntoView) {
    if (!fs::is_directory(Siemens())) GTEST_SKIP() << "no test data at " << Siemens();
    SiemensView v(640, 400);
    v.ws->Zoom(platform::Point{320, 200}, 0.5);
    v.Settle();
    long shown = 0;
    for (ZrLayerref* l : v.Step()->GetAllLayerref()) shown += l->IsShow() && l->GetLayer();

    // Keys pan by a tenth of the window less 10 pixels and bring one strip
    // of each layer into view.
    for (int key : {vk::kRight, vk::kUp, vk::kLeft, vk::kDown}) {
        const long before = v.Strips();
        v.ws->MsgWndProc(ViewEvent::Key(key));
        v.Settle();
        EXPECT_EQ(v.Strips() - before, shown) << key;
        const std::vector<std::uint32_t> panned = v.Shown();
        // Drawn at the new view, a pixel on the edge of a feature may round
        // the other way than in the moved picture: a few in a thousand at most.
        EXPECT_LE(Differing(panned, v.Direct()), 640 * 400 / 1000) << key;
    }
    // The wheel without Ctrl pans up and down the same way.
    const long before = v.Strips();
    v.ws->MsgWndProc(ViewEvent::Wheel(-120, 300, 200));
    v.Settle();
    EXPECT_EQ(v.Strips() - before, shown);
    EXPECT_LE(v.ShownAgainstDirect(), 640 * 400 / 1000);
}

TEST(ViewPictures, AZoomShowsACoarsePictureAtOnceAndTheNextStepStopsTheSlices) {
    if (!fs::is_directory(Siemens())) GTEST_SKIP() << "no test data at " << Siemens();
    SiemensView v(1600, 1000);
    const long start = v.Strips();
    v.ws->Zoom(platform::Point{800, 500}, 0.5);
    // The whole board does not fit the first slice at this size: the picture
    // of the step before stands in, scaled, until the slices are done.
    ASSERT_TRUE(v.ws->IsDrawing());
    EXPECT_GT(Lit(v.Shown()), 0);
    const long first = v.Strips() - start;
    long layers = 0;
    for (ZrLayerref* l : v.Step()->GetAllLayerref()) layers += l->IsShow() && l->GetLayer();
    EXPECT_LT(first, 4 * layers);
    // The next step comes before the slices ran: they stop, and the new
    // scale's pictures are drawn whole, each layer in one to four strips by
    // what it cost before. (Back at the scale of the pictures kept from
    // before the first step there would be nothing to draw.)
    v.ws->Zoom(platform::Point{800, 500}, 1.5);
    v.Settle();
    EXPECT_FALSE(v.ws->IsDrawing());
    EXPECT_GE(v.Strips() - start - first, layers);
    EXPECT_LE(v.Strips() - start - first, 4 * layers);
    EXPECT_EQ(v.ShownAgainstDirect(), 0);
}

TEST(ViewPictures, ALayerAgreesWithGerbvsRenderOfItsFile) {
    if (!fs::is_directory(Siemens())) GTEST_SKIP() << "no test data at " << Siemens();
    if (std::system("command -v gerbv >/dev/null 2>&1") != 0) GTEST_SKIP() << "gerbv is not installed";
    constexpr int kW = 800, kH = 500;
    SiemensView v(kW, kH);
    ZrLayerref* top = nullptr;
    for (ZrLayerref* l : v.Step()->GetAllLayerref())
        if (l->GetLayer() && l->GetLayer()->GetOldName() &&
            std::wstring(l->GetLayer()->GetOldName()).find(L"L01_Top") != std::wstring::npos)
            top = l;
    ASSERT_NE(top, nullptr);
    for (ZrLayerref* l : v.Step()->GetAllLayerref()) l->SetShow(l == top);
    v.Step()->SetProfileShow(false);
    v.Step()->SetDatumShow(false);
    top->GetLayer()->SetColor(0xFFFFFF);
    // At 0.05 mm a pixel the thinnest tracks (0.1 mm) are two pixels wide:
    // thinner than a pixel the view draws a line of one pixel where gerbv
    // lights a pixel only when the track covers its centre.
    const AcGePoint2d centre = top->GetBoundBox().Center();
    v.Ctx()->SetViewMatrix(BoundBox(centre.x - kW * 0.025, centre.x + kW * 0.025, centre.y - kH * 0.025,
                                    centre.y + kH * 0.025));
    v.ws->WorldRedraw();
    v.Settle();
    // The merged layer picture, without the overlays of the window (the
    // origin mark): lit where it is not the black background's merge.
    const ZrLayerPictures* pictures = v.ws->GetLayerPictures();
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->MergedWidth(), kW);
    ASSERT_EQ(pictures->MergedHeight(), kH);
    const std::vector<std::uint32_t>& ours = pictures->Merged();

    // gerbv's picture of the file over the same window: origin the view's
    // lower-left corner, inches; resolution one pixel per pixel width.
    const BoundBox view = v.Ctx()->GetViewMatrix();
    const double dpi = 25.4 / v.Ctx()->GetPixelWidth();
    const std::string png = workspace_env::Home() + "/gerbv.png";
    char command[1024];
    std::snprintf(command, sizeof command,
                  "gerbv -x png -o '%s' -w %dx%d -D %.6f -O %.6fx%.6f -B 0 -b '#000000' -f '#FFFFFF' "
                  "'%s/80101_0125_F200_L01_Top.gdo' >/dev/null 2>&1",
                  png.c_str(), kW, kH, dpi, view.minx / 25.4, view.miny / 25.4, Siemens().string().c_str());
    ASSERT_EQ(std::system(command), 0) << command;
    platform::testsupport::RgbPicture theirs;
    ASSERT_TRUE(platform::testsupport::ReadPng(png, theirs));
    ASSERT_EQ(theirs.width, kW);
    ASSERT_EQ(theirs.height, kH);

    // The drawing tests' tolerance: the lit area within 2 %, and a pixel
    // that differs lies on the edge of a feature (a pixel of the other
    // colour next to it in gerbv's picture).
    const auto lit = [&](int x, int y) { return (theirs.At(x, y) & 0xFF) >= 128; };
    long theirsLit = 0, oursLit = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool a = (ours[static_cast<std::size_t>(kH - 1 - y) * kW + x] & 0xFFFFFFu) != 0, b = lit(x, y);
            theirsLit += b;
            oursLit += a;
            if (a == b) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    edge = nx >= 0 && ny >= 0 && nx < kW && ny < kH && lit(nx, ny) != b;
                }
            inside += !edge;
        }
    ASSERT_GT(theirsLit, kW * kH / 50);
    EXPECT_NEAR(oursLit, theirsLit, theirsLit * 0.02);
    EXPECT_LE(inside, theirsLit / 1000);
}
