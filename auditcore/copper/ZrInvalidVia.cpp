/*
 * Picks out the main-drill vias that are covered by mask and join no copper. startCheck has the
 * step work out board net ids, takes the mask, signal and drill layers from the layer analysis and
 * hands over to AnalyzeVia. That reads the signal layers first, then tests the holes against what
 * it gathered, with checkIsSolder dropping exposed ones. Board net ids tie a hole to copper on
 * other layers, so their extraction comes first.
 */
#include "auditcore/copper/ZrInvalidVia.h"

#include <unordered_set>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

void ZrInvalidVia::startCheck() {
    if (!m_pStep || ZrWorkspace::getInterrupt()) return;
    m_pStep->ExtractBoardNet(SingleCheck::kNetGap);
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    pTopMask = layers.pTopMask;
    pBotMask = layers.pBotMask;
    std::vector<ZrLayerref*> signals;
    // Without a main drill the list stays empty and AnalyzeVia returns at its null test, leaving
    // mapResult as it was.
    if (layers.pMainDrill) {
        if (layers.pTopSignal) signals.push_back(layers.pTopSignal);
        if (layers.pBotSignal) signals.push_back(layers.pBotSignal);
        signals.insert(signals.end(), layers.vecInnerSignal.begin(), layers.vecInnerSignal.end());
    }
    if (!ZrWorkspace::getInterrupt()) AnalyzeVia(layers.pMainDrill, signals);
}

void ZrInvalidVia::AnalyzeVia(ZrLayerref* drill, const std::vector<ZrLayerref*>& signals) {
    if (!drill || ZrWorkspace::getInterrupt()) return;
    // A via is connected when a net of two or more shapes on some signal
    // layer carries its board net id (a lone pad adds nothing, any larger
    // net at least two connections). The board net ids of those nets are
    // gathered once, so each via is a single look-up.
    std::unordered_set<int> joined;
    for (ZrLayerref* layer : signals) {
        // Leaving here matters for correctness too: a half-gathered set would make connected vias
        // look invalid.
        if (ZrWorkspace::getInterrupt()) return;
        layer->ClearGeoSearched();
        layer->NetExtract(SingleCheck::kNetGap);
        std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
        layer->GetNetShapes(nets);
        for (const auto& net : nets)
            if (net.second.size() >= 2) joined.insert(net.second.front()->GetBoardNetId());
    }
    if (ZrWorkspace::getInterrupt()) return;
    drill->ClearGeoSearched();
    drill->NetExtract(SingleCheck::kNetGap);
    std::map<std::int32_t, std::vector<ZrGeoShape*>> holes;
    drill->GetNetShapes(holes);
    for (const auto& net : holes) {
        if (ZrWorkspace::getInterrupt()) return;
        std::vector<ZrEntity*> invalid;
        for (ZrGeoShape* hole : net.second) {
            if (ZrWorkspace::getInterrupt()) break;
            ZrEntity* entity = hole->GetSourceEntity();
            // The mask search stands last so that it runs only for holes with drill attribute 2.
            if (!entity || entity->GetDrillAttribute() != 2 || checkIsSolder(entity)) continue;
            if (!joined.count(hole->GetBoardNetId())) invalid.push_back(entity);
        }
        // An interrupt in the hole loop still reaches this line, so the vias already found in this
        // net are kept before the next pass returns.
        if (!invalid.empty()) mapResult[net.first] = invalid;
    }
}

bool ZrInvalidVia::checkIsSolder(ZrEntity* via) {
    ZrLayerref* mask = pTopMask ? pTopMask : pBotMask;
    if (!mask || !via) return false;
    mask->Update();
    DrlSearchMaskExposedVisitor visitor(via);
    mask->EntitySearchDiy(via->GetBoundBox(), visitor);
    return visitor.IsExposed();
}
