#include "auditcore/outline/ProfileLoop.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "auditcore/copper/ShapeGroups.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrTolerance.h"

namespace {

constexpr double kMinLength = 2.54e-4;   // shorter segments are no edges; touching distance
constexpr double kParamTol = 1e-6;       // positions along an edge closer than this coincide
constexpr double kStartGap = 0.254;      // largest gap bridged at the start of a try
constexpr std::size_t kMaxContacts = 300;

thread_local std::int64_t g_lastWork = 0;
thread_local std::int64_t g_lastEdges = 0;
thread_local std::int64_t g_edgeBase = kProfileEdgeBase;
thread_local bool g_plainScan = false;

// A uniform grid over boxes that answers "which boxes may lie near this
// box". An id is listed in every cell its box covers; a box covering more
// than bigCells cells goes into one list that every query visits instead, so
// a few long strokes never fill the grid. A query returns each id at most
// once, in no particular order, and a superset of the ids whose box overlaps
// the query box. Boxes may grow (the id is then added to the new cells);
// shrinking boxes keep their old cells, which only adds candidates.
class BoxGrid {
public:
    void Reset(const BoundBox& extent, double cell, std::size_t bigCells) {
        m_x0 = extent.minx;
        m_y0 = extent.miny;
        m_inv = 1.0 / cell;
        m_nx = CellCount(extent.Width());
        m_ny = CellCount(extent.Height());
        m_bigCells = bigCells;
        m_cells.assign(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny), {});
        m_big.clear();
        m_items.clear();
        m_stamp = 0;
    }

    // Cell size for n boxes inside extent: at least minCell, and coarse
    // enough that the grid holds about 2 cells per box at most.
    static double CellSize(const BoundBox& extent, std::size_t n, double minCell) {
        const double w = std::max(extent.Width(), 0.0), h = std::max(extent.Height(), 0.0);
        const double count = static_cast<double>(std::max<std::size_t>(n, 1));
        double cell = std::max(minCell, std::sqrt(w * h / (2.0 * count)));
        cell = std::max(cell, std::max(w, h) / (4.0 * count));
        return cell > 0.0 ? cell : 1.0;
    }

    void Insert(std::uint32_t id, const BoundBox& box) {
        if (id >= m_items.size()) m_items.resize(id + 1);
        Item& item = m_items[id];
        item = Item();
        Range r = RangeOf(box);
        if (r.Cells() > m_bigCells) {
            item.big = true;
            m_big.push_back(id);
            return;
        }
        item.range = r;
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) m_cells[Index(x, y)].push_back(id);
    }

    // The box of id may have grown: list it in the cells it now reaches too.
    void Grow(std::uint32_t id, const BoundBox& box) {
        Item& item = m_items[id];
        if (item.big) return;
        const Range old = item.range;
        const Range add = RangeOf(box);
        Range r{std::min(old.x0, add.x0), std::max(old.x1, add.x1), std::min(old.y0, add.y0),
                std::max(old.y1, add.y1)};
        if (r.x0 == old.x0 && r.x1 == old.x1 && r.y0 == old.y0 && r.y1 == old.y1) return;
        if (r.Cells() > m_bigCells) {
            item.big = true;
            m_big.push_back(id);
            return;  // the stale cell entries are skipped by the query's stamps
        }
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                if (x < old.x0 || x > old.x1 || y < old.y0 || y > old.y1) m_cells[Index(x, y)].push_back(id);
        item.range = r;
    }

    // Calls visit(id) for each listed id near box; ids for which dead(id)
    // holds are dropped from the grid for good and not visited.
    template <class Dead, class Visit>
    void Query(const BoundBox& box, Dead&& dead, Visit&& visit) {
        if (++m_stamp == 0) {
            for (Item& item : m_items) item.stamp = 0;
            m_stamp = 1;
        }
        const Range r = RangeOf(box);
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) Scan(m_cells[Index(x, y)], dead, visit);
        Scan(m_big, dead, visit);
    }

private:
    struct Range {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        std::size_t Cells() const {
            return static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1);
        }
    };
    struct Item {
        Range range;
        std::uint32_t stamp = 0;
        bool big = false;
    };

    int CellCount(double extent) const {
        const double c = std::floor(extent * m_inv) + 1.0;
        if (!(c >= 1.0)) return 1;  // also NaN
        return static_cast<int>(std::min(c, 1.0e6));
    }
    static int Clamp(double v, int n) {
        if (!(v >= 0.0)) return 0;  // also NaN
        if (v >= static_cast<double>(n - 1)) return n - 1;
        return static_cast<int>(v);
    }
    // Monotone in the coordinates, so overlapping boxes share a cell even
    // when they reach past the extent.
    Range RangeOf(const BoundBox& b) const {
        return {Clamp(std::floor((b.minx - m_x0) * m_inv), m_nx), Clamp(std::floor((b.maxx - m_x0) * m_inv), m_nx),
                Clamp(std::floor((b.miny - m_y0) * m_inv), m_ny), Clamp(std::floor((b.maxy - m_y0) * m_inv), m_ny)};
    }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nx) + static_cast<std::size_t>(x);
    }

    template <class Dead, class Visit>
    void Scan(std::vector<std::uint32_t>& list, Dead& dead, Visit& visit) {
        for (std::size_t k = 0; k < list.size();) {
            const std::uint32_t id = list[k];
            if (dead(id)) {
                list[k] = list.back();
                list.pop_back();
                continue;
            }
            ++k;
            Item& item = m_items[id];
            if (item.stamp == m_stamp) continue;
            item.stamp = m_stamp;
            visit(id);
        }
    }

    double m_x0 = 0.0, m_y0 = 0.0, m_inv = 1.0;
    int m_nx = 1, m_ny = 1;
    std::size_t m_bigCells = 64;
    std::vector<std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_big;
    std::vector<Item> m_items;
    std::uint32_t m_stamp = 0;
};

struct ProfileEdge {
    ProfileEdge* next = nullptr;
    ProfileEdge* prev = nullptr;
    // Increases along the list from the sentinel: contacts found through the
    // grid are put back into list order by it.
    std::uint64_t order = 0;
    std::uint32_t id = 0;  // index in the builder's edge store and the grid
    std::vector<ProfileEdge*> successors;
    AcGePoint2d start, end;  // plain points: a trace holds up to millions of edges
    bool visited = false;
    bool expanded = false;
    bool oriented = false;
    bool bridge = false;

    AcGePoint2d Start() const { return start; }
    AcGePoint2d End() const { return end; }
    AcGeLineSeg2d Seg() const { return AcGeLineSeg2d(start, end); }
    void Set(const AcGePoint2d& a, const AcGePoint2d& b) {
        start = a;
        end = b;
    }
    void Reverse() { std::swap(start, end); }
    BoundBox Box() const {
        const AcGePoint2d a = Start(), b = End();
        return BoundBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    }
};

struct PathStep {
    AcGePoint2d junction;
    AcGePoint2d current;
    ProfileEdge* left = nullptr;
    std::vector<ProfileEdge*> candidates;
};

struct EdgeContact {
    double distance = 0.0;
    double onCurrent = 0.0;
    double onOther = 0.0;
    AcGePoint2d pointCurrent;
    AcGePoint2d pointOther;
    ProfileEdge* current = nullptr;
    ProfileEdge* other = nullptr;
};

// A place along an edge where contacts cut it.
struct CutPosition {
    double t;
    AcGePoint2d point;
    std::size_t first;  // its first contact in the kept list
};

// Edges in blocks of fixed size: they keep their addresses as the store
// grows, a block is allocated only every kBlock edges, and a cleared store
// hands its edges out again (a trace creates many short-lived bridges).
class EdgeStore {
public:
    ProfileEdge& Add() {
        if (m_size == m_blocks.size() * kBlock) m_blocks.emplace_back(new ProfileEdge[kBlock]);
        ProfileEdge& e = (*this)[m_size++];
        std::vector<ProfileEdge*> successors = std::move(e.successors);
        successors.clear();
        e = ProfileEdge();
        e.successors = std::move(successors);
        return e;
    }
    ProfileEdge& operator[](std::size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    static constexpr std::size_t kBlock = 512;
    std::vector<std::unique_ptr<ProfileEdge[]>> m_blocks;
    std::size_t m_size = 0;
};

class ProfileLoopBuilder {
public:
    ProfileLoopBuilder(const std::vector<AcGeLineSeg2d>& segments, int startRule)
        : m_segments(segments), m_startRule(startRule) {
        m_head.next = m_head.prev = &m_head;
    }
    ~ProfileLoopBuilder() { ClearEdges(); }
    ProfileLoopBuilder(const ProfileLoopBuilder&) = delete;
    ProfileLoopBuilder& operator=(const ProfileLoopBuilder&) = delete;

    // 1 closed loop, 0 failed, -1 too many contacts on one edge.
    int Attempt(int orientation);
    // Edges the last attempt made (the store is emptied at each attempt).
    std::int64_t edgesMade() const { return static_cast<std::int64_t>(m_edges.size()); }

    double gap = kStartGap;
    std::vector<AcGePoint2d> result;
    std::int64_t work = 0;
    bool interrupted = false;

private:
    // A bridge is never a contact of another edge, so it stays out of the grid.
    ProfileEdge* NewEdgeAfter(ProfileEdge* after, const AcGePoint2d& a, const AcGePoint2d& b, bool bridge = false) {
        ProfileEdge* e = &m_edges.Add();
        e->id = static_cast<std::uint32_t>(m_edges.size() - 1);
        e->Set(a, b);
        e->bridge = bridge;
        if (m_indexed) {
            if (OrderAfter(after->next) - OrderOf(after) < 2) Relabel(after == &m_head ? after->next : after);
            const std::uint64_t lo = OrderOf(after), hi = OrderAfter(after->next);
            e->order = lo + (hi - lo) / 2;
            if (!bridge) m_grid.Insert(e->id, e->Box());
        }
        e->prev = after;
        e->next = after->next;
        after->next->prev = e;
        after->next = e;
        return e;
    }
    // Moves an edge's ends; the grid learns of a grown box.
    void SetEdge(ProfileEdge* e, const AcGePoint2d& a, const AcGePoint2d& b) {
        e->Set(a, b);
        if (m_indexed && !e->bridge) m_grid.Grow(e->id, e->Box());
    }
    void ClearEdges() {
        m_edges.clear();
        m_head.next = m_head.prev = &m_head;
        m_indexed = false;
    }
    // Order bounds of the sentinel: below and above every edge.
    std::uint64_t OrderOf(const ProfileEdge* e) const { return e == &m_head ? 0 : e->order; }
    std::uint64_t OrderAfter(const ProfileEdge* e) const {
        return e == &m_head ? std::numeric_limits<std::uint64_t>::max() : e->order;
    }
    void Relabel(ProfileEdge* around);
    void BuildIndex();
    bool CollectContacts(ProfileEdge* edge, std::vector<EdgeContact>& contacts);
    void CutEdge(ProfileEdge* edge, std::vector<EdgeContact>& contacts);
    ProfileEdge* Choose(const PathStep& step) const;
    bool Backtrack();
    bool ClosureTest();

    const std::vector<AcGeLineSeg2d>& m_segments;
    int m_startRule;
    int m_orientation = 0;
    ProfileEdge m_head;  // sentinel of the circular list
    EdgeStore m_edges;
    bool m_indexed = false;  // order labels and grid are kept
    BoxGrid m_grid;
    std::vector<ProfileEdge*> m_candidates;
    std::vector<CutPosition> m_positions;
    std::vector<EdgeContact> m_kept;
    std::vector<ProfileEdge*> m_pieces;
    ProfileEdge* m_start = nullptr;
    ProfileEdge* m_current = nullptr;
    AcGePoint2d m_currentPoint;
    std::vector<PathStep> m_path;
    PathStep m_scratch;
    BoundBox m_graphBox;
};

// Start-rule value of a point: the extreme of x + y or x - y.
double RuleValue(int rule, const AcGePoint2d& p) { return (rule < 2) ? p.x + p.y : p.x - p.y; }

// Whether candidate point q beats the best point p under the rule.
bool RuleBetter(int rule, const AcGePoint2d& q, const AcGePoint2d& p) {
    const double vq = RuleValue(rule, q), vp = RuleValue(rule, p);
    const bool wantLeast = (rule == 0 || rule == 2);
    if (std::fabs(vq - vp) <= 1e-8) return wantLeast ? q.x < p.x : q.x > p.x;
    return wantLeast ? vq < vp : vq > vp;
}

double Angle(const AcGePoint2d& from, const AcGePoint2d& to) { return (to - from).angle(); }

// Spreads the order labels of a run of edges around an edge whose successor
// leaves no room for a new label. The run doubles until its labels can be
// spaced 2^32 apart (or it spans the whole list), so a burst of insertions at
// one place relabels rarely.
void ProfileLoopBuilder::Relabel(ProfileEdge* around) {
    constexpr std::uint64_t kSpacing = std::uint64_t(1) << 32;
    ProfileEdge* left = around;
    ProfileEdge* right = around;
    std::uint64_t count = 1;
    for (;;) {
        const std::uint64_t lo = OrderOf(left->prev), hi = OrderAfter(right->next);
        const std::uint64_t step = (hi - lo) / (count + 1);
        const bool whole = left->prev == &m_head && right->next == &m_head;
        if (step >= kSpacing || whole) {
            std::uint64_t v = lo;
            for (ProfileEdge* e = left;; e = e->next) {
                v += step;
                e->order = v;
                if (e == right) break;
            }
            return;
        }
        for (std::uint64_t k = 0, grow = count; k < grow; ++k) {
            if (left->prev != &m_head) {
                left = left->prev;
                ++count;
            }
            if (right->next != &m_head) {
                right = right->next;
                ++count;
            }
        }
    }
}

// Order labels evenly spread over the list and a grid over the edge boxes.
void ProfileLoopBuilder::BuildIndex() {
    m_indexed = !g_plainScan;
    if (!m_indexed) return;
    const std::uint64_t step = std::numeric_limits<std::uint64_t>::max() / (m_edges.size() + 1);
    std::uint64_t v = 0;
    for (ProfileEdge* e = m_head.next; e != &m_head; e = e->next) e->order = v += step;
    BoundBox extent = m_graphBox;
    extent.Extend(gap);
    m_grid.Reset(extent, BoxGrid::CellSize(extent, m_edges.size(), gap), 64);
    for (ProfileEdge* e = m_head.next; e != &m_head; e = e->next) m_grid.Insert(e->id, e->Box());
}

// Contacts of an edge with every other usable edge within the gap, in list
// order. Colinear edges ahead are merged into the edge's line here.
bool ProfileLoopBuilder::CollectContacts(ProfileEdge* edge, std::vector<EdgeContact>& contacts) {
    contacts.clear();
    const BoundBox box = edge->Box();
    // Nothing is changed before the candidates are chosen, and a candidate's
    // test reads only its own box, so the grid's candidates put in list
    // order are exactly the edges the list walk would reach.
    auto usable = [&](ProfileEdge* other) {
        if (other == edge || other->bridge) return false;
        if (other->visited && other != m_start) return false;
        return !(box.Distance(other->Box()) > gap);
    };
    m_candidates.clear();
    if (m_indexed) {
        BoundBox near = box;
        near.Extend(gap * (1.0 + 1e-9) + 1e-12);
        m_grid.Query(
            near,
            [&](std::uint32_t id) {
                const ProfileEdge* e = &m_edges[id];
                return e->bridge || (e->visited && e != m_start);
            },
            [&](std::uint32_t id) {
                ProfileEdge* other = &m_edges[id];
                if (usable(other)) m_candidates.push_back(other);
            });
        std::sort(m_candidates.begin(), m_candidates.end(),
                  [](const ProfileEdge* x, const ProfileEdge* y) { return x->order < y->order; });
    } else {
        for (ProfileEdge* other = m_head.next; other != &m_head; other = other->next)
            if (usable(other)) m_candidates.push_back(other);
    }

    const AcGeLineSeg2d edgeSeg = edge->Seg();
    const AcGeVector2d dir = edgeSeg.direction();
    const double len = dir.length();
    for (ProfileEdge* other : m_candidates) {
        EdgeContact c;
        c.current = edge;
        c.other = other;
        const AcGeLineSeg2d otherSeg = other->Seg();
        if (edgeSeg.isColinearTo(otherSeg)) {
            if (dir.dotProduct(otherSeg.direction()) < 0) {
                if (other->oriented) continue;
                other->Reverse();
            }
            const double ahead = len > 0 ? dir.dotProduct(other->End() - edge->End()) / len : 0.0;
            if (ahead <= kMinLength) continue;
            SetEdge(other, edge->Start(), other->End());
            c.distance = 0.0;
            c.onCurrent = 1.0;
            c.onOther = 0.0;
            c.pointCurrent = c.pointOther = edge->Start();
        } else {
            c.distance = edgeSeg.distanceToSeg(otherSeg, c.pointCurrent, c.pointOther);
            c.onCurrent = std::min(1.0, edgeSeg.GetTVal(c.pointCurrent));
            c.onOther = std::min(1.0, otherSeg.GetTVal(c.pointOther));
        }
        if (c.distance <= gap && c.onCurrent >= kParamTol) contacts.push_back(c);
        if (contacts.size() > kMaxContacts) return false;
    }
    return true;
}

void ProfileLoopBuilder::CutEdge(ProfileEdge* edge, std::vector<EdgeContact>& contacts) {
    // Distinct positions with their contacts; a position's contacts are
    // kept[first] up to the next position's first.
    std::vector<CutPosition>& positions = m_positions;
    std::vector<EdgeContact>& kept = m_kept;
    positions.clear();
    kept.clear();
    for (const EdgeContact& c : contacts) {
        if (positions.empty() || c.onCurrent - positions.back().t > kParamTol) {
            positions.push_back({c.onCurrent, edge->Seg().evalPoint(c.onCurrent), kept.size()});
            kept.push_back(c);
            continue;
        }
        const EdgeContact& before = kept.back();
        if (c.distance - before.distance >= kMinLength) {
            const AcGeLineSeg2d link(c.pointCurrent, c.pointOther);
            const AcGeLineSeg2d ref = before.distance < kMinLength
                                          ? before.other->Seg()
                                          : AcGeLineSeg2d(before.pointCurrent, before.pointOther);
            if (link.isColinearTo(ref)) continue;
        }
        kept.push_back(c);
    }

    // Pieces: the edge itself ends at the first cut, further pieces follow.
    const AcGePoint2d oldEnd = edge->End();
    std::vector<ProfileEdge*>& pieces = m_pieces;
    pieces.clear();
    ProfileEdge* piece = edge;
    AcGePoint2d from = edge->Start();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const bool atEnd = std::fabs(positions[i].t - 1.0) <= kParamTol;
        const AcGePoint2d to = atEnd ? oldEnd : positions[i].point;
        if (i == 0) {
            SetEdge(edge, edge->Start(), to);
        } else {
            ProfileEdge* p = NewEdgeAfter(piece, from, to);
            p->expanded = p->oriented = true;
            piece->successors.push_back(p);
            piece = p;
        }
        pieces.push_back(piece);
        from = to;
    }
    edge->expanded = true;
    if (!positions.empty() && std::fabs(positions.back().t - 1.0) > kParamTol) {
        ProfileEdge* last = NewEdgeAfter(piece, from, oldEnd);
        last->oriented = true;
        piece->successors.push_back(last);
    }

    // Contacts join the piece that ends at their position.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ProfileEdge* p = pieces[i];
        const std::size_t end = i + 1 < positions.size() ? positions[i + 1].first : kept.size();
        p->successors.reserve(p->successors.size() + 2 * (end - positions[i].first));
        for (std::size_t k = positions[i].first; k < end; ++k) {
            const EdgeContact& c = kept[k];
            ProfileEdge* other = c.other;
            if (c.distance < kMinLength) {
                if (c.onOther > kParamTol && c.onOther < 1.0 - kParamTol) {
                    const AcGePoint2d oldStart = other->Start(), oldOtherEnd = other->End();
                    SetEdge(other, c.pointOther, oldStart);
                    ProfileEdge* rest = NewEdgeAfter(other, c.pointOther, oldOtherEnd);
                    rest->oriented = other->oriented = true;
                    p->successors.push_back(rest);
                    p->successors.push_back(other);
                } else {
                    if (c.onOther >= 1.0 - kParamTol) other->Reverse();
                    other->oriented = true;
                    p->successors.push_back(other);
                }
            } else {
                ProfileEdge* b = NewEdgeAfter(p, p->End(), c.pointOther, true);
                b->oriented = true;
                p->successors.push_back(b);
            }
        }
    }
}

ProfileEdge* ProfileLoopBuilder::Choose(const PathStep& step) const {
    if (!step.left) return nullptr;
    double h = Angle(step.left->End(), step.left->Start());
    ProfileEdge* best = nullptr;
    double bestTurn = ZrMath::kTwoPi;
    for (ProfileEdge* cand : step.candidates) {
        if (cand->visited) continue;
        double g = Angle(cand->Start(), cand->End());
        double turn;
        if (m_orientation == 0) {
            if (g - h < 0.01) g += ZrMath::kTwoPi;
            turn = g - h;
        } else {
            double hh = h;
            if (g > hh) hh += ZrMath::kTwoPi;
            turn = hh - g;
        }
        if (turn < bestTurn) {
            bestTurn = turn;
            best = cand;
        }
    }
    return best;
}

bool ProfileLoopBuilder::Backtrack() {
    while (m_path.size() >= 2) {
        ++work;
        m_path.pop_back();
        m_scratch = m_path.back();
        if (ProfileEdge* next = Choose(m_scratch)) {
            m_current = next;
            m_currentPoint = next->End();
            return true;
        }
    }
    return false;
}

bool ProfileLoopBuilder::ClosureTest() {
    if (m_path.size() < 3) return false;
    std::size_t from;
    if (m_currentPoint.isEqualTo(m_path[0].junction))
        from = 0;
    else if (m_currentPoint.isEqualTo(m_path[1].junction))
        from = 1;
    else
        return false;
    BoundBox loopBox;
    for (std::size_t i = from; i < m_path.size(); ++i) loopBox.Combine(m_path[i].junction.x, m_path[i].junction.y);
    if (0.7 * m_graphBox.Width() > loopBox.Width() || 0.7 * m_graphBox.Height() > loopBox.Height()) return false;
    result.clear();
    for (std::size_t i = from; i < m_path.size(); ++i) result.push_back(m_path[i].junction);
    return true;
}

int ProfileLoopBuilder::Attempt(int orientation) {
    m_orientation = orientation;
    ClearEdges();
    m_graphBox = BoundBox();
    result.clear();
    m_path.clear();
    m_scratch = PathStep();
    for (const AcGeLineSeg2d& s : m_segments) {
        if (s.length() < kMinLength) continue;
        NewEdgeAfter(m_head.prev, s.startPoint(), s.endPoint());
        m_graphBox.Combine(s.startPoint().x, s.startPoint().y);
        m_graphBox.Combine(s.endPoint().x, s.endPoint().y);
    }
    if (m_edges.size() < 2) return 0;
    // Edges are made only here and by the cuts below; the cap is tested with
    // the work budget before each pass.
    const std::size_t edgeCap =
        static_cast<std::size_t>(g_edgeBase + kProfileEdgesPerStroke * static_cast<std::int64_t>(m_edges.size()));
    BuildIndex();

    // Start edge: the one holding the extreme point of the start rule.
    m_start = nullptr;
    AcGePoint2d best;
    AcGeVector2d sum(0, 0);
    for (ProfileEdge* e = m_head.next; e != &m_head; e = e->next) {
        for (const AcGePoint2d& p : {e->Start(), e->End()}) {
            if (!m_start || RuleBetter(m_startRule, p, best)) {
                m_start = e;
                best = p;
            }
        }
        sum += e->Start().asVector() + e->End().asVector();
    }
    const double n = 2.0 * static_cast<double>(m_edges.size());
    const AcGePoint2d centroid(sum.x / n, sum.y / n);
    const double a = Angle(centroid, m_start->Start());
    const double b = Angle(centroid, m_start->End());
    double sweep = b - a;
    if (a > b) sweep += ZrMath::kTwoPi;
    if ((orientation == 0 && sweep > M_PI) || (orientation == 1 && sweep < M_PI)) m_start->Reverse();
    m_start->oriented = true;
    m_current = m_start;
    m_currentPoint = m_start->End();
    PathStep first;
    first.junction = m_start->Start();
    first.current = m_start->End();
    m_path.push_back(first);

    std::vector<EdgeContact> contacts;
    std::int64_t spent = 0;
    for (;;) {
        if (ClosureTest()) return 1;
        if (++spent > kProfileWorkBudget || work > kProfileWorkBudget * 8 || m_edges.size() > edgeCap) return 0;
        if ((spent & 1023) == 0 && ZrWorkspace::getInterrupt()) {
            interrupted = true;
            return 0;
        }
        bool deadEnd = false;
        if (!m_current->expanded) {
            ++work;
            if (!CollectContacts(m_current, contacts)) return -1;
            if (contacts.empty()) {
                deadEnd = true;
            } else {
                std::stable_sort(contacts.begin(), contacts.end(), [](const EdgeContact& x, const EdgeContact& y) {
                    if (std::fabs(x.onCurrent - y.onCurrent) > 1e-8) return x.onCurrent < y.onCurrent;
                    return x.distance < y.distance;
                });
                CutEdge(m_current, contacts);
            }
        } else if (m_current->successors.empty()) {
            deadEnd = true;
        }

        if (deadEnd) {
            m_current->visited = m_current->expanded = true;
            if (ProfileEdge* next = Choose(m_scratch)) {
                m_current = next;
                m_currentPoint = next->End();
            } else {
                const std::size_t before = m_path.size();
                if (!Backtrack()) return 0;
                spent += static_cast<std::int64_t>(before - m_path.size());
            }
            continue;
        }

        if (m_scratch.left != m_current) {
            m_scratch.junction = m_current->End();
            m_scratch.left = m_current;
            m_scratch.candidates = m_current->successors;
        }
        m_current->visited = true;
        if (ProfileEdge* next = Choose(m_scratch)) {
            m_scratch.current = next->End();
            m_current = next;
            m_currentPoint = next->End();
            m_path.push_back(m_scratch);
        } else {
            const std::size_t before = m_path.size();
            if (!Backtrack()) return 0;
            spent += static_cast<std::int64_t>(before - m_path.size());
        }
    }
}

// Removes segments that a colinear segment in the same direction duplicates
// or covers and extends past their end. Segments are tested in list order
// against those not removed before; which overlapping segment is found first
// does not matter, so any search that finds every overlapping box gives the
// same list.
void PrepareSegments(std::vector<AcGeLineSeg2d>& segments) {
    const std::size_t n = segments.size();
    std::vector<BoundBox> boxes(n);
    BoundBox extent;
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d a = segments[i].startPoint(), b = segments[i].endPoint();
        boxes[i] = BoundBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
        boxes[i].Extend(kMinLength);
        extent.Combine(boxes[i]);
    }
    std::vector<char> removed(n, 0);
    // Whether segment j removes segment i.
    auto removes = [&](std::size_t i, std::size_t j) {
        if (j == i || removed[j] || !boxes[i].IsOverLap(boxes[j])) return false;
        const AcGeLineSeg2d& s = segments[i];
        const AcGeLineSeg2d& o = segments[j];
        if (!s.isColinearTo(o)) return false;
        const AcGeVector2d dir = s.direction();
        const bool same = s.startPoint().distanceTo(o.startPoint()) <= kMinLength &&
                          s.endPoint().distanceTo(o.endPoint()) <= kMinLength;
        const bool covers = (o.endPoint() - s.endPoint()).isCodirectionalTo(dir) &&
                            !(o.startPoint() - s.startPoint()).isCodirectionalTo(dir);
        return same || covers;
    };
    if (g_plainScan) {
        // Sweep by min x: every box overlapping box i starts within the
        // widest box's width left of it.
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t x, std::size_t y) { return boxes[x].minx < boxes[y].minx; });
        double widest = 0.0;
        for (std::size_t k = 0; k < n; ++k) widest = std::max(widest, boxes[k].Width());
        for (std::size_t i = 0; i < n; ++i) {
            auto lo = std::lower_bound(order.begin(), order.end(), boxes[i].minx - widest,
                                       [&](std::size_t k, double v) { return boxes[k].minx < v; });
            for (auto it = lo; it != order.end() && boxes[*it].minx <= boxes[i].maxx; ++it)
                if (removes(i, *it)) {
                    removed[i] = 1;
                    break;
                }
        }
    } else if (n > 1) {
        BoxGrid grid;
        grid.Reset(extent, BoxGrid::CellSize(extent, n, kMinLength), 64);
        for (std::size_t i = 0; i < n; ++i) grid.Insert(static_cast<std::uint32_t>(i), boxes[i]);
        for (std::size_t i = 0; i < n; ++i) {
            grid.Query(
                boxes[i], [](std::uint32_t) { return false; },
                [&](std::uint32_t j) {
                    if (!removed[i] && removes(i, j)) removed[i] = 1;
                });
        }
    }
    std::vector<AcGeLineSeg2d> kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!removed[i]) kept.push_back(segments[i]);
    segments.swap(kept);
}

void ArcToSegments(const ZrArcData& arc, std::vector<AcGeLineSeg2d>& out) {
    const AcGeCircArc2d curve = arc.TransToAcGeArc2d();
    const double r = arc.GetStartPoint().distanceTo(arc.GetCenterPoint());
    int count = GetArcBreakCount(r, M_PI, 0.0254);
    count = std::max(4, std::min(256, count));
    std::vector<AcGePoint2d> pts;
    curve.getSamplePoints(pts, count);
    for (std::size_t i = 1; i < pts.size(); ++i) out.emplace_back(pts[i - 1], pts[i]);
    if (arc.IsCircle() && pts.size() >= 2 && pts.back().distanceTo(pts.front()) > kMinLength)
        out.emplace_back(pts.back(), pts.front());
}

}  // namespace

std::int64_t LastProfileTraceWork() { return g_lastWork; }

std::int64_t LastProfileTraceEdges() { return g_lastEdges; }

void SetProfileTracePlainScan(bool plain) { g_plainScan = plain; }

void SetProfileTraceEdgeBase(std::int64_t base) { g_edgeBase = base; }

bool CallProfileInterface(std::vector<ZrGeoShape*>& shapes, std::vector<AcGePoint2d>& result) {
    std::vector<AcGeLineSeg2d> segments;
    for (ZrGeoShape* shape : shapes) {
        ZrGeo* geo = shape ? shape->GetGeoRef() : nullptr;
        if (!geo) continue;
        if (geo->GetGeoType() == GEO_SEG) {
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
            segments.emplace_back(seg->GetStartPoint(), seg->GetEndPoint());
        } else if (geo->GetGeoType() == GEO_ARC) {
            ArcToSegments(*static_cast<ZrGeoArc*>(geo), segments);
        } else if (ZrEntity* entity = shape->GetSourceEntity()) {
            if (entity->GetEntityType() == ENTITY_SEG) {
                ZrSeg* line = static_cast<ZrSeg*>(entity);
                segments.emplace_back(line->GetStartPoint(), line->GetEndPoint());
            }
        }
    }
    return CallProfileInterface(segments, result);
}

bool CallProfileInterface(std::vector<AcGeLineSeg2d>& segments, std::vector<AcGePoint2d>& result) {
    g_lastWork = 0;
    g_lastEdges = 0;
    PrepareSegments(segments);
    for (int rule = 0; rule < 4; ++rule) {
        ProfileLoopBuilder builder(segments, rule);
        int r = builder.Attempt(0);
        g_lastEdges = std::max(g_lastEdges, builder.edgesMade());
        if (r != 1 && !builder.interrupted) {
            builder.gap = (r == -1) ? builder.gap / 2 : builder.gap * 2;
            r = builder.Attempt(1);
            g_lastEdges = std::max(g_lastEdges, builder.edgesMade());
        }
        g_lastWork += builder.work;
        if (r == 1) {
            result = builder.result;
            return true;
        }
        if (builder.interrupted) return false;
    }
    return false;
}

void AdjoinGeoshapeSearch::Search() {
    foundShapes.clear();
    if (!layer || !startShape || !startShape->GetGeoRef()) return;
    const GeoType type = startShape->GetGeoRef()->GetGeoType();
    if (type != GEO_SEG && type != GEO_ARC) return;
    startShape->SetSearched(true);
    std::deque<ZrGeoShape*> queue{startShape};
    while (!queue.empty()) {
        ZrGeoShape* shape = queue.front();
        queue.pop_front();
        foundShapes.push_back(shape);
        std::vector<ZrGeoShape*> joined;
        {
            AdjoinGeoshapeSearchVisitor visitor(shape, &joined);
            layer->GeoSearchDiy(shape->GetBoundBox(), visitor);
        }
        for (ZrGeoShape* s : joined) {
            if (s->IsSearched()) continue;
            s->SetSearched(true);
            queue.push_back(s);
        }
    }
    layer->ClearGeoSearched();
}
