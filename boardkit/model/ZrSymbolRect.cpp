/*
 * Derives a rectangle's drawing and its quad shape from one shared corner calculation, so both
 * agree on placement and corner order. The bounds come straight from the width and height and
 * ignore any placement. Texts are built from the same two sizes.
 */
#include "boardkit/model/ZrSymbolRect.h"

#include <cmath>

#include "boardkit/model/ZrContext.h"
#include "boardkit/shapes/ZrGeoQuad.h"

ZrSymbolRect* ZrSymbolRect::Create() {
    return new ZrSymbolRect();
}

BoundBox ZrSymbolRect::GetBoundBox() {
    return BoundBox(-m_width / 2, m_width / 2, -m_height / 2, m_height / 2);
}

// The corners go round counter-clockwise from the lower left before placement. Draw depends on
// this order, since it takes corners 0 and 2 as opposite ends.
void ZrSymbolRect::Corners(const AcGePoint2d& position, double angle, AcGePoint2d out[4]) const {
    const AcGeMatrix2d p = Placement(position, angle);
    const double w = m_width / 2, h = m_height / 2;
    out[0] = AcGePoint2d(-w, -h).Transform(p);
    out[1] = AcGePoint2d(w, -h).Transform(p);
    out[2] = AcGePoint2d(w, h).Transform(p);
    out[3] = AcGePoint2d(-w, h).Transform(p);
}

void ZrSymbolRect::Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity*) {
    if (ctx == nullptr) return;
    AcGePoint2d corners[4];
    Corners(position, angle, corners);
    // A side under 1e-8 leaves no area to fill, so a zero-width line is drawn. The diagonal then
    // coincides with the remaining side: 2 by 0 gives (-1, 0) to (1, 0).
    if (std::fabs(m_width) < 1e-8 || std::fabs(m_height) < 1e-8)
        ctx->DrawGeoSeg(corners[0], corners[2], 0.0);
    else
        ctx->DrawConvexPolygon1(corners, 4);
}

void ZrSymbolRect::TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) {
    AcGePoint2d corners[4];
    Corners(position, angle, corners);
    // There is no special case for a flat rectangle here: it still yields a quad of four points,
    // some of them coinciding.
    ZrGeoQuad* quad = ZrGeoQuad::Create();
    quad->m_points.assign(corners, corners + 4);
    out.push_back(ZrGeoShape::Create(quad));
}

ZrSymbol* ZrSymbolRect::Clone() {
    ZrSymbolRect* copy = ZrSymbolRect::Create();
    copy->m_width = m_width;
    copy->m_height = m_height;
    CloneBaseInto(copy);
    return copy;
}

std::wstring ZrSymbolRect::FormatStr(ZRUnitType unit) {
    return L"rect" + PairText(m_width, m_height, unit);
}

std::wstring ZrSymbolRect::getSizeStr(ZRUnitType unit) {
    return PairText(m_width, m_height, unit);
}

std::wstring ZrSymbolRect::GetODBName(ZRUnitType unit) {
    return OdbPairText(L"rect", m_width, m_height, unit);
}

ZrSymbol* ZrSymbolRect::SetToMirroring(const int&, bool* created) {
    return MirrorsToItself(created);
}
