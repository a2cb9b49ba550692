/*
 * Checks each shape a search hands over against the base shape, comparing bounding boxes first so
 * that the exact distance is measured only for near pairs.
 */
#include "auditcore/outline/HasTouchGeoshapeVistor.h"

#include "boardkit/shapes/ZrGeo.h"

void HasTouchGeoshapeVistor::Access(void* item) {
    if (IsInterrupt() || !m_pBaseShape) return;
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    const BoundBox own = shape->GetBoundBox();
    const BoundBox base = m_pBaseShape->GetBoundBox();
    // Closed intervals: boxes that only share an edge are still measured.
    if (own.minx > base.maxx || own.maxx < base.minx || own.miny > base.maxy || own.maxy < base.miny) return;
    ZrGeo* a = m_pBaseShape->GetGeoRef();
    ZrGeo* b = shape->GetGeoRef();
    if (!a || !b) return;
    AcGePoint2d p1;
    AcGePoint2d p2;
    if (a->DistanceTo(b, p1, p2) < 1e-8) {
        // The list is optional; without it a touch is reported through the stop flag alone.
        if (m_pResult) m_pResult->push_back(shape);
        if (m_pStop) *m_pStop = true;
    }
}
