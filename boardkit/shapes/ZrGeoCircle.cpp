/*
 * Turns a centre and a radius into a box, point distances, a circumference and a two-arc surface.
 * The box is stored on first request and returned from there afterwards.
 */
#include "boardkit/shapes/ZrGeoCircle.h"

#include <cmath>

#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

ZrGeoCircle* ZrGeoCircle::Create() {
    return new ZrGeoCircle();
}

BoundBox ZrGeoCircle::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    const double r = m_radius;
    return StoreBox(BoundBox(m_center.x - r, m_center.x + r, m_center.y - r, m_center.y + r));
}

// A point inside the disc is its own nearest point at distance 0. Outside, the nearest point is on
// the rim: with centre (0,0), radius 2 and p (5,0), nearest is (2,0) and the result 3.
double ZrGeoCircle::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    const double d = m_center.distanceTo(p);
    if (d < m_radius) {
        nearest = p;
        return 0.0;
    }
    nearest = m_center + (p - m_center).normal() * m_radius;
    return d - m_radius;
}

// Each vertex stands for the edge arriving at it, so the first arc runs counter-clockwise from
// bottom to top and the second back down the left side. Two vertices give each half distinct end
// points.
ZrGeoSurface* ZrGeoCircle::TransToSurface() {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendArcVertex(AcGePoint2d(m_center.x, m_center.y + m_radius), m_center, true);
    loop->AppendArcVertex(AcGePoint2d(m_center.x, m_center.y - m_radius), m_center, true);
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

bool ZrGeoCircle::GetAnyPoint(AcGePoint2d& p) {
    p = m_center;
    return true;
}

// The comparison is strict, so a disc that exactly touches the surface does not count as
// connected.
bool ZrGeoCircle::ConnectWithSurface(ZrGeoSurface* surface) {
    AcGePoint2d unused;
    return surface->DistanceToPoint(m_center, unused) - m_radius < 0.0;
}

double ZrGeoCircle::GetGirth() {
    return 2.0 * M_PI * m_radius;
}
