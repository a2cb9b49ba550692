/*
 * Finds tracks that run on their own from pads, as opposed to tracks lying in a pour or strokes
 * painting an area, and reports their widths, one result per aperture. For each layer, Analyze
 * extracts the nets, and AnalyseNet picks the usable pads, gathers the tracks attached to them and
 * follows those tracks from neighbour to neighbour. StatisticsResult runs once after the layers
 * and turns the collected tracks into results. The steps talk through marks on the shapes: Flaged
 * rules a track out, Flaged2 says it has been queued, and Searched says a shape has been handled;
 * stale marks would silently skip shapes. LoadAutoAuditResult rebuilds the results from JSON
 * without any analysis.
 */
#include "auditcore/copper/MinLineWidth.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "auditcore/copper/ShapeWorkMarks.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrTolerance.h"

namespace {

constexpr double kPadSide = 0.0508;
constexpr double kMinReportLength = 0.15;
constexpr double kOffGridLength = 1.27;
constexpr double kLongOverlap = 2.54;
// Compared with half widths, so it stands for a track 0.0127 wide; kFollowHalfWidth is a half
// width too.
constexpr double kThinnest = 0.00635;
constexpr double kFollowHalfWidth = 0.0254;
// A fraction of the track's length, not a distance.
constexpr double kJunctionEnd = 0.1;

ZrEntity* EntityOf(ZrGeoShape* s) { return s ? s->GetSourceEntity() : nullptr; }

bool IsTrackEntity(ZrEntity* e) {
    return e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC);
}

// A shape without geometry reads as a vertex, so code that checks for another type before casting
// never meets a null geometry.
GeoType GeoOf(ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; }

// A copper pour: a surface feature that is not a pad drawn as a surface.
bool IsCopperSurface(ZrGeoShape* s) {
    ZrEntity* e = EntityOf(s);
    return e && e->GetEntityType() == ENTITY_SURFACE && !static_cast<ZrSurface*>(e)->IsLine2Pad() &&
           GeoOf(s) == GEO_SURFACE;
}

ZrGeoSeg* SegOf(ZrGeoShape* s) { return GeoOf(s) == GEO_SEG ? static_cast<ZrGeoSeg*>(s->GetGeoRef()) : nullptr; }

// Anything but a straight track or an arc has half width 0 and so falls below the thinnest track
// tested.
double ShapeHalfWidth(ZrGeoShape* s) {
    if (GeoOf(s) == GEO_SEG) return static_cast<ZrGeoSeg*>(s->GetGeoRef())->GetHalfWidth();
    if (GeoOf(s) == GEO_ARC) return static_cast<ZrGeoArc*>(s->GetGeoRef())->GetWidthHalf();
    return 0.0;
}

double SegLength(ZrGeoSeg* g) { return g->GetStartPoint().distanceTo(g->GetEndPoint()); }

AcGeLineSeg2d Line(ZrGeoSeg* g) { return AcGeLineSeg2d(g->GetStartPoint(), g->GetEndPoint()); }

// Length of the second segment's projection onto the first.
double Overlap(ZrGeoSeg* first, ZrGeoSeg* second) {
    // The closest points are clamped to the first segment. On a first segment from 0 to 10, a
    // second one from 8 to 15 projects to 8 and 10, an overlap of 2; one from 12 to 15 projects to
    // a single point, giving 0.
    const AcGeLineSeg2d line = Line(first);
    return line.closestPointTo(second->GetStartPoint()).distanceTo(line.closestPointTo(second->GetEndPoint()));
}

// Length over the round ends: a centre line of 1 with half width 0.1 measures 1.2.
double Capsule(ZrGeoSeg* g) { return 2.0 * g->GetHalfWidth() + SegLength(g); }

// Position of a point on the segment as a fraction of its length, 0 at the start and 1 at the end.
// A segment of no length gives 0 instead of a division by zero.
double Param(ZrGeoSeg* g, AcGePoint2d p) {
    const double len = SegLength(g);
    return len > 0.0 ? g->GetStartPoint().distanceTo(p) / len : 0.0;
}

// Clears the work marks of the layer on every way out of a layer's run, so
// that an interrupted run leaves nothing for later searches to trip over.
class MarkGuard {
public:
    explicit MarkGuard(ZrLayerref* layer) : m_layer(layer) {}
    ~MarkGuard() { ClearShapeWorkMarks(m_layer, true); }
    MarkGuard(const MarkGuard&) = delete;
    MarkGuard& operator=(const MarkGuard&) = delete;

private:
    ZrLayerref* m_layer;
};

// Shapes of the pad's net around a pad: the pours that may cover it and the
// segments touching it.
class ValidPadVisitor : public ZrGeoShapeVisitor {
public:
    explicit ValidPadVisitor(ZrGeoShape* pad) : m_pad(pad) {}
    // One covering pour settles the verdict, so the search need not go on.
    bool IsInterrupt() override { return bInCopper; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (bInCopper || s->GetNetId() != m_pad->GetNetId() || !MarkSearched(s) || !EntityOf(s)) return;
        if (IsCopperSurface(s)) {
            // A pour whose box is smaller than the pad's cannot cover the pad; it is left out of
            // the edge test in CheckValidPad as well.
            if (m_pad->GetBoundBox().Area() > s->GetBoundBox().Area()) return;
            // One point of the pad stands for the whole pad. If it lies outside the pour, the pour
            // is kept, because its edge may still touch the pad.
            AcGePoint2d p;
            if (m_pad->GetGeoRef()->GetAnyPoint(p) && static_cast<ZrGeoSurface*>(s->GetGeoRef())->IsPointIn(p))
                bInCopper = true;
            else
                surfaces.push_back(s);
            return;
        }
        ZrGeoSeg* seg = SegOf(s);
        // A stroke shorter than its own width is a blob rather than a track: with half width 0.1,
        // anything below 0.2 is passed over.
        if (!seg || SegLength(seg) < 2.0 * seg->GetHalfWidth()) return;
        AcGePoint2d a, b;
        if (m_pad->GetGeoRef()->DistanceTo(seg, a, b) < SingleCheck::kTouch) segments.push_back(s);
    }

    bool bInCopper = false;
    std::vector<ZrGeoShape*> surfaces;
    std::vector<ZrGeoShape*> segments;

private:
    ZrGeoShape* m_pad;
};

// Tracks attached to a pad.
class PadSearchSegVisitor : public ZrGeoShapeVisitor {
public:
    explicit PadSearchSegVisitor(ZrGeoShape* pad) : m_pad(pad) {}
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (s->GetNetId() != m_pad->GetNetId() || !MarkSearched(s) || !IsTrackEntity(EntityOf(s))) return;
        const BoundBox padBox = m_pad->GetBoundBox();
        switch (GeoOf(s)) {
            case GEO_SURFACE:
                outlined.push_back(s);
                return;
            case GEO_ARC:
                // An arc near the pad is not collected but flagged, which also keeps
                // FindAloneWires from testing it when it is reached from another track.
                if (s->GetBoundBox().IsOverLap(padBox)) Drop(s);
                return;
            case GEO_SEG: {
                ZrGeoSeg* seg = SegOf(s);
                const double w = seg->GetHalfWidth();
                if (SegLength(seg) < 2.0 * w) return;
                // A segment within the pad's box adds nothing outside the pad, so it is ruled out
                // as a track.
                if (padBox.Contain(s->GetBoundBox())) {
                    Drop(s);
                    return;
                }
                AcGePoint2d nearest;
                // One end has to come within the track's half width of the pad. A track that
                // crosses the pad with both ends far off is not attached to it.
                if (m_pad->GetGeoRef()->DistanceToPoint(seg->GetStartPoint(), nearest) < w ||
                    m_pad->GetGeoRef()->DistanceToPoint(seg->GetEndPoint(), nearest) < w) {
                    if (std::find(candidates.begin(), candidates.end(), s) == candidates.end())
                        candidates.push_back(s);
                }
                return;
            }
            default:
                return;
        }
    }

    std::vector<ZrGeoShape*> candidates;
    std::vector<ZrGeoShape*> outlined;

private:
    // The candidate list ends with this visitor but the flag stays on the shape, so the decision
    // holds for the rest of the layer's run.
    void Drop(ZrGeoShape* s) {
        candidates.erase(std::remove(candidates.begin(), candidates.end(), s), candidates.end());
        s->SetFlaged(true);
    }
    ZrGeoShape* m_pad;
};

// The touching neighbours of a track under test.
class SearchAloneSegVisitor : public ZrGeoShapeVisitor {
public:
    explicit SearchAloneSegVisitor(ZrGeoShape* wire) : m_wire(wire) {}
    bool IsInterrupt() override { return bCovered; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (bCovered || s == m_wire || s->GetNetId() != m_wire->GetNetId() || !MarkSearched(s)) return;
        if (IsCopperSurface(s)) {
            auto* surface = static_cast<ZrGeoSurface*>(s->GetGeoRef());
            AcGePoint2d any;
            // A track counts as covered when a point of it and its second end both lie in the
            // pour; a single point inside may just mean that the track runs into the pour.
            if (m_wire->GetGeoRef()->GetAnyPoint(any) && surface->IsPointIn(any) && surface->IsPointIn(EndPoint()))
                bCovered = true;
            return;
        }
        if (!IsTrackEntity(EntityOf(s)) || GeoOf(s) == GEO_VERTEX) return;
        if (GeoOf(s) == GEO_SURFACE) {
            outlined.push_back(s);
            return;
        }
        ZrGeoSeg* seg = SegOf(s);
        if (seg && SegLength(seg) < seg->GetHalfWidth()) return;
        // Two straight tracks may touch anywhere along their length. As soon as an arc is
        // involved, only the ends are compared.
        if (GeoOf(s) == GEO_SEG && GeoOf(m_wire) == GEO_SEG) {
            AcGePoint2d a, b;
            if (m_wire->GetGeoRef()->DistanceTo(s->GetGeoRef(), a, b) <= SingleCheck::kTouch) neighbours.push_back(s);
            return;
        }
        // With half widths 0.1 and 0.15, ends up to 0.25 apart make neighbours. An arc that meets
        // the middle of a straight track does not.
        if (EndGap(m_wire, s) <= ShapeHalfWidth(m_wire) + ShapeHalfWidth(s)) neighbours.push_back(s);
    }

    bool bCovered = false;
    std::vector<ZrGeoShape*> neighbours;
    std::vector<ZrGeoShape*> outlined;

private:
    // Whatever is not a straight segment is read as an arc, so surfaces and vertices must be
    // sorted out before the call. FindAloneWires makes sure of that for the track under test.
    static void Ends(ZrGeoShape* s, AcGePoint2d out[2]) {
        if (GeoOf(s) == GEO_SEG) {
            out[0] = SegOf(s)->GetStartPoint();
            out[1] = SegOf(s)->GetEndPoint();
        } else {
            auto* arc = static_cast<ZrGeoArc*>(s->GetGeoRef());
            out[0] = arc->GetStartPoint();
            out[1] = arc->GetEndPoint();
        }
    }
    static double EndGap(ZrGeoShape* a, ZrGeoShape* b) {
        AcGePoint2d ea[2], eb[2];
        Ends(a, ea);
        Ends(b, eb);
        double best = HUGE_VAL;
        for (const AcGePoint2d& p : ea)
            for (const AcGePoint2d& q : eb) best = std::min(best, p.distanceTo(q));
        return best;
    }
    AcGePoint2d EndPoint() const {
        AcGePoint2d e[2];
        Ends(m_wire, e);
        return e[1];
    }
    ZrGeoShape* m_wire;
};

// The painting pair test of two parallel strokes touching one pad; flags the
// painting strokes and answers whether the pair paints.
bool PaintingPair(ZrGeoShape* first, ZrGeoShape* second) {
    // Both shapes must be straight segments, as the results are used without a null check.
    ZrGeoSeg* a = SegOf(first);
    ZrGeoSeg* b = SegOf(second);
    if (!Line(a).isParallelTo(Line(b))) return false;
    AcGePoint2d p, q;
    const double d = Line(a).distanceToSeg(Line(b), p, q);
    const double sum = a->GetHalfWidth() + b->GetHalfWidth();
    // The centre lines must be closer than the strokes are wide, so that the copper merges, but at
    // least half that far apart. Two strokes of half width 0.1 paint at distances from 0.1 up to,
    // but not including, 0.2.
    if (!(d < sum && d >= sum / 2.0)) return false;
    const double o = Overlap(a, b);
    if (o > kLongOverlap) {
        first->SetFlaged(true);
        second->SetFlaged(true);
        return true;
    }
    // The projection covers centre lines, so the round ends are added once there is a real
    // overlap. For a first stroke of length 1 and half widths of 0.1, an overlap of 0.5 becomes
    // 0.7, which reaches half the capsule, 0.6, and flags the first stroke.
    const double o2 = o > 0.0254 ? o + sum : o;
    if (o2 >= Capsule(a) / 2.0) {
        first->SetFlaged(true);
        return true;
    }
    if (o2 >= Capsule(b) / 2.0) {
        second->SetFlaged(true);
        return true;
    }
    return false;
}

bool OffGrid(ZrGeoSeg* seg) {
    const AcGePoint2d s = seg->GetStartPoint();
    const AcGePoint2d e = seg->GetEndPoint();
    double deg = std::atan2(e.y - s.y, e.x - s.x) * 180.0 / M_PI;
    // Negative angles are lifted first, as the remainder below would otherwise be negative.
    if (deg < 0.0) deg += 360.0;
    // Reduces the direction to tenths of a degree within 45°, shifted by 5. A track at 30° gives
    // 305 and is off the grid; 45° gives 455 % 450 = 5 and 315° gives 3155 % 450 = 5, which are
    // both on it.
    const long h = static_cast<long>(deg * 10.0 + 5.0) % 450;
    return h >= 6 && h <= 444;
}

}  // namespace

MinLineWidth::~MinLineWidth() {
    ClearResult();
    for (DistResult* r : vecConductor) delete r;
    for (DistResult* r : vecSameNet) delete r;
}

// Deletes the width results only. The entities in mapApert and the shapes in the wire lists belong
// to others and are merely forgotten.
void MinLineWidth::ClearResult() {
    for (MinLineWidthResult* r : vecResult) delete r;
    vecResult.clear();
    mapApert.clear();
    vecAloneWire.clear();
    vecOutlineWire.clear();
    pCurLayer = nullptr;
}

// Both sides must exceed the limit: a flash of 0.05 by 0.3 is no pad here, as its short side is
// below 0.0508.
bool MinLineWidth::IsPadOk(ZrGeoShape* shape) const {
    if (!shape) return false;
    const BoundBox b = shape->GetBoundBox();
    return b.IsValid() && b.maxy - b.miny > kPadSide && b.maxx - b.minx > kPadSide;
}

void MinLineWidth::GetSameApertEnt(ZrSymbol* symbol, std::vector<ZrEntity*>& out) const {
    auto it = mapApert.find(symbol);
    // For an unknown symbol the caller's list is left as it was, not emptied.
    if (it != mapApert.end()) out = it->second;
}

void MinLineWidth::AnalyzeAllLayers() {
    mapConductor.clear();
    m_listedIndex.clear();
    if (!pStep) return;
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer() || l->IsNegtive()) continue;
        pCurLayer = layer;
        // Leaving here skips StatisticsResult, so tracks collected on earlier layers are not
        // turned into results.
        if (ZrWorkspace::getInterrupt()) return;
        Analyze();
    }
    StatisticsResult();
}

// Takes the layers as the caller gives them, without the test for positive signal layers that the
// run over the whole step makes.
void MinLineWidth::AnalyzeAllLayers(std::vector<ZrLayerref*> layers) {
    mapConductor.clear();
    m_listedIndex.clear();
    for (ZrLayerref* layer : layers) {
        if (!layer) continue;
        pCurLayer = layer;
        Analyze();
    }
    StatisticsResult();
}

void MinLineWidth::BeginAnalyze() {
    // The nets have to exist before Analyze walks them, and the visitors compare their ids.
    // Clearing the marks afterwards gives the layer a clean start whatever an earlier search left
    // on it.
    pCurLayer->NetExtract(kNetGap);
    ClearShapeWorkMarks(pCurLayer, true);
}

void MinLineWidth::EndAnalyze() { ClearShapeWorkMarks(pCurLayer, false); }

void MinLineWidth::Analyze() {
    if (!pCurLayer) return;
    BeginAnalyze();
    // Set up before the first interrupt check, so the early returns below clear the marks too.
    MarkGuard guard(pCurLayer);
    if (ZrWorkspace::getInterrupt()) return;
    for (const auto& net : pCurLayer->GetNets()) {
        AnalyseNet(net.second);
        if (ZrWorkspace::getInterrupt()) return;
    }
    EndAnalyze();
}

void MinLineWidth::AnalyseNet(const std::vector<ZrGeoShape*>& net) {
    std::size_t tracks = 0;
    std::vector<ZrGeoShape*> pads;
    for (ZrGeoShape* s : net) {
        if (ZrWorkspace::getInterrupt()) return;
        ZrEntity* e = EntityOf(s);
        if (!e) continue;
        if (bSurfaceCheck && e->IsPositive() && GeoOf(s) == GEO_SURFACE) {
            if (IsTrackEntity(e))
                CutLineJudge(s);
            else if (IsCopperSurface(s))
                SurfaceJudge(s);
        }
        if (IsTrackEntity(e)) {
            ++tracks;
        } else if (e->GetEntityType() == ENTITY_FLASH ||
                   (e->GetEntityType() == ENTITY_SURFACE && static_cast<ZrSurface*>(e)->IsLine2Pad())) {
            if (IsPadOk(s)) pads.push_back(s);
        }
    }
    // A track can only link pads when there are at least two of them, so other nets are left out
    // of the track search.
    if (tracks < 1 || pads.size() < 2) return;
    // The tracks of all pads are gathered before one is tested. A flag set while searching the
    // last pad thus still rules out a track collected from the first.
    std::vector<ZrGeoShape*> collected;
    for (ZrGeoShape* pad : pads)
        if (!pad->IsSearched()) PadSearchWire(pad, collected);
    FindAloneWires(collected);
}

// A pad is a starting point for tracks unless a pour covers it, the edge of a pour touches it or
// the strokes touching it paint an area. The tests go in that order, and the first that applies
// ends the check, so strokes are not flagged on a pad already lost to a pour.
bool MinLineWidth::CheckValidPad(ZrGeoShape* pad) {
    ValidPadVisitor visitor(pad);
    pCurLayer->GeoSearchDiy(pad->GetBoundBox(), visitor);
    if (visitor.bInCopper) return false;
    const BoundBox padBox = pad->GetBoundBox();
    for (ZrGeoShape* surface : visitor.surfaces) {
        std::vector<ZrGeoShape*> edges;
        static_cast<ZrGeoSurface*>(surface->GetGeoRef())->CallSubShapes(edges);
        for (ZrGeoShape* edge : edges) {
            // The box test spares the exact distance for edges that cannot touch the pad.
            if (!edge->GetGeoRef() || !edge->GetBoundBox().IsOverLap(padBox)) continue;
            AcGePoint2d a, b;
            if (pad->GetGeoRef()->DistanceTo(edge->GetGeoRef(), a, b) < SingleCheck::kTouch) return false;
        }
    }
    const std::vector<ZrGeoShape*>& segs = visitor.segments;
    if (segs.size() < 2) return true;
    bool painted = false;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (!SegOf(segs[i])) break;
        for (std::size_t j = i + 1; j < segs.size(); ++j) {
            if (!SegOf(segs[j])) break;
            // The loops go on after the first painting pair because the test also flags strokes;
            // stopping early would leave later ones to be taken for tracks.
            if (PaintingPair(segs[i], segs[j])) painted = true;
        }
    }
    return !painted;
}

void MinLineWidth::PadSearchWire(ZrGeoShape* pad, std::vector<ZrGeoShape*>& tracks) {
    if (!CheckValidPad(pad)) return;
    pad->SetSearched(true);
    PadSearchSegVisitor visitor(pad);
    pCurLayer->GeoSearchDiy(pad->GetBoundBox(), visitor);
    vecOutlineWire.insert(vecOutlineWire.end(), visitor.outlined.begin(), visitor.outlined.end());
    for (ZrGeoShape* s : visitor.candidates) {
        ZrGeoSeg* seg = SegOf(s);
        // A short piece at an odd angle is ruled out: 1.0 long at 30° is flagged, while 2.0 at 30°
        // is collected, as is 1.0 at 45°.
        if (seg && OffGrid(seg) && SegLength(seg) <= kOffGridLength) {
            s->SetFlaged(true);
            continue;
        }
        tracks.push_back(s);
    }
}

void MinLineWidth::FindAloneWires(std::vector<ZrGeoShape*>& tracks) {
    std::vector<ZrGeoShape*> work;
    for (ZrGeoShape* t : tracks) {
        // A track attached to two pads is collected from both; it is queued
        // once.
        if (t->IsFlaged2()) continue;
        t->SetFlaged2(true);
        work.push_back(t);
    }
    // Works through the tracks and whatever neighbours they lead to. Flaged2 lets a shape into the
    // list once, so closed loops of tracks come to an end.
    while (!work.empty()) {
        ZrGeoShape* w = work.back();
        work.pop_back();
        // The flag is read when a track is taken out, not when it is queued, because testing other
        // tracks in the meantime may have ruled it out.
        if (w->IsFlaged() || !IsTrackEntity(EntityOf(w)) || ShapeHalfWidth(w) < kThinnest) continue;
        if (GeoOf(w) != GEO_SEG && GeoOf(w) != GEO_ARC) continue;
        if (ZrGeoSeg* seg = SegOf(w))
            if (SegLength(seg) < seg->GetHalfWidth()) continue;
        SearchAloneSegVisitor visitor(w);
        pCurLayer->GeoSearchDiy(w->GetBoundBox(), visitor);
        // A track that is covered or not alone also ends the path: its neighbours are not queued
        // from here.
        if (visitor.bCovered || !IsAlone(w, visitor.neighbours)) continue;
        vecAloneWire.push_back(w);
        for (ZrGeoShape* n : visitor.neighbours) {
            // A neighbour less than 0.0508 wide is not followed, though one that thin is tested
            // when it is attached to a pad itself.
            if (ShapeHalfWidth(n) < kFollowHalfWidth || n->IsFlaged2()) continue;
            n->SetFlaged2(true);
            work.push_back(n);
        }
    }
}

// Weighs the neighbours of a straight track: parallel ones may paint an area with it, crossing
// ones may make it part of a mesh or bury most of its length. It also flags neighbours it finds to
// be fill, which decides their own test later. An arc is taken as alone without these tests.
bool MinLineWidth::IsAlone(ZrGeoShape* wire, const std::vector<ZrGeoShape*>& neighbours) {
    ZrGeoSeg* w = SegOf(wire);
    if (!w) return true;
    const double L = SegLength(w);
    const double hw = w->GetHalfWidth();
    ZrTolerance parallel = ZrGeoLib::g_tol;
    // Loosened on a copy, so strokes that are only roughly parallel take the overlap tests while
    // the shared tolerance stays as it is.
    parallel.SetEqualVector(0.2);
    std::map<double, ZrGeoShape*> junctions;
    bool interior = false;
    for (ZrGeoShape* ns : neighbours) {
        // An arc joins a straight track only end to end: it takes no part in
        // the parallel and crossing tests.
        ZrGeoSeg* n = SegOf(ns);
        if (!n) continue;
        const double hn = n->GetHalfWidth();
        AcGePoint2d onW, onN;
        const double d = Line(w).distanceToSeg(Line(n), onW, onN);
        if (Line(w).isParallelTo(Line(n), parallel)) {
            // A parallel track has to touch, give or take 0.00254, to matter.
            if (d > hw + hn + 0.00254) continue;
            const double o = Overlap(w, n);
            if (o > kLongOverlap) {
                ns->SetFlaged(true);
                return false;
            }
            // Tracks joined end to end in one line project onto a point and keep an overlap of 0;
            // otherwise their round ends alone would count as overlap.
            const double o2 = o > 0.0 ? hw + hn + o : 0.0;
            if (o2 >= hw + L / 2.0) {
                // The overlap reaches half the capsule: with length 1 and half widths of 0.1, an
                // overlap of 0.5 gives 0.7 against 0.6. The track passes only if the neighbour
                // lies on the same centre line and is no wider, since it then adds no width.
                if (!(d < 0.000254 && hw >= hn)) return false;
            } else if (o2 >= Capsule(n) / 2.0) {
                // Here the overlap is small for this track but takes up half of the neighbour, so
                // the neighbour is ruled out and this track stays in the running.
                ns->SetFlaged(true);
            }
            continue;
        }
        if (d >= hw + hn) continue;
        const double t = Param(w, onW);
        const double s = Param(n, onN);
        // Keyed by position, so that the sum below meets the junctions in order along the track.
        junctions[t] = ns;
        // On a track of length 2, a junction 0.3 from the start has t = 0.15 and lies inside; one
        // at 0.1 has t = 0.05 and counts as an end.
        const bool inW = std::min(t, 1.0 - t) > kJunctionEnd;
        // Each track passes through the other, as the tracks of a mesh do. A branch, where one of
        // them ends at the other, goes on to the sum.
        if (inW && std::min(s, 1.0 - s) > kJunctionEnd) {
            ns->SetFlaged(true);
            return false;
        }
        if (inW) interior = true;
    }
    if (!interior || neighbours.size() < 2) return true;
    double sum = 0.0;
    // The covered length is measured over the capsule, which starts half a width before the centre
    // line does.
    double prevEnd = -hw;
    for (const auto& j : junctions) {
        const double hn = ShapeHalfWidth(j.second);
        const double centre = j.first * L;
        const double start = centre - hn;
        const double end = centre + hn;
        // Adds the neighbour's width without the part already counted, and cuts it off at the far
        // end of the capsule. Neighbours of half width 0.1 centred at 0.5 and 0.6 cover 0.4 to 0.6
        // and 0.5 to 0.7, which adds 0.2 and then 0.1.
        if (end <= L + hw)
            sum += start <= prevEnd ? end - prevEnd : 2.0 * hn;
        else
            sum += start <= prevEnd ? L + hw - prevEnd : L + hw - start;
        prevEnd = end;
    }
    // Alone as long as crossing tracks cover no more than half the capsule: for length 1 and half
    // width 0.1, a sum of 0.3 passes against 0.6.
    return sum <= hw + L / 2.0;
}

void MinLineWidth::StatisticsResult() {
    for (ZrGeoShape* wire : vecAloneWire) {
        ZrEntity* e = EntityOf(wire);
        if (!IsTrackEntity(e)) continue;
        ZrSymbol* symbol = e->GetSymbol();
        // Only a round aperture has a radius to take the width from; tracks drawn with other
        // symbols are neither marked nor reported.
        if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
        Attribute* attributes = e->GetObjectAttribute();
        if (!attributes) {
            attributes = Attribute::Create();
            e->SetObjectAttribute(attributes);
        }
        // Set before the width and length limits are applied, so wide and short tracks carry the
        // mark without being reported.
        attributes->SetValue("bool_aloneWire", _variant_t::FromInt(1));
        const double width = 2.0 * static_cast<ZrSymbolCircle*>(symbol)->GetRadius();
        if (width > dLimit) continue;
        AcGePoint2d start, end;
        if (e->GetEntityType() == ENTITY_SEG) {
            auto* seg = static_cast<ZrSeg*>(e);
            start = seg->GetStartPoint();
            end = seg->GetEndPoint();
            if (start.distanceTo(end) < kMinReportLength) continue;
        } else {
            auto* arc = static_cast<ZrArc*>(e);
            start = arc->GetStartPoint();
            end = arc->GetEndPoint();
        }
        auto it = mapApert.find(symbol);
        // The first track of an aperture makes the result and gives it its layer and points; later
        // ones only extend the entity list. Three tracks of one aperture make one result and a
        // list of three.
        if (it == mapApert.end()) {
            auto* r = new MinLineWidthResult();
            r->dWidth = width;
            r->pLayer = e->GetOwnerLayer();
            r->pSymbol = symbol;
            r->ptFirst = start;
            r->ptSecond = end;
            vecResult.push_back(r);
            it = mapApert.emplace(symbol, std::vector<ZrEntity*>()).first;
        }
        it->second.push_back(e);
    }
    std::stable_sort(vecResult.begin(), vecResult.end(), CompareMinLineWidthResult);
}

namespace {

double Number(const Json::Value& v) {
    if (v.isString()) return std::atof(v.asCString());
    return v.isNumeric() ? v.asDouble() : 0.0;
}

// Anything but an object gives a default point.
AcGePoint2d PointOf(const Json::Value& v) {
    return v.isObject() ? AcGePoint2d(Number(v["x"]), Number(v["y"])) : AcGePoint2d();
}

// The first Seg of the layer drawn from near the first point to near the
// second with an aperture of the width.
ZrEntity* MatchTrack(ZrLayerref* layer, AcGePoint2d fst, AcGePoint2d snd, double width) {
    std::vector<ZrEntity*> found;
    layer->PointSearchEntity(fst, 0.0254, found);
    for (ZrEntity* e : found) {
        if (e->GetEntityType() != ENTITY_SEG || !e->GetSymbol()) continue;
        auto* seg = static_cast<ZrSeg*>(e);
        // Direction matters: a track drawn from the second point to the first does not match.
        if (seg->GetStartPoint().distanceTo(fst) > 0.01 || seg->GetEndPoint().distanceTo(snd) > 0.01) continue;
        const BoundBox box = e->GetSymbol()->GetBoundBox();
        // For a width of 0.1, an aperture 0.1002 wide matches and one of 0.1003 does not.
        if (std::fabs((box.maxx - box.minx) - width) <= 2.54e-4) return e;
    }
    return nullptr;
}

// Counts all entities of the layer, whatever their type, by walking the circular list until it is
// back at the head.
std::size_t TrackCount(ZrLayerref* layer) {
    std::size_t n = 0;
    list_head* head = layer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

}  // namespace

void MinLineWidth::LoadAutoAuditResult(const Json::Value& root) {
    ClearResult();
    if (!pStep || !pStep->GetJob() || !root.isObject()) return;
    const Json::Value& arr = root["arr"];
    if (!arr.isArray()) return;
    for (const Json::Value& item : arr) {
        if (!item.isObject() || !item["layer"].isString()) continue;
        ZrLayer* l = pStep->GetJob()->GetLayer(ZrStringToWString(item["layer"].asString()).c_str());
        ZrLayerref* layer = l ? pStep->GetLayerrefByLayer(l) : nullptr;
        if (!layer) continue;
        layer->Update();
        auto* r = new MinLineWidthResult();
        r->dWidth = Number(item["width"]);
        r->pLayer = layer;
        r->ptFirst = PointOf(item["fst"]);
        r->ptSecond = PointOf(item["snd"]);
        const Json::Value& coord = item["coord"];
        // With a coordinate list, each pair is looked up by itself and pairs without a match are
        // left out. The result is kept even if none matches, but then has no symbol and no entry
        // in mapApert.
        if (coord.isArray() && !coord.empty()) {
            std::vector<ZrEntity*> matched;
            for (const Json::Value& pair : coord) {
                ZrEntity* e = MatchTrack(layer, PointOf(pair["fst"]), PointOf(pair["snd"]), r->dWidth);
                if (!e) continue;
                matched.push_back(e);
                r->pSymbol = e->GetSymbol();
            }
            vecResult.push_back(r);
            if (r->pSymbol) mapApert[r->pSymbol] = matched;
            continue;
        }
        ZrEntity* e = MatchTrack(layer, r->ptFirst, r->ptSecond, r->dWidth);
        // Without a list, the result stands for one track and is discarded when the layer has no
        // such track.
        if (!e) {
            delete r;
            continue;
        }
        r->pSymbol = e->GetSymbol();
        vecResult.push_back(r);
        // A stored count is bounded by the layer's features, so a forged file
        // cannot make the list grow without limit.
        const Json::Value& countValue = item["count"];
        long long count = countValue.isNumeric() ? countValue.asInt64() : static_cast<long long>(Number(countValue));
        // The lower bound matters as much, as a negative count would turn into a huge vector size.
        count = std::max(0LL, std::min(count, static_cast<long long>(TrackCount(layer))));
        // The one track found is repeated to make up the number, so the list's size carries the
        // count while its entries are all the same.
        mapApert[r->pSymbol] = std::vector<ZrEntity*>(static_cast<std::size_t>(count), e);
    }
}

// The analyser and its results end with the call; the bool_aloneWire attributes set on the
// entities remain.
void ZrAnalyzeMinLineWidth(ZrStep* step) {
    if (!step) return;
    MinLineWidth analyser;
    analyser.pStep = step;
    analyser.AnalyzeAllLayers();
}
