/*
 * Turns the positive features of a layer into shapes and groups them with a union-find: shapes
 * less than the gap apart end in one set, and each set gets a net id from 1 up. The ids are stored
 * on the shapes, so grouping by net and board-wide numbering read them back after an extraction.
 * The layer's dirty flag and index decide whether that work is done again.
 */
#include "auditcore/copper/CopperNets.h"

#include <numeric>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace CopperNets {
namespace {

// Shapes of the layer in list order.
std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Halves the path while climbing, so later lookups in the same set are shorter.
int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// An edge shape of the index stands for its surface.
ZrGeoShape* Whole(ZrGeoShape* shape) {
    return shape->GetParentGeoShape() ? shape->GetParentGeoShape() : shape;
}

}  // namespace

void Extract(ZrLayerref* layer, double gap) {
    if (!layer) return;
    layer->Update();
    // The gap is not compared: a clean, indexed layer keeps the nets it has, even when another gap
    // is passed.
    if (!layer->IsNetDirty() && layer->GetGeoSpaceIndex()) return;
    layer->ClearAllGeoShape();
    for (ZrEntity* entity : layer->GetAllEntity()) {
        if (!entity->IsPositive()) continue;
        std::vector<ZrGeoShape*> made;
        entity->TransToGeoShapes(made);
        for (ZrGeoShape* shape : made) {
            shape->SetSourceEntity(entity);
            layer->AppendGeoShape(shape);
        }
    }
    layer->UpdateGeoShapeIndex();
    std::vector<ZrGeoShape*> shapes = LayerShapes(layer);
    std::map<ZrGeoShape*, int> order;
    for (std::size_t i = 0; i < shapes.size(); ++i) order[shapes[i]] = static_cast<int>(i);
    std::vector<int> parent(shapes.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        BoundBox box = shapes[i]->GetBoundBox();
        if (!box.IsValid()) continue;
        // Grown by the gap, the box also finds neighbours that do not overlap this shape; the
        // exact distance decides below.
        box.Extend(gap);
        std::vector<ZrGeoShape*> near;
        layer->BoxSearchGeoShape(box, near);
        for (ZrGeoShape* other : near) {
            // A hit on one edge counts for its surface, because only listed shapes have a place in
            // the order map.
            ZrGeoShape* whole = Whole(other);
            auto it = order.find(whole);
            if (it == order.end() || it->second == static_cast<int>(i)) continue;
            if (Root(parent, it->second) == Root(parent, static_cast<int>(i))) continue;
            // Strictly less: shapes exactly the gap apart are not joined by this test.
            if (shapes[i]->DistanceTo(whole) < gap)
                parent[Root(parent, it->second)] = Root(parent, static_cast<int>(i));
        }
    }
    // Ids follow the first shape of each set: roots 2, 1, 2 give ids 1, 2, 1.
    std::map<int, int> ids;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const int root = Root(parent, static_cast<int>(i));
        auto it = ids.find(root);
        if (it == ids.end()) it = ids.emplace(root, static_cast<int>(ids.size()) + 1).first;
        shapes[i]->SetNetId(it->second);
    }
    layer->SetNetGap(gap);
    layer->SetNetDirty(false);
}

std::map<int, std::vector<ZrGeoShape*>> NetShapes(ZrLayerref* layer) {
    std::map<int, std::vector<ZrGeoShape*>> nets;
    if (!layer) return nets;
    for (ZrGeoShape* shape : LayerShapes(layer)) nets[shape->GetNetId()].push_back(shape);
    return nets;
}

void ExtractBoardNets(ZrStep* step, double gap) {
    if (!step) return;
    int base = 0;
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        Extract(layer, gap);
        int top = 0;
        for (ZrGeoShape* shape : LayerShapes(layer)) {
            // With three nets on the first layer, net 1 of the second becomes 4.
            shape->SetBoardNetId(base + shape->GetNetId());
            top = std::max(top, shape->GetNetId());
        }
        base += top;
    }
}

}  // namespace CopperNets
