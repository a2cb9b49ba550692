/*
 * Keeps a filled region as an ordered list of loops and measures, draws, copies, moves, mirrors
 * and resizes it by handing the work to each loop in turn. Order carries meaning: the first loop
 * counts as the outline and later ones as holes, so every copy appends loops in list order. The
 * bounding box is computed on demand and stored; code that changes loops marks the surface dirty,
 * and a box to be kept is stored again after that. Drawing and resizing go through temporary shape
 * surfaces, which are released before the method returns.
 */
#include "boardkit/model/ZrSurface.h"

#include <cmath>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// The next link is read before the callback runs, so the callback may unlink the current loop or
// move it to another list, as Draw does.
template <class F>
void ForEachLoop(list_head* head, F&& f) {
    for (list_head* p = head->next; p != head;) {
        list_head* next = p->next;
        f(ZrGeoLoop::FromLink(p));
        p = next;
    }
}

}  // namespace

ZrSurface* ZrSurface::Create() {
    return new ZrSurface();
}

ZrSurface::ZrSurface() {
    list_init(&m_loops);
}

ZrSurface::~ZrSurface() {
    ClearAllLoop();
}

void ZrSurface::Release() {
    Destroy();
}

// The loop must not be linked in another list, because linking it here overwrites its links. Its
// place decides its role: the first loop appended becomes the outline.
void ZrSurface::AppendLoop(ZrGeoLoop* loop) {
    list_add_tail(loop->GetLink(), &m_loops);
    SetDirty(true);
}

void ZrSurface::ClearAllLoop() {
    while (!list_empty(&m_loops)) {
        list_head* first = m_loops.next;
        // Unlinked before its release, so the list never points at a released loop.
        list_del(first);
        ZrGeoLoop::FromLink(first)->Release();
    }
    SetDirty(true);
}

void ZrSurface::Rotated(AcGePoint2d centre, double angle) {
    RotateByMatrix(centre, angle);
}

long long ZrSurface::GetVertexCount() {
    long long n = 0;
    ForEachLoop(&m_loops, [&](ZrGeoLoop* l) { n += l->GetVertexCount(); });
    return n;
}

BoundBox ZrSurface::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    BoundBox b;
    ForEachLoop(&m_loops, [&](ZrGeoLoop* l) { b.Combine(l->GetBoundBox()); });
    return StoreBox(b);
}

void ZrSurface::Draw(ZrContext* context) {
    ZrGeoSurface* lent = ZrGeoSurface::Create();
    ForEachLoop(&m_loops, [&](ZrGeoLoop* l) {
        // The loop has one link only, so it must leave this list before it can join the other.
        list_del(l->GetLink());
        lent->AppendLoop(l);
    });
    context->DrawSurface(lent);
    // Back in the same order, belonging to no shape surface again.
    list_head* head = lent->GetLoopHead();
    ForEachLoop(head, [&](ZrGeoLoop* l) {
        list_del(l->GetLink());
        l->SetParentSurface(nullptr);
        // Linked directly rather than through AppendLoop, which would mark the surface dirty
        // although its geometry has not changed.
        list_add_tail(l->GetLink(), &m_loops);
    });
    // The list is empty again by now, so the release takes no loops with it.
    lent->Release();
}

ZrGeoSurface* ZrSurface::CopyLoops() const {
    ZrGeoSurface* s = ZrGeoSurface::Create();
    ForEachLoop(const_cast<list_head*>(&m_loops), [&](ZrGeoLoop* l) { s->AppendLoop(l->Clone()); });
    return s;
}

ZrEntity* ZrSurface::Clone() {
    return CopyTo(Create(), nullptr);
}

ZrEntity* ZrSurface::CloneIn(ObjectBlocks& blocks) {
    return CopyTo(InBlock(new (blocks.RoomFor<ZrSurface>()) ZrSurface), &blocks);
}

// The box is stored last because each AppendLoop marks the copy dirty.
ZrSurface* ZrSurface::CopyTo(ZrSurface* c, ObjectBlocks* blocks) const {
    ForEachLoop(const_cast<list_head*>(&m_loops), [&](ZrGeoLoop* l) { c->AppendLoop(l->Clone(blocks)); });
    c->SetPositive(IsPositive());
    // The same loops have the same box.
    if (HasCachedBox()) c->StoreBox(m_box);
    return c;
}

void ZrSurface::Offset(double dx, double dy) {
    // A stored box moves with the loops: each coordinate moves by the same
    // sum, whose rounding keeps their order, so the extremes of straight
    // edges move exactly and an arc's to within a rounding. The copies of a
    // step-and-repeat block would otherwise box every vertex of every copy
    // again.
    const bool kept = HasCachedBox();
    // Copied before the transform marks the surface dirty.
    BoundBox box = m_box;
    TransFormBy(AcGeMatrix2d::translation(AcGeVector2d(dx, dy)));
    if (!kept) return;
    box.Offset(dx, dy);
    StoreBox(box);
}

void ZrSurface::TransFormBy(AcGeMatrix2d matrix) {
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    ForEachLoop(&m_loops, [&](ZrGeoLoop* l) { l->TransFormBy(matrix); });
    SetDirty(true);
}

void ZrSurface::TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) {
    shapes.push_back(ZrGeoShape::Create(CopyLoops()));
}

ZrEntity* ZrSurface::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                    const bool& aboutPoint) {
    // Fixed before any loop changes, so all loops mirror about one centre and holes keep their
    // place in the outline. Without aboutPoint the given point is ignored.
    const AcGePoint2d centre = aboutPoint ? point : GetBoundBox().Center();
    ZrSurface* result = this;
    if (copy) {
        result = Create();
        ForEachLoop(&m_loops, [&](ZrGeoLoop* l) { result->AppendLoop(l->SetToMirroring(mode, true, centre)); });
    } else {
        ForEachLoop(&m_loops, [&](ZrGeoLoop* l) { l->SetToMirroring(mode, false, centre); });
    }
    result->SetPositive(IsPositive());
    result->SetDirty(true);
    if (copy) AppendMirrorEntityToLayer(result);
    return result;
}

void ZrSurface::ResizeGlobal(const double& size, const int& joinKind) {
    ZrGeoSurface* temp = CopyLoops();
    std::vector<ZrGeoSurface*> pieces;
    // Half the size goes to each side: a size of 0.2 moves every edge by 0.1, so a width of 1
    // becomes 1.2.
    SurfaceOffset({temp}, size / 2, static_cast<ZrJoinType>(joinKind), pieces);
    ClearAllLoop();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        ZrSurface* target = this;
        if (i > 0) {
            target = Create();
            target->SetPositive(IsPositive());
        }
        // Cloned, since the pieces are released with their own loops below.
        for (ZrGeoLoop* l = pieces[i]->GetOutline(); l; l = pieces[i]->GetNextLoop(l)) target->AppendLoop(l->Clone());
        if (i > 0) {
            // A surface outside any layer in step has nowhere to put them.
            if (GetOwnerLayer()) {
                Attribute* mark = Attribute::Create();
                mark->SetValue(kSplitFromKey, ZrVariant::FromPointer(this));
                target->SetObjectAttribute(mark);
                AppendMirrorEntityToLayer(target);
            } else
                target->Release();
        }
    }
    temp->Release();
    for (ZrGeoSurface* s : pieces) s->Release();
    SetDirty(true);
}

double ZrSurface::GetArea() {
    double area = 0;
    bool first = true;
    ForEachLoop(&m_loops, [&](ZrGeoLoop* l) {
        // With an outline of 10 and holes of 2 and 1 the sum runs 10, 8, 7. Without loops it stays
        // 0.
        area += first ? l->GetArea() : -l->GetArea();
        first = false;
    });
    return area;
}

bool ZrSurface::CheckSameSurface(ZrSurface* other) {
    auto count = [](list_head* h) {
        int n = 0;
        for (list_head* p = h->next; p != h; p = p->next) ++n;
        return n;
    };
    if (count(&m_loops) != count(&other->m_loops)) return false;
    const BoundBox a = GetBoundBox(), b = other->GetBoundBox();
    // Widths of 5.000 and 5.008 match, 5.000 and 5.020 do not. Only totals are compared, so
    // different outlines with equal figures also pass.
    return std::fabs(a.Width() - b.Width()) <= 0.01 && std::fabs(a.Height() - b.Height()) <= 0.01 &&
           std::fabs(GetArea() - other->GetArea()) <= 0.001;
}

bool ZrSurface::HasAttri(const char* key) const {
    _variant_t v;
    // Only whether GetValue succeeds counts; the value read into v is dropped.
    return GetObjectAttribute() && GetObjectAttribute()->GetValue(key, v);
}

void ZrSurface::SetAttri(const char* key) {
    // The attribute object is made on first use, so later flags join the same one.
    if (!GetObjectAttribute()) SetObjectAttribute(Attribute::Create());
    GetObjectAttribute()->SetValue(key, ZrVariant::FromInt(1));
}

bool ZrSurface::IsLine2Pad() const {
    return HasAttri("bool_entity_line2Pad");
}
void ZrSurface::SetLine2PadAttri() {
    SetAttri("bool_entity_line2Pad");
}
bool ZrSurface::IsResidueCopper() const {
    return HasAttri("bool_surface_residue_copper");
}
void ZrSurface::SetResidueCopperAttri() {
    SetAttri("bool_surface_residue_copper");
}
