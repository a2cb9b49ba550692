/*
 * Keeps a list of owned surfaces and serves bounds, drawing and shape output by walking it,
 * placing each surface at the requested position and angle. Mirroring builds a second symbol from
 * mirrored surfaces, stores it in the slot for its mode and then links the family, so a later call
 * finds it there. Cloning and resizing also build new symbols, but leave them outside the family.
 */
#include "boardkit/model/ZrSymbolDiy.h"

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrMirrorFamily.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoSurface.h"

ZrSymbolDiy* ZrSymbolDiy::Create() {
    return new ZrSymbolDiy();
}

ZrSymbolDiy::~ZrSymbolDiy() {
    for (ZrGeoSurface* s : m_surfaces) ZrGeo::Release(s);
    // The lambda lets the shared family helper reach the private slots, by reference so that it
    // can clear them as well as read them.
    UnlinkMirrorFamily(this, [](ZrSymbolDiy* s, int mode) -> ZrSymbolDiy*& { return s->Variant(mode); });
}

// Returns the slot itself, so callers can assign through it. Any mode other than 0 or 1 lands on
// the XY slot, so the range must be checked beforehand.
ZrSymbolDiy*& ZrSymbolDiy::Variant(int mode) {
    return mode == 0 ? m_pXMirror : mode == 1 ? m_pYMirror : m_pXYMirror;
}

void ZrSymbolDiy::AppendSurface(ZrGeoSurface* surface) {
    if (surface) m_surfaces.push_back(surface);
}

SymbolType ZrSymbolDiy::GetSymbolType() const {
    return m_nStoredType == kStoredCustomType ? SYMBOL_DIY : static_cast<SymbolType>(m_nStoredType);
}

BoundBox ZrSymbolDiy::GetBoundBox() {
    BoundBox box;
    for (ZrGeoSurface* s : m_surfaces) box.Combine(s->GetBoundBox());
    return box;
}

void ZrSymbolDiy::Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity*) {
    if (ctx == nullptr) return;
    const AcGeMatrix2d placement = Placement(position, angle);
    for (ZrGeoSurface* s : m_surfaces) ctx->DrawSurface(s, placement);
}

void ZrSymbolDiy::TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) {
    const AcGeMatrix2d placement = Placement(position, angle);
    for (ZrGeoSurface* s : m_surfaces) {
        // The transform changes the surface in place, so it is applied to a clone and the symbol's
        // own surface stays in the symbol's frame.
        ZrGeoSurface* placed = s->Clone();
        placed->TransFormBy(placement);
        out.push_back(ZrGeoShape::Create(placed));
    }
}

// The mirror links are not copied: the clone starts with empty slots and makes its own variants
// when asked.
ZrSymbol* ZrSymbolDiy::Clone() {
    ZrSymbolDiy* copy = ZrSymbolDiy::Create();
    for (ZrGeoSurface* s : m_surfaces) copy->AppendSurface(s->Clone());
    copy->m_nStoredType = m_nStoredType;
    return copy;
}

std::wstring ZrSymbolDiy::FormatStr(ZRUnitType) {
    return GetName();
}

std::wstring ZrSymbolDiy::getSizeStr(ZRUnitType) {
    return std::wstring();
}

std::wstring ZrSymbolDiy::GetODBName(ZRUnitType) {
    return GetName();
}

ZrSymbol* ZrSymbolDiy::SetToMirroring(const int& mode, bool* created) {
    if (created) *created = false;
    if (mode < 0 || mode > 2) return nullptr;
    ZrSymbolDiy*& variant = Variant(mode);
    if (variant) return variant;

    static const wchar_t* const kSuffix[3] = {L"_XMirror", L"_YMirror", L"_XYMirror"};
    ZrSymbolDiy* mirrored = ZrSymbolDiy::Create();
    mirrored->m_nStoredType = m_nStoredType;
    for (ZrGeoSurface* s : m_surfaces) mirrored->AppendSurface(s->SetToMirroring(mode));
    mirrored->SetName((std::wstring(GetName()) + kSuffix[mode]).c_str());
    // The slot must be filled before the linking call, which receives only this symbol and can
    // reach the new variant only through its slots.
    variant = mirrored;
    if (created) *created = true;
    UpdateMirrorSymbol();
    return mirrored;
}

void ZrSymbolDiy::UpdateMirrorSymbol() {
    LinkMirrorFamily(this, [](ZrSymbolDiy* s, int mode) -> ZrSymbolDiy*& { return s->Variant(mode); });
}

ZrSymbolDiy* ZrSymbolDiy::GetResizeGlobal(const double& size, const int& joinKind) {
    ZrSymbolDiy* resized = ZrSymbolDiy::Create();
    resized->m_nStoredType = m_nStoredType;
    std::vector<ZrGeoSurface*> grown;
    // Half the size goes to each side: with size 0.2 the offset is 0.1, and a surface 1.0 wide
    // becomes 1.2 wide.
    SurfaceOffset(m_surfaces, size / 2, static_cast<ZrJoinType>(joinKind), grown);
    for (ZrGeoSurface* s : grown) resized->AppendSurface(s);
    return resized;
}
