/*
 * Holds a rout path as an intrusive list of lines and arcs and passes each geometric operation on
 * to the members in path order. The path keeps no coordinates of its own: its box and its start
 * point are read from the members at each call. AppendEntity admits lines and arcs alone, which
 * the casts here rely on, and from then on the path releases the member. Calls that change the
 * geometry also set the path's dirty flag.
 */
#include "boardkit/model/ZrRouting.h"

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

bool IsPathKind(ZrEntity* e) {
    return e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC);
}

// Whatever is not a line is cast to an arc, so the entity must have passed IsPathKind.
AcGePoint2d StartOf(ZrEntity* e) {
    return e->GetEntityType() == ENTITY_SEG ? static_cast<ZrSeg*>(e)->GetStartPoint()
                                            : static_cast<ZrArc*>(e)->GetStartPoint();
}

}  // namespace

ZrRouting* ZrRouting::Create() {
    return new ZrRouting();
}

ZrRouting::ZrRouting() {
    list_init(&m_members);
}

// Each member is unlinked before its release, so the head does not lead to freed memory and the
// loop ends once it points to itself.
ZrRouting::~ZrRouting() {
    while (!list_empty(&m_members)) {
        list_head* first = m_members.next;
        list_del(first);
        ZrObject::FromLink(first)->Release();
    }
}

void ZrRouting::Release() {
    delete this;
}

// The vector is a snapshot of the list; the path still owns the members in it.
std::vector<ZrEntity*> ZrRouting::Members() {
    std::vector<ZrEntity*> out;
    for (list_head* p = m_members.next; p != &m_members; p = p->next)
        out.push_back(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
    return out;
}

void ZrRouting::AppendEntity(ZrEntity* member) {
    // A refused entity is not released; it stays with the caller.
    if (!IsPathKind(member)) return;
    SetObjectOwner(this, member);
    // list_add_tail overwrites the link without unlinking it first, so the member must not sit in
    // another list.
    list_add_tail(member->GetLink(), &m_members);
    SetDirty(true);
}

void ZrRouting::Rotated(AcGePoint2d centre, double angle) {
    for (ZrEntity* m : Members()) m->Rotated(centre, angle);
    SetDirty(true);
}

BoundBox ZrRouting::GetBoundBox() {
    BoundBox b;
    for (ZrEntity* m : Members()) b.Combine(m->GetBoundBox());
    return b;
}

void ZrRouting::Draw(ZrContext* context) {
    const std::vector<ZrEntity*> members = Members();
    if (members.empty()) return;
    const AcGePoint2d start = StartOf(members.front());
    for (ZrEntity* m : members) m->Draw(context);
    // The mark follows the first member's symbol, not the path's own: a symbol 0.1 wide gives a
    // circle 0.12 across.
    if (ZrSymbol* s = members.front()->GetSymbol()) DrawLeadinPoint(context, start, 1.2 * s->GetBoundBox().Width());
}

void ZrRouting::DrawLeadinPoint(ZrContext* context, AcGePoint2d point, double size) {
    SetGlColour(0xFFFFFF);
    const double h = size / 2;
    // The size is the diameter; two half circles, left to right and right to left, close the ring.
    const AcGePoint2d left(point.x - h, point.y), right(point.x + h, point.y);
    context->DrawArc(point, left, right, 0, false);
    context->DrawArc(point, right, left, 0, false);
    ZrLayerref* layer = GetOwnerLayer();
    if (layer && layer->GetLayer()) {
        const std::uint32_t c = layer->GetLayer()->GetColor();
        SetGlColour(c);
    }
}

// The symbol is shared, not copied, and the members are left for the caller to add.
ZrRouting* ZrRouting::EmptyCopy() const {
    ZrRouting* c = Create();
    c->m_compensate = m_compensate;
    c->m_pSymbol = m_pSymbol;
    return c;
}

ZrEntity* ZrRouting::Clone() {
    ZrRouting* c = EmptyCopy();
    for (ZrEntity* m : Members()) c->AppendEntity(m->Clone());
    return c;
}

void ZrRouting::Offset(double dx, double dy) {
    for (ZrEntity* m : Members()) m->Offset(dx, dy);
    SetDirty(true);
}

void ZrRouting::TransFormBy(AcGeMatrix2d matrix) {
    for (ZrEntity* m : Members()) m->TransFormBy(matrix);
    SetDirty(true);
}

void ZrRouting::ResizeGlobal(const double& size, const int& joinKind) {
    for (ZrEntity* m : Members()) m->ResizeGlobal(size, joinKind);
    if (m_pSymbol) ResizeBySymbol(size, joinKind);
    SetDirty(true);
}

ZrSymbol* ZrRouting::GetSymbol() {
    if (m_pSymbol) return m_pSymbol;
    const std::vector<ZrEntity*> members = Members();
    return members.empty() ? nullptr : members.front()->GetSymbol();
}

ZrEntity* ZrRouting::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                    const bool& aboutPoint) {
    if (!copy) {
        for (ZrEntity* m : Members()) m->SetToMirroring(point, mode, false, aboutPoint);
        SetDirty(true);
        return this;
    }
    ZrRouting* c = EmptyCopy();
    for (ZrEntity* m : Members()) {
        // A member has no layer in step, so its copy stays free until the
        // new path takes it.
        ZrEntity* mirrored = m->SetToMirroring(point, mode, true, aboutPoint);
        // AppendEntity would ignore a copy of another kind and leave it without an owner, so such
        // a copy is released here.
        if (IsPathKind(mirrored))
            c->AppendEntity(mirrored);
        else if (mirrored)
            mirrored->Release();
    }
    c->SetDirty(true);
    AppendMirrorEntityToLayer(c);
    return c;
}
