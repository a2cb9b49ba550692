/*
 * Answers inside tests, areas, girths and distances for a filled area by walking its linked list
 * of loops and leaving the edge work to each loop. Adding a loop or transforming the surface marks
 * the cached box dirty, and the inside test relies on that box for its first rejection. The edge
 * wrappers are built on first demand and then kept, so the loops should be complete before
 * sub-shapes are first asked for. Distances that another shape type works out are called with the
 * two result points swapped.
 */
#include "boardkit/shapes/ZrGeoSurface.h"

#include <cmath>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoDispatch.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"

ZrGeoSurface::ZrGeoSurface() {
    // The list is a ring that ends at its own head, so an empty one must point to itself before
    // any walk or append.
    list_init(&m_loops);
}

ZrGeoSurface::~ZrGeoSurface() {
    while (!list_empty(&m_loops)) {
        list_head* first = m_loops.next;
        // Unlinked before the release, because the link goes away with its loop.
        list_del(first);
        ZrGeoLoop::FromLink(first)->Release();
    }
    // The wrappers' geometry is the loops' vertices, already released.
    for (ZrGeoShape* shape : m_subShapes) {
        shape->SetGeoRef(nullptr);
        shape->Release();
    }
}

ZrGeoSurface* ZrGeoSurface::Create() {
    return new ZrGeoSurface();
}

void ZrGeoSurface::AppendLoop(ZrGeoLoop* loop) {
    // The loop's own link is used, so a loop must not be in another surface's list when it is
    // added.
    list_add_tail(loop->GetLink(), &m_loops);
    loop->SetParentSurface(this);
    m_bSynched = false;
    m_bDirty = true;
}

ZrGeoLoop* ZrGeoSurface::GetOutline() const {
    return list_empty(&m_loops) ? nullptr : ZrGeoLoop::FromLink(m_loops.next);
}

ZrGeoLoop* ZrGeoSurface::GetNextLoop(ZrGeoLoop* loop) const {
    list_head* next = loop->GetLink()->next;
    // The last link leads back to the list head, which belongs to no loop and must not go through
    // FromLink.
    return next == &m_loops ? nullptr : ZrGeoLoop::FromLink(next);
}

int ZrGeoSurface::GetLoopCount() const {
    int n = 0;
    for (const list_head* l = m_loops.next; l != &m_loops; l = l->next) ++n;
    return n;
}

ZrGeoSurface* ZrGeoSurface::Clone() const {
    ZrGeoSurface* copy = new ZrGeoSurface();
    // Appending in list order keeps the outline first. Wrappers and the net id mark are not
    // carried over; the copy builds its own when asked.
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) copy->AppendLoop(loop->Clone());
    return copy;
}

ZrGeoSurface* ZrGeoSurface::SetToMirroring(int axis) const {
    ZrGeoSurface* copy = new ZrGeoSurface();
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop))
        copy->AppendLoop(loop->SetToMirroring(axis, true, AcGePoint2d(0, 0)));
    return copy;
}

void ZrGeoSurface::TransFormBy(AcGeMatrix2d m) {
    if (m == AcGeMatrix2d::kIdentity) return;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) {
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
            // The vertices change in place, so wrappers built earlier still refer to the right
            // edges.
            v->TransFormBy(m);
            v->SetDirty(true);
        }
        loop->SetDirty(true);
    }
    m_bDirty = true;
}

BoundBox ZrGeoSurface::GetBoundBox() {
    if (HasCachedBox()) return m_box;
    BoundBox box;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) box.Combine(loop->GetBoundBox());
    return StoreBox(box);
}

bool ZrGeoSurface::IsPointIn(AcGePoint2d p) {
    ZrGeoLoop* outline = GetOutline();
    if (outline == nullptr) return false;
    // The cheap box test comes first, then the outline, then the holes. In a 10 x 10 square with a
    // hole from 4 to 6 both ways, (5, 5) passes the box and the outline and is turned down by the
    // hole.
    if (!GetBoundBox().Contain(p)) return false;
    if (!outline->IsPointIn(p)) return false;
    for (ZrGeoLoop* hole = GetNextLoop(outline); hole; hole = GetNextLoop(hole)) {
        if (hole->IsPointIn(p)) return false;
    }
    return true;
}

double ZrGeoSurface::GetArea() {
    ZrGeoLoop* outline = GetOutline();
    if (outline == nullptr) return 0.0;
    std::vector<AcGePoint2d> points;
    outline->ToBuffer(0.0254, points);
    double area = PolygonArea(points);
    // Each hole is subtracted in full: a 10 x 10 outline with a 2 x 2 hole leaves 96.
    for (ZrGeoLoop* hole = GetNextLoop(outline); hole; hole = GetNextLoop(hole)) area -= hole->GetArea();
    return area;
}

double ZrGeoSurface::GetGirth() {
    double girth = 0.0;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) girth += loop->GetGirth();
    return girth;
}

bool ZrGeoSurface::GetAnyPoint(AcGePoint2d& p) {
    ZrGeoLoop* outline = GetOutline();
    ZrGeoVertex* first = outline ? outline->GetFirstVertex() : nullptr;
    // Without a first vertex p is left as it was.
    if (first == nullptr) return false;
    p = first->GetPosition();
    return true;
}

bool ZrGeoSurface::ConnectWithSurface(ZrGeoSurface* other) {
    AcGePoint2d p;
    // One point of each surface is enough to catch a surface lying wholly inside the other, where
    // no edges meet. The loops then settle the cases where edges do meet.
    if (other->GetAnyPoint(p) && IsPointIn(p)) return true;
    if (GetAnyPoint(p) && other->IsPointIn(p)) return true;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) {
        if (loop->ConnectWithSurface(other)) return true;
    }
    return false;
}

double ZrGeoSurface::DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) {
    if (IsPointIn(p)) {
        nearest = p;
        return 0.0;
    }
    // Holes count as well: from the middle of a 2 x 2 hole the distance is 1, to the hole's edge.
    // Without loops nearest is left unset.
    double best = HUGE_VAL;
    AcGePoint2d q;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) {
        const double d = loop->DistanceToPoint(p, q, HUGE_VAL);
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    return best;
}

bool ZrGeoSurface::IsWithinDistance(AcGePoint2d p, double distance) {
    AcGePoint2d nearest;
    // A loop's distance starts from 1000.
    if (!(distance < 1000.0)) return DistanceToPoint(p, nearest) <= distance;
    // The distance inside is 0, so a negative limit still fails here, as it would through
    // DistanceToPoint.
    if (IsPointIn(p)) return 0.0 <= distance;
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop))
        if (loop->IsWithinDistance(p, distance)) return true;
    return false;
}

// ---- Distances ----

double ZrGeoSurface::DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    return DispatchDistance(this, other, p1, p2);
}

double ZrGeoSurface::DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2) {
    // The segment measures from its own side and writes its own point first, so the swap keeps p1
    // on this surface.
    return seg->DistanceToSurface(this, p2, p1);
}

double ZrGeoSurface::DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2) {
    return arc->DistanceToSurface(this, p2, p1);
}

double ZrGeoSurface::DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2) {
    const AcGePoint2d c = circle->GetCenterPoint();
    const double r = circle->GetRadius();
    const double d = DistanceToPoint(c, p1);
    // The disc reaches the surface, so both points are the same. Otherwise, with the centre 5 away
    // and radius 2, p2 lies 2 from the centre towards p1 and the result is 3.
    if (r > d) {
        p2 = p1;
        return 0.0;
    }
    p2 = c + (p1 - c).normal() * r;
    return d - r;
}

double ZrGeoSurface::DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2) {
    // A temporary surface, released once measured; a quad that yields none counts as infinitely
    // far.
    ZrGeoSurface* s = quad->TransToSurface();
    if (s == nullptr) return HUGE_VAL;
    const double d = s->DistanceToSurface(this, p2, p1);
    s->Release();
    return d;
}

double ZrGeoSurface::DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2) {
    ZrGeoCurve* edge = vertex->TransToCurve();
    // A vertex without a curve, or with one that is neither segment nor arc, counts as infinitely
    // far, and the points stay unset.
    if (edge == nullptr) return HUGE_VAL;
    if (edge->GetGeoType() == GEO_SEG) return static_cast<ZrGeoSeg*>(edge)->DistanceToSurface(this, p2, p1);
    if (edge->GetGeoType() == GEO_ARC) return static_cast<ZrGeoArc*>(edge)->DistanceToSurface(this, p2, p1);
    return HUGE_VAL;
}

// ---- Sub-shapes ----

void ZrGeoSurface::BuildSubShapes() {
    // Appends without clearing, so it may run only while the list is empty, or edges would appear
    // twice.
    for (ZrGeoLoop* loop = GetOutline(); loop; loop = GetNextLoop(loop)) {
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v))
            m_subShapes.push_back(ZrGeoShape::Create(v));
    }
}

void ZrGeoSurface::CallSubShapes(std::vector<ZrGeoShape*>& out) {
    if (m_subShapes.empty()) BuildSubShapes();
    // The caller gets borrowed pointers: the wrappers live until this surface is destroyed.
    out = m_subShapes;
}

void ZrGeoSurface::CallAppendSubshapes(std::list<ZrGeoShape*>& out) {
    if (m_subShapes.empty()) {
        // Built here: each new wrapper goes to the front in turn.
        BuildSubShapes();
        // With wrappers a, b, c and x already in out, this call gives c, b, a, x and later calls
        // give a, b, c, x.
        for (ZrGeoShape* shape : m_subShapes) out.push_front(shape);
        return;
    }
    out.insert(out.begin(), m_subShapes.begin(), m_subShapes.end());
}

void ZrGeoSurface::SynchSubShapeNetId(int id) {
    // After a call with 5, a call with 7 leaves the edges at 5.
    if (m_bSynched) return;
    if (m_subShapes.empty()) BuildSubShapes();
    for (ZrGeoShape* shape : m_subShapes) shape->SetNetId(id);
    m_bSynched = true;
}
