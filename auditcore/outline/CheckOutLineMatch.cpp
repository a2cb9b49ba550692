// Outline matching: the outline layer compared net by net with another
// layer of the same step.
#include <algorithm>
#include <cmath>

#include "auditcore/outline/CheckOutLine.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrTolerance.h"

namespace {

using NetMap = std::map<std::int32_t, std::vector<ZrGeoShape*>>;

BoundBox UnionBox(const std::vector<ZrGeoShape*>& shapes) {
    BoundBox box;
    for (ZrGeoShape* s : shapes) box.Combine(s->GetBoundBox());
    return box;
}

double GetOutlineArea(const std::vector<ZrGeoShape*>& shapes, bool& flag) {
    flag = false;
    // The area is that of the net's bounding box, not of what its strokes enclose. A net without a
    // valid box gives 0.
    const BoundBox box = UnionBox(shapes);
    return box.IsValid() ? box.Area() : 0.0;
}

int GetNetID(const std::set<int>& touching, const std::set<int>& used) {
    // The set is ordered, so the lowest touched id not yet used is taken; -1 says that none is
    // left.
    for (int id : touching)
        if (!used.count(id)) return id;
    return -1;
}

bool IsLineOrArcEntity(ZrEntity* e) {
    return e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC);
}

void CopySegAndArcToNewVec(const std::vector<ZrGeoShape*>& shapes, std::vector<ZrEntity*>& out) {
    // Shapes from other kinds of entity are dropped. An entity is appended once for each of its
    // shapes in the list.
    for (ZrGeoShape* s : shapes)
        if (IsLineOrArcEntity(s->GetSourceEntity())) out.push_back(s->GetSourceEntity());
}

bool BoxContains(const BoundBox& outer, const BoundBox& inner) {
    // Equal edges count as contained, so a box contains itself.
    return outer.minx <= inner.minx && outer.miny <= inner.miny && outer.maxx >= inner.maxx &&
           outer.maxy >= inner.maxy;
}

// -1 when the other net's strokes reproduce the outline net's box, else 0.
int CheckOutLineBeInclude(const std::vector<ZrGeoShape*>& other, const std::vector<ZrGeoShape*>& outline) {
    // The result is 0 when a single shape's box encloses the whole outline box, or when the lines
    // and arcs lying inside the slightly grown outline box together span a comparable area;
    // otherwise it is -1.
    const BoundBox b = UnionBox(outline);
    BoundBox g = b;
    g.Extend(0.0762);
    const double ratio = b.Area() / g.Area();
    BoundBox n;
    for (ZrGeoShape* s : other) {
        const BoundBox sb = s->GetBoundBox();
        if (!sb.IsOverLap(b)) continue;
        if (BoxContains(sb, b)) return 0;
        if (IsLineOrArcEntity(s->GetSourceEntity()) && BoxContains(g, sb)) n.Combine(sb);
    }
    const double areaN = n.IsValid() ? n.Area() : HUGE_VAL;
    // With no stroke collected the area is infinite, the quotient 0 and the deviation 1, which
    // exceeds the ratio and gives -1. With a ratio of 0.97, a box of 60 against an outline of 100
    // deviates by 0.67 and gives 0, while one of 50 deviates by 1.0 and gives -1.
    return (std::fabs(b.Area() / areaN - 1.0) - ratio > 1e-8) ? -1 : 0;
}

// Looks in the other layer around one outline stroke. It collects the net ids of the lines and
// arcs that touch the stroke, and ends the search early when one surface or flash covers the net's
// box by itself.
class TouchNetVisitor : public ZrGeoShapeVisitor {
public:
    TouchNetVisitor(ZrGeoShape* reference, const BoundBox& box, std::set<int>* ids)
        : m_reference(reference), m_box(box), m_ids(ids) {}
    bool IsInterrupt() override { return m_covered; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (m_covered || !MarkSearched(s)) return;
        ZrGeo* geo = s->GetGeoRef();
        if (!geo || geo->GetGeoType() == GEO_VERTEX) return;
        ZrEntity* e = s->GetSourceEntity();
        if (!e) return;
        const EntityType type = e->GetEntityType();
        if (type == ENTITY_SURFACE || type == ENTITY_FLASH) {
            BoundBox eb = e->GetBoundBox();
            if (type == ENTITY_SURFACE && static_cast<ZrSurface*>(e)->IsLine2Pad()) eb.Extend(0.005);
            BoundBox common;
            // The common part must exceed 80% of the net's box, so more than 80 for a box of 10 by
            // 10. An invalid box turns this test off, and surfaces and flashes are then passed
            // over.
            if (m_box.IsValid() && eb.Intersect(m_box, common) && common.Area() > 0.8 * m_box.Area() + 1e-8)
                m_covered = true;
            return;
        }
        if (!IsLineOrArcEntity(e)) return;
        // The id lookup comes first so that the distance is measured only for nets not yet
        // recorded.
        if (!m_ids->count(s->GetNetId()) && m_reference->DistanceTo(s) < 1e-8) m_ids->insert(s->GetNetId());
    }
    bool Covered() const { return m_covered; }

private:
    ZrGeoShape* m_reference;
    BoundBox m_box;
    std::set<int>* m_ids;
    bool m_covered = false;
};

double SegLength(ZrGeoShape* s) {
    ZrGeoSeg* g = static_cast<ZrGeoSeg*>(s->GetGeoRef());
    return g->GetStartPoint().distanceTo(g->GetEndPoint());
}

bool IsSegShape(ZrGeoShape* s) { return s->GetGeoRef() && s->GetGeoRef()->GetGeoType() == GEO_SEG; }

// Collects same-type shapes of the other layer lying on an outline stroke.
class CombinationGeoShpVisitor : public ZrGeoShapeVisitor {
public:
    CombinationGeoShpVisitor(ZrGeoShape* reference, std::vector<ZrGeo*>* found)
        : m_reference(reference), m_found(found), m_tol(0.02, 2e-4, 0.0) {}
    // One identical shape covers the reference alone, so the search can stop there.
    bool IsInterrupt() override { return m_identical; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (m_identical || !MarkSearched(s)) return;
        ZrGeo* geo = s->GetGeoRef();
        ZrGeo* ref = m_reference->GetGeoRef();
        if (!geo || !ref || geo->GetGeoType() != ref->GetGeoType()) return;
        if (geo->GetGeoType() == GEO_ARC) {
            ZrGeoArc* a = static_cast<ZrGeoArc*>(geo);
            ZrGeoArc* r = static_cast<ZrGeoArc*>(ref);
            if (a->GetCenterPoint().distanceTo(r->GetCenterPoint()) < 1e-8 && a->GetRadius() > r->GetRadius() - 1e-8) {
                // The found arc is made to run in the reference's direction, because
                // CanCombinationToGeo measures starts and ends along it. The swap is made through
                // the pointer from GetGeoRef, not on a copy made here.
                if (a->IsCCW() != r->IsCCW()) {
                    const AcGePoint2d st = a->GetStartPoint();
                    a->SetStartPoint(a->GetEndPoint());
                    a->SetEndPoint(st);
                    a->SetCCW(r->IsCCW());
                }
                m_found->push_back(a);
            }
            if (a->GetCenterPoint().isEqualTo(r->GetCenterPoint(), m_tol)) m_identical = true;
        } else if (geo->GetGeoType() == GEO_SEG) {
            ZrGeoSeg* a = static_cast<ZrGeoSeg*>(geo);
            ZrGeoSeg* r = static_cast<ZrGeoSeg*>(ref);
            const AcGeLineSeg2d la = a->ToAcgeData(), lr = r->ToAcgeData();
            if (la.isColinearTo(lr, m_tol)) {
                // A negative dot product means opposite directions. The sort and the gap search in
                // CanCombinationToGeo rely on starts and ends that follow the reference.
                if (la.direction().dotProduct(lr.direction()) < 0) {
                    const AcGePoint2d st = a->GetStartPoint();
                    a->SetStartPoint(a->GetEndPoint());
                    a->SetEndPoint(st);
                }
                m_found->push_back(a);
            }
            if (la.isEqualTo(lr)) m_identical = true;
        }
    }
    bool Identical() const { return m_identical; }

private:
    ZrGeoShape* m_reference;
    std::vector<ZrGeo*>* m_found;
    ZrTolerance m_tol;
    bool m_identical = false;
};

double Angle(const AcGePoint2d& c, const AcGePoint2d& p) { return (p - c).angle(); }

}  // namespace

double GetCircArcRadian(const ZrGeoArc& arc) {
    const double s = Angle(arc.GetCenterPoint(), arc.GetStartPoint());
    const double e = Angle(arc.GetCenterPoint(), arc.GetEndPoint());
    return arc.IsCCW() ? e - s : ZrMath::kTwoPi - (e - s);
}

int CheckOutLine::CheckOutLineMiss(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrEntity*>& missing) {
    if (!outline || !other) return -1;
    // Both layers need their nets before the search, since the visitor records the other layer's
    // strokes by net id and the id is then looked up in that layer's net map.
    outline->NetExtract(kNetGap);
    other->NetExtract(kNetGap);
    const NetMap& nets = outline->GetNets();
    const NetMap& otherNets = other->GetNets();
    if (nets.empty()) return -1;
    for (const auto& net : nets) {
        bool flag = false;
        const double area = GetOutlineArea(net.second, flag);
        bool isMissing = true;
        bool present = false;
        // Ids in touching pile up over the shapes of this net, while used holds those already
        // tried and rejected. A net that touches nothing in the other layer keeps isMissing and is
        // reported.
        std::set<int> touching, used;
        const BoundBox box = UnionBox(net.second);
        for (ZrGeoShape* shape : net.second) {
            bool covered;
            {
                TouchNetVisitor visitor(shape, box, &touching);
                other->GeoSearchDiy(shape->GetBoundBox(), visitor);
                covered = visitor.Covered();
            }
            if (covered) {
                present = true;
                break;
            }
            const int id = GetNetID(touching, used);
            if (id == -1) continue;
            auto it = otherNets.find(id);
            if (it == otherNets.end()) continue;
            const std::vector<ZrGeoShape*>& theirs = it->second;
            if (net.second.size() == 1 && theirs.size() == 1 && IsSegShape(net.second[0]) && IsSegShape(theirs[0])) {
                // Two lone segments are compared by length, since a box area says little about a
                // straight stroke. Against an outline of 10, a segment of 7 gives 0.7 and leaves
                // it missing; one of 8 gives 0.8 and matches.
                const double l = SegLength(net.second[0]);
                if (l > 0 && SegLength(theirs[0]) / l <= 0.7 + 1e-8) {
                    isMissing = true;
                    used.insert(id);
                } else {
                    isMissing = false;
                }
                continue;
            }
            const double theirArea = GetOutlineArea(theirs, flag);
            // This passes when the other net's box area is below 1.25 times this net's: 100
            // against 120 gives 0.83, while 100 against 200 gives 0.5 and goes on to the inclusion
            // test.
            if (theirArea > 0 && area / theirArea > 0.8 + 1e-8) {
                present = true;
                break;
            }
            if (CheckOutLineBeInclude(theirs, net.second) == 0) {
                present = true;
                break;
            }
            isMissing = true;
            // One net is judged per shape, so the next candidate is left to the following shape.
            used.insert(id);
        }
        if (!present && isMissing) CopySegAndArcToNewVec(net.second, missing);
    }
    return 0;
}

int CheckOutLine::SearchOutLine(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrEntity*>& touchingOut) {
    if (!outline || !other) return -1;
    outline->NetExtract(kNetGap);
    other->NetExtract(kNetGap);
    const NetMap& nets = outline->GetNets();
    const NetMap& otherNets = other->GetNets();
    if (nets.empty()) return -1;
    int result = 0;
    for (const auto& net : nets) {
        bool flag = false;
        const double area = GetOutlineArea(net.second, flag);
        bool found = false;
        std::set<int> touching, used;
        for (ZrGeoShape* shape : net.second) {
            {
                // The default box is invalid, which turns off the covering test, so this search
                // only gathers nets of lines and arcs.
                TouchNetVisitor visitor(shape, BoundBox(), &touching);
                other->GeoSearchDiy(shape->GetBoundBox(), visitor);
            }
            const int id = GetNetID(touching, used);
            if (id == -1) continue;
            auto it = otherNets.find(id);
            if (it != otherNets.end()) {
                const double a = GetOutlineArea(it->second, flag);
                // Areas count as equal only within 1%: for an outline of 100, an area of 100.5 is
                // equal and 102 differs. A net without area differs in any case.
                const bool differ = a <= 0 || area / a <= 0.8 + 1e-8 || std::fabs(a / area - 1.0) > 0.01 + 1e-8;
                if (differ) {
                    // Here -1 means that the strokes do not span the outline's box; the net is
                    // noted through found and its entities are not appended.
                    if (CheckOutLineBeInclude(it->second, net.second) == -1)
                        found = true;
                    else
                        CopySegAndArcToNewVec(it->second, touchingOut);
                } else {
                    // This clears a find made by an earlier shape, so order matters: a find
                    // survives only if no net of equal area is judged after it.
                    found = false;
                    CopySegAndArcToNewVec(it->second, touchingOut);
                }
            }
            // Each touched net is judged at most once per outline net, whatever the outcome.
            used.insert(id);
        }
        if (!net.second.empty() && found) result = 1;
    }
    return result;
}

int CheckOutLine::FullCheckOutLineMiss(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrGeoShape*>& uncovered) {
    if (!outline || !other) return -1;
    outline->NetExtract(kNetGap);
    other->NetExtract(kNetGap);
    NetMap nets;
    outline->GetNetShapes(nets);
    if (nets.empty()) return -1;
    for (const auto& net : nets) {
        for (ZrGeoShape* s : net.second) {
            ZrGeo* geo = s->GetGeoRef();
            // Only segments and arcs can be pieced together from other strokes; shapes of other
            // types are skipped without a report.
            if (!geo || (geo->GetGeoType() != GEO_SEG && geo->GetGeoType() != GEO_ARC)) continue;
            std::vector<ZrGeo*> found;
            bool identical;
            {
                CombinationGeoShpVisitor visitor(s, &found);
                other->GeoSearchDiy(s->GetBoundBox(), visitor);
                identical = visitor.Identical();
            }
            if (identical) continue;
            // Nothing usable lies on this stroke, so all of it is reported, width included. It is
            // a new shape, which lets the caller own it apart from the outline layer.
            if (found.empty()) {
                if (geo->GetGeoType() == GEO_SEG) {
                    ZrGeoSeg* g = static_cast<ZrGeoSeg*>(geo);
                    ZrGeoSeg* copy = ZrGeoSeg::Create();
                    copy->SetStartPoint(g->GetStartPoint());
                    copy->SetEndPoint(g->GetEndPoint());
                    copy->SetHalfWidth(g->GetHalfWidth());
                    uncovered.push_back(ZrGeoShape::Create(copy));
                } else {
                    ZrGeoArc* g = static_cast<ZrGeoArc*>(geo);
                    ZrGeoArc* copy = ZrGeoArc::Create();
                    copy->SetStartPoint(g->GetStartPoint());
                    copy->SetEndPoint(g->GetEndPoint());
                    copy->SetCenterPoint(g->GetCenterPoint());
                    copy->SetCCW(g->IsCCW());
                    copy->SetCircle(g->IsCircle());
                    copy->SetWidthHalf(g->GetWidthHalf());
                    uncovered.push_back(ZrGeoShape::Create(copy));
                }
                continue;
            }
            // The call appends the gaps of a partly covered stroke to uncovered itself, so its
            // return value is not needed here.
            CanCombinationToGeo(found, s, uncovered);
        }
    }
    return 0;
}

bool CheckOutLine::CanCombinationToGeo(std::vector<ZrGeo*>& found, ZrGeoShape* s, std::vector<ZrGeoShape*>& result) {
    ZrGeo* geo = s->GetGeoRef();
    if (geo->GetGeoType() == GEO_SEG) {
        ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
        const AcGePoint2d s0 = seg->GetStartPoint(), s1 = seg->GetEndPoint();
        const AcGeVector2d d = s1 - s0;
        sortDirection = d;
        sortSegment = s;
        // A segment comes first when the other's start lies ahead of it along its own direction.
        // This gives a usable order because the visitor has turned the found segments the same
        // way. Equal starts keep the order of the search.
        std::stable_sort(found.begin(), found.end(), [](ZrGeo* a, ZrGeo* b) {
            ZrGeoSeg* sa = static_cast<ZrGeoSeg*>(a);
            ZrGeoSeg* sb = static_cast<ZrGeoSeg*>(b);
            const AcGeVector2d da = sa->GetEndPoint() - sa->GetStartPoint();
            return da.dotProduct(sb->GetStartPoint() - sa->GetStartPoint()) > 0;
        });
        // Stretches are measured along the stroke, in millimetres.
        const double len = d.length();
        // A stroke of zero length keeps its zero vector, which avoids a division by zero.
        const AcGeVector2d u = len > 0 ? d * (1.0 / len) : d;
        // r0 is the end of the part covered so far and r1 the end of the stroke. Example: for a
        // stroke from 0 to 10 with found segments 0 to 4 and 6 to 10, the first moves r0 to 4; the
        // second starts 2 further on, so 4 to 6 is reported and r0 becomes 10.
        AcGePoint2d r0 = s0, r1 = s1;
        for (ZrGeo* g : found) {
            ZrGeoSeg* f = static_cast<ZrGeoSeg*>(g);
            const double a = u.dotProduct(f->GetStartPoint() - s0);
            const double b = u.dotProduct(f->GetEndPoint() - s0);
            const double rs = u.dotProduct(r0 - s0);
            if (a - b > 1e-8) continue;
            if (a - rs > gapTolerance + 1e-8) {
                ZrGeoSeg* piece = ZrGeoSeg::Create();
                piece->SetStartPoint(r0);
                piece->SetEndPoint(f->GetStartPoint());
                piece->SetHalfWidth(seg->GetHalfWidth());
                result.push_back(ZrGeoShape::Create(piece));
                r0 = f->GetEndPoint();
            } else if (b - rs > gapTolerance + 1e-8) {
                // The segment overlaps the covered part or starts within the tolerance of it. r0
                // moves only if the segment reaches further, so one lying inside the covered part
                // changes nothing.
                r0 = f->GetEndPoint();
            }
            if (r0.distanceTo(r1) < gapTolerance) break;
        }
        // The second test handles a found segment that overshoots: on a stroke of 10, one ending
        // at 12 leaves r0 2 away from r1, yet nothing is uncovered.
        if (r0.distanceTo(r1) >= gapTolerance && u.dotProduct(r0 - s0) < len) {
            ZrGeoSeg* piece = ZrGeoSeg::Create();
            piece->SetStartPoint(r0);
            piece->SetEndPoint(r1);
            piece->SetHalfWidth(seg->GetHalfWidth());
            result.push_back(ZrGeoShape::Create(piece));
            return false;
        }
        return true;
    }
    ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
    const AcGePoint2d c = arc->GetCenterPoint();
    const double r = arc->GetRadius();
    std::stable_sort(found.begin(), found.end(), [](ZrGeo* a, ZrGeo* b) {
        ZrGeoArc* x = static_cast<ZrGeoArc*>(a);
        ZrGeoArc* y = static_cast<ZrGeoArc*>(b);
        return Angle(x->GetCenterPoint(), x->GetStartPoint()) < Angle(y->GetCenterPoint(), y->GetStartPoint());
    });
    // Angles run in the arc's own direction from its start.
    const double sign = arc->IsCCW() ? 1.0 : -1.0;
    // Adding full turns keeps the angle from going negative across the zero direction:
    // counter-clockwise from 350 to 10 degrees gives -340, then 20. The sign lets clockwise arcs
    // be measured the same way.
    auto along = [&](const AcGePoint2d& p, double from) {
        double t = sign * (Angle(c, p) - from);
        while (t < 0) t += ZrMath::kTwoPi;
        return t;
    };
    double start = Angle(c, arc->GetStartPoint());
    const double sweep = arc->IsCircle() ? ZrMath::kTwoPi : GetCircArcRadian(*arc);
    double remaining = sweep;
    AcGePoint2d cur = arc->GetStartPoint();
    for (ZrGeo* g : found) {
        ZrGeoArc* f = static_cast<ZrGeoArc*>(g);
        // Both angles are taken from the end of the covered part, not from the arc's own start,
        // because start moves on with each accepted arc.
        const double ds = along(f->GetStartPoint(), start);
        const double de = along(f->GetEndPoint(), start);
        if (ds - de > 1e-8) continue;
        // Radius times angle is a length along the arc, which makes it comparable with the
        // tolerance. A found arc that begins beyond the remaining angle adds no piece.
        if (r * ds > gapTolerance + 1e-8 && ds < remaining) {
            ZrGeoArc* piece = ZrGeoArc::Create();
            piece->SetCenterPoint(c);
            piece->SetStartPoint(cur);
            piece->SetEndPoint(f->GetStartPoint());
            piece->SetCCW(arc->IsCCW());
            piece->SetWidthHalf(arc->GetWidthHalf());
            result.push_back(ZrGeoShape::Create(piece));
        }
        if (r * ds > gapTolerance + 1e-8 || r * de > gapTolerance + 1e-8) {
            // Example: with 180 degrees left, a found arc from 0 to 60 leaves 120. One from 90 to
            // 180 then has ds 30 and de 120, so 60 to 90 is reported and 0 remains. The minimum
            // keeps remaining from going negative.
            remaining -= std::min(remaining, de);
            start = Angle(c, f->GetEndPoint());
            cur = f->GetEndPoint();
        }
        if (r * remaining < gapTolerance) break;
    }
    return r * remaining < gapTolerance;
}
