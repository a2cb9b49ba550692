#pragma once

#include <vector>

#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

// Shapes of a layer in list order.
inline std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// True when no shape of the layer keeps a search or work mark.
inline bool MarksClear(ZrLayerref* layer) {
    for (ZrGeoShape* s : LayerShapes(layer))
        if (s->IsSearched() || s->IsFlaged() || s->IsFlaged2()) return false;
    return true;
}

inline ZrGeoShape* ShapeOf(ZrLayerref* layer, ZrEntity* entity) {
    for (ZrGeoShape* s : LayerShapes(layer))
        if (s->GetSourceEntity() == entity) return s;
    return nullptr;
}

// Sets the workspace interrupt flag for one scope.
struct Interrupted {
    Interrupted() { ZrWorkspace::setInterrupt(true); }
    ~Interrupted() { ZrWorkspace::setInterrupt(false); }
};
