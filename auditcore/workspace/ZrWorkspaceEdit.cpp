// Feature edits of the workspace: the item edits that record undoable
// commands, the move gathering, the selection box and deletion.
#include <unordered_set>
#include <utility>

#include "auditcore/workspace/ZrEditCommands.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Marks the layers of the listed entities changed with stale nets.
void MarkLayers(const std::vector<ZrEntity*>& list) {
    // The comparison is with the previous owner only, so a run of entities from one layer costs a
    // single pair of flag writes. A list that alternates between layers sets the same flags again,
    // which changes nothing.
    ZrLayerref* last = nullptr;
    for (ZrEntity* e : list) {
        ZrLayerref* l = e ? e->GetOwnerLayer() : nullptr;
        // Null entries and entities without an owner layer are passed over, so callers need not
        // filter the list first.
        if (!l || l == last) continue;
        l->SetDirty(true);
        l->SetNetDirty(true);
        last = l;
    }
}

// The cast is unchecked. It holds only for nodes of an entity list, never for the list head, which
// is why the loops below stop at the head before converting.
ZrEntity* EntityAt(list_head* link) {
    return static_cast<ZrEntity*>(ZrObject::FromLink(link));
}

// The features of one layer a move or transform takes: its selected
// entities and the source entities of its selected shapes, or the whole
// layer when it has neither. Appended unless seen; returns their box.
BoundBox GatherLayer(ZrLayerref* layer, std::vector<ZrEntity*>& out, std::unordered_set<ZrEntity*>& seen) {
    BoundBox box;
    bool any = false;
    list_head* head = layer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrEntity* e = EntityAt(p);
        if (!e->IsSelected()) continue;
        // Set even when the entity was already taken through another layer. Otherwise this layer
        // would look unselected and the whole of it would be added below.
        any = true;
        if (seen.insert(e).second) out.push_back(e);
        box.Combine(e->GetBoundBox());
    }
    list_head* shapes = layer->GetGeoShapeHead();
    for (list_head* p = shapes->next; p != shapes; p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        // A selected shape without a source entity does not count as a selection here, so a layer
        // with nothing else selected still falls back to all its entities.
        ZrEntity* e = s->IsSelected() ? s->GetSourceEntity() : nullptr;
        if (!e) continue;
        any = true;
        if (seen.insert(e).second) out.push_back(e);
        // The box grows by the whole source entity, not just by the selected shape, because the
        // entity is what gets moved.
        box.Combine(e->GetBoundBox());
    }
    if (!any && !box.IsValid()) {
        box = layer->GetBoundBox();
        for (list_head* p = head->next; p != head; p = p->next)
            if (seen.insert(EntityAt(p)).second) out.push_back(EntityAt(p));
    }
    return box;
}

// One set serves all layers, so an entity reached through two of them is listed once. Entries
// already in out are unknown to the set, so callers pass an empty list.
BoundBox GatherAll(const std::vector<ZrLayerref*>& layers, std::vector<ZrEntity*>& out) {
    std::unordered_set<ZrEntity*> seen;
    BoundBox box;
    // The fallback is decided per layer. With three entities selected on one layer and none on a
    // second, the result is those three plus everything on the second.
    for (ZrLayerref* l : layers) box.Combine(GatherLayer(l, out, seen));
    return box;
}

}  // namespace

// ---- Item edits ----

void ZrWorkspace::ItemAdd(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list) {
    if (!layer || list.empty()) return;
    // The target layer is flagged on its own account, as the new entities' owner layers, which
    // MarkLayers goes by, may be different or not set.
    layer->SetNetDirty(true);
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new AddShapCommand(w, std::move(list)));
}

// The layer serves only as a guard against a null target; the layers flagged are the owners of the
// listed entities.
void ZrWorkspace::ItemMoved(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, AcGeVector2d offset) {
    if (!layer || list.empty()) return;
    // Must come before the push, since std::move hands the list to the command.
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new MoveShapCommand(w, offset, std::move(list)));
}

void ZrWorkspace::ItemCopy(ZrLayerref* layer, std::vector<ZrEntity*> list) {
    if (!layer || list.empty()) return;
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new CopyShapCommand(this, std::move(list)));
}

void ZrWorkspace::ItemMirror(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, const AcGePoint2d& point,
                             const int& axis, const bool& copy, const bool& aboutPoint) {
    if (!layer || list.empty()) return;
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new MirrorShapCommand(w, std::move(list), point, axis, copy, aboutPoint));
}

void ZrWorkspace::ItemRotate(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, AcGePoint2d centre,
                             double angle) {
    if (!layer || list.empty()) return;
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new RotateShapCommand(w, std::move(list), centre, angle));
}

void ZrWorkspace::ItemResize(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, double amount, int mode) {
    if (!layer || list.empty()) return;
    // Free copies as the features were, so that undo and redo restore the
    // exact geometry (a pad clamped at radius 0, the corners a shrunk
    // surface loses) rather than resizing back.
    constexpr double kMmPerMil = 0.0254;
    std::vector<ZrEntity*> before;
    before.reserve(list.size());
    // The copies keep the order and length of the list, so before[i] is the earlier state of
    // list[i]. Unlike in MarkLayers, null entries are not tolerated here.
    for (ZrEntity* e : list) before.push_back(e->Clone());
    // The amount arrives in mils and the geometry is in millimetres: 4 becomes 0.1016. The command
    // below still gets the unconverted amount.
    for (ZrEntity* e : list) e->ResizeGlobal(amount * kMmPerMil, mode);
    ItemResize(w, layer, std::move(list), amount, mode, std::move(before));
}

// Resizes nothing itself: it expects the entities already resized and the copies taken beforehand.
// It takes over the copies on every path, either releasing them or passing them to the command.
void ZrWorkspace::ItemResize(ZrWorkspace* w, ZrLayerref* layer, std::vector<ZrEntity*> list, double amount, int mode,
                             std::vector<ZrEntity*> before) {
    if (!layer || list.empty()) {
        // Nothing is recorded: the copies would belong to nobody.
        for (ZrEntity* k : before)
            if (k) k->Release();
        return;
    }
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new ResizeShapCommand(w, std::move(list), amount, mode, std::move(before)));
}

void ZrWorkspace::ItemDelete(ZrWorkspace* w, std::vector<ZrEntity*> list) {
    if (!w || list.empty()) return;
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new DeleteShapCommand(w, std::move(list)));
}

void ZrWorkspace::dCodeModify(ZrWorkspace* w, std::vector<ZrEntity*> list, double oldRadius, double newRadius) {
    if (!w || list.empty()) return;
    MarkLayers(list);
    if (ZrStep* step = WorkStep()) step->SetNetDirty();
    undoStack->push(new ModifyDcodeCommand(w, std::move(list), oldRadius, newRadius));
}

// ---- Move, selection box, deletion ----

std::vector<ZrLayerref*> ZrWorkspace::GetSelectableLayers() const {
    std::vector<ZrLayerref*> out;
    if (ZrStep* step = WorkStep())
        for (ZrLayerref* l : step->GetAllLayerref())
            if (l->IsWorkLayer() || l->IsAffectLayer()) out.push_back(l);
    return out;
}

// The list is replaced, not extended: it comes back empty when there is no work step.
void ZrWorkspace::GetOperationEntity(std::vector<ZrEntity*>& out) {
    out.clear();
    if (!WorkStep()) return;
    GatherAll(GetSelectableLayers(), out);
}

void ZrWorkspace::SetMoveOperation(bool copy) {
    if (!WorkStep()) return;
    std::vector<ZrLayerref*> layers = GetSelectableLayers();
    if (layers.empty()) return;
    ZrMoveOperation* op = ZrMoveOperation::Create();
    op->copyMode = copy;
    op->moveLayers = layers;
    op->moveBox = GatherAll(layers, op->moveEntities);
    // Copied out so that nothing below reads the operation once it has been handed over.
    const BoundBox box = op->moveBox;
    AttachOperation(op);
    if (selectionSpirit) {
        selectionSpirit->ClearGeo();
        zredit::AppendBoxOutline(selectionSpirit, box);
    }
    Invalidate(true);
    Send(zrmsg::kOperationReplaced);
}

// Without selectable layers an empty box is returned and the outline already drawn stays.
// Otherwise the old outline is cleared, even when no new one is wanted.
BoundBox ZrWorkspace::getSelectEntity(bool outline) {
    const std::vector<ZrLayerref*> layers = GetSelectableLayers();
    if (layers.empty()) return BoundBox();
    std::vector<ZrEntity*> taken;
    const BoundBox box = GatherAll(layers, taken);
    if (selectionSpirit) {
        selectionSpirit->ClearGeo();
        if (outline) {
            zredit::AppendBoxOutline(selectionSpirit, box);
            Invalidate(true);
        }
    }
    return box;
}

bool ZrWorkspace::isFindSelectEntity() {
    std::vector<ZrEntity*> entities;
    std::vector<ZrGeoShape*> shapes;
    for (ZrLayerref* l : GetSelectableLayers()) {
        l->GetSelectedEntity(entities);
        l->GetSelectedGeoshape(shapes);
        // Selected shapes count here even without a source entity, so true does not promise that
        // the gathering above finds a selection.
        if (!entities.empty() || !shapes.empty()) return true;
    }
    return false;
}

void ZrWorkspace::deleteEntitys(bool wholeLayer) {
    if (context && context->GetShowImage()) return;
    const std::vector<ZrLayerref*> layers = GetSelectableLayers();
    if (layers.empty()) return;
    std::vector<ZrEntity*> removed;
    for (ZrLayerref* x : layers) {
        std::vector<ZrEntity*> own;
        x->GetSelectedEntity(own);
        // Seeded with the selected entities, so one that also has selected shapes, or several of
        // them, is unlinked only once.
        std::unordered_set<ZrEntity*> inOwn(own.begin(), own.end());
        std::vector<ZrGeoShape*> shapes;
        x->GetSelectedGeoshape(shapes);
        for (ZrGeoShape* s : shapes) {
            ZrEntity* e = s->GetSourceEntity();
            if (e && inOwn.insert(e).second) own.push_back(e);
        }
        // The whole layer goes only if nothing at all is selected on it; even a selected shape
        // without a source entity prevents that.
        if (wholeLayer && own.empty() && shapes.empty()) own = x->GetAllEntity();
        for (ZrEntity* e : own) UnlinkEntity(e);
        removed.insert(removed.end(), own.begin(), own.end());
        x->SetDirty(true);
        x->Update();
    }
    // Recorded once after all layers, so one undo step covers the whole deletion. If nothing was
    // removed, ItemDelete returns without recording.
    ItemDelete(this, std::move(removed));
    WorldRedraw();
}
