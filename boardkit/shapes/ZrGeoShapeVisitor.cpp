#include "boardkit/shapes/ZrGeoShapeVisitor.h"

#include "boardkit/shapes/ZrGeo.h"

template class ZrMarkingVisitor<ZrGeoShape>;

void PointSearchGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    ZrGeo* geo = shape->GetGeoRef();
    AcGePoint2d nearest;
    if (geo && geo->DistanceToPoint(m_point, nearest) <= m_tolerance) Accept(shape);
}

void BoxSearchGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (MarkSearched(shape) && shape->GetBoundBox().IsOverLap(m_box)) Accept(shape);
}
