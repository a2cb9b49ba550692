/*
 * Turns rout strokes into closed profile loops and writes them to a step as zero-width segments.
 * AnalyzeRout takes its input from the selected entities, else the selected shapes, else the
 * layer, and traces each net either through CallProfileInterface or by widening and uniting the
 * strokes. AnalyzeBoundboxProfile offers a plain rectangle instead. Results gather in
 * profileLoops: AnalyzeRout appends to it, so Init is needed between unrelated runs, and
 * AddToProfile comes last.
 */
#include "auditcore/outline/RoutTravel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "auditcore/outline/ProfileLoop.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kFallbackHalfWidth = 0.0762;

// Filters out null shapes and shapes without geometry as well, so HalfWidthOf and WithHalfWidth
// may cast to an arc whatever is not a segment.
bool IsStroke(ZrGeoShape* s) {
    ZrGeo* g = s ? s->GetGeoRef() : nullptr;
    return g && (g->GetGeoType() == GEO_SEG || g->GetGeoType() == GEO_ARC);
}

double HalfWidthOf(ZrGeo* g) {
    return g->GetGeoType() == GEO_SEG ? static_cast<ZrGeoSeg*>(g)->GetHalfWidth()
                                      : static_cast<ZrGeoArc*>(g)->GetWidthHalf();
}

// A stroke of the same centre line with another half width; the caller
// owns it.
ZrGeoShape* WithHalfWidth(ZrGeoShape* s, double h) {
    ZrGeo* g = s->GetGeoRef();
    if (g->GetGeoType() == GEO_SEG) {
        ZrGeoSeg* copy = new ZrGeoSeg(*static_cast<ZrGeoSeg*>(g));
        copy->SetHalfWidth(h);
        return ZrGeoShape::Create(copy);
    }
    ZrGeoArc* copy = new ZrGeoArc(*static_cast<ZrGeoArc*>(g));
    copy->SetWidthHalf(h);
    return ZrGeoShape::Create(copy);
}

double BoxArea(const std::vector<AcGePoint2d>& pts) {
    const BoundBox box = PointsBox(pts);
    return box.IsValid() ? box.Area() : 0.0;
}

// The loop flattened and offset with round joins; the largest result.
std::vector<AcGePoint2d> OffsetLoop(ZrGeoLoop* loop, double delta) {
    std::vector<AcGePoint2d> flat;
    loop->ToBuffer(0.0254, flat);
    if (flat.size() < 3) return {};
    std::vector<std::vector<AcGePoint2d>> out;
    ClosedPolygonOffset(flat, delta, kJoinRound, out);
    // An offset can break the polygon into several pieces; the one with the largest bounding box
    // is kept, whatever its true area.
    const std::vector<AcGePoint2d>* best = nullptr;
    for (const auto& poly : out)
        if (!best || BoxArea(poly) > BoxArea(*best)) best = &poly;
    return best ? *best : std::vector<AcGePoint2d>{};
}

std::vector<ZrGeoLoop*> Loops(ZrGeoSurface* surface) {
    std::vector<ZrGeoLoop*> loops;
    // The outline comes first and the loops after it are the holes, an order Search relies on when
    // it indexes the list.
    for (ZrGeoLoop* l = surface->GetOutline(); l; l = surface->GetNextLoop(l)) loops.push_back(l);
    return loops;
}

}  // namespace

// ------------------------------------------------------------------ loop search

bool TravelLoopSearch::Search() {
    points.clear();
    // The strokes are copied with the common half width, so the layer's own
    // shapes never change.
    std::vector<ZrGeoShape*> widened;
    for (ZrGeoShape* s : strokes) {
        if (!IsStroke(s)) continue;
        const double h = HalfWidthOf(s->GetGeoRef());
        // With setAll every stroke gets the common width; otherwise only those thinner than 0.0127
        // do and the rest keep their own.
        widened.push_back(WithHalfWidth(s, (setAll || h < 0.0127) ? halfWidth : h));
    }
    std::vector<ZrGeoShape*> contours;
    // A lone stroke needs no union, so its surface is used directly.
    if (widened.size() == 1) {
        if (ZrGeoSurface* surface = widened[0]->GetGeoRef()->TransToSurface())
            contours.push_back(ZrGeoShape::Create(surface));
    } else if (!widened.empty()) {
        std::vector<ZrGeoShape*> surfaces;
        for (ZrGeoShape* s : widened)
            if (ZrGeoSurface* surface = s->GetGeoRef()->TransToSurface()) surfaces.push_back(ZrGeoShape::Create(surface));
        Contourize(surfaces, contours);
        for (ZrGeoShape* s : surfaces) s->Release();
    }
    for (ZrGeoShape* s : widened) s->Release();
    ZrGeoShape* best = nullptr;
    // Only the contour with the largest box is followed, so smaller separate pieces are ignored. A
    // contour without box area cannot win.
    for (ZrGeoShape* c : contours)
        if (c->GetBoundBox().Area() > 0 && (!best || c->GetBoundBox().Area() > best->GetBoundBox().Area())) best = c;
    bool ok = false;
    if (best && best->GetGeoRef()->GetGeoType() == GEO_SURFACE) {
        const std::vector<ZrGeoLoop*> loops = Loops(static_cast<ZrGeoSurface*>(best->GetGeoRef()));
        // Without a hole there is no ring to follow, and the outer contour is taken as it stands,
        // stroke width included.
        if (loops.size() == 1) {
            loops[0]->ToBuffer(0.0254, points);
            ok = true;
        } else if (loops.size() == 2) {
            // A closed rout ring: its hole grown onto the tool centre.
            points = OffsetLoop(loops[1], halfWidth);
            ok = true;
        } else if (loops.size() >= 3) {
            // Several holes leave no single one to grow, so the outline is shrunk instead: an
            // outer side of 11 at half width 0.5 comes back to 10.
            points = OffsetLoop(loops[0], -halfWidth);
            ok = true;
        }
    }
    for (ZrGeoShape* c : contours) c->Release();
    return ok;
}

// ------------------------------------------------------------------ rout travel

void RoutTravel::Init() {
    selectedEntities.clear();
    selectedShapes.clear();
    profileLoops.clear();
}

double RoutTravel::GeoCheck(std::vector<ZrGeoShape*>& shapes) {
    // The caller's own list is filtered, so selectedShapes loses its non-strokes when AnalyzeRout
    // passes it in.
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [](ZrGeoShape* s) { return !IsStroke(s); }),
                 shapes.end());
    m_setAll = false;
    std::map<long long, int> counts;
    for (ZrGeoShape* s : shapes) counts[std::llround(HalfWidthOf(s->GetGeoRef()) / 25.4 * 1000000.0)] += 1;
    if (counts.empty()) return kFallbackHalfWidth;
    // A single width leaves m_setAll false, which suffices: thin strokes are raised anyway and the
    // others already have the common width.
    if (counts.size() == 1) {
        const long long v = counts.begin()->first;
        return v < 500 ? kFallbackHalfWidth : v * 25.4 / 1000000.0;
    }
    long long winner = -1;
    int most = 0;
    // Without thin strokes every stroke takes the dominant width.
    m_setAll = counts.begin()->first >= 500;
    for (const auto& c : counts) {
        if (c.first < 500) continue;
        // Unlike RoutNetHalfWidth, which keeps the smaller width on a tie: 3000 and 5000 seen
        // twice each give 5000 here.
        if (c.second >= most) {  // a later (larger) value wins a tie
            most = c.second;
            winner = c.first;
        }
    }
    return winner < 0 ? kFallbackHalfWidth : winner * 25.4 / 1000000.0;
}

void RoutTravel::AnalyzeLayer(ZrLayerref* target) {
    target->NetExtract(kNetGap);
    // Each net yields at most one loop. A net that cannot be traced adds nothing and does not stop
    // the others.
    for (const auto& net : target->GetNets()) {
        if (closedProfile) {
            std::vector<ZrGeoShape*> shapes = net.second;
            std::vector<AcGePoint2d> points;
            if (CallProfileInterface(shapes, points)) profileLoops.push_back(points);
            continue;
        }
        // A copy of the net's list: the layer's nets stay as they are.
        std::vector<ZrGeoShape*> shapes = net.second;
        TravelLoopSearch search;
        // GeoCheck must run before the next two lines, since it sets m_setAll and strips the
        // non-strokes from the list.
        search.halfWidth = GeoCheck(shapes);
        search.setAll = m_setAll;
        search.strokes = shapes;
        // Search can report success with no points when the offset leaves nothing, so both are
        // checked.
        if (search.Search() && !search.points.empty()) profileLoops.push_back(search.points);
    }
}

bool RoutTravel::AnalyzeRout() {
    if (selectedEntities.empty() && selectedShapes.empty()) {
        if (!layer) return false;
        AnalyzeLayer(layer);
        return true;
    }
    // Selected entities take precedence: when both lists are filled, the selected shapes are not
    // traced.
    if (!selectedEntities.empty()) {
        // Clones in a temporary layer let the nets be formed from the selection alone. The loops
        // are stored as points, so they outlive the layer.
        ZrLayerref* temp = ZrLayerref::Create();
        for (ZrEntity* e : selectedEntities) temp->AppendEntity(e->Clone());
        temp->Update();
        AnalyzeLayer(temp);
        temp->Release();
        return true;
    }
    // Selected shapes are traced as one net, without net extraction. In this branch the return
    // value is true even if no loop closes.
    if (closedProfile) {
        std::vector<AcGePoint2d> points;
        if (CallProfileInterface(selectedShapes, points)) profileLoops.push_back(points);
        return true;
    }
    TravelLoopSearch search;
    search.halfWidth = GeoCheck(selectedShapes);
    search.setAll = m_setAll;
    search.strokes = selectedShapes;
    if (!search.Search()) return false;
    profileLoops.push_back(search.points);
    return true;
}

BoundBox RoutTravel::GetEntsBoundBox(std::vector<ZrEntity*>& entities) {
    BoundBox box;
    for (ZrEntity* e : entities) {
        // Segments and arcs are measured along their centre line: a segment starting at x = 0 with
        // half width 0.5 contributes 0, not -0.5.
        if (e->GetEntityType() == ENTITY_SEG) {
            ZrSeg* s = static_cast<ZrSeg*>(e);
            box.Combine(s->GetStartPoint().x, s->GetStartPoint().y);
            box.Combine(s->GetEndPoint().x, s->GetEndPoint().y);
        } else if (e->GetEntityType() == ENTITY_ARC) {
            const ZrBoundBox2d b = static_cast<ZrArc*>(e)->TransToAcGeArc2d().GetBoundBox();
            box.Combine(b.minx, b.miny);
            box.Combine(b.maxx, b.maxy);
        } else {
            box.Combine(e->GetBoundBox());
        }
    }
    return box;
}

void RoutTravel::AnalyzeBoundboxProfile() {
    BoundBox box;
    if (selectedEntities.empty() && selectedShapes.empty()) {
        if (!layer) return;
        std::vector<ZrEntity*> all = layer->GetAllEntity();
        box = GetEntsBoundBox(all);
    } else {
        box = GetEntsBoundBox(selectedEntities);
        std::vector<ZrEntity*> sources;
        for (ZrGeoShape* s : selectedShapes) {
            // A shape with a source entity is measured through it, and so by centre line if that
            // is a segment or arc; a shape without one contributes its full box.
            if (ZrEntity* e = s->GetSourceEntity())
                sources.push_back(e);
            else
                box.Combine(s->GetBoundBox());
        }
        if (!sources.empty()) box.Combine(GetEntsBoundBox(sources));
    }
    // Without a valid box the earlier loops are left alone; otherwise the rectangle replaces them
    // all.
    if (!box.IsValid()) return;
    profileLoops = {{AcGePoint2d(box.minx, box.miny), AcGePoint2d(box.maxx, box.miny), AcGePoint2d(box.maxx, box.maxy),
                     AcGePoint2d(box.minx, box.maxy)}};
}

void RoutTravel::AddToProfile(ZrStep* step) {
    if (!step) return;
    // The step's old profile is cleared even when there are no loops to add.
    step->ClearProfileData();
    // The modulo closes each loop: with four points, k = 3 joins point 3 to point 0. An empty loop
    // adds no segment.
    for (const auto& loop : profileLoops)
        for (std::size_t k = 0; k < loop.size(); ++k)
            step->AppendToProfile(new ZrGeoSeg(loop[k], loop[(k + 1) % loop.size()], 0.0));
}
