#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "boardkit/model/ZrContext.h"
#include "platform/Bitmap.h"

namespace gl_test {

// Mesa writes no shader cache outside the build tree; set before any context
// exists, unless the caller chose otherwise.
inline const bool kShaderCacheOff = (setenv("MESA_SHADER_CACHE_DISABLE", "true", 0), true);

// What a drawing handed to OpenGL, read back in feedback mode: figures are
// counted after clipping, a fan or a quad as its triangles, a line loop or
// strip as its segments.
struct Feedback {
    int points = 0;
    int lines = 0;
    std::vector<float> lineEnds;  // x0, y0, x1, y1 of each segment, window pixels
    int polygons = 0;
    int polygonVertices = 0;
};

template <class Draw>
Feedback Capture(Draw&& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    Feedback f;
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        switch (token) {
            case GL_POINT_TOKEN:
                ++f.points;
                i += 2;
                break;
            case GL_LINE_RESET_TOKEN:
            case GL_LINE_TOKEN:
                ++f.lines;
                f.lineEnds.insert(f.lineEnds.end(), buffer.begin() + i, buffer.begin() + i + 4);
                i += 4;
                break;
            case GL_POLYGON_TOKEN: {
                const int count = static_cast<int>(buffer[i++]);
                ++f.polygons;
                f.polygonVertices += count;
                i += 2 * count;
                break;
            }
            case GL_PASS_THROUGH_TOKEN:
                i += 1;
                break;
            default:  // bitmap and pixel tokens carry one vertex
                i += 2;
                break;
        }
    }
    return f;
}

// A drawing context on a memory device context with a bitmap of the given
// size, the view set to (0, 0)-(w, h) so that one board unit is one pixel,
// cleared to black.
struct BitmapCanvas {
    std::unique_ptr<platform::Bitmap> bitmap;
    platform::MemoryDC dc;
    ZrContext* ctx = nullptr;

    BitmapCanvas(int w, int h) : bitmap(platform::Bitmap::Create(w, h)) {
        dc.SelectBitmap(bitmap.get());
        ctx = ZrContext::Create();
        EXPECT_EQ(ctx->Init(&dc, w, h), 0);
        ctx->ReSize(w, h);
        ctx->SetBackgroundColor(0);
        ctx->Clear();
    }
    ~BitmapCanvas() {
        if (ctx) ctx->Release();
    }
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    // Finishes drawing so that the bitmap holds the picture.
    const platform::Bitmap& Picture() {
        ctx->SwapBuffer();
        return *bitmap;
    }
};

inline void SetColor(std::uint32_t colour) {
    glColor3ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Pixels whose colour (0x00BBGGRR) is not black, or equal to the colour.
inline long CountLit(const platform::Bitmap& b) {
    long n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) != 0 ? 1 : 0;
    return n;
}
inline long CountColour(const platform::Bitmap& b, std::uint32_t colour) {
    long n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == colour ? 1 : 0;
    return n;
}

// The pixel under board point (x, y) of a canvas whose board unit is one
// pixel: device rows count down from the top.
inline std::uint32_t At(const platform::Bitmap& b, double x, double y) {
    return b.GetPixel(static_cast<int>(x), b.Height() - 1 - static_cast<int>(y));
}

// A pixel of a CPU raster's ring (bytes B, G, R, A) as 0x00BBGGRR.
inline std::uint32_t RingColour(std::uint32_t word) {
    return ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
}

}  // namespace gl_test
