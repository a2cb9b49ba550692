/*
 * Carries out undo and redo of feature edits by relinking, transforming or exchanging the entities
 * that a command lists. A command is built after its edit has taken effect, so its first call is
 * an undo. Additions, deletions and copies move entities in and out of their layers' lists, while
 * moves, rotations and resizes change them in place. The applied flag, together with the list
 * link, decides who releases an entity. Layer indexes and the redraw follow in Refresh(), which
 * must come after the entities have changed.
 */
#include "auditcore/workspace/ZrEditCommands.h"

#include <unordered_set>
#include <utility>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrListSwap.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

// One mil is 0.0254 mm, so a resize by 10 mil reaches the entities as 0.254 mm.
constexpr double kMilToMm = 25.4 / 1000.0;

}  // namespace

// A link whose next is null or points to itself is in no list. Ownership rests on this test: a
// linked entity is the layer's to release, an unlinked one the command's.
bool IsEntityLinked(ZrEntity* entity) {
    list_head* link = entity->GetLink();
    return link->next != nullptr && link->next != link;
}

// An entity already out of its list is passed over, so unlinking twice does no harm.
void UnlinkEntity(ZrEntity* entity) {
    if (!IsEntityLinked(entity)) return;
    ZrLayerref::UnlinkEntity(entity);
    if (ZrLayerref* layer = entity->GetOwnerLayer()) layer->SetDirty(true);
}

// Only the contents change hands; both objects keep their address, owner layer and list position,
// so pointers held elsewhere stay valid. A false return comes before anything is changed, which
// lets the caller fall back on another way.
bool ExchangeEntityGeometry(ZrEntity* a, ZrEntity* b) {
    if (!a || !b || a->GetEntityType() != b->GetEntityType()) return false;
    switch (a->GetEntityType()) {
        case ENTITY_SEG: {
            auto* x = static_cast<ZrSeg*>(a);
            auto* y = static_cast<ZrSeg*>(b);
            const ZrSegData keep(x->GetStartPoint(), x->GetEndPoint());
            x->SetStartPoint(y->GetStartPoint());
            x->SetEndPoint(y->GetEndPoint());
            y->SetStartPoint(keep.GetStartPoint());
            y->SetEndPoint(keep.GetEndPoint());
            break;
        }
        case ENTITY_ARC: {
            auto* x = static_cast<ZrArc*>(a);
            auto* y = static_cast<ZrArc*>(b);
            const ZrArcData keep = *x;
            // Assigning through the ZrArcData base copies the arc's geometry alone. Assigning
            // whole entities would also involve the list link and the owner.
            static_cast<ZrArcData&>(*x) = static_cast<const ZrArcData&>(*y);
            static_cast<ZrArcData&>(*y) = keep;
            break;
        }
        case ENTITY_FLASH: {
            auto* x = static_cast<ZrFlash*>(a);
            auto* y = static_cast<ZrFlash*>(b);
            const AcGePoint2d p = x->GetPosition();
            const double angle = x->GetAngle();
            x->SetPosition(y->GetPosition());
            x->SetAngle(y->GetAngle());
            y->SetPosition(p);
            y->SetAngle(angle);
            break;
        }
        case ENTITY_SURFACE:
            // The loops are handed over by exchanging the two list heads, so no outline is copied.
            list_swap(static_cast<ZrSurface*>(a)->GetLoopHead(), static_cast<ZrSurface*>(b)->GetLoopHead());
            break;
        default:
            return false;
    }
    // The symbol has to travel with the geometry, or the restored points would be drawn with the
    // other state's symbol.
    ZrSymbol* s = a->GetSymbol();
    a->SetSymbol(b->GetSymbol());
    b->SetSymbol(s);
    a->SetDirty(true);
    b->SetDirty(true);
    return true;
}

// ---- Shared steps ----

ZrEntityCommand::ZrEntityCommand(ZrWorkspace* w, std::vector<ZrEntity*> list)
    : entities(std::move(list)), workspace(w) {}

// Entities without an owner layer are skipped. Three entities on layers A, B and A give A, B, so
// Refresh() rebuilds each index once.
std::vector<ZrLayerref*> ZrEntityCommand::Layers() const {
    std::vector<ZrLayerref*> out;
    std::unordered_set<ZrLayerref*> seen;
    for (ZrEntity* e : entities)
        if (ZrLayerref* l = e->GetOwnerLayer())
            if (seen.insert(l).second) out.push_back(l);
    return out;
}

bool ZrEntityCommand::HasJob() const {
    return workspace && workspace->GetCurJob();
}

bool ZrEntityCommand::HasWorkLayer() const {
    ZrStep* step = HasJob() ? workspace->GetCurJob()->GetWorkStep() : nullptr;
    return step && step->GetWorkLayer();
}

// Without a workspace the layers are still brought up to date; only the board nets and the redraw
// are left out.
void ZrEntityCommand::Refresh() {
    for (ZrLayerref* l : Layers()) {
        l->SetDirty(true);
        l->SetNetDirty(true);
        l->Update();
    }
    if (!workspace) return;
    if (ZrJob* job = workspace->GetCurJob())
        if (ZrStep* step = job->GetWorkStep()) step->SetNetDirty();
    workspace->WorldRedraw();
}

void ZrEntityCommand::Unlink() {
    for (ZrEntity* e : entities) UnlinkEntity(e);
}

// The link test matters: appending an entity that is already in the list would break the list's
// chain.
void ZrEntityCommand::Relink() {
    for (ZrEntity* e : entities) {
        e->SetDirty(true);
        if (IsEntityLinked(e)) continue;
        if (ZrLayerref* l = e->GetOwnerLayer()) l->AppendEntity(e);
    }
}

// Clearing the list makes a second call harmless, for example a destructor running after clear().
// Entities still linked are merely forgotten, since their layer owns them.
void ZrEntityCommand::ReleaseUnlinked() {
    for (ZrEntity*& e : entities) {
        if (e && !IsEntityLinked(e)) e->Release();
        e = nullptr;
    }
    entities.clear();
}

// ---- Kinds ----

AddShapCommand::~AddShapCommand() {
    if (!applied) ReleaseUnlinked();
}

void AddShapCommand::undo() {
    Unlink();
    applied = false;
    Refresh();
}

void AddShapCommand::redo() {
    Relink();
    applied = true;
    Refresh();
}

// Without a job this returns before applied changes, so the command goes on owning the deleted
// entities.
void DeleteShapCommand::undo() {
    if (!HasJob()) return;
    Relink();
    applied = false;
    Refresh();
}

void DeleteShapCommand::redo() {
    if (!HasWorkLayer()) return;
    Unlink();
    applied = true;
    Refresh();
}

// After an undo the entities are back in their layers and applied is false, so nothing is released
// here.
void DeleteShapCommand::clear() {
    if (applied) ReleaseUnlinked();
}

// An offset of (3, -2) is taken back by moving (-3, 2), starting from the current position rather
// than a stored one.
void MoveShapCommand::undo() {
    for (ZrEntity* e : entities) {
        e->SetDirty(true);
        e->Offset(-offset.x, -offset.y);
    }
    Refresh();
}

void MoveShapCommand::redo() {
    for (ZrEntity* e : entities) {
        e->SetDirty(true);
        e->Offset(offset.x, offset.y);
    }
    Refresh();
}

CopyShapCommand::~CopyShapCommand() {
    if (!applied) ReleaseUnlinked();
}

void CopyShapCommand::undo() {
    if (!HasWorkLayer()) return;
    Unlink();
    applied = false;
    Refresh();
}

void CopyShapCommand::redo() {
    if (!HasJob()) return;
    Relink();
    applied = true;
    Refresh();
}

MirrorShapCommand::~MirrorShapCommand() {
    if (copy && !applied) ReleaseUnlinked();
}

// Mirroring is its own inverse, so undo and redo make the same call: about the line x = 4, x = 10
// goes to -2 and then back to 10. Copies are instead taken out of their layers and put back.
void MirrorShapCommand::undo() {
    if (!HasJob()) return;
    if (copy)
        Unlink();
    else
        for (ZrEntity* e : entities) e->SetToMirroring(point, axis, false, aboutPoint);
    applied = false;
    Refresh();
}

void MirrorShapCommand::redo() {
    if (!HasJob()) return;
    if (copy)
        Relink();
    else
        for (ZrEntity* e : entities) e->SetToMirroring(point, axis, false, aboutPoint);
    applied = true;
    Refresh();
}

void RotateShapCommand::undo() {
    for (ZrEntity* e : entities) {
        e->SetDirty(true);
        e->Rotated(centre, -angle);
    }
    Refresh();
}

void RotateShapCommand::redo() {
    for (ZrEntity* e : entities) {
        e->SetDirty(true);
        e->Rotated(centre, angle);
    }
    Refresh();
}

// The resize must already have been carried out, because CollectPieces() looks for its split
// pieces in the layers. The command owns the kept copies from here on: with three entities and two
// copies, both copies are released and the plain form is used.
ResizeShapCommand::ResizeShapCommand(ZrWorkspace* w, std::vector<ZrEntity*> list, double mil, std::int32_t joinMode,
                                     std::vector<ZrEntity*> before)
    : ZrEntityCommand(w, std::move(list)), amount(mil), mode(joinMode), kept(std::move(before)) {
    // Kept copies only count when there is one per entity.
    if (!kept.empty() && kept.size() != entities.size()) {
        for (ZrEntity* k : kept)
            if (k) k->Release();
        kept.clear();
    }
    CollectPieces();
}

ResizeShapCommand::~ResizeShapCommand() {
    for (ZrEntity* k : kept)
        if (k) k->Release();
    ReleasePieces();
}

// A split piece carries the address of its source surface, which is only compared with the listed
// entities and never followed. Resetting the mark keeps a later command on the same surface from
// claiming the piece as well, which would give it two owners.
void ResizeShapCommand::CollectPieces() {
    const std::unordered_set<const void*> sources(entities.begin(), entities.end());
    for (ZrLayerref* l : Layers()) {
        for (ZrEntity* e : l->GetAllEntity()) {
            Attribute* table = e->GetObjectAttribute();
            _variant_t v;
            if (!table || !table->GetValue(ZrSurface::kSplitFromKey, v)) continue;
            const void* source = v.GetPointerAs<void>();
            if (!source || !sources.count(source)) continue;
            // Found once: the mark is spent.
            table->SetValue(ZrSurface::kSplitFromKey, ZrVariant::FromPointer(nullptr));
            pieces.push_back(e);
        }
    }
}

void ResizeShapCommand::ReleasePieces() {
    for (ZrEntity* p : pieces)
        if (!IsEntityLinked(p)) p->Release();
    pieces.clear();
}

// Needs one kept copy per entity. The fallback reads applied as it was before the call, so callers
// may update it only afterwards: for 2 mil, undo resizes by -0.0508 mm and redo by +0.0508 mm.
void ResizeShapCommand::Exchange() {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (ExchangeEntityGeometry(entities[i], kept[i])) continue;
        // A kind whose geometry cannot be exchanged is resized back and forth.
        entities[i]->SetDirty(true);
        entities[i]->ResizeGlobal((applied ? -amount : amount) * kMilToMm, mode);
    }
}

void ResizeShapCommand::undo() {
    // The pieces stay listed after unlinking, so that redo can put them back or release them.
    for (ZrEntity* p : pieces) UnlinkEntity(p);
    if (!kept.empty()) {
        Exchange();
    } else {
        for (ZrEntity* e : entities) {
            e->SetDirty(true);
            e->ResizeGlobal(-amount * kMilToMm, mode);
        }
    }
    applied = false;
    Refresh();
}

void ResizeShapCommand::redo() {
    if (!kept.empty()) {
        Exchange();
        for (ZrEntity* p : pieces) {
            p->SetDirty(true);
            if (!IsEntityLinked(p))
                if (ZrLayerref* l = p->GetOwnerLayer()) l->AppendEntity(p);
        }
    } else {
        // Resizing again splits again: the new pieces replace the old ones.
        ReleasePieces();
        for (ZrEntity* e : entities) {
            e->SetDirty(true);
            e->ResizeGlobal(amount * kMilToMm, mode);
        }
        // This has to follow the resize, as the new pieces and their marks exist only then.
        CollectPieces();
    }
    applied = true;
    Refresh();
}

// Entities whose symbol is not round keep it. The radius is set as an absolute value, so entities
// sharing one symbol may set it repeatedly with the same result.
void ModifyDcodeCommand::SetRadius(double r) {
    for (ZrEntity* e : entities) {
        if (auto* c = dynamic_cast<ZrSymbolCircle*>(e->GetSymbol())) c->SetRadius(r);
        e->SetDirty(true);
    }
    Refresh();
}

void ModifyDcodeCommand::undo() {
    SetRadius(oldRadius);
    applied = false;
}

void ModifyDcodeCommand::redo() {
    SetRadius(newRadius);
    applied = true;
}
