#pragma once

#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

// Clears the marks an analysis leaves on a layer's shapes while it walks
// them (searched and both flags) and, when asked, their selection too.
inline void ClearShapeWorkMarks(ZrLayerref* layer, bool selected) {
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        if (selected) s->SetSelected(false);
        s->SetSearched(false);
        s->SetFlaged(false);
        s->SetFlaged2(false);
    }
}
