/*
 * Turns pads that were drawn with strokes into surface entities. StartLine2Pad runs the steps in
 * order: CollectSeg of the derived class lists candidate shapes with their nets, NetGroup keeps
 * the groups that pass IllegalCheck, and DoLine2Pad unites each group, appends the resulting
 * regions to the layer and takes the strokes out. The signal conversion searches under the
 * surfaces of the mask layer, so mask openings drawn as strokes count only after the mask layer
 * has been converted. An open Line2PadRecording on the thread receives the changes and holds the
 * removed strokes.
 */
#include "auditcore/intake/LayerLine2Pad.h"

#include <algorithm>
#include <set>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

const char kLayerMark[] = "bool_Layerref_Line2Pad";

// The innermost open recording of this thread. Each recording keeps the one before it in `outer`,
// which makes a stack.
thread_local Line2PadRecording* openRecording = nullptr;

bool IsStroke(ZrEntity* e) { return e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC); }

// A line or arc whose aperture has extent in x and in y: a candidate of the
// mask conversion.
bool IsSizedStroke(ZrEntity* e) {
    if (!IsStroke(e) || !e->GetSymbol()) return false;
    const BoundBox box = e->GetSymbol()->GetBoundBox();
    // An extent below 1e-8 counts as zero.
    return !(box.Width() < 1e-8 || box.Height() < 1e-8);
}

// Whether the net extraction can give the layer a candidate shape: it makes
// shapes of the positive entities only, each naming the entity it comes from.
bool HasSizedPositiveStroke(ZrLayerref* layer) {
    list_head* head = layer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrEntity* e = static_cast<ZrEntity*>(ZrObject::FromLink(p));
        if (e->IsPositive() && IsSizedStroke(e)) return true;
    }
    return false;
}

int LoopCount(ZrSurface* surface) {
    int n = 0;
    list_head* head = surface->GetLoopHead();
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

ZrGeoLoop* FirstLoop(ZrSurface* surface) {
    list_head* head = surface->GetLoopHead();
    // In an empty ring the next link is the head itself, which is no loop and must not go through
    // FromLink.
    return head->next == head ? nullptr : ZrGeoLoop::FromLink(head->next);
}

}  // namespace

bool LayerLine2Pad::ExtractNets(ZrLayerref* layerref) {
    layerref->setJob(job);
    layerref->NetExtract(kNetGap);
    return !(job && job->getIsInterrupt());
}

bool LayerLine2Pad::UpdateWithoutNets(ZrLayerref* layerref) {
    layerref->setJob(job);
    layerref->Update();
    return !(job && job->getIsInterrupt());
}

// The initialiser saves the previous pointer before the body replaces it. Recordings have to end
// in the reverse order of their start and on the same thread, or openRecording is left pointing at
// the wrong one.
Line2PadRecording::Line2PadRecording() : outer(openRecording) { openRecording = this; }

// Pads and marked layers are merely forgotten, not undone. Emptying the lists keeps a second call
// from releasing a stroke twice.
void releaseLine2PadStrokes(Line2PadChanges& changes) {
    for (ZrEntity* stroke : changes.strokes) stroke->Release();
    changes = Line2PadChanges();
}

Line2PadRecording::~Line2PadRecording() {
    openRecording = outer;
    releaseLine2PadStrokes(changes);
}

// The caller takes over the strokes and has to release them or put them back, since the destructor
// no longer knows them.
Line2PadChanges Line2PadRecording::Take() {
    Line2PadChanges taken;
    std::swap(taken, changes);
    return taken;
}

Line2PadRecording* Line2PadRecording::Current() { return openRecording; }

int LayerLine2Pad::StartLine2Pad() {
    if (!layer) return 1;
    _variant_t value;
    Attribute* attributes = layer->GetObjectAttribute();
    // The mark counts by its presence, whatever its value, so undoing it means removing it, as
    // unmarkLine2Pad does.
    if (attributes && attributes->GetValue(kLayerMark, value)) return 1;
    // An interrupted CollectSeg returns before it adds a candidate, so a retry on the same object
    // starts with empty lists.
    interrupted = false;
    CollectSeg();
    // An interrupted extraction left the nets unbuilt: nothing is converted
    // and the layer stays unmarked for a later run.
    if (interrupted) return 1;
    // The mark is set even if no group turns out to be convertible, so such a layer is not
    // searched again.
    markLine2Pad(layer);
    if (Line2PadRecording* recording = Line2PadRecording::Current()) recording->Changes().marked.push_back(layer);
    NetGroup();
    return DoLine2Pad();
}

void LayerLine2Pad::AddCandidate(ZrGeoShape* shape, bool entityOnce) {
    const int net = shape->GetNetId();
    if (listedNets.insert(net).second) netIds.push_back(net);
    candidates.push_back(shape);
    candidatesOfNet[net].push_back(shape);
    ZrEntity* entity = shape->GetSourceEntity();
    // With entityOnce an entity is listed under its first net only. For a stroke with shapes in
    // nets 3 and 5, true records (3, stroke) and false records (5, stroke) as well.
    if (!listedEntities.insert(entity).second && entityOnce) return;
    netEntities.emplace_back(net, entity);
}

void MaskLayerLine2Pad::CollectSeg() {
    // The nets only group candidates: a layer without any is brought up to
    // date as the extraction would, and its nets are left to the checks,
    // which extract them at the same gap when they need them.
    const bool any = HasSizedPositiveStroke(layer);
    if (!(any ? ExtractNets(layer) : UpdateWithoutNets(layer))) {
        interrupted = true;
        return;
    }
    if (!any) return;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        if (IsSizedStroke(shape->GetSourceEntity())) AddCandidate(shape, true);
    }
}

void SignalLine2PadVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched()) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() == GEO_VERTEX) return;
    ZrEntity* entity = shape->GetSourceEntity();
    if (entity && entity->GetEntityType() == ENTITY_FLASH) return;
    // Marked before the position tests, so a shape that the search meets again is not measured
    // twice, even if it was refused.
    MarkSearched(shape);

    BoundBox area = opening->GetBoundBox();
    area.Extend(0.00254);
    // The box comparison rules out shapes before the loop test has to look at their geometry.
    if (!area.Contain(shape->GetBoundBox())) return;
    // An opening with holes, or without a loop, takes no shapes.
    if (LoopCount(opening) != 1) return;
    if (!IsGeoShapeInLoop(shape, FirstLoop(opening))) return;
    found->push_back(shape);
}

void SignalLayerLine2Pad::CollectSeg() {
    if (!layer || !mask) return;
    if (!ExtractNets(layer)) {
        interrupted = true;
        return;
    }
    // The search below works on this index, so it has to know the shapes just extracted.
    layer->UpdateGeoShapeIndex();
    list_head* head = mask->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrEntity* entity = static_cast<ZrEntity*>(ZrObject::FromLink(p));
        if (entity->GetEntityType() != ENTITY_SURFACE) continue;
        ZrSurface* region = static_cast<ZrSurface*>(entity);
        const BoundBox box = region->GetBoundBox();
        const bool sized = box.Width() > 0.29 && box.Width() < 6 && box.Height() > 0.29 && box.Height() < 6;
        // An opening marked as converted from strokes is taken at any size, others only if both
        // extents lie between 0.29 and 6: 0.5 by 4 passes, 0.2 by 4 does not.
        if (!region->IsLine2Pad() && !sized) continue;

        std::vector<ZrGeoShape*> found;
        {
            SignalLine2PadVisitor visitor(&found, region);
            // The visitor takes shapes up to 0.00254 beyond the opening.
            BoundBox reach = box;
            reach.Extend(0.00254);
            layer->GeoSearchDiy(reach, visitor);
        }
        if (found.empty()) continue;
        BoundBox combined;
        for (ZrGeoShape* shape : found) combined.Combine(shape->GetBoundBox());
        // Both extents must exceed 5 for the shapes to be dropped: 6 by 5.5 goes, 6 by 2 stays.
        if (combined.Width() > 5 && combined.Height() > 5) continue;
        // A stroke found under two openings is listed twice; DoLine2Pad still removes it just
        // once.
        for (ZrGeoShape* shape : found) AddCandidate(shape, false);
    }
}

void LayerLine2Pad::NetGroup() {
    groups.clear();
    for (int net : netIds) {
        std::vector<ZrGeoShape*>& group = candidatesOfNet[net];
        if (IllegalCheck(group)) groups[net] = group;
    }
}

// Despite the name, true means that the group may be converted. 300 shapes pass and 301 do not; a
// lone arc is refused, while a lone shape without an entity passes.
bool LayerLine2Pad::IllegalCheck(std::vector<ZrGeoShape*>& group) {
    if (group.size() > 300) return false;
    if (group.size() == 1) {
        ZrEntity* entity = group.front()->GetSourceEntity();
        if (entity && entity->GetEntityType() != ENTITY_SEG) return false;
    }
    return true;
}

int LayerLine2Pad::DoLine2Pad() {
    if (groups.empty()) return 1;
    std::vector<ZrEntity*> removal;
    std::set<ZrEntity*> listed;
    // Each net's entities, in the order they were listed.
    std::unordered_map<int, std::vector<ZrEntity*>> entitiesOfNet;
    for (const auto& pair : netEntities) entitiesOfNet[pair.first].push_back(pair.second);
    for (auto& [net, group] : groups) {
        std::vector<ZrGeoShape*> outlines;
        for (ZrGeoShape* shape : group) {
            ZrGeoSurface* surface = shape->GetGeoRef() ? shape->GetGeoRef()->TransToSurface() : nullptr;
            if (surface) outlines.push_back(ZrGeoShape::Create(surface));
        }
        std::vector<ZrGeoShape*> united;
        Contourize(outlines, united);
        // A second loop means that the strokes enclose a gap, as a ring does. A region made from
        // the outline alone would fill it, so such a net keeps its strokes.
        bool holed = false;
        for (ZrGeoShape* shape : united) {
            ZrGeo* geo = shape->GetGeoRef();
            if (geo && geo->GetGeoType() == GEO_SURFACE && static_cast<ZrGeoSurface*>(geo)->GetLoopCount() > 1)
                holed = true;
        }
        if (united.empty() || holed) {
            for (ZrGeoShape* shape : united) shape->Release();
            for (ZrGeoShape* shape : outlines) shape->Release();
            continue;
        }
        for (ZrGeoShape* shape : united) {
            ZrGeoSurface* geo = static_cast<ZrGeoSurface*>(shape->GetGeoRef());
            ZrSurface* region = ZrSurface::Create();
            // The outline is cloned because the shape that holds it is released below.
            region->AppendLoop(geo->GetOutline()->Clone());
            region->SetLine2PadAttri();
            layer->AppendEntity(region);
            if (Line2PadRecording* recording = Line2PadRecording::Current())
                recording->Changes().pads.push_back(region);
            shape->Release();
        }
        for (ZrGeoShape* shape : outlines) shape->Release();
        // Reached only for converted nets. `listed` spans all nets, so an entity that belongs to
        // two of them is unlinked and released once.
        for (ZrEntity* entity : entitiesOfNet[net]) {
            if (entity && listed.insert(entity).second) removal.push_back(entity);
        }
    }
    if (removal.empty()) return 1;
    Line2PadRecording* recording = Line2PadRecording::Current();
    for (ZrEntity* entity : removal) {
        // The stroke leaves the layer's list first, so that the layer cannot reach an entity that
        // is released or held by the recording.
        ZrLayerref::UnlinkEntity(entity);
        if (recording)
            recording->Changes().strokes.push_back(entity);
        else
            entity->Release();
    }
    // One update after the last change covers the added regions and the removed strokes together.
    layer->SetDirty(true);
    layer->Update();
    return 0;
}

void unmarkLine2Pad(ZrLayerref* layerref) {
    Attribute* attributes = layerref ? layerref->GetObjectAttribute() : nullptr;
    if (attributes) attributes->RemoveValue(kLayerMark);
}

// Creates the attribute object if the layer ref has none. Marking twice is harmless, as the same
// value is set again.
void markLine2Pad(ZrLayerref* layerref) {
    if (!layerref) return;
    Attribute* attributes = layerref->GetObjectAttribute();
    if (!attributes) {
        attributes = Attribute::Create();
        layerref->SetObjectAttribute(attributes);
    }
    attributes->SetValue(kLayerMark, _variant_t::FromInt(1));
}
