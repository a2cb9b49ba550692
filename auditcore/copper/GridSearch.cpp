#include "auditcore/copper/GridSearch.h"
#include "auditcore/copper/GridSearchPlain.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace {

constexpr double kGap = 2.54e-4;
constexpr double kAgree = 0.01;

ZrGeoSeg* Seg(ZrGeoShape* s) {
    return static_cast<ZrGeoSeg*>(s->GetGeoRef());
}

// A shape drawn by a track feature with segment geometry.
bool IsTrack(ZrGeoShape* s) {
    return s->GetSourceEntity() && s->GetSourceEntity()->GetEntityType() == ENTITY_SEG && s->GetGeoRef() &&
           s->GetGeoRef()->GetGeoType() == GEO_SEG;
}

double TrackWidth(ZrGeoShape* s) {
    return 2 * Seg(s)->GetHalfWidth();
}

std::string WidthText(double w) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", w);
    return text;
}

int ClassOf(ZrGeoShape* s) {
    return GridSearch::DirectionClass(Seg(s)->GetStartPoint(), Seg(s)->GetEndPoint());
}

// Position across the direction of a parallel track of the class.
double Position(const AcGePoint2d& p, int cls) {
    switch (cls) {
        case 1:
            return p.x;
        case 2:
            return p.x - p.y;
        case 0:
            return p.y;
        default:
            return p.x + p.y;
    }
}

AcGePoint2d RotatedPoint(const AcGePoint2d& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return AcGePoint2d(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Off: the search shares work between starts (cell tests remembered, third
// tracks looked up by position). On: every cell centre and every third track
// is examined in turn. Both give the same results.
std::atomic<bool> g_plainSearch{false};

AcGePoint2d StartTurned(ZrGeoShape* s, double turn) {
    return RotatedPoint(Seg(s)->GetStartPoint(), turn);
}

// How near a feature must come to a cell's centre to cover the cell.
constexpr double kCellRadius = 0.0127;

// The centre of the lattice cell between the parallel tracks a, b and the
// crossing tracks c, d.
AcGePoint2d CellCentre(ZrGeoShape* a, ZrGeoShape* b, ZrGeoShape* c, ZrGeoShape* d, int direction) {
    const double turn = direction == 1 ? M_PI / 4 : 0;
    const AcGePoint2d centre((StartTurned(a, turn).x + StartTurned(b, turn).x) / 2,
                             (StartTurned(c, turn).y + StartTurned(d, turn).y) / 2);
    return RotatedPoint(centre, -turn);
}

// Whether a feature of the layer lies at the point, asked of the layer.
bool PointCovered(ZrLayerref* layer, const AcGePoint2d& centre) {
    std::vector<ZrEntity*> found;
    layer->PointSearchEntity(centre, kCellRadius, found);
    return !found.empty();
}

bool CellCovered(ZrLayerref* layer, ZrGeoShape* a, ZrGeoShape* b, ZrGeoShape* c, ZrGeoShape* d, int direction) {
    return PointCovered(layer, CellCentre(a, b, c, d, direction));
}

// Gathers every feature the layer's index hands over for a box, once each.
class GatherVisitor : public ZrEntityVisitor {
public:
    explicit GatherVisitor(std::vector<ZrEntity*>& out) : m_out(out) {}
    void Access(void* item) override {
        ZrEntity* e = static_cast<ZrEntity*>(item);
        if (MarkSearched(e)) m_out.push_back(e);
    }

private:
    std::vector<ZrEntity*>& m_out;
};

bool BoxesApart(const BoundBox& a, const BoundBox& b) {
    return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
}

}  // namespace

// What the cell searches of one width group found. Neighbouring starts share
// a column of cells and consecutive crossing triples share a row, so on a
// lattice most cells are asked about several times; each centre is searched
// once, and a cell known to be covered rules out every triple around it.
class GridCellMemo {
public:
    struct Cell {
        ZrGeoShape *a, *b, *c, *d;
        bool operator==(const Cell& o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
    };
    // 1 covered, 0 empty, -1 not searched yet.
    int Known(const Cell& cell) const {
        auto it = m_covered.find(cell);
        return it == m_covered.end() ? -1 : it->second;
    }
    // Remembers the outcome; a covered cell also becomes the last covered.
    void Store(const Cell& cell, bool covered) {
        m_covered.emplace(cell, covered);
        if (covered) m_last = cell;
    }
    const Cell& LastCovered() const { return m_last; }
    void SetLastCovered(const Cell& cell) { m_last = cell; }

private:
    struct Hash {
        std::size_t operator()(const Cell& k) const {
            std::uint64_t h = 0;
            for (ZrGeoShape* s : {k.a, k.b, k.c, k.d}) {
                h = (h ^ reinterpret_cast<std::uintptr_t>(s)) * 0x9e3779b97f4a7c15ULL;
                h ^= h >> 29;
            }
            return static_cast<std::size_t>(h);
        }
    };
    std::unordered_map<Cell, bool, Hash> m_covered;
    Cell m_last{nullptr, nullptr, nullptr, nullptr};
};

// The cell tests of one net: its cells lie in the box of its shapes. The
// layer's index keeps the long tracks of a lattice near its root, where
// every point search of the layer meets all of them, so a search there costs
// more the larger the lattice. Here the features near the net's box are
// gathered once, and each goes into horizontal strips when it is short in y,
// else into vertical strips when it is short in x, else into a list that
// every test reads. A cell's centre is tested against the features of its
// two strips and that list that the layer's point search would be handed,
// with the same test, so the answer is the same. A centre outside the box is
// asked of the layer.
class GridCellSearch {
public:
    GridCellSearch(ZrLayerref* layer, const BoundBox& area) : m_layer(layer), m_area(area) {
        const double reach = kCellRadius + 1e-6;
        const BoundBox gathered(area.minx - reach, area.maxx + reach, area.miny - reach, area.maxy + reach);
        std::vector<ZrEntity*> near;
        GatherVisitor gather(near);
        layer->EntitySearchDiy(gathered, gather);
        const int strips = static_cast<int>(std::clamp<std::size_t>(near.size() / 2, 1, 1 << 16));
        m_rows = Strips(gathered.miny, gathered.maxy, strips);
        m_columns = Strips(gathered.minx, gathered.maxx, strips);
        const int longest = std::max(8, strips / 8);
        for (ZrEntity* e : near) {
            const BoundBox box = e->GetBoundBox();
            // Boxes that are empty or not finite are tested everywhere.
            const Span y = box.IsValid() ? m_rows.Reach(box.miny, box.maxy) : Span{};
            const Span x = box.IsValid() ? m_columns.Reach(box.minx, box.maxx) : Span{};
            if (y.Count() > 0 && y.Count() <= longest)
                m_rows.Add(e, y);
            else if (x.Count() > 0 && x.Count() <= longest)
                m_columns.Add(e, x);
            else
                m_everywhere.push_back(e);
        }
    }

    bool Covered(const AcGePoint2d& centre) const {
        if (!(centre.x >= m_area.minx && centre.x <= m_area.maxx && centre.y >= m_area.miny &&
              centre.y <= m_area.maxy))
            return PointCovered(m_layer, centre);
        // The box the layer's point search asks its index for, and the
        // visitor it hands the features to.
        const BoundBox query(centre.x - kCellRadius, centre.x + kCellRadius, centre.y - kCellRadius,
                             centre.y + kCellRadius);
        std::vector<ZrEntity*> found;
        PointSearchEntityVisitor visitor(centre, kCellRadius, &found);
        auto test = [&](const std::vector<ZrEntity*>& list) {
            for (ZrEntity* e : list) {
                if (BoxesApart(e->GetBoundBox(), query)) continue;
                visitor.Access(e);
                if (!found.empty()) return true;
            }
            return false;
        };
        return test(m_everywhere) || test(m_rows.At(centre.y)) || test(m_columns.At(centre.x));
    }

private:
    // Strips [first, last] of one axis.
    struct Span {
        int first = 0;
        int last = -1;
        int Count() const { return last - first + 1; }
    };
    // Equal strips over one axis, each with the features that reach it.
    struct Strips {
        Strips() = default;
        Strips(double lo, double hi, int count) : m_lo(lo), m_step((hi - lo) / count) {
            if (m_step > 0 && std::isfinite(m_step)) m_lists.resize(static_cast<std::size_t>(count));
        }
        // The strips a box side from a to b reaches within the cover
        // distance; one strip more on each side keeps rounding inside.
        Span Reach(double a, double b) const {
            if (m_lists.empty()) return {};
            const double first = std::floor((a - kCellRadius - m_lo) / m_step) - 1;
            const double last = std::floor((b + kCellRadius - m_lo) / m_step) + 1;
            if (!(first <= last)) return {};
            const double top = static_cast<double>(m_lists.size()) - 1;
            return {static_cast<int>(std::clamp(first, 0.0, top)), static_cast<int>(std::clamp(last, 0.0, top))};
        }
        void Add(ZrEntity* e, const Span& span) {
            for (int i = span.first; i <= span.last; ++i) m_lists[static_cast<std::size_t>(i)].push_back(e);
        }
        const std::vector<ZrEntity*>& At(double v) const {
            static const std::vector<ZrEntity*> none;
            if (m_lists.empty()) return none;
            const double at = std::floor((v - m_lo) / m_step);
            return m_lists[static_cast<std::size_t>(std::clamp(at, 0.0, m_lists.size() - 1.0))];
        }

    private:
        double m_lo = 0;
        double m_step = 0;
        std::vector<std::vector<ZrEntity*>> m_lists;
    };

    ZrLayerref* m_layer;
    BoundBox m_area;
    Strips m_rows;
    Strips m_columns;
    std::vector<ZrEntity*> m_everywhere;
};

namespace {

// Crossing tracks of the hatch's net near the three reference tracks.
class ValidGridVisitor : public ZrGeoShapeVisitor {
public:
    ValidGridVisitor(ZrGeoShape* l1, ZrGeoShape* l2, ZrGeoShape* l3, double width, int direction, bool allThree)
        : m_refs{l1, l2, l3}, m_width(width), m_direction(direction), m_allThree(allThree) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(s)) return;
        if (s->GetNetId() != m_refs[0]->GetNetId() || !IsTrack(s)) return;
        if (std::fabs(m_width - TrackWidth(s)) >= kAgree) return;
        if (ClassOf(s) != (m_direction == 0 ? 0 : 3)) return;
        int touching = 0;
        for (ZrGeoShape* r : m_refs)
            if (s->DistanceTo(r) < kAgree) ++touching;
        if (m_allThree ? touching < 3 : touching < 1) return;
        const AcGePoint2d p = Seg(s)->GetStartPoint();
        m_found.push_back({s, m_width, m_direction == 0 ? p.y : p.x + p.y});
    }

    std::vector<SegSortData>& Found() { return m_found; }

private:
    ZrGeoShape* m_refs[3];
    double m_width;
    int m_direction;
    bool m_allThree;
    std::vector<SegSortData> m_found;
};

void SortByPos(std::vector<SegSortData>& v) {
    std::stable_sort(v.begin(), v.end(), [](const SegSortData& a, const SegSortData& b) { return a.dPos < b.dPos; });
}

}  // namespace

void GridSearchUsePlain(bool plain) {
    g_plainSearch.store(plain, std::memory_order_relaxed);
}

GridSearch* GridSearch::Create() {
    return new GridSearch();
}

void GridSearch::Release() {
    delete this;
}

int GridSearch::DirectionClass(const AcGePoint2d& start, const AcGePoint2d& end) {
    double angle = std::atan2(start.y - end.y, start.x - end.x);
    if (angle < 0) angle += 2 * M_PI;
    const long degrees = std::lround(angle * 180 / M_PI);
    switch (degrees) {
        case 0:
        case 180:
        case 360:
            return 0;
        case 90:
        case 270:
            return 1;
        case 45:
        case 225:
            return 2;
        case 135:
        case 315:
            return 3;
        default:
            return -1;
    }
}

double GridSearch::GetSegToSeg(ZrGeoShape* a, ZrGeoShape* b, double width, int kind) {
    const AcGePoint2d p = Seg(a)->GetStartPoint();
    const AcGePoint2d q = Seg(b)->GetStartPoint();
    // The kind names the family of the tracks measured: 0 the vertical
    // parallels of an upright lattice, 1 the 45° parallels of a turned one,
    // 2 and 3 their crossing tracks.
    switch (kind) {
        case 0:
            return std::fabs(p.x - q.x) - width;
        case 1:
            return std::fabs((p.y - p.x) - (q.y - q.x)) / std::sqrt(2.0) - width;
        case 2:
            return std::fabs(p.y - q.y) - width;
        default:
            return std::fabs((p.x + p.y) - (q.x + q.y)) / std::sqrt(2.0) - width;
    }
}

bool GridSearch::IsSegOut(ZrGeoShape* a, ZrGeoShape* b, int direction) {
    auto along = [direction](const AcGePoint2d& p) { return direction == 0 ? p.y : (p.x + p.y) / 2; };
    const double a0 = along(Seg(a)->GetStartPoint()), a1 = along(Seg(a)->GetEndPoint());
    const double b0 = along(Seg(b)->GetStartPoint()), b1 = along(Seg(b)->GetEndPoint());
    auto between = [](double v, double e0, double e1) { return v > std::min(e0, e1) && v < std::max(e0, e1); };
    const double bm = (b0 + b1) / 2;
    return !(between(a0, b0, b1) || between(a1, b0, b1) || between(bm, a0, a1));
}

bool GridSearch::IsInVector(const std::vector<double>& values, double value) {
    for (double v : values)
        if (std::fabs(v - value) < kAgree) return true;
    return false;
}

bool GridSearch::HasEnt(ZrGeoShape* l1, ZrGeoShape* l2, ZrGeoShape* l3, ZrGeoShape* c1, ZrGeoShape* c2, ZrGeoShape* c3,
                        int direction, GridCellMemo* memo, const std::function<const GridCellSearch&()>& search) {
    using Cell = GridCellMemo::Cell;
    const Cell cells[4] = {{l1, l2, c1, c2}, {l2, l3, c1, c2}, {l1, l2, c2, c3}, {l2, l3, c2, c3}};
    if (!memo) {
        for (const Cell& cell : cells)
            if (CellCovered(pCurLayer, cell.a, cell.b, cell.c, cell.d, direction)) return false;
        return true;
    }
    // The triple before shares a row of cells with this one, so the cell that
    // ruled it out often rules this one out too.
    for (const Cell& cell : cells)
        if (cell == memo->LastCovered()) return false;
    // The first column's cells first: the start before searched them as
    // its second column.
    int known[4];
    for (int i : {2, 0, 3, 1}) {
        known[i] = memo->Known(cells[i]);
        if (known[i] == 1) {
            memo->SetLastCovered(cells[i]);
            return false;
        }
    }
    // The far cell first: it is the one the next triple and the next start
    // share, so a covered one there settles the most triples.
    for (int i = 3; i >= 0; --i) {
        if (known[i] == 0) continue;
        const bool covered = search().Covered(CellCentre(cells[i].a, cells[i].b, cells[i].c, cells[i].d, direction));
        memo->Store(cells[i], covered);
        if (covered) return false;
    }
    return true;
}

std::vector<SegSortData> GridSearch::Crossing(ZrGeoShape* l1, ZrGeoShape* l2, ZrGeoShape* l3, double width,
                                              int direction, bool allThree) {
    BoundBox box = l1->GetBoundBox();
    box.Combine(l2->GetBoundBox());
    box.Combine(l3->GetBoundBox());
    ValidGridVisitor visitor(l1, l2, l3, width, direction, allThree);
    pCurLayer->GeoSearchDiy(box, visitor);
    std::vector<SegSortData> found = visitor.Found();
    SortByPos(found);
    return found;
}

void GridSearch::AnalyzeAllLayers() {
    mapResult.clear();
    if (!pStep) return;
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        if (!layer->GetLayer() || layer->GetLayer()->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer())
            continue;
        pCurLayer = layer;
        Analyze1();
    }
}

void GridSearch::Analyze1() {
    pCurLayer->NetExtract(kGap);
    std::map<int, GridNetInfo> nets;
    for (const auto& net : pCurLayer->GetNets()) {
        if (net.second.size() < 7) continue;
        GridNetInfo info;
        AnalyseNet1(net.second, info);
        if (!info.vecPoint.empty()) nets[net.first] = info;
    }
    mapResult[pCurLayer] = nets;
}

void GridSearch::AnalyseNet1(const std::vector<ZrGeoShape*>& shapes, GridNetInfo& info) {
    Groups vertical, diagonal;
    std::map<std::string, int> horizontal, antidiagonal;
    for (ZrGeoShape* s : shapes) {
        if (!IsTrack(s)) continue;
        const double w = TrackWidth(s);
        const std::string key = WidthText(w);
        const int cls = ClassOf(s);
        if (cls == 1 || cls == 2)
            (cls == 1 ? vertical : diagonal)[key].push_back({s, w, Position(Seg(s)->GetStartPoint(), cls)});
        else if (cls == 0)
            ++horizontal[key];
        else if (cls == 3)
            ++antidiagonal[key];
    }
    auto keep = [](Groups& groups, const std::map<std::string, int>& counts) {
        for (auto it = groups.begin(); it != groups.end();) {
            auto c = counts.find(it->first);
            const double n = static_cast<double>(it->second.size());
            if (c == counts.end() || n / c->second >= 2 || c->second / n >= 2)
                it = groups.erase(it);
            else
                ++it;
        }
    };
    keep(vertical, horizontal);
    keep(diagonal, antidiagonal);
    BoundBox netBox;
    for (ZrGeoShape* s : shapes) netBox.Combine(s->GetBoundBox());
    SearchGrid1(vertical, 0, info, netBox);
    SearchGrid1(diagonal, 1, info, netBox);
}

void GridSearch::SearchGrid1(Groups& groups, int direction, GridNetInfo& info, const BoundBox& netBox) {
    // The cell tests of the net, made when a memo first lacks a cell.
    std::optional<GridCellSearch> cells;
    const std::function<const GridCellSearch&()> search = [&]() -> const GridCellSearch& {
        if (!cells) cells.emplace(pCurLayer, netBox);
        return *cells;
    };
    for (auto& group : groups) {
        if (!info.vecPoint.empty()) return;
        std::vector<SegSortData>& g = group.second;
        const int n = static_cast<int>(g.size());
        if (n <= 2) continue;
        SortByPos(g);
        const double width = g.front().dWidth;
        const bool plain = g_plainSearch.load(std::memory_order_relaxed);
        GridCellMemo memo;
        int i = 0;
        while (i <= n - 3) {
            ZrGeoShape* l1 = g[i].pShape;
            int next = i + 1;
            for (int j = i + 1; j <= n - 2; ++j) {
                ZrGeoShape* l2 = g[j].pShape;
                if (IsSegOut(l1, l2, direction)) continue;
                const double gap12 = GetSegToSeg(l1, l2, width, direction);
                if (gap12 < dMinSpace) {
                    next = j + 2;
                    break;
                }
                // The group is sorted by the position the gap is measured
                // from, so the gap to L2 grows with k: the tracks too near
                // L2 are passed by a binary search, and the first one too
                // far ends the scan.
                int k = j + 1;
                if (!plain) {
                    auto tooNear = [&](const SegSortData& d) {
                        return gap12 - GetSegToSeg(l2, d.pShape, width, direction) >= kAgree;
                    };
                    k = static_cast<int>(std::partition_point(g.begin() + k, g.end(), tooNear) - g.begin());
                }
                bool decided = false;
                for (; k < n; ++k) {
                    ZrGeoShape* l3 = g[k].pShape;
                    const double gap23 = GetSegToSeg(l2, l3, width, direction);
                    if (!plain && gap23 - gap12 >= kAgree) break;
                    if (IsSegOut(l2, l3, direction)) continue;
                    if (std::fabs(gap12 - gap23) >= kAgree) continue;
                    if (gap23 < dMinSpace) return;
                    const std::vector<SegSortData> cross = Crossing(l1, l2, l3, width, direction, true);
                    for (std::size_t c = 0; cross.size() > 2 && c + 2 < cross.size(); ++c) {
                        ZrGeoShape* c1 = cross[c].pShape;
                        ZrGeoShape* c2 = cross[c + 1].pShape;
                        ZrGeoShape* c3 = cross[c + 2].pShape;
                        const double g12 = GetSegToSeg(c1, c2, width, direction + 2);
                        const double g23 = GetSegToSeg(c2, c3, width, direction + 2);
                        if (std::fabs(g12 - gap23) > kAgree || std::fabs(g23 - gap23) > kAgree) continue;
                        if (!HasEnt(l1, l2, l3, c1, c2, c3, direction, plain ? nullptr : &memo, search)) continue;
                        info.vecPoint.clear();
                        info.vecEntity.clear();
                        info.dLineWidth = width;
                        info.dLineSpace = gap23;
                        AcGePoint2d p1, p2;
                        l1->GetGeoRef()->DistanceTo(l2->GetGeoRef(), p1, p2);
                        info.vecPoint = {p1, p2};
                        for (ZrGeoShape* s : {l1, l2, l3, c1, c2, c3})
                            if (s->GetSourceEntity()) info.vecEntity.push_back(s->GetSourceEntity());
                        return;
                    }
                    decided = true;
                    break;
                }
                if (decided) break;
            }
            i = next;
        }
    }
}

std::vector<int> GridSearch::Analyzelayer(ZrLayerref* layer) {
    dMinSpace = -1.0;
    pCurLayer = layer;
    std::vector<int> ids;
    if (!layer) return ids;
    for (const auto& net : layer->GetNets()) {
        if (net.second.size() < 7) continue;
        std::vector<double> widths, spaces;
        AnalyseNet(net.second, widths, spaces);
        if (!widths.empty()) ids.push_back(net.first);
    }
    return ids;
}

void GridSearch::AnalyseNet(const std::vector<ZrGeoShape*>& shapes, std::vector<double>& widths,
                            std::vector<double>& spaces) {
    Groups vertical, diagonal;
    for (ZrGeoShape* s : shapes) {
        if (!IsTrack(s)) continue;
        const int cls = ClassOf(s);
        if (cls != 1 && cls != 2) continue;
        const double w = TrackWidth(s);
        (cls == 1 ? vertical : diagonal)[WidthText(w)].push_back({s, w, Position(Seg(s)->GetStartPoint(), cls)});
    }
    SearchGrid(vertical, 0, widths, spaces);
    SearchGrid(diagonal, 1, widths, spaces);
}

void GridSearch::SearchGrid(Groups& groups, int direction, std::vector<double>& widths, std::vector<double>& spaces) {
    for (auto& group : groups) {
        std::vector<SegSortData>& g = group.second;
        const int n = static_cast<int>(g.size());
        if (n <= 2) continue;
        SortByPos(g);
        const double width = g.front().dWidth;
        int i = 0;
        while (i <= n - 3) {
            ZrGeoShape* l1 = g[i].pShape;
            int next = i + 1;
            for (int j = i + 1; j <= n - 2; ++j) {
                ZrGeoShape* l2 = g[j].pShape;
                if (IsSegOut(l1, l2, direction)) continue;
                const double gap12 = l1->DistanceTo(l2);
                if (gap12 < dMinSpace) {
                    next = j + 2;
                    break;
                }
                bool decided = false;
                for (int k = j + 1; k < n; ++k) {
                    ZrGeoShape* l3 = g[k].pShape;
                    if (IsSegOut(l2, l3, direction)) continue;
                    const double gap23 = l2->DistanceTo(l3);
                    if (std::fabs(gap12 - gap23) >= kAgree) continue;
                    if (IsInVector(widths, width) && IsInVector(spaces, gap23)) {
                        decided = true;
                        break;
                    }
                    const std::vector<SegSortData> cross = Crossing(l1, l2, l3, width, direction, false);
                    for (std::size_t c = 0; cross.size() > 2 && c + 2 < cross.size(); ++c) {
                        const double g12 = cross[c].pShape->DistanceTo(cross[c + 1].pShape);
                        const double g23 = cross[c + 1].pShape->DistanceTo(cross[c + 2].pShape);
                        if (std::fabs(g12 - gap23) > kAgree || std::fabs(g23 - gap23) > kAgree) continue;
                        widths.push_back(width);
                        spaces.push_back(gap23);
                        break;
                    }
                    decided = true;
                    break;
                }
                if (decided) break;
            }
            i = next;
        }
    }
}
