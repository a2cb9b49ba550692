/*
 * Measures the ring, the narrowest width of copper left between an inner shape and the outline of
 * the outer shape that holds it. CalculateRing rejects pairs whose boxes do not nest, then picks a
 * routine by the two geometry types. Circles, strokes and quads as outer shape are solved
 * directly; a surface as outer shape goes through SurfaceOuter, which searches the layers for
 * nearby edges and so needs firstLayer, secondLayer and searchLimit set beforehand. A result of 0
 * means info holds the ring and its two end points, -1 means no ring, and -2 means no edge was
 * found near enough to measure.
 */
#include "auditcore/drillmask/CalculatRingTool.h"

#include <cmath>
#include <limits>
#include <vector>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"

namespace {

// Distances closer than this count as equal. Comparisons of the form a - b < kTol therefore let a
// later candidate win a tie.
constexpr double kTol = 1e-8;
const double kInf = std::numeric_limits<double>::infinity();

// Unit vector of v; a vector shorter than the tolerance becomes (1, 0).
AcGeVector2d Unit(AcGeVector2d v) {
    const double len = v.length();
    if (len < kTol) return AcGeVector2d(1.0, 0.0);
    return v / len;
}

AcGePoint2d Closest(const AcGePoint2d& s, const AcGePoint2d& e, const AcGePoint2d& p) {
    return AcGeLineSeg2d(s, e).closestPointTo(p);
}

// These casts check nothing. The table in CalculateRing guarantees the type, so a routine must sit
// in the row and column that fit its casts.
ZrGeoCircle* AsCircle(ZrGeoShape* s) { return static_cast<ZrGeoCircle*>(s->GetGeoRef()); }
ZrGeoSeg* AsSeg(ZrGeoShape* s) { return static_cast<ZrGeoSeg*>(s->GetGeoRef()); }
ZrGeoQuad* AsQuad(ZrGeoShape* s) { return static_cast<ZrGeoQuad*>(s->GetGeoRef()); }
ZrGeoSurface* AsSurface(ZrGeoShape* s) { return static_cast<ZrGeoSurface*>(s->GetGeoRef()); }

// The vertices of a surface's first loop, in order.
std::vector<ZrGeoVertex*> OutlineVertices(ZrGeoSurface* surface) {
    std::vector<ZrGeoVertex*> out;
    // Only the outline is read, so cutouts of the surface do not take part. A missing surface or
    // loop gives an empty list.
    ZrGeoLoop* loop = surface ? surface->GetOutline() : nullptr;
    if (!loop) return out;
    list_head* head = loop->GetVertexHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoVertex::FromLink(p));
    return out;
}

bool InPolygon(const std::vector<AcGePoint2d>& polygon, AcGePoint2d p) {
    return !polygon.empty() && IsPointInPolygon(polygon.data(), polygon.size(), p);
}

// Nearest points between a surface edge curve and a straight piece; returns
// the distance with the point on the curve first.
double CurveToSeg(ZrGeoCurve* curve, const AcGeLineSeg2d& seg, AcGePoint2d& onCurve, AcGePoint2d& onSeg) {
    // Whatever is not an arc is read as a straight piece, so callers may pass only these two kinds
    // of curve.
    if (curve->GetGeoType() == GEO_ARC) {
        const AcGeCircArc2d arc = static_cast<ZrGeoArc*>(curve)->TransToAcGeArc2d();
        onCurve = arc.closestPointTo(seg, onSeg);
    } else {
        const ZrGeoSeg* s = static_cast<ZrGeoSeg*>(curve);
        const AcGeLineSeg2d line(s->GetStartPoint(), s->GetEndPoint());
        onCurve = line.closestPointTo(seg, onSeg);
    }
    return onCurve.distanceTo(onSeg);
}

}  // namespace

// ------------------------------------------------------------------ helpers

void CalculatRingTool::Vector2dToNormalize(AcGeVector2d& v) { v = Unit(v); }

// The direction needs no particular length and is taken by value, so the caller's vector stays as
// it was. With centre (1, 1), radius 2 and direction (0, 5) the point is (1, 3); a zero direction
// gives the point to the right of the centre.
void CalculatRingTool::GetPointInCircle(ZrGeoCircle* circle, AcGeVector2d direction, AcGePoint2d& out) {
    Vector2dToNormalize(direction);
    out = circle->GetCenterPoint() + direction * circle->GetRadius();
}

// Tries every side, the modulo closing the polygon from the last corner back to the first. The
// distance has no sign, so a point outside looks the same as one inside; callers test InPolygon
// first. Without corners the distance stays infinite.
int CalculatRingTool::GetPointToQuadMinDistance(ZrGeoQuad* quad, AcGePoint2d p, AcGePoint2d& nearest,
                                                double& distance) {
    distance = kInf;
    nearest = AcGePoint2d(0, 0);
    const std::vector<AcGePoint2d>& pts = quad->m_points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const AcGePoint2d q = Closest(pts[i], pts[(i + 1) % pts.size()], p);
        const double d = q.distanceTo(p);
        if (d - distance < kTol) {
            distance = d;
            nearest = q;
        }
    }
    return 0;
}

// ------------------------------------------------------------------ dispatch

int CalculatRingTool::CalculateRing(ZrEntity* outer, ZrEntity* inner, RingInfo& info) {
    if (!firstLayer || !secondLayer || !outer || !inner) return -1;
    firstLayer->NetExtract(kNetGap);
    secondLayer->NetExtract(kNetGap);
    // An entity that yields several shapes, or none, has no single outline to measure and is
    // refused. The shapes are read only after NetExtract has run on both layers.
    if (outer->GetDerivedShapes().size() != 1 || inner->GetDerivedShapes().size() != 1) return -1;
    return CalculateRing(outer->GetDerivedShapes()[0], inner->GetDerivedShapes()[0], info);
}

// Finds the candidate that leaves the most copper around the hole: rings of 0.10 and 0.15 give
// 0.15. A ring of zero does not count as found. On -2 the search stops at once, and info does not
// describe the candidate that caused it.
int CalculatRingTool::WidestRing(const std::vector<ZrGeoShape*>& candidates, ZrGeoShape* hole, RingInfo& info) {
    double widest = 0.0;
    bool found = false;
    for (ZrGeoShape* candidate : candidates) {
        // Measured in a copy, because a routine may overwrite ring and points before it returns
        // -1, which would spoil the best result so far.
        RingInfo measured = info;
        measured.outerShape = candidate;
        measured.innerShape = hole;
        const int code = CalculateRing(candidate, hole, measured);
        // Copper whose outline is nowhere within the limit leaves a ring of
        // at least the limit, wider than any measured one.
        if (code == -2) return -2;
        if (code == 0 && measured.ring - widest > kTol) {
            widest = measured.ring;
            info = measured;
            found = true;
        }
    }
    return found ? 0 : -1;
}

int CalculatRingTool::CalculateRing(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    if (!outer || !inner || !outer->GetGeoRef() || !inner->GetGeoRef()) return -1;
    const BoundBox o = outer->GetBoundBox();
    const BoundBox i = inner->GetBoundBox();
    // A cheap first refusal without tolerance. Nested boxes do not prove nested shapes, so the
    // routines still check for themselves.
    if (!(i.minx >= o.minx && i.maxx <= o.maxx && i.miny >= o.miny && i.maxy <= o.maxy)) return -1;
    using Fn = int (CalculatRingTool::*)(ZrGeoShape*, ZrGeoShape*, RingInfo&);
    // Rows are the outer type and columns the inner, in the order that row() returns. An outer
    // stroke with an inner quad is table[1][2], CalculateRingBySegToQuad. A new type needs a row,
    // a column and a case in row().
    static const Fn table[4][4] = {
        {&CalculatRingTool::CalculateRingByCircleToCircle, &CalculatRingTool::CalculateRingByCircleToSeg,
         &CalculatRingTool::CalculateRingByCircleToQuad, &CalculatRingTool::CalculateRingByCircleToSurface},
        {&CalculatRingTool::CalculateRingBySegToCircle, &CalculatRingTool::CalculateRingBySegToSeg,
         &CalculatRingTool::CalculateRingBySegToQuad, &CalculatRingTool::CalculateRingBySegToSurface},
        {&CalculatRingTool::CalculateRingByQuadToCircle, &CalculatRingTool::CalculateRingByQuadToSeg,
         &CalculatRingTool::CalculateRingByQuadToQuad, &CalculatRingTool::CalculateRingByQuadToSurface},
        {&CalculatRingTool::CalculateRingBySurfaceToCircle, &CalculatRingTool::CalculateRingBySurfaceToSeg,
         &CalculatRingTool::CalculateRingBySurfaceToQuad, &CalculatRingTool::CalculateRingBySurfaceToSurface},
    };
    auto row = [](GeoType t) {
        switch (t) {
            case GEO_CIRCLE: return 0;
            case GEO_SEG: return 1;
            case GEO_QUAD: return 2;
            case GEO_SURFACE: return 3;
            default: return -1;
        }
    };
    const int a = row(outer->GetGeoRef()->GetGeoType());
    const int b = row(inner->GetGeoRef()->GetGeoType());
    if (a < 0 || b < 0) return -1;
    return (this->*table[a][b])(outer, inner, info);
}

// ------------------------------------------------------------------ circle outer

int CalculatRingTool::CalculateRingByCircleToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoCircle* co = AsCircle(outer);
    ZrGeoCircle* ci = AsCircle(inner);
    const AcGePoint2d cO = co->GetCenterPoint(), cI = ci->GetCenterPoint();
    const double rO = co->GetRadius(), rI = ci->GetRadius();
    const double d = cI.distanceTo(cO);
    // Concentric circles have the same ring all round and no direction between the centres, so the
    // points are placed to the right. The box test has already ensured that the inner radius is
    // not the larger one.
    if (d < kTol) {
        info.ring = rO - rI;
        info.fst = cO + AcGeVector2d(rO, 0);
        info.snd = cI + AcGeVector2d(rI, 0);
        return 0;
    }
    // The ring is narrowest on the side towards which the inner circle is shifted. Radii 1.0 and
    // 0.3 with centres 0.2 apart leave 1.0 - 0.2 - 0.3 = 0.5.
    const double ring = rO - d - rI;
    if (ring < kTol) return -1;
    const AcGeVector2d u = Unit(cI - cO);
    info.ring = ring;
    // Here fst lies on the outer shape and snd on the inner; CalculateRingByCircleToSeg stores
    // them the other way round.
    info.fst = cO + u * rO;
    info.snd = cI + u * rI;
    return 0;
}

int CalculatRingTool::CalculateRingByCircleToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoCircle* c = AsCircle(outer);
    ZrGeoSeg* s = AsSeg(inner);
    const AcGePoint2d cc = c->GetCenterPoint();
    const double r = c->GetRadius(), w = s->GetHalfWidth();
    // The point of a round-ended stroke farthest from the centre lies at one of its ends, so two
    // checks are enough. With radius 1.0, half width 0.1 and ends 0.3 and 0.5 from the centre, the
    // rings are 0.6 and 0.4, and the end point decides.
    const double rs = r - s->GetStartPoint().distanceTo(cc) - w;
    const double re = r - s->GetEndPoint().distanceTo(cc) - w;
    if (rs < kTol || re < kTol) return -1;
    const bool useStart = rs - re < kTol;
    const AcGePoint2d p = useStart ? s->GetStartPoint() : s->GetEndPoint();
    const AcGeVector2d u = Unit(p - cc);
    info.ring = useStart ? rs : re;
    info.fst = p + u * w;
    info.snd = cc + u * r;
    return 0;
}

int CalculatRingTool::CalculateRingByCircleToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoCircle* c = AsCircle(outer);
    ZrGeoQuad* q = AsQuad(inner);
    const AcGePoint2d cc = c->GetCenterPoint();
    if (q->m_points.empty()) return -1;
    // The farthest point of a polygon is a corner, so the sides need no check. Starting at -1 lets
    // the first corner be taken even if it lies on the centre.
    double far = -1.0;
    AcGePoint2d corner;
    for (const AcGePoint2d& v : q->m_points) {
        const double d = v.distanceTo(cc);
        if (far - d < kTol) {
            far = d;
            corner = v;
        }
    }
    const double ring = c->GetRadius() - far;
    if (ring < kTol) return -1;
    info.ring = ring;
    info.fst = corner;
    info.snd = cc + Unit(corner - cc) * c->GetRadius();
    return 0;
}

int CalculatRingTool::CalculateRingByCircleToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoCircle* c = AsCircle(outer);
    const AcGePoint2d cc = c->GetCenterPoint();
    const double r = c->GetRadius();
    double dmax = 0.0;
    AcGePoint2d far(0, 0);
    for (ZrGeoVertex* v : OutlineVertices(AsSurface(inner))) {
        // Stays false when an arc did not set a new maximum, and the vertex itself is then tested
        // below. This also serves arcs around the circle's own centre, where every point is
        // equally far.
        bool settled = false;
        ZrGeoCurve* curve = v->IsArc() ? v->TransToCurve() : nullptr;
        if (curve && curve->GetGeoType() == GEO_ARC) {
            ZrGeoArc* arc = static_cast<ZrGeoArc*>(curve);
            const AcGePoint2d h = arc->GetCenterPoint();
            if (h != cc) {
                const double A = (arc->GetStartPoint() - h).angle();
                const double B = (arc->GetEndPoint() - h).angle();
                // The point of a full circle farthest from cc lies beyond the arc's centre h, in
                // the direction from cc to h. C is that direction, to be compared with the start
                // and end angles A and B.
                const double C = Unit(h - cc).angle();
                // Tells whether C lies in the counterclockwise sweep from A to B; when B is not
                // above A the sweep passes through zero, so either side will do. For A = 350 and B
                // = 20 degrees, both 355 and 10 are inside.
                const bool inSweep = B > A ? (A < C && C < B) : (C > A || C < B);
                const double R = arc->GetRadius();
                AcGePoint2d point;
                double D;
                // A clockwise arc covers the other part of the circle, so it reaches the far point
                // just when C is outside the sweep. From 0 to 90 degrees with C at 45, the
                // counterclockwise arc reaches it and the clockwise one does not.
                if (inSweep == arc->IsCCW()) {
                    point = h + Unit(h - cc) * R;
                    D = cc.distanceTo(h) + R;
                } else {
                    // The distance from cc falls steadily on both sides of the far point, so an
                    // arc that misses it is farthest at one of its ends.
                    const double ds = arc->GetStartPoint().distanceTo(cc);
                    const double de = arc->GetEndPoint().distanceTo(cc);
                    if (ds - de > kTol) {
                        point = arc->GetStartPoint();
                        D = ds;
                    } else {
                        point = arc->GetEndPoint();
                        D = de;
                    }
                }
                if (r - D < kTol) return -1;
                if (dmax - D < kTol) {
                    dmax = D;
                    far = point;
                    settled = true;
                }
            }
        }
        if (!settled) {
            // A straight edge is farthest at one of its ends, and each end is the position of some
            // vertex, so testing the vertices covers the edges.
            const double D = cc.distanceTo(v->GetPosition());
            if (r - D < kTol) return -1;
            if (dmax - D < kTol) {
                dmax = D;
                far = v->GetPosition();
            }
        }
    }
    info.ring = r - dmax;
    info.fst = far;
    info.snd = cc + Unit(far - cc) * r;
    return 0;
}

// ------------------------------------------------------------------ segment outer

int CalculatRingTool::CalculateRingBySegToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoSeg* s = AsSeg(outer);
    ZrGeoCircle* c = AsCircle(inner);
    const AcGePoint2d cc = c->GetCenterPoint();
    // The closest point is kept within the stroke's ends, so the round caps are measured correctly
    // too. A half width of 0.5, an offset of 0.1 and a radius of 0.25 leave a ring of 0.15.
    const AcGePoint2d p = Closest(s->GetStartPoint(), s->GetEndPoint(), cc);
    const double ring = s->GetHalfWidth() - cc.distanceTo(p) - c->GetRadius();
    if (ring < kTol) return -1;
    // A centre on the stroke's centre line gives no direction to the edge, so the stroke's
    // perpendicular is used.
    const AcGeVector2d u = cc.distanceTo(p) < kTol ? Unit((s->GetEndPoint() - s->GetStartPoint()).perpVector())
                                                   : Unit(cc - p);
    info.ring = ring;
    info.fst = cc + u * c->GetRadius();
    info.snd = p + u * s->GetHalfWidth();
    return 0;
}

int CalculatRingTool::CalculateRingBySegToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoSeg* so = AsSeg(outer);
    ZrGeoSeg* si = AsSeg(inner);
    const AcGePoint2d s = so->GetStartPoint(), e = so->GetEndPoint();
    const AcGePoint2d qs = Closest(s, e, si->GetStartPoint());
    const AcGePoint2d qe = Closest(s, e, si->GetEndPoint());
    const double ds = si->GetStartPoint().distanceTo(qs);
    const double de = si->GetEndPoint().distanceTo(qe);
    // Distance to the outer centre line is greatest at one end of the inner stroke, so the farther
    // end decides. With half widths 0.5 and 0.1 and ends 0.1 and 0.2 off the line, the ring is 0.5
    // - 0.2 - 0.1 = 0.2.
    const bool useEnd = std::fabs(ds - de) < kTol || de > ds;
    const AcGePoint2d end = useEnd ? si->GetEndPoint() : si->GetStartPoint();
    const AcGePoint2d q = useEnd ? qe : qs;
    const double dmax = useEnd ? de : ds;
    const double ring = so->GetHalfWidth() - dmax - si->GetHalfWidth();
    // Unlike the other stroke routines this one accepts a ring of zero, so two identical strokes
    // succeed with ring 0. WidestRing still passes over such a result.
    if (ring < -kTol) return -1;
    const AcGeVector2d u = end.distanceTo(q) < kTol ? Unit((e - s).perpVector()) : Unit(end - q);
    info.ring = ring;
    info.fst = end + u * si->GetHalfWidth();
    info.snd = q + u * so->GetHalfWidth();
    return 0;
}

int CalculatRingTool::CalculateRingBySegToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoSeg* s = AsSeg(outer);
    ZrGeoQuad* q = AsQuad(inner);
    const double w = s->GetHalfWidth();
    info.ring = kInf;
    info.fst = info.snd = AcGePoint2d(0, 0);
    // Only corners are tested, since no point on a side is farther from the centre line than the
    // farther of its two corners. One corner on or beyond the outline ends the search with -1.
    for (const AcGePoint2d& v : q->m_points) {
        const AcGePoint2d p = Closest(s->GetStartPoint(), s->GetEndPoint(), v);
        const double h = w - v.distanceTo(p);
        if (h < kTol) return -1;
        if (h - info.ring < kTol) {
            info.ring = h;
            info.fst = v;
            info.snd = p + Unit(v - p) * w;
        }
    }
    return 0;
}

int CalculatRingTool::CalculateRingBySegToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoSeg* seg = AsSeg(outer);
    const AcGePoint2d s = seg->GetStartPoint(), e = seg->GetEndPoint();
    const double w = seg->GetHalfWidth();
    const AcGeVector2d t = Unit(e - s);
    const AcGeVector2d n = Unit((e - s).perpVector());
    // The outer outline is built as two sides and two half-circle caps, needed because an inner
    // arc can bulge past its own end points. Straight edges need only their vertices and use the
    // centre line instead.
    const AcGeLineSeg2d side1(s + n * w, e + n * w);
    const AcGeLineSeg2d side2(s - n * w, e - n * w);
    // With no width the three points of a cap coincide and define no circle, so the caps are left
    // out.
    const bool caps = w >= kTol;
    const AcGeCircArc2d capE = caps ? AcGeCircArc2d(e + n * w, e + t * w, e - n * w) : AcGeCircArc2d();
    const AcGeCircArc2d capS = caps ? AcGeCircArc2d(s - n * w, s - t * w, s + n * w) : AcGeCircArc2d();
    double best = kInf;
    info.fst = info.snd = AcGePoint2d(0, 0);
    for (ZrGeoVertex* v : OutlineVertices(AsSurface(inner))) {
        ZrGeoCurve* curve = v->IsArc() ? v->TransToCurve() : nullptr;
        if (curve && curve->GetGeoType() == GEO_ARC) {
            const AcGeCircArc2d arc = static_cast<ZrGeoArc*>(curve)->TransToAcGeArc2d();
            // Keeps the smallest gap between the arc and one piece of the outline. Returns false
            // on contact, which means the arc touches or crosses the outline and there is no ring.
            auto consider = [&](AcGePoint2d onArc, AcGePoint2d onOutline) -> bool {
                const double d = onArc.distanceTo(onOutline);
                if (d < kTol) return false;
                if (d - best < kTol) {
                    best = d;
                    info.fst = onArc;
                    info.snd = onOutline;
                }
                return true;
            };
            AcGePoint2d other;
            AcGePoint2d on = arc.closestPointTo(side1, other);
            if (!consider(on, other)) return -1;
            if (caps) {
                on = arc.closestPointTo(capE, other);
                if (!consider(on, other)) return -1;
            }
            on = arc.closestPointTo(side2, other);
            if (!consider(on, other)) return -1;
            if (caps) {
                on = arc.closestPointTo(capS, other);
                if (!consider(on, other)) return -1;
            }
            continue;
        }
        const AcGePoint2d p = v->GetPosition();
        const AcGePoint2d q = Closest(s, e, p);
        const double L = p.distanceTo(q);
        if (w - L < kTol) return -1;
        // A vertex 0.2 from the centre line of a stroke with half width 0.5 leaves 0.3.
        if (w - L - best < kTol) {
            best = w - L;
            info.fst = p;
            info.snd = q + Unit(p - q) * w;
        }
    }
    info.ring = best;
    return 0;
}

// ------------------------------------------------------------------ quad outer

int CalculatRingTool::CalculateRingByQuadToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoQuad* q = AsQuad(outer);
    ZrGeoCircle* c = AsCircle(inner);
    // A centre outside the polygon but inside its box is no ring, however far
    // it lies from the edges.
    if (!InPolygon(q->m_points, c->GetCenterPoint())) return -1;
    AcGePoint2d nearest;
    double dmin;
    GetPointToQuadMinDistance(q, c->GetCenterPoint(), nearest, dmin);
    // A circle of radius 0.3 in the middle of a 2 by 1 rectangle is 0.5 from the nearest side, so
    // the ring is 0.2.
    const double ring = dmin - c->GetRadius();
    if (ring < kTol) return -1;
    info.ring = ring;
    GetPointInCircle(c, nearest - c->GetCenterPoint(), info.fst);
    info.snd = nearest;
    return 0;
}

int CalculatRingTool::CalculateRingByQuadToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoQuad* q = AsQuad(outer);
    ZrGeoSeg* s = AsSeg(inner);
    const double w = s->GetHalfWidth();
    // Both ends must be inside before their distances mean anything. In a convex polygon the
    // distance to the sides is smallest at one end of the stroke, so the middle needs no check.
    if (!InPolygon(q->m_points, s->GetStartPoint()) || !InPolygon(q->m_points, s->GetEndPoint())) return -1;
    AcGePoint2d ns, ne;
    double ds, de;
    GetPointToQuadMinDistance(q, s->GetStartPoint(), ns, ds);
    GetPointToQuadMinDistance(q, s->GetEndPoint(), ne, de);
    if (ds - w < kTol || de - w < kTol) return -1;
    const bool useStart = ds - de < kTol;
    const AcGePoint2d end = useStart ? s->GetStartPoint() : s->GetEndPoint();
    const AcGePoint2d n = useStart ? ns : ne;
    info.ring = (useStart ? ds : de) - w;
    info.fst = end + Unit(n - end) * w;
    info.snd = n;
    return 0;
}

int CalculatRingTool::CalculateRingByQuadToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoQuad* qo = AsQuad(outer);
    ZrGeoQuad* qi = AsQuad(inner);
    if (qo->m_points.empty() || qi->m_points.empty()) return -1;
    info.ring = kInf;
    info.fst = info.snd = AcGePoint2d(0, 0);
    for (const AcGePoint2d& v : qi->m_points) {
        // Checked for every corner, since the distance alone cannot tell a corner outside the
        // outer polygon from one inside.
        if (!InPolygon(qo->m_points, v)) return -1;
        AcGePoint2d nearest;
        double d;
        GetPointToQuadMinDistance(qo, v, nearest, d);
        if (d < kTol) return -1;
        if (d - info.ring < kTol) {
            info.ring = d;
            info.fst = v;
            info.snd = nearest;
        }
    }
    return 0;
}

int CalculatRingTool::CalculateRingByQuadToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    ZrGeoQuad* q = AsQuad(outer);
    const std::vector<AcGePoint2d>& pts = q->m_points;
    const std::vector<ZrGeoVertex*> vertices = OutlineVertices(AsSurface(inner));
    info.ring = kInf;
    info.fst = info.snd = AcGePoint2d(0, 0);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Every side of the quad is measured against every edge of the inner outline, so 4 sides
        // and 6 edges take 24 distances. Contact in any pair means no ring.
        const AcGeLineSeg2d edge(pts[i], pts[(i + 1) % pts.size()]);
        for (ZrGeoVertex* v : vertices) {
            ZrGeoCurve* curve = v->TransToCurve();
            if (!curve) continue;
            AcGePoint2d onCurve, onEdge;
            const double d = CurveToSeg(curve, edge, onCurve, onEdge);
            if (d < kTol) return -1;
            if (d - info.ring < kTol) {
                info.ring = d;
                info.fst = onCurve;
                info.snd = onEdge;
            }
        }
    }
    return 0;
}

// ------------------------------------------------------------------ surface outer

void CalcSurfaceRingVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (m_touch || !MarkSearched(shape)) return;
    ZrGeo* geo = shape->GetGeoRef();
    // The search also delivers neighbouring copper. Only edges of the wanted surface count, or a
    // nearby track would appear as the ring's limit.
    if (!geo || geo->GetGeoType() != GEO_VERTEX || shape->GetParentGeoShape() != m_parent) return;
    BoundBox box = shape->GetBoundBox();
    box.Extend(m_limit);
    if (!box.IsOverLap(m_probe->GetBoundBox())) return;
    AcGePoint2d onProbe, onEdge;
    const double d = m_probe->DistanceTo(geo, onProbe, onEdge);
    if (d < kTol) {
        m_touch = true;
    } else if (d - m_info->ring < kTol) {
        m_info->ring = d;
        m_info->fst = onProbe;
        m_info->snd = onEdge;
    }
}

int CalculatRingTool::SurfaceOuter(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    if (!firstLayer || !secondLayer) return -1;
    ZrGeoSurface* surface = AsSurface(outer);
    AcGePoint2d any;
    // One point shows on which side of the outline the inner shape lies; a shape that crosses an
    // edge found by the searches below is refused there.
    if (!inner->GetGeoRef()->GetAnyPoint(any) || !surface->IsPointIn(any)) return -1;
    info.ring = kInf;
    auto search = [&](ZrLayerref* layer, ZrGeo* probe, ZrGeoShape* parent) -> bool {
        BoundBox box = probe->GetBoundBox();
        // Edges beyond the grown box are not looked for. This limits the work, and it is why a
        // wide ring ends as -2 and not as a number.
        box.Extend(searchLimit);
        CalcSurfaceRingVisitor visitor(searchLimit, probe, parent, &info);
        layer->GeoSearchDiy(box, visitor);
        return !visitor.IsTouch();
    };
    ZrGeo* geo = inner->GetGeoRef();
    switch (geo->GetGeoType()) {
        case GEO_CIRCLE:
        case GEO_SEG:
            if (!search(firstLayer, geo, outer)) return -1;
            break;
        case GEO_QUAD: {
            const std::vector<AcGePoint2d>& pts = static_cast<ZrGeoQuad*>(geo)->m_points;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                // Each side of the quad is probed as a stroke without width. The result is kept in
                // ok so that the probe is released before a possible return.
                ZrGeoSeg* probe = new ZrGeoSeg(pts[i], pts[(i + 1) % pts.size()], 0.0);
                const bool ok = search(firstLayer, probe, outer);
                probe->Release();
                if (!ok) return -1;
            }
            break;
        }
        case GEO_SURFACE:
            // For two surfaces the roles are swapped: edges of the outer outline are the probes,
            // and the edges of the inner surface are looked up on secondLayer. So fst lies on the
            // outer shape here and on the inner shape in the other cases.
            for (ZrGeoVertex* v : OutlineVertices(surface)) {
                ZrGeoCurve* curve = v->TransToCurve();
                if (!curve) continue;
                if (!search(secondLayer, curve, inner)) return -1;
            }
            break;
        default:
            return -1;
    }
    // An infinite ring means that no edge came near enough. With searchLimit 0.127 an edge 0.1
    // away gives 0 and ring 0.1, while one 0.5 away gives -2.
    return info.ring < kInf ? 0 : -2;
}

// This and the next three fill the table's last row with the signature it needs; SurfaceOuter
// tells the inner types apart itself.
int CalculatRingTool::CalculateRingBySurfaceToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    return SurfaceOuter(outer, inner, info);
}
int CalculatRingTool::CalculateRingBySurfaceToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    return SurfaceOuter(outer, inner, info);
}
int CalculatRingTool::CalculateRingBySurfaceToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    return SurfaceOuter(outer, inner, info);
}
int CalculatRingTool::CalculateRingBySurfaceToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info) {
    return SurfaceOuter(outer, inner, info);
}
