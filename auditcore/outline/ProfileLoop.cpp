#include "auditcore/outline/ProfileLoop.h"

#include <algorithm>
#include <cmath>
#include <deque>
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
#include "geometry/ZrTolerance.h"

namespace {

constexpr double kMinLength = 2.54e-4;   // shorter segments are no edges; touching distance
constexpr double kParamTol = 1e-6;       // positions along an edge closer than this coincide
constexpr double kStartGap = 0.254;      // largest gap bridged at the start of a try
constexpr std::size_t kMaxContacts = 300;
constexpr double kTwoPi = 6.283185307179586;

thread_local std::int64_t g_lastWork = 0;

struct ProfileEdge {
    ProfileEdge* next = nullptr;
    ProfileEdge* prev = nullptr;
    std::vector<ProfileEdge*> successors;
    AcGeLineSeg2d seg;
    bool visited = false;
    bool expanded = false;
    bool oriented = false;
    bool bridge = false;

    AcGePoint2d Start() const { return seg.startPoint(); }
    AcGePoint2d End() const { return seg.endPoint(); }
    void Reverse() { seg.set(seg.endPoint(), seg.startPoint()); }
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

    double gap = kStartGap;
    std::vector<AcGePoint2d> result;
    std::int64_t work = 0;
    bool interrupted = false;

private:
    ProfileEdge* NewEdgeAfter(ProfileEdge* after, const AcGePoint2d& a, const AcGePoint2d& b) {
        m_edges.push_back(std::make_unique<ProfileEdge>());
        ProfileEdge* e = m_edges.back().get();
        e->seg.set(a, b);
        e->prev = after;
        e->next = after->next;
        after->next->prev = e;
        after->next = e;
        return e;
    }
    void ClearEdges() {
        m_edges.clear();
        m_head.next = m_head.prev = &m_head;
    }
    bool CollectContacts(ProfileEdge* edge, std::vector<EdgeContact>& contacts);
    void CutEdge(ProfileEdge* edge, std::vector<EdgeContact>& contacts);
    ProfileEdge* Choose(const PathStep& step) const;
    bool Backtrack();
    bool ClosureTest();

    const std::vector<AcGeLineSeg2d>& m_segments;
    int m_startRule;
    int m_orientation = 0;
    ProfileEdge m_head;  // sentinel of the circular list
    std::vector<std::unique_ptr<ProfileEdge>> m_edges;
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

bool ProfileLoopBuilder::CollectContacts(ProfileEdge* edge, std::vector<EdgeContact>& contacts) {
    contacts.clear();
    const BoundBox box = edge->Box();
    const AcGeVector2d dir = edge->seg.direction();
    const double len = dir.length();
    for (ProfileEdge* other = m_head.next; other != &m_head; other = other->next) {
        if (other == edge || other->bridge) continue;
        if (other->visited && other != m_start) continue;
        if (box.Distance(other->Box()) > gap) continue;
        EdgeContact c;
        c.current = edge;
        c.other = other;
        if (edge->seg.isColinearTo(other->seg)) {
            if (dir.dotProduct(other->seg.direction()) < 0) {
                if (other->oriented) continue;
                other->Reverse();
            }
            const double ahead = len > 0 ? dir.dotProduct(other->End() - edge->End()) / len : 0.0;
            if (ahead <= kMinLength) continue;
            other->seg.set(edge->Start(), other->End());
            c.distance = 0.0;
            c.onCurrent = 1.0;
            c.onOther = 0.0;
            c.pointCurrent = c.pointOther = edge->Start();
        } else {
            c.distance = edge->seg.distanceToSeg(other->seg, c.pointCurrent, c.pointOther);
            c.onCurrent = std::min(1.0, edge->seg.GetTVal(c.pointCurrent));
            c.onOther = std::min(1.0, other->seg.GetTVal(c.pointOther));
        }
        if (c.distance <= gap && c.onCurrent >= kParamTol) contacts.push_back(c);
        if (contacts.size() > kMaxContacts) return false;
    }
    return true;
}

void ProfileLoopBuilder::CutEdge(ProfileEdge* edge, std::vector<EdgeContact>& contacts) {
    // Distinct positions with their contacts.
    struct Position {
        double t;
        AcGePoint2d point;
        std::vector<EdgeContact> contacts;
    };
    std::vector<Position> positions;
    for (const EdgeContact& c : contacts) {
        if (positions.empty() || c.onCurrent - positions.back().t > kParamTol) {
            positions.push_back({c.onCurrent, edge->seg.evalPoint(c.onCurrent), {c}});
            continue;
        }
        Position& pos = positions.back();
        const EdgeContact& before = pos.contacts.back();
        if (c.distance - before.distance >= kMinLength) {
            const AcGeLineSeg2d link(c.pointCurrent, c.pointOther);
            const AcGeLineSeg2d ref = before.distance < kMinLength
                                          ? before.other->seg
                                          : AcGeLineSeg2d(before.pointCurrent, before.pointOther);
            if (link.isColinearTo(ref)) continue;
        }
        pos.contacts.push_back(c);
    }

    // Pieces: the edge itself ends at the first cut, further pieces follow.
    const AcGePoint2d oldEnd = edge->End();
    std::vector<ProfileEdge*> pieces;
    ProfileEdge* piece = edge;
    AcGePoint2d from = edge->Start();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const bool atEnd = std::fabs(positions[i].t - 1.0) <= kParamTol;
        const AcGePoint2d to = atEnd ? oldEnd : positions[i].point;
        if (i == 0) {
            edge->seg.set(edge->Start(), to);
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
        for (const EdgeContact& c : positions[i].contacts) {
            ProfileEdge* other = c.other;
            if (c.distance < kMinLength) {
                if (c.onOther > kParamTol && c.onOther < 1.0 - kParamTol) {
                    const AcGePoint2d oldStart = other->Start(), oldOtherEnd = other->End();
                    other->seg.set(c.pointOther, oldStart);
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
                ProfileEdge* b = NewEdgeAfter(p, p->End(), c.pointOther);
                b->oriented = b->bridge = true;
                p->successors.push_back(b);
            }
        }
    }
}

ProfileEdge* ProfileLoopBuilder::Choose(const PathStep& step) const {
    if (!step.left) return nullptr;
    double h = Angle(step.left->End(), step.left->Start());
    ProfileEdge* best = nullptr;
    double bestTurn = kTwoPi;
    for (ProfileEdge* cand : step.candidates) {
        if (cand->visited) continue;
        double g = Angle(cand->Start(), cand->End());
        double turn;
        if (m_orientation == 0) {
            if (g - h < 0.01) g += kTwoPi;
            turn = g - h;
        } else {
            double hh = h;
            if (g > hh) hh += kTwoPi;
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
    if (a > b) sweep += kTwoPi;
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
        if (++spent > kProfileWorkBudget || work > kProfileWorkBudget * 8) return 0;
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
// or covers and extends past their end.
void PrepareSegments(std::vector<AcGeLineSeg2d>& segments) {
    const std::size_t n = segments.size();
    std::vector<BoundBox> boxes(n);
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d a = segments[i].startPoint(), b = segments[i].endPoint();
        boxes[i] = BoundBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
        boxes[i].Extend(kMinLength);
    }
    // Order of the boxes by min x, for a sweep over the candidates that can
    // overlap a segment; a removal never needs a segment whose box misses.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return boxes[x].minx < boxes[y].minx; });
    std::vector<double> maxWidthPrefix(n);
    double widest = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        widest = std::max(widest, boxes[order[k]].Width());
        maxWidthPrefix[k] = widest;
    }
    std::vector<char> removed(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const AcGeLineSeg2d& s = segments[i];
        const AcGeVector2d dir = s.direction();
        // Candidates: min x within [box.minx - widest, box.maxx].
        auto lo = std::lower_bound(order.begin(), order.end(), boxes[i].minx - widest,
                                   [&](std::size_t k, double v) { return boxes[k].minx < v; });
        for (auto it = lo; it != order.end() && boxes[*it].minx <= boxes[i].maxx; ++it) {
            const std::size_t j = *it;
            if (j == i || removed[j] || !boxes[i].IsOverLap(boxes[j])) continue;
            const AcGeLineSeg2d& o = segments[j];
            if (!s.isColinearTo(o)) continue;
            const bool same = s.startPoint().distanceTo(o.startPoint()) <= kMinLength &&
                              s.endPoint().distanceTo(o.endPoint()) <= kMinLength;
            const bool covers = (o.endPoint() - s.endPoint()).isCodirectionalTo(dir) &&
                                !(o.startPoint() - s.startPoint()).isCodirectionalTo(dir);
            if (same || covers) {
                removed[i] = 1;
                break;
            }
        }
    }
    (void)maxWidthPrefix;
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
    PrepareSegments(segments);
    for (int rule = 0; rule < 4; ++rule) {
        ProfileLoopBuilder builder(segments, rule);
        int r = builder.Attempt(0);
        if (r != 1 && !builder.interrupted) {
            builder.gap = (r == -1) ? builder.gap / 2 : builder.gap * 2;
            r = builder.Attempt(1);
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
