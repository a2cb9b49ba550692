/*
 * Sends the holes of a drill layer through a chain of tests and groups the survivors by symbol. A
 * hole needs an edge stroke near it, a positive bottom pad, and an edge line touching both; it is
 * dropped when its pads stand alone on both sides or the inclusion search finds something. Nets
 * are extracted on the signal, edge and drill layers first, because several tests read net sizes.
 * The groups are owned here, but the layers and holes in them are borrowed.
 */
#include "auditcore/outline/HalfHoleAnalyze.h"

#include <algorithm>
#include <map>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kTouch = 0.00254;

// Counts the shapes in the shape's net. Zero stands for a missing shape, layer or net entry, which
// the two callers treat differently: the edge test takes it as a lone stroke, the pad test does
// not take it as a lone pad.
std::size_t NetSize(ZrGeoShape* shape, ZrLayerref* layer) {
    if (!shape || !layer) return 0;
    const auto& nets = layer->GetNets();
    auto it = nets.find(shape->GetNetId());
    return it == nets.end() ? 0 : it->second.size();
}

ZrLayerref* LayerOf(ZrEntity* e) { return e ? dynamic_cast<ZrLayerref*>(e->GetParent()) : nullptr; }

// Whether an edge stroke of the edge layer meets the hole's box, leaving out
// a small four-stroke outline drawn around the hole itself.
class GKOHasEntSearchVisitor : public ZrGeoShapeVisitor {
public:
    GKOHasEntSearchVisitor(const BoundBox& holeBox, ZrLayerref* edge) : box(holeBox), layer(edge) {}
    bool IsInterrupt() override { return found; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (found || !MarkSearched(s)) return;
        BoundBox net;
        const auto& nets = layer->GetNets();
        auto it = nets.find(s->GetNetId());
        // The net box is filled just for nets of four shapes; otherwise it stays invalid and the
        // stroke goes on to the overlap test.
        if (it != nets.end() && it->second.size() == 4)
            for (ZrGeoShape* m : it->second) net.Combine(m->GetBoundBox());
        double h = 0.0;
        if (ZrGeo* g = s->GetGeoRef()) {
            if (g->GetGeoType() == GEO_SEG) h = static_cast<ZrGeoSeg*>(g)->GetHalfWidth();
            if (g->GetGeoType() == GEO_ARC) h = static_cast<ZrGeoArc*>(g)->GetWidthHalf();
        }
        // Strokes around the hole make the net box larger than the hole, so the tolerance grows
        // with the stroke width: a half width of 0.05 allows 0.1508. A match skips just this
        // stroke, and others can still set found.
        if (net.IsValid() && net.isEqual(box, 2 * h + 0.0508)) return;
        if (s->GetBoundBox().IsOverLap(box)) found = true;
    }

    bool found = false;
    BoundBox box;
    ZrLayerref* layer;
};

// Collects the edge lines and arcs that touch both the hole and its pads.
class HalfHoleSearchVisitor : public ZrEntityVisitor {
public:
    HalfHoleSearchVisitor(std::vector<ZrEntity*>* out, ZrEntity* h, const std::vector<ZrEntity*>& p)
        : results(out), hole(h), pads(p) {}
    void Access(void* item) override {
        ZrEntity* e = static_cast<ZrEntity*>(item);
        if (!results->empty() || !MarkSearched(e)) return;
        if (e->GetEntityType() != ENTITY_SEG && e->GetEntityType() != ENTITY_ARC) return;
        const BoundBox holeBox = hole->GetBoundBox();
        const BoundBox edgeBox = e->GetBoundBox();
        if (!edgeBox.IsOverLap(holeBox)) return;
        AcGePoint2d p1, p2;
        for (ZrEntity* pad : pads) {
            // A pad that fails ends the loop, so the edge line must touch the first pad. Each
            // further touching pad adds the same line again; the caller only asks whether the list
            // is empty.
            if (!edgeBox.IsOverLap(pad->GetBoundBox())) break;
            if (e->DistanceTo(hole, p1, p2) > kTouch || e->DistanceTo(pad, p1, p2) > kTouch) break;
            // A segment whose net holds no other stroke is not taken as board edge; arcs and
            // segments without derived shapes skip this test.
            if (e->GetEntityType() == ENTITY_SEG && !e->GetDerivedShapes().empty() &&
                NetSize(e->GetDerivedShapes()[0], LayerOf(e)) <= 1)
                break;
            results->push_back(e);
        }
    }

    std::vector<ZrEntity*>* results;
    ZrEntity* hole;
    std::vector<ZrEntity*> pads;
};

bool IsCircleFlash(ZrEntity* e) {
    return e && e->GetEntityType() == ENTITY_FLASH && e->GetSymbol() &&
           e->GetSymbol()->GetSymbolType() == SYMBOL_CIRCLE;
}

}  // namespace

HalfHoleAnalyze::~HalfHoleAnalyze() { ClearGroups(); }

void HalfHoleAnalyze::ClearGroups() {
    for (HalfHoleGroup* g : halfHoles) delete g;
    halfHoles.clear();
}

bool HalfHoleAnalyze::StartAnalyze() {
    ClearGroups();
    if (!step) return false;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.pTopSignal) layers.pTopSignal->NetExtract(kNetGap);
    if (layers.pBotSignal) layers.pBotSignal->NetExtract(kNetGap);
    if (!layers.pTopSignal && !layers.pBotSignal) return false;

    auto run = [&](ZrLayerref* edge) {
        edge->NetExtract(kNetGap);
        for (ZrLayerref* drill : layers.vecDrill) {
            drill->NetExtract(kNetGap);
            if (IsHalfHole(drill, edge, layers.pTopSignal, layers.pBotSignal)) return true;
        }
        return false;
    };
    if (outlineLayer) return run(outlineLayer);

    ZrLayerref* edge = ZrLayerref::Create();
    ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
    symbol->SetRadius(0.0762 / 2);
    // The index is at least 11 and lies above the highest in use: a highest index of 3 gives 11,
    // and 25 gives 26.
    symbol->SetSymbolIndex(std::max(10, edge->GetMaxSymbolIndex()) + 1);
    edge->AppendSymbol(symbol);
    for (const auto& outline : outlines) {
        for (std::size_t j = 0; j < outline.size(); ++j) {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(outline[j]);
            // The modulo closes the outline: with four points the last segment runs from point 3
            // back to point 0.
            seg->SetEndPoint(outline[(j + 1) % outline.size()]);
            seg->SetSymbol(symbol);
            edge->AppendEntity(seg);
        }
    }
    edge->Update();
    const bool found = run(edge);
    // The groups point to the drill and bottom layers but not to this edge, so it can go once the
    // search is over.
    delete edge;
    return found;
}

void HalfHoleAnalyze::GetSignalPad(ZrEntity* hole, ZrLayerref* layer, std::vector<ZrEntity*>& pads) {
    std::vector<ZrEntity*> near;
    // A round hole takes the pads found at its centre, another shape those found by its whole box.
    if (IsCircleFlash(hole))
        layer->PointSearchEntity(hole->GetCenterPoint(), 0.0254, near);
    else
        layer->BoxSearchEntity(hole->GetBoundBox(), near);
    for (ZrEntity* e : near)
        if (e->GetEntityType() == ENTITY_FLASH && e->IsPositive()) pads.push_back(e);
}

bool HalfHoleAnalyze::IsSignalPadalone(ZrEntity* hole, ZrLayerref* top, ZrLayerref* bottom) {
    // With one side missing the pads cannot count as alone, so the hole stays a candidate.
    if (!top || !bottom) return false;
    auto alone = [&](ZrLayerref* layer) {
        std::vector<ZrEntity*> near;
        layer->PointSearchEntity(hole->GetCenterPoint(), 0.0254, near);
        for (ZrEntity* e : near) {
            if (!IsCircleFlash(e) || e->GetDerivedShapes().size() != 1) continue;
            if (NetSize(e->GetDerivedShapes()[0], layer) == 1) return true;
        }
        return false;
    };
    return alone(top) && alone(bottom);
}

bool HalfHoleAnalyze::IsIncluded(ZrEntity* hole, ZrLayerref* drill) {
    if (hole->GetDerivedShapes().size() != 1) return false;
    ZrGeoShape* shape = hole->GetDerivedShapes()[0];
    ZrGeo* geo = shape->GetGeoRef();
    ZrGeoSurface* surface = geo ? geo->TransToSurface() : nullptr;
    if (!surface) return false;
    bool included;
    {
        // The visitor is given the surface pointer, so the block ends it before the surface is
        // released. It stops at the first hit because only an empty or non-empty result matters.
        IncludeSearchGeoVisitor visitor;
        visitor.SetTargetShape(shape);
        visitor.SetTargetSurface(surface);
        visitor.SetStopAtFirst(true);
        visitor.SetRatio(1.0);
        visitor.SetTargetArea(surface->GetArea());
        drill->GeoSearchDiy(shape->GetBoundBox(), visitor);
        included = !visitor.GetIncluded().empty();
    }
    surface->Release();
    return included;
}

bool HalfHoleAnalyze::IsHalfHole(ZrLayerref* drill, ZrLayerref* edge, ZrLayerref* top, ZrLayerref* bottom) {
    if (!bottom || !drill || !edge) return false;
    std::map<ZrSymbol*, std::vector<ZrEntity*>> bySymbol;
    std::vector<ZrSymbol*> order;
    for (ZrEntity* hole : drill->GetAllEntity()) {
        const BoundBox box = hole->GetBoundBox();
        bool onEdge;
        {
            GKOHasEntSearchVisitor visitor(box, edge);
            edge->GeoSearchDiy(box, visitor);
            onEdge = visitor.found;
        }
        if (!onEdge) continue;
        std::vector<ZrEntity*> pads;
        GetSignalPad(hole, bottom, pads);
        if (pads.empty()) continue;
        std::vector<ZrEntity*> touching;
        {
            HalfHoleSearchVisitor visitor(&touching, hole, pads);
            edge->EntitySearchDiy(box, visitor);
        }
        if (touching.empty()) continue;
        if (IsSignalPadalone(hole, top, bottom)) continue;
        if (IsIncluded(hole, drill)) continue;
        ZrSymbol* symbol = hole->GetSymbol();
        // The count comes before the bracket access, which would create the entry. The order list
        // keeps the sequence in which symbols were first met, since the map sorts by pointer.
        if (!bySymbol.count(symbol)) order.push_back(symbol);
        bySymbol[symbol].push_back(hole);
    }
    for (ZrSymbol* symbol : order) {
        HalfHoleGroup* g = new HalfHoleGroup;
        g->drlLayer = drill;
        g->signLayer = bottom;
        // Holes without a symbol share the null key and get a diameter of 0.
        g->dia = symbol ? symbol->GetBoundBox().Width() : 0.0;
        g->holes = bySymbol[symbol];
        halfHoles.push_back(g);
    }
    return !order.empty();
}
