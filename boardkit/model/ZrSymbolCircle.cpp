/*
 * Answers each drawing, measuring and naming request for a round symbol from its radius alone, so
 * position matters only when drawing or making a shape, and angle never does.
 */
#include "boardkit/model/ZrSymbolCircle.h"

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoCircle.h"

ZrSymbolCircle* ZrSymbolCircle::Create() {
    return new ZrSymbolCircle();
}

BoundBox ZrSymbolCircle::GetBoundBox() {
    return BoundBox(-m_radius, m_radius, -m_radius, m_radius);
}

void ZrSymbolCircle::Draw(ZrContext* ctx, const AcGePoint2d& position, double, ZrEntity*) {
    if (ctx) ctx->DrawGeoCircle(position, m_radius);
}

void ZrSymbolCircle::TransToGeoShape(AcGePoint2d position, double, std::vector<ZrGeoShape*>& out) {
    out.push_back(ZrGeoShape::Create(new ZrGeoCircle(position, m_radius)));
}

// The copy is made by name as a plain circle, so a derived class that keeps this method is cloned
// without its own type and fields.
ZrSymbol* ZrSymbolCircle::Clone() {
    ZrSymbolCircle* copy = ZrSymbolCircle::Create();
    copy->m_radius = m_radius;
    CloneBaseInto(copy);
    return copy;
}

std::wstring ZrSymbolCircle::FormatStr(ZRUnitType unit) {
    // The radius is in millimetres: 0.5 gives 0.5 * 1000 / 25.4 * 2, about 39.37 mil across.
    if (unit == ZR_UNIT_INCH) return L"r" + FormatGeneral(m_radius * 1000 / 25.4 * 2) + L"mil";
    return L"r" + FormatGeneral(2 * m_radius) + L"mm";
}

std::wstring ZrSymbolCircle::getSizeStr(ZRUnitType unit) {
    return FormatStr(unit);
}

std::wstring ZrSymbolCircle::GetODBName(ZRUnitType unit) {
    return L"r" + OdbSizeText(2 * m_radius, unit);
}

ZrSymbol* ZrSymbolCircle::SetToMirroring(const int&, bool* created) {
    return MirrorsToItself(created);
}
