#include "boardkit/model/ZrSoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Bitmap.h"

namespace {

thread_local ZrSoftRaster* g_current = nullptr;

constexpr std::int64_t kSub = 256;  // sub-pixel steps per pixel

// Quotients rounded towards minus and plus infinity, for a positive divisor.
__int128 FloorDiv(__int128 n, __int128 d) {
    const __int128 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
__int128 CeilDiv(__int128 n, __int128 d) {
    const __int128 q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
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
        const __int128 dy = y1 - y0, d = dy * kSub;
        const __int128 num = static_cast<__int128>(x0) * dy + (static_cast<__int128>(row) * kSub - y0) * (x1 - x0);
        const __int128 c = CeilDiv(num, d);
        const __int128 step = static_cast<__int128>(kSub) * (x1 - x0);
        const __int128 q = FloorDiv(step, d);
        // Within 64 bits: the window positions are clamped to 2^52.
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
}

ZrSoftRaster::ZrSoftRaster(std::uint8_t* plane, int width, int height)
    : m_plane(plane), m_width(plane ? width : 0), m_height(plane ? height : 0) {
    SetColour(m_colour);
}

ZrSoftRaster::ZrSoftRaster(int width, int height) : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
    SetColour(m_colour);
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

void ZrSoftRaster::Window(float x, float y, float& wx, float& wy) const {
    const float cx = x * m_scaleX + m_offsetX;
    const float cy = y * m_scaleY + m_offsetY;
    wx = cx * m_halfW + m_halfW;
    wy = cy * m_halfH + (m_halfH + m_originY);
}

void ZrSoftRaster::Snap(float x, float y, std::int64_t& sx, std::int64_t& sy) const {
    float wx = 0, wy = 0;
    Window(x, y, wx, wy);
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
    for (int row = 0; row < m_height; ++row) {
        std::uint32_t* p = reinterpret_cast<std::uint32_t*>(m_picture->ScanLine(row));
        std::fill(p, p + m_width, word);
    }
}

void ZrSoftRaster::Span(int row, int first, int end) {
    if (m_boxes) return AddRun(row, std::max(first, m_clip.x0), std::min(end, m_clip.x1));
    first = std::max(first, 0);
    end = std::min(end, m_width);
    if (row < 0 || row >= m_height || first >= end) return;
    if (m_plane) {
        std::memset(m_plane + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + first, m_bits,
                    static_cast<std::size_t>(end - first));
        return;
    }
    std::uint32_t* p = reinterpret_cast<std::uint32_t*>(m_picture->ScanLine(row));
    std::fill(p + first, p + end, m_word);
}

void ZrSoftRaster::Plot(int x, int y) {
    Span(y, x, x + 1);
}

void ZrSoftRaster::AddLoopEdges(const float* xy, std::size_t n) {
    if (n < 3) return;
    std::int64_t px = 0, py = 0;
    Snap(xy[2 * (n - 1)], xy[2 * (n - 1) + 1], px, py);
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t x = 0, y = 0;
        Snap(xy[2 * i], xy[2 * i + 1], x, y);
        if (y != py) {
            Edge e = py < y ? Edge{px, py, x, y, 0, 0} : Edge{x, y, px, py, 0, 0};
            // Rows j whose centre j * 256 lies in [y0, y1).
            e.first = ClampToInt(CeilDiv(e.y0, kSub), -1, m_height);
            e.last = ClampToInt(CeilDiv(e.y1, kSub) - 1, -1, m_height);
            e.first = std::max(e.first, m_boxes ? m_firstRow : 0);
            e.last = std::min(e.last, m_boxes ? m_lastRow : m_height - 1);
            if (e.first <= e.last) m_edges.push_back(e);
        }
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
    m_clip = PixelBox{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, m_width),
                      std::min(clip.y1, m_height)};
    if (m_clip.x0 >= m_clip.x1 || m_clip.y0 >= m_clip.y1) return;
    m_firstRow = m_clip.y0;
    m_lastRow = m_clip.y1 - 1;
    m_boxes = &out;
    m_runRow = static_cast<long long>(m_firstRow) - 2;
    m_rowBoxes.clear();
    m_belowBoxes.clear();
    FillLoops(xy, starts);
    m_boxes = nullptr;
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
    AddLoopEdges(xy, n);
    FillEdges();
}

void ZrSoftRaster::Point(float x, float y) {
    std::int64_t sx = 0, sy = 0;
    Snap(x, y, sx, sy);
    // The pixel whose square holds the point: the nearest centre.
    Plot(static_cast<int>(std::clamp<std::int64_t>(FloorDiv(sx + kSub / 2, kSub), -1, m_width)),
         static_cast<int>(std::clamp<std::int64_t>(FloorDiv(sy + kSub / 2, kSub), -1, m_height)));
}

void ZrSoftRaster::Line(float ax, float ay, float bx, float by) {
    std::int64_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    Snap(ax, ay, sx0, sy0);
    Snap(bx, by, sx1, sy1);
    if (sx0 == sx1 && sy0 == sy1) return;
    // In pixels, centres on whole numbers. The major axis is the one the
    // line runs further along; each step along it that a centre crosses sets
    // the pixel whose diamond the line crosses there, but the diamond the
    // line ends in (the diamond-exit rule). A line that starts inside a
    // diamond past its centre sets that pixel too.
    const bool xMajor = std::llabs(sx1 - sx0) >= std::llabs(sy1 - sy0);
    double u0 = (xMajor ? sx0 : sy0) / double(kSub), v0 = (xMajor ? sy0 : sx0) / double(kSub);
    double u1 = (xMajor ? sx1 : sy1) / double(kSub), v1 = (xMajor ? sy1 : sx1) / double(kSub);
    const double slope = (v1 - v0) / (u1 - u0);
    const int limitU = xMajor ? m_width : m_height;
    const double limitV = xMajor ? m_height : m_width;
    auto plot = [&](double u, double v) {
        v = std::clamp(v, -1.0, limitV);
        if (xMajor)
            Plot(static_cast<int>(u), static_cast<int>(v));
        else
            Plot(static_cast<int>(v), static_cast<int>(u));
    };
    auto inDiamond = [](double u, double v, double cu, double cv) {
        return std::fabs(u - cu) + std::fabs(v - cv) < 0.5;
    };
    const bool up = u1 > u0;
    // Centres crossed: u0 <= c < u1 going up, u1 < c <= u0 going down.
    double firstC = up ? std::ceil(u0) : std::floor(u0);
    double lastC = up ? std::ceil(u1) - 1 : std::floor(u1) + 1;
    firstC = std::clamp(firstC, -1.0, double(limitU));
    lastC = std::clamp(lastC, -1.0, double(limitU));
    const double step = up ? 1 : -1;
    for (double c = firstC; up ? c <= lastC : c >= lastC; c += step) {
        const double v = v0 + (c - u0) * slope;
        const double cv = std::ceil(v - 0.5);
        if (inDiamond(u1, v1, c, cv)) continue;
        plot(c, cv);
    }
    const double su = std::floor(u0 + 0.5), sv = std::floor(v0 + 0.5);
    if (su < -1 || su > limitU) return;
    const bool pastCentre = up ? u0 > su : u0 < su;
    if (pastCentre && inDiamond(u0, v0, su, sv) && !inDiamond(u1, v1, su, sv))
        plot(su, sv);
}

void ZrSoftRaster::LineStrip(const float* xy, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i) Line(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3]);
}
