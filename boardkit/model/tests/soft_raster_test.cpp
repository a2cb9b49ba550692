// The raster of the CPU against the renderer on many seeded figures, in a
// window's context (a framebuffer object) and in a bitmap's: lines, points
// and triangles placed at random, every fifth on a quarter-pixel grid and
// every eleventh on the renderer's 1/256-pixel one (where its tie rules
// decide), a third of them long enough to reach past the window's sides
// (where it cuts them). A kept canvas whose surface is taller than its
// picture gives the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrSoftRaster.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/tests/geo_test_util.h"
#include "platform/OSMesaSurface.h"

namespace soft_raster_cases {
namespace {

using geo_test::Owned;

constexpr int kSide = 96;
constexpr int kFigures = 24;  // a frame's, each in a colour of its own
constexpr int kFrames = 80;

enum class Kind { Lines, Points, Triangles };

struct Figure {
    AcGePoint2d a, b, c;
    std::uint32_t colour;
};

// A frame's figures; board units are pixels (the view is the window).
std::vector<Figure> Frame(std::mt19937& rng, int frame) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Figure> out;
    for (int i = 0; i < kFigures; ++i) {
        const int n = frame * kFigures + i;
        AcGePoint2d a(kSide * (0.1 + 0.8 * u(rng)), kSide * (0.1 + 0.8 * u(rng)));
        double length = u(rng) * (n % 3 == 0 ? 3.0 * kSide : 9.0);
        if (n % 5 == 0) a = AcGePoint2d(std::round(a.x * 4) / 4, std::round(a.y * 4) / 4);
        if (n % 11 == 0) {
            a = AcGePoint2d(std::round(a.x * 256) / 256, std::round(a.y * 256) / 256);
            length = std::round(length * 8) / 8;
        }
        double angle = u(rng) * 2 * M_PI;
        if (n % 7 == 0) angle = std::floor(u(rng) * 8) * M_PI / 4;
        const AcGePoint2d b(a.x + length * std::cos(angle), a.y + length * std::sin(angle));
        const AcGePoint2d c(a.x + length * std::cos(angle + 2), a.y + length * std::sin(angle + 2));
        const std::uint32_t colour = 0x101010u * static_cast<std::uint32_t>(i % 15 + 1) + 0x40u * (i % 3);
        out.push_back(Figure{a, b, c, colour});
    }
    return out;
}

void Draw(ZrContext* ctx, const std::vector<Figure>& figures, Kind kind) {
    for (const Figure& f : figures) {
        SetGlColour(f.colour);
        switch (kind) {
            case Kind::Lines:
                ctx->DrawGeoSeg(f.a, f.b, 0.1);
                break;
            case Kind::Points:
                ctx->DrawGeoSeg(f.a, f.a, 0.1);
                break;
            case Kind::Triangles:
                ctx->DrawConvexPolygon({f.a, f.b, f.c});
                break;
        }
    }
}

struct Counts {
    long differing = 0;  // pixels the renderer and the raster set apart
    long lit = 0;        // pixels the renderer set
};

// Over every frame of the kind, the renderer's pixels (`shown(x, y)`, rows
// from the top, after `finish`) against the raster's.
Counts Compare(ZrContext* gl, const std::function<void()>& finish,
               const std::function<std::uint32_t(int, int)>& shown, bool bitmapRows, Kind kind) {
    std::mt19937 rng(2026u + static_cast<unsigned>(kind));
    Counts counts;
    std::vector<std::uint32_t> pixels(kSide * kSide);
    ZrSoftRaster raster(pixels.data(), kSide, kSide, 0, 0, ZrSoftRaster::PixelBox{0, 0, kSide, kSide});
    raster.SetBitmapRows(bitmapRows);
    Owned<ZrContext> cpu(ZrContext::Create());
    EXPECT_EQ(cpu->Init(&raster), 0);
    cpu->TakeViewOf(*gl);
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::vector<Figure> figures = Frame(rng, frame);
        gl->Clear();
        Draw(gl, figures, kind);
        finish();
        {
            const ZrSoftRaster::Scope current(&raster);
            cpu->Clear();
            Draw(cpu.get(), figures, kind);
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint32_t renderer = shown(x, kSide - 1 - y);
                counts.differing += gl_test::RingColour(pixels[y * kSide + x]) != renderer;
                counts.lit += renderer != 0;
            }
    }
    return counts;
}

// Every pixel the renderer's, and figures drawn: some ten pixels a frame at
// least (a frame's points alone set about two dozen).
void ExpectTheRenderers(const Counts& c) {
    EXPECT_EQ(c.differing, 0);
    EXPECT_GT(c.lit, 10 * kFrames);
}

const Kind kKinds[] = {Kind::Lines, Kind::Points, Kind::Triangles};

TEST(ZrSoftRasterRenderer, SeededFiguresGiveTheWindowRenderersPixels) {
    platform::OSMesaWindowSurface window(kSide, kSide);
    Owned<ZrContext> gl(ZrContext::Create());
    ASSERT_EQ(gl->Init(&window), 0);
    gl->ReSize(kSide, kSide);
    gl->SetViewMatrix(BoundBox(0, kSide, 0, kSide));
    for (Kind kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        ExpectTheRenderers(Compare(
            gl.get(), [&] { gl->SwapBuffer(); },
            [&](int x, int y) { return window.FrontBuffer().GetPixel(x, y) & 0xFFFFFFu; }, false, kind));
    }
}

TEST(ZrSoftRasterRenderer, SeededFiguresGiveTheBitmapRenderersPixels) {
    gl_test::BitmapCanvas c(kSide, kSide);
    for (Kind kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        ExpectTheRenderers(Compare(
            c.ctx, [&] { c.Picture(); }, [&](int x, int y) { return c.bitmap->GetPixel(x, y) & 0xFFFFFFu; }, true,
            kind));
    }
}

// The kept canvas draws a picture in a corner of a taller surface (here
// three times the picture's rows, of another power of two): its pixels are
// those of a surface of the picture's size, as the raster draws them.
TEST(ZrSoftRasterRenderer, SeededFiguresInACornerOfATallerSurfaceGiveTheBitmapRenderersPixels) {
    PictureCanvas canvas;
    ASSERT_TRUE(canvas.Reserve(kSide, 3 * kSide));
    const BoundBox view(0, kSide, 0, kSide);
    ZrContext* ctx = canvas.Begin(view, kSide, kSide, 0);
    ASSERT_NE(ctx, nullptr);
    std::unique_ptr<platform::Bitmap> shown;
    const auto finish = [&] {
        canvas.End();
        shown = ZrCreateBitmapMemory(nullptr, kSide, kSide);
        std::memcpy(shown->Bits(), canvas.Picture()->Bits(), shown->SizeBytes());
        ctx = canvas.Begin(view, kSide, kSide, 0);
    };
    for (Kind kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        ExpectTheRenderers(
            Compare(ctx, finish, [&](int x, int y) { return shown->GetPixel(x, y) & 0xFFFFFFu; }, true, kind));
    }
    canvas.End();
}

}  // namespace
}  // namespace soft_raster_cases
