// The renderer's cut of figures at the window's sides, for the raster of the
// CPU: a figure with a vertex beyond a side is cut there in clip space, and
// the new vertices are placed in the window without the fused step of the
// vertex stage, so that the pixels beside a cut are the renderer's.
#include "boardkit/model/ZrSoftRaster.h"

#include <cmath>
#include <utility>

namespace {

// The signed distance inside the renderer's plane i (right, left, top,
// bottom) of a clip-space point whose w is 1, rounded as the renderer's dot
// product rounds it.
float PlaneDistance(float cx, float cy, unsigned plane) {
    switch (plane) {
        case 0:
            return -cx + 1.0f;
        case 1:
            return cx + 1.0f;
        case 2:
            return -cy + 1.0f;
        default:
            return cy + 1.0f;
    }
}

constexpr unsigned kPlanes = 4;

}  // namespace

ZrSoftRaster::ClipVertex ZrSoftRaster::Vertex(float x, float y) const {
    // The renderer's vertex stage projects in single precision and maps onto
    // the viewport with one rounding (a fused multiply and add).
    ClipVertex v{x * m_scaleX + m_offsetX, y * m_scaleY + m_offsetY, 0, 0};
    v.wx = std::fma(v.cx, m_halfW, m_halfW);
    v.wy = std::fma(v.cy, m_halfH, m_halfH + m_originY);
    if (m_bitmapRows)
        v.wyDown = std::fma(v.cy, -m_halfH, static_cast<float>(m_height) - (m_halfH + m_originY));
    return v;
}

unsigned ZrSoftRaster::Outside(const ClipVertex& v) {
    unsigned mask = 0;
    for (unsigned plane = 0; plane < kPlanes; ++plane)
        if (PlaneDistance(v.cx, v.cy, plane) < 0.0f) mask |= 1u << plane;
    return mask;
}

ZrSoftRaster::ClipVertex ZrSoftRaster::Between(const ClipVertex& from, const ClipVertex& to, float t) const {
    ClipVertex v{from.cx + t * (to.cx - from.cx), from.cy + t * (to.cy - from.cy), 0, 0};
    // Mapped onto the viewport (w is 1), the product and the sum each rounded.
    const float sx = v.cx * m_halfW, sy = v.cy * m_halfH;
    v.wx = sx + m_halfW;
    v.wy = sy + (m_halfH + m_originY);
    if (m_bitmapRows) v.wyDown = v.cy * -m_halfH + (static_cast<float>(m_height) - (m_halfH + m_originY));
    return v;
}

bool ZrSoftRaster::CutLine(ClipVertex& a, ClipVertex& b) const {
    const unsigned outA = Outside(a), outB = Outside(b);
    if ((outA | outB) == 0) return true;
    if ((outA & outB) != 0) return false;
    // The parts of the line beyond the sides, from either end.
    float ta = 0.0f, tb = 0.0f;
    for (unsigned plane = 0; plane < kPlanes; ++plane) {
        if (!((outA | outB) & (1u << plane))) continue;
        const float da = PlaneDistance(a.cx, a.cy, plane), db = PlaneDistance(b.cx, b.cy, plane);
        if (db < 0.0f) tb = std::max(tb, db / (db - da));
        if (da < 0.0f) ta = std::max(ta, da / (da - db));
        if (ta + tb >= 1.0f) return false;
    }
    const ClipVertex oldA = a, oldB = b;
    if (outA) a = Between(oldA, oldB, ta);
    if (outB) b = Between(oldB, oldA, tb);
    return true;
}

void ZrSoftRaster::CutPolygon(std::vector<ClipVertex>& polygon) const {
    unsigned any = 0, all = ~0u;
    for (const ClipVertex& v : polygon) {
        const unsigned out = Outside(v);
        any |= out;
        all &= out;
    }
    if (any == 0 || polygon.empty()) return;
    if (all != 0) {
        polygon.clear();
        return;
    }
    std::vector<ClipVertex> in(polygon), out;
    for (unsigned plane = 0; plane < kPlanes && in.size() >= 3; ++plane) {
        if (!(any & (1u << plane))) continue;
        out.clear();
        ClipVertex prev = in.front();
        float dPrev = PlaneDistance(prev.cx, prev.cy, plane);
        for (std::size_t i = 1; i <= in.size(); ++i) {
            const ClipVertex& v = in[i % in.size()];
            const float d = PlaneDistance(v.cx, v.cy, plane);
            bool crosses = false;
            if (dPrev >= 0.0f) {
                out.push_back(prev);
                crosses = d < 0.0f;
            } else {
                crosses = !(d < 0.0f);
            }
            if (crosses) {
                // From the end nearer the side, the same point whichever
                // way the edge is walked.
                const float denom = d - dPrev;
                if (d < 0.0f)
                    out.push_back(-d < dPrev ? Between(v, prev, d / denom) : Between(prev, v, -dPrev / denom));
                else
                    out.push_back(-dPrev < d ? Between(prev, v, -dPrev / denom) : Between(v, prev, d / denom));
            }
            prev = v;
            dPrev = d;
        }
        std::swap(in, out);
    }
    polygon = in.size() >= 3 ? in : std::vector<ClipVertex>();
}
