#pragma once

#include <map>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrGeoShape;

// Sorts shapes into groups: shapes of line and arc features by the index of
// their symbol, every other shape (pads, surfaces, shapes without a feature
// or a symbol) under 0. Each group gets its shapes in input order and the
// union of their boxes. The maps are keyed in ascending order, so the result
// never depends on addresses. The out maps are replaced.
void GroupShapesWithBoxes(const std::vector<ZrGeoShape*>& shapes, std::map<int, BoundBox>& boxes,
                          std::map<int, std::vector<ZrGeoShape*>>& groups);

// Collects the stroked segments and arcs that adjoin a start shape: a shape
// met that is not the start shape, is a segment or an arc and is not yet
// searched is marked searched; it is appended to the output list when one of
// its end points lies closer to one of the start shape's end points than the
// sum of the two half widths. A null start shape collects nothing. The marks
// are cleared when the visitor goes, so a later visitor meets the shapes
// again.
class AdjoinGeoshapeSearchVisitor : public ZrGeoShapeVisitor {
public:
    AdjoinGeoshapeSearchVisitor(ZrGeoShape* start, std::vector<ZrGeoShape*>* out) : m_pStart(start), m_pOut(out) {}
    void Access(void* item) override;

private:
    ZrGeoShape* m_pStart;
    std::vector<ZrGeoShape*>* m_pOut;
};
