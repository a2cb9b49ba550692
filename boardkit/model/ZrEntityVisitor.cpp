#include "boardkit/model/ZrEntityVisitor.h"

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"

template class ZrMarkingVisitor<ZrEntity>;

void PointSearchEntityVisitor::Access(void* item) {
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (!MarkSearched(entity)) return;
    std::vector<ZrGeoShape*> shapes;
    entity->TransToGeoShapes(shapes);
    bool near = false;
    for (ZrGeoShape* shape : shapes) {
        ZrGeo* geo = shape ? shape->GetGeoRef() : nullptr;
        AcGePoint2d nearest;
        if (!near && geo && geo->DistanceToPoint(m_point, nearest) < m_radius) near = true;
        ZrGeoShape::Release(shape);
    }
    if (near) Accept(entity);
}

void BoxSearchEntityVisitor::Access(void* item) {
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (MarkSearched(entity) && entity->GetBoundBox().IsOverLap(m_box)) Accept(entity);
}
