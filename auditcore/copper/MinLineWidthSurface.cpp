// The surface check of MinLineWidth: necks and same-net gaps of copper that
// is drawn as outlines (pours, outlined pads and tracks of apertures that
// are not round).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/SurfacePointTest.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Serves two purposes: Facing accepts a neck whose cross-line stands 80 to 100 degrees to both
// edges, and the loop walks treat a turn in that same range as a corner that ends a run.
constexpr double kWidthSkew = 0.1745329251994329;  // 10 degrees
constexpr double kSpaceSkew = 0.3490658503988658;  // 20 degrees
constexpr double kNominalSlack = 0.0001;
// Compared with a difference of squared lengths, not of lengths. For a radius of 0.1 it lets a
// point lie about 0.0005 off the cap circle, since 0.0001 / (2 * 0.1) = 0.0005.
constexpr double kCapSlack = 1e-4;
constexpr double kExcludeMargin = 0.0127;
constexpr double kFillMargin = 0.00254;

// An edge of a surface loop as a curve with its end points.
struct Edge {
    ZrGeoVertex* vertex = nullptr;
    ZrGeoCurve* curve = nullptr;
    AcGePoint2d start;
    AcGePoint2d end;

    // Runs along the chord, so for an arc edge this is neither its tangent nor its true course.
    // The right-angle and facing tests all work with this chord.
    AcGeVector2d Direction() const { return end - start; }
    double Length() const { return start.distanceTo(end); }
};

// Gives false for a null vertex, a vertex without a curve, and a curve that is neither segment nor
// arc. In the last case vertex and curve are already filled in, so the edge must not be used after
// a false return.
bool MakeEdge(ZrGeoVertex* vertex, Edge& edge) {
    if (!vertex) return false;
    ZrGeoCurve* curve = vertex->TransToCurve();
    if (!curve) return false;
    edge.vertex = vertex;
    edge.curve = curve;
    if (curve->GetGeoType() == GEO_SEG) {
        auto* seg = static_cast<ZrGeoSeg*>(curve);
        edge.start = seg->GetStartPoint();
        edge.end = seg->GetEndPoint();
    } else if (curve->GetGeoType() == GEO_ARC) {
        auto* arc = static_cast<ZrGeoArc*>(curve);
        edge.start = arc->GetStartPoint();
        edge.end = arc->GetEndPoint();
    } else {
        return false;
    }
    return true;
}

// The edge carried by an edge shape of the index (a shape whose geometry is
// a loop vertex).
bool EdgeOfShape(ZrGeoShape* shape, Edge& edge) {
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() != GEO_VERTEX) return false;
    return MakeEdge(static_cast<ZrGeoVertex*>(geo), edge);
}

// Null for a shape whose geometry is not a loop vertex. The visitors that compare this with the
// loop of their own edge thereby drop pads, tracks and whole surfaces met in the search.
ZrGeoLoop* LoopOf(ZrGeoShape* shape) {
    ZrGeo* geo = shape->GetGeoRef();
    return geo && geo->GetGeoType() == GEO_VERTEX ? static_cast<ZrGeoVertex*>(geo)->GetParent() : nullptr;
}

// The distance of two edges with their closest points. Two parallel
// straight edges have a whole stretch of closest points: the pair at the
// middle of their common stretch is taken, so that an edge pair measured
// from either side gives the same two points.
double EdgeDistance(const Edge& a, const Edge& b, AcGePoint2d& pa, AcGePoint2d& pb) {
    // Also fills pa and pb. The early returns below leave this measured pair as the answer, so
    // they are not failures.
    const double d = a.curve->DistanceTo(b.curve, pa, pb);
    if (a.curve->GetGeoType() != GEO_SEG || b.curve->GetGeoType() != GEO_SEG) return d;
    const double la = a.Length(), lb = b.Length();
    // The lengths are divisors below; an edge this short has no usable direction.
    if (la < 1e-12 || lb < 1e-12) return d;
    const AcGeVector2d ua = a.Direction() * (1.0 / la);
    const AcGeVector2d ub = b.Direction() * (1.0 / lb);
    // The cross product of two unit vectors is the sine of their angle, so edges running in
    // opposite directions pass as parallel too.
    if (std::fabs(ua.x * ub.y - ua.y * ub.x) > 1e-9) return d;
    // Position of a point along edge a, counted from its start. With a from (0,0) to (10,0) and b
    // from (8,1) to (4,1), t0 is 8 and t1 is 4, the common stretch is 4 to 8, and its middle t = 6
    // gives the points (6,0) and (6,1).
    auto along = [&](AcGePoint2d p) { return (p.x - a.start.x) * ua.x + (p.y - a.start.y) * ua.y; };
    const double t0 = along(b.start), t1 = along(b.end);
    const double lo = std::max(0.0, std::min(t0, t1));
    const double hi = std::min(la, std::max(t0, t1));
    // The edges do not overlap along a, so there is no common middle and the closest ends stay as
    // measured.
    if (hi < lo) return d;
    const double t = (lo + hi) / 2.0;
    const AcGePoint2d onA(a.start.x + ua.x * t, a.start.y + ua.y * t);
    // Projects the point back onto b and clamps it to b's length, so that rounding cannot push it
    // past an end.
    const double s = std::max(0.0, std::min(lb, (onA.x - b.start.x) * ub.x + (onA.y - b.start.y) * ub.y));
    const AcGePoint2d onB(b.start.x + ub.x * s, b.start.y + ub.y * s);
    // Only a pair at the same distance replaces the measured one.
    if (std::fabs(onA.distanceTo(onB) - d) > SingleCheck::kTouch) return d;
    pa = onA;
    pb = onB;
    return d;
}

// Unsigned angle between two vectors; a zero vector gives no angle.
bool Angle(const AcGeVector2d& a, const AcGeVector2d& b, double& angle) {
    if (a.length() < 1e-12 || b.length() < 1e-12) return false;
    angle = a.angleTo(b);
    return true;
}

// An edge or connecting line of zero length gives no angle and therefore never counts as
// perpendicular.
bool NearlyPerpendicular(const AcGeVector2d& a, const AcGeVector2d& b, double skew) {
    double angle;
    return Angle(a, b, angle) && std::fabs(angle - kHalfPi) <= skew;
}

// The connecting segment stands within the skew of a right angle on both
// edges, and the edges run against each other.
bool Facing(const Edge& a, const Edge& b, AcGePoint2d pa, AcGePoint2d pb, double skew) {
    const AcGeVector2d across = pb - pa;
    if (!NearlyPerpendicular(across, a.Direction(), skew) || !NearlyPerpendicular(across, b.Direction(), skew))
        return false;
    double angle;
    // Walking round one loop, the two sides of a narrow strip run in roughly opposite directions,
    // as the bottom and top of a rectangle do at 180 degrees. Edges running the same way are
    // refused.
    return Angle(a.Direction(), b.Direction(), angle) && angle > kHalfPi;
}

AcGePoint2d Mid(AcGePoint2d a, AcGePoint2d b) {
    return AcGePoint2d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

// Takes the box by value, so the caller's box keeps its size.
BoundBox Widened(BoundBox box, double margin) {
    box.Extend(margin);
    return box;
}

// Where the two test points of a facing pair lie: 1 both in the copper, -1
// both outside, 0 one of each.
int Side(const SurfacePointTest& surface, const Edge& a, const Edge& b, AcGePoint2d pa, AcGePoint2d pb) {
    // The second test point lies between a sample point of each edge, not between the closest
    // pair. Requiring both tests to agree keeps a pair from being judged by one spot alone.
    AcGePoint2d anyA, anyB;
    a.vertex->GetAnyPoint(anyA);
    b.vertex->GetAnyPoint(anyB);
    const bool first = surface.IsPointIn(Mid(pa, pb));
    const bool second = surface.IsPointIn(Mid(anyA, anyB));
    if (first && second) return 1;
    if (!first && !second) return -1;
    return 0;
}

// The nearest facing edge of the same loop, inside the copper (width) and
// across a gap (space).
class SurfLoopJudgeVisitor : public ZrGeoShapeVisitor {
public:
    // Made anew for each edge of the walk. Both distances start at their limits and shrink as
    // nearer candidates turn up, so the result is the nearest one below the limit. The surface
    // test is held by reference and must outlive the visitor.
    SurfLoopJudgeVisitor(const Edge& edge, const SurfacePointTest& surface, double widthLimit, double spaceLimit)
        : m_edge(edge), m_surface(surface), dWidth(widthLimit), dSpace(spaceLimit) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(s) || LoopOf(s) != m_edge.vertex->GetParent()) return;
        Edge other;
        if (!EdgeOfShape(s, other) || other.vertex == m_edge.vertex) return;
        AcGePoint2d pa, pb;
        const double d = EdgeDistance(m_edge, other, pa, pb);
        // Neighbouring edges meet at a corner with distance 0 and would always win, so touching
        // edges are left out. A distance below just one of the limits passes here, which is why
        // each branch compares with its own limit again.
        if (!(d > SingleCheck::kTouch) || !(d < dWidth || d < dSpace)) return;
        const int side = Side(m_surface, m_edge, other, pa, pb);
        if (side > 0) {
            // An edge that does not face leaves the best distance alone, so a farther edge that
            // does face can still be found.
            if (d < dWidth && Facing(m_edge, other, pa, pb, kWidthSkew)) {
                dWidth = d;
                bWidth = true;
                widthFirst = pa;
                widthSecond = pb;
            }
        } else if (side < 0) {
            if (d < dSpace && Facing(m_edge, other, pa, pb, kSpaceSkew)) {
                dSpace = d;
                bSpace = true;
                spaceFirst = pa;
                spaceSecond = pb;
            }
        } else {
            // A nearer edge that is neither plainly inside nor plainly across
            // a gap hides the farther candidates.
            if (d < dWidth) {
                // If an undecided edge lies at 0.08, dWidth becomes 0.08 and a facing edge at 0.10
                // is refused, whether it comes before or after. A facing edge at 0.05 still wins
                // and sets the flag again.
                dWidth = d;
                bWidth = false;
            }
            if (d < dSpace) {
                dSpace = d;
                bSpace = false;
            }
        }
    }

private:
    Edge m_edge;
    const SurfacePointTest& m_surface;

public:
    // The distances and points count as a finding only while the matching flag is set. Without it
    // the distance is either the untouched limit or that of an edge hiding the others.
    double dWidth;
    double dSpace;
    bool bWidth = false;
    bool bSpace = false;
    AcGePoint2d widthFirst, widthSecond, spaceFirst, spaceSecond;
};

// The ends of an outlined track with their outward directions along it.
struct TrackEnds {
    // Stays false for a full circle, a segment of no length and any other kind of entity. OnCap
    // then answers false for every point, so nothing is left out as a cap.
    bool valid = false;
    double radius = 0.0;
    AcGePoint2d point[2];
    // Not of unit length; OnCap needs just the sign of the product with them.
    AcGeVector2d outward[2];

    // A point on a round end cap of the track.
    bool OnCap(AcGePoint2d p) const {
        if (!valid) return false;
        for (int i = 0; i < 2; ++i) {
            // On a cap means at the radius from the end point and not behind it. With radius 0.1,
            // end (5,0) and outward (5,0), the points (5.1,0) and (5,0.1) are on the cap, while
            // (4.9,0) gives a negative product and is not.
            const AcGeVector2d v = p - point[i];
            const double sq = v.x * v.x + v.y * v.y;
            if (std::fabs(sq - radius * radius) < kCapSlack && v.x * outward[i].x + v.y * outward[i].y >= 0.0)
                return true;
        }
        return false;
    }
};

// The nearest facing edge of the same loop inside a track outline, leaving
// out the track's nominal width and its end caps.
class LineLoopJudgeVisitor : public ZrGeoShapeVisitor {
public:
    LineLoopJudgeVisitor(const Edge& edge, const SurfacePointTest& surface, const TrackEnds& ends, double nominal,
                         double widthLimit)
        : m_edge(edge), m_surface(surface), m_ends(ends), m_nominal(nominal), dWidth(widthLimit) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(s) || LoopOf(s) != m_edge.vertex->GetParent()) return;
        Edge other;
        if (!EdgeOfShape(s, other) || other.vertex == m_edge.vertex) return;
        AcGePoint2d pa, pb;
        const double d = EdgeDistance(m_edge, other, pa, pb);
        // The two long sides of a sound track lie its nominal width apart and are no finding. With
        // a nominal width of 0.1, a distance of 0.10005 is skipped and 0.0995 is still judged.
        if (std::fabs(d - m_nominal) < kNominalSlack || !(d < dWidth) || !(d > SingleCheck::kTouch)) return;
        // Tested before the side is looked at, so a cap neither becomes the neck nor hides a
        // farther candidate.
        if (m_ends.OnCap(pa) || m_ends.OnCap(pb)) return;
        const int side = Side(m_surface, m_edge, other, pa, pb);
        if (side > 0) {
            if (Facing(m_edge, other, pa, pb, kWidthSkew)) {
                dWidth = d;
                bWidth = true;
                widthFirst = pa;
                widthSecond = pb;
            }
        } else if (side == 0) {
            // Hides farther candidates as in SurfLoopJudgeVisitor. Pairs across a gap are passed
            // over, since this check looks for necks and not for spaces.
            dWidth = d;
            bWidth = false;
        }
    }

private:
    Edge m_edge;
    const SurfacePointTest& m_surface;
    TrackEnds m_ends;
    double m_nominal;

public:
    double dWidth;
    bool bWidth = false;
    AcGePoint2d widthFirst, widthSecond;
};

using LoopPair = std::pair<ZrGeoLoop*, ZrGeoLoop*>;

struct PairFinding {
    double distance;
    AcGePoint2d first;
    AcGePoint2d second;
};

// Per unordered pair of loops of one surface, the smallest distance below
// the limit between edges of different loops.
class SurfJudgeVisitor : public ZrGeoShapeVisitor {
public:
    // The index and the findings belong to JudgeLoopPairs and are shared by the visitors of all
    // its edges, so the smallest distance is kept over the whole surface and not per edge.
    SurfJudgeVisitor(const Edge& edge, ZrGeoSurface* surface, int net, double limit,
                     std::map<LoopPair, std::size_t>& index, std::vector<PairFinding>& found)
        : m_edge(edge), m_surface(surface), m_net(net), m_limit(limit), m_index(index), m_found(found) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(s) || s->GetNetId() != m_net) return;
        ZrGeoLoop* loop = LoopOf(s);
        ZrGeoLoop* own = m_edge.vertex->GetParent();
        if (!loop || loop == own || loop->GetParentSurface() != m_surface) return;
        Edge other;
        if (!EdgeOfShape(s, other)) return;
        AcGePoint2d pa, pb;
        const double d = EdgeDistance(m_edge, other, pa, pb);
        // Distance alone decides here: neither the facing test nor the test points in the copper
        // are applied to edges of different loops.
        if (!(d < m_limit)) return;
        // Ordering the two loops by address makes the pair the same from either side, so both
        // searches update one record.
        const LoopPair key = own < loop ? LoopPair(own, loop) : LoopPair(loop, own);
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            // Stores the position the finding is about to take in the list, so it must come before
            // the push_back.
            m_index.emplace(key, m_found.size());
            m_found.push_back(PairFinding{d, pa, pb});
        } else if (d < m_found[it->second].distance) {
            m_found[it->second] = PairFinding{d, pa, pb};
        }
    }

private:
    Edge m_edge;
    ZrGeoSurface* m_surface;
    int m_net;
    double m_limit;
    std::map<LoopPair, std::size_t>& m_index;
    std::vector<PairFinding>& m_found;
};

// Same-net copper that covers one end of a neck's cross-line but not the
// other: the neck is not a neck of the copper as a whole.
class LineExcludeLoopJudgeVisitor : public ZrGeoShapeVisitor {
public:
    // The two points are the ends of the neck's cross-line. The search box is wider than that
    // line, so shapes that merely lie near it are offered too and are decided by the exact tests
    // in Access.
    LineExcludeLoopJudgeVisitor(ZrGeoShape* neck, AcGePoint2d first, AcGePoint2d second)
        : m_neck(neck), m_first(first), m_second(second) {}

    bool IsInterrupt() override { return !bKeep; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!bKeep || !MarkSearched(s) || !s->IsPositive() || s->GetNetId() != m_neck->GetNetId()) return;
        ZrEntity* e = s->GetSourceEntity();
        if (!e || (e->GetEntityType() != ENTITY_SEG && e->GetEntityType() != ENTITY_SURFACE)) return;
        ZrGeo* geo = s->GetGeoRef();
        if (!geo) return;
        if (geo->GetGeoType() == GEO_SEG) {
            AcGePoint2d nearest;
            const bool a = geo->DistanceToPoint(m_first, nearest) < SingleCheck::kTouch;
            const bool b = geo->DistanceToPoint(m_second, nearest) < SingleCheck::kTouch;
            // Copper over both ends or over neither leaves the neck standing; covering just one
            // end drops it.
            if (a != b) bKeep = false;
        } else if (geo->GetGeoType() == GEO_SURFACE && geo != m_neck->GetGeoRef()) {
            auto* surface = static_cast<ZrGeoSurface*>(geo);
            if (surface->IsPointIn(m_first) != surface->IsPointIn(m_second)) bKeep = false;
        }
    }

    bool bKeep = true;

private:
    ZrGeoShape* m_neck;
    AcGePoint2d m_first;
    AcGePoint2d m_second;
};

// Any shape on a gap's midpoint fills the gap.
class SpaceInGeoVisitor : public ZrGeoShapeVisitor {
public:
    // Neither net nor polarity is looked at: a shape of any net that touches the point closes the
    // gap.
    explicit SpaceInGeoVisitor(AcGePoint2d point) : m_point(point) {}

    bool IsInterrupt() override { return !bOpen; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!bOpen || !MarkSearched(s) || !s->GetGeoRef()) return;
        AcGePoint2d nearest;
        if (s->GetGeoRef()->DistanceToPoint(m_point, nearest) < SingleCheck::kTouch) bOpen = false;
    }

    bool bOpen = true;

private:
    AcGePoint2d m_point;
};

// A run of consecutive edges that found a facing candidate.
struct Run {
    // The visitors accept distances strictly below the same limit, so the first Grow after a Reset
    // always sets the two points.
    explicit Run(double limit) : limit(limit), best(limit) {}
    void Reset() {
        active = false;
        length = 0.0;
        best = limit;
    }
    void Grow(double d, AcGePoint2d a, AcGePoint2d b, double edgeLength) {
        active = true;
        // Lengths add up over the run, so a neck drawn in short pieces is judged as a whole. Two
        // edges of 0.15 make 0.30 and pass a minimum of 0.254, which neither would alone.
        length += edgeLength;
        if (d < best) {
            best = d;
            first = a;
            second = b;
        }
    }

    double limit;
    bool active = false;
    double length = 0.0;
    double best;
    AcGePoint2d first, second;
};

// The width in mils, rounded half away from zero, as the index key.
std::wstring MilKey(double width) {
    return std::to_wstring(std::lround(width * 1000.0 / 25.4));
}

// The record is allocated here and passes to the caller, which puts it in one of the analyser's
// result lists.
DistResult* NewFinding(double distance, ZrLayerref* layer, AcGePoint2d a, AcGePoint2d b) {
    auto* r = new DistResult();
    r->distance = distance;
    r->layers.push_back(layer);
    r->firstPoint = a;
    r->secondPoint = b;
    return r;
}

// The outward tangent of an arc at one of its end points.
AcGeVector2d ArcOutward(const ZrArc* arc, AcGePoint2d at, bool atEnd) {
    // A quarter turn of the radius gives the direction of travel: on a counter-clockwise arc, a
    // radius of (1,0) gives (0,1). Travel leaves the arc at its end but enters it at its start,
    // hence the reversed sign there.
    const AcGeVector2d radial = at - static_cast<const ZrArcData*>(arc)->GetCenterPoint();
    AcGeVector2d motion = arc->IsCCW() ? AcGeVector2d(-radial.y, radial.x) : AcGeVector2d(radial.y, -radial.x);
    return atEnd ? motion : motion * -1.0;
}

// Needs a non-null entity. The radius is set before the ends are worked out, so CutLineJudge has a
// nominal width even when the ends are not valid; without a symbol or a valid box it stays 0.
TrackEnds EndsOf(ZrEntity* e) {
    TrackEnds ends;
    ZrSymbol* symbol = e->GetSymbol();
    if (symbol) {
        const BoundBox box = symbol->GetBoundBox();
        // Half the height of the symbol's box, so the height stands for the width of the track.
        if (box.IsValid()) ends.radius = (box.maxy - box.miny) / 2.0;
    }
    if (e->GetEntityType() == ENTITY_SEG) {
        auto* seg = static_cast<ZrSeg*>(e);
        ends.point[0] = seg->GetStartPoint();
        ends.point[1] = seg->GetEndPoint();
        const AcGeVector2d along = ends.point[1] - ends.point[0];
        if (along.length() < 1e-12) return ends;
        ends.outward[0] = along * -1.0;
        ends.outward[1] = along;
        ends.valid = true;
    } else if (e->GetEntityType() == ENTITY_ARC) {
        auto* arc = static_cast<ZrArc*>(e);
        // A full circle has no ends.
        if (arc->IsCircle()) return ends;
        ends.point[0] = arc->GetStartPoint();
        ends.point[1] = arc->GetEndPoint();
        ends.outward[0] = ArcOutward(arc, ends.point[0], false);
        ends.outward[1] = ArcOutward(arc, ends.point[1], true);
        ends.valid = true;
    }
    return ends;
}

}  // namespace

// Needs a shape whose geometry is a surface, and pCurLayer set to the layer to search. Each edge
// looks for its nearest facing partner; consecutive edges that find one form a run, and a run is
// reported once, at its narrowest place, when it ends.
void MinLineWidth::SurfaceJudge(ZrGeoShape* shape) {
    auto* surface = static_cast<ZrGeoSurface*>(shape->GetGeoRef());
    const SurfacePointTest inside(surface);
    // The search reaches at least as far as the widest finding, so that no
    // facing edge within a limit is missed.
    const double reach = std::max(dSearchMargin, std::max(dConductorLimit, dSameNetLimit));
    Run width(dConductorLimit);
    Run space(dSameNetLimit);
    // A run that is too short is dropped without a report, and the reset happens either way, so
    // nothing carries over into the next run.
    auto closeWidth = [&]() {
        if (width.active && width.length > dMinNeckLength) AddSurfSol(width.first, width.second, width.best, shape);
        width.Reset();
    };
    auto closeSpace = [&]() {
        if (space.active && space.length > dMinGapRun) AddSurfSpaceSol(space.first, space.second, space.best, shape);
        space.Reset();
    };
    for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) {
        // Leaves the loop pairs unjudged as well; findings already added stay in the lists.
        if (ZrWorkspace::getInterrupt()) return;
        bool havePrevious = false;
        AcGeVector2d previous;
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
            Edge edge;
            if (!MakeEdge(v, edge)) continue;
            const AcGeVector2d direction = edge.Direction();
            // A corner ends both runs and its edge is not searched. On a strip whose sides run
            // right, up, left, the first side opens a run, the short end closes it, and the return
            // side is searched again because no run is active. That side finds the same pair of
            // points, which the listing then drops.
            if ((width.active || space.active) && havePrevious &&
                NearlyPerpendicular(previous, direction, kWidthSkew)) {
                closeWidth();
                closeSpace();
            } else {
                SurfLoopJudgeVisitor visitor(edge, inside, dConductorLimit, dSameNetLimit);
                pCurLayer->GeoSearchDiy(Widened(edge.curve->GetBoundBox(), reach), visitor);
                if (visitor.bWidth)
                    width.Grow(visitor.dWidth, visitor.widthFirst, visitor.widthSecond, edge.Length());
                else
                    closeWidth();
                if (visitor.bSpace)
                    space.Grow(visitor.dSpace, visitor.spaceFirst, visitor.spaceSecond, edge.Length());
                else
                    closeSpace();
            }
            // Set for corner edges too, so the next edge is compared with its direct predecessor.
            previous = direction;
            havePrevious = true;
        }
        // A run still open at the last edge is reported here, and its length cannot flow into the
        // next loop.
        closeWidth();
        closeSpace();
    }
    JudgeLoopPairs(shape);
}

// The counterpart of SurfaceJudge for outlined tracks. It follows necks alone and uses the track's
// ends and nominal width to leave out the shape a track has by design. The shape must have a
// source entity, which EndsOf reads without a check.
void MinLineWidth::CutLineJudge(ZrGeoShape* shape) {
    auto* surface = static_cast<ZrGeoSurface*>(shape->GetGeoRef());
    const SurfacePointTest inside(surface);
    const TrackEnds ends = EndsOf(shape->GetSourceEntity());
    const double nominal = 2.0 * ends.radius;
    // Gaps are not searched here, so the same-net limit does not widen the reach.
    const double reach = std::max(dSearchMargin, dConductorLimit);
    Run width(dConductorLimit);
    auto closeWidth = [&]() {
        if (width.active && width.length > dMinNeckLength) AddSurfSol(width.first, width.second, width.best, shape);
        width.Reset();
    };
    for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) {
        if (ZrWorkspace::getInterrupt()) return;
        bool havePrevious = false;
        AcGeVector2d previous;
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
            Edge edge;
            if (!MakeEdge(v, edge)) continue;
            const AcGeVector2d direction = edge.Direction();
            if (width.active && havePrevious && NearlyPerpendicular(previous, direction, kWidthSkew)) {
                closeWidth();
            } else {
                LineLoopJudgeVisitor visitor(edge, inside, ends, nominal, dConductorLimit);
                pCurLayer->GeoSearchDiy(Widened(edge.curve->GetBoundBox(), reach), visitor);
                if (visitor.bWidth)
                    width.Grow(visitor.dWidth, visitor.widthFirst, visitor.widthSecond, edge.Length());
                else
                    closeWidth();
            }
            previous = direction;
            havePrevious = true;
        }
        closeWidth();
    }
    JudgeLoopPairs(shape);
}

// Covers what the edge walks leave out, since their visitors skip edges of other loops: for
// example the copper between the outline and a hole, or between two holes.
void MinLineWidth::JudgeLoopPairs(ZrGeoShape* shape) {
    auto* surface = static_cast<ZrGeoSurface*>(shape->GetGeoRef());
    if (surface->GetLoopCount() < 2) return;
    std::vector<ZrGeoShape*> edges;
    surface->CallSubShapes(edges);
    std::map<LoopPair, std::size_t> index;
    std::vector<PairFinding> found;
    const double reach = std::max(dSearchMargin, dConductorLimit);
    for (ZrGeoShape* edgeShape : edges) {
        Edge edge;
        if (!EdgeOfShape(edgeShape, edge)) continue;
        SurfJudgeVisitor visitor(edge, surface, shape->GetNetId(), dConductorLimit, index, found);
        pCurLayer->GeoSearchDiy(Widened(edge.curve->GetBoundBox(), reach), visitor);
    }
    // Reported after all edges are searched, because a later edge may still lower the distance of
    // a pair. Each pair of loops gives at most one finding, in the order the pairs were first met.
    for (const PairFinding& f : found) AddSurfSol(f.first, f.second, f.distance, shape);
}

PointPairIndex& MinLineWidth::ListedIndex(const std::vector<AcGePoint2d>& listed) {
    // The address can serve as key because entries of a std::map stay in place when others are
    // added. The lookup is built with the touch tolerance the first time a list is seen and reused
    // afterwards.
    return m_listedIndex.try_emplace(&listed, SingleCheck::kTouch).first->second;
}

// The cheap duplicate check comes before the search of the layer. A neck that the search rejects
// is not listed, so it is examined again if the edge opposite finds it too.
void MinLineWidth::AddSurfSol(AcGePoint2d first, AcGePoint2d second, double width, ZrGeoShape* shape) {
    // The brackets create the list when it is missing, so a rejected finding can leave an empty
    // list behind. Duplicates are looked for among findings of the same layer and the same rounded
    // width.
    std::vector<AcGePoint2d>& listed = mapConductor[pCurLayer][MilKey(width)];
    if (ListedIndex(listed).Contains(listed, first, second)) return;
    BoundBox box;
    box.Combine(first.x, first.y);
    box.Combine(second.x, second.y);
    LineExcludeLoopJudgeVisitor visitor(shape, first, second);
    pCurLayer->GeoSearchDiy(Widened(box, kExcludeMargin), visitor);
    if (!visitor.bKeep) return;
    // Points are stored two by two, first and second next to each other, so both must be added
    // together to keep the pairs aligned.
    listed.push_back(first);
    listed.push_back(second);
    vecConductor.push_back(NewFinding(width, pCurLayer, first, second));
}

void MinLineWidth::AddSurfSpaceSol(AcGePoint2d first, AcGePoint2d second, double distance, ZrGeoShape* shape) {
    (void)shape;
    // With the default of 0.0254, which is 1 mil, a gap of exactly that width is kept and a
    // narrower one is ignored before anything is listed.
    if (distance < dMinGapWidth) return;
    std::vector<AcGePoint2d>& listed = mapSameNet[pCurLayer][MilKey(distance)];
    if (ListedIndex(listed).Contains(listed, first, second)) return;
    const AcGePoint2d middle = Mid(first, second);
    BoundBox box;
    // A box of a single point; the margin gives it an area of 0.00508 by 0.00508 to search, and
    // the visitor then tests the exact midpoint.
    box.Combine(middle.x, middle.y);
    SpaceInGeoVisitor visitor(middle);
    pCurLayer->GeoSearchDiy(Widened(box, kFillMargin), visitor);
    if (!visitor.bOpen) return;
    listed.push_back(first);
    listed.push_back(second);
    vecSameNet.push_back(NewFinding(distance, pCurLayer, first, second));
}
