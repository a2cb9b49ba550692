#include "platform/OSMesaSurface.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstring>

namespace platform {

// One OSMesa context, bound either to a fixed bitmap or to the current back
// (or front) buffer of a window surface.
class OSMesaGLContext : public GLContext {
public:
    OSMesaGLContext(OSMesaContext context, int depthBits, int stencilBits, Bitmap* bitmap, OSMesaWindowSurface* surface)
        : m_context(context),
          m_depthBits(depthBits),
          m_stencilBits(stencilBits),
          m_pBitmap(bitmap),
          m_pSurface(surface) {}

    ~OSMesaGLContext() override {
        // A context may die while current, for instance when its owner is
        // released on a thread that never made another one current.
        if (OSMesaGetCurrentContext() == m_context) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        OSMesaDestroyContext(m_context);
    }

    int DepthBits() const override { return m_depthBits; }
    int StencilBits() const override { return m_stencilBits; }

    void Detach() {
        if (OSMesaGetCurrentContext() == m_context) ReleaseCurrent();
        m_pSurface = nullptr;
        m_pBitmap = nullptr;
    }
    bool TargetsSurface(const OSMesaWindowSurface* surface) const { return m_pSurface == surface; }
    bool TargetsBitmap() const { return m_pBitmap != nullptr && m_pSurface == nullptr; }
    void SetBitmap(Bitmap* bitmap) { m_pBitmap = bitmap; }

protected:
    bool BindCurrent() override {
        Bitmap* target = m_pSurface ? &m_pSurface->Target() : m_pBitmap;
        if (target == nullptr) return false;
        return OSMesaMakeCurrent(m_context, target->Bits(), GL_UNSIGNED_BYTE, target->Width(), target->Height()) ==
               GL_TRUE;
    }
    void UnbindCurrent() override {
        if (OSMesaGetCurrentContext() != m_context) return;
        glFinish();  // the picture lands in the target before the switch
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }

private:
    OSMesaContext m_context;
    int m_depthBits;
    int m_stencilBits;
    Bitmap* m_pBitmap;
    OSMesaWindowSurface* m_pSurface;
};

namespace {

// BGRA with the requested depth bits where available and at least the
// minimum stencil bits.
std::shared_ptr<OSMesaGLContext> NewContext(const PixelFormatRequest& request, Bitmap* bitmap,
                                            OSMesaWindowSurface* surface) {
    const int stencil = std::max(request.stencilBits, request.minStencilBits);
    for (int depth : {request.depthBits, 0}) {
        for (int s : {stencil, request.minStencilBits}) {
            if (s < request.minStencilBits || s < 0 || depth < 0) continue;
            OSMesaContext c = OSMesaCreateContextExt(OSMESA_BGRA, depth, s, 0, nullptr);
            if (c == nullptr) continue;
            // Mesa rounds any positive stencil request up to 8 bits.
            const int stencilBits = s > 0 ? std::max(s, 8) : 0;
            return std::make_shared<OSMesaGLContext>(c, depth, stencilBits, bitmap, surface);
        }
        if (request.depthBits <= 0) break;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<GLContext> CreateBitmapContext(Bitmap& bitmap, const PixelFormatRequest& request) {
    if (request.colorBits != 0 && request.colorBits != bitmap.BitsPerPixel()) return nullptr;
    return NewContext(request, &bitmap, nullptr);
}

bool RetargetBitmapContext(GLContext& context, Bitmap& bitmap) {
    auto* mesa = dynamic_cast<OSMesaGLContext*>(&context);
    if (mesa == nullptr || !mesa->TargetsBitmap()) return false;
    // Unbound first, so that the old bitmap receives what was drawn into it
    // and the renderer drops its buffers of the old size.
    if (mesa->IsCurrent()) GLContext::ReleaseCurrent();
    mesa->SetBitmap(&bitmap);
    return mesa->MakeCurrent();
}

OSMesaWindowSurface::OSMesaWindowSurface(int width, int height, int screenWidth, int screenHeight)
    : m_width(width), m_height(height), m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
    MakeBuffers();
}

OSMesaWindowSurface::~OSMesaWindowSurface() {
    for (const std::weak_ptr<OSMesaGLContext>& weak : m_contexts) {
        if (std::shared_ptr<OSMesaGLContext> c = weak.lock()) c->Detach();
    }
}

void OSMesaWindowSurface::MakeBuffers() {
    // A minimised window still needs a pixel to draw into.
    const int w = std::max(m_width, 1);
    const int h = std::max(m_height, 1);
    m_front = Bitmap::Create(w, h);
    m_back = Bitmap::Create(w, h);
    if (!m_front || !m_back) {
        m_front = Bitmap::Create(1, 1);
        m_back = Bitmap::Create(1, 1);
    }
}

void OSMesaWindowSurface::Resize(int width, int height) {
    std::shared_ptr<OSMesaGLContext> current;
    for (const std::weak_ptr<OSMesaGLContext>& weak : m_contexts) {
        std::shared_ptr<OSMesaGLContext> c = weak.lock();
        if (c && c->IsCurrent()) current = c;
    }
    if (current) GLContext::ReleaseCurrent();
    m_width = width;
    m_height = height;
    MakeBuffers();
    if (current) current->MakeCurrent();
}

std::shared_ptr<GLContext> OSMesaWindowSurface::CreateContext(const PixelFormatRequest& request) {
    if (request.colorBits != 0 && request.colorBits != Bitmap::kBitsPerPixel) return nullptr;
    std::shared_ptr<OSMesaGLContext> c = NewContext(request, nullptr, this);
    if (!c) return nullptr;
    m_bDoubleBuffered = request.doubleBuffer;
    m_contexts.erase(std::remove_if(m_contexts.begin(), m_contexts.end(),
                                    [](const std::weak_ptr<OSMesaGLContext>& w) { return w.expired(); }),
                     m_contexts.end());
    m_contexts.push_back(c);
    return c;
}

namespace {

// A context drawing into a framebuffer object of its own (a window's
// drawing context does: see ZrContext::DrawsIntoFrameBuffer) shows it at the
// swap: its pixels are read into the ones the context is bound to, rows
// bottom first as both hold them.
void ReadBoundFrameBuffer(OSMesaContext c) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint w = 0, h = 0, format = 0;
    void* pixels = nullptr;
    if (bound == 0 || OSMesaGetColorBuffer(c, &w, &h, &format, &pixels) != GL_TRUE || pixels == nullptr) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace

void OSMesaWindowSurface::SwapBuffers() {
    if (OSMesaContext c = OSMesaGetCurrentContext()) {
        ReadBoundFrameBuffer(c);
        glFinish();
    }
    if (m_bDoubleBuffered) std::memcpy(m_front->Bits(), m_back->Bits(), static_cast<std::size_t>(m_back->SizeBytes()));
}

}  // namespace platform
