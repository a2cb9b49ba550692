/*
 * Merges adjoining grooves and connect tabs of a net and points the layer's attributes to the
 * loops that took over.
 */
#include "auditcore/outline/RoutingToolPath.h"

#include <utility>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "platform/Variant.h"

void RoutingToolPath::MergeAdjoinGroove(RoutNet* net) {
    if (!net) return;
    std::vector<std::pair<RoutLoop*, RoutLoop*>> replaced;
    net->MergeAdjoinLoops(Groove, &replaced);
    net->MergeAdjoinLoops(ConnectTab, &replaced);
    if (replaced.empty() || !routLayerref) return;
    // The released loops are only compared as addresses here.
    for (ZrEntity* e : routLayerref->GetAllEntity()) {
        if (e->GetEntityType() != 3) continue;
        Attribute* table = e->GetObjectAttribute();
        _variant_t value;
        if (!table || !table->GetValue("ptr_routLoop", value)) continue;
        const void* current = value.GetPointerAs<RoutLoop>();
        for (const auto& [old, successor] : replaced) {
            // The walk goes on after a hit: with A replaced by B and later B by C, an attribute
            // naming A ends at C, not at the released B.
            if (current == old) {
                table->SetValue("ptr_routLoop", _variant_t::FromPointer(successor));
                current = successor;
            }
        }
    }
}
