/*
 * Selects entities on chosen layers by how they lie relative to reference entities, which come
 * from the current selection or from a filter. DoSelection gathers the references, resets the
 * flags of the candidates, and lets a visitor judge the candidates near each reference. The
 * visitors share their state through the entities' own selected and searched flags, so the order
 * of resetting, visiting and collecting matters. The setters only store parameters and mark the
 * results as outdated; the getters report what the last run left.
 */
#include "auditcore/workspace/ReferenceSelection.h"

#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {
// Shapes nearer than this count as touching, which absorbs rounding where edges should meet
// exactly.
constexpr double kTouch = 1e-8;

// Area that a covering may miss (mm^2): the flattening of arcs.
constexpr double kCoverSlack = 1e-9;

void FreeShapes(std::vector<ZrGeoShape*>& shapes) {
    for (ZrGeoShape* s : shapes) ZrGeoShape::Release(s);
    shapes.clear();
}

// Surfaces made for one test, released with the list.
struct SurfaceList {
    std::vector<ZrGeoSurface*> list;
    SurfaceList() = default;
    // Swapping leaves the source empty, so each surface is released by one list only; copying is
    // deleted for the same reason.
    SurfaceList(SurfaceList&& other) noexcept { list.swap(other.list); }
    SurfaceList(const SurfaceList&) = delete;
    SurfaceList& operator=(const SurfaceList&) = delete;
    ~SurfaceList() {
        for (ZrGeoSurface* s : list) s->Release();
    }
};

// The surfaces the shapes cover, one per shape that has an area.
SurfaceList Surfaces(const std::vector<ZrGeoShape*>& shapes) {
    SurfaceList out;
    // Shapes without geometry, or whose geometry gives no surface, are left out, so the result can
    // be shorter than the input or empty.
    for (ZrGeoShape* s : shapes)
        if (ZrGeo* g = s->GetGeoRef())
            if (ZrGeoSurface* surface = g->TransToSurface()) out.list.push_back(surface);
    return out;
}
}  // namespace

// ---- Visitors ----

ReferenceSelectionGeoVisitor::~ReferenceSelectionGeoVisitor() {
    ClearShapes();
}

// Only the reference's shapes are replaced. The candidate cache stays, because the next reference
// is tested against the same layer's entities. A null reference leaves no shapes, and the visitors
// then do nothing.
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

// Shapes are made once per candidate and reused for later references. The key is the entity's
// address, so the cache holds only while the entities stay unchanged, and ClearShapes has to end
// each run.
const std::vector<ZrGeoShape*>& ReferenceSelectionGeoVisitor::CandidateShapes(ZrEntity* candidate) {
    auto it = m_cache.find(candidate);
    if (it == m_cache.end()) {
        it = m_cache.emplace(candidate, std::vector<ZrGeoShape*>()).first;
        candidate->TransToGeoShapes(it->second);
    }
    return it->second;
}

bool ReferenceSelectionGeoVisitor::Touches(ZrEntity* candidate) {
    const std::vector<ZrGeoShape*>& shapes = CandidateShapes(candidate);
    for (ZrGeoShape* r : refShapes) {
        ZrGeo* gr = r->GetGeoRef();
        if (!gr) continue;
        for (ZrGeoShape* s : shapes) {
            ZrGeo* gs = s->GetGeoRef();
            if (!gs) continue;
            // DistanceTo needs somewhere to put the nearest points; only the distance is used.
            AcGePoint2d p1, p2;
            if (gr->DistanceTo(gs, p1, p2) < kTouch) return true;
        }
    }
    return false;
}

// One test serves both directions: candidateInside decides which side must be covered. Each inner
// surface is intersected with the outer surfaces and the shared areas are added up; one inner
// surface that falls short makes the answer false.
bool ReferenceSelectionGeoVisitor::Covers(ZrEntity* candidate, bool candidateInside) {
    const std::vector<ZrGeoShape*>& shapes = CandidateShapes(candidate);
    const std::vector<ZrGeoShape*>& inner = candidateInside ? shapes : refShapes;
    const std::vector<ZrGeoShape*>& outer = candidateInside ? refShapes : shapes;
    SurfaceList outerSurfaces = Surfaces(outer);
    SurfaceList innerSurfaces = Surfaces(inner);
    // Without this check an inner side with no surfaces would pass the loop untested and count as
    // covered.
    if (innerSurfaces.list.empty() || outerSurfaces.list.empty()) return false;
    for (ZrGeoSurface* in : innerSurfaces.list) {
        const double area = in->GetArea();
        // Written this way, the test also rejects an area that is not a number.
        if (!(area > 0)) return false;
        double covered = 0;
        for (ZrGeoSurface* out : outerSurfaces.list) {
            SurfaceList common;
            SurfaceIntersection(in, out, common.list);
            for (ZrGeoSurface* c : common.list) covered += c->GetArea();
        }
        // The slack grows with the area: for 4 mm^2 it is 4e-6, so 3.999996 is enough, while very
        // small areas fall back to the fixed slack.
        if (covered < area - std::max(kCoverSlack, area * 1e-6)) return false;
    }
    return true;
}

// A hit is marked as searched, so later references skip it and the result is the union over all
// references. A miss stays unmarked, so that the next reference can still select it.
template <typename Test>
void ReferenceSelectionGeoVisitor::SelectWhen(void* item, Test test) {
    if (!refEntity) return;
    auto* c = static_cast<ZrEntity*>(item);
    // This comes before the searched check, so a reference is deselected even if an earlier
    // reference had already selected it.
    if (c == refEntity) {
        c->SetSelected(false);
        c->SetSearched(true);
        return;
    }
    if (c->IsSearched()) return;
    if (test(c)) {
        c->SetSelected(true);
        c->SetSearched(true);
    }
}

void CoveredSelectionGeoVisitor::Access(void* item) {
    SelectWhen(item, [this](ZrEntity* c) { return Covers(c, true); });
}

void IncludeSelectionGeoVisitor::Access(void* item) {
    SelectWhen(item, [this](ZrEntity* c) { return Covers(c, false); });
}

void TouchSelectionGeoVisitor::Access(void* item) {
    SelectWhen(item, [this](ZrEntity* c) { return Touches(c); });
}

// This works the other way round: DoSelection starts with everything selected, and a touch removes
// the entity. What remains touches none of the references.
void DisjointSelectionGeoVisitor::Access(void* item) {
    if (!refEntity) return;
    auto* c = static_cast<ZrEntity*>(item);
    if (c == refEntity) {
        c->SetSelected(false);
        c->SetSearched(true);
        return;
    }
    // Only entities already removed are skipped; one still selected has to be tested against each
    // further reference.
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

// The lists hold pointers, so the copy refers to the same layers and entities as the original.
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
    // The flag is only raised here, never cleared: changing the mode and then changing it back
    // still leaves a selection due.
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
    // Looking at the last run's source is enough, because a switch to the filter since then has
    // already raised the flag in SetSelectionSrcType.
    if (lastSrcType == REFERENCE_FILTER) needSelection = true;
    return 0;
}

// The caller owns the new visitor. An unknown mode gives null, and DoSelection then returns an
// empty entry for each layer.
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
    // References are gathered before any flags are reset below; otherwise the current selection
    // would be lost on the layers being searched.
    if (srcType == REFERENCE_CURRENT_SELECTION)
        GetCurSelectEntityInfo(refInfo);
    else if (srcType == REFERENCE_FILTER)
        GetFilterEntityInfo(refInfo);
    else
        refInfo.clear();
    // The visitor is kept between runs with the same mode. The comparison needs the old lastMode,
    // so it comes before the update.
    if (!visitor || lastMode != mode) visitor.reset(GetVisitorBySelectionMode(mode));
    lastMode = mode;
    lastSrcType = srcType;
    lastEffectiveLrfs = effectiveLrfs;
    lastFilterInfo = filterInfo;
    hasRun = true;
    // With no reference entries the results stay empty and the layers' selected flags are not
    // touched.
    if (!refInfo.empty()) {
        for (ZrLayerref* layer : effectiveLrfs) {
            layer->NetExtract(kNetGap);
            const std::vector<ZrEntity*> entities = layer->GetAllEntity();
            for (ZrEntity* e : entities) {
                // Disjoint mode removes entities from a full selection, while the other modes add
                // to an empty one.
                e->SetSelected(mode == SELECTION_DISJOINT);
                e->SetSearched(false);
            }
            if (visitor)
                for (const LAYERREF_ENTITY_MAP& refs : refInfo) ReferenceSelectToLayerref(refs, layer);
            LAYERREF_ENTITY_MAP entry;
            entry.layerref = layer;
            // Searched flags are cleared again, but the selected flags stay, so the result is also
            // visible as the selection on the layer.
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

// The search is limited to the reference's box. That is enough for disjoint mode too, as entities
// outside the box simply keep their initial selection.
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
        // Layers with nothing selected give no entry, so an empty selection leaves the list empty.
        if (!entry.entities.empty()) out.push_back(std::move(entry));
    }
}

void ReferenceSelection::GetFilterEntityInfo(std::vector<LAYERREF_ENTITY_MAP>& out) {
    out.clear();
    const FILTER_INFO& f = filterInfo;
    if (!f.layerref) return;
    LAYERREF_ENTITY_MAP entry;
    entry.layerref = f.layerref;
    // The conditions add up: with onlySeg and onlyPad both set nothing passes, since an entity has
    // one type.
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
    // The entry is added even when no entity passed. DoSelection then still runs, and in disjoint
    // mode it selects every entity of the layers, as there is nothing to touch.
    out.push_back(std::move(entry));
}

int ReferenceSelection::GetCurrentSelectionPara(SELECTION_MODE& m, REFERENCE_TYPE& t,
                                                std::vector<ZrLayerref*>& layers) const {
    // Before the first run the outputs are left alone. Afterwards they describe the last run, not
    // values set since.
    if (!hasRun) return -1;
    m = lastMode;
    t = lastSrcType;
    layers = lastEffectiveLrfs;
    return 0;
}

// A layer without a result leaves out as it was, and the return value is 0 either way.
int ReferenceSelection::GetSelectionByLayerref(ZrLayerref* layer, std::vector<ZrEntity*>& out) const {
    for (const LAYERREF_ENTITY_MAP& r : results)
        if (r.layerref == layer) {
            out = r.entities;
            break;
        }
    return 0;
}

// This overload appends to what out already holds, while the one below replaces it.
int ReferenceSelection::GetAllSelectionEntity(std::vector<ZrEntity*>& out) const {
    for (const LAYERREF_ENTITY_MAP& r : results) out.insert(out.end(), r.entities.begin(), r.entities.end());
    return 0;
}

int ReferenceSelection::GetAllSelectionEntity(std::vector<LAYERREF_ENTITY_MAP>& out) const {
    out = results;
    return 0;
}
