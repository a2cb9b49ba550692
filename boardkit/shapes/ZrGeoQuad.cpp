/*
 * Measures and converts a filled four-corner shape. Methods that need the whole outline first
 * check IsComplete and give an empty result otherwise, then walk the edges from corner i to (i +
 * 1) % 4, so the last edge closes the ring from corner 3 to corner 0. Distances to a point treat
 * the inside as covered, while distances to a curve are taken from the outline alone.
 */
#include "boardkit/shapes/ZrGeoQuad.h"

#include <cmath>
#include <limits>

#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrCurve2d.h"

ZrGeoQuad* ZrGeoQuad::Create() {
    return new ZrGeoQuad();
}

bool ZrGeoQuad::IsPointInside(const AcGePoint2d& p) const {
    return IsComplete() && IsPointInPolygon(m_points.data(), 4, p);
}

BoundBox ZrGeoQuad::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    // The empty box is returned without being stored, so corners appended later still count.
    if (!IsComplete()) return BoundBox();
    BoundBox box;
    for (int i = 0; i < 4; ++i) box.Combine(m_points[i].x, m_points[i].y);
    return StoreBox(box);
}

double ZrGeoQuad::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    if (!IsComplete()) return std::numeric_limits<double>::infinity();
    if (IsPointInside(p)) {
        nearest = p;
        return 0.0;
    }
    const AcGePoint2d* c = m_points.data();
    // With all four corners in one place the edges have no direction, so the point distance is
    // taken directly.
    if (c[1] == c[0] && c[2] == c[0] && c[3] == c[0]) {
        nearest = c[0];
        return c[0].distanceTo(p);
    }
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    double best = std::numeric_limits<double>::infinity();
    // For the square (0,0) to (2,2) and p = (5,1), the edge x = 2 wins with nearest (2,1) and
    // distance 3.
    for (int i = 0; i < 4; ++i) {
        const AcGePoint2d q = AcGeLineSeg2d(c[i], c[(i + 1) % 4]).closestPointTo(p, tol);
        const double d = q.distanceTo(p);
        if (d < best) {
            best = d;
            nearest = q;
            if (d < tol.EqualPoint()) return 0.0;
        }
    }
    return best;
}

ZrGeoSurface* ZrGeoQuad::TransToSurface() {
    if (!IsComplete()) return nullptr;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (int i = 0; i < 4; ++i) loop->AppendVertex(m_points[i]);
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

bool ZrGeoQuad::GetAnyPoint(AcGePoint2d& p) {
    if (m_points.empty()) return false;
    p = m_points[0];
    return true;
}

// Tries containment both ways before the edges: a quad wholly inside the surface, or a surface
// wholly inside the quad, may have no edges that meet.
bool ZrGeoQuad::ConnectWithSurface(ZrGeoSurface* surface) {
    if (!IsComplete() || surface->GetLoopCount() == 0) return false;
    if (surface->IsPointIn(m_points[0])) return true;
    AcGePoint2d any;
    if (surface->GetAnyPoint(any) && IsPointInside(any)) return true;
    for (int i = 0; i < 4; ++i) {
        ZrGeoSeg edge(m_points[i], m_points[(i + 1) % 4]);
        if (edge.ConnectWithSurface(surface)) return true;
    }
    return false;
}

double ZrGeoQuad::GetGirth() {
    if (!IsComplete()) return 0.0;
    double girth = 0.0;
    for (int i = 0; i < 4; ++i) girth += m_points[i].distanceTo(m_points[(i + 1) % 4]);
    return girth;
}

double ZrGeoQuad::DistanceToCrv2d(ZrCurve2d* curve, AcGePoint2d& onQuad, AcGePoint2d& onCurve) {
    double best = std::numeric_limits<double>::infinity();
    if (!IsComplete()) return best;
    const ZrTolerance& tol = ZrGeoLib::g_tol;
    AcGePoint2d c, e;
    for (int i = 0; i < 4; ++i) {
        const AcGeLineSeg2d edge(m_points[i], m_points[(i + 1) % 4]);
        // The curve's point comes back first and the edge's second, hence the swapped assignment
        // below.
        const double d = curve->distanceToSeg(edge, c, e, tol);
        if (d < best) {
            best = d;
            onQuad = e;
            onCurve = c;
            if (d < tol.EqualPoint()) return 0.0;
        }
    }
    return best;
}
