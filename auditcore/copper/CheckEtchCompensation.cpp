/*
 * Pairs features of a reference layer with those at the same place on a compensated layer and
 * works out which share of the pairs grew by the wanted amount. StartAnalyze filters the reference
 * entities and sends an EtchEntityVisitor over the compensated entities around each one left; the
 * visitor uses SamePlace to pair and SymbolSize to compare. Features without a counterpart stay
 * out of the counts. The range is read from dCompMin and dCompMax, so it has to be set before the
 * run; lengths are in mm, and mil appears only in the deviation keys.
 */
#include "auditcore/copper/CheckEtchCompensation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Largest coordinate difference, taken per axis, at which two points still count as the same
// place.
constexpr double kSame = 1e-8;

bool SamePoint(const AcGePoint2d& a, const AcGePoint2d& b) {
    return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

// The size a difference is measured in for the feature kind and symbol kind;
// false for pairings that are not compared.
bool SymbolSize(EntityType kind, ZrSymbol* symbol, double& size) {
    // Circles are measured by diameter, rectangles and obrounds by height. Rectangles are not
    // compared on arcs, and obrounds only on flashes. A circle of radius 0.1 growing to 0.11 gives
    // sizes 0.2 and 0.22, a difference of 0.02.
    switch (symbol->GetSymbolType()) {
        case SYMBOL_CIRCLE:
            size = 2 * static_cast<ZrSymbolCircle*>(symbol)->GetRadius();
            return true;
        case SYMBOL_RECT:
            if (kind == ENTITY_ARC) return false;
            size = static_cast<ZrSymbolRect*>(symbol)->GetHeight();
            return true;
        case SYMBOL_OBROUND:
            if (kind != ENTITY_FLASH) return false;
            size = static_cast<ZrSymbolObRound*>(symbol)->GetHeight();
            return true;
        default:
            return false;
    }
}

// Both entities must be of the same type, because the casts follow the type of ref alone; the
// visitor checks this before calling.
bool SamePlace(ZrEntity* ref, ZrEntity* other) {
    switch (ref->GetEntityType()) {
        case ENTITY_SEG: {
            ZrSeg* a = static_cast<ZrSeg*>(ref);
            ZrSeg* b = static_cast<ZrSeg*>(other);
            return SamePoint(a->GetStartPoint(), b->GetStartPoint()) && SamePoint(a->GetEndPoint(), b->GetEndPoint());
        }
        case ENTITY_ARC: {
            ZrArc* a = static_cast<ZrArc*>(ref);
            ZrArc* b = static_cast<ZrArc*>(other);
            return SamePoint(a->GetStartPoint(), b->GetStartPoint()) && SamePoint(a->GetEndPoint(), b->GetEndPoint()) &&
                   SamePoint(a->GetCenterPoint(), b->GetCenterPoint()) && a->IsCCW() == b->IsCCW() &&
                   a->IsCircle() == b->IsCircle();
        }
        case ENTITY_FLASH: {
            ZrFlash* a = static_cast<ZrFlash*>(ref);
            ZrFlash* b = static_cast<ZrFlash*>(other);
            return SamePoint(a->GetPosition(), b->GetPosition()) && std::fabs(a->GetAngle() - b->GetAngle()) <= 1e-8;
        }
        default:
            return false;
    }
}

// Looks for the reference feature's counterpart and tests its size.
class EtchEntityVisitor : public ZrEntityVisitor {
public:
    // Reads the symbol type straight away, so the reference entity must have a symbol;
    // StartAnalyze drops those without one beforehand.
    EtchEntityVisitor(ZrEntity* ref, double min, double max)
        : m_ref(ref),
          m_kind(ref->GetEntityType()),
          m_symbolKind(ref->GetSymbol()->GetSymbolType()),
          m_min(min),
          m_max(max) {}

    void Access(void* item) override {
        // One counterpart within the range settles the matter, so later ones are ignored.
        if (m_compensated) return;
        ZrEntity* other = static_cast<ZrEntity*>(item);
        if (!MarkSearched(other)) return;
        if (!other->IsPositive() || other->GetEntityType() != m_kind) return;
        ZrSymbol* symbol = other->GetSymbol();
        if (!symbol || symbol->GetSymbolType() != m_symbolKind) return;
        if (!SamePlace(m_ref, other)) return;
        m_found = true;
        double refSize = 0, size = 0;
        if (!SymbolSize(m_kind, m_ref->GetSymbol(), refSize) || !SymbolSize(m_kind, symbol, size)) return;
        const double d = size - refSize;
        // Starts at 0, so counterparts smaller than the reference leave it there.
        if (d > m_largest) m_largest = d;
        // Both limits give way by 1e-4 mm: with a minimum of 0.02, a difference of 0.01995 still
        // passes.
        const bool aboveMin = d > m_min || std::fabs(d - m_min) < 1e-4;
        const bool belowMax = d < m_max || std::fabs(m_max - d) < 1e-4;
        // The conditional binds weaker than &&, so flashes need just the lower limit while
        // segments and arcs need both.
        if (m_kind == ENTITY_FLASH ? aboveMin : aboveMin && belowMax) m_compensated = true;
    }

    bool Found() const { return m_found; }
    bool Compensated() const { return m_compensated; }
    double Largest() const { return m_largest; }

private:
    ZrEntity* m_ref;
    EntityType m_kind;
    SymbolType m_symbolKind;
    double m_min;
    double m_max;
    bool m_found = false;
    bool m_compensated = false;
    double m_largest = 0;
};

// Asks whether the attribute is present; its value is not looked at.
bool IsAloneWire(ZrEntity* entity) {
    Attribute* attributes = entity->GetObjectAttribute();
    _variant_t value;
    return attributes && attributes->GetValue("bool_aloneWire", value);
}

// Three decimals make the map key, so differences that round to the same text share a counter:
// 0.0254 mm becomes "1.000mil".
std::string MilText(double mm) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3fmil", mm * 1000 / 25.4);
    return text;
}

}  // namespace

void CheckEtchCompensation::SetCompensation(const double& min, const double& max) {
    dCompMin = min;
    dCompMax = max;
}

void CheckEtchCompensation::StartAnalyze() {
    nMatched = nChecked = 0;
    dRatio = 0;
    if (!pRefLayer || !pCompLayer) return;
    pRefLayer->NetExtract(2.54e-4);
    pCompLayer->NetExtract(2.54e-4);
    for (ZrEntity* entity : pRefLayer->GetAllEntity()) {
        if (entity->GetDerivedShapes().empty() || !entity->IsPositive()) continue;
        const EntityType kind = entity->GetEntityType();
        // Tracks and arcs take part only when marked as lone wires; flashes need no mark.
        if ((kind == ENTITY_SEG || kind == ENTITY_ARC) && !IsAloneWire(entity)) continue;
        if (!vecSkipNet.empty()) {
            bool skip = false;
            // A single derived shape in a skipped net excludes the whole entity.
            for (ZrGeoShape* shape : entity->GetDerivedShapes())
                if (std::find(vecSkipNet.begin(), vecSkipNet.end(), shape->GetNetId()) != vecSkipNet.end()) skip = true;
            if (skip) continue;
        }
        ZrSymbol* symbol = entity->GetSymbol();
        if (bSkipPadInSurface && kind == ENTITY_FLASH && symbol && symbol->GetSymbolType() == SYMBOL_CIRCLE) {
            std::vector<ZrGeoShape*> near;
            pRefLayer->PointSearchGeoShape(entity->GetCenterPoint(), 0.0254, near);
            const BoundBox padBox = entity->GetBoundBox();
            bool inside = false;
            for (ZrGeoShape* shape : near) {
                // The search can return an outline edge of a surface, so the test climbs to the
                // parent. Containment compares bounding boxes, not the real outline of the
                // surface.
                ZrGeoShape* whole = shape->GetParentGeoShape() ? shape->GetParentGeoShape() : shape;
                if (whole->GetGeoRef() && whole->GetGeoRef()->GetGeoType() == GEO_SURFACE &&
                    whole->GetBoundBox().Contain(padBox))
                    inside = true;
            }
            if (inside) continue;
        }
        if (kind != ENTITY_SEG && kind != ENTITY_ARC && kind != ENTITY_FLASH) continue;
        // Has to precede the visitor, whose constructor dereferences the symbol.
        if (!symbol) continue;
        const SymbolType symbolKind = symbol->GetSymbolType();
        if (symbolKind != SYMBOL_CIRCLE && symbolKind != SYMBOL_RECT && symbolKind != SYMBOL_OBROUND) continue;
        EtchEntityVisitor visitor(entity, dCompMin, dCompMax);
        pCompLayer->EntitySearchDiy(entity->GetBoundBox(), visitor);
        if (!visitor.Found()) continue;
        ++nChecked;
        if (visitor.Compensated())
            ++nMatched;
        else
            ++mapDeviation[MilText(visitor.Largest())];
    }
    // Below ten pairs the share is not computed: 9 checked with 2 matched gives 1.0, while 10
    // checked with 7 matched gives 0.7. With no pair at all it stays 0.
    if (nChecked >= 10)
        dRatio = static_cast<double>(nMatched) / nChecked;
    else if (nChecked >= 1)
        dRatio = 1.0;
}
