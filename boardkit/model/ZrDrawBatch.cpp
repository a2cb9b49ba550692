/*
 * Gathers figures into triangle, line and point arrays and draws each array with one call. Begin
 * makes the batch the thread's active one, Add splits primitives into the arrays, and Flush draws
 * and empties them when the colour changes, an array grows too long or the batch ends. Nothing
 * here sets the renderer's colour, so a flush has to come before the caller changes it.
 */
#include "boardkit/model/ZrDrawBatch.h"

#include <GL/gl.h>

#include <cmath>

namespace {

thread_local ZrDrawBatch* g_active = nullptr;

// Past this many floats in one array the batch is drawn: memory stays
// bounded on a layer of millions of figures, and the order within a colour
// does not matter.
constexpr std::size_t kFlushFloats = std::size_t(1) << 21;

void DrawArray(GLenum primitive, const std::vector<float>& xy) {
    // The vertex pointer is read during glDrawArrays, so the caller may clear the array straight
    // afterwards.
    if (xy.size() < 2) return;
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glDrawArrays(primitive, 0, static_cast<GLsizei>(xy.size() / 2));
}

}  // namespace

// Keeps Current() from returning a dead batch. Figures not yet flushed are dropped, not drawn.
ZrDrawBatch::~ZrDrawBatch() {
    if (g_active == this) g_active = nullptr;
}

ZrDrawBatch* ZrDrawBatch::Current() {
    return g_active;
}

void ZrDrawBatch::Begin() {
    m_triangles.clear();
    m_lines.clear();
    m_points.clear();
    m_hasColour = false;
    // A zero pixel size turns point skipping off, so SetPixelGrid has to be called after Begin.
    m_pixelW = m_pixelH = 0;
    m_lastPixelKnown = false;
    glEnableClientState(GL_VERTEX_ARRAY);
    g_active = this;
}

void ZrDrawBatch::End() {
    Flush();
    glDisableClientState(GL_VERTEX_ARRAY);
    if (g_active == this) g_active = nullptr;
}

void ZrDrawBatch::Colour(std::uint32_t colour) {
    // Figures gathered before any colour was named are flushed as well, in the colour the renderer
    // holds now.
    if (!Empty() && (!m_hasColour || colour != m_colour)) Flush();
    m_colour = colour;
    m_hasColour = true;
}

void ZrDrawBatch::Flush() {
    DrawArray(GL_TRIANGLES, m_triangles);
    DrawArray(GL_LINES, m_lines);
    DrawArray(GL_POINTS, m_points);
    m_triangles.clear();
    m_lines.clear();
    m_points.clear();
    // What comes next may be of another colour.
    m_lastPixelKnown = false;
}

void ZrDrawBatch::SetPixelGrid(double minx, double miny, double pixelWidth, double pixelHeight) {
    m_gridX = minx;
    m_gridY = miny;
    m_pixelW = pixelWidth;
    m_pixelH = pixelHeight;
    m_lastPixelKnown = false;
}

bool ZrDrawBatch::InLastPixel(float x, float y) {
    if (m_pixelW <= 0 || m_pixelH <= 0) return false;
    // The renderer's own arithmetic (single precision, snapped to 1/256 of
    // a pixel) differs from this by far less than the margin: a point
    // nearer than it to a pixel's edge is always drawn.
    constexpr double kMargin = 0.02;
    const double u = (x - m_gridX) / m_pixelW, v = (y - m_gridY) / m_pixelH;
    const double fu = std::floor(u), fv = std::floor(v);
    // With the grid at 0 and pixels 0.5 wide, x = 10.2 gives u = 20.4, pixel 20, and x = 10.3
    // gives 20.6, the same pixel. x = 10.005 gives 20.01, inside the margin, so it is drawn and
    // the last pixel is forgotten. The 1e15 bound keeps the casts to long long in range.
    const bool clear = u - fu > kMargin && u - fu < 1 - kMargin && v - fv > kMargin && v - fv < 1 - kMargin &&
                       std::fabs(fu) < 1e15 && std::fabs(fv) < 1e15;
    const long long px = clear ? static_cast<long long>(fu) : 0, py = clear ? static_cast<long long>(fv) : 0;
    const bool same = clear && m_lastPixelKnown && px == m_lastPixelX && py == m_lastPixelY;
    m_lastPixelKnown = clear;
    m_lastPixelX = px;
    m_lastPixelY = py;
    return same;
}

void ZrDrawBatch::DrawNow(unsigned int primitive, const std::vector<float>& xy) {
    DrawArray(primitive, xy);
}

void ZrDrawBatch::Segment(const float* xy, std::size_t a, std::size_t b) {
    m_lines.insert(m_lines.end(), {xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1]});
}

void ZrDrawBatch::Triangle(const float* xy, std::size_t a, std::size_t b, std::size_t c) {
    m_triangles.insert(m_triangles.end(),
                       {xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1], xy[2 * c], xy[2 * c + 1]});
}

void ZrDrawBatch::Add(unsigned int primitive, const float* xy, std::size_t n) {
    switch (primitive) {
        case GL_POINTS:
            for (std::size_t i = 0; i < n; ++i)
                if (!InLastPixel(xy[2 * i], xy[2 * i + 1])) m_points.insert(m_points.end(), {xy[2 * i], xy[2 * i + 1]});
            break;
        case GL_LINES:
            for (std::size_t i = 0; i + 1 < n; i += 2) Segment(xy, i, i + 1);
            break;
        case GL_LINE_STRIP:
            for (std::size_t i = 0; i + 1 < n; ++i) Segment(xy, i, i + 1);
            break;
        case GL_LINE_LOOP:
            for (std::size_t i = 0; i + 1 < n; ++i) Segment(xy, i, i + 1);
            if (n >= 2) Segment(xy, n - 1, 0);
            break;
        case GL_TRIANGLES:
            // Points beyond the last full triangle are dropped: 7 points add 6, that is 12 floats.
            m_triangles.insert(m_triangles.end(), xy, xy + 2 * (n - n % 3));
            break;
        case GL_TRIANGLE_FAN:
            for (std::size_t i = 1; i + 1 < n; ++i) Triangle(xy, 0, i, i + 1);
            break;
        case GL_QUADS:
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                Triangle(xy, i, i + 1, i + 3);
                Triangle(xy, i + 1, i + 2, i + 3);
            }
            break;
        default:
            break;
    }
    // Tested after a whole primitive, so an array may pass the limit by that primitive's size. The
    // limit of 2097152 floats is 1048576 points.
    if (m_triangles.size() > kFlushFloats || m_lines.size() > kFlushFloats || m_points.size() > kFlushFloats) Flush();
}
