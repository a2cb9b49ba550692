/*
 * Finds where holes of through drill layers overlap holes of blind or buried ones and turns the
 * places into box records. startCheck sorts the drill layers into two lists and runs
 * findOverlappingDrl on each pairing. There, one CheckBlindInfo collects the touched shapes over
 * all holes of the pair, and MergeTouchAreas joins them into areas before records are made.
 */
#include "auditcore/copper/ZrBlindDrlCheck.h"

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

void CheckBlindDrlVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    // The search works on boxes, and the boxes of two round holes can meet at a corner while the
    // holes stay apart, so the real distance decides.
    if (m_pHole->DistanceTo(shape) <= SingleCheck::kTouch) {
        m_pInfo->pHole = m_pHole;
        m_pInfo->vecTouch.push_back(shape);
    }
}

// Shapes that are already marked on entry are ignored, both as starters and as members.
std::vector<BoundBox> MergeTouchAreas(const std::vector<ZrGeoShape*>& shapes) {
    std::vector<BoundBox> areas;
    std::vector<ZrGeoShape*> marked;
    for (ZrGeoShape* start : shapes) {
        if (start->IsSearched()) continue;
        const BoundBox own = start->GetBoundBox();
        BoundBox area = own;
        for (ZrGeoShape* other : shapes) {
            if (other->IsSearched()) continue;
            const BoundBox box = other->GetBoundBox();
            // Boxes are compared with the starter's own box, not with the growing area, so chains
            // are not followed. With x ranges 0 to 2, 1 to 3 and 2.5 to 4 at the same height, the
            // first two merge into 0 to 3 and the third forms its own area.
            if (!box.IsOverLap(own)) continue;
            other->SetSearched(true);
            marked.push_back(other);
            area.Combine(box);
        }
        areas.push_back(area);
    }
    // Takes back just the marks set here; a shape that came in marked keeps its mark.
    for (ZrGeoShape* shape : marked) shape->SetSearched(false);
    return areas;
}

void ZrBlindDrlCheck::startCheck() {
    mapResult.clear();
    m_layersA.clear();
    m_layersB.clear();
    // The records of an earlier run belong to whoever read the map.
    vecResult.clear();
    if (!m_pStep) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    // List A: blind and buried layers; list B: through layers.
    if (layers.pMainDrill)
        (SingleCheck::HasSpan(layers.pMainDrill) ? m_layersA : m_layersB).push_back(layers.pMainDrill);
    for (ZrLayerref* drill : layers.vecDrill) {
        // The main drill was sorted in above; a second entry would report its overlaps twice.
        if (drill == layers.pMainDrill) continue;
        (SingleCheck::HasSpan(drill) ? m_layersA : m_layersB).push_back(drill);
    }
    if (!m_layersA.empty() && !m_layersB.empty())
        for (ZrLayerref* through : m_layersB)
            for (ZrLayerref* blind : m_layersA) findOverlappingDrl(through, blind);
    // The key is written even without findings, so a reader can tell a finished run from one that
    // had no step.
    mapResult[kOverlapDrlKey] = vecResult;
}

void ZrBlindDrlCheck::findOverlappingDrl(ZrLayerref* through, ZrLayerref* blind) {
    through->NetExtract(SingleCheck::kNetGap);
    blind->NetExtract(SingleCheck::kNetGap);
    through->ClearGeoSearched();
    blind->ClearGeoSearched();
    CheckBlindInfo info;
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    through->GetNetShapes(nets);
    for (const auto& net : nets)
        for (ZrGeoShape* hole : net.second) SeedSearch(blind, through, hole, &info);
    std::vector<ZrLayerref*> pair{through, blind};
    for (const BoundBox& area : MergeTouchAreas(info.vecTouch))
        vecResult.push_back(TransToResultBoxSpirit(area, pair, 0.0508));
}

void ZrBlindDrlCheck::SeedSearch(ZrLayerref* blind, ZrLayerref*, ZrGeoShape* hole, CheckBlindInfo* info) {
    CheckBlindDrlVisitor visitor(hole, info);
    blind->GeoSearchDiy(hole->GetBoundBox(), visitor);
}
