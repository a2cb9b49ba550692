/*
 * Filters shapes handed to Access as untyped items, by distance to a point, by box overlap or by
 * how much of a target they cover. MarkSearched is asked before the geometric test, and a shape it
 * turns down goes no further. The point and box searches pass hits to Accept, while the include
 * search collects them in m_included.
 */
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoOverlap.h"
#include "boardkit/shapes/ZrGeoSurface.h"

// The explicit instantiation emits the template's members for ZrGeoShape in this translation unit.
template class ZrMarkingVisitor<ZrGeoShape>;

void PointSearchGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo) return;
    AcGePoint2d nearest;
    // A surface stops at the first edge near enough and skips the far ones.
    const bool near = geo->GetGeoType() == GEO_SURFACE
                          ? static_cast<ZrGeoSurface*>(geo)->IsWithinDistance(m_point, m_tolerance)
                          : geo->DistanceToPoint(m_point, nearest) <= m_tolerance;
    if (near) Accept(shape);
}

void BoxSearchGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    // Boxes alone decide, so a slanted stroke can be accepted although its copper misses m_box.
    if (MarkSearched(shape) && shape->GetBoundBox().IsOverLap(m_box)) Accept(shape);
}

void IncludeSearchGeoVisitor::Access(void* item) {
    if (IsInterrupt()) return;
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape == m_pTargetShape || !MarkSearched(shape)) return;
    if (Covers(shape)) m_included.push_back(shape);
}

// The cheap tests come first, so no area is computed for a shape whose box
// cannot hold the target or whose source is not a pad or a surface.
bool IncludeSearchGeoVisitor::Covers(ZrGeoShape* shape) {
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || !m_pTargetSurface || !shape->GetBoundBox().Contain(m_pTargetSurface->GetBoundBox())) return false;
    if (geo->GetGeoType() == GEO_VERTEX) return false;
    ZrEntity* source = shape->GetSourceEntity();
    if (!source) return false;
    const EntityType kind = source->GetEntityType();
    if (kind != ENTITY_FLASH && kind != ENTITY_SURFACE) return false;

    ZrGeo* target = m_pTargetShape ? m_pTargetShape->GetGeoRef() : nullptr;
    if (target && target->GetGeoType() == GEO_CIRCLE && geo->GetGeoType() == GEO_CIRCLE) {
        const ZrGeoCircle* t = static_cast<ZrGeoCircle*>(target);
        const ZrGeoCircle* c = static_cast<ZrGeoCircle*>(geo);
        // A circle of radius 5 covers one of radius 2 while the centres are less than 3 apart; at
        // exactly 3 it does not. The area ratio plays no part here.
        return t->GetCenterPoint().distanceTo(c->GetCenterPoint()) < c->GetRadius() - t->GetRadius();
    }

    // Gives the same area as the intersection below, but reuses the converted surface between
    // targets, so that surface must stay alive and unchanged as long as m_pOverlap.
    if (m_pOverlap && geo->GetGeoType() == GEO_SURFACE)
        return m_pOverlap->CommonArea(m_pTargetSurface, static_cast<ZrGeoSurface*>(geo)) / m_targetArea > m_ratio;
    ZrGeoSurface* surface = geo->TransToSurface();
    // A stroke of half width 0, for one, has no surface and so covers nothing.
    if (!surface) return false;
    std::vector<ZrGeoSurface*> common;
    SurfaceIntersection(m_pTargetSurface, surface, common);
    double area = 0.0;
    for (ZrGeoSurface* piece : common) {
        area += piece->GetArea();
        piece->Release();
    }
    surface->Release();
    // With a target area of 4 and a common area of 3, the share 0.75 must exceed m_ratio.
    return area / m_targetArea > m_ratio;
}
