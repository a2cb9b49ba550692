#include "boardkit/model/ZrSoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Bitmap.h"

namespace {

thread_local ZrSoftRaster* g_current = nullptr;

constexpr std::int64_t kSub = 256;  // sub-pixel steps per pixel

// Quotients rounded towards minus and plus infinity, for a positive divisor:
// in 64 bits for the common case of numbers far within them, else in 128.
template <class Int>
Int FloorDiv(Int n, Int d) {
    const Int q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
template <class Int>
Int CeilDiv(Int n, Int d) {
    const Int q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}

// Positions (in 1/256 pixel) below this bound keep every product of the
// edge stepping within 64 bits.
constexpr std::int64_t kSmall = std::int64_t(1) << 28;

bool Small(std::int64_t v) {
    return v > -kSmall && v < kSmall;
}

int ClampToInt(__int128 v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int>(v);
}

}  // namespace

// An edge of a filled figure, lowest end first, in 1/256 pixel, and the rows
// whose centres it crosses: a centre on its lower end counts, one on its
// upper end does not.
struct ZrSoftRaster::Edge {
    std::int64_t x0, y0, x1, y1;
    int first, last;
    // While the edge is active: the first column whose centre is at or
    // right of its crossing with the row's centre line, found exactly row
    // after row (the crossing's numerator over `denom` grows by the steps).
    std::int64_t column = 0, rest = 0, denom = 0, stepColumns = 0, stepRest = 0;

    void Start(int row) {
        // Within 64 bits while the positions are small: |num| < 2^58,
        // d < 2^37; else in 128 bits (the window positions are clamped to
        // 2^52, so the results fit 64 bits).
        const std::int64_t at = static_cast<std::int64_t>(row) * kSub;
        if (Small(x0) && Small(x1) && Small(y0) && Small(y1) && Small(at))
            StartIn<std::int64_t>(at);
        else
            StartIn<__int128>(at);
    }
    template <class Wide>
    void StartIn(std::int64_t at) {
        const Wide dy = y1 - y0, d = dy * kSub;
        const Wide num = static_cast<Wide>(x0) * dy + (static_cast<Wide>(at) - y0) * (x1 - x0);
        const Wide c = CeilDiv(num, d), step = static_cast<Wide>(kSub) * (x1 - x0), q = FloorDiv(step, d);
        column = static_cast<std::int64_t>(c);
        rest = static_cast<std::int64_t>(c * d - num);
        denom = static_cast<std::int64_t>(d);
        stepColumns = static_cast<std::int64_t>(q);
        stepRest = static_cast<std::int64_t>(step - q * d);
    }
    void NextRow() {
        column += stepColumns;
        rest -= stepRest;
        if (rest < 0) {
            rest += denom;
            ++column;
        }
    }
};

ZrSoftRaster::ZrSoftRaster(platform::Bitmap& picture)
    : m_picture(&picture), m_width(picture.Width()), m_height(picture.Height()) {
    SetColour(m_colour);
    m_lastRow = m_height - 1;
    m_clip = PixelBox{0, 0, m_width, m_height};
}

ZrSoftRaster::ZrSoftRaster(std::uint8_t* plane, int width, int height)
    : m_plane(plane), m_width(plane ? width : 0), m_height(plane ? height : 0) {
    SetColour(m_colour);
    m_lastRow = m_height - 1;
    m_clip = PixelBox{0, 0, m_width, m_height};
}

ZrSoftRaster::ZrSoftRaster(int width, int height) : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
    SetColour(m_colour);
    m_lastRow = m_height - 1;
}

ZrSoftRaster::ZrSoftRaster(std::uint32_t* ring, int width, int height, int ox, int oy, const PixelBox& clip)
    : m_ring(ring), m_width(ring ? std::max(width, 0) : 0), m_height(ring ? std::max(height, 0) : 0) {
    SetColour(m_colour);
    Target(ring, ox, oy, clip);
}

void ZrSoftRaster::Target(std::uint32_t* ring, int ox, int oy, const PixelBox& clip) {
    if (!m_ring || !ring) return;
    m_ring = ring;
    m_stipple = false;
    m_ringX = m_width > 0 ? std::clamp(ox, 0, m_width - 1) : 0;
    m_ringY = m_height > 0 ? std::clamp(oy, 0, m_height - 1) : 0;
    m_clip = PixelBox{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, m_width),
                      std::min(clip.y1, m_height)};
    m_firstRow = m_clip.y0;
    m_lastRow = m_clip.y1 - 1;
}

void ZrSoftRaster::Pixel(std::uint32_t colour, std::uint32_t& word, std::uint8_t& bits) const {
    // Bytes blue, green, red and an opaque fourth, as the renderer writes.
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                static_cast<std::uint8_t>(colour), 255};
    std::memcpy(&word, px, 4);
    bits = static_cast<std::uint8_t>((px[2] != 0) | (px[1] != 0) << 1 | (px[0] != 0) << 2);
}

void ZrSoftRaster::SetColour(std::uint32_t colour) {
    m_colour = colour;
    Pixel(colour, m_word, m_bits);
}

ZrSoftRaster::~ZrSoftRaster() {
    if (g_current == this) g_current = nullptr;
}

ZrSoftRaster* ZrSoftRaster::Current() {
    return g_current;
}

ZrSoftRaster::Scope::Scope(ZrSoftRaster* raster) : m_previous(g_current) {
    g_current = raster;
}

ZrSoftRaster::Scope::~Scope() {
    g_current = m_previous;
}

void ZrSoftRaster::SetProjection(const BoundBox& box, int width, int rows, int firstRow) {
    // The renderer keeps the projection in single precision, from the box's
    // edges rounded to single precision, and maps the unit square onto the
    // viewport the same way.
    const float l = static_cast<float>(box.minx), r = static_cast<float>(box.maxx);
    const float b = static_cast<float>(box.miny), t = static_cast<float>(box.maxy);
    m_scaleX = r != l ? 2.0f / (r - l) : 0.0f;
    m_offsetX = r != l ? -(r + l) / (r - l) : 0.0f;
    m_scaleY = t != b ? 2.0f / (t - b) : 0.0f;
    m_offsetY = t != b ? -(t + b) / (t - b) : 0.0f;
    m_halfW = static_cast<float>(width) / 2.0f;
    m_halfH = static_cast<float>(rows) / 2.0f;
    m_originY = static_cast<float>(-firstRow);
}

void ZrSoftRaster::SetProjection(float scaleX, float offsetX, float scaleY, float offsetY, int width, int rows,
                                 int bottom) {
    m_scaleX = scaleX;
    m_offsetX = offsetX;
    m_scaleY = scaleY;
    m_offsetY = offsetY;
    m_halfW = static_cast<float>(width) / 2.0f;
    m_halfH = static_cast<float>(rows) / 2.0f;
    m_originY = static_cast<float>(bottom);
}

void ZrSoftRaster::Snap(float x, float y, std::int64_t& sx, std::int64_t& sy) const {
    SnapVertex(Vertex(x, y), sx, sy);
}

void ZrSoftRaster::SnapVertex(const ClipVertex& v, std::int64_t& sx, std::int64_t& sy) const {
    if (!m_bitmapRows) return SnapWindow(v.wx, v.wy, sx, sy);
    // Snapped in the rows the renderer counts down, then counted up again.
    SnapWindow(v.wx, v.wyDown, sx, sy);
    sy = static_cast<std::int64_t>(m_height - 1) * kSub - sy;
}

void ZrSoftRaster::SnapWindow(float wx, float wy, std::int64_t& sx, std::int64_t& sy) {
    // Pixel centres at whole pixels, as the renderer places them.
    const double fx = (static_cast<double>(wx) - 0.5) * kSub;
    const double fy = (static_cast<double>(wy) - 0.5) * kSub;
    constexpr double kFar = 4.0e15;
    sx = static_cast<std::int64_t>(std::nearbyint(std::clamp(fx, -kFar, kFar)));
    sy = static_cast<std::int64_t>(std::nearbyint(std::clamp(fy, -kFar, kFar)));
}

void ZrSoftRaster::Clear(std::uint32_t colour) {
    std::uint32_t word = 0;
    std::uint8_t bits = 0;
    Pixel(colour, word, bits);
    if (m_plane) {
        std::memset(m_plane, bits, static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
        return;
    }
    if (m_ring) {
        const std::uint32_t kept = m_word;
        m_word = word;
        for (int row = m_clip.y0; row < m_clip.y1; ++row) Write(row, m_clip.x0, m_clip.x1);
        m_word = kept;
        return;
    }
    if (!m_picture) return;
    for (int row = 0; row < m_height; ++row) {
        std::uint32_t* p = reinterpret_cast<std::uint32_t*>(m_picture->ScanLine(row));
        std::fill(p, p + m_width, word);
    }
}

void ZrSoftRaster::Span(int row, int first, int end) {
    if (m_boxes) return AddRun(row, std::max(first, m_clip.x0), std::min(end, m_clip.x1));
    if (!m_stipple) return Write(row, first, end);
    // The stipple's pixels: every other one, from the first whose column and
    // row add up to an even number.
    for (int x = first + ((first + row) & 1); x < end; x += 2) Write(row, x, x + 1);
}

void ZrSoftRaster::Write(int row, int first, int end) {
    first = std::max(first, m_clip.x0);
    end = std::min(end, m_clip.x1);
    if (row < m_clip.y0 || row >= m_clip.y1 || first >= end) return;
    if (m_ring) {
        // Both within the ring's size: one turn at most.
        int ringRow = row + m_ringY, at = first + m_ringX;
        if (ringRow >= m_height) ringRow -= m_height;
        if (at >= m_width) at -= m_width;
        std::uint32_t* line = m_ring + static_cast<std::size_t>(ringRow) * m_width;
        const int n = end - first, piece = std::min(n, m_width - at);
        std::fill(line + at, line + at + piece, m_word);
        std::fill(line, line + (n - piece), m_word);
        return;
    }
    if (m_plane) {
        std::memset(m_plane + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + first, m_bits,
                    static_cast<std::size_t>(end - first));
        return;
    }
    std::uint32_t* p = reinterpret_cast<std::uint32_t*>(m_picture->ScanLine(row));
    std::fill(p + first, p + end, m_word);
}

void ZrSoftRaster::Plot(int x, int y) {
    Write(y, x, x + 1);
}

void ZrSoftRaster::AddEdge(std::int64_t px, std::int64_t py, std::int64_t x, std::int64_t y) {
    if (y == py) return;
    Edge e = py < y ? Edge{px, py, x, y, 0, 0} : Edge{x, y, px, py, 0, 0};
    // Rows j whose centre j * 256 lies in [y0, y1).
    e.first = ClampToInt(CeilDiv<std::int64_t>(e.y0, kSub), -1, m_height);
    e.last = ClampToInt(CeilDiv<std::int64_t>(e.y1, kSub) - 1, -1, m_height);
    e.first = std::max(e.first, m_firstRow);
    e.last = std::min(e.last, m_lastRow);
    if (e.first <= e.last) m_edges.push_back(e);
}

void ZrSoftRaster::AddLoopEdges(const float* xy, std::size_t n) {
    if (n < 3) return;
    std::int64_t px = 0, py = 0;
    Snap(xy[2 * (n - 1)], xy[2 * (n - 1) + 1], px, py);
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t x = 0, y = 0;
        Snap(xy[2 * i], xy[2 * i + 1], x, y);
        AddEdge(px, py, x, y);
        px = x;
        py = y;
    }
}

void ZrSoftRaster::FillEdges() {
    if (m_edges.empty()) return;
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.first < b.first; });
    std::vector<Edge*>& active = m_active;
    active.clear();
    std::size_t next = 0;
    int row = m_edges.front().first;
    while (next < m_edges.size() || !active.empty()) {
        if (active.empty()) row = std::max(row, m_edges[next].first);
        while (next < m_edges.size() && m_edges[next].first <= row) {
            m_edges[next].Start(row);
            active.push_back(&m_edges[next++]);
        }
        // By crossing, left to right: from row to row the order changes
        // only where edges cross, so the list is nearly sorted.
        for (std::size_t i = 1; i < active.size(); ++i) {
            Edge* e = active[i];
            std::size_t j = i;
            for (; j > 0 && active[j - 1]->column > e->column; --j) active[j] = active[j - 1];
            active[j] = e;
        }
        for (std::size_t k = 0; k + 1 < active.size(); k += 2)
            Span(row, ClampToInt(active[k]->column, -1, m_width), ClampToInt(active[k + 1]->column, -1, m_width));
        active.erase(std::remove_if(active.begin(), active.end(), [row](const Edge* e) { return e->last <= row; }),
                     active.end());
        for (Edge* e : active) e->NextRow();
        ++row;
    }
    m_edges.clear();
}

void ZrSoftRaster::FillLoops(const std::vector<float>& xy, const std::vector<std::size_t>& starts) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t begin = starts[i];
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : xy.size();
        if (end > begin) AddLoopEdges(xy.data() + begin, (end - begin) / 2);
    }
    FillEdges();
}

void ZrSoftRaster::FillBoxes(const std::vector<float>& xy, const std::vector<std::size_t>& starts,
                             const PixelBox& clip, std::vector<PixelBox>& out) {
    const PixelBox kept = m_clip;
    const int keptFirst = m_firstRow, keptLast = m_lastRow;
    m_clip = PixelBox{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, m_width),
                      std::min(clip.y1, m_height)};
    if (m_clip.x0 < m_clip.x1 && m_clip.y0 < m_clip.y1) {
        m_firstRow = m_clip.y0;
        m_lastRow = m_clip.y1 - 1;
        m_boxes = &out;
        m_runRow = static_cast<long long>(m_firstRow) - 2;
        m_rowBoxes.clear();
        m_belowBoxes.clear();
        FillLoops(xy, starts);
        m_boxes = nullptr;
    }
    m_clip = kept;
    m_firstRow = keptFirst;
    m_lastRow = keptLast;
}

void ZrSoftRaster::AddRun(int row, int first, int end) {
    if (first >= end) return;
    if (row != m_runRow) {
        // A new row: the boxes ending in the last one are below it, if the
        // last one is the row below.
        m_belowBoxes.swap(m_rowBoxes);
        if (row != m_runRow + 1) m_belowBoxes.clear();
        m_rowBoxes.clear();
        m_below = 0;
        m_runRow = row;
    }
    std::vector<PixelBox>& boxes = *m_boxes;
    // Runs come left to right, and so do the boxes below.
    while (m_below < m_belowBoxes.size() && boxes[m_belowBoxes[m_below]].x0 < first) ++m_below;
    if (m_below < m_belowBoxes.size()) {
        PixelBox& b = boxes[m_belowBoxes[m_below]];
        if (b.x0 == first && b.x1 == end) {
            b.y1 = row + 1;
            m_rowBoxes.push_back(m_belowBoxes[m_below++]);
            return;
        }
    }
    m_rowBoxes.push_back(boxes.size());
    boxes.push_back(PixelBox{first, row, end, row + 1});
}

void ZrSoftRaster::FillPolygon(const float* xy, std::size_t n) {
    std::vector<ClipVertex>& polygon = m_polygon;
    polygon.clear();
    unsigned outside = 0;
    for (std::size_t k = 0; k < n; ++k) {
        polygon.push_back(Vertex(xy[2 * k], xy[2 * k + 1]));
        outside |= Outside(polygon.back());
    }
    // Reaching past the window's sides: cut there as the renderer cuts it.
    if (outside) CutPolygon(polygon);
    if (polygon.size() < 3) return;
    std::int64_t px = 0, py = 0;
    SnapVertex(polygon.back(), px, py);
    for (const ClipVertex& v : polygon) {
        std::int64_t x = 0, y = 0;
        SnapVertex(v, x, y);
        AddEdge(px, py, x, y);
        px = x;
        py = y;
    }
    FillEdges();
}

void ZrSoftRaster::Point(float x, float y) {
    // A point past the window's sides is left out, as the renderer leaves
    // it out.
    const ClipVertex v = Vertex(x, y);
    if (Outside(v)) return;
    const float wx = v.wx, wy = m_bitmapRows ? v.wyDown : v.wy;
    // The renderer's point: a square one pixel wide about the point, in
    // 1/256 pixel, its right and top edges in it; the centre it holds.
    const std::int64_t right = LineSnap(wx - 0.5f) + kSub / 2, top = LineSnap(wy - 0.5f) + kSub / 2;
    // Counted down, the square's bottom edge is in it.
    const std::int64_t row =
        m_bitmapRows ? m_height - 1 - CeilDiv<std::int64_t>(top - kSub, kSub) : FloorDiv<std::int64_t>(top, kSub);
    Plot(static_cast<int>(std::clamp<std::int64_t>(FloorDiv<std::int64_t>(right, kSub), -1, m_width)),
         static_cast<int>(std::clamp<std::int64_t>(row, -1, m_height)));
}

std::int64_t ZrSoftRaster::LineSnap(float a) {
    // As the renderer snaps the ends of lines and points: in single
    // precision, the half away from zero (not to even, as for fills).
    constexpr float kFar = 4.0e15f;
    const float f = std::clamp(static_cast<float>(kSub) * a, -kFar, kFar);
    return static_cast<std::int64_t>(f >= 0.0f ? f + 0.5f : f - 0.5f);
}

namespace {

float Frac(float f) {
    return f - std::floor(f);
}

bool NotNegative(float f) {
    return f >= 0.0f;
}

}  // namespace

void ZrSoftRaster::Line(float ax, float ay, float bx, float by) {
    // The renderer's line one pixel wide: a parallelogram one pixel across
    // its minor axis between its ends, filled as figures are, each end moved
    // along the line by up to half a pixel so that the line sets the pixel
    // of the diamond it starts in and not that of the diamond it ends in
    // (the diamond-exit rule, decided in single precision as the renderer
    // decides it).
    ClipVertex start = Vertex(ax, ay), end = Vertex(bx, by);
    if (!CutLine(start, end)) return;
    // The start and the end in window pixels, in the rows the renderer
    // counts.
    const float px = start.wx, py = m_bitmapRows ? start.wyDown : start.wy;
    const float qx = end.wx, qy = m_bitmapRows ? end.wyDown : end.wy;
    const float dx = px - qx, dy = py - qy;
    if (dx * dx + dy * dy == 0) return;
    // Each end's place in its pixel, from the pixel's centre.
    const float pu = px - std::floor(px) - 0.5f, pv = py - std::floor(py) - 0.5f;
    float qu = qx - std::floor(qx) - 0.5f, qv = qy - std::floor(qy) - 0.5f;
    const bool startInside = std::fabs(pu) + std::fabs(pv) < 0.5f;
    const bool endInside = std::fabs(qu) + std::fabs(qv) < 0.5f;
    std::int64_t x[4], y[4];
    if (std::fabs(dx) >= std::fabs(dy)) {
        const float slope = dy / dx;
        if (qv == -0.5f && dy < 0.0f) qv = 0.5f;
        bool drawStart = true, drawEnd = false;
        if (startInside)
            drawStart = true;
        else if (NotNegative(pu) == NotNegative(-dx))
            drawStart = false;
        else if (NotNegative(-pv) != NotNegative(dy))
            drawStart = true;
        else
            drawStart = [t = Frac(py) + pu * slope] { return t < 1.0f && t > 0.0f; }();
        if (endInside)
            drawEnd = false;
        else if (NotNegative(qu) != NotNegative(-dx))
            drawEnd = false;
        else if (NotNegative(-qv) == NotNegative(dy))
            drawEnd = true;
        else
            drawEnd = [t = Frac(qy) + qu * slope] { return t < 1.0f && t > 0.0f; }();
        // The right end r and the left end l, each moved along the line.
        float rx = px, ry = py, lx = qx, ly = qy, rdx = 0, rdy = 0, ldx = 0, ldy = 0;
        if (dx < 0.0f) {
            std::swap(rx, lx);
            std::swap(ry, ly);
            if ((pu <= 0.0f) != drawStart) ldy = (ldx = -pu - 0.5f) * slope;
            if ((qu > 0.0f) != drawEnd) rdy = (rdx = -qu - 0.5f) * slope;
        } else {
            if ((pu > 0.0f) != drawStart) rdy = (rdx = -pu + 0.5f) * slope;
            if ((qu <= 0.0f) != drawEnd) ldy = (ldx = -qu + 0.5f) * slope;
        }
        x[0] = x[3] = LineSnap(rx + rdx - 0.5f);
        x[1] = x[2] = LineSnap(lx + ldx - 0.5f);
        y[0] = LineSnap(ry + rdy - 0.5f) - kSub / 2;
        y[1] = LineSnap(ly + ldy - 0.5f) - kSub / 2;
        y[2] = y[1] + kSub;
        y[3] = y[0] + kSub;
        // Ends moved past each other leave nothing.
        if (x[0] <= x[1]) return;
    } else {
        const float slope = dx / dy;
        if (qu == -0.5f && dx < 0.0f) qu = 0.5f;
        bool drawStart = true, drawEnd = false;
        if (startInside)
            drawStart = true;
        else if (NotNegative(-pv) == NotNegative(dy))
            drawStart = false;
        else if (NotNegative(pu) != NotNegative(-dx))
            drawStart = true;
        else
            drawStart = [t = Frac(px) + pv * slope] { return t < 1.0f && t > 0.0f; }();
        if (endInside)
            drawEnd = false;
        else if (NotNegative(-qv) != NotNegative(dy))
            drawEnd = false;
        else if (NotNegative(qu) == NotNegative(-dx))
            drawEnd = true;
        else
            drawEnd = [t = Frac(qx) + qv * slope] { return t < 1.0f && t >= 0.0f; }();
        // The lower end b and the upper end t, each moved along the line;
        // a centre on the bottom edge is the figure's.
        float bx0 = px, by0 = py, tx = qx, ty = qy, bdx = 0, bdy = 0, tdx = 0, tdy = 0;
        if (dy > 0.0f) {
            std::swap(bx0, tx);
            std::swap(by0, ty);
            if ((pv >= 0.0f) != drawStart) tdx = (tdy = -pv + 0.5f) * slope;
            if ((qv < 0.0f) != drawEnd) bdx = (bdy = -qv + 0.5f) * slope;
        } else {
            if ((pv < 0.0f) != drawStart) bdx = (bdy = -pv - 0.5f) * slope;
            if ((qv >= 0.0f) != drawEnd) tdx = (tdy = -qv - 0.5f) * slope;
        }
        x[0] = LineSnap(bx0 + bdx - 0.5f) - kSub / 2;
        x[1] = LineSnap(tx + tdx - 0.5f) - kSub / 2;
        x[2] = x[1] + kSub;
        x[3] = x[0] + kSub;
        y[0] = y[3] = LineSnap(by0 + bdy - 0.5f);
        y[1] = y[2] = LineSnap(ty + tdy - 0.5f);
        if (y[1] <= y[0]) return;
    }
    // Rows counted down turned back to rows counted up, centre on centre.
    if (m_bitmapRows)
        for (std::int64_t& v : y) v = static_cast<std::int64_t>(m_height - 1) * kSub - v;
    for (int i = 0; i < 4; ++i) AddEdge(x[(i + 3) % 4], y[(i + 3) % 4], x[i], y[i]);
    // The stipple is the filled figures' alone.
    const bool stipple = m_stipple;
    m_stipple = false;
    FillEdges();
    m_stipple = stipple;
}

void ZrSoftRaster::LineStrip(const float* xy, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i) Line(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3]);
}
