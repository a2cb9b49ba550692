#include "boardkit/model/ZrContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrViewFit.h"
#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrSampleCallback.h"
#include "platform/Bitmap.h"
#include "platform/DrawingSurface.h"
#include "platform/OSMesaSurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSamples = 256;
constexpr int kMinDiscSamples = 8;
constexpr int kMinArcSamples = 4;

// Emits each sample as one single-precision vertex.
class DrawArcCallBack final : public ZrSampleXY {
public:
    void OnSample(const double& x, const double& y) override {
        glVertex2f(static_cast<float>(x), static_cast<float>(y));
    }
};

// Collects samples as single-precision vertices for a figure drawn twice.
class BufferSampleXY final : public ZrSampleXY, public LoopToBufferCallback {
public:
    explicit BufferSampleXY(std::vector<float>& out) : m_out(out) {}
    void OnSample(const double& x, const double& y) override {
        m_out.push_back(static_cast<float>(x));
        m_out.push_back(static_cast<float>(y));
    }
    void AppendPoint(AcGePoint2d p) override { OnSample(p.x, p.y); }

private:
    std::vector<float>& m_out;
};

// The same, each point placed first.
class PlacedBufferSampleXY final : public LoopToBufferCallback {
public:
    PlacedBufferSampleXY(std::vector<float>& out, const AcGeMatrix2d& placement) : m_out(out), m_placement(placement) {}
    void AppendPoint(AcGePoint2d p) override {
        const AcGePoint2d q = p.Transform(m_placement);
        m_out.push_back(static_cast<float>(q.x));
        m_out.push_back(static_cast<float>(q.y));
    }

private:
    std::vector<float>& m_out;
    const AcGeMatrix2d& m_placement;
};

int ClampCount(int n, int lo) {
    return std::min(std::max(n, lo), kMaxSamples);
}

// Points of a thin or wide arc edge: the flattening count of a half turn at
// half a pixel, whatever the arc's sweep, within 4..256.
int ArcSampleCount(double radius, double pixelWidth) {
    return ClampCount(GetArcBreakCount(radius, kPi, pixelWidth / 2), kMinArcSamples);
}

void Vertex(const AcGePoint2d& p) {
    glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

}  // namespace

ZrContext* ZrContext::Create() {
    return new ZrContext();
}

ZrContext::ZrContext() : m_pPreviousContext(platform::GLContext::Current()) {}

ZrContext::~ZrContext() = default;

void ZrContext::Release() {
    if (m_pRenderingContext) {
        // Textures go with the rendering context; nothing else to free.
        if (m_pRenderingContext->IsCurrent()) {
            glFinish();
            platform::GLContext::Restore(m_pPreviousContext);
        }
        m_pRenderingContext.reset();
    }
    delete this;
}

// ---- binding ----

int ZrContext::Init(platform::DrawingSurface* window) {
    if (window == nullptr || Bound()) return 1;
    m_pWindow = window;
    // The screen texture covers the larger of the screen and the window, so
    // that a window spanning several screens still composites.
    int w = std::max(window->ScreenWidth(), window->Width());
    int h = std::max(window->ScreenHeight(), window->Height());
    CalculateContextSize(w, h);
    m_nTextureWidth = w;
    m_nTextureHeight = h;
    if (SetupPixelFormat(true, 0) != 0) {
        m_pWindow = nullptr;
        m_nTextureWidth = m_nTextureHeight = 0;
        return 1;
    }
    return 0;
}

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

int ZrContext::Retarget(platform::MemoryDC* dc, int width, int height) {
    if (!Bound() || !m_pDc || !dc || !dc->GetBitmap() || width <= 0 || height <= 0) return 1;
    if (!platform::RetargetBitmapContext(*m_pRenderingContext, *dc->GetBitmap())) return 1;
    m_pDc = dc;
    m_nWindowWidth = width;
    m_nWindowHeight = height;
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

void ZrContext::CreateScreenTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    m_nScreenTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_nTextureWidth, m_nTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Draw lays the texture texel for pixel: the nearest texel is the one a
    // linear filter gives there, at a fraction of a software renderer's cost.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ZrContext::SetCurrentDc() {
    if (Bound()) m_pRenderingContext->MakeCurrent();
}

void ZrContext::SwapBuffer() {
    if (!Bound()) return;
    if (m_pWindow)
        m_pWindow->SwapBuffers();
    else
        glFinish();
}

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
    m_pixelWidth = m_nWindowWidth > 0 ? (m_viewBox.maxx - m_viewBox.minx) / m_nWindowWidth : 0.0;
}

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
        m_viewBox.maxx = m_viewBox.minx + (m_viewBox.maxx - m_viewBox.minx) * width / m_nWindowWidth;
        m_viewBox.maxy = m_viewBox.miny + (m_viewBox.maxy - m_viewBox.miny) * height / m_nWindowHeight;
    }
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    UpdatePixelWidth();
    // A window that outgrows the screen texture (one spanning two screens)
    // gets a texture at the next powers of two; the composite starts afresh.
    if (Bound() && m_nScreenTexture != kNoTexture && (width > m_nTextureWidth || height > m_nTextureHeight)) {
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
    m_viewBox = ZrFitViewToWindow(box, m_nWindowWidth, m_nWindowHeight);
    UpdatePixelWidth();
    LoadViewMatrix();
}

namespace {

// Rows [first, end) of a view `rows` rows tall, counted from the bottom; the
// top edge is the view's own when end reaches it.
BoundBox ViewRows(const BoundBox& view, int rows, int first, int end) {
    const double mmPerRow = view.Height() / rows;
    BoundBox part = view;
    part.miny = view.miny + first * mmPerRow;
    if (end < rows) part.maxy = view.miny + end * mmPerRow;
    return part;
}

int LargestViewportHeight() {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return dims[1];
}

}  // namespace

void ZrContext::SetViewBand(const BoundBox& box, int pictureHeight, int firstRow) {
    const int rows = m_nWindowHeight;
    if (firstRow == 0 && pictureHeight == rows) return SetViewMatrix(box);
    EndBand();
    const BoundBox view = ZrFitViewToWindow(box, m_nWindowWidth, pictureHeight);
    if (!Bound() || !view.IsValid() || rows <= 0 || pictureHeight <= 0 || pictureHeight > LargestViewportHeight()) {
        m_viewBox = ViewRows(view, pictureHeight, firstRow, firstRow + rows);
    } else {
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

void ZrContext::EndBand() {
    if (m_nBandPictureHeight == 0) return;
    m_nBandPictureHeight = 0;
    m_nBandFirstRow = 0;
    if (Bound()) glDisable(GL_SCISSOR_TEST);
}

AcGePoint2d ZrContext::Window2View(const AcGePoint2d& p) const {
    if (m_nWindowWidth <= 0 || m_nWindowHeight <= 0) return AcGePoint2d(m_viewBox.minx, m_viewBox.miny);
    const double W = m_nWindowWidth;
    const double H = m_nWindowHeight;
    return AcGePoint2d(m_viewBox.minx + (m_viewBox.maxx - m_viewBox.minx) / W * p.x,
                       m_viewBox.miny + (m_viewBox.maxy - m_viewBox.miny) / H * (H - p.y));
}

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
    if (m_nBandPictureHeight > 0) {
        glViewport(0, -m_nBandFirstRow, m_nWindowWidth, m_nBandPictureHeight);
        glScissor(0, 0, m_nWindowWidth, m_nWindowHeight);
        glEnable(GL_SCISSOR_TEST);
        projected = m_bandPictureView;
    } else {
        glViewport(0, 0, m_nWindowWidth, m_nWindowHeight);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(projected.minx, projected.maxx, projected.miny, projected.maxy, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ZrContext::SetBackgroundColor(std::uint32_t colour) {
    m_nBackgroundColor = colour;
    if (!Bound()) return;
    glClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 1.0f);
}

// ---- frames ----

void ZrContext::Clear() {
    if (!Bound()) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    LoadViewMatrix();
}

void ZrContext::Draw() {
    if (!Bound()) return;
    const double W = m_nWindowWidth;
    const double H = m_nWindowHeight;
    const double tw = m_nTextureWidth > 0 ? W / m_nTextureWidth : 0.0;
    const double th = m_nTextureHeight > 0 ? H / m_nTextureHeight : 0.0;
    glViewport(0, 0, m_nWindowWidth, m_nWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, W, 0.0, H, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (m_screenHoldsFrame) {
        glDisable(GL_COLOR_LOGIC_OP);
    } else {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nScreenTexture);
    glColor3ub(255, 255, 255);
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
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_LOGIC_OP);
}

void ZrContext::ShowScreen() {
    if (!Bound()) return;
    // A finished frame covers the whole window: nothing to clear under it.
    if (!m_screenHoldsFrame) Clear();
    Draw();
}

void ZrContext::SaveContext() {
    if (!Bound()) return;
    m_screenHoldsFrame = false;
    glBindTexture(GL_TEXTURE_2D, m_nScreenTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_nWindowWidth, m_nWindowHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- cached picture ----

void ZrContext::UpdateImage(const unsigned char* pixels, int height, int width, const BoundBox& box) {
    if (!Bound()) return;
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_imageBox = box;
}

void ZrContext::DrawImage() {
    if (!Bound() || m_nImageTexture == kNoTexture) return;
    const BoundBox& b = m_imageBox;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nImageTexture);
    glColor3ub(255, 255, 255);
    glBegin(GL_POLYGON);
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

// ---- even-odd fill ----

void ZrContext::EmitBufferedLoops(unsigned int primitive) {
    const std::size_t loops = m_loopStarts.size();
    for (std::size_t i = 0; i < loops; ++i) {
        const std::size_t begin = m_loopStarts[i];
        const std::size_t end = i + 1 < loops ? m_loopStarts[i + 1] : m_vertices.size();
        glBegin(primitive);
        for (std::size_t k = begin; k + 1 < end; k += 2) glVertex2f(m_vertices[k], m_vertices[k + 1]);
        glEnd();
    }
}

namespace {

constexpr std::size_t kFanRun = 8;

// Emits triangles whose even-odd count is the even-odd fill of the closed
// loop of `n` points (x, y pairs). One fan from the first point over a long
// winding loop lays long thin triangles across the figure, each pixel under
// many of them. Instead the loop is cut into runs of kFanRun edges, each
// filled as a fan from its first point (a small figure, where the run lies),
// and the loop through the runs' first points, which closes them, is filled
// the same way: the loops' parities add up to the whole loop's, since their
// edges are the loop's edges and the closing edges twice, in opposite
// directions.
void EmitLoopParity(const float* xy, std::size_t n) {
    if (n < 3) return;
    if (n <= kFanRun + 1) {
        for (std::size_t i = 1; i + 1 < n; ++i) {
            glVertex2f(xy[0], xy[1]);
            glVertex2f(xy[2 * i], xy[2 * i + 1]);
            glVertex2f(xy[2 * i + 2], xy[2 * i + 3]);
        }
        return;
    }
    std::vector<float> pivots;
    pivots.reserve(2 * (n / kFanRun + 1));
    for (std::size_t k = 0; k < n; k += kFanRun) {
        const std::size_t end = std::min(k + kFanRun, n);
        for (std::size_t i = k + 1; i < end; ++i) {
            const std::size_t j = (i + 1) % n;
            glVertex2f(xy[2 * k], xy[2 * k + 1]);
            glVertex2f(xy[2 * i], xy[2 * i + 1]);
            glVertex2f(xy[2 * j], xy[2 * j + 1]);
        }
        pivots.push_back(xy[2 * k]);
        pivots.push_back(xy[2 * k + 1]);
    }
    EmitLoopParity(pivots.data(), pivots.size() / 2);
}

}  // namespace

namespace {

// The board area under the scissor box when drawing is cut to one (a strip
// of a layer picture), with a pixel of slack; false without a scissor box.
bool ScissorArea(const BoundBox& view, int width, int height, BoundBox& area) {
    GLint on = 0;
    glGetIntegerv(GL_SCISSOR_TEST, &on);
    if (!on || width <= 0 || height <= 0) return false;
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const double px = view.Width() / width, py = view.Height() / height;
    area = BoundBox(view.minx + (box[0] - 1) * px, view.minx + (box[0] + box[2] + 1) * px,
                    view.miny + (box[1] - 1) * py, view.miny + (box[1] + box[3] + 1) * py);
    return true;
}

// Whether the closed loop of n points (x, y pairs) is convex: it turns one
// way at every corner (repeated and collinear points aside) and goes round
// once (each coordinate changes its direction at most twice).
bool ConvexLoop(const float* xy, std::size_t n) {
    if (n < 3) return false;
    int turn = 0, xFlips = 0, yFlips = 0;
    double lastDx = 0, lastDy = 0;  // the last edge of non-zero length
    double firstDx = 0, firstDy = 0;
    int xSign = 0, ySign = 0;
    const auto sign = [](double v) { return (v > 0) - (v < 0); };
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t a = i % n, b = (i + 1) % n;
        const double dx = double(xy[2 * b]) - xy[2 * a], dy = double(xy[2 * b + 1]) - xy[2 * a + 1];
        if (dx == 0 && dy == 0) continue;
        if (i == n) {
            // The closing corner, from the last edge to the first.
            const int t = sign(lastDx * firstDy - lastDy * firstDx);
            return !(t != 0 && turn != 0 && t != turn);
        }
        if (lastDx != 0 || lastDy != 0) {
            const int t = sign(lastDx * dy - lastDy * dx);
            if (t != 0) {
                if (turn != 0 && t != turn) return false;
                turn = t;
            }
        } else {
            firstDx = dx;
            firstDy = dy;
        }
        const int sx = sign(dx), sy = sign(dy);
        if (sx != 0) {
            if (xSign != 0 && sx != xSign && ++xFlips > 2) return false;
            xSign = sx;
        }
        if (sy != 0) {
            if (ySign != 0 && sy != ySign && ++yFlips > 2) return false;
            ySign = sy;
        }
        lastDx = dx;
        lastDy = dy;
    }
    return false;
}

// Whether the loop of n points (x, y pairs) lies wholly outside the area.
bool LoopOutside(const float* xy, std::size_t n, const BoundBox& area) {
    BoundBox box;
    for (std::size_t i = 0; i < n; ++i) box.Combine(xy[2 * i], xy[2 * i + 1]);
    return !box.IsOverLap(area);
}

}  // namespace

void ZrContext::EmitBufferedFans() {
    // A loop outside the scissor box lays its triangles within its own box,
    // outside the box: leaving it out changes no pixel drawn. (Within a band
    // the projection is the whole picture's, so nothing is left out there.)
    BoundBox area;
    const bool cut = m_nBandPictureHeight == 0 && ScissorArea(m_viewBox, m_nWindowWidth, m_nWindowHeight, area);
    const std::size_t loops = m_loopStarts.size();
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i < loops; ++i) {
        const std::size_t begin = m_loopStarts[i];
        const std::size_t end = i + 1 < loops ? m_loopStarts[i + 1] : m_vertices.size();
        if (end <= begin) continue;
        const std::size_t n = (end - begin) / 2;
        if (cut && LoopOutside(m_vertices.data() + begin, n, area)) continue;
        EmitLoopParity(m_vertices.data() + begin, n);
    }
    glEnd();
}

void ZrContext::StencilFillBuffer() {
    // Pass 1 flips the stencil under every fan, so exactly the points covered
    // an odd number of times end at 1; pass 2 paints those and puts the
    // stencil back to 0.
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_INVERT);
    EmitBufferedFans();
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EmitBufferedFans();
    glDisable(GL_STENCIL_TEST);
}

// ---- primitives ----

void ZrContext::DrawGeoSeg(const AcGePoint2d& a, const AcGePoint2d& b, double hw) {
    if (!Bound()) return;
    if (m_nDrawMode == kDrawCenterLine || hw <= m_pixelWidth) {
        if (a.distanceTo(b) < 1e-8) {
            glBegin(GL_POINTS);
            glVertex2d(a.x, a.y);
            glEnd();
        } else {
            glBegin(GL_LINES);
            glVertex2d(a.x, a.y);
            glVertex2d(b.x, b.y);
            glEnd();
        }
        return;
    }
    DrawGeoCircle(a, hw);
    DrawGeoCircle(b, hw);
    const AcGeVector2d n = (b - a).perpVector().normal(ZrGeoLib::g_tol) * hw;
    glBegin(m_nDrawMode == kDrawFilled ? GL_QUADS : GL_LINE_LOOP);
    Vertex(a - n);
    Vertex(b - n);
    Vertex(b + n);
    Vertex(a + n);
    glEnd();
}

void ZrContext::DrawArc(const AcGePoint2d& c, const AcGePoint2d& s, const AcGePoint2d& e, double hw, bool ccw) {
    if (!Bound()) return;
    const AcGeCircArc2d arc = ArcTrans2AcGeData(s, e, c, ccw);
    const double r = arc.radius();
    if (m_pixelWidth >= hw || m_nDrawMode == kDrawCenterLine) {
        DrawArcCallBack emit;
        glBegin(GL_LINE_STRIP);
        arc.GetFastSamplePointXY(emit, ArcSampleCount(r, m_pixelWidth));
        glEnd();
        return;
    }
    const AcGeVector2d u = (s - c).normal(ZrGeoLib::g_tol) * hw;
    const AcGeVector2d v = (e - c).normal(ZrGeoLib::g_tol) * hw;
    AcGeCircArc2d inner = ArcTrans2AcGeData(s - u, e - v, c, ccw);
    const AcGeCircArc2d outer = ArcTrans2AcGeData(s + u, e + v, c, ccw);
    inner.Flip();
    const int ni = ArcSampleCount(r - hw, m_pixelWidth);
    const int no = ArcSampleCount(r + hw, m_pixelWidth);
    if (m_nDrawMode == kDrawFilled) {
        m_vertices.clear();
        m_loopStarts.assign(1, 0);
        BufferSampleXY buffer(m_vertices);
        outer.GetFastSamplePointXY(buffer, no);
        inner.GetFastSamplePointXY(buffer, ni);
        StencilFillBuffer();
    } else {
        DrawArcCallBack emit;
        glBegin(GL_LINE_STRIP);
        outer.GetFastSamplePointXY(emit, no);
        glEnd();
        glBegin(GL_LINE_STRIP);
        inner.GetFastSamplePointXY(emit, ni);
        glEnd();
    }
    DrawGeoCircle(s, hw);
    DrawGeoCircle(e, hw);
}

void ZrContext::DrawGeoCircle(const AcGePoint2d& c, double r) {
    if (!Bound()) return;
    if (m_pixelWidth >= 2 * r) {
        glBegin(GL_POINTS);
        Vertex(c);
        glEnd();
        return;
    }
    int n = 2;
    const double x = 1 - m_pixelWidth / (2 * r);
    if (x >= -1 && x <= 1) {
        // A step of 0 (no pixel width) or a huge disc asks for more samples
        // than the cap; the quotient never reaches the integer conversion then.
        const double q = 2 * kPi / std::acos(x);
        n = q < kMaxSamples ? 2 + static_cast<int>(q) : kMaxSamples;
    }
    n = ClampCount(n, kMinDiscSamples);
    DrawArcCallBack emit;
    glBegin(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    AcGeCircArc2d(c, r).GetFastSamplePointXY(emit, n);
    glEnd();
}

void ZrContext::DrawConvexPolygon(const std::vector<AcGePoint2d>& points) {
    DrawConvexPolygon1(points.data(), static_cast<int>(points.size()));
}

void ZrContext::DrawConvexPolygon1(const AcGePoint2d* points, int count) {
    if (!Bound() || points == nullptr || count <= 0) return;
    glBegin(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    for (int i = 0; i < count; ++i) Vertex(points[i]);
    glEnd();
}

void ZrContext::DrawConvexPolygon(int step, const AcGePoint2d& point) {
    if (!Bound()) return;
    switch (step) {
        case 0:
            glBegin(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
            break;
        case 2:
            Vertex(point);
            break;
        case 1:
            glEnd();
            break;
        default:
            break;
    }
}

void ZrContext::DrawPolyline(const std::vector<AcGePoint2d>& points) {
    if (!Bound() || points.empty()) return;
    if (m_nDrawMode != kDrawFilled) {
        glBegin(GL_LINE_LOOP);
        for (const AcGePoint2d& p : points) Vertex(p);
        glEnd();
        return;
    }
    m_vertices.clear();
    m_loopStarts.assign(1, 0);
    for (const AcGePoint2d& p : points) {
        m_vertices.push_back(static_cast<float>(p.x));
        m_vertices.push_back(static_cast<float>(p.y));
    }
    StencilFillBuffer();
}

void ZrContext::DrawSurface(ZrGeoSurface* surface) {
    if (!Bound() || surface == nullptr) return;
    BufferSampleXY buffer(m_vertices);
    DrawSurfaceThrough(surface, buffer);
}

void ZrContext::DrawSurface(ZrGeoSurface* surface, const AcGeMatrix2d& placement) {
    if (!Bound() || surface == nullptr) return;
    PlacedBufferSampleXY buffer(m_vertices, placement);
    DrawSurfaceThrough(surface, buffer);
}

void ZrContext::DrawSurfaceThrough(ZrGeoSurface* surface, LoopToBufferCallback& buffer) {
    // Loops are flattened at a tenth of a pixel (a rigid placement keeps
    // their sizes).
    const double tolerance = m_pixelWidth / 10;
    m_vertices.clear();
    m_loopStarts.clear();
    for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) {
        m_loopStarts.push_back(m_vertices.size());
        loop->CallBufferFast(tolerance, buffer);
    }
    if (m_nDrawMode != kDrawFilled)
        EmitBufferedLoops(GL_LINE_LOOP);
    else if (m_loopStarts.size() == 1 && ConvexLoop(m_vertices.data(), m_vertices.size() / 2))
        // A fan over a convex loop covers each pixel inside once: the pixels
        // the even-odd fill gives, without its two stencil passes.
        EmitBufferedLoops(GL_TRIANGLE_FAN);
    else
        StencilFillBuffer();
}

void ZrContext::DrawGeo(ZrGeo* geo) {
    if (!Bound() || geo == nullptr) return;
    switch (geo->GetGeoType()) {
        case GEO_SEG: {
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
            DrawGeoSeg(seg->GetStartPoint(), seg->GetEndPoint(), seg->GetHalfWidth());
            break;
        }
        case GEO_ARC: {
            ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
            const AcGePoint2d& c = arc->GetCenterPoint();
            const AcGePoint2d& s = arc->GetStartPoint();
            if (arc->IsCircle()) {
                // A whole turn as two halves through the point opposite the start.
                const AcGePoint2d opposite = c + (c - s);
                DrawArc(c, s, opposite, arc->GetWidthHalf(), arc->IsCCW());
                DrawArc(c, opposite, arc->GetEndPoint(), arc->GetWidthHalf(), arc->IsCCW());
            } else {
                DrawArc(c, s, arc->GetEndPoint(), arc->GetWidthHalf(), arc->IsCCW());
            }
            break;
        }
        case GEO_CIRCLE: {
            ZrGeoCircle* circle = static_cast<ZrGeoCircle*>(geo);
            DrawGeoCircle(circle->GetCenterPoint(), circle->GetRadius());
            break;
        }
        case GEO_QUAD:
            DrawConvexPolygon(static_cast<ZrGeoQuad*>(geo)->m_points);
            break;
        case GEO_SURFACE:
            DrawSurface(static_cast<ZrGeoSurface*>(geo));
            break;
        default:
            break;
    }
}

void ZrContext::DrawGeoShape(const std::vector<ZrGeoShape*>& shapes, std::uint32_t colour) {
    if (!Bound()) return;
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_LOGIC_OP);
    SetGlColour(colour);
    for (ZrGeoShape* shape : shapes) {
        if (shape) DrawGeo(shape->GetGeoRef());
    }
}
