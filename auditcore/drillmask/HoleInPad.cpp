/*
 * Finds drilled holes that touch small pads of the paste layers. Analyze runs the line-to-pad step
 * on the paste layers, pairs each with the drill layers that reach its side, and lets
 * AnalyzeOneLayer search the drill layer around each pad with SearchTouchShape. A hit becomes a
 * record in centredPadHoles or, when it covers enough of the pad, in inPads and one of the lists
 * by drill attribute.
 */
#include "auditcore/drillmask/HoleInPad.h"

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/LayerLine2Pad.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

constexpr double kSmallPad = 2.0;  // mm², box area of the pads examined

bool IsLineOrArc(ZrEntity* e) {
    return e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC);
}

std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

}  // namespace

void SearchTouchShape::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->GetBoundBox().Area() > kSmallPad || !MarkSearched(shape)) return;
    if (IsLineOrArc(shape->GetSourceEntity())) return;
    // The box search can return shapes whose boxes meet the pad's box while the shapes stay apart,
    // so the exact distance decides.
    if (shape->DistanceTo(pad) <= 1e-8) results->push_back(shape);
}

HoleInPad::~HoleInPad() { Clear(); }

// inPads and centredPadHoles own the records. The other three lists point to records of inPads, so
// deleting through them as well would free a record twice.
void HoleInPad::Clear() {
    for (HoleInPadStruct* r : inPads) delete r;
    for (HoleInPadStruct* r : centredPadHoles) delete r;
    inPads.clear();
    npthInPads.clear();
    pthInPads.clear();
    viaInPads.clear();
    centredPadHoles.clear();
}

void HoleInPad::sortResult(HoleInPadStruct* record) {
    const int kind = record->hole ? record->hole->GetDrillAttribute() : -1;
    if (kind == 1)
        npthInPads.push_back(record);
    else if (kind == 2)
        viaInPads.push_back(record);
    else
        pthInPads.push_back(record);
}

void HoleInPad::Analyze() {
    Clear();
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // This runs before the pad search, which passes over lines and arcs: a pad drawn with strokes
    // would be missed there.
    for (ZrLayerref* paste : {layers.pTopPaste, layers.pBotPaste}) {
        if (!paste) continue;
        MaskLayerLine2Pad line2pad(paste);
        line2pad.job = step->GetJob();
        line2pad.StartLine2Pad();
    }
    // Counts the top, the inner and the bottom signal layer: with 2 inner layers the bottom
    // position is 4.
    const int bottomPos = static_cast<int>(layers.vecInnerSignal.size()) + 2;
    for (ZrLayerref* drill : layers.vecDrill) {
        ZrLayer* l = drill->GetLayer();
        if (!l) continue;
        if (layers.pTopPaste && l->GetStartPos() <= 1) AnalyzeOneLayer(layers.pTopPaste, drill);
        if (layers.pBotPaste && (l->GetEndPos() == -1 || l->GetEndPos() == bottomPos))
            AnalyzeOneLayer(layers.pBotPaste, drill);
    }
}

void HoleInPad::AnalyzeOneLayer(ZrLayerref* paste, ZrLayerref* drill) {
    if (!paste || !drill) return;
    paste->NetExtract(kNetGap);
    drill->NetExtract(kNetGap);
    for (ZrGeoShape* pad : Shapes(paste)) {
        const BoundBox P = pad->GetBoundBox();
        if (!P.IsValid() || P.Area() >= kSmallPad || IsLineOrArc(pad->GetSourceEntity())) continue;
        std::vector<ZrGeoShape*> holes;
        {
            SearchTouchShape visitor(&holes, pad);
            drill->GeoSearchDiy(P, visitor);
        }
        ZrEntity* padEntity = pad->GetSourceEntity();
        const bool roundPad = padEntity && padEntity->GetEntityType() == ENTITY_FLASH && padEntity->GetSymbol() &&
                              padEntity->GetSymbol()->GetSymbolType() == SYMBOL_CIRCLE;
        for (ZrGeoShape* hole : holes) {
            const BoundBox H = hole->GetBoundBox();
            auto record = [&] { return new HoleInPadStruct{paste, drill, hole->GetSourceEntity(), padEntity}; };
            if (roundPad && H.Center().distanceTo(static_cast<ZrFlash*>(padEntity)->GetPosition()) <= 0.0254) {
                centredPadHoles.push_back(record());
                continue;
            }
            BoundBox overlap;
            // Containment is enough for small holes: a 0.2 by 0.2 mm box inside a 1 by 1 mm pad
            // covers only 4 %. A hole over the pad's edge must cover more than 10 % of the pad's
            // box, so an overlap of 0.2 by 0.6 mm, 12 %, counts.
            if (P.Contain(H) || (P.Intersect(H, overlap) && overlap.Area() > 0.1 * P.Area())) {
                HoleInPadStruct* r = record();
                inPads.push_back(r);
                sortResult(r);
            }
        }
    }
}
