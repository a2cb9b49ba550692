/*
 * Finds, for each flashed mask opening, the nearest copper that does not touch it, and reports the
 * pair when the gap is within the limit. The entry points classify the step's layers, store the
 * limit and run each side that has both mask and signal. For each opening a fresh visitor searches
 * the signal layer and keeps one record per net, from which the closest net that is not touching
 * is picked, so an opening adds at most one result.
 */
#include "auditcore/drillmask/SolderMaskToWire.h"

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Distance 0 locks the record: later shapes of the net are ignored, and an earlier measured gap is
// wiped. A pad's own trace running close to the opening is therefore not reported.
void SetTouching(SolderMaskToWireResult& r) {
    r.maskLayer = nullptr;
    r.signalLayer = nullptr;
    r.maskShape = nullptr;
    r.signalShape = nullptr;
    r.distance = 0.0;
}

std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

}  // namespace

void FillMaskToWireRecord(SolderMaskToWireResult& r, ZrLayerref* mask, ZrLayerref* signal, ZrGeoShape* opening,
                          ZrGeoShape* signalShape, AcGePoint2d maskPoint, AcGePoint2d signalPoint, double distance) {
    r.maskLayer = mask;
    r.signalLayer = signal;
    r.maskShape = opening;
    r.signalShape = signalShape;
    r.maskPoint = maskPoint;
    r.signalPoint = signalPoint;
    r.maskNetId = opening->GetNetId();
    r.signalNetId = signalShape->GetNetId();
    r.distance = distance;
}

SolderMaskToWireDistanceVisitor::SolderMaskToWireDistanceVisitor(ZrGeoShape* opening, ZrLayerref* mask,
                                                                 ZrLayerref* signal, BoundBox searchBox)
    : m_opening(opening), m_mask(mask), m_signal(signal), m_box(searchBox) {
    ZrGeo* geo = opening->GetGeoRef();
    if (geo && geo->GetGeoType() == GEO_SURFACE) m_outline = static_cast<ZrGeoSurface*>(geo)->GetOutline();
}

void SolderMaskToWireDistanceVisitor::Access(void* item) {
    ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
    ZrGeo* geo = s->GetGeoRef();
    if (s->IsSearched() || !geo || geo->GetGeoType() == GEO_SURFACE || !s->GetBoundBox().IsOverLap(m_box)) return;
    MarkSearched(s);
    // A net seen for the first time gets a record at infinite distance, so its first finite gap
    // replaces it.
    SolderMaskToWireResult& r = m_records[s->GetNetId()];
    if (r.distance < 1e-8) return;
    AcGePoint2d any;
    // For a surface opening, one point of the copper inside the outline is enough to mark the net
    // touching, without measuring a distance.
    if (m_outline && geo->GetAnyPoint(any) && m_outline->IsPointIn(any)) {
        SetTouching(r);
        return;
    }
    AcGePoint2d onOpening, onSignal;
    const double d = m_opening->GetGeoRef()->DistanceTo(geo, onOpening, onSignal);
    if (d < 1e-8) {
        SetTouching(r);
    } else if (d - r.distance < 1e-8) {
        FillMaskToWireRecord(r, m_mask, m_signal, m_opening, s, onOpening, onSignal, d);
    }
}

void SolderMaskToWire::CheckCircuit(ZrStep* step, double limitValue, std::vector<SolderMaskToWireResult>& results) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // Must be set before the layer check, which reads the member for both its search box and its
    // final test; the value stays after the call.
    limit = limitValue;
    if (layers.pTopMask && layers.pTopSignal) CheckCircuitBetweenTwoLrf(layers.pTopMask, layers.pTopSignal, results);
    if (layers.pBotMask && layers.pBotSignal) CheckCircuitBetweenTwoLrf(layers.pBotMask, layers.pBotSignal, results);
}

void SolderMaskToWire::CheckCircuitForBottom(ZrStep* step, double limitValue,
                                             std::vector<SolderMaskToWireResult>& results) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    limit = limitValue;
    if (layers.pBotMask && layers.pBotSignal) CheckCircuitBetweenTwoLrf(layers.pBotMask, layers.pBotSignal, results);
}

void SolderMaskToWire::CheckCircuitForTop(ZrStep* step, double limitValue,
                                          std::vector<SolderMaskToWireResult>& results) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    limit = limitValue;
    if (layers.pTopMask && layers.pTopSignal) CheckCircuitBetweenTwoLrf(layers.pTopMask, layers.pTopSignal, results);
}

void SolderMaskToWire::CheckCircuitBetweenTwoLrf(ZrLayerref* mask, ZrLayerref* signal,
                                                 std::vector<SolderMaskToWireResult>& results) {
    // Records are keyed by net id, so the nets are built before any shape is visited.
    mask->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    for (ZrGeoShape* opening : LayerShapes(mask)) {
        ZrEntity* e = opening->GetSourceEntity();
        if (!e || e->GetEntityType() != ENTITY_FLASH) continue;
        BoundBox box = opening->GetBoundBox();
        // The grown box only preselects. At limit 0.0508, copper 0.04 off a corner in both x and y
        // falls in the box but is 0.0566 away, so the distance is tested again below.
        box.Extend(limit);
        SolderMaskToWireDistanceVisitor visitor(opening, mask, signal, box);
        signal->GeoSearchDiy(box, visitor);
        const SolderMaskToWireResult* best = nullptr;
        for (const auto& entry : visitor.Records()) {
            const SolderMaskToWireResult& r = entry.second;
            if (r.distance < 1e-8) continue;
            // With nets at 0, 0.07 and 0.04 the last one wins. On a tie the higher net id is
            // taken, since the map runs in ascending order. The pointer refers into the visitor's
            // map, so the record is copied out while the visitor lives.
            if (!best || r.distance - best->distance < 1e-8) best = &r;
        }
        if (best && best->maskLayer && best->signalShape && best->distance - limit < 1e-8) results.push_back(*best);
    }
}
