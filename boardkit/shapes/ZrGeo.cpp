/*
 * Supplies the box, touch and drawing defaults shared by the geometry kinds, and the layer item
 * that owns one geometry object and forwards box and clearance queries to it.
 */
#include "boardkit/shapes/ZrGeo.h"

#include "boardkit/model/ZrContext.h"

#include <cmath>
#include <type_traits>

// A virtual method or members of mixed access would break this layout.
static_assert(std::is_standard_layout<ZrGeoShape>::value, "ZrGeoShape::FromLink needs the link first");

void ZrGeo::Release() {
    // The object must come from new; the virtual destructor runs the derived kind's cleanup.
    delete this;
}

bool ZrGeo::IntersectWith(BoundBox box) {
    return GetBoundBox().IsOverLap(box);
}

bool ZrGeo::ConnectWithBoundbox(BoundBox box) {
    return GetBoundBox().IsOverLap(box);
}

bool ZrGeo::IsPointTouch(AcGePoint2d p, double tolerance) {
    AcGePoint2d nearest;
    // Distances are never negative, so a tolerance of 0 matches nothing, even a covered point.
    return DistanceToPoint(p, nearest) < tolerance;
}

void ZrGeo::Draw(ZrContext* context) {
    if (context) context->DrawGeo(this);
}

ZrGeoShape::ZrGeoShape() {
    list_init(&m_link);
}

ZrGeoShape::~ZrGeoShape() {
    // Destroying the shape destroys its geometry, so two shapes must never hold the same one.
    ZrGeo::Release(m_pGeo);
}

ZrGeoShape* ZrGeoShape::Create(ZrGeo* geo) {
    ZrGeoShape* shape = new ZrGeoShape();
    shape->m_pGeo = geo;
    return shape;
}

void ZrGeoShape::Release() {
    delete this;
}

BoundBox ZrGeoShape::GetBoundBox() {
    return m_pGeo ? m_pGeo->GetBoundBox() : BoundBox();
}

double ZrGeoShape::DistanceTo(ZrGeoShape* other) {
    // A shape without geometry has nothing to measure.
    if (!m_pGeo || !other || !other->m_pGeo) return HUGE_VAL;
    AcGePoint2d p1, p2;
    return m_pGeo->DistanceTo(other->m_pGeo, p1, p2);
}

bool ZrGeoShape::ConnectWithBoundbox(BoundBox box) {
    return m_pGeo && m_pGeo->ConnectWithBoundbox(box);
}
