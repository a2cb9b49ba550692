/*
 * Judges copper in two separate ways. One pass clears the dead copper flag on signal nets that
 * share a board net id with a drill, on outer nets with a flashed pad at a mask shape, and on all
 * nets it visits when there is no drill layer; it does not raise the flag itself. The other
 * collects, from positive signal layers, the nets with neither pad nor copper area and selects
 * their shapes. The first needs board net ids before it gathers the drilled ones, and those before
 * it judges copper.
 */
#include "auditcore/copper/DeadCopper.h"

#include "auditcore/copper/ShapeWorkMarks.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

EntityType KindOf(ZrEntity* entity) { return entity->GetEntityType(); }

bool HasGeo(ZrGeoShape* shape, GeoType type) {
    return shape->GetGeoRef() && shape->GetGeoRef()->GetGeoType() == type;
}

}  // namespace

void CopperDeadAnalyze::AddBoardId(int id) {
    // The set keeps duplicates out, while the vector keeps the order in which ids were first met.
    if (m_drilled.insert(id).second) vecDrillBoardId.push_back(id);
}

bool CopperDeadAnalyze::GetContainBoardId(int id) const { return m_drilled.count(id) != 0; }

// Despite the name, this lowers the flag. The edges of a surface carry a flag of their own and are
// cleared with it. An interrupt leaves the remaining shapes as they were.
void CopperDeadAnalyze::SetDeadCopper(const std::vector<ZrGeoShape*>& net) {
    for (ZrGeoShape* shape : net) {
        if (ZrWorkspace::getInterrupt()) return;
        shape->SetIsDeadCopper(false);
        if (!HasGeo(shape, GEO_SURFACE)) continue;
        std::vector<ZrGeoShape*> edges;
        static_cast<ZrGeoSurface*>(shape->GetGeoRef())->CallSubShapes(edges);
        for (ZrGeoShape* e : edges) e->SetIsDeadCopper(false);
    }
}

// Returns 1 for segments, 2 for surfaces and 0 for an empty net or anything else. The first shape
// picks the case and one differing shape after it gives 0: a lone segment is 1, a segment followed
// by a flash is 0.
int CopperDeadAnalyze::GetNetType(const std::vector<ZrGeoShape*>& net) const {
    if (net.empty()) return 0;
    ZrGeoShape* first = net.front();
    auto entityIs = [](ZrGeoShape* s, EntityType t) { return s->GetSourceEntity() && KindOf(s->GetSourceEntity()) == t; };
    if (HasGeo(first, GEO_SEG)) {
        for (std::size_t i = 1; i < net.size(); ++i)
            if (!entityIs(net[i], ENTITY_SEG)) return 0;
        return 1;
    }
    if (HasGeo(first, GEO_SURFACE) && entityIs(first, ENTITY_SURFACE)) {
        for (std::size_t i = 1; i < net.size(); ++i)
            if (!HasGeo(net[i], GEO_SURFACE) || !entityIs(net[i], ENTITY_SURFACE)) return 0;
        return 2;
    }
    return 0;
}

// Returns false only on an interrupt, which makes the caller stop; a null signal layer counts as
// done.
bool CopperDeadAnalyze::AnalyzeOuter(ZrLayerref* signal, ZrLayerref* mask, bool hasDrill) {
    if (!signal) return true;
    if (mask && hasDrill) mask->NetExtract(kNetGap);
    for (const auto& net : signal->GetNets()) {
        if (ZrWorkspace::getInterrupt()) return false;
        if (net.second.empty()) continue;
        if (GetContainBoardId(net.second.front()->GetBoardNetId())) {
            SetDeadCopper(net.second);
            continue;
        }
        // The pad test below needs both drills and a mask; without either, the net is cleared
        // untested.
        if (!hasDrill || !mask) {
            SetDeadCopper(net.second);
            continue;
        }
        for (ZrGeoShape* shape : net.second) {
            ZrEntity* e = shape->GetSourceEntity();
            if (!e || KindOf(e) != ENTITY_FLASH) continue;
            std::vector<ZrGeoShape*> found;
            // One flash with a mask shape within 0.00254 of its centre clears the whole net, so
            // the search ends there.
            mask->PointSearchGeoShape(e->GetCenterPoint(), 0.00254, found);
            if (!found.empty()) {
                SetDeadCopper(net.second);
                break;
            }
        }
    }
    return true;
}

void CopperDeadAnalyze::AnalyzeAllLayers() {
    if (!pStep) return;
    vecDrillBoardId.clear();
    m_drilled.clear();
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    // Drills and copper are matched by board net id, so the ids must exist before the loops below
    // read them.
    pStep->ExtractBoardNet(kNetGap);
    if (ZrWorkspace::getInterrupt()) return;
    for (ZrLayerref* drill : layers.vecDrill) {
        if (ZrWorkspace::getInterrupt()) return;
        for (const auto& net : drill->GetNets()) {
            if (ZrWorkspace::getInterrupt()) return;
            if (!net.second.empty()) AddBoardId(net.second.front()->GetBoardNetId());
        }
    }
    const bool hasDrill = !layers.vecDrill.empty();
    if (!AnalyzeOuter(layers.pTopSignal, layers.pTopMask, hasDrill)) return;
    if (!AnalyzeOuter(layers.pBotSignal, layers.pBotMask, hasDrill)) return;
    for (ZrLayerref* inner : layers.vecInnerSignal) {
        for (const auto& net : inner->GetNets()) {
            if (ZrWorkspace::getInterrupt()) return;
            if (net.second.empty()) continue;
            // Inner nets get no mask test: once drills exist, only a shared board net id clears
            // them.
            if (!hasDrill || GetContainBoardId(net.second.front()->GetBoardNetId())) SetDeadCopper(net.second);
        }
    }
}

bool DeadCopperAnalyze::IsGeoPad(ZrGeoShape* shape) {
    ZrEntity* e = shape->GetSourceEntity();
    if (!e) return false;
    if (KindOf(e) == ENTITY_FLASH) return true;
    return KindOf(e) == ENTITY_SURFACE && static_cast<ZrSurface*>(e)->IsLine2Pad();
}

// For a surface, IsLine2Pad decides between pad and area, so this and the pad test exclude each
// other.
bool DeadCopperAnalyze::CheckSurfaceType(ZrGeoShape* shape) {
    ZrEntity* e = shape->GetSourceEntity();
    return e && KindOf(e) == ENTITY_SURFACE && !static_cast<ZrSurface*>(e)->IsLine2Pad() && HasGeo(shape, GEO_SURFACE);
}

// True keeps the net out of the findings; a single pad or area is enough, whatever else the net
// holds.
bool DeadCopperAnalyze::AnalyseNet(const std::vector<ZrGeoShape*>& net) const {
    for (ZrGeoShape* s : net)
        if (IsGeoPad(s) || CheckSurfaceType(s)) return true;
    return false;
}

void DeadCopperAnalyze::BeginAnalyze() { ClearShapeWorkMarks(pCurLayer, true); }

void DeadCopperAnalyze::EndAnalyze() { ClearShapeWorkMarks(pCurLayer, false); }

// Needs pCurLayer set. It appends whole nets, so findings from earlier layers stay in the list.
void DeadCopperAnalyze::Analyze() {
    pCurLayer->NetExtract(kNetGap);
    BeginAnalyze();
    for (const auto& net : pCurLayer->GetNets())
        if (!AnalyseNet(net.second)) vecDeadCopper.insert(vecDeadCopper.end(), net.second.begin(), net.second.end());
    EndAnalyze();
}

void DeadCopperAnalyze::AnalyzeAllLayers() {
    vecDeadCopper.clear();
    if (!pStep) return;
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer()) continue;
        pCurLayer = layer;
        Analyze();
    }
    for (ZrGeoShape* s : vecDeadCopper) s->SetSelected(true);
}
