/*
 * Draws, measures and converts a symbol by passing its placement to each listed entity. The list
 * holds plain pointers, filled from a layer, by hand or by mirroring; a second list marks the
 * mirrored copies this symbol must release itself. Mirroring fills the slot for its mode before
 * linking the family, and flags its copies so that a later SetLayer does not pick them up as
 * original members.
 */
#include "boardkit/model/ZrSymbolUser.h"

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrMirrorFamily.h"
#include "boardkit/shapes/ZrGeo.h"

ZrSymbolUser* ZrSymbolUser::Create() {
    return new ZrSymbolUser();
}

ZrSymbolUser::~ZrSymbolUser() {
    // Only the copies without a parent are released; the other listed entities belong elsewhere
    // and must be left alone.
    for (ZrEntity* e : m_ownedCopies) e->Release();
    UnlinkMirrorFamily(this, [](ZrSymbolUser* s, int mode) -> ZrSymbolUser*& { return s->Variant(mode); });
}

ZrSymbolUser*& ZrSymbolUser::Variant(int mode) {
    return mode == 0 ? m_pXMirror : mode == 1 ? m_pYMirror : m_pXYMirror;
}

void ZrSymbolUser::SetLayer(ZrLayerref* layerref) {
    if (!layerref) return;
    list_head* head = layerref->GetEntityHead();
    // The list is circular, so the walk ends on returning to the head, and an empty list ends at
    // once.
    for (list_head* p = head->next; p != head; p = p->next) {
        auto* e = static_cast<ZrEntity*>(ZrObject::FromLink(p));
        // Mirrored copies can sit in the same layer as their sources; without this test the symbol
        // would show both.
        if (!e->IsUsersymbolentity()) m_entities.push_back(e);
    }
}

void ZrSymbolUser::AppendEntity(ZrEntity* entity) {
    if (entity) m_entities.push_back(entity);
}

BoundBox ZrSymbolUser::GetBoundBox() {
    BoundBox box;
    for (ZrEntity* e : m_entities) box.Combine(e->GetBoundBox());
    return box;
}

void ZrSymbolUser::Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* pad) {
    DrawAllEntity(ctx, position, angle, pad);
}

void ZrSymbolUser::DrawAllEntity(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* pad) {
    if (!ctx) return;
    const AcGeMatrix2d placement = Placement(position, angle);
    if (pad && pad->IsUsersymboldraw()) {
        DrawAllHighLight(ctx, position, angle, pad);
        return;
    }
    // The pad is drawn in the colour its layer's pass set for it (its own,
    // the layer's, or the channel of a measuring raster), not in the colour
    // its layer shows on the screen.
    const std::uint32_t padColour = CurrentGlColour();
    const bool padPositive = !pad || pad->IsPositive();
    for (ZrEntity* e : m_entities) {
        // Both the member and the pad must be positive. Two negatives do not cancel: a negative
        // member on a negative pad still takes the branches below.
        if (e->IsPositive() && padPositive) {
            SetGlColour(padColour);
            e->Draw(ctx, placement);
        } else if (ctx->GetDrawMode() == 0) {
            // In draw mode 0 a negative member is painted black over what was drawn before it, so
            // member order affects the picture.
            SetGlColour(0);
            e->Draw(ctx, placement);
            // The pad's colour comes back before the stippled pass, which would otherwise draw
            // black on black.
            SetGlColour(padColour);
            if (ctx->GetNegViewState()) {
                SetGlStipple(true);
                e->Draw(ctx, placement);
                SetGlStipple(false);
            }
        } else {
            SetGlColour(padColour);
            e->Draw(ctx, placement);
        }
    }
    // The caller gets back the colour it had set, even if a member's own drawing changed it.
    SetGlColour(padColour);
}

void ZrSymbolUser::DrawAllHighLight(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity*) {
    const AcGeMatrix2d placement = Placement(position, angle);
    SetGlColour(0xFFFFFF);
    for (ZrEntity* e : m_entities) e->Draw(ctx, placement);
}

void ZrSymbolUser::TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) {
    const AcGeMatrix2d placement = Placement(position, angle);
    std::vector<ZrGeoShape*> fresh;
    for (ZrEntity* e : m_entities) {
        // The scratch list is emptied for each member so that no shape is appended twice, while
        // shapes already in the caller's list stay.
        fresh.clear();
        e->TransToGeoShapes(placement, fresh);
        out.insert(out.end(), fresh.begin(), fresh.end());
    }
}

ZrSymbol* ZrSymbolUser::Clone() {
    ZrSymbolUser* copy = Create();
    // Only the member pointers are shared; the list of owned copies stays behind, so the clone
    // never releases them. A clone of a variant must therefore not be used after that variant is
    // gone.
    copy->m_entities = m_entities;
    return copy;
}

ZrSymbol* ZrSymbolUser::SetToMirroring(const int& mode, bool* created) {
    if (created) *created = false;
    if (mode < 0 || mode > 2) return nullptr;
    ZrSymbolUser*& variant = Variant(mode);
    if (variant) return variant;

    static const wchar_t* const kSuffix[3] = {L"_XMirror", L"_YMirror", L"_XYMirror"};
    ZrSymbolUser* mirrored = Create();
    const AcGePoint2d origin(0, 0);
    for (ZrEntity* e : m_entities) {
        ZrEntity* copy = e->SetToMirroring(origin, mode, true, true);
        // A member that yields no copy is left out, so a variant can list fewer members than its
        // source.
        if (!copy) continue;
        copy->SetUsersymbolentity(true);
        mirrored->m_entities.push_back(copy);
        // A copy that joined no layer in step has no other owner.
        if (!copy->GetParent()) mirrored->m_ownedCopies.push_back(copy);
    }
    mirrored->SetName((std::wstring(GetName()) + kSuffix[mode]).c_str());
    variant = mirrored;
    if (created) *created = true;
    // The slot is already set here, as the helper finds the new variant only through this symbol's
    // slots.
    LinkMirrorFamily(this, [](ZrSymbolUser* s, int m) -> ZrSymbolUser*& { return s->Variant(m); });
    return mirrored;
}
