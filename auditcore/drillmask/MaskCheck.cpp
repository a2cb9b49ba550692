/*
 * Reports paste pads and holes that no solder-mask shape opens. StartAnalyze pairs the masks with
 * the paste layer of their side and with the main drill; each comparison extracts the nets, walks
 * the feature layer and asks HasMaskOpening about one shape at a time. That function searches the
 * mask around the shape with a CheckPasteGeoShapeVistor, which stops at the first match. Shapes
 * without a match become records in results.
 */
#include "auditcore/drillmask/MaskCheck.h"

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

constexpr double kOpeningTolerance = 0.254;

BoundBox Grown(BoundBox box, double d) {
    box.Extend(d);
    return box;
}

bool HoldsEntities(ZrLayerref* layer) { return layer && !layer->GetAllEntity().empty(); }

std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

}  // namespace

void CheckPasteGeoShapeVistor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    // An outline edge of a mask surface is no opening of its own: its thin
    // box, grown by the tolerance, would hold any hole or pad lying just
    // outside the surface. The surface itself is judged by its box.
    if (IsInterrupt() || !shape->GetGeoRef() || shape->GetGeoRef()->GetGeoType() == GEO_VERTEX) return;
    if (!MarkSearched(shape)) return;
    const BoundBox S = shape->GetBoundBox();
    const BoundBox P = m_probe->GetBoundBox();
    // The two tests cover smaller and larger openings: a 0.8 mm box centred in a 1 mm probe passes
    // the first, a 3 mm box around that probe the second. An opening that sticks out of the probe
    // by more than the tolerance on one side and falls short by more on the other fails both.
    if (Grown(P, m_tolerance).Contain(S) || Grown(S, m_tolerance).Contain(P)) {
        if (m_matches) m_matches->push_back(shape);
        if (m_found) *m_found = true;
    }
}

bool HasMaskOpening(ZrLayerref* mask, ZrLayerref* probeLayer, ZrGeoShape* probe, double tolerance) {
    bool found = false;
    std::vector<ZrGeoShape*> matches;
    // The answer comes from found, which also makes the visitor stop; matches is not read
    // afterwards.
    CheckPasteGeoShapeVistor visitor(probe, probeLayer, mask, &found, &matches, tolerance, true);
    // An opening within the tolerance of the probe may lie beside it: the
    // search reaches as far as the rule does.
    mask->GeoSearchDiy(Grown(probe->GetBoundBox(), tolerance), visitor);
    return found;
}

MaskCheck::~MaskCheck() {
    for (MaskPadMissResult* r : results) delete r;
}

void MaskCheck::StartAnalyze() {
    holeFindCount = 0;
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.pTopMask && layers.pTopPaste) CompMaskAndPaste(layers.pTopMask, layers.pTopPaste);
    if (layers.pBotMask && layers.pBotPaste) CompMaskAndPaste(layers.pBotMask, layers.pBotPaste);
    // The main drill is checked against both masks, so a hole closed on both sides gives two
    // records and adds two to holeFindCount.
    if (layers.pBotMask && layers.pMainDrill) CompMaskAndDrl(layers.pBotMask, layers.pMainDrill);
    if (layers.pTopMask && layers.pMainDrill) CompMaskAndDrl(layers.pTopMask, layers.pMainDrill);
}

void MaskCheck::CompMaskAndPaste(ZrLayerref* mask, ZrLayerref* paste) {
    // An empty mask layer ends the check here; otherwise each pad inside the profile box would be
    // reported.
    if (!HoldsEntities(mask) || !HoldsEntities(paste) || !step) return;
    mask->NetExtract(kNetGap);
    paste->NetExtract(kNetGap);
    const BoundBox profile = step->GetProfBox();
    for (ZrGeoShape* shape : LayerShapes(paste)) {
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo) continue;
        const GeoType t = geo->GetGeoType();
        if (t != GEO_CIRCLE && t != GEO_QUAD && t != GEO_SURFACE) continue;
        if (!shape->GetBoundBox().IsOverLap(profile)) continue;
        if (!HasMaskOpening(mask, paste, shape, kOpeningTolerance))
            results.push_back(new MaskPadMissResult{paste, mask, shape});
    }
}

void MaskCheck::CompMaskAndDrl(ZrLayerref* mask, ZrLayerref* drill) {
    if (!HoldsEntities(mask) || !HoldsEntities(drill) || !step) return;
    mask->NetExtract(kNetGap);
    drill->NetExtract(kNetGap);
    const BoundBox profile = step->GetProfBox();
    // Searched and both work flags start clear; the user's selection is kept.
    for (ZrLayerref* layer : {mask, drill}) {
        for (ZrGeoShape* s : LayerShapes(layer)) {
            s->SetSearched(false);
            s->SetFlaged(false);
            s->SetFlaged2(false);
        }
    }
    for (ZrGeoShape* hole : LayerShapes(drill)) {
        ZrEntity* e = hole->GetSourceEntity();
        // Attributes above 1 are passed over, and the Flaged2 mark keeps a shape from being judged
        // twice in one call.
        if (!e || e->GetDrillAttribute() > 1 || hole->IsFlaged2()) continue;
        hole->SetFlaged2(true);
        if (!hole->GetBoundBox().IsOverLap(profile)) continue;
        if (!HasMaskOpening(mask, drill, hole, kOpeningTolerance)) {
            results.push_back(new MaskPadMissResult{drill, mask, hole});
            ++holeFindCount;
        }
    }
    // The marks are cleared again so that they don't outlast the call.
    for (ZrGeoShape* hole : LayerShapes(drill)) hole->SetFlaged2(false);
}
