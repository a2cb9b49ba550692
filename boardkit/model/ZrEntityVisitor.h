#pragma once

#include <vector>

#include "boardkit/model/ZrMarkingVisitor.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;

extern template class ZrMarkingVisitor<ZrEntity>;

// Search visitor over ZrEntity items, marking each entity it is handed with
// the entity's searched mark (see ZrMarkingVisitor). The base takes every new
// entity into the result list; analyses derive their own visitors from it
// and pass them to the layer in step's entity search.
class ZrEntityVisitor : public ZrMarkingVisitor<ZrEntity> {};

// Takes the entities one of whose shapes lies strictly closer than the radius
// to the point.
class PointSearchEntityVisitor : public ZrEntityVisitor {
public:
    PointSearchEntityVisitor(AcGePoint2d point, double radius, std::vector<ZrEntity*>* result)
        : m_point(point), m_radius(radius) {
        SetResult(result);
    }
    void Access(void* item) override;

private:
    AcGePoint2d m_point;
    double m_radius;
};

// Takes the entities whose box meets the box (touching counts).
class BoxSearchEntityVisitor : public ZrEntityVisitor {
public:
    BoxSearchEntityVisitor() = default;
    BoxSearchEntityVisitor(BoundBox box, std::vector<ZrEntity*>* result) : m_box(box) { SetResult(result); }
    void Access(void* item) override;

    void SetBox(BoundBox box) { m_box = box; }
    BoundBox GetBox() const { return m_box; }

private:
    BoundBox m_box;
};
