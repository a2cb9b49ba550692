/*
 * Sorts the drill layer's holes by whether copper reaches them and whether the mask opens over
 * them. Classify resolves the layers, extracts their nets and the step's board nets, then collects
 * the net ids of positive copper into one set. ClassifyHole then needs only a set lookup per hole,
 * plus a mask point search for connected ones. Extraction has to come first, because the
 * classification reads the nets and the board-net ids.
 */
#include "auditcore/drillmask/HoleAttributeClassifier.h"

#include <algorithm>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

bool HoleAttributeClassifier::FindLayers() {
    if (drillLayer && maskLayer && signalLayer) return true;
    if (!step) return false;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (!drillLayer) drillLayer = layers.pMainDrill;
    if (!maskLayer) maskLayer = layers.pTopMask ? layers.pTopMask : layers.pBotMask;
    if (!signalLayer) signalLayer = layers.pTopSignal ? layers.pTopSignal : layers.pBotSignal;
    return drillLayer && maskLayer && signalLayer;
}

void HoleAttributeClassifier::Add(std::vector<ZrEntity*>& list, ZrEntity* hole) {
    // A hole of several shapes is listed once.
    if (std::find(list.begin(), list.end(), hole) == list.end()) list.push_back(hole);
}

bool HoleAttributeClassifier::IsMaskOpen(ZrEntity* hole, ZrLayerref* mask) {
    if (!hole || !mask) return false;
    std::vector<ZrGeoShape*> found;
    mask->PointSearchGeoShape(hole->GetBoundBox().Center(), 0.00254, found);
    return !found.empty();
}

void HoleAttributeClassifier::ClassifyHole(ZrGeoShape* hole) {
    ZrEntity* e = hole ? hole->GetSourceEntity() : nullptr;
    if (!e) return;
    const int net = hole->GetBoardNetId();
    // A negative id counts as no copper even when the set holds one, since the set is filled
    // without filtering negative ids.
    if (net < 0 || !m_copperNets.count(net)) {
        Add(noCopperHoles, e);
        return;
    }
    if (maskTest && !IsMaskOpen(e, maskLayer))
        Add(coveredHoles, e);
    else
        Add(exposedHoles, e);
}

void HoleAttributeClassifier::Classify() {
    componentHoles.clear();
    noCopperHoles.clear();
    coveredHoles.clear();
    exposedHoles.clear();
    otherHoles.clear();
    m_copperNets.clear();
    if (!FindLayers()) return;
    drillLayer->NetExtract(kNetGap);
    maskLayer->NetExtract(kNetGap);
    signalLayer->NetExtract(kNetGap);
    step->ExtractBoardNet(kNetGap);
    // One pass over the copper instead of one per hole.
    for (const auto& net : signalLayer->GetNets())
        for (ZrGeoShape* s : net.second)
            if (s->IsPositive()) m_copperNets.insert(s->GetBoardNetId());
    for (const auto& net : drillLayer->GetNets()) {
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.size() == 1) {
            ClassifyHole(shapes[0]);
            continue;
        }
        std::vector<ZrGeoShape*> circles, segs;
        for (ZrGeoShape* s : shapes) {
            // A shape without geometry is taken as GEO_VERTEX, so it counts as neither circle nor
            // segment.
            const GeoType kind = s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX;
            if (kind == GEO_CIRCLE) circles.push_back(s);
            if (kind == GEO_SEG) segs.push_back(s);
        }
        // Two circles and one segment give one entry. Three circles and one segment, for example,
        // fall through and each shape is judged alone, with Add dropping repeats of the same
        // entity.
        if (circles.size() == 2 && segs.size() == 1) {
            // A slot drawn with its two end holes is judged by the slot.
            ClassifyHole(segs[0]);
        } else {
            for (ZrGeoShape* s : shapes) ClassifyHole(s);
        }
    }
}
