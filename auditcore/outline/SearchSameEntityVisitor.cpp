/*
 * Tests each entity handed to Access against one reference and appends the matches to the caller's
 * vector. MarkSearched filters first, then IsSame chooses the test by the reference's type and the
 * entity's. Both pointers are borrowed, and with either one null nothing is collected.
 */
#include "auditcore/outline/SearchSameEntityVisitor.h"

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrTolerance.h"

namespace {

bool Near(const AcGePoint2d& a, const AcGePoint2d& b, double d) { return a.distanceTo(b) < d; }

// Tries both pairings, since the same line may have been drawn from its other end.
bool EndsMatch(const AcGePoint2d& s, const AcGePoint2d& e, const AcGePoint2d& S, const AcGePoint2d& E, double d) {
    return (Near(s, S, d) && Near(e, E, d)) || (Near(s, E, d) && Near(e, S, d));
}

}  // namespace

void SearchSameEntityVisitor::Access(void* item) {
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (!MarkSearched(entity)) return;
    if (reference && results && IsSame(entity)) results->push_back(entity);
}

bool SearchSameEntityVisitor::IsSame(ZrEntity* entity) const {
    const EntityType kind = entity->GetEntityType();
    if (reference->GetEntityType() == ENTITY_ARC) {
        if (kind != ENTITY_ARC) return false;
        ZrArc* r = static_cast<ZrArc*>(reference);
        ZrArc* a = static_cast<ZrArc*>(entity);
        return EndsMatch(a->GetStartPoint(), a->GetEndPoint(), r->GetStartPoint(), r->GetEndPoint(), 0.1) &&
               Near(a->GetCenterPoint(), r->GetCenterPoint(), 0.1);
    }
    if (reference->GetEntityType() != ENTITY_SEG) return false;
    ZrSeg* r = static_cast<ZrSeg*>(reference);
    const AcGePoint2d S = r->GetStartPoint(), E = r->GetEndPoint();
    const AcGeLineSeg2d ref(S, E);
    if (kind == ENTITY_FLASH || kind == ENTITY_SURFACE) return ref.distanceTo(entity->GetBoundBox().Center()) < 0.1;
    if (kind != ENTITY_SEG) return false;
    ZrSeg* l = static_cast<ZrSeg*>(entity);
    const AcGePoint2d s = l->GetStartPoint(), e = l->GetEndPoint();
    if (EndsMatch(s, e, S, E, 0.254)) return true;
    const ZrTolerance tol(0.02, 0.0002, ZrGeoLib::g_tol.ArcTol());
    const AcGeVector2d dir = e - s;
    // With a reference from (0,0) to (10,0), a line from (20,0) to (30,0) gives E - e = (-20,0),
    // parallel to dir, and matches without overlapping. At y = 5 it gives (-20,-5), leaving the
    // width test to decide. Ends that coincide are accepted by length first, as a near-zero vector
    // has no usable direction.
    if ((E - S).isParallelTo(dir, tol)) {
        // On one straight line, or a parallel line drawn wide.
        if ((E - e).length() < 0.01 || (E - e).isParallelTo(dir, tol)) return true;
        ZrSymbol* symbol = l->GetSymbol();
        return symbol && symbol->GetBoundBox().Width() > 0.7;
    }
    // A dot on the reference.
    return s.distanceTo(e) < 0.02 && ref.distanceTo(entity->GetBoundBox().Center()) < 0.1;
}
