// Clearances between the shape kinds: the dispatch of every kind's
// DistanceTo on the other object's kind, and the pairs owned by segments,
// arcs, circles, rectangles and vertices. The surface's own pairs are in
// ZrGeoSurface.cpp.
//
// A swap calls the other object's member with the two out points exchanged,
// so that the first point always lies on the object asked. Nothing here
// allocates, except the rectangle-to-surface pair's temporary surface.
#include <cmath>
#include <limits>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoDispatch.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrMath.h"

namespace {

// Answer for pairs that cannot be measured, such as an incomplete rectangle or a vertex without an
// edge. It also starts the minimum searches, where any finite distance replaces it.
constexpr double kInf = std::numeric_limits<double>::infinity();

AcGeVector2d Unit(const AcGeVector2d& v) {
    return v.normal();
}

// Stroke to surface: the stroke's centre curve against the loop that faces
// it (the outline, or the hole holding both end points), then the half
// width. Containment answers give 0 without writing the points.
double StrokeToSurface(ZrGeo* stroke, ZrCurve2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, double h,
                       ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    ZrGeoLoop* outline = surface->GetOutline();
    if (outline == nullptr) return 0.0;
    // With the boxes apart the stroke can be neither in the material nor in a hole, so the outline
    // alone is measured. The loop writes its own point first, hence p2 before p1. p1 then moves
    // from the centre curve to the stroke's border: a centre distance of 1.0 with h 0.15 leaves
    // 0.85.
    if (!surface->GetBoundBox().IsOverLap(stroke->GetBoundBox())) {
        const double d = outline->DistanceToCrv2d(&centre, p2, p1);
        p1 = p1 + Unit(p2 - p1) * h;
        return d - h;
    }
    // End points on different sides of the outline mean that the centre curve crosses it, which is
    // contact.
    const bool startIn = outline->IsPointIn(start);
    if (startIn != outline->IsPointIn(end)) return 0.0;
    // With both ends outside, the outline is the border to measure. With both inside, only the
    // hole around the start can separate the stroke from the material.
    ZrGeoLoop* facing = outline;
    if (startIn) {
        facing = nullptr;
        for (ZrGeoLoop* hole = surface->GetNextLoop(outline); hole; hole = surface->GetNextLoop(hole)) {
            if (hole->IsPointIn(start)) {
                facing = hole;
                break;
            }
        }
        // Starting in copper, or leaving the hole, touches copper.
        if (facing == nullptr || !facing->IsPointIn(end)) return 0.0;
    }
    // This also catches a curve whose ends lie on the same side but which cuts the facing loop in
    // between: its centre distance is 0, so the result is 0 as well.
    const double d = facing->DistanceToCrv2d(&centre, p2, p1);
    if (h > d) return 0.0;
    p1 = p1 + Unit(p2 - p1) * h;
    return d - h;
}

// The curve a vertex's edge has, as a segment or an arc (one of them null).
struct VertexEdge {
    // Both stay null when the vertex yields no curve, and the callers then answer kInf. The curve
    // is only borrowed for the measurement and is not released here.
    ZrGeoSeg* seg = nullptr;
    ZrGeoArc* arc = nullptr;
    explicit VertexEdge(ZrGeoVertex* v) {
        ZrGeoCurve* c = v->TransToCurve();
        if (c == nullptr) return;
        if (c->GetGeoType() == GEO_SEG)
            seg = static_cast<ZrGeoSeg*>(c);
        else if (c->GetGeoType() == GEO_ARC)
            arc = static_cast<ZrGeoArc*>(c);
    }
};

}  // namespace

// ---- Segment ----

double ZrGeoSeg::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    // Naming DistanceToQuad1 matters because the template's default would pick DistanceToQuad. The
    // two give their points differently on overlap: DistanceToQuad puts both on the rectangle's
    // edge, DistanceToQuad1 puts p1 half a width away from the centre line.
    return DispatchDistance<ZrGeoSeg, &ZrGeoSeg::DistanceToQuad1>(this, other, p1, p2);
}

double ZrGeoSeg::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    const AcGeLineSeg2d a = TransToZrData();
    const AcGeLineSeg2d b = seg->TransToZrData();
    AcGePoint2d q2;
    const AcGePoint2d q1 = a.closestPointTo(b, q2, ZrGeoLib::g_tol);
    // Centre lines that meet have no direction from one to the other, so this case must be
    // answered before the unit vector is taken.
    if (q1 == q2) {
        p1 = q1;
        p2 = q2;
        return 0.0;
    }
    const double c = q1.distanceTo(q2);
    const AcGeVector2d u = Unit(q2 - q1);
    const double h1 = m_halfWidth, h2 = seg->m_halfWidth;
    p1 = q1 + u * h1;
    if (c > h1 + h2) {
        p2 = q2 - u * h2;
        return c - h1 - h2;
    }
    // On overlap both points take this segment's border point, so that they coincide as the
    // distance of 0 implies.
    p2 = p1;
    return 0.0;
}

// Reduces the segment to the point of its centre line nearest the circle's centre. The direction u
// runs from the circle towards the segment, so the segment's border is reached by subtracting and
// the circle's by adding.
double ZrGeoSeg::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    const AcGePoint2d c = circle->GetCenterPoint();
    const double r = circle->GetRadius();
    const AcGePoint2d q = TransToZrData().closestPointTo(c, ZrGeoLib::g_tol);
    const double d = q.distanceTo(c);
    const AcGeVector2d u = Unit(q - c);
    p1 = q - u * m_halfWidth;
    // The slack of 1e-8 sends shapes that just touch into this branch, where each point is
    // computed from its own shape. The result can therefore be as low as -1e-8.
    if (d > m_halfWidth + r - 1e-8) {
        p2 = c + u * r;
        return d - m_halfWidth - r;
    }
    p2 = p1;
    return 0.0;
}

// The arc is asked for the closest pair, so qa lies on its centre curve and qs on the segment's
// centre line. The arc's pair with segments comes here as well, with the points exchanged.
double ZrGeoSeg::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    const AcGeLineSeg2d line = TransToZrData();
    AcGePoint2d qs;
    const AcGePoint2d qa = arc->TransToZrData().closestPointTo(line, qs, tol);
    const double len = qa.distanceTo(qs);
    if (ZrMath::Compare(len, 0.0, tol) == COMPARE_EQUAL) {
        p1 = qs;
        p2 = qa;
        return 0.0;
    }
    const AcGeVector2d u = Unit(qs - qa);
    const double hs = m_halfWidth, ha = arc->GetWidthHalf();
    const AcGePoint2d onArc = qa + u * ha;
    // The tolerance is added to the widths, so a gap no larger than EqualPoint counts as contact
    // and gives exactly 0. Both points then lie on the arc's border, not on the segment's.
    if (len > hs + ha + tol.EqualPoint()) {
        p1 = qs - u * hs;
        p2 = onArc;
        return len - hs - ha;
    }
    p1 = p2 = onArc;
    return 0.0;
}

// Tests the end points first, because a segment wholly inside the rectangle crosses no edge and
// would otherwise get a positive distance. A segment passing right through has both ends outside
// but meets an edge, which the loop finds at distance 0.
double ZrGeoSeg::DistanceToQuad1(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    if (!quad->IsComplete()) return kInf;
    for (const AcGePoint2d& end : {m_start, m_end}) {
        if (quad->IsPointInside(end)) {
            p1 = p2 = end;
            return 0.0;
        }
    }
    const AcGeLineSeg2d line = TransToZrData();
    const AcGePoint2d* c = quad->m_points.data();
    double best = kInf;
    AcGePoint2d l;
    for (int i = 0; i < 4; ++i) {
        const AcGePoint2d e = AcGeLineSeg2d(c[i], c[(i + 1) % 4]).closestPointTo(line, l, ZrGeoLib::g_tol);
        const double d = e.distanceTo(l);
        // The strict comparison keeps the first of equally near edges, so ties resolve by corner
        // order. Below 1e-8 no other edge can improve the answer noticeably and the search stops.
        if (d < best) {
            best = d;
            p1 = l + Unit(e - l) * m_halfWidth;
            p2 = e;
            if (d < 1e-8) break;
        }
    }
    return best > m_halfWidth ? best - m_halfWidth : 0.0;
}

// Differs from DistanceToQuad1 in leaving the search over the edges to the rectangle's
// DistanceToCrv2d, which writes the rectangle's point first.
double ZrGeoSeg::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    if (!quad->IsComplete()) return kInf;
    for (const AcGePoint2d& end : {m_start, m_end}) {
        if (quad->IsPointInside(end)) {
            p1 = p2 = end;
            return 0.0;
        }
    }
    AcGeLineSeg2d line = TransToZrData();
    AcGePoint2d e, l;
    const double d = quad->DistanceToCrv2d(&line, e, l);
    if (d > m_halfWidth) {
        p1 = l + Unit(e - l) * m_halfWidth;
        p2 = e;
        return d - m_halfWidth;
    }
    p1 = p2 = e;
    return 0.0;
}

double ZrGeoSeg::DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    AcGeLineSeg2d line = TransToZrData();
    return StrokeToSurface(this, line, m_start, m_end, m_halfWidth, surface, p1, p2);
}

// Measures the edge belonging to the vertex, not its bare position. The segment is the object
// asked in both calls, so the points are not exchanged.
double ZrGeoSeg::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    const VertexEdge edge(vertex);
    if (edge.seg) return DistanceToSeg(edge.seg, p1, p2);
    if (edge.arc) return DistanceToArc(edge.arc, p1, p2);
    return kInf;
}

// ---- Arc ----

double ZrGeoArc::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    return DispatchDistance(this, other, p1, p2);
}

double ZrGeoArc::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    return seg->DistanceToArc(this, p2, p1);
}

// Works like the segment pair: closest points of the centre curves, then a step of each half width
// along the line between them. Distances equal to 0 within the tolerance return early, since the
// direction would be unreliable there.
double ZrGeoArc::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    AcGePoint2d q1, q2;
    const double dist = TransToZrData().distanceToArc(arc->TransToZrData(), q1, q2, tol);
    if (ZrMath::Compare(dist, 0.0, tol) == COMPARE_EQUAL) {
        p1 = q1;
        p2 = q2;
        return 0.0;
    }
    const double d = q1.distanceTo(q2);
    const AcGeVector2d u = Unit(q2 - q1);
    const double h1 = m_halfWidth, h2 = arc->m_halfWidth;
    p1 = q1 + u * h1;
    if (d > h1 + h2) {
        p2 = q2 - u * h2;
        return d - h1 - h2;
    }
    p2 = p1;
    return 0.0;
}

// The same construction as for a segment and a circle, but without the slack: borders that exactly
// touch take the overlap answer, 0 with both points equal.
double ZrGeoArc::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    const AcGePoint2d c = circle->GetCenterPoint();
    const double r = circle->GetRadius();
    const AcGePoint2d q = TransToZrData().closestPointTo(c, ZrGeoLib::g_tol);
    const double d = q.distanceTo(c);
    const AcGeVector2d u = Unit(q - c);
    p1 = q - u * m_halfWidth;
    if (d > m_halfWidth + r) {
        p2 = c + u * r;
        return d - m_halfWidth - r;
    }
    p2 = p1;
    return 0.0;
}

double ZrGeoArc::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    if (!quad->IsComplete()) return kInf;
    for (const AcGePoint2d& end : {m_start, m_end}) {
        if (quad->IsPointInside(end)) {
            p1 = p2 = end;
            return 0.0;
        }
    }
    const AcGePoint2d* c = quad->m_points.data();
    // With all four corners equal the rectangle is a single point and its edges have no length, so
    // it is measured as a point.
    if (c[1] == c[0] && c[2] == c[0] && c[3] == c[0]) {
        p2 = c[0];
        return DistanceToPoint(c[0], p1);
    }
    AcGeCircArc2d centre = TransToAcGeArc2d();
    AcGePoint2d e, a;
    // The returned distance is not used; d is taken from the two points, so the result agrees with
    // the points handed back.
    quad->DistanceToCrv2d(&centre, e, a);
    const double d = a.distanceTo(e);
    p1 = a + Unit(e - a) * m_halfWidth;
    if (d > m_halfWidth) {
        p2 = e;
        return d - m_halfWidth;
    }
    p2 = p1;
    return 0.0;
}

double ZrGeoArc::DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    AcGeCircArc2d centre = TransToAcGeArc2d();
    return StrokeToSurface(this, centre, m_start, m_end, m_halfWidth, surface, p1, p2);
}

// The segment writes its own point first, so the points are exchanged in that call; between two
// arcs this one is asked and the order stays.
double ZrGeoArc::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    const VertexEdge edge(vertex);
    if (edge.seg) return edge.seg->DistanceToArc(this, p2, p1);
    if (edge.arc) return DistanceToArc(edge.arc, p1, p2);
    return kInf;
}

// ---- Circle ----

double ZrGeoCircle::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    return DispatchDistance(this, other, p1, p2);
}

// The calculation lives in the segment's member, so both orders of asking give the same distance.
double ZrGeoCircle::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    return seg->DistanceToCircle(this, p2, p1);
}

double ZrGeoCircle::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    return arc->DistanceToCircle(this, p2, p1);
}

// Centres 3 apart with radii 1 and 0.5 leave 1.5. Exact contact takes the overlap answer, where p2
// is set to this circle's rim point.
double ZrGeoCircle::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    const AcGePoint2d c1 = m_center, c2 = circle->m_center;
    const double r1 = m_radius, r2 = circle->m_radius;
    const double d = c1.distanceTo(c2);
    const AcGeVector2d u = Unit(c2 - c1);
    p1 = c1 + u * r1;
    if (d > r1 + r2) {
        p2 = c2 - u * r2;
        return d - r1 - r2;
    }
    p2 = p1;
    return 0.0;
}

// A centre inside the rectangle is contact whatever the radius, and the centre serves as both
// points. Otherwise the nearest rectangle point e decides: the circle reaches the rectangle when e
// is no farther away than the radius.
double ZrGeoCircle::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    if (!quad->IsComplete()) return kInf;
    if (quad->IsPointInside(m_center)) {
        p1 = p2 = m_center;
        return 0.0;
    }
    AcGePoint2d e;
    quad->DistanceToPoint(m_center, e);
    const double a = m_center.distanceTo(e);
    p1 = m_center - Unit(m_center - e) * m_radius;
    if (a > m_radius) {
        p2 = e;
        return a - m_radius;
    }
    p2 = p1;
    return 0.0;
}

// The surface finds its point nearest to the centre, so outline and holes need no separate
// handling here. On overlap that surface point serves for both shapes.
double ZrGeoCircle::DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    const double a = surface->DistanceToPoint(m_center, p2);
    if (m_radius > a) {
        p1 = p2;
        return 0.0;
    }
    p1 = m_center + Unit(p2 - m_center) * m_radius;
    return a - m_radius;
}

double ZrGeoCircle::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    const VertexEdge edge(vertex);
    if (edge.seg) return edge.seg->DistanceToCircle(this, p2, p1);
    if (edge.arc) return edge.arc->DistanceToCircle(this, p2, p1);
    return kInf;
}

// ---- Rectangle ----

double ZrGeoQuad::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    return DispatchDistance(this, other, p1, p2);
}

// Uses the same member as the segment's own DistanceTo, so a rectangle and a segment get the same
// distance whichever is asked.
double ZrGeoQuad::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    return seg->DistanceToQuad1(this, p2, p1);
}

double ZrGeoQuad::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    return arc->DistanceToQuad(this, p2, p1);
}

double ZrGeoQuad::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    return circle->DistanceToQuad(this, p2, p1);
}

// The other rectangle's outline stands in for the composite curve of its four
// edges: each edge of this rectangle takes the nearest pair over the other's
// edges (first strictly smallest, stopping below EqualPoint), without
// building the curve.
double ZrGeoQuad::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    if (!IsComplete() || !quad->IsComplete()) return kInf;
    const AcGePoint2d* a = m_points.data();
    const AcGePoint2d* b = quad->m_points.data();
    // One corner of each rectangle is enough. If one rectangle lies wholly inside the other, all
    // its corners do; if they overlap only in part, their edges cross and the loop below finds
    // distance 0.
    if (IsPointInside(b[0])) {
        p1 = p2 = b[0];
        return 0.0;
    }
    if (quad->IsPointInside(a[0])) {
        p1 = p2 = a[0];
        return 0.0;
    }
    // The other rectangle has shrunk to a single point, so this one is measured against that point
    // and not against edges without length.
    if (b[1] == b[0] && b[2] == b[0] && b[3] == b[0]) {
        p2 = b[0];
        return DistanceToPoint(b[0], p1);
    }
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    const double eq = tol.EqualPoint();
    double best = kInf;
    for (int i = 0; i < 4; ++i) {
        const AcGeLineSeg2d edge(a[i], a[(i + 1) % 4]);
        AcGePoint2d k, e, onOther, onEdge;
        double nearest = kInf;
        // Finds the partner nearest to the current edge; the outer loop then keeps the best of the
        // four pairs. Ties keep the earlier edge in both loops.
        for (int j = 0; j < 4; ++j) {
            const double d = AcGeLineSeg2d(b[j], b[(j + 1) % 4]).distanceToSeg(edge, onOther, onEdge, tol);
            if (d < nearest) {
                nearest = d;
                k = onOther;
                e = onEdge;
                if (d < eq) break;
            }
        }
        const double d = e.distanceTo(k);
        if (d < best) {
            best = d;
            p1 = e;
            p2 = k;
            if (d < eq) return 0.0;
        }
    }
    return best;
}

// The rectangle is converted so that the surface pair's handling of holes and containment applies
// to it too. The temporary surface can be released before returning because the out points are
// plain values.
double ZrGeoQuad::DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    ZrGeoSurface* own = TransToSurface();
    if (own == nullptr) return kInf;
    const double d = own->DistanceToSurface(surface, p1, p2);
    own->Release();
    return d;
}

// The vertex's edge does the measuring, so its point comes first in the call and the two are
// exchanged.
double ZrGeoQuad::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    const VertexEdge edge(vertex);
    if (edge.seg) return edge.seg->DistanceToQuad1(this, p2, p1);
    if (edge.arc) return edge.arc->DistanceToQuad(this, p2, p1);
    return kInf;
}

// ---- Vertex ----

double ZrGeoVertex::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    return DispatchDistance(this, other, p1, p2);
}

// The vertex pairs hand over to the other object's DistanceToVertex, which looks up this vertex's
// edge and answers kInf if there is none. The exchange keeps p1 on this vertex's edge.
double ZrGeoVertex::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    return seg->DistanceToVertex(this, p2, p1);
}

double ZrGeoVertex::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    return arc->DistanceToVertex(this, p2, p1);
}

double ZrGeoVertex::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    return circle->DistanceToVertex(this, p2, p1);
}

double ZrGeoVertex::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    return quad->DistanceToVertex(this, p2, p1);
}

double ZrGeoVertex::DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2) {
    return surface->DistanceToVertex(this, p2, p1);
}

// Resolves the two vertices one after the other: the other's edge here, this one's in the
// DistanceToVertex called on that edge. That call ends in a segment or arc pair, so it does not
// come back here. If either vertex has no edge, the result is kInf.
double ZrGeoVertex::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    const VertexEdge edge(vertex);
    if (edge.seg) return edge.seg->DistanceToVertex(this, p2, p1);
    if (edge.arc) return edge.arc->DistanceToVertex(this, p2, p1);
    return kInf;
}
