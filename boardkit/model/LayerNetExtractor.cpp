/*
 * Turns the entities of one layer into shapes and gives connected shapes, those within the net gap
 * or inside one another, a common net id. Negatives are first paired with the positives they cut,
 * then the positives become shapes with the cuts applied, the shape index is updated, and each net
 * is grown from a seed. Growth shares two lists: shapes whose surroundings are still to be
 * searched, and surfaces whose inside is. The visitors write the id on a shape as it joins and
 * feed both lists. Id 0 means free, which keeps a shape from being taken twice.
 */
#include "boardkit/model/LayerNetExtractor.h"

#include <cmath>

#include "boardkit/model/PreparedLoops.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Valid only for links of an entity list, since the cast is unchecked; the list head itself is no
// entity.
ZrEntity* EntityOf(list_head* link) {
    return static_cast<ZrEntity*>(ZrObject::FromLink(link));
}

// Null also for a shape without geometry, so callers can test and fetch in one step.
ZrGeoSurface* SurfaceOf(ZrGeoShape* shape) {
    ZrGeo* geo = shape->GetGeoRef();
    return geo && geo->GetGeoType() == GEO_SURFACE ? static_cast<ZrGeoSurface*>(geo) : nullptr;
}

bool IsKind(ZrGeoShape* shape, GeoType type) {
    ZrGeo* geo = shape->GetGeoRef();
    return geo && geo->GetGeoType() == type;
}

// Queues the edge shapes of a surface that has joined the net.
void QueueEdges(ZrGeoSurface* surface, WorkList& work) {
    std::vector<ZrGeoShape*> edges;
    surface->CallSubShapes(edges);
    work.insert(work.end(), edges.begin(), edges.end());
}

// Queues a shape that has just joined the net: an edge shape brings its
// surface's edges and the surface (surface list); anything else is queued
// itself.
void QueueJoined(ZrGeoShape* r, std::vector<ZrGeoShape*>& surfaces, WorkList& work) {
    if (IsKind(r, GEO_VERTEX) && r->GetParentGeoShape()) {
        ZrGeoShape* parent = r->GetParentGeoShape();
        if (ZrGeoSurface* s = SurfaceOf(parent)) QueueEdges(s, work);
        surfaces.push_back(parent);
    } else {
        work.push_back(r);
    }
}

bool PointIn(const PreparedLoops* prepared, ZrGeoSurface* surface, AcGePoint2d p) {
    return prepared ? prepared->IsPointIn(surface, p) : surface->IsPointIn(p);
}

// Works on its own copy, so the shape's box is not widened.
BoundBox Grown(BoundBox box, double gap) {
    box.Extend(gap);
    return box;
}

}  // namespace

// Numbering one part numbers the whole surface: an edge shape passes the id up to the shape that
// owns it, and a surface hands it down to its edges. Otherwise a later search could meet another
// edge still at 0 and take the surface again.
void SetShapeNetId(ZrGeoShape* shape, int id) {
    if (!shape) return;
    ZrGeoShape* target = shape;
    if (IsKind(shape, GEO_VERTEX)) {
        shape->SetNetId(id);
        while (IsKind(target, GEO_VERTEX) && target->GetParentGeoShape()) target = target->GetParentGeoShape();
    }
    target->SetNetId(id);
    if (ZrGeoSurface* s = SurfaceOf(target)) s->SynchSubShapeNetId(id);
}

// ------------------------------------------------------------------ visitors

void AffectPostiveVisitor::Access(void* item) {
    ZrEntity* e = static_cast<ZrEntity*>(item);
    if (!e->IsPositive() || !MarkSearched(e)) return;
    // A negative cuts only what has a lower id: negative 7 can cut positive 5 but leaves positive
    // 9 whole.
    if (e->GetObjectId() > m_pNegative->GetObjectId()) return;
    if (!e->GetBoundBox().IsOverLap(m_pNegative->GetBoundBox())) return;
    // The distance is measured only between two entities that are not surfaces. Once a surface is
    // involved, overlapping boxes are enough, so a positive's list may hold negatives that do not
    // touch it.
    if (e->GetEntityType() != ENTITY_SURFACE && m_pNegative->GetEntityType() != ENTITY_SURFACE) {
        AcGePoint2d p1, p2;
        if (!(e->DistanceTo(m_pNegative, p1, p2) < 1e-8)) return;
    }
    Accept(e);
}

void ContainedVisitor::Access(void* item) {
    ZrGeoShape* r = static_cast<ZrGeoShape*>(item);
    if (r->GetNetId() != 0) return;
    // Most shapes of the cells lie beyond the gap by their box alone.
    if (r->GetBoundBox().Distance(m_seedBox) > m_gap) return;
    const int id = m_pSeed->GetNetId();
    // For a surface only one point of the seed is tested, which finds a seed lying inside it. A
    // seed that merely comes near the border is caught by the surface's edge shapes, which take
    // the distance test below.
    if (ZrGeoSurface* surface = SurfaceOf(r)) {
        AcGePoint2d p;
        ZrGeo* geo = m_pSeed->GetGeoRef();
        if (!geo || !geo->GetAnyPoint(p) || !PointIn(m_pPrepared, surface, p)) return;
        QueueEdges(surface, *m_pWork);
        m_pSurfaces->push_back(r);
        SetShapeNetId(r, id);
        return;
    }
    // A distance equal to the gap still joins. The negated comparison also turns away a NaN
    // distance.
    if (!(m_pSeed->DistanceTo(r) <= m_gap)) return;
    SetShapeNetId(r, id);
    QueueJoined(r, *m_pSurfaces, *m_pWork);
}

// Finds what lies inside a surface that has joined the net, which distances to its edges would
// miss: a pad in the middle of a large plane may be far from every edge.
void GeoShapeInSurfaceVisitor::Access(void* item) {
    ZrGeoShape* r = static_cast<ZrGeoShape*>(item);
    if (r->GetNetId() != 0) return;
    // As above: a shape beyond the gap by its box needs no mark.
    if (!(r->GetBoundBox().Distance(m_surfaceBox) < m_gap)) return;
    if (!MarkSearched(r)) return;
    AcGePoint2d p;
    if (!r->GetGeoRef() || !r->GetGeoRef()->GetAnyPoint(p)) return;
    ZrGeoSurface* t = SurfaceOf(m_pSurface);
    if (!t) return;
    const int id = m_pSurface->GetNetId();
    // Between two surfaces the question is turned round: does the one found contain a point of
    // this one? A surface lying inside this one is noticed through its edge shapes, which go on to
    // the test below.
    if (ZrGeoSurface* surface = SurfaceOf(r)) {
        AcGePoint2d q;
        if (!t->GetAnyPoint(q) || !PointIn(m_pPrepared, surface, q)) return;
        SetShapeNetId(r, id);
        QueueEdges(surface, *m_pWork);
        m_pSurfaces->push_back(r);
        return;
    }
    if (!PointIn(m_pPrepared, t, p)) return;
    SetShapeNetId(r, id);
    QueueJoined(r, *m_pSurfaces, *m_pWork);
}

// ------------------------------------------------------------------ extractor

bool LayerNetExtractor::IsInterrupted() const {
    return m_pJob && m_pJob->getIsInterrupt();
}

void LayerNetExtractor::Extract() {
    if (IsInterrupted()) return;
    BuildShapes();
    if (IsInterrupted()) return;
    // The index has to follow BuildShapes, because the numbering finds neighbours only through it.
    // The prepared loops come after both.
    m_pLayer->UpdateGeoShapeIndex();
    if (IsInterrupted()) return;
    PreparedLoops prepared(m_pLayer);
    // Points at a local object, so it is reset before Extract returns.
    m_pPrepared = &prepared;
    NumberNets();
    m_pPrepared = nullptr;
}

bool LayerNetExtractor::FindAffectedPositives() {
    QuadTreeIndex* index = m_pLayer->GetEntSpaceIndex();
    list_head* head = m_pLayer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrEntity* negative = EntityOf(p);
        if (negative->IsPositive() || !index) continue;
        std::vector<ZrEntity*> found;
        AffectPostiveVisitor visitor(negative);
        visitor.SetResult(&found);
        index->SearchData(negative->GetBoundBox(), &visitor);
        for (ZrEntity* positive : found) {
            if (IsInterrupted()) return false;
            // Negatives are visited in list order, so every positive collects its cuts in that
            // order.
            positive->SetNeedDelNeg(true);
            m_cutMap[positive].push_back(negative);
        }
    }
    return true;
}

void LayerNetExtractor::BuildShapes() {
    if (!FindAffectedPositives()) return;
    list_head* head = m_pLayer->GetEntityHead();
    std::vector<ZrGeoShape*> made;
    for (list_head* p = head->next; p != head; p = p->next) {
        if (IsInterrupted()) return;
        ZrEntity* entity = EntityOf(p);
        if (!entity->IsPositive()) continue;
        entity->SetDerivedShapes({});
        made.clear();
        auto cut = m_cutMap.find(entity);
        if (cut != m_cutMap.end()) {
            // An interrupted cut leaves the list empty and the entity without shapes; Extract
            // checks for interruption again before it updates the index.
            CutPositive(entity, cut->second, made);
        } else {
            entity->TransToGeoShapes(made);
            for (ZrGeoShape* s : made) s->SetSourceEntity(entity);
        }
        for (ZrGeoShape* s : made) m_pLayer->AppendGeoShape(s);
        entity->SetDerivedShapes(made);
    }
}

// Makes surfaces of the positive and its negatives, lets Contourize combine them and ties the
// results to the positive. The parts belong to this method and are released on every way out;
// after an interruption out receives nothing.
void LayerNetExtractor::CutPositive(ZrEntity* positive, const std::vector<ZrEntity*>& negatives,
                                    std::vector<ZrGeoShape*>& out) {
    std::vector<ZrGeoShape*> parts;
    auto releaseAll = [](std::vector<ZrGeoShape*>& v) {
        for (ZrGeoShape* s : v) s->Release();
        v.clear();
    };
    // The entity's own shapes become surface shapes of the given polarity;
    // false when interrupted.
    auto addSurfaces = [&](ZrEntity* entity, bool positiveArea) {
        std::vector<ZrGeoShape*> own;
        entity->TransToGeoShapes(own);
        bool ok = true;
        for (ZrGeoShape* s : own) {
            // The loop runs on after an interruption, because the remaining shapes still have to
            // be released.
            if (ok && IsInterrupted()) ok = false;
            if (ok && s->GetGeoRef()) {
                if (ZrGeoSurface* surface = s->GetGeoRef()->TransToSurface()) {
                    ZrGeoShape* wrapped = ZrGeoShape::Create(surface);
                    wrapped->SetPositive(positiveArea);
                    parts.push_back(wrapped);
                }
            }
            s->Release();
        }
        return ok;
    };
    if (!addSurfaces(positive, true)) return releaseAll(parts);
    for (ZrEntity* negative : negatives) {
        if (IsInterrupted() || !addSurfaces(negative, false)) return releaseAll(parts);
    }
    std::vector<ZrGeoShape*> result;
    Contourize(parts, result);
    releaseAll(parts);
    for (ZrGeoShape* s : result) {
        s->SetSourceEntity(positive);
        out.push_back(s);
    }
}

// The order of the passes fixes the ids: a circle and a surface that do not connect get 1 and 2
// even if the surface comes first in the list. The last pass ignores its type argument and takes
// whatever is not a circle, segment or quad.
void LayerNetExtractor::NumberNets() {
    int counter = 1;
    NumberNetsOfType(GEO_CIRCLE, false, counter);
    NumberNetsOfType(GEO_SEG, false, counter);
    NumberNetsOfType(GEO_QUAD, false, counter);
    NumberNetsOfType(GEO_SURFACE, true, counter);
}

void LayerNetExtractor::NumberNetsOfType(GeoType type, bool allOthers, int& counter) {
    list_head* head = m_pLayer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        if (IsInterrupted()) return;
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        ZrGeo* geo = shape->GetGeoRef();
        const bool first3 = IsKind(shape, GEO_CIRCLE) || IsKind(shape, GEO_SEG) || IsKind(shape, GEO_QUAD);
        const bool match = allOthers ? !first3 : (geo && geo->GetGeoType() == type);
        if (!match || shape->GetNetId() != 0) continue;
        // The seed needs its id before it grows, since the visitors read it there and pass it on.
        shape->SetNetId(counter++);
        GrowNet(shape);
    }
}

// Searches around one queued shape after another until none is left. The visitor pushes what joins
// onto the same list, so chains are followed to their end. An interruption empties both lists and
// returns false, which tells GrowNet to stop.
bool LayerNetExtractor::DrainWork(WorkList& work, std::vector<ZrGeoShape*>& surfaces) {
    QuadTreeIndex* index = m_pLayer->GetGeoSpaceIndex();
    while (!work.empty()) {
        if (IsInterrupted()) {
            work.clear();
            surfaces.clear();
            return false;
        }
        ZrGeoShape* s = work.back();
        work.pop_back();
        if (!index || SameCircleSearched(s)) continue;
        ContainedVisitor visitor(s, &surfaces, &work, m_gap, m_pPrepared);
        // What joins the net does not depend on the order of the hits.
        index->SearchUnordered(Grown(s->GetBoundBox(), m_gap), &visitor);
    }
    return true;
}

// True when an equal circle was already searched for this net: the same centre and radius have the
// same surroundings, so a second search would add nothing. Equality is exact, so radii 0.5 and
// 0.5000001 are two keys.
bool LayerNetExtractor::SameCircleSearched(ZrGeoShape* shape) {
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() != GEO_CIRCLE) return false;
    const ZrGeoCircle* circle = static_cast<const ZrGeoCircle*>(geo);
    const AcGePoint2d c = circle->GetCenterPoint();
    const std::array<double, 3> key{c.x, c.y, circle->GetRadius()};
    for (double v : key) {
        // NaN is unequal even to itself and makes no usable key, so such a circle is searched each
        // time.
        if (std::isnan(v)) return false;
    }
    return !m_searchedCircles.insert(key).second;
}

void LayerNetExtractor::GrowNet(ZrGeoShape* seed) {
    if (IsInterrupted()) return;
    m_pSeed = seed;
    m_searchedCircles.clear();
    WorkList work;
    std::vector<ZrGeoShape*> surfaces;
    if (ZrGeoSurface* surface = SurfaceOf(seed)) {
        surfaces.push_back(seed);
        std::vector<ZrGeoShape*> subs;
        surface->CallSubShapes(subs);
        // A surface without edge shapes keeps its number and grows no further.
        if (subs.empty()) return;
        // Edges that already carry an id win over the fresh one: a seed numbered 7 with edges at 3
        // becomes 3, and 7 stays unused. The edges are not queued again, but the inside of the
        // surface is still searched.
        if (subs.front()->GetNetId() != 0) {
            seed->SetNetId(subs.front()->GetNetId());
        } else {
            for (ZrGeoShape* s : subs) work.push_back(s);
            SetShapeNetId(seed, seed->GetNetId());
        }
    } else {
        work.push_back(seed);
    }
    if (!DrainWork(work, surfaces)) return;
    QuadTreeIndex* index = m_pLayer->GetGeoSpaceIndex();
    // A shape found inside a surface can connect to others outside it, so the work list is drained
    // after each surface. Either step may add surfaces, and the net is complete when both lists
    // are empty.
    while (!surfaces.empty()) {
        if (IsInterrupted()) return;
        ZrGeoShape* t = surfaces.back();
        surfaces.pop_back();
        GeoShapeInSurfaceVisitor visitor(t, &surfaces, &work, m_gap, m_pPrepared);
        if (index) index->SearchUnordered(Grown(t->GetBoundBox(), m_gap), &visitor);
        if (!DrainWork(work, surfaces)) return;
    }
}
