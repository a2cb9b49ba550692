/*
 * Speeds up repeated point-in-surface tests by preparing loops once and, for surfaces with many
 * holes, sorting the holes into a uniform grid. The constructors do all the building; the queries
 * then read the grids and write just the shared answer list. A point test finds the point's cell
 * and tries the holes listed there, falling back to the surface's own test when it has no grid.
 * The destructor ends the preparation of the loops recorded in m_loops, so those loops must
 * outlive the object.
 */
#include "boardkit/model/PreparedLoops.h"

#include <cmath>

#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Surfaces with fewer holes test them one by one.
constexpr int kIndexedHoles = 16;

// The cell of v on a row of cells from lo, clamped. Monotone in v, so a
// value between a box's edges falls between the cells of the edges.
std::size_t CellOf(double v, double lo, double size, std::size_t count) {
    const double k = std::floor((v - lo) / size);
    // Written negated so that a NaN lands in cell 0. Both clamps come before the cast, as
    // converting a negative or too large double to an unsigned integer is undefined.
    if (!(k > 0.0)) return 0;
    return k >= static_cast<double>(count) ? count - 1 : static_cast<std::size_t>(k);
}

}  // namespace

std::size_t PreparedLoops::HoleGrid::Column(double x) const {
    return CellOf(x, minx, cellw, nx);
}

std::size_t PreparedLoops::HoleGrid::Row(double y) const {
    return CellOf(y, miny, cellh, ny);
}

PreparedLoops::PreparedLoops(ZrLayerref* layer) {
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeo* geo = ZrGeoShape::FromLink(p)->GetGeoRef();
        if (!geo || geo->GetGeoType() != GEO_SURFACE) continue;
        auto* surface = static_cast<ZrGeoSurface*>(geo);
        for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) Ready(loop);
        if (surface->GetLoopCount() > kIndexedHoles) IndexHoles(surface);
    }
}

PreparedLoops::PreparedLoops(const std::vector<ZrGeoLoop*>& loops) {
    for (ZrGeoLoop* loop : loops) Ready(loop);
}

void PreparedLoops::Ready(ZrGeoLoop* loop) {
    if (loop->IsPrepared()) return;
    loop->PrepareQueries();
    // PrepareQueries may leave a loop unprepared; such a loop is not recorded, so the destructor
    // ends just what was begun here.
    if (loop->IsPrepared()) m_loops.push_back(loop);
}

PreparedLoops::~PreparedLoops() {
    for (ZrGeoLoop* loop : m_loops) loop->EndQueries();
}

void PreparedLoops::IndexHoles(ZrGeoSurface* surface) {
    const BoundBox box = surface->GetOutline()->GetBoundBox();
    std::vector<ZrGeoLoop*> holes;
    for (ZrGeoLoop* h = surface->GetNextLoop(surface->GetOutline()); h; h = surface->GetNextLoop(h)) holes.push_back(h);
    // Without a grid entry the queries take the plain path, so leaving here costs speed but
    // changes no answer. A flat box would give a zero cell size.
    if (!box.IsValid() || !(box.Width() > 0) || !(box.Height() > 0)) return;
    HoleGrid g;
    // About one hole per cell, in cells as square as the box allows.
    const double side = std::sqrt(box.Width() * box.Height() / static_cast<double>(holes.size()));
    // A 100 by 50 box with 50 holes gives side 10, so 10 by 5 cells. The upper limit matters for
    // long thin boxes, the lower one keeps at least one cell.
    g.nx = static_cast<std::size_t>(std::fmin(std::fmax(box.Width() / side, 1.0), 4096.0));
    g.ny = static_cast<std::size_t>(std::fmin(std::fmax(box.Height() / side, 1.0), 4096.0));
    g.minx = box.minx;
    g.miny = box.miny;
    g.cellw = box.Width() / static_cast<double>(g.nx);
    g.cellh = box.Height() / static_cast<double>(g.ny);
    // Counted, then filled in loop order. A hole without a valid box holds
    // no point and is left out.
    struct Span {
        std::size_t x0, x1, y0, y1;
    };
    std::vector<Span> spans;
    g.first.assign(g.nx * g.ny + 1, 0);
    for (ZrGeoLoop* h : holes) {
        const BoundBox b = h->GetBoundBox();
        if (!b.IsValid()) {
            // An inverted span makes both fill loops run zero times, while spans[i] still belongs
            // to holes[i].
            spans.push_back({1, 0, 1, 0});
            continue;
        }
        spans.push_back({g.Column(b.minx), g.Column(b.maxx), g.Row(b.miny), g.Row(b.maxy)});
        const Span& s = spans.back();
        for (std::size_t y = s.y0; y <= s.y1; ++y)
            for (std::size_t x = s.x0; x <= s.x1; ++x) ++g.first[y * g.nx + x + 1];
    }
    // Counts sit one slot late, so the running sum turns them into starts: cell counts 2, 0, 3 are
    // stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (std::size_t c = 0; c + 1 < g.first.size(); ++c) g.first[c + 1] += g.first[c];
    g.items.resize(g.first.back());
    // Write positions per cell, copied so that first keeps the starts.
    std::vector<std::size_t> next(g.first.begin(), g.first.end() - 1);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const Span& s = spans[i];
        for (std::size_t y = s.y0; y <= s.y1; ++y)
            for (std::size_t x = s.x0; x <= s.x1; ++x) g.items[next[y * g.nx + x]++] = holes[i];
    }
    m_holes.emplace(surface, std::move(g));
}

const std::vector<ZrGeoLoop*>& PreparedLoops::HolesAt(ZrGeoSurface* surface, AcGePoint2d p) const {
    m_found.clear();
    auto it = m_holes.find(surface);
    if (it == m_holes.end()) {
        ZrGeoLoop* outline = surface->GetOutline();
        for (ZrGeoLoop* h = outline ? surface->GetNextLoop(outline) : nullptr; h; h = surface->GetNextLoop(h))
            m_found.push_back(h);
        return m_found;
    }
    const HoleGrid& g = it->second;
    // A point outside the grid clamps to a border cell, as do the edges of holes reaching past it,
    // so no hole box holding p is missed.
    const std::size_t c = g.Row(p.y) * g.nx + g.Column(p.x);
    m_found.assign(g.items.begin() + static_cast<std::ptrdiff_t>(g.first[c]),
                   g.items.begin() + static_cast<std::ptrdiff_t>(g.first[c + 1]));
    // The reference is good until the next call, which overwrites the list.
    return m_found;
}

bool PreparedLoops::IsPointIn(ZrGeoSurface* surface, AcGePoint2d p) const {
    auto it = m_holes.find(surface);
    if (it == m_holes.end()) return surface->IsPointIn(p);
    // As ZrGeoSurface::IsPointIn, over the holes whose box may hold p: the
    // others hold no point of their cell.
    ZrGeoLoop* outline = surface->GetOutline();
    if (outline == nullptr || !surface->GetBoundBox().Contain(p) || !outline->IsPointIn(p)) return false;
    for (ZrGeoLoop* hole : HolesAt(surface, p))
        if (hole->IsPointIn(p)) return false;
    return true;
}
