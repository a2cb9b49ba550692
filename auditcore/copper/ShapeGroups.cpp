/*
 * Files shapes under a symbol index while merging their boxes, and tests strokes against a start
 * stroke by comparing end points. StrokeEnds() gives the visitor's two sides one common form, so
 * segments and arcs go through the same distance test. The grouping keeps no state between calls,
 * while the visitor relies on the searched marks of its base class.
 */
#include "auditcore/copper/ShapeGroups.h"

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"

void GroupShapesWithBoxes(const std::vector<ZrGeoShape*>& shapes, std::map<int, BoundBox>& boxes,
                          std::map<int, std::vector<ZrGeoShape*>>& groups) {
    boxes.clear();
    groups.clear();
    for (ZrGeoShape* shape : shapes) {
        if (!shape) continue;
        int key = 0;
        ZrEntity* entity = shape->GetSourceEntity();
        if (entity && (entity->GetEntityType() == ENTITY_SEG || entity->GetEntityType() == ENTITY_ARC) &&
            entity->GetSymbol())
            key = entity->GetSymbol()->GetSymbolIndex();
        groups[key].push_back(shape);
        // Both maps are written with the same key in the same pass, so a group and its box exist
        // together.
        boxes[key].Combine(shape->GetBoundBox());
    }
}

namespace {

// End points and half width of a stroked segment or arc.
bool StrokeEnds(ZrGeoShape* shape, AcGePoint2d& a, AcGePoint2d& b, double& halfWidth) {
    ZrGeo* geo = shape ? shape->GetGeoRef() : nullptr;
    if (!geo) return false;
    if (geo->GetGeoType() == GEO_SEG) {
        ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
        a = seg->GetStartPoint();
        b = seg->GetEndPoint();
        halfWidth = seg->GetHalfWidth();
        return true;
    }
    if (geo->GetGeoType() == GEO_ARC) {
        ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
        a = arc->GetStartPoint();
        b = arc->GetEndPoint();
        halfWidth = arc->GetWidthHalf();
        return true;
    }
    return false;
}

}  // namespace

void AdjoinGeoshapeSearchVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!m_pStart || shape == m_pStart) return;
    AcGePoint2d s0, s1, o0, o1;
    double sw = 0.0, ow = 0.0;
    if (!StrokeEnds(m_pStart, s0, s1, sw)) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || (geo->GetGeoType() != GEO_SEG && geo->GetGeoType() != GEO_ARC)) return;
    // Marking comes before the distance test, so a stroke found too far away is not measured again
    // either.
    if (!MarkSearched(shape)) return;
    StrokeEnds(shape, o0, o1, ow);
    const double reach = sw + ow;
    const AcGePoint2d mine[2] = {s0, s1};
    const AcGePoint2d theirs[2] = {o0, o1};
    // With half widths 0.1 and 0.15 the reach is 0.25: ends 0.2 apart adjoin, ends exactly 0.25
    // apart do not. The first hit returns, so a shape is appended once.
    for (const AcGePoint2d& p : mine)
        for (const AcGePoint2d& q : theirs)
            if (p.distanceTo(q) < reach) {
                if (m_pOut) m_pOut->push_back(shape);
                return;
            }
}
