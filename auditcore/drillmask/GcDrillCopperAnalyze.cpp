/*
 * Measures the holes of the drill layers against the signal layers and files findings as distance
 * records. StartAnalyze prepares nets and masks, then pairs each drill layer with the outer layers
 * and the non-negative inner ones and runs the enabled passes on each pair. The distance pass
 * first collects the nets that touch a hole, then looks for the nearest copper outside them. The
 * ring pass gathers copper of the hole's board net and hands it to ringTool. Both file through
 * AllLists, so their index sums must agree with the order of its table.
 */
#include "auditcore/drillmask/GcDrillCopperAnalyze.h"

#include <algorithm>
#include <limits>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// A gap below this counts as contact: the connection visitor takes such copper as joined to the
// hole, and the nearest-copper visitor ignores such a gap.
constexpr double kTol = 1e-8;

// A shape without geometry reports as a vertex, so the connection and ring visitors, which skip
// vertices, drop it before they use its geometry.
GeoType KindOf(ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; }

std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

bool IsNegative(ZrLayerref* layer) {
    return layer->IsNegtiveLayer() || (layer->GetLayer() && layer->GetLayer()->IsNegtive());
}

// The caller owns the new record. Both passes push it into a member list at once, where ClearData
// later deletes it.
DistResult* MakeRecord(double d, ZrLayerref* signal, ZrLayerref* drill, AcGePoint2d a, AcGePoint2d b) {
    DistResult* r = new DistResult;
    r->distance = d;
    r->layers = {signal, drill};
    r->firstPoint = a;
    r->secondPoint = b;
    return r;
}

// Hole kind by attribute, or by size for holes not told apart; -2 for a
// non-circle hole of no settled kind in the ring pass.
int HoleKind(ZrGeoShape* hole, bool ringPass) {
    ZrEntity* e = hole->GetSourceEntity();
    if (!e) return -1;
    // 0 is plated, 1 non-plated and 2 a via; any other value falls through to the size rule. There
    // a circle of radius 0.3 measures 0.6 and counts as plated, and one of radius 0.2 measures 0.4
    // and counts as a via.
    const int attr = e->GetDrillAttribute();
    if (attr == 0 || attr == 1 || attr == 2) return attr;
    if (KindOf(hole) == GEO_CIRCLE)
        return 2 * static_cast<ZrGeoCircle*>(hole->GetGeoRef())->GetRadius() >= 0.51 ? 0 : 2;
    // The distance pass needs a limit and a list for such a hole too, so it goes with the
    // non-plated ones; the ring pass skips it.
    return ringPass ? -2 : 1;
}

}  // namespace

// ------------------------------------------------------------------ visitors

void SignNetConnectHoleVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    const GeoType kind = KindOf(shape);
    if (kind == GEO_VERTEX || !shape->GetBoundBox().IsOverLap(hole->GetBoundBox())) return;
    bool counts;
    if (kind == GEO_SURFACE)
        counts = hole->GetGeoRef()->ConnectWithSurface(static_cast<ZrGeoSurface*>(shape->GetGeoRef()));
    else
        counts = shape->DistanceTo(hole) < kTol;
    if (counts && std::find(netIds.begin(), netIds.end(), shape->GetNetId()) == netIds.end())
        netIds.push_back(shape->GetNetId());
}

void HoleSegDistanceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    const GeoType kind = KindOf(shape);
    if (kind == GEO_SURFACE) return;  // its edges arrive as vertex shapes
    if (std::find(connected->begin(), connected->end(), shape->GetNetId()) != connected->end()) return;
    ZrEntity* e = shape->GetSourceEntity();
    if (kind == GEO_VERTEX) {
        // Large pours are not measured.
        ZrGeoShape* parent = shape->GetParentGeoShape();
        if (e && e->GetEntityType() == ENTITY_SURFACE) {
            // A vertex shape is only one edge, so the size is taken from the whole surface: the
            // parent shape if there is one, else the entity.
            const BoundBox box = parent ? parent->GetBoundBox() : e->GetBoundBox();
            // One large measure is enough: 12 by 9 is left out for its area of 108 and 20 by 2 for
            // its width, while 9 by 9 is measured.
            if (box.Area() > 100 || box.Width() > 15 || box.Height() > 15) return;
        }
    }
    if (e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC) && !e->IsWireSeg()) return;
    AcGePoint2d a, b;
    const double d = hole->GetGeoRef()->DistanceTo(shape->GetGeoRef(), a, b);
    // minDist starts at the largest double, so the first copper inside the limit is taken. Later
    // shapes must be strictly nearer, so on a tie the first one found stays.
    if (d >= kTol && d < limit && d < minDist) {
        minDist = d;
        nearest = shape;
        fst = a;
        snd = b;
    }
}

void RingSearchGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched() || shape->GetBoardNetId() != hole->GetBoardNetId() || KindOf(shape) == GEO_VERTEX)
        return;
    MarkSearched(shape);
    const BoundBox s = shape->GetBoundBox();
    const BoundBox h = hole->GetBoundBox();
    if (s.Contain(h)) {
        touched = true;
        if (KindOf(shape) == GEO_SURFACE) {
            // The box of an L-shaped area can contain the hole while its copper does not, so the
            // box test alone is not enough for surfaces.
            if (static_cast<ZrGeoSurface*>(shape->GetGeoRef())->IsPointIn(h.Center())) candidates.push_back(shape);
        } else if (shape->GetSourceEntity()) {
            candidates.push_back(shape);
        }
    } else if (!touched) {
        if (h.Contain(s) || shape->DistanceTo(hole) < kTol) touched = true;
    }
}

// ------------------------------------------------------------------ checker

GcDrillCopperAnalyze::~GcDrillCopperAnalyze() { ClearData(); }

// The position in the table is the list index: 0 to 5 for lines and pads, 6 to 11 for areas, 12 to
// 15 for rings. Distance lists run via, plated, non-plated, but ring lists run plated, via. The
// entries are addresses of members, so a returned pointer outlives the local array.
std::vector<DistResult*>* GcDrillCopperAnalyze::AllLists(int index) {
    std::vector<DistResult*>* lists[16] = {
        &holeSegViaOut,  &holeSegPthOut,  &holeSegNpthOut,  &holeSegViaIn,  &holeSegPthIn,  &holeSegNpthIn,
        &holeSurfViaOut, &holeSurfPthOut, &holeSurfNpthOut, &holeSurfViaIn, &holeSurfPthIn, &holeSurfNpthIn,
        &ringPthOut,     &ringViaOut,     &ringPthIn,       &ringViaIn};
    return index >= 0 && index < 16 ? lists[index] : nullptr;
}

void GcDrillCopperAnalyze::ClearData() {
    for (int i = 0; i < 16; ++i) {
        std::vector<DistResult*>* list = AllLists(i);
        for (DistResult* r : *list) delete r;
        list->clear();
    }
}

int GcDrillCopperAnalyze::PlugHoleCheck(ZrGeoShape* hole) { return hole ? HoleKind(hole, false) : -1; }

void GcDrillCopperAnalyze::StartAnalyze() {
    if (!step || (!holeToCopper && !holeRing)) return;
    ClearData();
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyzeGc();
    topMask = layers.pTopMask;
    botMask = layers.pBotMask;
    if (layers.vecDrill.empty()) return;
    // Board nets must exist before any hole is measured, because the ring visitor matches copper
    // to the hole by board net id.
    step->ExtractBoardNet(kNetGap);
    if (topMask) topMask->NetExtract(kNetGap);
    if (botMask) botMask->NetExtract(kNetGap);
    for (ZrLayerref* drill : layers.vecDrill) {
        const std::pair<ZrLayerref*, int> outers[] = {{layers.pTopSignal, 1}, {layers.pBotSignal, 2}};
        for (const auto& outer : outers) {
            if (!outer.first) continue;
            outer.first->NetExtract(kNetGap);
            if (holeToCopper) AnalyzeHoleSegDistance(drill, outer.first, outer.second);
            if (holeRing) AnalyzeAnnlarRing(drill, outer.first, true);
        }
        for (ZrLayerref* inner : layers.vecInnerSignal) {
            // Shapes drawn on a negative layer stand for removed copper, so a distance to them is
            // not a distance to copper.
            if (IsNegative(inner)) continue;
            if (holeToCopper) AnalyzeHoleSegDistance(drill, inner, 0);
            if (holeRing) AnalyzeAnnlarRing(drill, inner, false);
        }
    }
}

void GcDrillCopperAnalyze::AnalyzeHoleSegDistance(ZrLayerref* drill, ZrLayerref* signal, int side) {
    const bool outer = side != 0;
    ZrLayerref* mask = side == 1 ? topMask : side == 2 ? botMask : nullptr;
    for (ZrGeoShape* hole : Shapes(drill)) {
        if (!hole->GetGeoRef()) continue;
        const int type = HoleKind(hole, false);
        const double limit = type == 1 ? (outer ? npthLimitOut : npthLimitIn) : (outer ? pthLimitOut : pthLimitIn);
        std::vector<int> connected;
        {
            // Its marks must be gone before the second search.
            SignNetConnectHoleVisitor connect(hole);
            signal->GeoSearchDiy(hole->GetBoundBox(), connect);
            connected = connect.netIds;
        }
        HoleSegDistanceVisitor nearest(hole, &connected, limit);
        BoundBox box = hole->GetBoundBox();
        box.Extend(limit);
        signal->GeoSearchDiy(box, nearest);
        if (!nearest.nearest) continue;
        ZrEntity* copper = nearest.nearest->GetSourceEntity();
        if (type == 1 && outer && copper && copper->GetEntityType() == ENTITY_FLASH && mask) {
            // A non-plated hole beside a pad that the mask opens is no finding.
            std::vector<ZrGeoShape*> openings;
            mask->PointSearchGeoShape(static_cast<ZrFlash*>(copper)->GetPosition(), 0.0254, openings);
            if (!openings.empty()) continue;
        }
        const bool area = copper && copper->GetEntityType() == ENTITY_SURFACE;
        const int kindIndex = type == 2 ? 0 : type == 1 ? 2 : 1;
        // A non-plated hole near an inner area gives 6 + 3 + 2 = 11, holeSurfNpthIn; a via near an
        // outer line gives 0, holeSegViaOut. A hole without entity is filed as plated.
        const int index = (area ? 6 : 0) + (outer ? 0 : 3) + kindIndex;
        AllLists(index)->push_back(MakeRecord(nearest.minDist, signal, drill, nearest.fst, nearest.snd));
    }
}

void GcDrillCopperAnalyze::AnalyzeAnnlarRing(ZrLayerref* drill, ZrLayerref* signal, bool outer) {
    ringTool.firstLayer = signal;
    ringTool.secondLayer = drill;
    // Copper edges are searched at least 6 mil and as far as the widest ring
    // limit, so that every ring below its limit is measured.
    ringTool.searchLimit = std::max({0.1524, ringPthOutLimit, ringViaOutLimit, ringPthInLimit, ringViaInLimit});
    for (ZrGeoShape* hole : Shapes(drill)) {
        const GeoType kind = KindOf(hole);
        if (kind != GEO_CIRCLE && kind != GEO_SEG) continue;
        const int type = HoleKind(hole, true);
        if (type == 1 || type == -2) continue;
        RingSearchGeoVisitor visitor(hole);
        signal->GeoSearchDiy(hole->GetBoundBox(), visitor);
        if (visitor.candidates.empty()) continue;
        // A code of -2 is copper whose outline lies beyond the search limit
        // all round (a pad wider than the limit, or a pour around the hole):
        // its ring is wider than any limit and makes no record.
        RingInfo kept;
        // Past this test only types 0 and 2 remain, so the limit and the index below need only
        // tell plated from via.
        if (ringTool.WidestRing(visitor.candidates, hole, kept) != 0 || type == -1) continue;
        const double limit = outer ? (type == 0 ? ringPthOutLimit : ringViaOutLimit)
                                   : (type == 0 ? ringPthInLimit : ringViaInLimit);
        if (kept.ring < limit) {
            // An inner via gives 12 + 2 + 1 = 15, ringViaIn. A ring equal to its limit does not
            // get here.
            const int index = 12 + (outer ? 0 : 2) + (type == 0 ? 0 : 1);
            AllLists(index)->push_back(MakeRecord(kept.ring, signal, drill, kept.fst, kept.snd));
        }
    }
}
