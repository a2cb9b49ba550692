#include <GL/gl.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

#include "platform/OSMesaSurface.h"
#include "platform/testsupport/TestShaderCache.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/allocator_interface.h>
#endif

using platform::Bitmap;
using platform::GLContext;
using platform::OSMesaWindowSurface;
using platform::PixelFormatRequest;

namespace {

const bool kShaderCache = (platform::testing::UseTestShaderCache(), true);

// Fills the whole target with one colour and waits for the picture.
void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

}  // namespace

TEST(OSMesaBitmapContext, RendersIntoTheBitmapBottomRowFirst) {
    ASSERT_TRUE(kShaderCache);
    auto bitmap = Bitmap::Create(8, 4);
    PixelFormatRequest wrongDepth;
    wrongDepth.colorBits = 24;
    EXPECT_EQ(platform::CreateBitmapContext(*bitmap, wrongDepth), nullptr);

    PixelFormatRequest request;
    request.colorBits = 32;
    std::shared_ptr<GLContext> c = platform::CreateBitmapContext(*bitmap, request);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->StencilBits(), 1);
    ASSERT_TRUE(c->MakeCurrent());
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 1);

    // GL's row 0 is the bitmap's bottom row.
    ClearTo(0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    ClearTo(1, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(bitmap->GetPixel(0, 3), 0x0000FFu);
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0u);
    GLContext::ReleaseCurrent();
    EXPECT_EQ(GLContext::Current(), nullptr);
}

TEST(OSMesaBitmapContext, RestoreOfAVanishedContextLeavesNoneCurrent) {
    auto a = Bitmap::Create(2, 2);
    auto b = Bitmap::Create(2, 2);
    std::shared_ptr<GLContext> first = platform::CreateBitmapContext(*a, PixelFormatRequest());
    std::shared_ptr<GLContext> second = platform::CreateBitmapContext(*b, PixelFormatRequest());
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->MakeCurrent());
    std::weak_ptr<GLContext> remembered = GLContext::Current();
    ASSERT_TRUE(second->MakeCurrent());
    EXPECT_FALSE(first->IsCurrent());

    GLContext::Restore(remembered);
    EXPECT_TRUE(first->IsCurrent());

    second->MakeCurrent();
    first.reset();  // the remembered context is gone
    GLContext::Restore(remembered);
    EXPECT_EQ(GLContext::Current(), nullptr);
}

TEST(OSMesaWindowSurface, DoubleBufferedSwapAndResize) {
    OSMesaWindowSurface window(4, 4, 1280, 1024);
    EXPECT_EQ(window.ScreenWidth(), 1280);
    EXPECT_EQ(window.ScreenHeight(), 1024);
    PixelFormatRequest request;
    request.doubleBuffer = true;
    std::shared_ptr<GLContext> c = window.CreateContext(request);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->MakeCurrent());
    ClearTo(0, 1, 0);
    EXPECT_EQ(window.BackBuffer().GetPixel(3, 3), 0x00FF00u);
    EXPECT_EQ(window.FrontBuffer().GetPixel(3, 3), 0u) << "not shown before the swap";
    window.SwapBuffers();
    EXPECT_EQ(window.FrontBuffer().GetPixel(3, 3), 0x00FF00u);

    // The current context keeps drawing into the resized buffers.
    window.Resize(10, 6);
    EXPECT_TRUE(c->IsCurrent());
    glViewport(0, 0, 10, 6);
    ClearTo(0, 0, 1);
    window.SwapBuffers();
    EXPECT_EQ(window.FrontBuffer().Width(), 10);
    EXPECT_EQ(window.FrontBuffer().GetPixel(9, 5), 0xFF0000u);
}

TEST(OSMesaWindowSurface, ContextsOutlivingTheirSurfaceAreDetached) {
    std::shared_ptr<GLContext> c;
    {
        OSMesaWindowSurface window(4, 4);
        c = window.CreateContext(PixelFormatRequest());
        ASSERT_TRUE(c && c->MakeCurrent());
    }
    EXPECT_EQ(GLContext::Current(), nullptr);
    EXPECT_FALSE(c->MakeCurrent());
}

namespace {

// The bytes the process holds on its heap now, through the sanitizer's
// allocator in sanitizer builds.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// One drawing as the layer pictures and the board windows make it: a new
// surface or bitmap, a new context made current, two clears.
void DrawOnce(int kind, int size) {
    auto draw = [size] {
        ClearTo(1, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        glScissor(size / 4, size / 4, size / 2, size / 2);
        ClearTo(1, 0, 0);
        glDisable(GL_SCISSOR_TEST);
    };
    if (kind == 0) {
        auto bitmap = Bitmap::Create(size, size);
        std::shared_ptr<GLContext> c = platform::CreateBitmapContext(*bitmap, PixelFormatRequest());
        ASSERT_TRUE(c && c->MakeCurrent());
        draw();
        return;
    }
    OSMesaWindowSurface window(size, size);
    PixelFormatRequest request;
    request.doubleBuffer = kind == 2;
    std::shared_ptr<GLContext> c = window.CreateContext(request);
    ASSERT_TRUE(c && c->MakeCurrent());
    draw();
    window.SwapBuffers();
}

}  // namespace

// The renderer keeps state for the life of the process (the leak checker is
// told to pass it over): it is bounded, not a cost per drawing. After a few
// drawings of each kind have made what it keeps, 60 more leave the heap
// within half a MiB (the allocator's own bookkeeping moves by tens of KiB
// from run to run); a frame buffer kept per drawing would add 64 KiB each,
// 3.75 MiB over the 60.
TEST(OSMesaRenderer, WhatItKeepsDoesNotGrowWithTheDrawings) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        for (int i = 0; i < 5; ++i) DrawOnce(kind, 128);
        if (HasFatalFailure()) return;
        const std::size_t before = HeapInUse();
        for (int i = 0; i < 60; ++i) DrawOnce(kind, 128);
        const std::size_t after = HeapInUse();
        EXPECT_LT(after, before + 512 * 1024) << "grew by " << (after - before) << " bytes";
    }
}
