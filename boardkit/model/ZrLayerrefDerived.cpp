// Derived copies of a layer in step (clone, inverse polarity, mirrored,
// resized, united per net) and the edits that change all of its entities at
// once (offset, rotate, mirror, removal outside a box), with the corner query.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrListSwap.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

const char kInversePolarKey[] = "lrfPtr_Layerref_Polar";

template <class F>
void ForEachEntity(ZrLayerref* layerref, F&& f) {
    list_head* head = layerref->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) f(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
}

// A positive surface entity over the step's profile loop, or null when the
// step has no usable profile. Arcs of the profile stay arcs.
ZrSurface* ProfileSurface(ZrStep* step) {
    if (!step) return nullptr;
    const std::vector<ZrGeoShape*> profile = step->GetAllProfileGeoShape();
    const bool usable = profile.size() > 1 ||
                        (profile.size() == 1 && profile[0]->GetGeoRef() &&
                         profile[0]->GetGeoRef()->GetGeoType() == GEO_SURFACE);
    if (!usable) return nullptr;
    ZrGeoLoop* loop = step->GetProfileGeoLoop();
    if (!loop) return nullptr;
    ZrSurface* surface = ZrSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

ZrSurface* BoxSurface(const BoundBox& b) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(AcGePoint2d(b.minx, b.miny));
    loop->AppendVertex(AcGePoint2d(b.maxx, b.miny));
    loop->AppendVertex(AcGePoint2d(b.maxx, b.maxy));
    loop->AppendVertex(AcGePoint2d(b.minx, b.maxy));
    ZrSurface* surface = ZrSurface::Create();
    surface->AppendLoop(loop);
    return surface;
}

}  // namespace

ZrLayerref* ZrLayerref::Clone() {
    ZrLayerref* copy = Create();
    ForEachEntity(this, [copy](ZrEntity* e) { copy->AppendEntity(e->Clone()); });
    return copy;
}

ZrLayerref* ZrLayerref::TransPolar() {
    const BoundBox box = GetBoundBox();
    ZrSurface* cover = ProfileSurface(dynamic_cast<ZrStep*>(GetParent()));
    if (cover && box.IsValid() && !cover->GetBoundBox().Contain(box)) {
        cover->Release();
        cover = nullptr;
    }
    if (!cover) {
        if (!box.IsValid()) return nullptr;
        cover = BoxSurface(box);
    }
    ZrLayerref* copy = Create();
    copy->AppendEntity(cover);
    ForEachEntity(this, [copy](ZrEntity* e) {
        ZrEntity* c = e->Clone();
        c->SetPositive(!e->IsPositive());
        copy->AppendEntity(c);
    });
    copy->SetLayer(m_pLayer);
    copy->Update();
    return copy;
}

void ZrLayerref::SetInversePolar(ZrLayerref* copy) {
    Attribute* table = GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        SetObjectAttribute(table);
    }
    table->SetValue(kInversePolarKey, _variant_t::FromPointer(copy));
}

void ZrLayerref::AdoptInversePolar(ZrLayerref* copy) {
    SetInversePolar(copy);
    HoldDerivedLayer(kInversePolarKey, copy);
}

void ZrLayerref::ForgetReleasedInverse(const ZrLayerref* released) {
    // The remembered address must not outlive the copy it names.
    if (released && GetInversePolar() == released) SetInversePolar(nullptr);
}

void ZrLayerref::HoldDerivedLayer(const std::string& key, ZrLayerref* layer) {
    auto it = m_heldLayers.find(key);
    if (it != m_heldLayers.end()) {
        if (it->second == layer) return;
        ZrLayerref* old = it->second;
        m_heldLayers.erase(it);
        ForgetReleasedInverse(old);
        old->Release();
    }
    if (layer) m_heldLayers[key] = layer;
}

ZrLayerref* ZrLayerref::GetHeldDerivedLayer(const std::string& key) const {
    const auto it = m_heldLayers.find(key);
    return it == m_heldLayers.end() ? nullptr : it->second;
}

void ZrLayerref::DropHeldLayers() {
    // Taken out first: a held layer's release must not find itself here.
    std::map<std::string, ZrLayerref*> held;
    held.swap(m_heldLayers);
    for (auto& kv : held) {
        ForgetReleasedInverse(kv.second);
        kv.second->Release();
    }
}

ZrLayerref* ZrLayerref::GetInversePolar() {
    const Attribute* table = GetObjectAttribute();
    _variant_t v;
    if (!table || !table->GetValue(kInversePolarKey, v)) return nullptr;
    return v.GetPointerAs<ZrLayerref>();
}

ZrLayerref* ZrLayerref::GetMirroring(AcGePoint2d& point, int& mode) {
    ZrLayerref* copy = Create();
    ForEachEntity(this, [&](ZrEntity* e) {
        ZrEntity* c = e->Clone();
        copy->AppendEntity(c);
        c->SetToMirroring(point, mode, false, true);
    });
    copy->SetLayer(m_pLayer);
    return copy;
}

void ZrLayerref::MirrorOperation(AcGePoint2d& point, int& mode, bool& copy, bool& aboutPoint) {
    if (mode < 0 || mode > 2) return;
    // Copies appended on the way are not visited.
    for (ZrEntity* e : GetAllEntity()) {
        ZrEntity* result = e->SetToMirroring(point, mode, copy, aboutPoint);
        // A copy that joined no layer in step (a text's) would be lost: it
        // joins this one like the others.
        if (result && result != e && !result->GetParent()) AppendEntity(result);
    }
    SetDirty(true);
    Update();
}

void ZrLayerref::RotateOperation(double angle, AcGePoint2d centre) {
    if (angle < 1e-8) return;
    ForEachEntity(this, [&](ZrEntity* e) { e->Rotated(centre, angle); });
    SetDirty(true);
    Update();
}

ZrLayerref* ZrLayerref::ResizeGlobal(const double& size, const int& joinKind, bool all) {
    ZrLayerref* copy = Create();
    // The clone joins the copy before it is resized, so that the symbols it
    // grows into (and the pieces a surface splits into) land in the copy.
    for (ZrEntity* e : GetAllEntity()) {
        ZrEntity* c = e->Clone();
        copy->AppendEntity(c);
        if (all || e->IsPositive()) c->ResizeGlobal(size, joinKind);
    }
    ZrLayer* layer = ZrLayer::Create();
    layer->SetNegtive(false);
    layer->SetName((std::wstring(m_pLayer ? m_pLayer->GetName() : L"") + L"_st").c_str());
    if (m_pLayer) layer->SetOldName(m_pLayer->GetOldName());
    copy->SetOwnedLayer(layer);
    copy->Update();
    return copy;
}

ZrLayerref* ZrLayerref::GetContourizeRef() {
    ZrLayerref* copy = Create();
    for (const auto& net : m_nets) {
        std::vector<ZrGeoShape*> pieces;
        for (ZrGeoShape* s : net.second) {
            ZrGeo* geo = s ? s->GetGeoRef() : nullptr;
            if (ZrGeoSurface* surface = geo ? geo->TransToSurface() : nullptr)
                pieces.push_back(ZrGeoShape::Create(surface));
        }
        std::vector<ZrGeoShape*> united;
        Contourize(pieces, united);
        for (ZrGeoShape* s : pieces) s->Release();
        for (ZrGeoShape* s : united) {
            ZrGeo* geo = s->GetGeoRef();
            if (geo && geo->GetGeoType() == GEO_SURFACE) {
                auto* surface = static_cast<ZrGeoSurface*>(geo);
                ZrSurface* entity = ZrSurface::Create();
                for (ZrGeoLoop* l = surface->GetOutline(); l; l = surface->GetNextLoop(l)) entity->AppendLoop(l->Clone());
                copy->AppendEntity(entity);
            }
            s->Release();
        }
    }
    copy->Update();
    return copy;
}

void ZrLayerref::DeleteOutside(BoundBox b) {
    bool removed = false;
    for (ZrEntity* e : GetAllEntity()) {
        const BoundBox eb = e->GetBoundBox();
        if (eb.minx > b.maxx || eb.maxx < b.minx || eb.miny > b.maxy || eb.maxy < b.miny) {
            UnlinkEntity(e);
            e->Release();
            removed = true;
        }
    }
    if (!removed) return;
    // Shapes made from the released entities would point at them: the shapes
    // and the nets go, as when all entities are cleared (an emptied layer is
    // not rebuilt by Update).
    ClearAllGeoShape();
    SetDirty(true);
    m_bNetDirty = true;
    Update();
}

void ZrLayerref::Offset(double dx, double dy) {
    ForEachEntity(this, [&](ZrEntity* e) { e->Offset(dx, dy); });
    SetDirty(true);
    m_bNetDirty = true;
}

AcGePoint2d ZrLayerref::ExtremeEntityPosition(int corner, std::vector<EntityType> kinds) {
    static const AcGePoint2d kStart[4] = {AcGePoint2d(25400, 25400), AcGePoint2d(-25400, -25400),
                                          AcGePoint2d(25400, -25400), AcGePoint2d(-25400, 25400)};
    if (corner < 0 || corner > 3) return AcGePoint2d(0, 0);
    AcGePoint2d best = kStart[corner];
    // Corners 0 and 1 rank by x + y, corners 2 and 3 by x - y; 0 and 2 want
    // the smaller value (ties: smaller x), 1 and 3 the larger (larger x).
    const double sy = corner < 2 ? 1 : -1;
    const double sign = corner % 2 == 0 ? 1 : -1;
    ForEachEntity(this, [&](ZrEntity* e) {
        if (std::find(kinds.begin(), kinds.end(), e->GetEntityType()) == kinds.end()) return;
        const AcGePoint2d c = e->GetCenterPoint();
        const double key = sign * (c.x + sy * c.y), bestKey = sign * (best.x + sy * best.y);
        if (key < bestKey || (key == bestKey && sign * c.x < sign * best.x)) best = c;
    });
    return best;
}

void ZrLayerref::SwapFeatures(ZrLayerref* other) {
    if (!other || other == this) return;
    // Derived shapes, nets and indexes describe the entities leaving.
    ClearAllGeoShape();
    other->ClearAllGeoShape();
    DropIndexes();
    other->DropIndexes();
    list_swap(&m_entities, &other->m_entities);
    list_swap(&m_symbols, &other->m_symbols);
    ForEachEntity(this, [this](ZrEntity* e) { SetObjectOwner(this, e); });
    ForEachEntity(other, [other](ZrEntity* e) { SetObjectOwner(other, e); });
    for (ZrLayerref* side : {this, other}) {
        list_head* head = side->GetSymbolHead();
        for (list_head* p = head->next; p != head; p = p->next)
            static_cast<ZrSymbol*>(ZrObject::FromLink(p))->m_pOwner = side;
        side->SymbolRenumbered();
        side->RefreshSymbolMap();
    }
    const std::ptrdiff_t selected = m_selectedCount.load(std::memory_order_relaxed);
    m_selectedCount.store(other->m_selectedCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other->m_selectedCount.store(selected, std::memory_order_relaxed);
    std::swap(m_routRecords, other->m_routRecords);
    std::swap(m_pFileFormat, other->m_pFileFormat);
    // Ids are never reused on either side.
    m_nNextId = other->m_nNextId = std::max(m_nNextId, other->m_nNextId);
    for (ZrLayerref* side : {this, other}) {
        side->SetDirty(true);
        side->m_bNetDirty = true;
        side->m_box = BoundBox();
    }
}
