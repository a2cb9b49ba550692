// Board pictures of the picture view: view placement, drill choice, the
// board-shape layer of the outline, and pictures on screen, in bitmaps and
// in PNG files. Pictures are checked by counting colour classes.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "auditcore/workspace/tests/view_fixture.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/Bitmap.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// A 1000 x 600 window over a 20 x 10 mm board whose profile starts at
// (5, 8): top copper, mask and silk, an outline ring round a cut-out and
// drill layers.
struct PictureBoard : ViewBoard {
    ZrLayerref* copper = nullptr;
    ZrLayerref* mask = nullptr;
    ZrLayerref* silk = nullptr;
    ZrLayerref* outline = nullptr;

    explicit PictureBoard(bool bottomLayers = true) : ViewBoard(1000, 600) {
        SetProfile(5, 25, 8, 18);
        copper = Typed(L"gtl", LAYER_SIGNAL);
        mask = Typed(L"gts", LAYER_SOLDER_MASK);
        silk = Typed(L"gto", LAYER_SILK_SCREEN);
        outline = Typed(L"gko", LAYER_ROUT);
        Square(10, 13, 3, copper);
        Square(10, 13, 3.2, mask);
        // Silk: a 4 x 4 mm block.
        Square(20, 13, 4, silk);
        if (bottomLayers) {
            Square(10, 13, 3, Typed(L"gbl", LAYER_SIGNAL));
            Square(10, 13, 3.2, Typed(L"gbs", LAYER_SOLDER_MASK));
        }
        // A cut-out in the board.
        Ring(13, 17, 9, 11);
        Size();
    }
    void SetProfile(double x0, double x1, double y0, double y1) {
        step->ClearProfileData();
        const AcGePoint2d p[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) step->AppendToProfile(new ZrGeoSeg(p[i], p[(i + 1) % 4]));
    }
    ZrLayerref* Typed(const wchar_t* name, LayerType type) {
        ZrLayerref* r = AddLayer(name);
        r->GetLayer()->SetLayerType(type);
        return r;
    }
    ZrLayerref* Drill(const wchar_t* name, int start, int end) {
        ZrLayerref* r = Typed(name, LAYER_DRILL);
        r->GetLayer()->SetStartPos(start);
        r->GetLayer()->SetEndPos(end);
        return r;
    }
    void Square(double x, double y, double size, ZrLayerref* on) {
        auto* s = ZrSymbolRect::Create();
        s->SetWidth(size);
        s->SetHeight(size);
        s->SetSymbolIndex(nextSymbol++);
        on->AppendSymbol(s);
        Pad(x, y, s, on);
    }
    // A closed rectangle of 0.2 mm lines on the outline layer.
    void Ring(double x0, double x1, double y0, double y1) {
        ZrSymbolCircle* line = Round(0.1, outline);
        Track(x0, y0, x1, y0, line, outline);
        Track(x1, y0, x1, y1, line, outline);
        Track(x1, y1, x0, y1, line, outline);
        Track(x0, y1, x0, y0, line, outline);
    }
};

std::size_t Count(const platform::Bitmap& b, std::uint32_t colour) {
    std::size_t n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if ((b.GetPixel(x, y) & 0xFFFFFF) == colour) ++n;
    return n;
}

// Bitmap pixels read red in the low byte.
std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((b << 16) | (g << 8) | r);
}

std::vector<ZrEntity*> Surfaces(ZrLayerref* l, bool flagged) {
    std::vector<ZrEntity*> out;
    for (ZrEntity* e : l->GetAllEntity())
        if (e->GetEntityType() == 3 && e->IsFlaged() == flagged) out.push_back(e);
    return out;
}

}  // namespace

TEST(PictureView, SetShowImagePlacesTheViewOnlyWithoutZooming) {
    struct Case {
        bool show, zoomable;
        BoundBox expected;  // invalid: the view stays
    };
    const Case cases[] = {
        {true, false, BoundBox(5, 105, 8, 68)},
        {true, true, BoundBox()},
        {false, false, BoundBox()},
    };
    for (const Case& c : cases) {
        PictureBoard b;
        b.View(300, 200);
        const BoundBox before = b.Ctx()->GetViewMatrix();
        b.ws->SetShowImage(c.show, false, c.zoomable, 10.0);
        const BoundBox v = b.Ctx()->GetViewMatrix();
        const BoundBox want = c.expected.IsValid() ? c.expected : before;
        EXPECT_NEAR(v.minx, want.minx, 1e-9);
        EXPECT_NEAR(v.maxx, want.maxx, 1e-9);
        EXPECT_NEAR(v.miny, want.miny, 1e-9);
        EXPECT_NEAR(v.maxy, want.maxy, 1e-9);
        bool show = !c.show, top = true, zoomable = !c.zoomable;
        double scale = 0;
        b.ws->GetShowImageParam(show, top, zoomable, scale);
        EXPECT_EQ(show, c.show);
        EXPECT_FALSE(top);
        EXPECT_EQ(zoomable, c.zoomable);
        EXPECT_EQ(scale, 10.0);
    }
}

TEST(PictureView, ValidDrillsPerSide) {
    PictureBoard b;
    ZrLayerref* d12 = b.Drill(L"d12", 1, 2);
    ZrLayerref* d23 = b.Drill(L"d23", 2, 3);
    ZrLayerref* thru = b.Drill(L"thru", -1, -1);
    EXPECT_EQ(b.ws->getValidDrls({d12, d23, thru}, true), (std::vector<ZrLayerref*>{d12, thru}));
    EXPECT_EQ(b.ws->getValidDrls({d12, d23, thru}, false), (std::vector<ZrLayerref*>{d23, thru}));
    EXPECT_EQ(b.ws->getValidDrls({thru}, false), (std::vector<ZrLayerref*>{thru}));
}

TEST(PictureView, WithoutAWorkStepNothingIsMade) {
    PictureBoard b;
    b.ws->SetShowImage(true, true, false, 10.0);
    b.ws->UpdateImage();
    const std::uint32_t texture = b.Ctx()->GetImageTexture();
    b.step->SetWorkLayerref(b.layer, false);
    b.ws->CloseOldJob();
    b.ws->UpdateImage();
    EXPECT_EQ(b.Ctx()->GetImageTexture(), texture);
    const platform::testing::TestTempDir dir("pellora_image");
    const std::string path = dir.Path("pellora_no_step.png");
    EXPECT_FALSE(b.ws->saveImage(path, true));
    EXPECT_FALSE(b.ws->saveImageTest(path, true));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(b.ws->getImage(true), nullptr);
    BoundBox box(1, 2, 3, 4);
    EXPECT_EQ(b.ws->getImageTest(true, box), nullptr);
    EXPECT_EQ(box.minx, 1);
    EXPECT_EQ(box.maxy, 4);
}

TEST(PictureView, SilkscreenColourFollowsTheScheme) {
    // 4 x 4 mm of silk at 23 pixels per mm.
    const double silkPixels = 16 * 23.0 * 23.0;
    std::map<int, std::pair<std::size_t, std::size_t>> whiteBlack;
    for (int scheme : {0, 3, 5}) {
        PictureBoard b;
        b.ws->SetPCBColor(scheme);
        b.ws->SetShowImage(false, true, true, 10.0);
        b.ws->ZoomHome();
        auto bmp = b.ws->getImage(true);
        ASSERT_NE(bmp, nullptr);
        whiteBlack[scheme] = {Count(*bmp, kWhite), Count(*bmp, kBlack)};
    }
    // White silk on schemes 0 and 3; on scheme 5 (a white board) the silk
    // turns black, beside the black inside of the cut-out.
    EXPECT_NEAR(static_cast<double>(whiteBlack[0].first), silkPixels, 0.2 * silkPixels);
    EXPECT_NEAR(static_cast<double>(whiteBlack[3].first), silkPixels, 0.2 * silkPixels);
    EXPECT_NEAR(static_cast<double>(whiteBlack[5].second) - static_cast<double>(whiteBlack[0].second), silkPixels,
                0.2 * silkPixels);
}

TEST(PictureView, LongestSideCap) {
    // The picture of the whole board at the nominal density, then with its
    // longest side capped: the same box, proportionally fewer pixels.
    for (bool boardPicture : {true, false}) {
        SCOPED_TRACE(boardPicture ? "board picture" : "mask and silkscreen picture");
        PictureBoard b;
        b.ws->SetShowImage(false, true, true, 10.0);
        b.ws->ZoomHome();
        BoundBox full, capped;
        auto whole = boardPicture ? b.ws->getImage(true) : b.ws->getImageTest(true, full);
        auto small = boardPicture ? b.ws->getImage(true, 100) : b.ws->getImageTest(true, capped, 100);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(small, nullptr);
        ASSERT_GT(std::max(whole->Width(), whole->Height()), 100);
        EXPECT_EQ(std::max(small->Width(), small->Height()), 100);
        EXPECT_NEAR(static_cast<double>(small->Width()) / small->Height(),
                    static_cast<double>(whole->Width()) / whole->Height(), 0.05);
        if (!boardPicture) EXPECT_TRUE(capped.isEqual(full, 1e-9));
        // A cap above the picture's size changes nothing.
        auto same = boardPicture ? b.ws->getImage(true, 100000) : b.ws->getImageTest(true, capped, 100000);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->Width(), whole->Width());
        EXPECT_EQ(same->Height(), whole->Height());
    }
}

TEST(PictureView, UpdateImageShowsTheBoardPictureInTheWindow) {
    PictureBoard b;
    platform::Bitmap const* pic = &b.host.Picture();
    const std::uint32_t board = Rgb(3, 102, 11);  // scheme 0, third colour
    b.ws->SetShowImage(true, true, false, 10.0);
    b.ws->WorldRedraw();
    b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::Paint));
    pic = &b.host.Picture();
    ASSERT_NE(b.Ctx()->GetImageTexture(), 0u);
    // The board fills 20 x 10 mm at 10 pixels per mm of the window, less
    // the copper and silk on it.
    const double boardPixels = 200.0 * 100.0 - 30 * 30 - 40 * 40;
    EXPECT_NEAR(static_cast<double>(Count(*pic, board)), boardPixels, 0.15 * boardPixels);
    EXPECT_GT(Count(*pic, kWhite), 0.8 * 40 * 40);
}

TEST(PictureView, BoardShapeLayerIsHeldByTheOutlineAndFollowsItsEdits) {
    PictureBoard b;
    ZrLayerref* shape = b.ws->GetGkoSimulationLayer(b.outline);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(b.ws->GetGkoSimulationLayer(b.outline), shape);
    EXPECT_EQ(shape->GetLayer(), b.outline->GetLayer());
    // Four clones of the lines and one flagged surface: the ring's outer
    // edge grown by the half line width.
    ASSERT_EQ(shape->GetAllEntity().size(), 5u);
    const std::vector<ZrEntity*> rings = Surfaces(shape, true);
    ASSERT_EQ(rings.size(), 1u);
    const BoundBox r = rings[0]->GetBoundBox();
    EXPECT_NEAR(r.minx, 12.8, 1e-3);
    EXPECT_NEAR(r.maxx, 17.2, 1e-3);
    EXPECT_NEAR(r.miny, 8.8, 1e-3);
    EXPECT_NEAR(r.maxy, 11.2, 1e-3);

    b.ws->SetShowImage(false, true, true, 10.0);
    b.ws->ZoomHome();
    auto before = b.ws->getImage(true);
    ASSERT_NE(before, nullptr);
    // Move the cut-out's right side from 17 to 15 mm: the cached layer goes
    // and the next call makes it again from the edited outline.
    for (ZrEntity* e : b.outline->GetAllEntity()) {
        auto* seg = static_cast<ZrSeg*>(e);
        AcGePoint2d p = seg->GetStartPoint();
        if (p.x > 16) p.x = 15;
        seg->SetStartPoint(p);
        p = seg->GetEndPoint();
        if (p.x > 16) p.x = 15;
        seg->SetEndPoint(p);
        seg->SetDirty(true);
    }
    b.outline->SetDirty(true);
    b.outline->SetNetDirty(true);
    ZrLayerref* again = b.ws->GetGkoSimulationLayer(b.outline);
    ASSERT_NE(again, nullptr);
    const std::vector<ZrEntity*> edited = Surfaces(again, true);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_NEAR(edited[0]->GetBoundBox().maxx, 15.2, 1e-3);
    auto after = b.ws->getImage(true);
    ASSERT_NE(after, nullptr);
    // The cut-out's inside shows the background: 2 x 2 mm less of it.
    EXPECT_LT(Count(*after, kBlack), Count(*before, kBlack) - 3 * 23 * 23);
}

TEST(PictureView, SavedPngsOfBothSides) {
    PictureBoard b;
    b.ws->SetShowImage(true, true, false, 10.0);
    const platform::testing::TestTempDir dir("pellora_image");
    for (bool top : {true, false}) {
        const std::string path = dir.Path(top ? "pellora_top.png" : "pellora_bot.png");
        ASSERT_TRUE(b.ws->saveImage(path, top));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        EXPECT_GT(image.width, 0u);
        EXPECT_GT(image.height, 0u);
        png_image_free(&image);
    }
}

// A side with no layers of its own and no drills gives the board shape
// alone, in a file and as a bitmap.
TEST(PictureView, SideWithoutLayersShowsTheBoardShape) {
    PictureBoard b(false);
    b.ws->SetShowImage(false, true, true, 10.0);
    b.ws->ZoomHome();
    auto bmp = b.ws->getImage(false);
    ASSERT_NE(bmp, nullptr);
    // Bare laminate over the board, the background in the cut-out.
    const double all = static_cast<double>(bmp->Width()) * bmp->Height();
    EXPECT_GT(static_cast<double>(Count(*bmp, Rgb(154, 134, 8))), 0.8 * all);
    EXPECT_GT(static_cast<double>(Count(*bmp, kBlack)), 0.01 * all);
    const platform::testing::TestTempDir dir("pellora_image");
    const std::string path = dir.Path("pellora_bare_bot.png");
    ASSERT_TRUE(b.ws->saveImage(path, false));
    EXPECT_TRUE(std::filesystem::exists(path));
}
