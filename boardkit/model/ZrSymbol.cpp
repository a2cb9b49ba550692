#include "boardkit/model/ZrSymbol.h"

#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "geometry/AcGeVector2d.h"

AcGeMatrix2d ZrSymbol::Placement(const AcGePoint2d& position, double angle) {
    return AcGeMatrix2d::translation(position.asVector()) * AcGeMatrix2d::rotation(angle);
}

ZrSymbol::~ZrSymbol() {
    // Gone from under its layer: the layer rebuilds its index lookup.
    if (m_pOwner) m_pOwner->SymbolRenumbered();
}

void ZrSymbol::SetSymbolIndex(int index) {
    m_nSymbolIndex = index;
    if (m_pOwner) m_pOwner->SymbolRenumbered();
}

void ZrSymbol::CloneBaseInto(ZrSymbol* copy) const {
    copy->SetSymbolIndex(m_nSymbolIndex);
    copy->SetObjectId(GetObjectId());
}

std::wstring ZrSymbol::PairText(double w, double h, ZRUnitType unit) {
    if (unit == ZR_UNIT_INCH) return FormatGeneral(w * 1000 / 25.4) + L"X" + FormatGeneral(h * 1000 / 25.4) + L"mil";
    return FormatGeneral(w) + L"X" + FormatGeneral(h) + L"mm";
}

std::wstring ZrSymbol::OdbPairText(const wchar_t* prefix, double w, double h, ZRUnitType unit) {
    return prefix + OdbSizeText(w, unit) + L"x" + OdbSizeText(h, unit);
}

std::wstring ZrSymbol::OdbSizeText(double mm, ZRUnitType unit) {
    constexpr int kDigits = 10;
    return FormatGeneral(unit == ZR_UNIT_INCH ? mm * 1000 / 25.4 : mm * 1000, kDigits);
}
