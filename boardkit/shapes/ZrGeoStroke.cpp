// Stroked segments and arcs: boxes, point distances, girths, outlines and
// contact with surfaces. Their shape-to-shape distances are in
// ZrGeoDistance.cpp.
#include <cmath>
#include <vector>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

// A stroke touches a surface when an end point lies inside it or its area
// reaches one of the surface's edges. A stroke wholly inside a hole, or
// wholly outside, without touching an edge is not connected.
bool StrokeConnectsSurface(ZrGeo* stroke, const AcGePoint2d& start, const AcGePoint2d& end, ZrGeoSurface* surface) {
    if (surface == nullptr || surface->GetLoopCount() == 0) return false;
    if (surface->IsPointIn(start) || surface->IsPointIn(end)) return true;
    // Neither end is inside, so only a touched edge can connect the two. The wrappers stay owned
    // by the surface and are not released here.
    std::vector<ZrGeoShape*> edges;
    surface->CallSubShapes(edges);
    const BoundBox box = stroke->GetBoundBox();
    AcGePoint2d p1, p2;
    for (ZrGeoShape* edge : edges) {
        // The stroke's box includes its half width, so an edge whose box misses it can skip the
        // exact distance.
        if (!edge->GetBoundBox().IsOverLap(box)) continue;
        if (stroke->DistanceTo(edge->GetGeoRef(), p1, p2) < 1e-8) return true;
    }
    return false;
}

// 0 inside the stroke around q (nearest point left alone when asked), else
// the gap from the stroke's edge.
double StrokeGap(const AcGePoint2d& q, const AcGePoint2d& p, double h, AcGePoint2d& nearest) {
    // With q at (0, 0), p at (0, 3) and h 1 the nearest point is (0, 1) and the gap 2.
    const double d = q.distanceTo(p);
    if (d < h) return 0.0;
    nearest = q + (p - q).normal() * h;
    return d - h;
}

}  // namespace

// ---- ZrGeoSeg ----

ZrGeoSeg* ZrGeoSeg::Create() {
    return new ZrGeoSeg();
}

void ZrGeoSeg::Offset(double dx, double dy) {
    const AcGeVector2d v(dx, dy);
    m_start += v;
    m_end += v;
    // The cached box still describes the old place, so the next GetBoundBox has to work it out
    // again.
    m_bDirty = true;
}

BoundBox ZrGeoSeg::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    const double h = m_halfWidth;
    // The round caps reach exactly the half width past the ends: (0, 0) to (10, 5) with half width
    // 1 gives x from -1 to 11 and y from -1 to 6.
    return StoreBox(BoundBox(std::fmin(m_start.x, m_end.x) - h, std::fmax(m_start.x, m_end.x) + h,
                             std::fmin(m_start.y, m_end.y) - h, std::fmax(m_start.y, m_end.y) + h));
}

double ZrGeoSeg::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    const AcGePoint2d q = TransToZrData().closestPointTo(p, ZrGeoLib::g_tol);
    return StrokeGap(q, p, m_halfWidth, nearest);
}

ZrGeoSurface* ZrGeoSeg::TransToSurface() {
    const double h = m_halfWidth;
    // A line without width has no area to outline, so callers must be ready for null.
    if (h == 0.0) return nullptr;
    const AcGeVector2d d = (m_end - m_start).normal();
    // The left normal, as long as the half width. For (0, 0) to (10, 0) with half width 1 the loop
    // runs clockwise: (0, -1), round the start to (0, 1), along to (10, 1), round the end to (10,
    // -1), and closes back to (0, -1).
    const AcGeVector2d n = AcGeVector2d(-d.y, d.x) * h;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(m_start - n);
    loop->AppendArcVertex(m_start + n, m_start, false);  // start cap
    loop->AppendVertex(m_end + n);
    loop->AppendArcVertex(m_end - n, m_end, false);  // end cap
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

bool ZrGeoSeg::GetAnyPoint(AcGePoint2d& p) {
    p = m_start;
    return true;
}

bool ZrGeoSeg::ConnectWithSurface(ZrGeoSurface* surface) {
    return StrokeConnectsSurface(this, m_start, m_end, surface);
}

double ZrGeoSeg::GetGirth() {
    // Two half-circle caps make one full circle, and the two sides add twice the length.
    return ZrMath::kTwoPi * m_halfWidth + 2.0 * GetLength();
}

// ---- ZrGeoArc ----

ZrGeoArc* ZrGeoArc::Create() {
    return new ZrGeoArc();
}

BoundBox ZrGeoArc::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    const double r = GetRadius();
    const double h = m_halfWidth;
    const AcGePoint2d& c = m_centre;
    if (m_circle) return StoreBox(BoundBox(c.x - (r + h), c.x + (r + h), c.y - (r + h), c.y + (r + h)));
    BoundBox box;
    // An arc can bulge past both its ends only where it crosses an axis direction. From 45 to 135
    // degrees at radius 10 the ends reach y 7.07, but the axis point (0, 10) raises the top to 10
    // before the half width is added.
    const AcGePoint2d axis[4] = {{c.x, c.y + r}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x - r, c.y}};
    AcGePoint2d unused;
    const double s = GetStartAng();
    const double e = GetEndAng();
    for (const AcGePoint2d& a : axis) {
        if (DistanceToPoint(a, r, s, e, unused) < 1e-8) box.Combine(a.x, a.y);
    }
    box.Combine(m_start.x, m_start.y);
    box.Combine(m_end.x, m_end.y);
    box.Extend(h);
    return StoreBox(box);
}

double ZrGeoArc::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    return DistanceToPoint(p, GetRadius(), GetStartAng(), GetEndAng(), nearest);
}

// Takes the radius and angles as arguments so that GetBoundBox can test four points without
// working them out each time. They must be this arc's own values.
double ZrGeoArc::DistanceToPoint(AcGePoint2d p, double r, double s, double e, AcGePoint2d& nearest) const {
    AcGeVector2d v = p - m_centre;
    // A point practically at the centre has no usable direction, so straight up stands in for it.
    if (v.length() <= 0.000254) v.set(0, 1);
    AcGePoint2d q;
    if (m_circle && std::fabs(s - e) < 1e-8) {
        q = m_centre + v.normal() * r;
    } else {
        const double a = v.angle();
        // A clockwise arc covers the same angles as the counter-clockwise one from its end to its
        // start, hence the swap. When low exceeds high the range runs through angle 0: from 350 to
        // 10 degrees, 5 is inside and 180 is not.
        const double low = m_ccw ? s : e;
        const double high = m_ccw ? e : s;
        if ((low < high && low < a && a < high) || (high < low && (a < high || a > low))) {
            q = m_centre + v.normal() * r;
        } else {
            q = p.distanceTo(m_start) < p.distanceTo(m_end) ? m_start : m_end;
        }
    }
    const double d = q.distanceTo(p);
    if (d < m_halfWidth) {
        // Inside the stroke the nearest point is the one on the centre line, not p itself.
        nearest = q;
        return 0.0;
    }
    nearest = q + (p - q).normal() * m_halfWidth;
    return d - m_halfWidth;
}

ZrGeoSurface* ZrGeoArc::TransToSurface() {
    const double h = m_halfWidth;
    if (h == 0.0) return nullptr;
    const double r = GetRadius();
    const AcGePoint2d& c = m_centre;
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    if (m_circle) {
        // Two opposite vertices split each full circle into two half turns. The hole runs the
        // other way round from the outline.
        const AcGeVector2d u = (m_start - c).normal();
        ZrGeoLoop* outer = ZrGeoLoop::Create();
        outer->AppendArcVertex(c + u * (r + h), c, true);
        outer->AppendArcVertex(c - u * (r + h), c, true);
        surface->AppendLoop(outer);
        // Radius 5 with half width 2 gives a ring between 7 and 3; when the half width reaches the
        // radius the middle is filled and no hole is made.
        if (r > h) {
            ZrGeoLoop* hole = ZrGeoLoop::Create();
            hole->AppendArcVertex(c + u * (r - h), c, false);
            hole->AppendArcVertex(c - u * (r - h), c, false);
            surface->AppendLoop(hole);
        }
        return surface;
    }
    // Radial offsets at each end, from the centre line to the outer edge; subtracting them gives
    // the inner edge.
    const AcGeVector2d us = (m_start - c).normal() * h;
    const AcGeVector2d ue = (m_end - c).normal() * h;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendArcVertex(m_start - us, c, !m_ccw);       // inner edge, back from the end cap
    loop->AppendArcVertex(m_start + us, m_start, m_ccw);  // start cap
    loop->AppendArcVertex(m_end + ue, c, m_ccw);          // outer edge
    loop->AppendArcVertex(m_end - ue, m_end, m_ccw);      // end cap
    surface->AppendLoop(loop);
    return surface;
}

bool ZrGeoArc::GetAnyPoint(AcGePoint2d& p) {
    p = m_start;
    return true;
}

bool ZrGeoArc::ConnectWithSurface(ZrGeoSurface* surface) {
    return StrokeConnectsSurface(this, m_start, m_end, surface);
}

double ZrGeoArc::GetGirth() {
    const double b = GetThetaAng() * GetRadius();
    const bool bare = m_halfWidth < 1e-8;
    // The outer and inner edges of a ring, 2pi(r + h) and 2pi(r - h), add up to twice the centre
    // line; a bare line counts once.
    if (m_circle) return bare ? b : 2.0 * b;
    return bare ? b : ZrMath::kTwoPi * m_halfWidth + 2.0 * b;
}
