#include "auditcore/workspace/ReferenceSelection.h"

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {
constexpr double kNetGap = 2.54e-4;
constexpr double kTouch = 1e-8;

void FreeShapes(std::vector<ZrGeoShape*>& shapes) {
    for (ZrGeoShape* s : shapes) ZrGeoShape::Release(s);
    shapes.clear();
}
}  // namespace

// ---- Visitors ----

ReferenceSelectionGeoVisitor::~ReferenceSelectionGeoVisitor() {
    ClearShapes();
}

void ReferenceSelectionGeoVisitor::SetReference(ZrEntity* reference) {
    refEntity = reference;
    FreeShapes(refShapes);
    if (reference) reference->TransToGeoShapes(refShapes);
}

void ReferenceSelectionGeoVisitor::ClearShapes() {
    FreeShapes(refShapes);
    for (auto& entry : m_cache) FreeShapes(entry.second);
    m_cache.clear();
    refEntity = nullptr;
}

bool ReferenceSelectionGeoVisitor::Touches(ZrEntity* candidate) {
    auto it = m_cache.find(candidate);
    if (it == m_cache.end()) {
        it = m_cache.emplace(candidate, std::vector<ZrGeoShape*>()).first;
        candidate->TransToGeoShapes(it->second);
    }
    for (ZrGeoShape* r : refShapes) {
        ZrGeo* gr = r->GetGeoRef();
        if (!gr) continue;
        for (ZrGeoShape* s : it->second) {
            ZrGeo* gs = s->GetGeoRef();
            if (!gs) continue;
            AcGePoint2d p1, p2;
            if (gr->DistanceTo(gs, p1, p2) < kTouch) return true;
        }
    }
    return false;
}

void TouchSelectionGeoVisitor::Access(void* item) {
    if (!refEntity) return;
    auto* c = static_cast<ZrEntity*>(item);
    if (c == refEntity) {
        c->SetSelected(false);
        c->SetSearched(true);
        return;
    }
    if (c->IsSearched()) return;
    if (Touches(c)) {
        c->SetSelected(true);
        c->SetSearched(true);
    }
}

void DisjointSelectionGeoVisitor::Access(void* item) {
    if (!refEntity) return;
    auto* c = static_cast<ZrEntity*>(item);
    if (c == refEntity) {
        c->SetSelected(false);
        c->SetSearched(true);
        return;
    }
    if (c->IsSearched() && !c->IsSelected()) return;
    if (Touches(c)) {
        c->SetSelected(false);
        c->SetSearched(true);
    }
}

// ---- Selection ----

ReferenceSelection::ReferenceSelection(const ReferenceSelection& other) {
    CopyFrom(other);
}

ReferenceSelection& ReferenceSelection::operator=(const ReferenceSelection& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

ReferenceSelection::~ReferenceSelection() = default;

void ReferenceSelection::CopyFrom(const ReferenceSelection& o) {
    refInfo = o.refInfo;
    results = o.results;
    needSelection = o.needSelection;
    hasRun = o.hasRun;
    // The visitor is owned by the original; the copy makes its own.
    visitor.reset();
    mode = o.mode;
    srcType = o.srcType;
    effectiveLrfs = o.effectiveLrfs;
    filterInfo = o.filterInfo;
    lastMode = o.lastMode;
    lastSrcType = o.lastSrcType;
    lastEffectiveLrfs = o.lastEffectiveLrfs;
    lastFilterInfo = o.lastFilterInfo;
}

int ReferenceSelection::SetMode(SELECTION_MODE m) {
    mode = m;
    if (m != lastMode) needSelection = true;
    return 0;
}

int ReferenceSelection::SetSelectionSrcType(REFERENCE_TYPE t) {
    srcType = t;
    if (t != lastSrcType) needSelection = true;
    return 0;
}

int ReferenceSelection::SetEffectiveLrf(std::vector<ZrLayerref*> layers) {
    effectiveLrfs = std::move(layers);
    needSelection = true;
    return 0;
}

int ReferenceSelection::SetFilterInfo(FILTER_INFO info) {
    filterInfo = info;
    if (lastSrcType == REFERENCE_FILTER) needSelection = true;
    return 0;
}

ReferenceSelectionGeoVisitor* ReferenceSelection::GetVisitorBySelectionMode(SELECTION_MODE m) {
    switch (m) {
        case SELECTION_TOUCH:
            return new TouchSelectionGeoVisitor();
        case SELECTION_DISJOINT:
            return new DisjointSelectionGeoVisitor();
        case SELECTION_COVERED:
            return new CoveredSelectionGeoVisitor();
        case SELECTION_INCLUDE:
            return new IncludeSelectionGeoVisitor();
        default:
            return nullptr;
    }
}

int ReferenceSelection::DoSelection() {
    results.clear();
    if (srcType == REFERENCE_CURRENT_SELECTION)
        GetCurSelectEntityInfo(refInfo);
    else if (srcType == REFERENCE_FILTER)
        GetFilterEntityInfo(refInfo);
    else
        refInfo.clear();
    if (!visitor || lastMode != mode) visitor.reset(GetVisitorBySelectionMode(mode));
    lastMode = mode;
    lastSrcType = srcType;
    lastEffectiveLrfs = effectiveLrfs;
    lastFilterInfo = filterInfo;
    hasRun = true;
    if (!refInfo.empty()) {
        for (ZrLayerref* layer : effectiveLrfs) {
            layer->NetExtract(kNetGap);
            const std::vector<ZrEntity*> entities = layer->GetAllEntity();
            for (ZrEntity* e : entities) {
                e->SetSelected(mode == SELECTION_DISJOINT);
                e->SetSearched(false);
            }
            if (visitor)
                for (const LAYERREF_ENTITY_MAP& refs : refInfo) ReferenceSelectToLayerref(refs, layer);
            LAYERREF_ENTITY_MAP entry;
            entry.layerref = layer;
            for (ZrEntity* e : entities) {
                if (e->IsSelected()) entry.entities.push_back(e);
                e->SetSearched(false);
            }
            results.push_back(std::move(entry));
        }
    }
    // Shapes made for this run go now: the entities may change before the
    // next one.
    if (visitor) visitor->ClearShapes();
    needSelection = false;
    return 0;
}

void ReferenceSelection::ReferenceSelectToLayerref(const LAYERREF_ENTITY_MAP& refs, ZrLayerref* layer) {
    for (ZrEntity* e : refs.entities) {
        const BoundBox box = e->GetBoundBox();
        visitor->SetReference(e);
        layer->EntitySearchDiy(box, *visitor);
    }
}

void ReferenceSelection::GetCurSelectEntityInfo(std::vector<LAYERREF_ENTITY_MAP>& out) {
    out.clear();
    ZrJob* job = ZrWorkspace::GetGlobalWorkspace()->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        LAYERREF_ENTITY_MAP entry;
        entry.layerref = layer;
        layer->GetSelectedEntity(entry.entities);
        if (!entry.entities.empty()) out.push_back(std::move(entry));
    }
}

void ReferenceSelection::GetFilterEntityInfo(std::vector<LAYERREF_ENTITY_MAP>& out) {
    out.clear();
    const FILTER_INFO& f = filterInfo;
    if (!f.layerref) return;
    LAYERREF_ENTITY_MAP entry;
    entry.layerref = f.layerref;
    for (ZrEntity* e : f.layerref->GetAllEntity()) {
        const EntityType t = e->GetEntityType();
        if (f.onlyPositive && !e->IsPositive()) continue;
        if (f.onlyNegative && e->IsPositive()) continue;
        if (f.onlySeg && t != ENTITY_SEG) continue;
        if (f.onlyPad && t != ENTITY_FLASH) continue;
        if (f.onlySurface && t != ENTITY_SURFACE) continue;
        if (f.onlyArc && t != ENTITY_ARC) continue;
        if (f.excludeAll) continue;
        entry.entities.push_back(e);
    }
    out.push_back(std::move(entry));
}

int ReferenceSelection::GetCurrentSelectionPara(SELECTION_MODE& m, REFERENCE_TYPE& t,
                                                std::vector<ZrLayerref*>& layers) const {
    if (!hasRun) return -1;
    m = lastMode;
    t = lastSrcType;
    layers = lastEffectiveLrfs;
    return 0;
}

int ReferenceSelection::GetSelectionByLayerref(ZrLayerref* layer, std::vector<ZrEntity*>& out) const {
    for (const LAYERREF_ENTITY_MAP& r : results)
        if (r.layerref == layer) {
            out = r.entities;
            break;
        }
    return 0;
}

int ReferenceSelection::GetAllSelectionEntity(std::vector<ZrEntity*>& out) const {
    for (const LAYERREF_ENTITY_MAP& r : results) out.insert(out.end(), r.entities.begin(), r.entities.end());
    return 0;
}

int ReferenceSelection::GetAllSelectionEntity(std::vector<LAYERREF_ENTITY_MAP>& out) const {
    out = results;
    return 0;
}
