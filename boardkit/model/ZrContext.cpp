/*
 * Ties one drawing target, a window, a memory DC or a CPU raster, to a view box that maps drawing
 * coordinates onto its pixels. An Init call binds the target, and the view calls then change the
 * box and end in LoadViewMatrix, which hands it to OpenGL or the raster. In OpenGL, SaveContext
 * copies the drawn picture into the screen texture and Draw lays that texture back over the
 * window. Window contexts draw into a framebuffer object sized to the window. The OpenGL calls act
 * on the current context, so SetCurrentDc comes first whenever another context may have been made
 * current.
 */
#include "boardkit/model/ZrContext.h"

// The framebuffer object and image copy entry points.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrSoftRaster.h"
#include "boardkit/model/ZrViewFit.h"
#include "platform/Bitmap.h"
#include "platform/DrawingSurface.h"
#include "platform/OSMesaSurface.h"

ZrContext* ZrContext::Create() {
    return new ZrContext();
}

// The context current at construction is remembered, so that Release and a failed setup can put it
// back.
ZrContext::ZrContext() : m_pPreviousContext(platform::GLContext::Current()) {}

ZrContext::~ZrContext() = default;

void ZrContext::Release() {
    if (m_pRenderingContext) {
        // Textures go with the rendering context; nothing else to free.
        if (m_pRenderingContext->IsCurrent()) {
            // Queued drawing is completed before the context is given up.
            glFinish();
            platform::GLContext::Restore(m_pPreviousContext);
        }
        m_pRenderingContext.reset();
    }
    // The object must come from new, as in Create, and no member may be touched after this call.
    delete this;
}

// ---- binding ----

int ZrContext::Init(platform::DrawingSurface* window) {
    // A context is bound once: a second Init returns 1 and leaves the first binding as it is.
    if (window == nullptr || Bound()) return 1;
    m_pWindow = window;
    // The screen texture covers the larger of the screen and the window, so
    // that a window spanning several screens still composites.
    int w = std::max(window->ScreenWidth(), window->Width());
    int h = std::max(window->ScreenHeight(), window->Height());
    CalculateContextSize(w, h);
    m_nTextureWidth = w;
    m_nTextureHeight = h;
    // The window and the texture size are set beforehand because the setup reads both. On failure
    // they are cleared again, so a later Init starts from an unbound state.
    if (SetupPixelFormat(true, 0) != 0) {
        m_pWindow = nullptr;
        m_nTextureWidth = m_nTextureHeight = 0;
        return 1;
    }
    MakeFrameBuffer();
    return 0;
}

// The screen texture takes exactly the given size here, without rounding to powers of two, and no
// framebuffer object is made.
int ZrContext::Init(platform::MemoryDC* dc, int width, int height) {
    if (dc == nullptr || Bound()) return 1;
    m_pDc = dc;
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    m_nTextureWidth = width;
    m_nTextureHeight = height;
    if (SetupPixelFormat(false, dc->GetBitsPerPixel()) != 0) {
        m_pDc = nullptr;
        m_nWindowWidth = m_nWindowHeight = m_nTextureWidth = m_nTextureHeight = 0;
        return 1;
    }
    return 0;
}

// No rendering context is created: the size comes from the raster, and Clear and LoadViewMatrix
// hand their work to it.
int ZrContext::Init(ZrSoftRaster* raster) {
    if (raster == nullptr || Bound()) return 1;
    m_pSoft = raster;
    m_nWindowWidth = raster->Width();
    m_nWindowHeight = raster->Height();
    return 0;
}

void ZrContext::TakeViewOf(const ZrContext& other) {
    m_viewBox = other.m_viewBox;
    m_nDrawMode = other.m_nDrawMode;
    m_bNegView = other.m_bNegView;
    m_nBackgroundColor = other.m_nBackgroundColor;
    // The box is copied without a new fit, but the pixel width depends on this context's own
    // window width: a box 100 wide gives 0.1 on 1000 pixels and 0.05 on 2000.
    UpdatePixelWidth();
    LoadViewMatrix();
}

// Moves the existing rendering context to another bitmap instead of building a new one. The view
// box, pixel width and viewport keep their old values, so a view call has to follow when the size
// changes.
int ZrContext::Retarget(platform::MemoryDC* dc, int width, int height) {
    if (!Bound() || !m_pDc || !dc || !dc->GetBitmap() || width <= 0 || height <= 0) return 1;
    if (!platform::RetargetBitmapContext(*m_pRenderingContext, *dc->GetBitmap())) return 1;
    m_pDc = dc;
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    // The texture is rebuilt only for a new size; its old contents are lost then.
    if (m_nTextureWidth != width || m_nTextureHeight != height) {
        GLuint old = m_nScreenTexture;
        if (m_nScreenTexture != kNoTexture) glDeleteTextures(1, &old);
        m_nTextureWidth = width;
        m_nTextureHeight = height;
        glEnable(GL_TEXTURE_2D);
        CreateScreenTexture();
        glDisable(GL_TEXTURE_2D);
    }
    return 0;
}

// Creates the rendering context and makes it current. It stays in a local until every check has
// passed, so a failure restores the previous context and leaves no half-bound member behind.
int ZrContext::SetupPixelFormat(bool window, int colorBits) {
    platform::PixelFormatRequest request;
    request.doubleBuffer = window;
    request.colorBits = colorBits;
    std::shared_ptr<platform::GLContext> rc;
    if (window) {
        rc = m_pWindow->CreateContext(request);
    } else if (platform::Bitmap* bitmap = m_pDc->GetBitmap()) {
        rc = platform::CreateBitmapContext(*bitmap, request);
    }
    if (!rc) return 1;
    if (!rc->MakeCurrent()) {
        platform::GLContext::Restore(m_pPreviousContext);
        return 1;
    }
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A pixel format request is only a wish, so the stencil depth really obtained is checked.
    if (stencilBits < request.minStencilBits) {
        platform::GLContext::Restore(m_pPreviousContext);
        return 1;
    }
    m_pRenderingContext = std::move(rc);
    glEnable(GL_TEXTURE_2D);
    CreateScreenTexture();
    glDisable(GL_TEXTURE_2D);
    return 0;
}

// Allocates the texture at the stored texture size with undefined contents. An earlier texture is
// not deleted here; callers that replace one delete it first.
void ZrContext::CreateScreenTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    m_nScreenTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_nTextureWidth, m_nTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Draw lays the texture texel for pixel: the nearest texel is the one a
    // linear filter gives there, at a fraction of a software renderer's cost.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // With only level 0 present the minifying filter must not use mipmaps, as OpenGL's default
    // does, or the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ZrContext::SetCurrentDc() {
    if (!Gl()) return;
    m_pRenderingContext->MakeCurrent();
    // The binding is the context's own state; bound again in case another
    // user of the rendering context bound the window.
    if (m_frameBuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
}

// Without a window there is nothing to swap; glFinish makes sure the drawing has reached the
// bitmap before anyone reads it.
void ZrContext::SwapBuffer() {
    if (!Gl()) return;
    // A window's surface reads the framebuffer object in (see
    // DrawsIntoFrameBuffer).
    if (m_pWindow)
        m_pWindow->SwapBuffers();
    else
        glFinish();
}

// Rounds each side up to a power of two on its own: 1920 x 1080 becomes 2048 x 2048, 1024 stays
// 1024, and zero or less gives 1. The limit of 2^30 keeps the doubling from overflowing an int.
void ZrContext::CalculateContextSize(int& width, int& height) {
    int w = 1;
    int h = 1;
    while ((w < width || h < height) && w < (1 << 30) && h < (1 << 30)) {
        if (w < width) w *= 2;
        if (h < height) h *= 2;
    }
    width = w;
    height = h;
}

// ---- view ----

void ZrContext::UpdatePixelWidth() {
    // View units per pixel: a box 50 wide on 1000 pixels gives 0.05. It is 0 while the window has
    // no width.
    m_pixelWidth = m_nWindowWidth > 0 ? (m_viewBox.maxx - m_viewBox.minx) / m_nWindowWidth : 0.0;
}

// Keeps the scale and the lower left corner and shows more or less of the drawing: a box from 0 to
// 100 on 800 pixels runs to 150 on 1200. Without a valid view, one unit becomes one pixel. A zero
// side is ignored, which keeps the view from collapsing.
void ZrContext::ReSize(int width, int height) {
    if (width == 0 || height == 0) return;
    EndBand();
    if (!m_viewBox.IsValid()) {
        m_viewBox = BoundBox(0, width, 0, height);
    } else if (m_nWindowWidth <= 0 || m_nWindowHeight <= 0) {
        // A view set before the window had a size: fit it now.
        m_nWindowWidth = width;
        m_nWindowHeight = height;
        SetViewMatrix(m_viewBox);
    } else {
        // These lines divide by the old window size, so they must run before the new size is
        // stored.
        m_viewBox.maxx = m_viewBox.minx + (m_viewBox.maxx - m_viewBox.minx) * width / m_nWindowWidth;
        m_viewBox.maxy = m_viewBox.miny + (m_viewBox.maxy - m_viewBox.miny) * height / m_nWindowHeight;
    }
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    UpdatePixelWidth();
    // The new framebuffer object starts cleared, so the picture has to be drawn again after a
    // change of size.
    if (m_frameBuffer != 0 && (width != m_frameWidth || height != m_frameHeight)) MakeFrameBuffer();
    // A window that outgrows the screen texture (one spanning two screens)
    // gets a texture at the next powers of two; the composite starts afresh.
    if (Bound() && m_nScreenTexture != kNoTexture && (width > m_nTextureWidth || height > m_nTextureHeight)) {
        // Neither side ever shrinks: a 2048 x 2048 texture and a window 2500 wide give 4096 x
        // 2048.
        int w = std::max(width, m_nTextureWidth);
        int h = std::max(height, m_nTextureHeight);
        CalculateContextSize(w, h);
        GLuint old = m_nScreenTexture;
        glDeleteTextures(1, &old);
        m_nTextureWidth = w;
        m_nTextureHeight = h;
        CreateScreenTexture();
    }
    LoadViewMatrix();
}

void ZrContext::SetViewMatrix(const BoundBox& box) {
    EndBand();
    // The stored box is the fitted one, which may differ from the box passed in.
    m_viewBox = ZrFitViewToWindow(box, m_nWindowWidth, m_nWindowHeight);
    UpdatePixelWidth();
    LoadViewMatrix();
}

namespace {

// Rows [first, end) of a view `rows` rows tall, counted from the bottom; the
// top edge is the view's own when end reaches it.
BoundBox ViewRows(const BoundBox& view, int rows, int first, int end) {
    // With a view from 0 to 100 and 1000 rows, rows 200 to 300 cover 20 to 30. A first row of -1
    // reaches one row below the view.
    const double mmPerRow = view.Height() / rows;
    BoundBox part = view;
    part.miny = view.miny + first * mmPerRow;
    if (end < rows) part.maxy = view.miny + end * mmPerRow;
    return part;
}

// OpenGL silently clamps a larger viewport, which would change the scale of a band, so SetViewBand
// asks for this limit first.
int LargestViewportHeight() {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return dims[1];
}

}  // namespace

// Prepares one horizontal strip of a picture taller than the target, with firstRow counted from
// the bottom. The fit uses the full picture height, so all strips share one scale and join up.
void ZrContext::SetViewBand(const BoundBox& box, int pictureHeight, int firstRow) {
    const int rows = m_nWindowHeight;
    if (firstRow == 0 && pictureHeight == rows) return SetViewMatrix(box);
    EndBand();
    const BoundBox view = ZrFitViewToWindow(box, m_nWindowWidth, pictureHeight);
    // A raster drawn on the CPU has no largest viewport.
    if (!Bound() || !view.IsValid() || rows <= 0 || pictureHeight <= 0 ||
        (Gl() && pictureHeight > LargestViewportHeight())) {
        // Fallback: the strip's own part of the view becomes an ordinary view. For a fitted view
        // from 0 to 300 on 3000 rows, 1000 rows from row 1000 cover 100 to 200.
        m_viewBox = ViewRows(view, pictureHeight, firstRow, firstRow + rows);
    } else {
        // Here the projection comes from the whole picture, and m_viewBox only tells which part is
        // visible. In the same example it spans 99.9 to 200.1.
        m_bandPictureView = view;
        m_nBandPictureHeight = pictureHeight;
        m_nBandFirstRow = firstRow;
        // A row more on either side, so that nothing drawn into the band's
        // edge rows is culled away.
        m_viewBox = ViewRows(view, pictureHeight, firstRow - 1, firstRow + rows + 1);
    }
    // The band's width is the picture's: the pixel width is the one pass's.
    UpdatePixelWidth();
    LoadViewMatrix();
}

// A picture height of 0 means that no band is active. Every view change calls this first, since a
// scissor left on would go on clipping; the projection itself changes only at the next
// LoadViewMatrix.
void ZrContext::EndBand() {
    if (m_nBandPictureHeight == 0) return;
    m_nBandPictureHeight = 0;
    m_nBandFirstRow = 0;
    if (Gl()) glDisable(GL_SCISSOR_TEST);
}

// Window y runs down and view y runs up, hence H - p.y. With a view of 100 x 50 on 1000 x 500
// pixels, the point (250, 100) maps to (25, 40).
AcGePoint2d ZrContext::Window2View(const AcGePoint2d& p) const {
    if (m_nWindowWidth <= 0 || m_nWindowHeight <= 0) return AcGePoint2d(m_viewBox.minx, m_viewBox.miny);
    const double W = m_nWindowWidth;
    const double H = m_nWindowHeight;
    return AcGePoint2d(m_viewBox.minx + (m_viewBox.maxx - m_viewBox.minx) / W * p.x,
                       m_viewBox.miny + (m_viewBox.maxy - m_viewBox.miny) / H * (H - p.y));
}

// Scales the box about the given point, which stays at the same pixel; a factor below 1 zooms in.
// A box from 0 to 100 with the point at 25 and factor 0.5 becomes 12.5 to 62.5.
void ZrContext::ZoomViewMatrix(const AcGePoint2d& windowPoint, double factor) {
    EndBand();
    const AcGePoint2d P = Window2View(windowPoint);
    const double width = m_viewBox.maxx - m_viewBox.minx;
    const double height = m_viewBox.maxy - m_viewBox.miny;
    m_viewBox.minx = P.x - (P.x - m_viewBox.minx) * factor;
    m_viewBox.maxx = m_viewBox.minx + width * factor;
    m_viewBox.miny = P.y - (P.y - m_viewBox.miny) * factor;
    m_viewBox.maxy = m_viewBox.miny + height * factor;
    UpdatePixelWidth();
    LoadViewMatrix();
}

// Shifts the box by a distance in pixels, with positive dy moving it up; the y axis is not flipped
// as in Window2View. On 100 units over 1000 pixels, dx = 50 moves it by 5.
void ZrContext::Panning(double dx, double dy) {
    EndBand();
    if (m_nWindowWidth <= 0 || m_nWindowHeight <= 0) return;
    const double sx = (m_viewBox.maxx - m_viewBox.minx) * dx / m_nWindowWidth;
    const double sy = (m_viewBox.maxy - m_viewBox.miny) * dy / m_nWindowHeight;
    m_viewBox.minx += sx;
    m_viewBox.maxx += sx;
    m_viewBox.miny += sy;
    m_viewBox.maxy += sy;
    UpdatePixelWidth();
    LoadViewMatrix();
}

void ZrContext::LoadViewMatrix() {
    if (!Bound()) return;
    BoundBox projected = m_viewBox;
    if (m_pSoft) {
        // The raster is the window; a band's projection is the whole
        // picture's, moved down by the band's first row.
        if (m_nBandPictureHeight > 0)
            m_pSoft->SetProjection(m_bandPictureView, m_nWindowWidth, m_nBandPictureHeight, m_nBandFirstRow);
        else
            m_pSoft->SetProjection(projected, m_nWindowWidth, m_nWindowHeight, 0);
        return;
    }
    if (m_nBandPictureHeight > 0) {
        // The viewport is as tall as the whole picture and pushed down, so that row firstRow lands
        // on the window's bottom row: first row 1000 puts its lower edge 1000 rows below the
        // window. The scissor then confines drawing to the window, glClear included, which ignores
        // the viewport.
        glViewport(0, m_nRowsBelowWindow - m_nBandFirstRow, m_nWindowWidth, m_nBandPictureHeight);
        glScissor(0, m_nRowsBelowWindow, m_nWindowWidth, m_nWindowHeight);
        glEnable(GL_SCISSOR_TEST);
        projected = m_bandPictureView;
    } else {
        glViewport(0, m_nRowsBelowWindow, m_nWindowWidth, m_nWindowHeight);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(projected.minx, projected.maxx, projected.miny, projected.maxy, -1.0, 1.0);
    // Leaves the modelview matrix selected and reset, so vertices are taken directly in view
    // coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ZrContext::SetBackgroundColor(std::uint32_t colour) {
    m_nBackgroundColor = colour;
    if (!Gl()) return;
    // Red sits in the low byte, so 0x000000FF clears to pure red. The clear colour is state of the
    // current OpenGL context, while a raster gets the stored value in Clear.
    glClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 1.0f);
}

// ---- frames ----

void ZrContext::Clear() {
    if (m_pSoft) {
        m_pSoft->Clear(m_nBackgroundColor);
        LoadViewMatrix();
        return;
    }
    if (!Gl()) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Draw leaves a projection in window pixels behind, so each new frame loads the view again.
    LoadViewMatrix();
}

// Puts the screen texture on the window, either as a finished frame that replaces the pixels or as
// a layer combined by XOR. It leaves a pixel projection set; LoadViewMatrix must run before
// anything is drawn in view coordinates.
void ZrContext::Draw() {
    if (!Gl()) return;
    const double W = m_nWindowWidth;
    const double H = m_nWindowHeight;
    // The window uses only the lower left part of a larger texture: 1536 pixels of 2048 give a
    // coordinate of 0.75.
    const double tw = m_nTextureWidth > 0 ? W / m_nTextureWidth : 0.0;
    const double th = m_nTextureHeight > 0 ? H / m_nTextureHeight : 0.0;
    glViewport(0, m_nRowsBelowWindow, m_nWindowWidth, m_nWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, W, 0.0, H, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (m_screenHoldsFrame && m_frameBuffer != 0 && m_nScreenTexture != kNoTexture) {
        // The frame as it is: a copy of the texture's memory.
        glCopyImageSubData(m_nScreenTexture, GL_TEXTURE_2D, 0, 0, 0, 0, m_frameColour, GL_TEXTURE_2D, 0, 0, 0, 0,
                           std::min(m_nWindowWidth, m_frameWidth), std::min(m_nWindowHeight, m_frameHeight), 1);
        return;
    }
    if (m_screenHoldsFrame) {
        glDisable(GL_COLOR_LOGIC_OP);
    } else {
        glEnable(GL_COLOR_LOGIC_OP);
        // XOR over a zero pixel gives the texel itself, and over an equal pixel gives zero.
        glLogicOp(GL_XOR);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nScreenTexture);
    glColor3ub(255, 255, 255);
    // The texels as they are (what white modulates them to), without the
    // colour's product: a software renderer shows the frame a third faster.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    glVertex2d(0.0, 0.0);
    glTexCoord2d(tw, 0.0);
    glVertex2d(W, 0.0);
    glTexCoord2d(tw, th);
    glVertex2d(W, H);
    glTexCoord2d(0.0, th);
    glVertex2d(0.0, H);
    glEnd();
    // Modulation is OpenGL's default and is put back for other textured drawing; DrawImage sets no
    // mode of its own.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_LOGIC_OP);
}

void ZrContext::ShowScreen() {
    if (!Gl()) return;
    // A finished frame covers the whole window: nothing to clear under it.
    if (!m_screenHoldsFrame) Clear();
    Draw();
}

void ZrContext::SaveContext() {
    if (!Gl()) return;
    // The texture now holds a copy meant for compositing, so the next Draw combines it by XOR
    // instead of replacing the pixels.
    m_screenHoldsFrame = false;
    glBindTexture(GL_TEXTURE_2D, m_nScreenTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_nWindowWidth, m_nWindowHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- cached picture ----

void ZrContext::UpdateImage(const unsigned char* pixels, int height, int width, const BoundBox& box) {
    if (!Gl()) return;
    if (m_nImageTexture != kNoTexture) {
        GLuint old = m_nImageTexture;
        glDeleteTextures(1, &old);
        m_nImageTexture = kNoTexture;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    m_nImageTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With the default repeat mode, linear filtering would blend the opposite edge into the border
    // pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Each row is padded to a multiple of 4 bytes: a width of 5 takes 15 bytes of colour and 1 of
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_imageBox = box;
}

// Draws in view coordinates, so the view matrix must be loaded. White leaves the texels unchanged
// under modulation.
void ZrContext::DrawImage() {
    if (!Gl() || m_nImageTexture == kNoTexture) return;
    const BoundBox& b = m_imageBox;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nImageTexture);
    glColor3ub(255, 255, 255);
    glBegin(GL_POLYGON);
    // Texture row 0 goes to the top edge of the box, because the first pixel row is the top one.
    glTexCoord2d(0.0, 0.0);
    glVertex2d(b.minx, b.maxy);
    glTexCoord2d(0.0, 1.0);
    glVertex2d(b.minx, b.miny);
    glTexCoord2d(1.0, 1.0);
    glVertex2d(b.maxx, b.miny);
    glTexCoord2d(1.0, 0.0);
    glVertex2d(b.maxx, b.maxy);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// ---- the window context's framebuffer object ----

void ZrContext::DropFrameBuffer() {
    // Zero means there is none, so repeated calls do nothing. The objects belong to the rendering
    // context, which must be current.
    if (m_frameBuffer == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint fb = m_frameBuffer, rb = m_frameDepthStencil, tex = m_frameColour;
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    glDeleteTextures(1, &tex);
    m_frameBuffer = m_frameColour = m_frameDepthStencil = 0;
    m_frameWidth = m_frameHeight = 0;
}

void ZrContext::MakeFrameBuffer() {
    DropFrameBuffer();
    if (!Gl() || !m_pWindow) return;
    // Init for a window has not stored a window size yet, so the window's own size serves until
    // ReSize. At least 1 is used because an attachment of size zero makes the object incomplete.
    const int w = std::max(1, m_nWindowWidth > 0 ? m_nWindowWidth : m_pWindow->Width());
    const int h = std::max(1, m_nWindowHeight > 0 ? m_nWindowHeight : m_pWindow->Height());
    GLuint tex = 0, rb = 0, fb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The screen texture's format, so that a frame is copied byte for byte.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    // The names are stored before the check so that DropFrameBuffer can delete them and bind the
    // window again if it fails.
    m_frameBuffer = fb;
    m_frameColour = tex;
    m_frameDepthStencil = rb;
    m_frameWidth = w;
    m_frameHeight = h;
    // Without a complete one the context draws into the window itself.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DropFrameBuffer();
        return;
    }
    // New storage has undefined contents, so colour and stencil are cleared before first use.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
