#include "auditcore/copper/SurfacePointTest.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "boardkit/model/PreparedLoops.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Loops of fewer vertices are answered by the loop itself.
constexpr int kIndexedVertices = 48;
// Heights within this of an edge's end are kept apart from the heights the
// edge crosses plainly; far more than the 1e-8 of the crossing test.
constexpr double kZone = 1e-6;
// An edge crosses a height range plainly when its top lies this much above
// the range: the test's own 1e-8 with room for rounding.
constexpr double kAbove = 2e-8;

// The crossing test of a loop's point test for one straight edge from a to
// b and the ray from p towards +x, written as the loop writes it so that it
// rounds alike.
bool CrossesRay(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p) {
    if (a.x - p.x < -1e-8 && b.x - p.x < -1e-8) return false;
    const bool aboveA = a.y - p.y >= 1e-8;
    const bool aboveB = b.y - p.y >= 1e-8;
    if (aboveA == aboveB) return false;
    return a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y) > p.x;
}

double XAt(const AcGePoint2d& a, const AcGePoint2d& b, double y) {
    return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
}

// Room around an edge's run across a range for the rounding of the test.
double Slack(const AcGePoint2d& a, const AcGePoint2d& b) {
    return 1e-7 + 1e-9 * (std::fabs(a.x) + std::fabs(b.x));
}

bool Finite(AcGePoint2d p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// The edges by height. The heights are cut at every edge end and at kZone
// either side of it into elementary ranges. An edge crosses the ranges
// between its ends plainly (its lower end at or below, its top kAbove or
// more above): there the test reduces to where it runs, and the edge sits
// in the segment-tree nodes covering those ranges, ordered by the left end
// of its run. In the ranges near one of its ends it joins the edges ending
// at the same height there, which reach p's height together; an edge with
// both ends near one range is tested one by one.
class SurfacePointTest::StraightLoop {
public:
    static std::unique_ptr<StraightLoop> Build(ZrGeoLoop* loop);
    // The crossing parity at p, a point within the loop's heights; false in
    // `answered` when p lies outside them.
    bool Parity(AcGePoint2d p, bool& answered) const;

private:
    struct Chord {
        AcGePoint2d a, b;  // from the previous vertex to the vertex
        double ylo, yhi;
        bool Crosses(const AcGePoint2d& p) const { return CrossesRay(a, b, p); }
    };
    // Edges that cross p's height where they run, ordered by the left end
    // of their run (widened by the rounding slack).
    struct Node {
        std::vector<double> lo;                            // left ends of the runs, ascending
        std::vector<std::size_t> chord;                    // the edges in the same order
        double widest = 0.0;                               // the widest run
        std::vector<std::pair<double, std::size_t>> runs;  // while building
        void AddRun(double x0, double x1, double slack, std::size_t c);
        void Sort();
    };
    // Edges with one end near a range's heights and the other plainly
    // beyond it, by that end's height: as the crossing test compares the
    // end's height with p's, they all reach p's height or none does.
    struct EndGroup {
        double y;
        bool lowEnd;
        Node node;
    };
    struct Near {
        std::vector<EndGroup> groups;
        std::vector<std::size_t> exact;  // edges tested one by one
    };

    void Insert(std::size_t node, std::size_t nl, std::size_t nr, std::size_t s, std::size_t e, std::size_t c);
    void Order(std::size_t node, std::size_t nl, std::size_t nr);
    void AddNear(std::size_t r, std::size_t c);
    bool Flips(const Node& n, const AcGePoint2d& p) const;
    std::size_t Range(double y) const;

    std::vector<Chord> m_chords;
    std::vector<double> m_cuts;
    std::size_t m_ranges = 0;
    std::vector<Node> m_nodes;
    std::vector<Near> m_near;  // per range: the edges near their ends
};

std::unique_ptr<SurfacePointTest::StraightLoop> SurfacePointTest::StraightLoop::Build(ZrGeoLoop* loop) {
    if (loop->GetVertexCount() < kIndexedVertices) return nullptr;
    auto index = std::make_unique<StraightLoop>();
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
        if (v->IsArc()) return nullptr;
        const AcGePoint2d a = v->GetPrevVertex()->GetPosition(), b = v->GetPosition();
        if (!Finite(a) || !Finite(b)) return nullptr;
        // An edge without a curve, or a level one, never crosses the ray.
        if (v->TransToCurve() == nullptr || a.y == b.y) continue;
        index->m_chords.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    std::vector<double>& cuts = index->m_cuts;
    for (const Chord& c : index->m_chords)
        for (double y : {c.ylo, c.yhi}) cuts.insert(cuts.end(), {y - kZone, y + kZone});
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.size() < 2) return nullptr;
    const std::size_t n = cuts.size() - 1;
    index->m_ranges = n;
    index->m_nodes.resize(4 * n);
    index->m_near.resize(n);
    auto at = [&](double y) {
        return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), y) - cuts.begin());
    };
    for (std::size_t i = 0; i < index->m_chords.size(); ++i) {
        const Chord& c = index->m_chords[i];
        // Ranges where the edge may cross at all, and those it crosses plainly.
        const std::size_t first = at(c.ylo - kZone), last = at(c.yhi + kZone) - 1;
        const std::size_t s = at(c.ylo);
        const std::size_t top =
            static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), c.yhi - kAbove) - cuts.begin());
        // Ranges s .. top - 2 end at or below c.yhi - kAbove.
        const bool plain = top >= 2 && s + 2 <= top;
        const std::size_t e = plain ? top - 2 : 0;
        if (plain) index->Insert(1, 0, n - 1, s, e, i);
        for (std::size_t r = first; r <= last && r < n; ++r)
            if (!plain || r < s || r > e) index->AddNear(r, i);
    }
    index->Order(1, 0, n - 1);
    for (Near& near : index->m_near)
        for (EndGroup& g : near.groups) g.node.Sort();
    return index;
}

void SurfacePointTest::StraightLoop::Node::AddRun(double x0, double x1, double slack, std::size_t c) {
    const double lo = std::min(x0, x1) - slack, hi = std::max(x0, x1) + slack;
    runs.emplace_back(lo, c);
    widest = std::max(widest, hi - lo);
}

void SurfacePointTest::StraightLoop::Node::Sort() {
    std::sort(runs.begin(), runs.end());
    for (const auto& r : runs) {
        lo.push_back(r.first);
        chord.push_back(r.second);
    }
    runs.clear();
    runs.shrink_to_fit();
}

// Files an edge near one of its ends in range r: in the group of that end
// when its other end lies plainly beyond the range, else to be tested.
// A group edge's run is taken over the part of the range within its own
// heights; p may lie up to the test's 1e-8 beyond them, which the slack
// covers at the edge's slope.
void SurfacePointTest::StraightLoop::AddNear(std::size_t r, std::size_t c) {
    const Chord& ch = m_chords[c];
    const bool lowPlain = m_cuts[r] >= ch.ylo;
    const bool topPlain = m_cuts[r + 1] <= ch.yhi - kAbove;
    Near& near = m_near[r];
    if (lowPlain == topPlain) {
        near.exact.push_back(c);
        return;
    }
    const double end = topPlain ? ch.ylo : ch.yhi;
    auto g = std::find_if(near.groups.begin(), near.groups.end(),
                          [&](const EndGroup& e) { return e.y == end && e.lowEnd == topPlain; });
    if (g == near.groups.end()) g = near.groups.insert(near.groups.end(), EndGroup{end, topPlain, Node()});
    const double y0 = std::max(ch.ylo, std::min(ch.yhi, m_cuts[r]));
    const double y1 = std::max(ch.ylo, std::min(ch.yhi, m_cuts[r + 1]));
    const double slope = std::fabs((ch.b.x - ch.a.x) / (ch.b.y - ch.a.y));
    g->node.AddRun(XAt(ch.a, ch.b, y0), XAt(ch.a, ch.b, y1), Slack(ch.a, ch.b) + 2e-8 * slope, c);
}

// The flips of the node's edges at p: a run wholly right of p crosses
// (counted), one wholly left does not (skipped), the rest are tested.
bool SurfacePointTest::StraightLoop::Flips(const Node& n, const AcGePoint2d& p) const {
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(n.lo.begin(), n.lo.end(), p.x) - n.lo.begin());
    bool flips = (n.lo.size() - k) % 2 == 1;
    const double reach = p.x - n.widest - 1e-9;
    for (std::size_t j = k; j > 0 && n.lo[j - 1] >= reach; --j)
        if (m_chords[n.chord[j - 1]].Crosses(p)) flips = !flips;
    return flips;
}

void SurfacePointTest::StraightLoop::Insert(std::size_t node, std::size_t nl, std::size_t nr, std::size_t s,
                                            std::size_t e, std::size_t c) {
    if (e < nl || nr < s) return;
    if (s <= nl && nr <= e) {
        m_nodes[node].chord.push_back(c);
        return;
    }
    const std::size_t mid = (nl + nr) / 2;
    Insert(2 * node, nl, mid, s, e, c);
    Insert(2 * node + 1, mid + 1, nr, s, e, c);
}

// Orders each node's edges by the left end of their run across the node's
// heights, widened by the rounding slack.
void SurfacePointTest::StraightLoop::Order(std::size_t node, std::size_t nl, std::size_t nr) {
    Node& n = m_nodes[node];
    const double y0 = m_cuts[nl], y1 = m_cuts[nr + 1];
    for (std::size_t c : n.chord) {
        const Chord& ch = m_chords[c];
        n.AddRun(XAt(ch.a, ch.b, y0), XAt(ch.a, ch.b, y1), Slack(ch.a, ch.b), c);
    }
    n.chord.clear();
    n.Sort();
    if (nl == nr) return;
    const std::size_t mid = (nl + nr) / 2;
    Order(2 * node, nl, mid);
    Order(2 * node + 1, mid + 1, nr);
}

std::size_t SurfacePointTest::StraightLoop::Range(double y) const {
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(m_cuts.begin(), m_cuts.end(), y) - m_cuts.begin());
    return std::min(i - 1, m_ranges - 1);
}

// The flips of the nodes on the path to p's range, then those of the
// edges near their ends there: a group's edges when its end's height lets
// them reach p's (compared as the crossing test compares), and the rest
// one by one.
bool SurfacePointTest::StraightLoop::Parity(AcGePoint2d p, bool& answered) const {
    answered = m_cuts.front() <= p.y && p.y <= m_cuts.back() && std::isfinite(p.x);
    if (!answered) return false;
    const std::size_t range = Range(p.y);
    bool inside = false;
    std::size_t node = 1, nl = 0, nr = m_ranges - 1;
    while (true) {
        if (Flips(m_nodes[node], p)) inside = !inside;
        if (nl == nr) break;
        const std::size_t mid = (nl + nr) / 2;
        if (range <= mid) {
            node = 2 * node;
            nr = mid;
        } else {
            node = 2 * node + 1;
            nl = mid + 1;
        }
    }
    const Near& near = m_near[range];
    for (const EndGroup& g : near.groups) {
        const bool endAbove = g.y - p.y >= 1e-8;
        if (endAbove == g.lowEnd) continue;
        if (Flips(g.node, p)) inside = !inside;
    }
    for (std::size_t c : near.exact)
        if (m_chords[c].Crosses(p)) inside = !inside;
    return inside;
}

SurfacePointTest::SurfacePointTest(ZrGeoSurface* surface) : m_surface(surface) {
    std::vector<ZrGeoLoop*> plain;
    for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) {
        m_loops.push_back(loop);
        m_indexed.push_back(StraightLoop::Build(loop));
        if (!m_indexed.back()) plain.push_back(loop);
    }
    m_readied = std::make_unique<PreparedLoops>(plain);
}

SurfacePointTest::~SurfacePointTest() = default;

bool SurfacePointTest::InLoop(std::size_t i, AcGePoint2d p) const {
    ZrGeoLoop* loop = m_loops[i];
    if (!m_indexed[i]) return loop->IsPointIn(p);
    if (!loop->GetBoundBox().Contain(p)) return false;
    bool answered = false;
    const bool inside = m_indexed[i]->Parity(p, answered);
    return answered ? inside : loop->IsPointIn(p);
}

// As the surface answers: inside its box, inside the outline, in no hole.
bool SurfacePointTest::IsPointIn(AcGePoint2d p) const {
    if (m_loops.empty() || !m_surface->GetBoundBox().Contain(p)) return false;
    if (!InLoop(0, p)) return false;
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        if (InLoop(i, p)) return false;
    return true;
}
