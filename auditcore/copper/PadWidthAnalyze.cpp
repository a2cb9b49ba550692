/*
 * Measures small copper pads of the top and bottom signal layers and records those below the
 * limits. StartAnalyze gathers the ball-grid areas, the layers, the main drill and the profile
 * loop, then takes one of two routes: openings of a pad or paste layer matched to copper of the
 * same box, or, without such layers, a walk over the signal copper that filters by mask opening,
 * holes, tracks, neighbours and profile. Both routes append to vecAllPad, which owns the records;
 * the regular and trip lists only point to them. pStep and the limits have to be set before the
 * run, and StatisticsResult groups the records it left.
 */
#include "auditcore/copper/PadWidthAnalyze.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/BGARecognition.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoOverlap.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

// Reach of the point searches around a pad's centre, and the distance below which two flashes
// count as lying on one spot.
constexpr double kProbe = 0.0254;

GeoType KindOf(ZrGeoShape* s) {
    // A shape without geometry reads as GEO_VERTEX, so callers that test for a segment or circle
    // before casting never reach a null geometry.
    return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX;
}

// The boxes lie apart by more than the touching tolerances of the shape
// tests (1e-8), so no shape inside one meets a shape inside the other.
bool Clear(const BoundBox& a, const BoundBox& b) {
    // The slack is wider than the 1e-8 of the shape tests, so boxes 5e-7 apart still go on to the
    // exact measurement and no touching pair is lost here.
    constexpr double kSlack = 1e-6;
    return a.minx > b.maxx + kSlack || b.minx > a.maxx + kSlack || a.miny > b.maxy + kSlack || b.miny > a.maxy + kSlack;
}

// Copper shapes centred on the pad opening with exactly its width and height.
class PadWidthAnalyzeVisitor : public ZrGeoShapeVisitor {
public:
    PadWidthAnalyzeVisitor(ZrGeoShape* pad, std::vector<ZrGeoShape*>* found) : m_pPad(pad), m_pFound(found) {}
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        // Copper drawn as a surface is no candidate: only its edges would
        // match in a search that sees surfaces as their outlines.
        if (!shape->GetGeoRef() || shape->GetGeoRef()->GetGeoType() == GEO_SURFACE || shape->GetParentGeoShape())
            return;
        const BoundBox a = shape->GetBoundBox();
        const BoundBox p = m_pPad->GetBoundBox();
        // Width and height are compared without a tolerance: an opening of 0.300 by 0.500 does not
        // match copper of 0.301 by 0.500.
        if (a.Center() == p.Center() && a.Height() == p.Height() && a.Width() == p.Width()) m_pFound->push_back(shape);
    }

private:
    ZrGeoShape* m_pPad;
    std::vector<ZrGeoShape*>* m_pFound;
};

// Counts the tracks touching a pad and flags a touching flash or surface.
class ConnectPadVisitor : public ZrGeoShapeVisitor {
public:
    explicit ConnectPadVisitor(ZrGeoShape* pad) : m_pPad(pad), m_padBox(pad->GetBoundBox()) {}
    void Access(void* item) override {
        // Either outcome already excludes the pad in AnalyzeMinPadWidth, so further shapes need no
        // test once a connection or a fourth touch is found.
        if (m_bConnect || m_nTouch > 3) return;
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        // The cells hand over every shape near the pad; one whose box stays
        // clear of the pad's can neither touch nor connect with it, and is
        // passed over before any geometry is built or measured.
        if (Clear(shape->GetBoundBox(), m_padBox)) return;
        if (!MarkSearched(shape) || shape == m_pPad) return;
        ZrEntity* entity = shape->GetSourceEntity();
        ZrGeo* geo = shape->GetGeoRef();
        ZrGeo* pad = m_pPad->GetGeoRef();
        if (!entity || !geo || !pad) return;
        switch (entity->GetEntityType()) {
            case ENTITY_SEG:
            case ENTITY_ARC:
                if (m_pPad->DistanceTo(shape) < 1e-8) ++m_nTouch;
                break;
            case ENTITY_SURFACE:
                // A stroke-drawn pad counts each touching outline edge like a
                // track; copper pours never exclude a pad.
                if (static_cast<ZrSurface*>(entity)->IsLine2Pad() && geo->GetGeoType() != GEO_SURFACE &&
                    m_pPad->DistanceTo(shape) < 1e-8)
                    ++m_nTouch;
                break;
            case ENTITY_FLASH: {
                ZrEntity* mine = m_pPad->GetSourceEntity();
                // A flash of the same symbol type on nearly the same spot is taken as part of the
                // pad itself; without this exception, stacked flashes would exclude each other as
                // neighbours.
                if (mine && mine->GetEntityType() == ENTITY_FLASH && mine->GetSymbol() && entity->GetSymbol() &&
                    mine->GetSymbol()->GetSymbolType() == entity->GetSymbol()->GetSymbolType() &&
                    static_cast<ZrFlash*>(mine)->GetPosition().distanceTo(
                        static_cast<ZrFlash*>(entity)->GetPosition()) < kProbe)
                    break;
                SurfaceTest(geo, pad);
                break;
            }
            default:
                break;
        }
    }
    bool m_bConnect = false;
    int m_nTouch = 0;

private:
    void SurfaceTest(ZrGeo* geo, ZrGeo* pad) {
        // TransToSurface hands back a surface that has to be released here. When it gives none,
        // the flash does not count as connected.
        ZrGeoSurface* surface = geo->TransToSurface();
        if (!surface) return;
        if (pad->ConnectWithSurface(surface)) m_bConnect = true;
        surface->Release();
    }
    ZrGeoShape* m_pPad;
    BoundBox m_padBox;
};

bool Within(const BoundBox& inner, const BoundBox& outer) {
    return outer.Contain(inner);
}

}  // namespace

PadWidthAnalyze* PadWidthAnalyze::Create() {
    return new PadWidthAnalyze;
}

void PadWidthAnalyze::Release() {
    delete this;
}

PadWidthAnalyze::~PadWidthAnalyze() {
    ClearResult();
}

void PadWidthAnalyze::FreeStatistics() {
    // The keys are deleted while still in the map, so nothing may use them between this loop and
    // the clear. Key pointers taken from mapStatistics earlier are dangling afterwards.
    for (auto& entry : mapStatistics) delete entry.first;
    mapStatistics.clear();
}

void PadWidthAnalyze::ClearResult() {
    FreeStatistics();
    // Only vecAllPad is walked for deletion, because the regular and trip lists hold the same
    // pointers and would free them a second time. A record therefore has to be in vecAllPad
    // whenever it is in one of the others.
    for (MinPadResult* r : vecAllPad) delete r;
    vecAllPad.clear();
    vecRegularPad.clear();
    vecTripPad.clear();
}

void PadWidthAnalyze::StartAnalyze() {
    if (!pStep || ZrWorkspace::getInterrupt()) return;
    // The ball-grid arrays of this run replace those of an earlier one; their
    // pads are measured by height and kept apart from regular and trip pads.
    BGARecognition bga;
    bga.step = pStep;
    bga.sizeLimit = bgaSize;
    bga.uneditedLayers = false;
    bga.StartAnalyze();
    vecBgaArea.clear();
    for (const BGALayerInfo& info : bga.layerInfos)
        vecBgaArea.push_back(BgaAreaInfo{info.pCopper, info.pMask, info.boxes, info.symbols});
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    pMainDrill = layers.pMainDrill;
    if (pMainDrill) pMainDrill->NetExtract(kNetGap);
    // This return comes before the profile loop is fetched, so there is nothing to release on this
    // path; a later early return would have to release it.
    if (ZrWorkspace::getInterrupt()) return;
    pProfileLoop = pStep->GetProfileGeoLoop();
    // One pad layer on either side decides the route for both. With only pGpt present, the bottom
    // call returns at once on its null layer and the bottom paste layer is not consulted.
    if (layers.pGpt || layers.pGpb) {
        analyzePasteOrPatch(layers.pGpt, layers.pTopSignal);
        analyzePasteOrPatch(layers.pGpb, layers.pBotSignal);
    } else if (layers.pTopPaste || layers.pBotPaste) {
        analyzePasteOrPatch(layers.pTopPaste, layers.pTopSignal);
        analyzePasteOrPatch(layers.pBotPaste, layers.pBotSignal);
    } else if (!ZrWorkspace::getInterrupt()) {
        if (layers.pTopMask && layers.pTopSignal) AnalyzeMinPadWidth(layers.pTopMask, layers.pTopSignal);
        if (layers.pBotMask && layers.pBotSignal) AnalyzeMinPadWidth(layers.pBotMask, layers.pBotSignal);
    }
    if (pProfileLoop) pProfileLoop->Release();
    // The loop belongs to this run only. Clearing the pointer makes a later direct call of
    // analyzePasteOrPatch work as if there were no profile instead of reading a released loop.
    pProfileLoop = nullptr;
}

void PadWidthAnalyze::analyzePasteOrPatch(ZrLayerref* pads, ZrLayerref* signal) {
    if (!pads || !signal) return;
    pads->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    const BoundBox profile = pProfileLoop ? pProfileLoop->GetBoundBox() : BoundBox();
    std::vector<ZrGeoShape*> candidates;
    for (const auto& net : pads->GetNets()) {
        // Only openings that are alone in their net are matched; touching openings share a net and
        // are passed over together.
        if (net.second.size() != 1) continue;
        ZrGeoShape* shape = net.second[0];
        if (pProfileLoop && !profile.Contain(shape->GetBoundBox())) continue;
        if (KindOf(shape) == GEO_SEG && static_cast<ZrGeoSeg*>(shape->GetGeoRef())->GetHalfWidth() < 0.05) continue;
        // The visitor skips shapes already marked, so the marks are cleared before each opening;
        // otherwise copper met around one opening would be missed for the next.
        pads->ClearGeoSearched();
        signal->ClearGeoSearched();
        PadWidthAnalyzeVisitor visitor(shape, &candidates);
        signal->GeoSearchDiy(shape->GetBoundBox(), visitor);
    }
    for (ZrGeoShape* c : candidates) {
        const BoundBox box = c->GetBoundBox();
        const double lo = std::min(box.Width(), box.Height());
        const double hi = std::max(box.Width(), box.Height());
        // With the default limits, 0.22 by 0.30 has ratio 1.36 and is regular, 0.15 by 0.30 has
        // ratio 2 and is a trip pad, and 0.22 by 0.40 is dropped because its ratio is too large
        // and 0.22 is not below 0.2.
        const bool regular = hi / lo < 1.5 && lo < regLimit;
        if (!regular && !(lo < tripLimit)) continue;
        MinPadResult* r = new MinPadResult{lo, signal, pads, c->GetSourceEntity(), box};
        vecAllPad.push_back(r);
        (regular ? vecRegularPad : vecTripPad).push_back(r);
    }
}

void PadWidthAnalyze::AnalyzeMinPadWidth(ZrLayerref* mask, ZrLayerref* signal) {
    if (!mask || !signal) return;
    mask->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    const BgaAreaInfo* area = nullptr;
    for (const BgaAreaInfo& a : vecBgaArea) {
        if (ZrWorkspace::getInterrupt()) return;
        // The loop does not stop at a match, so the last area with this mask layer is the one
        // used.
        if (a.pMaskLayer == mask) area = &a;
    }
    std::vector<ZrGeoShape*> shapes;
    list_head* head = signal->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) shapes.push_back(ZrGeoShape::FromLink(p));
    // Each feature's shapes, for the profile test below.
    std::unordered_map<ZrEntity*, std::vector<ZrGeoShape*>> ownShapes;
    for (ZrGeoShape* s : shapes)
        if (s->GetSourceEntity()) ownShapes[s->GetSourceEntity()].push_back(s);
    // The planes each pad is tested against are converted once for all pads.
    ZrSurfaceOverlap overlap;
    for (ZrGeoShape* shape : shapes) {
        if (ZrWorkspace::getInterrupt()) return;
        ZrEntity* entity = shape->GetSourceEntity();
        if (!entity || !shape->GetGeoRef()) continue;
        if (entity->GetEntityType() == ENTITY_FLASH) {
            bool bga = false;
            if (area) {
                const BoundBox eb = entity->GetBoundBox();
                // A ball pad has to lie wholly in an array's box and carry the symbol stored at
                // the same index, so another flash inside the array is still treated as an
                // ordinary pad.
                for (std::size_t i = 0; i < area->vecBox.size() && !bga; ++i)
                    bga = Within(eb, area->vecBox[i]) && i < area->vecSymbol.size() &&
                          entity->GetSymbol() == area->vecSymbol[i];
                if (bga) {
                    // Ball pads skip all the tests below, limits and profile included, and are
                    // recorded with their height whatever its size.
                    vecAllPad.push_back(new MinPadResult{eb.Height(), signal, mask, entity, shape->GetBoundBox()});
                    continue;
                }
            }
        } else if (entity->GetEntityType() != ENTITY_SURFACE || !static_cast<ZrSurface*>(entity)->IsLine2Pad()) {
            continue;
        }
        const BoundBox box = shape->GetBoundBox();
        // Profile: every point inside, and only the largest shape of the
        // feature is measured.
        if (pProfileLoop) {
            bool ok = true;
            for (ZrGeoShape* s : ownShapes[entity]) {
                AcGePoint2d p;
                if (s->GetGeoRef() && s->GetGeoRef()->GetAnyPoint(p) && !pProfileLoop->IsPointIn(p)) ok = false;
                // Shapes of equal area do not exclude each other, so a feature with two equally
                // large shapes can have both measured.
                if (s != shape && s->GetBoundBox().Area() > box.Area()) ok = false;
            }
            if (!ok) continue;
        }
        const AcGePoint2d centre = entity->GetCenterPoint();
        std::vector<ZrGeoShape*> opening;
        // The pad counts only when the mask has an opening at the feature's centre; copper under
        // closed mask is dropped.
        mask->PointSearchGeoShape(centre, kProbe, opening);
        if (opening.empty()) continue;
        if (pMainDrill) {
            std::vector<ZrGeoShape*> holes;
            pMainDrill->PointSearchGeoShape(centre, kProbe, holes);
            bool hole = false;
            // A hole whose box holds the whole pad box leaves no measurable pad around it. Boxes
            // are compared, not outlines.
            for (ZrGeoShape* h : holes) hole = hole || h->GetBoundBox().Contain(box);
            if (hole) continue;
        }
        // A round flash as wide as a track through its centre is taken for the track's end: radius
        // 0.1 on a track of half width 0.1 is passed over.
        if (KindOf(shape) == GEO_CIRCLE) {
            const double radius = static_cast<ZrGeoCircle*>(shape->GetGeoRef())->GetRadius();
            std::vector<ZrGeoShape*> near;
            signal->PointSearchGeoShape(centre, kProbe, near);
            bool trackEnd = false;
            for (ZrGeoShape* n : near)
                if (KindOf(n) == GEO_SEG &&
                    ZrMath::Compare(static_cast<ZrGeoSeg*>(n->GetGeoRef())->GetHalfWidth(), radius, COMPARE_EQUAL))
                    trackEnd = true;
            if (trackEnd) continue;
        }
        const double lo = std::min(box.Width(), box.Height());
        const double hi = std::max(box.Width(), box.Height());
        bool regular;
        if (hi / lo < 1.5 && lo < regLimit)
            regular = true;
        else if (lo < tripLimit)
            regular = false;
        else
            continue;
        // Despite its name, a true result means that other copper covers the pad, so the pad is
        // dropped.
        if (CheckValidMinPad(signal, shape, overlap)) continue;
        {
            ConnectPadVisitor visitor(shape);
            signal->GeoSearchDiy(box, visitor);
            // Up to three touching tracks are accepted; the fourth, or one connected flash, drops
            // the pad.
            if (visitor.m_bConnect || visitor.m_nTouch > 3) continue;
        }
        if (!CheckPadDisProfile(shape)) continue;
        MinPadResult* r = new MinPadResult{lo, signal, mask, entity, box};
        vecAllPad.push_back(r);
        (regular ? vecRegularPad : vecTripPad).push_back(r);
    }
    // The whole list is sorted, including records of the other side and of earlier runs; equal
    // widths keep their order. The regular and trip lists stay in the order found, and an
    // interrupted walk returns without sorting.
    std::stable_sort(vecAllPad.begin(), vecAllPad.end(),
                     [](const MinPadResult* a, const MinPadResult* b) { return a->dWidth < b->dWidth; });
}

bool PadWidthAnalyze::CheckValidMinPad(ZrLayerref* signal, ZrGeoShape* pad, ZrSurfaceOverlap& overlap) {
    ZrGeoSurface* surface = pad->GetGeoRef() ? pad->GetGeoRef()->TransToSurface() : nullptr;
    // A pad that cannot be converted counts as not covered and goes on to the remaining tests.
    if (!surface) return false;
    bool covered;
    {
        IncludeSearchGeoVisitor visitor;
        visitor.SetTargetShape(pad);
        visitor.SetTargetSurface(surface);
        visitor.SetTargetArea(surface->GetArea());
        visitor.SetRatio(0.1);
        visitor.SetStopAtFirst(true);
        visitor.SetOverlap(&overlap);
        // Only a shape whose box holds the pad's can cover it; the others
        // of the cells are passed over unmarked.
        const BoundBox target = surface->GetBoundBox();
        auto holds = [&target](ZrGeoShape* shape) { return shape->GetBoundBox().Contain(target); };
        FilterGeoVisitor<decltype(holds)> filter(visitor, holds);
        signal->GeoSearchDiy(pad->GetBoundBox(), filter);
        covered = !visitor.GetIncluded().empty();
    }
    // The inner block has ended by now, so the visitor that was given this surface is gone before
    // it is released. The overlap helper lives on in the caller and is shared by the next pads.
    surface->Release();
    return covered;
}

bool PadWidthAnalyze::CheckPadDisProfile(ZrGeoShape* pad) {
    if (!pProfileLoop) return true;
    ZrGeo* measured = pad->GetGeoRef();
    std::vector<ZrGeoShape*> edges;
    if (measured && measured->GetGeoType() == GEO_SURFACE) {
        static_cast<ZrGeoSurface*>(measured)->CallSubShapes(edges);
        measured = nullptr;
        // A surface pad is represented by the first outline edge that converts to a curve. When
        // none does, nothing is measured and the pad passes.
        for (ZrGeoShape* e : edges) {
            if (e->GetGeoRef() && e->GetGeoRef()->GetGeoType() == GEO_VERTEX) {
                if (ZrGeoCurve* curve = static_cast<ZrGeoVertex*>(e->GetGeoRef())->TransToCurve()) {
                    measured = curve;
                    break;
                }
            }
        }
    }
    if (!measured) return true;
    list_head* head = pProfileLoop->GetVertexHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoCurve* edge = ZrGeoVertex::FromLink(p)->TransToCurve();
        if (!edge) continue;
        AcGePoint2d a, b;
        // A single profile edge nearer than 0.0508 rejects the pad, so the walk ends at the first
        // one.
        if (edge->DistanceTo(measured, a, b) < 0.0508) return false;
    }
    return true;
}

void PadWidthAnalyze::StatisticsResult(std::vector<ZrLayerref*>& layers) {
    FreeStatistics();
    // Per layer, the keys ordered by width, so that each record finds the key
    // within 1e-8 of its width by a lookup instead of a walk over every key.
    std::map<ZrLayerref*, std::multimap<double, PadWidthKey*>> index;
    for (MinPadResult* r : vecAllPad) {
        if (std::find(layers.begin(), layers.end(), r->pSignalLayer) == layers.end()) continue;
        std::multimap<double, PadWidthKey*>& keys = index[r->pSignalLayer];
        PadWidthKey* key = nullptr;
        // The lookup starts at the lowest key that can match and stops past the highest. A key
        // keeps the width of its first record: after 0.2, a width of 0.200000005 joins it, while
        // 0.200000012 lies 1.2e-8 away and opens a new key.
        for (auto it = keys.lower_bound(r->dWidth - 1e-8); it != keys.end() && it->first <= r->dWidth + 1e-8; ++it)
            if (std::fabs(it->first - r->dWidth) < 1e-8) {
                key = it->second;
                break;
            }
        if (!key) {
            key = new PadWidthKey{r->dWidth, r->pSignalLayer};
            keys.emplace(r->dWidth, key);
        }
        // The map is ordered by key address, not by width, so a reader that needs ascending widths
        // has to sort the keys itself.
        mapStatistics[key].push_back(r->pEntity);
    }
}
