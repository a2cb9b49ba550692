#pragma once

#include <memory>

// The drawing surface layer: what a library needs of a window and of an
// OpenGL rendering context, in place of a native window, its device context
// and WGL. The libraries issue OpenGL 1.x calls into whichever rendering
// context is current on the calling thread. Implementations: OSMesa
// (OSMesaSurface.h), and the board view's own in the desktop shell.
namespace platform {

// What a rendering context must offer. Colour is always RGBA.
struct PixelFormatRequest {
    bool doubleBuffer = false;
    // Bits per pixel of the picture drawn into; 0 leaves it to the surface.
    int colorBits = 0;
    // Wanted where available; fewer or none is accepted.
    int depthBits = 24;
    // Wanted, and the fewest accepted.
    int stencilBits = 8;
    int minStencilBits = 1;
};

// An OpenGL rendering context bound to one drawing target. Each thread has at
// most one current context; making one current releases the one before.
// Contexts are held by shared pointers: a context remembered as "previously
// current" by weak pointer is restored only while it still exists.
class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread, bound to its target.
    bool MakeCurrent();
    bool IsCurrent() const;
    // Depth and stencil bits the context actually has.
    virtual int DepthBits() const = 0;
    virtual int StencilBits() const = 0;

    // The context current on the calling thread (made current through this
    // layer), or null.
    static std::shared_ptr<GLContext> Current();
    // Leaves the calling thread without a current context.
    static void ReleaseCurrent();
    // Makes the context current again, or releases the current one when it
    // is null or no longer exists.
    static void Restore(const std::weak_ptr<GLContext>& context);

protected:
    GLContext() = default;
    virtual bool BindCurrent() = 0;
    virtual void UnbindCurrent() = 0;
};

// A window as the libraries see it: a size, the screen it is shown on, a
// source of rendering contexts and the buffer swap. The host owns it; it must
// outlive the rendering contexts it hands out.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // Client size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Size of the screen the window is shown on.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // A new rendering context drawing into this surface, not yet current; null
    // when the surface has no pixel format that satisfies the request.
    virtual std::shared_ptr<GLContext> CreateContext(const PixelFormatRequest& request) = 0;
    // Presents what has been drawn. The surface's context is expected to be
    // current, as for a native buffer swap.
    virtual void SwapBuffers() = 0;
};

}  // namespace platform
