#pragma once

#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/DrawingSurface.h"

// Off-screen rendering with Mesa's OSMesa: deterministic software rendering
// with stencil buffers and logic operations, for layer pictures and for every
// library test. Pixels are BGRA bytes with bottom-up rows, the layout of
// platform::Bitmap.
//
// Link note: an executable that links libGL directly before libOSMesa sends
// every GL call to GLVND, which renders nothing; link OSMesa only.
namespace platform {

// A rendering context drawing into the pixels of a bitmap, single-buffered,
// with a bitmap's own size. Null unless the request's colour bits are 0 or
// the bitmap's 32, or when OSMesa cannot satisfy the stencil minimum. The
// bitmap must outlive the context and keep its size.
std::shared_ptr<GLContext> CreateBitmapContext(Bitmap& bitmap, const PixelFormatRequest& request);
// Points a context made by CreateBitmapContext at another bitmap of any size
// (of the same pixel format) and makes it current there. The renderer keeps
// what it compiled for the context, which a new context would compile again.
// False, with the context not current, for another kind of context or when
// it cannot be bound.
bool RetargetBitmapContext(GLContext& context, Bitmap& bitmap);

class OSMesaGLContext;

// A window stand-in: a drawing surface of a given client size on a screen of
// a given size. A double-buffered context renders into the back buffer and
// SwapBuffers copies the finished back buffer to the front buffer, which is
// what the window shows; a single-buffered context draws into the front
// buffer directly. Contexts still alive when the surface goes are detached:
// they can no longer be made current.
class OSMesaWindowSurface : public DrawingSurface {
public:
    OSMesaWindowSurface(int width, int height, int screenWidth = 1920, int screenHeight = 1080);
    ~OSMesaWindowSurface() override;

    // Changes the client size, as a window resize does; the picture is lost.
    // A context of this surface that is current stays current on the new
    // buffers.
    void Resize(int width, int height);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int ScreenWidth() const override { return m_screenWidth; }
    int ScreenHeight() const override { return m_screenHeight; }

    std::shared_ptr<GLContext> CreateContext(const PixelFormatRequest& request) override;
    // Finishes the current context's drawing and, when double-buffered,
    // copies the back buffer to the front buffer.
    void SwapBuffers() override;

    // The shown picture; also the drawing target of single-buffered contexts.
    const Bitmap& FrontBuffer() const { return *m_front; }
    // The drawing target of double-buffered contexts.
    const Bitmap& BackBuffer() const { return *m_back; }
    bool IsDoubleBuffered() const { return m_bDoubleBuffered; }

private:
    friend class OSMesaGLContext;
    Bitmap& Target() { return m_bDoubleBuffered ? *m_back : *m_front; }
    void MakeBuffers();

    int m_width;
    int m_height;
    int m_screenWidth;
    int m_screenHeight;
    bool m_bDoubleBuffered = false;
    std::unique_ptr<Bitmap> m_front;
    std::unique_ptr<Bitmap> m_back;
    std::vector<std::weak_ptr<OSMesaGLContext>> m_contexts;
};

}  // namespace platform
