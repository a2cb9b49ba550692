#include "boardkit/shapes/ZrGeoLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrCurve2d.h"
#include "geometry/ZrMath.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Crossing test of a chord from a to b with the ray from p towards +x. An
// end counts as above when it lies at least 1e-8 above the ray, so a vertex
// on the ray counts as below and is crossed once or not at all.
bool IsIntersectValid(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p) {
    const bool aboveA = a.y - p.y >= 1e-8;
    const bool aboveB = b.y - p.y >= 1e-8;
    if (aboveA == aboveB) return false;
    return a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y) > p.x;
}

// Both ends lie more than 1e-8 left of the point: the chord cannot cross.
bool LeftOf(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p) {
    return a.x - p.x < -1e-8 && b.x - p.x < -1e-8;
}

// The n - 2 inner points of an arc edge flattened within the chord
// tolerance, from its start to its end. A full circle runs a whole
// counter-clockwise turn from its start angle.
template <class Sink, class Cos, class Sin>
void ArcInnerPoints(const ZrGeoArc& arc, double tolerance, Sink&& sink, Cos&& cosine, Sin&& sine) {
    const double s = arc.GetStartAng();
    const double e = arc.GetEndAng();
    bool ccw = arc.IsCCW();
    double low, high;
    if (arc.IsCircle()) {
        low = s;
        high = s + ZrMath::kTwoPi;
        ccw = true;
    } else {
        low = ccw ? s : e;
        high = ccw ? e : s;
    }
    if (high < low) high += ZrMath::kTwoPi;
    const double r = arc.GetRadius();
    const AcGePoint2d& c = arc.GetCenterPoint();
    const int n = ZrMath::GetArcBreakCount(r, high - low, tolerance);
    const double step = (high - low) / (n - 1);
    for (int k = 1; k <= n - 2; ++k) {
        const double t = ccw ? low + k * step : high - k * step;
        sink(AcGePoint2d(c.x + r * cosine(t), c.y + r * sine(t)));
    }
}

// A box holding every point that the edge arriving at v measures a distance
// to: the ends of a straight edge; for an arc, its ends and the whole circle
// through its start about its centre (the nearest point of an arc is an end
// or lies at that radius, while the arc's own box may leave out where the
// arc stops when its end lies off that radius).
BoundBox EdgeReach(const ZrGeoVertex* v) {
    const AcGePoint2d a = v->GetPrevVertex()->GetPosition();
    const AcGePoint2d b = v->GetPosition();
    BoundBox box(std::fmin(a.x, b.x), std::fmax(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.y, b.y));
    if (v->IsArc()) {
        const AcGePoint2d c = v->GetCenterPoint();
        const double r = a.distanceTo(c);
        box.Combine(BoundBox(c.x - r, c.x + r, c.y - r, c.y + r));
    }
    return box;
}

double ExactCos(double t) {
    return std::cos(t);
}
double ExactSin(double t) {
    return std::sin(t);
}
double TableCos(double t) {
    return ZrMath::FastCos(t);
}
double TableSin(double t) {
    return ZrMath::FastSin(t);
}

}  // namespace

// ---- ZrGeoVertex ----

ZrGeoVertex::ZrGeoVertex() {
    list_init(&m_link);
    m_link.owner = this;
}

ZrGeoVertex::~ZrGeoVertex() {
    list_del(&m_link);
    DropCurve();
}

ZrGeoVertex* ZrGeoVertex::Create() {
    return new ZrGeoVertex();
}

void ZrGeoVertex::DropCurve() {
    ZrGeo::Release(m_pCurve);
    m_pCurve = nullptr;
}

ZrGeoVertex* ZrGeoVertex::GetPrevVertex() const {
    if (m_pParent == nullptr) return nullptr;
    list_head* prev = m_link.prev;
    if (prev == m_pParent->GetVertexHead()) prev = prev->prev;
    return FromLink(prev);
}

ZrGeoCurve* ZrGeoVertex::TransToCurve() {
    if (m_pCurve) return m_pCurve;
    if (m_pParent == nullptr || m_pParent->IsEmpty()) return nullptr;
    const AcGePoint2d start = GetPrevVertex()->m_position;
    if (!m_bArc) {
        // Too short an edge is left uncached, so the test repeats next time.
        if (start.distanceTo(m_position) < 1e-8) return nullptr;
        m_pCurve = new ZrGeoSeg(start, m_position);
    } else {
        if (!ArcEdgeHasRadius()) return nullptr;
        ZrGeoArc* arc = new ZrGeoArc(start, m_position, m_center, m_bCCW);
        MarkFullCircle(start, *arc);
        m_pCurve = arc;
    }
    return m_pCurve;
}

bool ZrGeoVertex::ArcEdgeHasRadius() const {
    return m_center.distanceTo(m_position) >= 0.000254;
}

void ZrGeoVertex::MarkFullCircle(AcGePoint2d start, ZrGeoArc& arc) const {
    if (start.distanceTo(m_position) < 0.0000254) arc.SetCircle(true);
}

void ZrGeoVertex::TransFormBy(AcGeMatrix2d m) {
    if (m == AcGeMatrix2d::kIdentity) return;
    m_position.transformBy(m);
    if (m_bArc) {
        m_center.transformBy(m);
        // A reflection on one axis reverses the direction; a half turn does not.
        if (m(0, 0) == -1.0) m_bCCW = !m_bCCW;
        if (m(1, 1) == -1.0) m_bCCW = !m_bCCW;
    }
    DropCurve();
    m_bDirty = true;
}

void ZrGeoVertex::Release() {
    if (!m_bInBlock) {
        delete this;
        return;
    }
    this->~ZrGeoVertex();
    ObjectBlocks::Give(this);
}

ZrGeoVertex* ZrGeoVertex::Clone(ObjectBlocks* blocks) const {
    ZrGeoVertex* v = blocks ? new (blocks->RoomFor<ZrGeoVertex>()) ZrGeoVertex() : new ZrGeoVertex();
    v->m_bInBlock = blocks != nullptr;
    v->m_position = m_position;
    v->m_center = m_center;
    v->m_bArc = m_bArc;
    v->m_bCCW = m_bCCW;
    return v;
}

ZrGeoVertex* ZrGeoVertex::SetToMirroring(int axis, bool copy, AcGePoint2d point) {
    ZrGeoVertex* target = copy ? new ZrGeoVertex() : this;
    AcGePoint2d pos = m_position;
    AcGePoint2d centre = m_center;
    bool ccw = m_bCCW;
    if (axis == 0 || axis == 2) {
        pos.x = 2 * point.x - pos.x;
        centre.x = 2 * point.x - centre.x;
        ccw = !ccw;
    }
    if (axis == 1 || axis == 2) {
        pos.y = 2 * point.y - pos.y;
        centre.y = 2 * point.y - centre.y;
        ccw = !ccw;
    }
    target->m_position = pos;
    target->m_center = centre;
    target->m_bCCW = ccw;
    target->m_bArc = m_bArc;
    target->DropCurve();
    target->m_bDirty = true;
    return target;
}

BoundBox ZrGeoVertex::GetBoundBox() {
    // The box is the edge curve's, found without keeping a curve: a region
    // of thousands of vertices would otherwise get a curve per vertex only
    // to be boxed. A straight edge's box is the box of its two ends (the
    // zero-width segment TransToCurve would make has no other extent); an
    // arc edge is boxed by the arc TransToCurve would make, made here on the
    // stack. A curve already made answers itself (it keeps its box).
    const BoundBox point(m_position.x, m_position.x, m_position.y, m_position.y);
    if (m_pCurve) return m_pCurve->GetBoundBox();
    if (m_pParent == nullptr || m_pParent->IsEmpty()) return point;
    const AcGePoint2d start = GetPrevVertex()->m_position;
    if (!m_bArc) {
        if (start.distanceTo(m_position) < 1e-8) return point;
        return BoundBox(std::fmin(start.x, m_position.x), std::fmax(start.x, m_position.x),
                        std::fmin(start.y, m_position.y), std::fmax(start.y, m_position.y));
    }
    if (!ArcEdgeHasRadius()) return point;
    ZrGeoArc arc(start, m_position, m_center, m_bCCW);
    MarkFullCircle(start, arc);
    return arc.GetBoundBox();
}

double ZrGeoVertex::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    ZrGeoCurve* curve = TransToCurve();
    return curve ? curve->DistanceToPoint(p, nearest) : kInfinity;
}

bool ZrGeoVertex::GetAnyPoint(AcGePoint2d& p) {
    p = m_position;
    return true;
}

bool ZrGeoVertex::ConnectWithSurface(ZrGeoSurface* surface) {
    if (surface->IsPointIn(m_position)) return true;
    ZrGeoCurve* curve = TransToCurve();
    return curve && curve->ConnectWithSurface(surface);
}

// ---- ZrGeoLoop ----

ZrGeoLoop::ZrGeoLoop() {
    list_init(&m_link);
    m_link.owner = this;
    list_init(&m_vertices);
}

ZrGeoLoop::~ZrGeoLoop() {
    EndQueries();
    while (!list_empty(&m_vertices)) {
        list_head* first = m_vertices.next;
        list_del(first);
        ZrGeoVertex::FromLink(first)->Release();
    }
    list_del(&m_link);
}

ZrGeoLoop* ZrGeoLoop::Create() {
    return new ZrGeoLoop();
}

void ZrGeoLoop::Release() {
    if (!m_bInBlock) {
        delete this;
        return;
    }
    this->~ZrGeoLoop();
    ObjectBlocks::Give(this);
}

void ZrGeoLoop::AppendGeoVertex(ZrGeoVertex* vertex) {
    vertex->SetParent(this);
    list_add_tail(vertex->GetLink(), &m_vertices);
    m_bDirty = true;
}

ZrGeoVertex* ZrGeoLoop::AppendVertex(AcGePoint2d position) {
    ZrGeoVertex* v = ZrGeoVertex::Create();
    v->SetPositon(position);
    AppendGeoVertex(v);
    return v;
}

ZrGeoVertex* ZrGeoLoop::AppendArcVertex(AcGePoint2d position, AcGePoint2d centre, bool ccw) {
    ZrGeoVertex* v = ZrGeoVertex::Create();
    v->SetPositon(position);
    v->SetCenterPoint(centre);
    v->SetArc(true);
    v->SetArcDirection(ccw);
    AppendGeoVertex(v);
    return v;
}

ZrGeoVertex* ZrGeoLoop::GetFirstVertex() const {
    return list_empty(&m_vertices) ? nullptr : ZrGeoVertex::FromLink(m_vertices.next);
}

ZrGeoVertex* ZrGeoLoop::GetLastVertex() const {
    return list_empty(&m_vertices) ? nullptr : ZrGeoVertex::FromLink(m_vertices.prev);
}

ZrGeoVertex* ZrGeoLoop::GetNextVertex(const ZrGeoVertex* vertex) const {
    list_head* next = const_cast<ZrGeoVertex*>(vertex)->GetLink()->next;
    return next == &m_vertices ? nullptr : ZrGeoVertex::FromLink(next);
}

int ZrGeoLoop::GetVertexCount() const {
    int n = 0;
    for (const list_head* l = m_vertices.next; l != &m_vertices; l = l->next) ++n;
    return n;
}

BoundBox ZrGeoLoop::GetBoundBox() {
    if (!m_bDirty && m_box.IsValid()) return m_box;
    // A straight edge's box is its two ends, and each end is some vertex's
    // position: the positions and the arcs' boxes make the loop's box.
    BoundBox box;
    BoundBox reach;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        if (v->IsArc()) {
            box.Combine(v->GetBoundBox());
            reach.Combine(EdgeReach(v));
        } else {
            const AcGePoint2d p = v->GetPosition();
            box.Combine(p.x, p.y);
        }
    }
    reach.Combine(box);
    m_box = box;
    m_reach = reach;
    m_bDirty = false;
    return m_box;
}

namespace {

// Flips `inside` for every crossing of the ray from p towards +x with the
// chords from a through the points to b.
template <class Points>
void CrossChords(const AcGePoint2d& a, const Points& inner, const AcGePoint2d& b, const AcGePoint2d& p,
                 bool& inside) {
    AcGePoint2d from = a;
    auto chord = [&](const AcGePoint2d& to) {
        if (!LeftOf(from, to, p) && IsIntersectValid(from, to, p)) inside = !inside;
        from = to;
    };
    inner(chord);
    chord(b);
}

// An arc edge's box leaves p's ray alone.
bool ArcBoxMissesRay(const BoundBox& ab, const AcGePoint2d& p) {
    return p.x - ab.maxx >= 1e-8 || ab.miny - p.y >= 1e-8 || p.y - ab.maxy >= 1e-8;
}

// Flips `inside` for every crossing of the ray from p towards +x with the
// chords of the arc edge from a that arrives at v.
// An arc without its curve yet is first tested by its reach (its ends and
// its circle), which holds the arc's box: a ray that misses the reach misses
// the box, and the walk over a region made for one query (a search's shapes
// of an entity) makes no curve for the arcs far from the ray.
void CrossArcEdge(const AcGePoint2d& a, ZrGeoVertex* v, const AcGePoint2d& p, bool& inside) {
    if (!v->HasCurve() && ArcBoxMissesRay(EdgeReach(v), p)) return;
    ZrGeoCurve* curve = v->TransToCurve();
    if (curve == nullptr) return;
    ZrGeoArc* arc = static_cast<ZrGeoArc*>(curve);
    if (ArcBoxMissesRay(arc->GetBoundBox(), p)) return;
    CrossChords(a, [&](auto& chord) { ArcInnerPoints(*arc, 0.00254, chord, ExactCos, ExactSin); }, v->GetPosition(),
                p, inside);
}

// The same for any edge. A straight edge without a curve (too short) crosses
// nothing; its curve is asked for only when its ends cross, so that a walk
// over a long loop makes none for the edges the ray misses. The arcs' work
// lies in a function of its own, so that a straight edge sets up none of
// its locals.
void CrossEdge(const AcGePoint2d& a, ZrGeoVertex* v, const AcGePoint2d& p, bool& inside) {
    if (v->IsArc()) {
        CrossArcEdge(a, v, p, inside);
        return;
    }
    const AcGePoint2d b = v->GetPosition();
    if (!LeftOf(a, b, p) && IsIntersectValid(a, b, p) && v->TransToCurve()) inside = !inside;
}

// Loops of fewer vertices are tested edge by edge.
constexpr int kBandedVertices = 48;
// Every edge is listed in the bands its heights reach, widened by far more
// than the 1e-8 of the crossing test: listing an edge too often costs time,
// missing one would change the answer.
constexpr double kBandSlack = 1e-6;
// The index holds at most this many entries per edge; a loop of long edges
// across many bands gets fewer bands.
constexpr std::size_t kEntriesPerEdge = 8;

}  // namespace

// The edges that may cross a ray at each height: band k covers heights from
// low + k * height on; its edges are edges[items[first[k]]] to
// edges[items[first[k + 1] - 1]]. Each edge keeps its ends and, for an arc,
// its box and the inner points of its chords, made at its first crossing
// test: the same points CrossEdge makes at every test.
struct ZrGeoLoop::EdgeBands {
    struct Edge {
        ZrGeoVertex* vertex;
        AcGePoint2d a, b;
        BoundBox arcBox;
        bool arc = false;
        bool flattened = false;
        std::size_t first = 0, count = 0;  // inner points in points
    };
    double low = 0.0;
    double height = 1.0;
    std::size_t count = 0;
    std::vector<std::size_t> first;
    std::vector<std::size_t> items;
    std::vector<Edge> edges;
    std::vector<AcGePoint2d> points;

    std::size_t BandOf(double y) const {
        const double k = std::floor((y - low) / height);
        if (!(k > 0.0)) return 0;
        return k >= static_cast<double>(count) ? count - 1 : static_cast<std::size_t>(k);
    }

    // CrossEdge on the kept ends, box and points.
    void Cross(Edge& e, const AcGePoint2d& p, bool& inside) {
        if (!e.arc) {
            if (!LeftOf(e.a, e.b, p) && IsIntersectValid(e.a, e.b, p)) inside = !inside;
            return;
        }
        if (ArcBoxMissesRay(e.arcBox, p)) return;
        if (!e.flattened) {
            e.first = points.size();
            auto keep = [this](const AcGePoint2d& q) { points.push_back(q); };
            ArcInnerPoints(*static_cast<ZrGeoArc*>(e.vertex->TransToCurve()), 0.00254, keep, ExactCos, ExactSin);
            e.count = points.size() - e.first;
            e.flattened = true;
        }
        const AcGePoint2d* inner = points.data() + e.first;
        const std::size_t n = e.count;
        CrossChords(e.a, [inner, n](auto& chord) {
            for (std::size_t i = 0; i < n; ++i) chord(inner[i]);
        }, e.b, p, inside);
    }
};

void ZrGeoLoop::PrepareQueries() {
    EndQueries();
    if (GetVertexCount() < kBandedVertices) return;
    // Each edge's reach in height; an edge without a curve never crosses.
    struct Reach {
        double low, high;
    };
    std::vector<Reach> reaches;
    std::vector<EdgeBands::Edge> edges;
    double low = 0.0, high = 0.0;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        EdgeBands::Edge edge;
        edge.vertex = v;
        edge.a = v->GetPrevVertex()->GetPosition();
        edge.b = v->GetPosition();
        // A straight edge is tested by its ends, so no curve is made for it
        // here: it has one unless it is shorter than TransToCurve allows
        // (which then answers, in case it keeps one made before).
        const bool straight = !v->IsArc();
        ZrGeoCurve* curve = straight ? nullptr : v->TransToCurve();
        if (straight ? edge.a.distanceTo(edge.b) < 1e-8 && !v->TransToCurve() : curve == nullptr) continue;
        double lo, hi;
        if (v->IsArc()) {
            edge.arc = true;
            edge.arcBox = static_cast<ZrGeoArc*>(curve)->GetBoundBox();
            lo = edge.arcBox.miny;
            hi = edge.arcBox.maxy;
        } else {
            lo = std::min(edge.a.y, edge.b.y);
            hi = std::max(edge.a.y, edge.b.y);
        }
        lo -= kBandSlack;
        hi += kBandSlack;
        if (reaches.empty() || lo < low) low = lo;
        if (reaches.empty() || hi > high) high = hi;
        reaches.push_back({lo, hi});
        edges.push_back(edge);
    }
    if (reaches.size() < 2 || !(high > low)) return;
    auto* bands = new EdgeBands();
    bands->low = low;
    for (std::size_t count = reaches.size() / 2; count >= 1; count /= 2) {
        bands->count = count;
        bands->height = (high - low) / static_cast<double>(count);
        std::size_t entries = 0;
        for (const Reach& r : reaches) entries += bands->BandOf(r.high) - bands->BandOf(r.low) + 1;
        if (entries <= kEntriesPerEdge * reaches.size() || count == 1) break;
    }
    // Counted, then filled in loop order.
    bands->first.assign(bands->count + 1, 0);
    for (const Reach& r : reaches)
        for (std::size_t k = bands->BandOf(r.low); k <= bands->BandOf(r.high); ++k) ++bands->first[k + 1];
    for (std::size_t k = 0; k < bands->count; ++k) bands->first[k + 1] += bands->first[k];
    bands->items.resize(bands->first[bands->count]);
    std::vector<std::size_t> next(bands->first.begin(), bands->first.end() - 1);
    for (std::size_t i = 0; i < reaches.size(); ++i)
        for (std::size_t k = bands->BandOf(reaches[i].low); k <= bands->BandOf(reaches[i].high); ++k)
            bands->items[next[k]++] = i;
    bands->edges = std::move(edges);
    m_pBands = bands;
}

void ZrGeoLoop::EndQueries() {
    delete m_pBands;
    m_pBands = nullptr;
}

bool ZrGeoLoop::IsPointIn(AcGePoint2d p) {
    if (!GetBoundBox().Contain(p)) return false;
    bool inside = false;
    if (m_pBands) {
        // Parity does not depend on the order of the edges; an edge that
        // does not reach p's height crosses nothing.
        const std::size_t k = m_pBands->BandOf(p.y);
        for (std::size_t i = m_pBands->first[k]; i < m_pBands->first[k + 1]; ++i)
            m_pBands->Cross(m_pBands->edges[m_pBands->items[i]], p, inside);
        return inside;
    }
    // Edge by edge, in list order: the first edge starts at the last vertex,
    // every other one at the vertex walked before it.
    if (list_empty(&m_vertices)) return false;
    AcGePoint2d a = ZrGeoVertex::FromLink(m_vertices.prev)->GetPosition();
    for (list_head* l = m_vertices.next; l != &m_vertices; l = l->next) {
        ZrGeoVertex* v = ZrGeoVertex::FromLink(l);
        CrossEdge(a, v, p, inside);
        a = v->GetPosition();
    }
    return inside;
}

template <class Sink, class Cos, class Sin>
void ZrGeoLoop::Flatten(double tolerance, Sink&& sink, Cos&& cosine, Sin&& sine) {
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        if (v->IsArc()) {
            ZrGeoCurve* curve = v->TransToCurve();
            if (curve == nullptr) continue;
            ArcInnerPoints(*static_cast<ZrGeoArc*>(curve), tolerance, sink, cosine, sine);
        }
        sink(v->GetPosition());
    }
}

void ZrGeoLoop::ToBuffer(double tolerance, std::vector<AcGePoint2d>& points) {
    points.clear();
    Flatten(
        tolerance, [&points](const AcGePoint2d& p) { points.push_back(p); }, ExactCos, ExactSin);
}

void ZrGeoLoop::CallBuffer(double tolerance, LoopToBufferCallback& callback) {
    Flatten(
        tolerance, [&callback](const AcGePoint2d& p) { callback.AppendPoint(p); }, ExactCos, ExactSin);
}

void ZrGeoLoop::CallBufferFast(double tolerance, LoopToBufferCallback& callback) {
    Flatten(
        tolerance, [&callback](const AcGePoint2d& p) { callback.AppendPoint(p); }, TableCos, TableSin);
}

double ZrGeoLoop::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest, double limit) {
    double best = 1000.0;
    const bool windowed = limit < 1000.0;
    const BoundBox window(p.x - limit, p.x + limit, p.y - limit, p.y + limit);
    AcGePoint2d q;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        ZrGeoCurve* curve = v->TransToCurve();
        if (curve == nullptr) continue;
        if (windowed && !v->GetBoundBox().IsOverLap(window)) continue;
        const double d = curve->DistanceToPoint(p, q);
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    return best;
}

bool ZrGeoLoop::IsNearerThan(AcGePoint2d p, double distance) {
    // DistanceToPoint starts from 1000.
    if (!(distance <= 1000.0)) {
        AcGePoint2d nearest;
        return DistanceToPoint(p, nearest, kInfinity) < distance;
    }
    const double reach = 2 * distance;
    const BoundBox window(p.x - reach, p.x + reach, p.y - reach, p.y + reach);
    AcGePoint2d q;
    auto near = [&](ZrGeoVertex* v) {
        ZrGeoCurve* curve = v->TransToCurve();
        return curve != nullptr && v->GetBoundBox().IsOverLap(window) && curve->DistanceToPoint(p, q) < distance;
    };
    if (m_pBands) {
        // Every edge whose heights meet the window's is listed in each band
        // that the window's heights reach.
        const std::size_t last = m_pBands->BandOf(window.maxy);
        for (std::size_t k = m_pBands->BandOf(window.miny); k <= last; ++k)
            for (std::size_t i = m_pBands->first[k]; i < m_pBands->first[k + 1]; ++i)
                if (near(m_pBands->edges[m_pBands->items[i]].vertex)) return true;
        return false;
    }
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v))
        if (near(v)) return true;
    return false;
}

bool ZrGeoLoop::IsWithinDistance(AcGePoint2d p, double distance) {
    AcGePoint2d q;
    // DistanceToPoint starts from 1000.
    if (!(distance < 1000.0)) return DistanceToPoint(p, q, kInfinity) <= distance;
    // The margin lies far above the rounding of a distance.
    const double reach = distance + 1e-6;
    const BoundBox window(p.x - reach, p.x + reach, p.y - reach, p.y + reach);
    GetBoundBox();
    if (!m_reach.IsOverLap(window)) return false;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        if (!EdgeReach(v).IsOverLap(window)) continue;
        ZrGeoCurve* curve = v->TransToCurve();
        if (curve != nullptr && curve->DistanceToPoint(p, q) <= distance) return true;
    }
    return false;
}

double ZrGeoLoop::DistanceToCrv2d(ZrCurve2d* curve, AcGePoint2d& onLoop, AcGePoint2d& onCurve) {
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    double best = kInfinity;
    AcGePoint2d pc, pe;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        ZrGeoCurve* edge = v->TransToCurve();
        if (edge == nullptr) continue;
        double d;
        if (edge->GetGeoType() == GEO_ARC)
            d = curve->distanceToArc(static_cast<ZrGeoArc*>(edge)->TransToZrData(), pc, pe, tol);
        else
            d = curve->distanceToSeg(static_cast<ZrGeoSeg*>(edge)->TransToZrData(), pc, pe, tol);
        if (d < best) {
            best = d;
            onLoop = pe;
            onCurve = pc;
            if (d < tol.EqualPoint()) return 0.0;
        }
    }
    return best;
}

double ZrGeoLoop::GetGirth() {
    double girth = 0.0;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        if (!v->IsArc()) {
            girth += v->GetPrevVertex()->GetPosition().distanceTo(v->GetPosition());
        } else if (ZrGeoCurve* curve = v->TransToCurve()) {
            girth += curve->GetGirth();
        }
    }
    return girth;
}

double ZrGeoLoop::GetArea() {
    std::vector<AcGePoint2d> points;
    ToBuffer(0.0254, points);
    return PolygonArea(points);
}

void ZrGeoLoop::TransFormBy(AcGeMatrix2d m) {
    if (m == AcGeMatrix2d::kIdentity) return;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) v->TransFormBy(m);
    m_bDirty = true;
}

void ZrGeoLoop::Offset(double dx, double dy) {
    TransFormBy(AcGeMatrix2d::translation(AcGeVector2d(dx, dy)));
    m_bDirty = true;
}

ZrGeoLoop* ZrGeoLoop::Clone(ObjectBlocks* blocks) const {
    ZrGeoLoop* loop = blocks ? new (blocks->RoomFor<ZrGeoLoop>()) ZrGeoLoop() : new ZrGeoLoop();
    loop->m_bInBlock = blocks != nullptr;
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) loop->AppendGeoVertex(v->Clone(blocks));
    return loop;
}

ZrGeoLoop* ZrGeoLoop::SetToMirroring(int axis, bool copy, AcGePoint2d point) {
    ZrGeoLoop* result = this;
    if (copy) {
        result = new ZrGeoLoop();
        for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v))
            result->AppendGeoVertex(v->SetToMirroring(axis, true, point));
    } else {
        for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) v->SetToMirroring(axis, false, point);
    }
    m_bDirty = true;
    return result;
}

bool ZrGeoLoop::ConnectWithSurface(ZrGeoSurface* surface) {
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        if (v->ConnectWithSurface(surface)) return true;
    }
    return false;
}

// ---- Loop builders ----

ZrGeoLoop* CircleToLoop(AcGePoint2d centre, double radius, bool ccw) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendArcVertex(AcGePoint2d(centre.x - radius, centre.y), centre, ccw);
    loop->AppendArcVertex(AcGePoint2d(centre.x + radius, centre.y), centre, ccw);
    return loop;
}

ZrGeoLoop* RectangleToLoop(AcGePoint2d centre, double width, double height, bool ccw) {
    const double x0 = centre.x - width / 2, x1 = centre.x + width / 2;
    const double y0 = centre.y - height / 2, y1 = centre.y + height / 2;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(AcGePoint2d(x0, y0));
    if (ccw) {
        loop->AppendVertex(AcGePoint2d(x1, y0));
        loop->AppendVertex(AcGePoint2d(x1, y1));
        loop->AppendVertex(AcGePoint2d(x0, y1));
    } else {
        loop->AppendVertex(AcGePoint2d(x0, y1));
        loop->AppendVertex(AcGePoint2d(x1, y1));
        loop->AppendVertex(AcGePoint2d(x1, y0));
    }
    return loop;
}

ZrGeoLoop* ObroundToLoop(AcGePoint2d centre, double width, double height, bool ccw) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    auto at = [&centre](double x, double y) { return AcGePoint2d(centre.x + x, centre.y + y); };
    if (width > height) {
        const double a = (width - height) / 2, h2 = height / 2;
        const double y = ccw ? h2 : -h2;
        loop->AppendVertex(at(-a, y));
        loop->AppendArcVertex(at(-a, -y), at(-a, 0), ccw);
        loop->AppendVertex(at(a, -y));
        loop->AppendArcVertex(at(a, y), at(a, 0), ccw);
    } else {
        const double b = (height - width) / 2, w2 = width / 2;
        const double x = ccw ? -w2 : w2;
        loop->AppendVertex(at(x, -b));
        loop->AppendArcVertex(at(-x, -b), at(0, -b), ccw);
        loop->AppendVertex(at(-x, b));
        loop->AppendArcVertex(at(x, b), at(0, b), ccw);
    }
    return loop;
}

ZrGeoLoop* PointListToLoop(std::vector<AcGePoint2d>& points) {
    if (points.size() < 3) return nullptr;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : points) loop->AppendVertex(p);
    return loop;
}

// ---- Polygon helpers ----

bool IsPointInPolygon(const AcGePoint2d* polygon, std::size_t count, AcGePoint2d p) {
    bool inside = false;
    for (std::size_t i = 0; i < count; ++i) {
        const AcGePoint2d& a = polygon[i];
        const AcGePoint2d& b = polygon[(i + 1) % count];
        if (LeftOf(a, b, p)) continue;
        if (IsIntersectValid(a, b, p)) inside = !inside;
    }
    return inside;
}

bool IsPointInPolygon(std::vector<AcGePoint2d>& polygon, AcGePoint2d p) {
    return IsPointInPolygon(polygon.data(), polygon.size(), p);
}

double PolygonArea(const std::vector<AcGePoint2d>& points) {
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d& a = points[i];
        const AcGePoint2d& b = points[(i + 1) % n];
        sum += a.x * b.y - a.y * b.x;
    }
    return std::fabs(sum) / 2;
}

bool IsGeoShapeInLoop(ZrGeoShape* shape, ZrGeoLoop* loop) {
    ZrGeo* geo = shape->GetGeoRef();
    if (geo == nullptr) return false;
    switch (geo->GetGeoType()) {
        case GEO_SEG: {
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
            return loop->IsPointIn(seg->GetStartPoint()) && loop->IsPointIn(seg->GetEndPoint()) &&
                   CurveDistanceToLoop(seg, loop) > seg->GetHalfWidth() - 0.00254;
        }
        case GEO_ARC: {
            ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
            return loop->IsPointIn(arc->GetStartPoint()) && loop->IsPointIn(arc->GetEndPoint()) &&
                   CurveDistanceToLoop(arc, loop) > arc->GetWidthHalf();
        }
        case GEO_QUAD: {
            ZrGeoQuad* quad = static_cast<ZrGeoQuad*>(geo);
            if (!quad->IsComplete()) return false;
            for (int i = 0; i < 4; ++i) {
                if (!loop->IsPointIn(quad->m_points[i])) return false;
            }
            return true;
        }
        case GEO_SURFACE:
            return loop->GetBoundBox().Contain(shape->GetBoundBox());
        default:
            return false;
    }
}

double CurveDistanceToLoop(ZrGeoCurve* curve, ZrGeoLoop* loop) {
    AcGePoint2d onLoop, onCurve;
    if (curve->GetGeoType() == GEO_SEG) {
        AcGeLineSeg2d line = static_cast<ZrGeoSeg*>(curve)->TransToZrData();
        return loop->DistanceToCrv2d(&line, onLoop, onCurve);
    }
    if (curve->GetGeoType() == GEO_ARC) {
        AcGeCircArc2d arc = static_cast<ZrGeoArc*>(curve)->TransToAcGeArc2d();
        return loop->DistanceToCrv2d(&arc, onLoop, onCurve);
    }
    return 0.0;
}

void ArcSample(AcGePoint2d centre, AcGePoint2d start, AcGePoint2d end, bool ccw, int count, AcGePoint2d* out) {
    if (count < 2 || out == nullptr) return;
    const double r = centre.distanceTo(start);
    const double a0 = (start - centre).angle();
    double sweep = ZrMath::kTwoPi;
    if (start != end) {
        const double a1 = (end - centre).angle();
        sweep = ccw ? a1 - a0 : a0 - a1;
        if (sweep < 0) sweep += ZrMath::kTwoPi;
    } else {
        ccw = true;
    }
    const double step = sweep / (count - 1);
    out[0] = start;
    for (int k = 1; k <= count - 2; ++k) {
        const double t = ccw ? a0 + k * step : a0 - k * step;
        out[k] = AcGePoint2d(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
    }
    out[count - 1] = end;
}

int SegInsertPointlist(const std::vector<AcGePoint2d>& polygon, AcGeLineSeg2d seg, std::vector<AcGePoint2d>& out) {
    const std::size_t n = polygon.size();
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d& a = polygon[i];
        const AcGePoint2d& b = polygon[(i + 1) % n];
        if (!(a.distanceTo(b) > tol.EqualPoint())) continue;
        AcGePoint2d at;
        if (seg.intersectWith(AcGeLineSeg2d(a, b), at, tol)) out.push_back(at);
    }
    return static_cast<int>(out.size());
}
