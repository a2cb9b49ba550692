#include "boardkit/model/ZrEntityVisitor.h"

#include <algorithm>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"

template class ZrMarkingVisitor<ZrEntity>;

void PointSearchEntityVisitor::Access(void* item) {
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (entity->IsSearched()) return;
    // The index hands over every entity of the cells the query meets. An
    // entity whose box lies at least the radius away holds no shape nearer
    // than that, so it is passed over without making its shapes, which costs
    // far more than the test, and without being marked: the few cells a
    // point meets hand it over again at most a few times, and the box test
    // is cheaper than marking and clearing every entity of the cell. The
    // slack keeps entities whose box is rounded a hair inside their geometry.
    constexpr double kBoxSlack = 1e-4;
    const BoundBox box = entity->GetBoundBox();
    if (box.IsValid()) {
        const double dx = std::max({box.minx - m_point.x, m_point.x - box.maxx, 0.0});
        const double dy = std::max({box.miny - m_point.y, m_point.y - box.maxy, 0.0});
        if (dx * dx + dy * dy >= (m_radius + kBoxSlack) * (m_radius + kBoxSlack)) return;
    }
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
