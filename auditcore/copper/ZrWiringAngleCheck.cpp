/*
 * Probes tracks carrying the bool_aloneWire attribute at their start point for a joined track of
 * equal width, and keeps the pair when the cosine between them lies in a fixed window. Analyze
 * drives two visitors for one layer: WiringAngleCheckVisitor picks the neighbour and leaves the
 * four end points behind, then findStartPointPad looks on a cloned layer for a pad that excuses
 * the corner. Flags tie the probes together, since a shape met in one search is skipped as a later
 * probe; they are therefore cleared before the loop starts.
 */
#include "auditcore/copper/ZrWiringAngleCheck.h"

#include <cmath>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Window for the cosine, lower bound included, upper bound excluded: roughly 80 down to 20
// degrees. 45 degrees gives 0.707 and passes; 90 degrees gives 0 and 15 degrees gives 0.966, and
// both fail.
constexpr double kCosLow = 0.173;
constexpr double kCosHigh = 0.9395;
constexpr double kPadProbe = 0.1016;

// Presence of the attribute decides and its value is dropped. An entity without an attribute table
// counts as unmarked.
bool IsAloneWire(ZrEntity* entity) {
    const Attribute* table = entity->GetObjectAttribute();
    _variant_t value;
    return table && table->GetValue("bool_aloneWire", value);
}

}  // namespace

void ZrWiringAngleCheck::startCheck() {
    if (!m_pStep) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    if (layers.pTopSignal) Analyze(layers.pTopSignal, layers.pTopMask);
    if (layers.pBotSignal) Analyze(layers.pBotSignal, layers.pBotMask);
}

void ZrWiringAngleCheck::Analyze(ZrLayerref* layer, ZrLayerref*) {
    if (!layer) return;
    // A private copy keeps the pads for the corner test away from the marks
    // this run leaves on the layer. It is released at the end of the run.
    ZrLayerref* copy = layer->Clone();
    copy->SetLayer(layer->GetLayer());
    layer->ClearGeoFlag();
    copy->NetExtract(SingleCheck::kNetGap);
    layer->NetExtract(SingleCheck::kNetGap);
    layer->ClearGeoSearched();
    for (ZrGeoShape* shape : SingleCheck::LayerShapes(layer)) {
        // The flag comes from this loop or from a visitor that met the shape, so a corner seen
        // from one track is not reported again from the other.
        if (shape->IsFlaged()) continue;
        shape->SetFlaged(true);
        ZrEntity* entity = shape->GetSourceEntity();
        if (shape->GetGeoRef()->GetGeoType() != GEO_SEG || !entity || entity->GetEntityType() != ENTITY_SEG ||
            !IsAloneWire(entity))
            continue;
        auto* seg = static_cast<ZrGeoSeg*>(shape->GetGeoRef());
        const AcGePoint2d s = seg->GetStartPoint();
        const double h = seg->GetHalfWidth();
        WiringAngleCheckVisitor visitor(s, h, shape);
        layer->GeoSearchDiy(BoundBox(s.x - h, s.x + h, s.y - h, s.y + h), visitor);
        if (visitor.m_pair.size() != 2) continue;
        // The first call looks around the start of the probed track, the second around its end. A
        // pad near either one that boxes two of the four points drops the corner.
        if (isPadContains(visitor.m_ownStart, visitor.m_nearEnd, visitor.m_ownEnd, visitor.m_farEnd, copy)) continue;
        if (isPadContains(visitor.m_ownEnd, visitor.m_farEnd, visitor.m_ownStart, visitor.m_nearEnd, copy)) continue;
        mapResult[SingleCheck::NextAngleKey()] = visitor.m_pair;
    }
    // The layer pointer lent to the copy is withdrawn before the release.
    copy->SetLayer(nullptr);
    copy->Release();
}

bool ZrWiringAngleCheck::isPadContains(AcGePoint2d p0, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3,
                                       ZrLayerref* layer) {
    if (!layer) return false;
    findStartPointPad visitor(p0, p1, p2, p3);
    layer->GeoSearchDiy(BoundBox(p0.x - kPadProbe, p0.x + kPadProbe, p0.y - kPadProbe, p0.y + kPadProbe), visitor);
    return visitor.m_bFound;
}

void WiringAngleCheckVisitor::Access(void* item) {
    ZrGeoShape* other = static_cast<ZrGeoShape*>(item);
    if (other->IsSearched()) return;
    other->SetFlaged(true);
    MarkSearched(other);
    if (other == m_pOwn) return;
    ZrGeo* geo = other->GetGeoRef();
    if (geo->GetGeoType() != GEO_SEG) return;
    auto* seg = static_cast<ZrGeoSeg*>(geo);
    auto* own = static_cast<ZrGeoSeg*>(m_pOwn->GetGeoRef());
    const double hN = seg->GetHalfWidth();
    // With a half width of 0.1 the neighbour must be at least 0.4 long. Widths are compared
    // exactly, without a tolerance.
    if (4 * hN > seg->GetLength() || hN != own->GetHalfWidth()) return;
    const AcGePoint2d a = seg->GetStartPoint();
    const AcGePoint2d b = seg->GetEndPoint();
    // Strict comparison: an end exactly one radius away is not joined.
    if (!(a.distanceTo(m_probe) < m_radius) && !(b.distanceTo(m_probe) < m_radius)) return;
    const AcGePoint2d ownStart = own->GetStartPoint();
    const AcGePoint2d ownEnd = own->GetEndPoint();
    const double d1 = ownStart.distanceTo(a);
    const double d2 = ownStart.distanceTo(b);
    // Orders the neighbour's ends so that its vector leaves the joint whichever way it was drawn.
    // Without this a track drawn towards the joint would flip the sign of the cosine, and 45
    // degrees would read as 135.
    const AcGePoint2d nearEnd = d2 >= d1 ? a : b;
    const AcGePoint2d farEnd = d2 >= d1 ? b : a;
    const double v = std::min(d1, d2);
    if (!(v < m_best)) return;
    m_best = v;
    const AcGeVector2d u = ownEnd - ownStart;
    const AcGeVector2d w = farEnd - nearEnd;
    const double lengths = u.length() * w.length();
    if (lengths <= 0) return;
    const double c = (u * w) / lengths;
    if (c >= kCosLow && c < kCosHigh) {
        m_ownStart = ownStart;
        m_nearEnd = nearEnd;
        m_ownEnd = ownEnd;
        m_farEnd = farEnd;
        m_pair = {other->GetSourceEntity(), m_pOwn->GetSourceEntity()};
    }
}

void findStartPointPad::Access(void* item) {
    if (m_bFound) return;
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    ZrEntity* entity = shape->GetSourceEntity();
    if (!entity || entity->GetEntityType() != ENTITY_FLASH) return;
    const BoundBox box = shape->GetBoundBox();
    // Coincident points count separately, so a pad over the joint reaches two with the track's
    // start and the neighbour's near end.
    int inside = 0;
    for (const AcGePoint2d& p : m_points)
        if (box.Contain(p)) ++inside;
    if (inside >= 2) m_bFound = true;
}
