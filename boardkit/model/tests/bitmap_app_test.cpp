// Layer pictures on OSMesa: the OR, XOR and AND combinations, mirroring,
// channel counts, saved PNG and JPG files read back, and the failures a
// caller must be able to see.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/OSMesaSurface.h"
#include "platform/testsupport/TestJpeg.h"
#include "platform/testsupport/TestPng.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// A layer in step of square pads, referring to a layer of the given colour.
struct PadLayer {
    entity_fixture::Layer L;
    ZrLayer* layer = ZrLayer::Create();
    explicit PadLayer(std::uint32_t colour) {
        layer->SetColor(colour);
        L.layer->SetLayer(layer);
    }
    ~PadLayer() { layer->Release(); }
    PadLayer(const PadLayer&) = delete;
    PadLayer& operator=(const PadLayer&) = delete;

    // A square pad of side s centred at (x, y).
    PadLayer& Pad(double x, double y, double s) {
        ZrFlash* f = ZrFlash::Create();
        f->SetPosition(AcGePoint2d(x, y));
        f->SetSymbol(L.Add(entity_fixture::Rect(s, s)));
        L.Adopt(f);
        return *this;
    }
    ZrLayerref* get() { return L.layer; }
};

// Pictures here map the view (0,0)-(40,20) onto 80 x 40 pixels: board point
// (x, y) is pixel (2x, 40 - 2y) counted from the top.
const BoundBox kView(0, 40, 0, 20);
std::uint32_t At(const platform::Bitmap& b, double x, double y) {
    return b.GetPixel(static_cast<int>(2 * x), static_cast<int>(40 - 2 * y));
}

using Png = platform::testsupport::RgbPicture;
using platform::testsupport::ReadPng;

Png ReadJpg(const std::string& path) {
    Png out;
    platform::testsupport::ReadJpeg(path, out);
    return out;
}

bool Near(std::uint32_t a, std::uint32_t b, int tol) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol) return false;
    return true;
}

}  // namespace

// One layer drawn in a colour passed by the caller: the layer keeps its
// own colour, and the view box fills the picture.
TEST(LayerPictureTest, DrawLayerOnDcUsesTheGivenColour) {
    PadLayer a(kRed);
    a.Pad(10, 10, 4);
    std::unique_ptr<platform::Bitmap> pic = ZrCreateBitmapMemory(nullptr, 80, 40);
    ASSERT_TRUE(pic);
    platform::MemoryDC dc;
    dc.SelectBitmap(pic.get());
    ASSERT_TRUE(DrawLayerOnDc(&dc, a.get(), kView, 80, 40, kWhite, kBlue, false));
    EXPECT_EQ(At(*pic, 10, 10), kBlue);
    EXPECT_EQ(At(*pic, 20, 10), kWhite);
    EXPECT_EQ(a.layer->GetColor(), kRed);
    // About 8 x 8 pixels of pad.
    EXPECT_NEAR(GetColorPixelCount(&dc, pic.get(), 80, 40, 4) - GetColorPixelCount(&dc, pic.get(), 80, 40, 1), 64, 16);

    // Without a picture, nothing is drawn and the caller is told.
    platform::MemoryDC empty;
    EXPECT_FALSE(DrawLayerOnDc(&empty, a.get(), kView, 80, 40, kWhite, kBlue, false));
    EXPECT_FALSE(DrawLayerOnDc(nullptr, a.get(), kView, 80, 40, kWhite, kBlue, false));

    // Shapes are drawn in their colour the same way.
    ZrGeoShape* disc = ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(30, 10), 3));
    ASSERT_TRUE(DrawGeoShapeOnDc(&dc, {disc}, kView, 80, 40, 0, kGreen));
    EXPECT_EQ(At(*pic, 30, 10), kGreen);
    EXPECT_EQ(At(*pic, 10, 10), 0u);
    disc->Release();
}

TEST(LayerPictureTest, OrPictureOverTheCommonBox) {
    PadLayer a(kRed), b(kGreen);
    a.Pad(2, 2, 4).Pad(10, 2, 4);   // box (0,0)-(12,4)
    b.Pad(10, 2, 4).Pad(18, 2, 4);  // box (8,0)-(20,4)
    ZrBitmapApplication app;
    // Union box (0,0)-(20,4) over 100 x 20 pixels: 5 pixels per unit.
    std::unique_ptr<platform::Bitmap> pic = app.CreateLayerBitmap({a.get(), b.get()}, 0, 100, 20);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GetPixel(10, 10), kRed);
    EXPECT_EQ(pic->GetPixel(50, 10), kRed | kGreen);  // both layers
    EXPECT_EQ(pic->GetPixel(90, 10), kGreen);
    EXPECT_EQ(pic->GetPixel(30, 10), 0u);
    // Highlighted entities come in white.
    a.get()->GetAllEntity().front()->SetHighLight(true);
    pic = app.CreateLayerBitmap({a.get(), b.get()}, 0, 100, 20);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GetPixel(10, 10), kWhite);
    EXPECT_EQ(a.layer->GetColor(), kRed);
}

// XOR in colour mode keeps a white background for any number of layers;
// AND in monochrome is the black union on white; mirroring flips columns.
TEST(LayerPictureTest, CombinedPicturesByModeAndCount) {
    PadLayer a(kRed), b(kGreen), c(kBlue);
    a.Pad(5, 10, 4);
    b.Pad(15, 10, 4);
    c.Pad(25, 10, 4);
    ZrBitmapApplication app;
    struct Case {
        std::vector<ZrLayerref*> layers;
        bool mirror, mono;
        // Expected colour at x = 5, 15, 25, 35 (y = 10).
        std::uint32_t at[4];
    };
    const Case cases[] = {
        {{a.get()}, false, false, {kRed, kWhite, kWhite, kWhite}},
        // The second layer is drawn on black: its feature over white inverts.
        {{a.get(), b.get()}, false, false, {kRed, kWhite ^ kGreen, kWhite, kWhite}},
        {{a.get(), b.get(), c.get()}, false, false, {kRed, kGreen, kBlue, kWhite}},
        {{a.get(), b.get(), c.get()}, false, true, {0, 0, 0, kWhite}},
        {{a.get()}, false, true, {0, kWhite, kWhite, kWhite}},
        // Mirrored: x maps to 40 - x.
        {{a.get()}, true, false, {kWhite, kWhite, kWhite, kRed}},
        {{a.get(), c.get()}, true, true, {kWhite, 0, kWhite, 0}},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::unique_ptr<platform::Bitmap> pic = app.CreateLayerBitmap(k.layers, 0x123456, kView, 80, 40, k.mirror, k.mono);
        ASSERT_TRUE(pic);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(At(*pic, 5 + 10 * j, 10), k.at[j]) << "x " << 5 + 10 * j;
        EXPECT_EQ(At(*pic, 20, 18), kWhite);
    }
}

TEST(LayerPictureTest, PerLayerMirrorAndWhiteLayers) {
    PadLayer white(kWhite), green(kGreen);
    white.Pad(5, 10, 4);
    green.Pad(15, 10, 4);
    ZrBitmapApplication app;
    // Only the second layer is mirrored: 15 maps to 25.
    ZrColor::InitColor();
    std::unique_ptr<platform::Bitmap> pic =
        app.CreateMirrorLayerBitmap({white.get(), green.get()}, 0, kView, 80, 40, {false, true}, false);
    ASSERT_TRUE(pic);
    EXPECT_EQ(At(*pic, 5, 10), ZrColor::GetColorForId(0));  // the palette's first free colour
    EXPECT_EQ(At(*pic, 15, 10), kWhite);
    EXPECT_EQ(At(*pic, 25, 10), kWhite ^ kGreen);
    EXPECT_EQ(white.layer->GetColor(), kWhite);

    // Entries 1 to 9 taken, the next free one is the palette's white: the
    // stand-in colour is used.
    for (int i = 1; i < 10; ++i) ZrColor::GetFreeColor();
    pic = app.CreateMirrorLayerBitmap({white.get()}, 0, kView, 80, 40, {}, false);
    ASSERT_TRUE(pic);
    EXPECT_EQ(At(*pic, 5, 10), 0x5134D6u);
    // Monochrome ignores colours.
    pic = app.CreateMirrorLayerBitmap({white.get()}, 0, kView, 80, 40, {true}, true);
    ASSERT_TRUE(pic);
    EXPECT_EQ(At(*pic, 35, 10), 0u);
    EXPECT_EQ(At(*pic, 5, 10), kWhite);
}

TEST(LayerPictureTest, EmptyLayerListsAndImpossibleSizes) {
    ZrBitmapApplication app;
    std::unique_ptr<platform::Bitmap> blanks[] = {app.CreateLayerBitmap({}, kWhite, 16, 8),
                                                  app.CreateLayerBitmap({}, 0, kView, 16, 8, true, true),
                                                  app.CreateMirrorLayerBitmap({}, 0, kView, 16, 8, {}, false)};
    for (const std::unique_ptr<platform::Bitmap>& pic : blanks) {
        ASSERT_TRUE(pic);
        EXPECT_EQ(GetColorPixelCount(nullptr, pic.get(), 16, 8, 0), 128);
        EXPECT_EQ(GetColorPixelCount(nullptr, pic.get(), 16, 8, 7), 0);  // all zero
    }
    PadLayer a(kRed);
    a.Pad(5, 10, 4);
    // Sizes whose byte count is beyond 64 bits give null.
    EXPECT_EQ(ZrCreateBitmapMemory(nullptr, INT_MAX, INT_MAX), nullptr);
    EXPECT_EQ(app.CreateLayerBitmap({a.get()}, 0, INT_MAX, INT_MAX), nullptr);
    EXPECT_EQ(app.CreateLayerBitmap({a.get()}, 0, kView, 0, 40, false, false), nullptr);
    EXPECT_EQ(app.CreateMirrorLayerBitmap({a.get()}, 0, kView, 80, -1, {}, false), nullptr);
    const platform::testing::TestTempDir scratch("pellora_bitmap_test");
    const std::string dir = scratch.Path();
    EXPECT_FALSE(app.CreateLayerPngBitmap({a.get()}, 0, INT_MAX, INT_MAX, dir + "/huge"));
    EXPECT_FALSE(fs::exists(dir + "/huge.png"));
    EXPECT_FALSE(app.CreateAdaptionPngBitmap({}, 0, 100, dir + "/none"));
}

// Appending a list of layers through one drawing context gives the same
// bytes as appending them one by one, whatever the operation: each layer is
// still drawn on a cleared picture, so a negative pad, the hole of a pour
// (stencil) and the white of a highlight never reach the next layer.
TEST(LayerPictureTest, AppendingAListEqualsAppendingEachLayer) {
    PadLayer a(kRed), b(kGreen), c(kBlue);
    a.Pad(5, 10, 6).Pad(12, 5, 3);
    ZrFlash* hole = ZrFlash::Create();  // a negative pad inside the first one
    hole->SetPosition(AcGePoint2d(5, 10));
    hole->SetSymbol(a.L.Add(entity_fixture::Rect(2, 2)));
    hole->SetPositive(false);
    a.L.Adopt(hole);
    ZrSurface* pour = ZrSurface::Create();
    pour->AppendLoop(geo_test::Polygon({{8, 8}, {30, 8}, {30, 18}, {8, 18}}));
    pour->AppendLoop(geo_test::Polygon({{12, 10}, {20, 10}, {20, 16}, {12, 16}}));
    b.L.Adopt(pour);
    c.Pad(15, 13, 4).Pad(35, 3, 5);
    c.get()->GetAllEntity().back()->SetHighLight(true);
    const std::vector<ColouredLayer> layers = {{a.get(), kRed}, {b.get(), kGreen}, {nullptr, kWhite}, {c.get(), kBlue}};
    for (platform::RasterOp op : {platform::RasterOp::kOr, platform::RasterOp::kXor, platform::RasterOp::kCopy})
        for (bool mirrored : {false, true}) {
            std::unique_ptr<platform::Bitmap> one = ZrCreateBitmapMemory(nullptr, 80, 40);
            std::unique_ptr<platform::Bitmap> all = ZrCreateBitmapMemory(nullptr, 80, 40);
            ASSERT_TRUE(one && all);
            platform::MemoryDC oneDc, allDc;
            oneDc.SelectBitmap(one.get());
            allDc.SelectBitmap(all.get());
            for (const ColouredLayer& l : layers)
                ASSERT_TRUE(AppendLayerToBitmap(&oneDc, l.first, l.second, 0x102030, kView, 80, 40, op, mirrored));
            ASSERT_TRUE(AppendLayersToBitmap(&allDc, layers, 0x102030, kView, 80, 40, op, mirrored));
            EXPECT_EQ(std::vector<std::uint8_t>(all->Bits(), all->Bits() + all->SizeBytes()),
                      std::vector<std::uint8_t>(one->Bits(), one->Bits() + one->SizeBytes()))
                << static_cast<int>(op) << " " << mirrored;
            if (op != platform::RasterOp::kOr || mirrored) continue;
            // What was compared holds the features: copper, the negative
            // pad and the pour's hole in the background, the highlight.
            EXPECT_EQ(At(*all, 3, 8) & 0xFFu, 0xFFu);
            EXPECT_EQ(At(*all, 5, 10) & 0xFFu, 0x30u);
            EXPECT_EQ(At(*all, 25, 13) & 0xFF00u, 0xFF00u);
            EXPECT_EQ(At(*all, 16, 13) & 0xFF00u, 0x2000u);
            EXPECT_EQ(At(*all, 35, 3), kWhite);
        }
    platform::MemoryDC noPicture;
    EXPECT_FALSE(AppendLayersToBitmap(&noPicture, layers, 0, kView, 80, 40, platform::RasterOp::kOr));
}

namespace {

// Pictures of a varied layer (a negative pad, a pour with a hole, a
// highlight) at several sizes, backgrounds and colours, the same size again
// after another, and pictures narrower, shorter or both than one before
// (which a kept canvas draws in a corner of its grown surface).
struct CanvasCase {
    int width, height;
    std::uint32_t background, colour;
};
const CanvasCase kCanvasCases[] = {
    {80, 40, 0, kRed},   {80, 40, kWhite, kBlue}, {37, 23, 0x102030, kGreen},
    {160, 80, 0, kRed},  {80, 40, 0, kGreen},     {30, 90, kWhite, kRed},
    {160, 80, 0, kBlue}, {37, 23, 0, kRed}};

struct VariedLayer : PadLayer {
    VariedLayer() : PadLayer(kRed) {
        Pad(5, 10, 6).Pad(35, 3, 5);
        ZrFlash* hole = ZrFlash::Create();
        hole->SetPosition(AcGePoint2d(5, 10));
        hole->SetSymbol(L.Add(entity_fixture::Rect(2, 2)));
        hole->SetPositive(false);
        L.Adopt(hole);
        ZrSurface* pour = ZrSurface::Create();
        pour->AppendLoop(geo_test::Polygon({{8, 8}, {30, 8}, {30, 18}, {8, 18}}));
        pour->AppendLoop(geo_test::Polygon({{12, 10}, {20, 10}, {20, 16}, {12, 16}}));
        L.Adopt(pour);
        get()->GetAllEntity().front()->SetHighLight(true);
    }
};

using Bytes = std::vector<std::uint8_t>;
Bytes BytesOf(const platform::Bitmap& b) {
    return Bytes(b.Bits(), b.Bits() + b.SizeBytes());
}

// The picture of `draw` on a new canvas, i.e. through a rendering context
// made for it alone.
template <class Draw>
Bytes OwnContextPicture(const CanvasCase& c, const Draw& draw) {
    PictureCanvas canvas;
    ZrContext* ctx = canvas.Begin(kView, c.width, c.height, c.background);
    EXPECT_NE(ctx, nullptr);
    if (!ctx) return Bytes();
    draw(ctx);
    canvas.End();
    return BytesOf(*canvas.Picture());
}

// Each case on a picture of its own through a context of its own.
Bytes FreshPicture(ZrLayerref* layer, const CanvasCase& c) {
    return OwnContextPicture(c, [&](ZrContext* ctx) {
        layer->DrawEntitys(ctx, true, c.colour);
        layer->DrawHighLightEntitys(ctx, true);
    });
}

// Every case through one canvas, in order.
std::vector<Bytes> CanvasPictures(ZrLayerref* layer, PictureCanvas& canvas) {
    std::vector<Bytes> out;
    for (const CanvasCase& c : kCanvasCases) {
        ZrContext* ctx = canvas.Begin(kView, c.width, c.height, c.background);
        if (!ctx) return out;
        layer->DrawEntitys(ctx, true, c.colour);
        layer->DrawHighLightEntitys(ctx, true);
        canvas.End();
        out.push_back(BytesOf(*canvas.Picture()));
    }
    return out;
}

}  // namespace

// A canvas kept across pictures of several sizes gives the bytes of a
// context made for each picture, leaves the context current before each
// picture current after it, and works on two threads at once.
TEST(LayerPictureTest, CanvasReusedAcrossSizesMatchesFreshContexts) {
    VariedLayer layer;
    std::vector<Bytes> fresh;
    for (const CanvasCase& c : kCanvasCases) fresh.push_back(FreshPicture(layer.get(), c));

    // Another rendering context is current while the canvas draws.
    std::unique_ptr<platform::Bitmap> other = ZrCreateBitmapMemory(nullptr, 8, 8);
    std::shared_ptr<platform::GLContext> outer = platform::CreateBitmapContext(*other, {});
    ASSERT_TRUE(outer && outer->MakeCurrent());
    {
        PictureCanvas canvas;
        EXPECT_EQ(canvas.Begin(kView, 0, 40, 0), nullptr);
        const std::vector<Bytes> reused = CanvasPictures(layer.get(), canvas);
        ASSERT_EQ(reused.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(reused[i], fresh[i]) << "case " << i;
        EXPECT_TRUE(outer->IsCurrent());
    }
    {
        // Made beforehand at a size larger than the first pictures, the
        // canvas draws them in a corner of its surface, with the same bytes.
        PictureCanvas canvas;
        EXPECT_FALSE(canvas.Reserve(0, 10));
        ASSERT_TRUE(canvas.Reserve(100, 60));
        EXPECT_TRUE(outer->IsCurrent());
        const std::vector<Bytes> reserved = CanvasPictures(layer.get(), canvas);
        ASSERT_EQ(reserved.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(reserved[i], fresh[i]) << "reserved, case " << i;
        EXPECT_TRUE(outer->IsCurrent());
    }
    EXPECT_TRUE(outer->IsCurrent());
    platform::GLContext::ReleaseCurrent();

    // Two threads at once, through canvases and through contexts made for
    // each picture: pictures of one size never draw into each other.
    std::vector<Bytes> threaded[2];
    std::thread workers[2];
    for (int t = 0; t < 2; ++t)
        workers[t] = std::thread([&, t] {
            PictureCanvas canvas;
            for (int round = 0; round < 4; ++round) {
                if (round % 2 == t) {
                    for (Bytes& b : CanvasPictures(layer.get(), canvas)) threaded[t].push_back(std::move(b));
                } else {
                    for (const CanvasCase& c : kCanvasCases) threaded[t].push_back(FreshPicture(layer.get(), c));
                }
            }
        });
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(threaded[t].size(), 4 * fresh.size()) << "thread " << t;
        for (std::size_t i = 0; i < threaded[t].size(); ++i)
            EXPECT_EQ(threaded[t][i], fresh[i % fresh.size()]) << "thread " << t << " picture " << i;
    }
}

// The process's kept canvas: every lease gets the same canvas (one rendering
// context for every size), a lease inside a lease draws on a canvas of its
// own, and the pictures, on one thread or on two at once, are the bytes of
// contexts made for each picture.
TEST(LayerPictureTest, KeptCanvasServesEveryUserWithTheSameBytes) {
    VariedLayer layer;
    std::vector<Bytes> fresh;
    for (const CanvasCase& c : kCanvasCases) fresh.push_back(FreshPicture(layer.get(), c));

    PictureCanvas* first = nullptr;
    {
        SharedPictureCanvas lease;
        first = &lease.get();
        SharedPictureCanvas nested;
        EXPECT_NE(&nested.get(), first);
    }
    {
        SharedPictureCanvas again;
        EXPECT_EQ(&again.get(), first);
    }

    auto leasedPictures = [&layer] {
        std::vector<Bytes> out;
        for (const CanvasCase& c : kCanvasCases) {
            SharedPictureCanvas lease;
            ZrContext* ctx = lease.get().Begin(kView, c.width, c.height, c.background);
            if (!ctx) return out;
            layer.get()->DrawEntitys(ctx, true, c.colour);
            layer.get()->DrawHighLightEntitys(ctx, true);
            lease.get().End();
            out.push_back(BytesOf(*lease.get().Picture()));
        }
        return out;
    };
    EXPECT_EQ(leasedPictures(), fresh);
    std::vector<Bytes> threaded[2];
    std::thread workers[2];
    for (int t = 0; t < 2; ++t)
        workers[t] = std::thread([&, t] {
            for (int round = 0; round < 3; ++round)
                for (Bytes& b : leasedPictures()) threaded[t].push_back(std::move(b));
        });
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(threaded[t].size(), 3 * fresh.size()) << "thread " << t;
        for (std::size_t i = 0; i < threaded[t].size(); ++i)
            EXPECT_EQ(threaded[t][i], fresh[i % fresh.size()]) << "thread " << t << " picture " << i;
    }
}

// Pictures drawn for a caller's device context (one layer, several layers,
// shapes) come from the kept canvas when the picture has the drawn size: the
// caller's picture, whatever it held, gets every byte a context of its own
// gives, alone, inside another lease and on two threads at once. A picture
// of another size is still drawn.
TEST(LayerPictureTest, PicturesForADeviceContextHaveTheBytesOfAContextOfTheirOwn) {
    VariedLayer layer;
    PadLayer second(kGreen);
    second.Pad(20, 10, 8);
    ZrGeoShape* disc = ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(30, 10), 3));
    ZrGeoShape* seg = ZrGeoShape::Create(new ZrGeoSeg(AcGePoint2d(2, 2), AcGePoint2d(38, 17), 0.75));
    const std::vector<ZrGeoShape*> shapes = {disc, seg};
    const std::vector<ZrLayerref*> both = {layer.get(), second.get()};

    struct Expected {
        Bytes one, several, drawnShapes;
    };
    std::vector<Expected> expected;
    for (const CanvasCase& c : kCanvasCases) {
        Expected e;
        e.one = FreshPicture(layer.get(), c);
        e.several = OwnContextPicture(c, [&](ZrContext* ctx) {
            for (ZrLayerref* l : both) {
                l->DrawEntitys(ctx, true, c.colour);
                l->DrawHighLightEntitys(ctx, true);
            }
        });
        e.drawnShapes = OwnContextPicture(c, [&](ZrContext* ctx) { ctx->DrawGeoShape(shapes, c.colour); });
        expected.push_back(std::move(e));
    }
    // Every case through the three calls, on pictures filled with another
    // colour first; the pictures in case order.
    auto drawnForDc = [&] {
        std::vector<Expected> out;
        for (const CanvasCase& c : kCanvasCases) {
            Expected e;
            for (int call = 0; call < 3; ++call) {
                std::unique_ptr<platform::Bitmap> pic = ZrCreateBitmapMemory(nullptr, c.width, c.height);
                pic->Fill(0x5A6B7C);
                platform::MemoryDC dc;
                dc.SelectBitmap(pic.get());
                bool ok = false;
                if (call == 0) ok = DrawLayerOnDc(&dc, layer.get(), kView, c.width, c.height, c.background, c.colour, true);
                if (call == 1) ok = DrawLayersOnDc(&dc, both, kView, c.width, c.height, c.background, c.colour, true);
                if (call == 2) ok = DrawGeoShapeOnDc(&dc, shapes, kView, c.width, c.height, c.background, c.colour);
                EXPECT_TRUE(ok) << call;
                (call == 0 ? e.one : call == 1 ? e.several : e.drawnShapes) = BytesOf(*pic);
            }
            out.push_back(std::move(e));
        }
        return out;
    };
    auto expectSame = [&](const std::vector<Expected>& got, const std::string& where) {
        ASSERT_EQ(got.size(), expected.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].one, expected[i].one) << where << ", one layer, case " << i;
            EXPECT_EQ(got[i].several, expected[i].several) << where << ", several layers, case " << i;
            EXPECT_EQ(got[i].drawnShapes, expected[i].drawnShapes) << where << ", shapes, case " << i;
        }
    };
    expectSame(drawnForDc(), "alone");
    {
        SharedPictureCanvas outer;
        ASSERT_NE(outer.get().Begin(kView, 80, 40, 0), nullptr);
        expectSame(drawnForDc(), "inside a lease");
        outer.get().End();
    }
    std::vector<Expected> threaded[2][2];  // [thread][round]
    std::thread workers[2];
    for (int t = 0; t < 2; ++t)
        workers[t] = std::thread([&, t] {
            for (std::vector<Expected>& round : threaded[t]) round = drawnForDc();
        });
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < 2; ++t)
        for (int round = 0; round < 2; ++round)
            expectSame(threaded[t][round], "thread " + std::to_string(t) + " round " + std::to_string(round));

    // A large picture (drawn through a context of its own) has the same bytes.
    const CanvasCase big{8200, 2100, 0x102030, kBlue};
    std::unique_ptr<platform::Bitmap> bigPicture = ZrCreateBitmapMemory(nullptr, big.width, big.height);
    platform::MemoryDC bigDc;
    bigDc.SelectBitmap(bigPicture.get());
    ASSERT_TRUE(DrawLayerOnDc(&bigDc, layer.get(), kView, big.width, big.height, big.background, big.colour, true));
    EXPECT_TRUE(BytesOf(*bigPicture) == FreshPicture(layer.get(), big));

    // A picture larger than the drawn size: drawn, the view in the drawn part.
    std::unique_ptr<platform::Bitmap> large = ZrCreateBitmapMemory(nullptr, 100, 60);
    platform::MemoryDC largeDc;
    largeDc.SelectBitmap(large.get());
    ASSERT_TRUE(DrawGeoShapeOnDc(&largeDc, {disc}, kView, 80, 40, 0, kGreen));
    EXPECT_GT(GetColorPixelCount(&largeDc, large.get(), 100, 60, 2), 0);
    disc->Release();
    seg->Release();
}

TEST(LayerPictureTest, ChannelCounts) {
    std::unique_ptr<platform::Bitmap> blue = platform::Bitmap::Create(7, 5);
    blue->Fill(kBlue);
    blue->SetPixel(0, 0, kRed | kBlue);
    struct Case {
        int mask;
        std::int64_t count;
    } const cases[] = {{0, 35}, {1, 1}, {2, 0}, {4, 35}, {5, 1}, {6, 0}, {7, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetColorPixelCount(nullptr, blue.get(), 7, 5, c.mask), c.count) << c.mask;
    // The block is the bottom-left one: the magenta pixel is in the top row.
    EXPECT_EQ(GetColorPixelCount(nullptr, blue.get(), 7, 4, 1), 0);
    // Unreadable: no bitmap, or a block larger than the bitmap.
    EXPECT_EQ(GetColorPixelCount(nullptr, nullptr, 7, 5, 0), 0);
    EXPECT_EQ(GetColorPixelCount(nullptr, blue.get(), 8, 5, 0), 0);
    EXPECT_EQ(GetColorPixelCount(nullptr, blue.get(), 7, 0, 0), 0);
}

TEST(LayerPictureTest, SavedFilesReadBack) {
    PadLayer a(kRed);
    a.Pad(2, 2, 4).Pad(38, 8, 4);  // box (0,0)-(40,10)
    ZrBitmapApplication app;
    const platform::testing::TestTempDir scratch("pellora_bitmap_test");
    const std::string dir = scratch.Path();
    struct Case {
        std::string given, written;
        bool jpg;
    } const cases[] = {
        {"plain", "plain.png", false},
        {"x.PNG", "x.PNG.png", false},
        {"y.png", "y.png", false},
        {"j", "j.jpg", true},
        {"k.JPG", "k.JPG.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string path = dir + "/" + c.given;
        const bool ok = c.jpg ? app.CreateLayerJpgBitmap({a.get()}, 0, 80, 20, path)
                              : app.CreateLayerPngBitmap({a.get()}, 0, 80, 20, path);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(fs::exists(dir + "/" + c.written));
        if (c.given != c.written) {
            EXPECT_FALSE(fs::exists(path));
        }
        Png img;
        if (c.jpg)
            img = ReadJpg(dir + "/" + c.written);
        else
            ASSERT_TRUE(ReadPng(dir + "/" + c.written, img));
        ASSERT_EQ(img.width, 80);
        ASSERT_EQ(img.height, 20);
        const int tol = c.jpg ? 40 : 0;
        // Pads at the lower left and the upper right; rows run top-down.
        EXPECT_TRUE(Near(img.At(3, 16), kRed, tol)) << std::hex << img.At(3, 16);
        EXPECT_TRUE(Near(img.At(76, 3), kRed, tol)) << std::hex << img.At(76, 3);
        EXPECT_TRUE(Near(img.At(76, 16), 0, tol)) << std::hex << img.At(76, 16);
        EXPECT_TRUE(Near(img.At(3, 3), 0, tol)) << std::hex << img.At(3, 3);
    }

    // The adapted size keeps the aspect of the layers' box, either way round.
    PadLayer tall(kGreen);
    tall.Pad(2, 2, 4).Pad(8, 38, 4);  // box (0,0)-(10,40)
    struct Adapted {
        ZrLayerref* layer;
        int width, height;
    } const adapted[] = {{a.get(), 1000, 250}, {tall.get(), 250, 1000}};
    for (const Adapted& c : adapted) {
        ASSERT_TRUE(app.CreateAdaptionPngBitmap({c.layer}, 0, 1000, dir + "/adapted"));
        Png img;
        ASSERT_TRUE(ReadPng(dir + "/adapted.png", img));
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
    }

    // Saving: the extension chooses the format; unknown ones and unwritable
    // paths fail without leaving a file.
    std::unique_ptr<platform::Bitmap> pic = platform::Bitmap::Create(4, 4);
    pic->Fill(kGreen);
    EXPECT_TRUE(app.SaveBitmapFile(*pic, dir + "/upper.PNG"));
    Png upper;
    ASSERT_TRUE(ReadPng(dir + "/upper.PNG", upper));
    EXPECT_EQ(upper.At(1, 1), kGreen);
    EXPECT_TRUE(app.SaveBitmapFile(*pic, dir + "/photo.jpeg"));
    EXPECT_EQ(ReadJpg(dir + "/photo.jpeg").width, 4);
    // A picture with changes along rows, down columns and from pixel to
    // pixel reads back pixel for pixel.
    std::unique_ptr<platform::Bitmap> varied = platform::Bitmap::Create(37, 23);
    for (int y = 0; y < varied->Height(); ++y)
        for (int x = 0; x < varied->Width(); ++x)
            varied->SetPixel(x, y, y < 8 ? (x < 20 ? kGreen : kRed) : (x * 2654435761u) ^ (y * 40503u) ^ 0x00A5C3u);
    ASSERT_TRUE(app.SaveBitmapFile(*varied, dir + "/varied.png"));
    Png variedBack;
    ASSERT_TRUE(ReadPng(dir + "/varied.png", variedBack));
    ASSERT_EQ(variedBack.width, varied->Width());
    ASSERT_EQ(variedBack.height, varied->Height());
    for (int y = 0; y < varied->Height(); ++y)
        for (int x = 0; x < varied->Width(); ++x)
            ASSERT_EQ(variedBack.At(x, y), varied->GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
    EXPECT_FALSE(app.SaveBitmapFile(*pic, dir + "/picture.bmp"));
    EXPECT_FALSE(fs::exists(dir + "/picture.bmp"));
    EXPECT_FALSE(app.SaveBitmapFile(*pic, dir + "/no/such/folder/p.png"));
    EXPECT_FALSE(app.CreateLayerPngBitmap({a.get()}, 0, 80, 20, dir + "/no/such/folder/p"));
}
