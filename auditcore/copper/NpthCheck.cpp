/*
 * Marks holes as non-plated by comparing boxes: the joined box of each drill net against the
 * joined box of each copper net with the same board net id. StartAnalyze prepares the board nets
 * and picks the copper layer, AnalyzeOneLayer walks the holes, and FindTouchedEntity gathers the
 * copper that surrounds one. A separate small class lists drill layers by an attribute value.
 */
#include "auditcore/copper/NpthCheck.h"

#include <map>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// How far the copper box must reach beyond the hole box on each of the four sides.
constexpr double kRing = 0.0127;
// Boxes are sums of centres and radii; a ring of exactly the width must not
// fail on the last bit of a subtraction.
constexpr double kBoxEps = 1e-9;

}  // namespace

void NpthCheck::StartAnalyze() {
    if (!pStep) return;
    // Holes and copper are matched by board net id, so the ids must be up to date before any layer
    // is examined.
    pStep->ExtractBoardNet(SingleCheck::kNetGap);
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    // The bottom layer decides only when there is no top layer; with neither, no hole is marked.
    ZrLayerref* signal = layers.pTopSignal ? layers.pTopSignal : layers.pBotSignal;
    if (!signal) return;
    for (ZrLayerref* drill : layers.vecDrill) AnalyzeOneLayer(drill, signal);
}

void NpthCheck::AnalyzeOneLayer(ZrLayerref* drill, ZrLayerref* signal) {
    drill->NetExtract(SingleCheck::kNetGap);
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    drill->GetNetShapes(nets);
    for (const auto& net : nets) {
        if (net.second.empty()) continue;
        BoundBox hole;
        // All shapes of one drill net are judged together as a single hole, and later marked
        // together.
        for (ZrGeoShape* shape : net.second) hole.Combine(shape->GetBoundBox());
        std::vector<ZrGeoShape*> touched;
        FindTouchedEntity(net.second.front()->GetBoardNetId(), hole, signal, touched);
        if (!touched.empty()) continue;
        for (ZrGeoShape* shape : net.second) {
            ZrEntity* entity = shape->GetSourceEntity();
            if (!entity) continue;
            Attribute* table = entity->GetObjectAttribute();
            // A table is created only where none exists, so attributes already on the feature are
            // kept.
            if (!table) {
                table = Attribute::Create();
                entity->SetObjectAttribute(table);
            }
            table->SetValue("bool_entity_npth", ZrVariant::FromInt(1));
        }
    }
}

// Appends to the output without clearing it; an empty output means that no copper net qualified.
void NpthCheck::FindTouchedEntity(int boardNetId, const BoundBox& hole, ZrLayerref* signal,
                                  std::vector<ZrGeoShape*>& out) {
    signal->NetExtract(SingleCheck::kNetGap);
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    signal->GetNetShapes(nets);
    for (const auto& net : nets) {
        if (net.second.empty() || net.second.front()->GetBoardNetId() != boardNetId) continue;
        BoundBox box;
        for (ZrGeoShape* shape : net.second) box.Combine(shape->GetBoundBox());
        // A hole from 1.0 to 1.3 needs copper from 0.9873 or lower to 1.3127 or higher, on both
        // axes.
        if (box.minx <= hole.minx - kRing + kBoxEps && box.maxx >= hole.maxx + kRing - kBoxEps &&
            box.miny <= hole.miny - kRing + kBoxEps && box.maxy >= hole.maxy + kRing - kBoxEps)
            out.insert(out.end(), net.second.begin(), net.second.end());
    }
}

void SquareHoleCheck::AnalyzeSquare() {
    if (!pStep) return;
    vecSquareLayer.clear();
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        const Attribute* table = l ? l->GetObjectAttribute() : nullptr;
        _variant_t value;
        // Layers without a layer object, a table or this attribute are left out.
        if (table && table->GetValue("int_DrillLayer_Attri", value) && value.GetInt32() == 2)
            vecSquareLayer.push_back(layer);
    }
}
