// The primitives of ZrContext and the even-odd fill, drawn by the renderer
// or, for a context bound to a ZrSoftRaster, on the CPU.
#include "boardkit/model/ZrContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrSoftRaster.h"
#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrSampleCallback.h"

namespace {

constexpr int kMaxSamples = 256;
constexpr int kMinDiscSamples = 8;
constexpr int kMinArcSamples = 4;
// A thin segment shorter than this part of a pixel is drawn as a point.
constexpr double kPointLength = 0.25;

// Collects samples as single-precision vertices (what the renderer gets).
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
    return ClampCount(GetArcBreakCount(radius, ZrMath::kPi, pixelWidth / 2), kMinArcSamples);
}

}  // namespace

// ---- primitives sent to the renderer or gathered for the raster ----

void ZrContext::BeginPrimitive(unsigned int primitive) {
    if (m_pSoft) {
        m_nGatheredPrimitive = primitive;
        m_gathered.clear();
    } else {
        glBegin(primitive);
    }
}

void ZrContext::PrimitiveVertex(float x, float y) {
    if (m_pSoft) {
        m_gathered.push_back(x);
        m_gathered.push_back(y);
    } else {
        glVertex2f(x, y);
    }
}

void ZrContext::PrimitiveVertex(double x, double y) {
    if (m_pSoft) {
        // The renderer keeps vertices in single precision.
        m_gathered.push_back(static_cast<float>(x));
        m_gathered.push_back(static_cast<float>(y));
    } else {
        glVertex2d(x, y);
    }
}

void ZrContext::EndPrimitive() {
    if (m_pSoft)
        SoftPrimitive();
    else
        glEnd();
}

void ZrContext::SoftPrimitive() {
    const float* p = m_gathered.data();
    const std::size_t n = m_gathered.size() / 2;
    switch (m_nGatheredPrimitive) {
        case GL_POINTS:
            for (std::size_t i = 0; i < n; ++i) m_pSoft->Point(p[2 * i], p[2 * i + 1]);
            break;
        case GL_LINES:
            for (std::size_t i = 0; i + 1 < n; i += 2)
                m_pSoft->Line(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]);
            break;
        case GL_LINE_STRIP:
            m_pSoft->LineStrip(p, n);
            break;
        case GL_LINE_LOOP:
            m_pSoft->LineStrip(p, n);
            if (n > 2) m_pSoft->Line(p[2 * n - 2], p[2 * n - 1], p[0], p[1]);
            break;
        case GL_TRIANGLE_FAN:
            // Drawn for convex figures, whose fan covers their inside.
            m_pSoft->FillPolygon(p, n);
            break;
        case GL_QUADS:
            for (std::size_t i = 0; i + 3 < n; i += 4) m_pSoft->FillPolygon(p + 2 * i, 4);
            break;
        default:
            break;
    }
}


// ---- even-odd fill ----

void ZrContext::EmitBufferedLoops(unsigned int primitive) {
    const std::size_t loops = m_loopStarts.size();
    for (std::size_t i = 0; i < loops; ++i) {
        const std::size_t begin = m_loopStarts[i];
        const std::size_t end = i + 1 < loops ? m_loopStarts[i + 1] : m_vertices.size();
        BeginPrimitive(primitive);
        for (std::size_t k = begin; k + 1 < end; k += 2) PrimitiveVertex(m_vertices[k], m_vertices[k + 1]);
        EndPrimitive();
    }
}

namespace {

constexpr std::size_t kFanRun = 8;

// Appends the triangles (x, y triples) whose even-odd count is the even-odd fill of the closed
// loop of `n` points (x, y pairs). One fan from the first point over a long
// winding loop lays long thin triangles across the figure, each pixel under
// many of them. Instead the loop is cut into runs of kFanRun edges, each
// filled as a fan from its first point (a small figure, where the run lies),
// and the loop through the runs' first points, which closes them, is filled
// the same way: the loops' parities add up to the whole loop's, since their
// edges are the loop's edges and the closing edges twice, in opposite
// directions.
void AppendTriangle(std::vector<float>& out, const float* xy, std::size_t a, std::size_t b, std::size_t c) {
    out.insert(out.end(), {xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1], xy[2 * c], xy[2 * c + 1]});
}

void AppendLoopParity(const float* xy, std::size_t n, std::vector<float>& out) {
    if (n < 3) return;
    if (n <= kFanRun + 1) {
        for (std::size_t i = 1; i + 1 < n; ++i) AppendTriangle(out, xy, 0, i, i + 1);
        return;
    }
    std::vector<float> pivots;
    pivots.reserve(2 * (n / kFanRun + 1));
    for (std::size_t k = 0; k < n; k += kFanRun) {
        const std::size_t end = std::min(k + kFanRun, n);
        for (std::size_t i = k + 1; i < end; ++i) AppendTriangle(out, xy, k, i, (i + 1) % n);
        pivots.push_back(xy[2 * k]);
        pivots.push_back(xy[2 * k + 1]);
    }
    AppendLoopParity(pivots.data(), pivots.size() / 2, out);
}

}  // namespace

namespace {

// The scissor box (x, y, width, height) in the window's rows, `rowsBelow`
// rows of the surface lying below the window; false while none cuts.
bool WindowScissor(int rowsBelow, GLint box[4]) {
    GLint on = 0;
    glGetIntegerv(GL_SCISSOR_TEST, &on);
    if (!on) return false;
    glGetIntegerv(GL_SCISSOR_BOX, box);
    box[1] -= rowsBelow;
    return true;
}

// The board area under the scissor box when drawing is cut to one (a strip
// of a layer picture), with a pixel of slack; false without a scissor box.
bool ScissorArea(const BoundBox& view, int width, int height, int rowsBelow, BoundBox& area) {
    GLint box[4] = {0, 0, 0, 0};
    if (width <= 0 || height <= 0 || !WindowScissor(rowsBelow, box)) return false;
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

void ZrContext::BufferFans() {
    // A loop outside the scissor box lays its triangles within its own box,
    // outside the box: leaving it out changes no pixel drawn. (Within a band
    // the projection is the whole picture's, so nothing is left out there.)
    BoundBox area;
    const bool cut = m_nBandPictureHeight == 0 &&
                     ScissorArea(m_viewBox, m_nWindowWidth, m_nWindowHeight, m_nRowsBelowWindow, area);
    const std::size_t loops = m_loopStarts.size();
    m_fans.clear();
    for (std::size_t i = 0; i < loops; ++i) {
        const std::size_t begin = m_loopStarts[i];
        const std::size_t end = i + 1 < loops ? m_loopStarts[i + 1] : m_vertices.size();
        if (end <= begin) continue;
        const std::size_t n = (end - begin) / 2;
        if (cut && LoopOutside(m_vertices.data() + begin, n, area)) continue;
        AppendLoopParity(m_vertices.data() + begin, n, m_fans);
    }
}

void ZrContext::EmitTriangles(const std::vector<float>& xy) {
    glBegin(GL_TRIANGLES);
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2) glVertex2f(xy[k], xy[k + 1]);
    glEnd();
}

void ZrContext::EmitFans() {
    EmitTriangles(m_fans);
}

void ZrContext::EmitFansBox() {
    if (m_fans.size() < 6) return;
    float x0 = m_fans[0], x1 = m_fans[0], y0 = m_fans[1], y1 = m_fans[1];
    for (std::size_t k = 0; k + 1 < m_fans.size(); k += 2) {
        x0 = std::min(x0, m_fans[k]);
        x1 = std::max(x1, m_fans[k]);
        y0 = std::min(y0, m_fans[k + 1]);
        y1 = std::max(y1, m_fans[k + 1]);
    }
    const float p = static_cast<float>(m_pixelWidth);
    x0 -= p;
    y0 -= p;
    x1 += p;
    y1 += p;
    EmitTriangles({x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
}

bool ZrContext::FillByBoxes() {
    if (m_nWindowWidth <= 0 || m_nWindowHeight <= 0) return false;
    // The renderer's own projection and viewport: the boxes are its pixels
    // under a projection of the board alone onto the window's columns (a
    // band's viewport reaches below and above the window).
    GLfloat projection[16], model[16];
    GLint viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 16; ++i)
        if (model[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    for (int i : {1, 3, 4, 7})
        if (projection[i] != 0) return false;
    if (projection[15] != 1 || viewport[0] != 0 || viewport[2] != m_nWindowWidth || viewport[3] <= 0) return false;
    if (!m_boxRaster || m_boxRaster->Width() != m_nWindowWidth || m_boxRaster->Height() != m_nWindowHeight)
        m_boxRaster = std::make_unique<ZrSoftRaster>(m_nWindowWidth, m_nWindowHeight);
    // The viewport's bottom in the window's rows (the surface may have rows
    // below the window).
    const GLint originY = viewport[1] - m_nRowsBelowWindow;
    m_boxRaster->SetProjection(projection[0], projection[12], projection[5], projection[13], viewport[2], viewport[3],
                               originY);
    // The renderer counts a bitmap's rows down from the top, the framebuffer
    // object's up from the bottom.
    m_boxRaster->SetBitmapRows(m_frameBuffer == 0);
    ZrSoftRaster::PixelBox clip{0, 0, m_nWindowWidth, m_nWindowHeight};
    GLint box[4] = {0, 0, 0, 0};
    if (WindowScissor(m_nRowsBelowWindow, box))
        clip = ZrSoftRaster::PixelBox{box[0], box[1], box[0] + box[2], box[1] + box[3]};
    m_fillBoxes.clear();
    m_boxRaster->FillBoxes(m_vertices, m_loopStarts, clip, m_fillBoxes);
    m_fans.clear();
    for (const ZrSoftRaster::PixelBox& b : m_fillBoxes) {
        const float x0 = static_cast<float>(b.x0), y0 = static_cast<float>(b.y0);
        const float x1 = static_cast<float>(b.x1), y1 = static_cast<float>(b.y1);
        m_fans.insert(m_fans.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    if (m_fans.empty()) return true;
    // Drawn in pixels of the viewport, the pixel centres well inside the
    // boxes; the board's projection back for what comes next.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], originY, originY + viewport[3], -1, 1);
    EmitTriangles(m_fans);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void ZrContext::StencilFillBuffer() {
    if (m_pSoft) {
        // The fans' even-odd count is the even-odd rule over the loops.
        m_pSoft->FillLoops(m_vertices, m_loopStarts);
        return;
    }
    if (FillByBoxes()) return;
    BufferFans();
    // Pass 1 flips the stencil under every fan, so exactly the points covered
    // an odd number of times end at 1; pass 2 paints those and puts the
    // stencil back to 0. Pass 2 covers the fans' box rather than the fans
    // again: the stencil alone chooses the pixels, and a software renderer
    // sets up each triangle at a cost (the fans of a plane are tens of
    // thousands).
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_INVERT);
    EmitFans();
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EmitFansBox();
    glDisable(GL_STENCIL_TEST);
}

// ---- primitives ----

void ZrContext::DrawSampled(unsigned int primitive, const AcGeCircArc2d& arc, int count) {
    m_sampled.clear();
    BufferSampleXY buffer(m_sampled);
    arc.GetFastSamplePointXY(buffer, count);
    BeginPrimitive(primitive);
    for (std::size_t k = 0; k + 1 < m_sampled.size(); k += 2) PrimitiveVertex(m_sampled[k], m_sampled[k + 1]);
    EndPrimitive();
}

void ZrContext::DrawGeoSeg(const AcGePoint2d& a, const AcGePoint2d& b, double hw) {
    if (!Bound()) return;
    if (m_nDrawMode == kDrawCenterLine || hw <= m_pixelWidth) {
        // Shorter than a quarter of a pixel, a line sets a pixel only where
        // it leaves a pixel's diamond, and a chain of such segments (a fine
        // arc or stroke of text on a board seen whole) lights the pixels it
        // passes through either way: a point under its start does that at
        // half a software renderer's cost per figure.
        const double dx = b.x - a.x, dy = b.y - a.y, shortest = std::max(1e-8, kPointLength * m_pixelWidth);
        if (dx * dx + dy * dy < shortest * shortest) {
            BeginPrimitive(GL_POINTS);
            PrimitiveVertex(a.x, a.y);
            EndPrimitive();
        } else {
            BeginPrimitive(GL_LINES);
            PrimitiveVertex(a.x, a.y);
            PrimitiveVertex(b.x, b.y);
            EndPrimitive();
        }
        return;
    }
    DrawGeoCircle(a, hw);
    DrawGeoCircle(b, hw);
    const AcGeVector2d n = (b - a).perpVector().normal(ZrGeoLib::g_tol) * hw;
    BeginPrimitive(m_nDrawMode == kDrawFilled ? GL_QUADS : GL_LINE_LOOP);
    for (const AcGePoint2d& p : {a - n, b - n, b + n, a + n})
        PrimitiveVertex(static_cast<float>(p.x), static_cast<float>(p.y));
    EndPrimitive();
}

void ZrContext::DrawArc(const AcGePoint2d& c, const AcGePoint2d& s, const AcGePoint2d& e, double hw, bool ccw) {
    if (!Bound()) return;
    const AcGeCircArc2d arc = ArcTrans2AcGeData(s, e, c, ccw);
    const double r = arc.radius();
    if (m_pixelWidth >= hw || m_nDrawMode == kDrawCenterLine) {
        DrawSampled(GL_LINE_STRIP, arc, ArcSampleCount(r, m_pixelWidth));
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
        DrawSampled(GL_LINE_STRIP, outer, no);
        DrawSampled(GL_LINE_STRIP, inner, ni);
    }
    DrawGeoCircle(s, hw);
    DrawGeoCircle(e, hw);
}

void ZrContext::DrawGeoCircle(const AcGePoint2d& c, double r) {
    if (!Bound()) return;
    if (m_pixelWidth >= 2 * r) {
        BeginPrimitive(GL_POINTS);
        PrimitiveVertex(static_cast<float>(c.x), static_cast<float>(c.y));
        EndPrimitive();
        return;
    }
    int n = 2;
    const double x = 1 - m_pixelWidth / (2 * r);
    if (x >= -1 && x <= 1) {
        // A step of 0 (no pixel width) or a huge disc asks for more samples
        // than the cap; the quotient never reaches the integer conversion then.
        const double q = ZrMath::kTwoPi / std::acos(x);
        n = q < kMaxSamples ? 2 + static_cast<int>(q) : kMaxSamples;
    }
    n = ClampCount(n, kMinDiscSamples);
    DrawSampled(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP, AcGeCircArc2d(c, r), n);
}

void ZrContext::DrawConvexPolygon(const std::vector<AcGePoint2d>& points) {
    DrawConvexPolygon1(points.data(), static_cast<int>(points.size()));
}

void ZrContext::DrawConvexPolygon1(const AcGePoint2d* points, int count) {
    if (!Bound() || points == nullptr || count <= 0) return;
    BeginPrimitive(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    for (int i = 0; i < count; ++i)
        PrimitiveVertex(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
    EndPrimitive();
}

void ZrContext::DrawConvexPolygon(int step, const AcGePoint2d& point) {
    if (!Bound()) return;
    switch (step) {
        case 0:
            BeginPrimitive(m_nDrawMode == kDrawFilled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
            break;
        case 2:
            PrimitiveVertex(static_cast<float>(point.x), static_cast<float>(point.y));
            break;
        case 1:
            EndPrimitive();
            break;
        default:
            break;
    }
}

void ZrContext::DrawPolyline(const std::vector<AcGePoint2d>& points) {
    if (!Bound() || points.empty()) return;
    if (m_nDrawMode != kDrawFilled) {
        BeginPrimitive(GL_LINE_LOOP);
        for (const AcGePoint2d& p : points) PrimitiveVertex(static_cast<float>(p.x), static_cast<float>(p.y));
        EndPrimitive();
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
    else if (!m_pSoft && m_loopStarts.size() == 1 && ConvexLoop(m_vertices.data(), m_vertices.size() / 2))
        // A fan over a convex loop covers each pixel inside once: the pixels
        // the even-odd fill gives, without its two stencil passes. (The raster
        // fills the loops by the even-odd rule itself.)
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
    if (m_pSoft) {
        m_pSoft->SetColour(colour);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_LOGIC_OP);
        SetGlColour(colour);
    }
    for (ZrGeoShape* shape : shapes) {
        if (shape) DrawGeo(shape->GetGeoRef());
    }
}
