/*
 * Measures how near copper on the positive signal layers comes to the board edge and keeps the
 * closest pair of points per edge shape and net within dLimit. StartAnalyze builds a temporary
 * edge layer from the outline layer, the selected outline features or the step profile. For each
 * signal layer AnalyzeDistance first flags copper that repeats the edge, then sends a
 * CopperNearBoardSearch around the shapes that ForEachThinEdgeShape supplies at zero width, so
 * distances count from the centre of the edge line. Results are heap objects passed from the
 * visitor to vecResult, which the analyser deletes.
 */
#include "auditcore/copper/CopperDistanceEdge.h"

#include <json/json.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/framework/AuditJson.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// A round symbol of the radius, held by the layer under the index after the
// larger of 10 and the layer's highest index.
ZrSymbolCircle* EdgeSymbol(ZrLayerref* layer, double radius) {
    ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
    symbol->SetRadius(radius);
    // With a highest index of 4 the symbol gets 11, with 25 it gets 26, so it never takes an index
    // already in use.
    symbol->SetSymbolIndex(std::max(10, layer->GetMaxSymbolIndex()) + 1);
    layer->AppendSymbol(symbol);
    return symbol;
}

void AppendTrack(ZrLayerref* layer, AcGePoint2d a, AcGePoint2d b, ZrSymbol* symbol) {
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(a);
    seg->SetEndPoint(b);
    seg->SetSymbol(symbol);
    layer->AppendEntity(seg);
}

void AppendArc(ZrLayerref* layer, const ZrGeoArc* geo, ZrSymbol* symbol) {
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(geo->GetStartPoint());
    arc->SetEndPoint(geo->GetEndPoint());
    arc->SetCenterPoint(geo->GetCenterPoint());
    arc->SetCCW(geo->IsCCW());
    arc->SetSymbol(symbol);
    layer->AppendEntity(arc);
}

// The edges of the step profile, walked along its closed loop, as tracks
// (straight edges) and arcs.
void AppendProfile(ZrLayerref* layer, ZrStep* step, ZrSymbol* symbol) {
    ZrGeoLoop* loop = step ? step->GetProfileGeoLoop() : nullptr;
    if (!loop) return;
    list_head* head = loop->GetVertexHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoCurve* curve = ZrGeoVertex::FromLink(p)->TransToCurve();
        if (!curve) continue;
        if (curve->GetGeoType() == GEO_SEG) {
            const ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(curve);
            AppendTrack(layer, seg->GetStartPoint(), seg->GetEndPoint(), symbol);
        } else if (curve->GetGeoType() == GEO_ARC) {
            AppendArc(layer, static_cast<ZrGeoArc*>(curve), symbol);
        }
    }
    // The loop belongs to this function once fetched; the new tracks and arcs hold their own
    // points, so it can go.
    loop->Release();
}

// Copies the linked list into a vector, so callers can search and alter shapes without walking the
// live links.
std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Exact comparison without tolerance: just a true repeat of the edge passes. Near repeats are
// caught later in CopperNearBoardSearch::Access.
bool SameBox(const BoundBox& a, const BoundBox& b) {
    return a.minx == b.minx && a.maxx == b.maxx && a.miny == b.miny && a.maxy == b.maxy;
}

// Copper areas (pours) are never measured. A surface whose source is a pad
// is the outline of a pad drawn from a custom symbol (an aperture macro),
// measured like any other pad.
bool IsPourShape(ZrGeoShape* shape) {
    // The shape must have geometry; callers test that first. A surface without a source entity
    // counts as a pour.
    if (shape->GetGeoRef()->GetGeoType() != GEO_SURFACE) return false;
    ZrEntity* entity = shape->GetSourceEntity();
    return !entity || entity->GetEntityType() != ENTITY_FLASH;
}

// Takes numbers stored as text as well as real ones; anything else, a missing value included,
// becomes 0.
double NumberOf(const Json::Value& v) {
    if (v.isString()) return JsonTextToDouble(v.asString());
    if (v.isNumeric()) return v.asDouble();
    return 0.0;
}

}  // namespace

// ------------------------------------------------------------------ visitors

void SearchOutlineOnSignalLayer::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!m_pEdge || shape->IsSearched()) return;
    ZrGeo* geo = shape->GetGeoRef();
    ZrGeo* edge = m_pEdge->GetGeoRef();
    if (!geo || !edge || geo->GetGeoType() != edge->GetGeoType()) return;
    // The flag makes CopperNearBoardSearch pass over this shape, since an edge line repeated on
    // the copper layer would otherwise be reported at distance zero.
    if (SameBox(shape->GetBoundBox(), m_pEdge->GetBoundBox())) shape->SetFlaged2(true);
}

CopperNearBoardSearch::CopperNearBoardSearch(ZrLayerref* signal, double limit, ZrGeoShape* edge, bool skipPadTrack,
                                             double boxTolerance)
    : m_pSignal(signal), m_dLimit(limit), m_pEdge(edge), m_bSkipPadTrack(skipPadTrack), m_dBoxTolerance(boxTolerance) {}

// Deletes just what was not fetched: TakeResults swaps the list out, and from then on the caller
// owns the objects.
CopperNearBoardSearch::~CopperNearBoardSearch() {
    for (CopperToBoardResult* r : m_results) delete r;
}

std::vector<CopperToBoardResult*> CopperNearBoardSearch::TakeResults() {
    std::vector<CopperToBoardResult*> out;
    out.swap(m_results);
    return out;
}

void CopperNearBoardSearch::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!m_pEdge || shape->IsSearched() || shape->IsFlaged2()) return;
    ZrGeo* geo = shape->GetGeoRef();
    ZrGeo* edge = m_pEdge->GetGeoRef();
    // The index hands surfaces over also as their outline edges, which
    // belong to their surface and are measured with it or not at all.
    if (!geo || !edge || shape->GetParentGeoShape()) return;
    if (IsPourShape(shape)) return;
    // With the switch on, shapes that come from pads, tracks and arcs are dropped; shapes without
    // a source entity are still measured.
    if (m_bSkipPadTrack) {
        ZrEntity* entity = shape->GetSourceEntity();
        if (entity) {
            const EntityType kind = entity->GetEntityType();
            if (kind == ENTITY_FLASH || kind == ENTITY_SEG || kind == ENTITY_ARC) return;
        }
    }
    const BoundBox box = shape->GetBoundBox();
    const BoundBox edgeBox = m_pEdge->GetBoundBox();
    // Cheap test before the exact one. Boxes are never farther apart than the shapes inside them,
    // so no copper within the limit is lost.
    if (box.Distance(edgeBox) > m_dLimit) return;
    // Drops near repeats of the edge. The edge has been thinned to zero width while the copper
    // kept its own, so the boxes of the two differ slightly even when their centre lines coincide.
    if (box.isEqual(edgeBox, m_dBoxTolerance + 0.0508)) return;
    AcGePoint2d onEdge, onCopper;
    const double d = edge->DistanceTo(geo, onEdge, onCopper);
    if (d > m_dLimit) return;
    // Contact is noted in addition to the result, which is still recorded below.
    if (d < SingleCheck::kTouch) m_bTouch = true;
    CopperToBoardResult* found = nullptr;
    // Keeps one result per net for this edge shape. Distances 0.3, 0.2 and 0.2 on one net leave
    // the first 0.2 with its points; the same net can appear again for another edge shape.
    for (CopperToBoardResult* r : m_results)
        if (r->nNetId == shape->GetNetId()) found = r;
    if (!found) {
        CopperToBoardResult* r = new CopperToBoardResult;
        r->pLayer = m_pSignal;
        r->dDistance = d;
        r->nNetId = shape->GetNetId();
        r->ptEdge = onEdge;
        r->ptCopper = onCopper;
        m_results.push_back(r);
    } else if (d < found->dDistance) {
        found->dDistance = d;
        found->ptEdge = onEdge;
        found->ptCopper = onCopper;
        found->pLayer = m_pSignal;
    }
}

// ------------------------------------------------------------------ edge layer

namespace {

// Spacing of the points taken along a copper stroke to tell which sides of
// a contour it reaches; a stroke gets at most kMaxSidePoints of them.
constexpr double kSideStep = 0.05;
constexpr int kMaxSidePoints = 4000;

// Points along a copper stroke's centre line (ends included), else its box
// centre: the places that tell which side of a contour the shape lies on.
std::vector<AcGePoint2d> SidePoints(ZrGeoShape* shape) {
    ZrGeo* geo = shape->GetGeoRef();
    std::vector<AcGePoint2d> out;
    auto steps = [](double length) {
        // Yields a number of intervals, at least 1 so that the divisions by n hold for a stroke of
        // no length. A length of 0.12 gives 3 intervals and so 4 points; beyond 200 the cap of
        // 4000 makes the spacing grow.
        return std::max(1, std::min(kMaxSidePoints, static_cast<int>(std::ceil(length / kSideStep))));
    };
    if (geo && geo->GetGeoType() == GEO_SEG) {
        const ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
        const AcGePoint2d a = seg->GetStartPoint(), b = seg->GetEndPoint();
        const int n = steps(a.distanceTo(b));
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            out.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
        return out;
    }
    if (geo && geo->GetGeoType() == GEO_ARC) {
        const ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
        const AcGePoint2d c = arc->GetCenterPoint(), a = arc->GetStartPoint(), b = arc->GetEndPoint();
        const double r = c.distanceTo(a);
        const double a0 = std::atan2(a.y - c.y, a.x - c.x);
        // The raw difference of two atan2 angles can have the wrong sign for the direction of the
        // arc. Counter-clockwise from 170 to -170 degrees gives -340, corrected to 20; clockwise
        // from -170 to 170 gives 340, corrected to -20. A full circle ends where it starts, so its
        // sweep is set outright.
        double sweep = std::atan2(b.y - c.y, b.x - c.x) - a0;
        const double full = 2 * 3.14159265358979323846;
        if (arc->IsCircle())
            sweep = full;
        else if (arc->IsCCW() && sweep <= 0)
            sweep += full;
        else if (!arc->IsCCW() && sweep >= 0)
            sweep -= full;
        // Arc length is sweep times radius, so the spacing matches that of straight strokes.
        const int n = steps(std::fabs(sweep) * r);
        for (int i = 0; i <= n; ++i) {
            const double t = a0 + sweep * i / n;
            out.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
        }
        return out;
    }
    // Other shapes, such as pads, are judged by one point. An invalid box gives none, and the
    // shape then never counts as lying inside.
    const BoundBox box = shape->GetBoundBox();
    if (box.IsValid()) out.push_back(box.Center());
    return out;
}

// Whether the contour is a drawing: copper lies inside its inner loop (a
// component outline drawn through a pad, a frame or border copper runs
// across). A cut-out holds no copper; copper drawn along the contour (a copy
// of it) lies on the stroke, inside neither loop.
bool CopperInside(ZrGeoLoop* inner, ZrStep* step) {
    const BoundBox box = inner->GetBoundBox();
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer() || l->IsNegtive()) continue;
        std::vector<ZrGeoShape*> found;
        layer->BoxSearchGeoShape(box, found);
        for (ZrGeoShape* copper : found) {
            // Pours are left out because one flowing around a cut-out can have its box centre in
            // the hole and would turn the cut-out into a drawing.
            if (!copper->GetGeoRef() || copper->GetParentGeoShape() || IsPourShape(copper)) continue;
            for (const AcGePoint2d& p : SidePoints(copper))
                if (inner->IsPointIn(p)) return true;
        }
    }
    return false;
}

// Unites the net's strokes; when they form one thin ring inside the step's
// profile box, hands its outer and inner loop to `use` (when given) and
// returns true.
bool WithClosedOutlineLoops(const std::vector<ZrGeoShape*>& shapes, ZrStep* step,
                            const std::function<void(ZrGeoLoop* outer, ZrGeoLoop* inner)>& use) {
    if (!step) return false;
    BoundBox all;
    for (ZrGeoShape* s : shapes) all.Combine(s->GetBoundBox());
    // A contour reaching beyond the profile box is rejected, as is a net without a valid box.
    if (!all.IsValid() || !step->GetProfBox().Contain(all)) return false;
    std::vector<ZrGeoShape*> parts;
    for (ZrGeoShape* s : shapes) {
        ZrGeo* geo = s->GetGeoRef();
        if (!geo || !s->GetSourceEntity()) continue;
        if (geo->GetGeoType() != GEO_SEG && geo->GetGeoType() != GEO_ARC) continue;
        // Strokes become surfaces so that Contourize can merge them; the temporary shapes are
        // released right after the merge, whether or not a ring results.
        if (ZrGeoSurface* surface = geo->TransToSurface()) parts.push_back(ZrGeoShape::Create(surface));
    }
    std::vector<ZrGeoShape*> united;
    Contourize(parts, united);
    for (ZrGeoShape* p : parts) p->Release();
    bool closed = false;
    // A closed chain of strokes merges into one surface with an outer and an inner loop. An open
    // chain has no inner loop, separate pieces give several surfaces and crossing strokes give
    // more loops, so all of these fail.
    if (united.size() == 1 && united[0]->GetGeoRef() && united[0]->GetGeoRef()->GetGeoType() == GEO_SURFACE) {
        ZrGeoSurface* surface = static_cast<ZrGeoSurface*>(united[0]->GetGeoRef());
        if (surface->GetLoopCount() == 2) {
            ZrGeoLoop* outer = surface->GetOutline();
            ZrGeoLoop* inner = surface->GetNextLoop(outer);
            if (outer && inner) {
                const BoundBox f = outer->GetBoundBox();
                const BoundBox s = inner->GetBoundBox();
                // One side with a gap below 0.508 is enough. An outer box from 0 to 10 with an
                // inner one from 0.15 to 9.85 passes; an inner one from 1 to 9 is too thick a
                // band.
                closed = s.minx < f.minx + 0.508 || s.maxx > f.maxx - 0.508 || s.miny < f.miny + 0.508 ||
                         s.maxy > f.maxy - 0.508;
                // The loops live in the merged surface, which is released before returning, so the
                // callback must not keep them.
                if (closed && use) use(outer, inner);
            }
        }
    }
    for (ZrGeoShape* u : united) u->Release();
    return closed;
}

}  // namespace

// Passes an empty callback, so the loops are tested but handed to nobody.
bool IsClosedOutlineNet(const std::vector<ZrGeoShape*>& shapes, ZrStep* step) {
    return WithClosedOutlineLoops(shapes, step, nullptr);
}

// Returns a new layer that the caller must release. It holds the step profile and, when an outline
// layer is given, copies of its closed contours that hold no copper.
ZrLayerref* BuildOutlineLayer(ZrLayerref* outline, ZrStep* step) {
    ZrLayerref* layer = ZrLayerref::Create();
    ZrSymbol* symbol = EdgeSymbol(layer, 0.0762);
    AppendProfile(layer, step, symbol);
    if (outline) {
        outline->NetExtract(kNetGap);
        for (const auto& net : outline->GetNets()) {
            // A closed contour with copper inside is a drawing (a
            // component outline, a frame, a keep-out border), not a
            // cut-out: no edge.
            bool drawn = false;
            auto judge = [&](ZrGeoLoop*, ZrGeoLoop* inner) { drawn = CopperInside(inner, step); };
            // The order matters: judge runs inside WithClosedOutlineLoops and sets drawn, which is
            // read afterwards. Nets of fewer than three shapes are passed over without a merge.
            if (net.second.size() < 3 || !WithClosedOutlineLoops(net.second, step, judge) || drawn) continue;
            std::vector<ZrEntity*> done;
            for (ZrGeoShape* s : net.second) {
                ZrEntity* entity = s->GetSourceEntity();
                // Several shapes can come from one entity, which must be copied once only.
                if (!entity || std::find(done.begin(), done.end(), entity) != done.end()) continue;
                done.push_back(entity);
                ZrEntity* copy = entity->Clone();
                // Gives the copies the same radius of 0.0762 as the profile lines, whatever width
                // the outline was drawn with.
                copy->SetSymbol(symbol);
                layer->AppendEntity(copy);
            }
        }
    }
    layer->Update();
    return layer;
}

void ForEachThinEdgeShape(
    ZrLayerref* edge, ZrStep* step, double limit,
    const std::function<void(ZrGeoShape* shape, const BoundBox& searchBox, double arcHalfWidth)>& measure) {
    // Calls measure for the edge shapes at zero width, with their box widened by limit and, for
    // arcs, the half width they had before; segments pass 0. Without a valid profile box no shape
    // is dropped for its position.
    BoundBox around = step->GetProfBox();
    if (around.IsValid()) around.Extend(limit);
    edge->NetExtract(kNetGap);
    const auto& nets = edge->GetNets();
    for (ZrGeoShape* shape : Shapes(edge)) {
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo) continue;
        double w = 0.0;
        if (geo->GetGeoType() == GEO_SEG) {
            auto net = nets.find(shape->GetNetId());
            // A segment alone in its net joins nothing and is not taken as an edge. Arcs are not
            // put to this test.
            if (net == nets.end() || net->second.size() <= 1) continue;
            static_cast<ZrGeoSeg*>(geo)->SetHalfWidth(0.0);
        } else if (geo->GetGeoType() == GEO_ARC) {
            w = static_cast<ZrGeoArc*>(geo)->GetWidthHalf();
            static_cast<ZrGeoArc*>(geo)->SetWidthHalf(0.0);
        } else {
            continue;
        }
        // The geometry has just changed, so it is marked dirty before its box is read.
        geo->SetDirty(true);
        BoundBox box = shape->GetBoundBox();
        if (!box.IsValid()) continue;
        // With a profile box from 0 to 100 and a limit of 0.5, a shape reaching 100.4 is kept and
        // one reaching 101 is skipped.
        if (around.IsValid() && !around.Contain(box)) continue;
        box.Extend(limit);
        measure(shape, box, w);
    }
    // The shapes were thinned in place. Extracting again keeps those widths from carrying over to
    // the next signal layer measured against this edge.
    edge->SetNetDirty(true);
    edge->NetExtract(kNetGap);
}

// ------------------------------------------------------------------ analyser

CopperDistanceEdge* CopperDistanceEdge::Create() {
    return new CopperDistanceEdge;
}

void CopperDistanceEdge::Release() {
    // The object must come from Create and must not be touched after this call.
    delete this;
}

CopperDistanceEdge::~CopperDistanceEdge() {
    for (CopperToBoardResult* r : vecResult) delete r;
}

// Empties the selected outline features as well as the findings. pOutlineLayer stays, so without
// it the next run falls back to the step profile.
void CopperDistanceEdge::ClearResult() {
    vecTouchLayer.clear();
    for (CopperToBoardResult* r : vecResult) delete r;
    vecResult.clear();
    vecOutlineGeo.clear();
    vecOutlineEntity.clear();
}

// Adds to vecResult without emptying it, so ClearResult is the way to begin afresh; as that also
// drops the selected outline, it has to come before the selection.
void CopperDistanceEdge::StartAnalyze() {
    if (!pStep) return;
    std::vector<ZrLayerref*> signals;
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer() || l->IsNegtive()) continue;
        // Results are grouped by net id, so the nets must be known before any distance is
        // measured.
        layer->NetExtract(kNetGap);
        signals.push_back(layer);
    }
    ZrLayerref* edge = nullptr;
    // An outline layer takes precedence over selected features, and these over the bare profile.
    // Only the first case adds the profile to the given outline.
    if (pOutlineLayer) {
        edge = BuildOutlineLayer(pOutlineLayer, pStep);
    } else if (!vecOutlineGeo.empty() || !vecOutlineEntity.empty()) {
        edge = ZrLayerref::Create();
        ZrSymbol* symbol = EdgeSymbol(edge, 0.0);
        for (ZrEntity* entity : vecOutlineEntity)
            if (entity) edge->AppendEntity(entity->Clone());
        for (ZrGeoShape* shape : vecOutlineGeo) {
            ZrGeo* geo = shape ? shape->GetGeoRef() : nullptr;
            if (!geo) continue;
            if (geo->GetGeoType() == GEO_SEG) {
                const ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
                AppendTrack(edge, seg->GetStartPoint(), seg->GetEndPoint(), symbol);
            } else if (geo->GetGeoType() == GEO_ARC) {
                AppendArc(edge, static_cast<ZrGeoArc*>(geo), symbol);
            }
        }
        edge->Update();
    } else {
        edge = ZrLayerref::Create();
        AppendProfile(edge, pStep, EdgeSymbol(edge, 0.0));
        edge->Update();
    }
    for (ZrLayerref* signal : signals) AnalyzeDistance(signal, edge);
    // Results refer to the signal layer and hold points, not shapes of the edge, so the temporary
    // layer can go before they are sorted.
    edge->Release();
    // Nearest first; equal distances stay in the order in which layers and edge shapes were
    // measured.
    std::stable_sort(
        vecResult.begin(), vecResult.end(),
        [](const CopperToBoardResult* a, const CopperToBoardResult* b) { return a->dDistance < b->dDistance; });
}

void CopperDistanceEdge::PreTreatOutline(ZrLayerref* signal, ZrLayerref* edge) {
    if (!signal || !edge) return;
    edge->NetExtract(kNetGap);
    // Flags left from an earlier run or another edge would hide copper from the search, so they
    // are cleared before marking.
    for (ZrGeoShape* s : Shapes(signal)) s->SetFlaged2(false);
    for (ZrGeoShape* shape : Shapes(edge)) {
        SearchOutlineOnSignalLayer visitor(shape);
        signal->GeoSearchDiy(shape->GetBoundBox(), visitor);
    }
}

void CopperDistanceEdge::AnalyzeDistance(ZrLayerref* signal, ZrLayerref* edge) {
    if (!signal || !edge || !pStep) return;
    // Has to run before the edge is thinned, since it compares boxes exactly.
    PreTreatOutline(signal, edge);
    bool touch = false;
    ForEachThinEdgeShape(edge, pStep, dLimit, [&](ZrGeoShape* shape, const BoundBox& box, double) {
        CopperNearBoardSearch visitor(signal, dLimit, shape, bSkipPadTrack);
        signal->GeoSearchDiy(box, visitor);
        // The results are taken over here, before the visitor goes out of scope and deletes what
        // it still holds.
        for (CopperToBoardResult* r : visitor.TakeResults()) vecResult.push_back(r);
        if (visitor.IsTouch()) touch = true;
    });
    // Touches are gathered in one flag, so a layer is listed once per run however many edge shapes
    // it meets.
    if (touch) vecTouchLayer.push_back(signal);
}

// Replaces the findings with those of a stored result. Input that is not an object leaves the list
// empty.
void CopperDistanceEdge::LoadAutoAuditResult(const Json::Value& root) {
    for (CopperToBoardResult* r : vecResult) delete r;
    vecResult.clear();
    if (!root.isObject()) return;
    const Json::Value& result = root["result"];
    // Result files hold their texts in code page 936.
    static const std::string kNormal = WideToJsonText(L"正常");
    // This text stands for a run without findings, so nothing more is read and the outline layer
    // stays as it was.
    if (result.isString() && result.asString() == kNormal) return;
    if (!pStep) return;
    ZrJob* job = pStep->GetJob();
    // Goes from the stored name to the layer of the job and on to its counterpart in this step;
    // null when any link is missing.
    auto layerOf = [this, job](const Json::Value& name) -> ZrLayerref* {
        if (!job || !name.isString()) return nullptr;
        const std::wstring wide = JsonTextToWide(name.asString());
        ZrLayer* layer = job->GetLayer(wide.c_str());
        return layer ? pStep->GetLayerrefByLayer(layer) : nullptr;
    };
    // An unknown name keeps the present outline layer instead of clearing it.
    if (ZrLayerref* outline = layerOf(root["gkoLrf"])) pOutlineLayer = outline;
    const Json::Value& values = root["valRst"];
    if (!values.isArray()) return;
    for (const Json::Value& v : values) {
        if (!v.isObject()) continue;
        ZrLayerref* layer = layerOf(v["signLrName"]);
        // An entry whose layer cannot be found in the step is dropped, as a result needs its
        // layer.
        if (!layer) continue;
        CopperToBoardResult* r = new CopperToBoardResult;
        r->pLayer = layer;
        r->dDistance = NumberOf(v["dist"]);
        // A missing point reads as null and ends up at 0, 0. The net id is not read from the
        // entry, and the results keep the order of the file.
        r->ptEdge = AcGePoint2d(NumberOf(v["fst"]["x"]), NumberOf(v["fst"]["y"]));
        r->ptCopper = AcGePoint2d(NumberOf(v["snd"]["x"]), NumberOf(v["snd"]["y"]));
        vecResult.push_back(r);
    }
}
