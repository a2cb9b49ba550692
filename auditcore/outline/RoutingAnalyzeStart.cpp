/*
 * Runs the analysis from rout layer to data layer: copied strokes are grouped into nets, gaps are
 * bridged, widths grow until the contours fit together, and the contours are turned into loops.
 * The data layer has to be made before the first net, because NewNet asks it to take ownership.
 * Nets and their loops are the state the steps share, and isOuter decides how a net's contours are
 * treated. StartAnalyze goes on to draw the loops and link the nets into the data layer, while
 * CheckProfileClosed ends with the distance check.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutDataLayer.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "platform/Variant.h"

namespace {

// The rout path is drawn in pieces: pieces this close (mm) form one net.
constexpr double kRoutNetGap = 0.4;
// Longest distance from a stroke end to a neighbour's centre line that still gets a bridge.
constexpr double kBridgeReach = 0.381;
// Start value for distances. It lies beyond kBridgeReach, so a neighbour without a centre line,
// such as a quad, is never a bridge target.
constexpr double kFar = 100;


// Has to be asked before the stroke helpers below are used: they take whatever is not a line for
// an arc and cast it unchecked. Null gives false.
bool IsStroke(ZrGeo* g) {
    return g && (g->GetGeoType() == GEO_SEG || g->GetGeoType() == GEO_ARC);
}

double StrokeHalf(ZrGeo* g) {
    return g->GetGeoType() == GEO_SEG ? static_cast<ZrGeoSeg*>(g)->GetHalfWidth()
                                      : static_cast<ZrGeoArc*>(g)->GetWidthHalf();
}

void SetStrokeHalf(ZrGeo* g, double h) {
    if (g->GetGeoType() == GEO_SEG)
        static_cast<ZrGeoSeg*>(g)->SetHalfWidth(h);
    else
        static_cast<ZrGeoArc*>(g)->SetWidthHalf(h);
    g->SetDirty(true);
}

// A copy of a line, arc or quad geometry; null for any other kind.
ZrGeo* CopyStrokeGeo(ZrGeo* g) {
    switch (g->GetGeoType()) {
        case GEO_SEG:
            return new ZrGeoSeg(*static_cast<ZrGeoSeg*>(g));
        case GEO_ARC:
            return new ZrGeoArc(*static_cast<ZrGeoArc*>(g));
        case GEO_QUAD:
            return new ZrGeoQuad(*static_cast<ZrGeoQuad*>(g));
        default:
            return nullptr;
    }
}

// The point of the stroke's centre line nearest to p.
AcGePoint2d NearestOnCentre(ZrGeo* g, const AcGePoint2d& p) {
    if (g->GetGeoType() == GEO_SEG) return static_cast<ZrGeoSeg*>(g)->ToAcgeData().closestPointTo(p);
    return static_cast<ZrGeoArc*>(g)->TransToAcGeArc2d().closestPointTo(p);
}

void EndPoints(ZrGeo* g, AcGePoint2d& p0, AcGePoint2d& p1) {
    if (g->GetGeoType() == GEO_SEG) {
        p0 = static_cast<ZrGeoSeg*>(g)->GetStartPoint();
        p1 = static_cast<ZrGeoSeg*>(g)->GetEndPoint();
    } else {
        p0 = static_cast<ZrGeoArc*>(g)->GetStartPoint();
        p1 = static_cast<ZrGeoArc*>(g)->GetEndPoint();
    }
}

// The outline comes first, so index 0 is the outer edge and the later entries are inner loops.
// SaveNetLoop depends on this order.
std::vector<ZrGeoLoop*> LoopsOf(ZrGeoSurface* surface) {
    std::vector<ZrGeoLoop*> loops;
    for (ZrGeoLoop* l = surface->GetOutline(); l; l = surface->GetNextLoop(l)) loops.push_back(l);
    return loops;
}

// Red sits in the lowest byte, then green, then blue: (200,0,0) packs to 200 and (0,127,0) to 127
// * 256 = 32512.
std::uint32_t LoopColour(BoardAttribute a) {
    auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); };
    switch (a) {
        case Undetermined:
            return rgb(0, 127, 127);
        case BoardRegion:
            return rgb(0, 127, 0);
        case StampHole:
            return rgb(200, 0, 0);
        case ConnectTab:
            return rgb(0, 0, 107);
        default:
            return rgb(107, 107, 107);
    }
}

}  // namespace

RoutNet* RoutingAnalyze::NewNet() {
    auto* net = new RoutNet();
    if (RoutDataLayerref* data = RoutDataLayerref::From(dataLayer)) {
        data->AdoptNet(net);
    } else {
        m_ownNets.emplace_back(net);
    }
    return net;
}

void RoutingAnalyze::StartAnalyze() {
    if (routLayer) ReadyAnalyzeNet();
    double distance = 0;
    BoundBox box1, box2;
    // The check only reports; the loops are drawn and handed over whatever it finds.
    if (ProfileCheck(1.5, distance, box1, box2)) {
        const wchar_t* name = routLayer && routLayer->GetLayer() ? routLayer->GetLayer()->GetName() : L"";
        ReportCloseOutlines(name, distance, box1, box2);
    }
    CreateEntityToDataLayer();
    SaveDataToLayer();
}

// The boxes are filled only when the result is true. Although nothing is drawn, the preparation
// still adds a data layer to the step if the rout layer has a step and a job.
bool RoutingAnalyze::CheckProfileClosed(double, BoundBox& box1, BoundBox& box2) {
    if (routLayer) ReadyAnalyzeNet();
    double distance = 0;
    return ProfileCheck(1.5, distance, box1, box2);
}

void RoutingAnalyze::ReadyAnalyzeNet() {
    if (!routLayer) return;
    // A rerun starts afresh; the nets of a replaced data layer go with it.
    nets.clear();
    m_ownNets.clear();
    CreateRoutDataLayer();
    AnalyzeNet();
    AnalyzeNetData();
    ReCheckNetAttribute();
}

void RoutingAnalyze::CreateRoutDataLayer() {
    // Reset before the early return below, so that a run without step or job does not hand its
    // nets to a layer from an earlier run.
    dataLayer = nullptr;
    dataSymbol = nullptr;
    auto* step = dynamic_cast<ZrStep*>(routLayer->GetParent());
    ZrJob* job = step ? step->GetJob() : nullptr;
    if (!job) job = routLayer->GetJob();
    if (!step || !job) return;

    const std::wstring routName = routLayer->GetLayer() ? routLayer->GetLayer()->GetName() : L"";
    // The text up to and including the last dot is kept: "a.b.rout" leads to "a.b.data".
    const size_t dot = routName.rfind(L'.');
    const std::wstring wanted =
        (dot == std::wstring::npos ? std::wstring(L"Default") : routName.substr(0, dot + 1)) + L"data";
    // Settled before the new layer joins the job, so the new layer itself cannot be met as the
    // holder of the name.
    const std::wstring name =
        ClaimDerivedLayerName(job, wanted, kRoutDataLayerMark, earlierOutput, routLayer->GetLayer());

    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    layer->SetName(name.c_str());
    // By this mark a later run tells its own earlier output from a layer of the user's.
    MarkDerivedLayer(layer, kRoutDataLayerMark);
    job->AppendLayer(layer);
    RoutDataLayerref* ref = RoutDataLayerref::Create();
    ref->SetLayer(layer);
    ref->setJob(job);
    step->AppendLayerref(ref);
    dataLayer = ref;

    ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
    symbol->SetRadius(0);
    // The index is at least 11: a highest index of 3 gives 11, one of 14 gives 15.
    symbol->SetSymbolIndex(std::max(ref->GetMaxSymbolIndex(), 10) + 1);
    ref->AppendSymbol(symbol);
    dataSymbol = symbol;
}

void RoutingAnalyze::AnalyzeNet() {
    // The nets read in the loop below are the result of this call, so it has to come first.
    routLayer->NetExtract(kRoutNetGap);
    for (const auto& [id, shapes] : routLayer->GetNets()) {
        std::vector<ZrGeoShape*> kept;
        for (ZrGeoShape* s : shapes) {
            ZrGeo* g = s->GetGeoRef();
            ZrGeo* copy = g ? CopyStrokeGeo(g) : nullptr;
            if (!copy) continue;
            ZrGeoShape* c = ZrGeoShape::Create(copy);
            // BridgeRoutGaps finds the symbol for a bridge's width through the source entity;
            // AnalyzeNetData clears the pointer when the net is done.
            c->SetSourceEntity(s->GetSourceEntity());
            c->SetNetId(s->GetNetId());
            kept.push_back(c);
        }
        // A net with none of the three copied kinds is left out, so each net in the list starts
        // with at least one shape.
        if (kept.empty()) continue;
        RoutNet* net = NewNet();
        net->ownsShapes = true;
        net->shapes = std::move(kept);
        nets.push_back(net);
    }
    // Compares each net with the others, so the list must be complete, and it must run before
    // AnalyzeCurNet branches on isOuter.
    AnalyzeNetAttribute();
}

void RoutingAnalyze::AnalyzeNetData() {
    for (RoutNet* net : nets) {
        BridgeRoutGaps(net);
        RoutNetHalfWidth(net);
        bool final = false;
        int r = AnalyzeCurNet(net, final);
        // Result 1 widens once and makes the next pass final; result 2 doubles and permits another
        // widening. From a half width of 0.1, repeated doubling gives 0.2 and 0.4, and the next
        // attempt is refused. Loops are saved only with result 0, so a net that leaves through the
        // break has none, and later steps must cope with an empty loop list.
        while (r != 0) {
            if (r == 1) {
                WidenRoutWidth(net, 0.127);
                final = true;
            } else {
                if (!DoubleRoutWidth(net)) break;
                final = false;
            }
            r = AnalyzeCurNet(net, final);
        }
        // The copies keep no pointer into the rout layer once the loops are
        // made: the nets outlive any edit of the user's layer.
        for (ZrGeoShape* s : net->shapes) s->SetSourceEntity(nullptr);
    }
}

void RoutingAnalyze::BridgeRoutGaps(RoutNet* net) {
    // Goes by index because bridges are appended to the same vector during the loop. A new bridge
    // is examined in its turn and is a possible neighbour for the strokes after it.
    for (size_t i = 0; i < net->shapes.size(); ++i) {
        ZrGeoShape* s = net->shapes[i];
        ZrGeo* gs = s->GetGeoRef();
        if (!IsStroke(gs)) continue;
        AcGePoint2d p0, p1;
        EndPoints(gs, p0, p1);
        const double hs = StrokeHalf(gs);
        BoundBox reach = s->GetBoundBox();
        reach.Extend(0.254);
        std::vector<ZrGeoShape*> candidates;
        for (ZrGeoShape* t : net->shapes) {
            if (t == s) continue;
            BoundBox tb = t->GetBoundBox();
            BoundBox overlap;
            if (tb.IsValid() && reach.Intersect(tb, overlap)) candidates.push_back(t);
        }
        // Fewer than two neighbours: this stroke is not examined; the others
        // still are.
        if (candidates.size() < 2) continue;

        // Done means the end already touches a neighbour and needs no bridge. The best distance
        // and target describe the nearest neighbour within reach found so far.
        bool startDone = false, endDone = false;
        double bestStart = kFar, bestEnd = kFar;
        bool hasStart = false, hasEnd = false;
        AcGePoint2d startTarget, endTarget;
        for (ZrGeoShape* t : candidates) {
            ZrGeo* gt = t->GetGeoRef();
            double dStart = kFar, dEnd = kFar, ht = 0;
            AcGePoint2d n0, n1;
            if (IsStroke(gt)) {
                n0 = NearestOnCentre(gt, p0);
                n1 = NearestOnCentre(gt, p1);
                dStart = p0.distanceTo(n0);
                dEnd = p1.distanceTo(n1);
                ht = StrokeHalf(gt);
            }
            // Half the sum of both half widths: with 0.3 and 0.2, an end up to about 0.25 from the
            // neighbour's centre line counts as touching.
            const double touch = (hs + ht) / 2;
            // A neighbour that passes through both ends, such as a duplicate of the stroke, or
            // that lies within touch of both, does not show that either end is joined onward, so
            // it is passed over.
            if (dStart < 1e-11 && std::abs(dEnd - dStart) < 1e-11) continue;
            if (dStart < touch && dEnd < touch) continue;
            if (!startDone && dStart - touch < 1e-8 && dStart <= kBridgeReach) startDone = true;
            if (!endDone && dEnd - touch < 1e-8 && dEnd <= kBridgeReach) endDone = true;
            if (startDone && endDone) break;
            // A neighbour is offered only to the end nearer to it, and to the end point on a tie,
            // so one stroke never draws two bridges to the same neighbour.
            if (dStart < dEnd) {
                if (!startDone && dStart < bestStart && dStart <= kBridgeReach) {
                    bestStart = dStart;
                    startTarget = n0;
                    hasStart = true;
                }
            } else if (!endDone && dEnd < bestEnd && dEnd <= kBridgeReach) {
                bestEnd = dEnd;
                endTarget = n1;
                hasEnd = true;
            }
        }
        if (startDone && endDone) continue;
        ZrEntity* source = s->GetSourceEntity();
        ZrSymbol* symbol = source ? source->GetSymbol() : nullptr;
        if (!symbol) continue;
        // The width comes from the symbol of the source entity, not from the stroke copy; a stroke
        // without a symbol gets no bridge.
        const double half = symbol->GetBoundBox().Width() / 2;
        auto bridge = [&](const AcGePoint2d& from, const AcGePoint2d& to) {
            ZrGeoShape* line = ZrGeoShape::Create(new ZrGeoSeg(from, to, half));
            line->SetSourceEntity(source);
            line->SetNetId(s->GetNetId());
            net->shapes.push_back(line);
        };
        if (!startDone && hasStart) bridge(p0, startTarget);
        if (!endDone && hasEnd) bridge(p1, endTarget);
        // Boxes stored before a bridge was added may no longer fit the shapes, so they are
        // emptied.
        net->shapeBox = BoundBox();
        net->box = BoundBox();
    }
}

// The limit applies to the width before doubling: 0.3048 still becomes 0.6096, 0.31 is refused.
// All strokes receive twice the net's half width, not twice their own, so differing widths are
// evened out.
bool RoutingAnalyze::DoubleRoutWidth(RoutNet* net) {
    const double h = RoutNetHalfWidth(net);
    if (h > 0.3048) return false;
    for (ZrGeoShape* s : net->shapes)
        if (IsStroke(s->GetGeoRef())) SetStrokeHalf(s->GetGeoRef(), 2 * h);
    net->halfWidth = 2 * h;
    return true;
}

void RoutingAnalyze::WidenRoutWidth(RoutNet* net, double d) {
    const double h = RoutNetHalfWidth(net);
    for (ZrGeoShape* s : net->shapes)
        if (IsStroke(s->GetGeoRef())) SetStrokeHalf(s->GetGeoRef(), h + d);
    // Has to follow the strokes: SaveNetLoop offsets contours by this value to get back to the
    // tool centre, and a stale one would shift the loops.
    net->halfWidth = h + d;
}

int RoutingAnalyze::AnalyzeCurNet(RoutNet* net, bool final) {
    std::vector<ZrGeoShape*> converted;
    for (ZrGeoShape* s : net->shapes) {
        ZrGeo* g = s->GetGeoRef();
        ZrGeoSurface* surface = g ? g->TransToSurface() : nullptr;
        if (surface) converted.push_back(ZrGeoShape::Create(surface));
    }
    std::vector<ZrGeoShape*> contours;
    // A lone surface is its own contour and moves over, so it is released once, with the contours.
    // Otherwise Contourize fills a separate list and the inputs are released here.
    if (converted.size() == 1) {
        contours = std::move(converted);
    } else {
        Contourize(converted, contours);
        for (ZrGeoShape* c : converted) c->Release();
    }
    // Each return below has to call this. The loops hold their own points, so they do not need the
    // contours afterwards.
    auto release = [&contours]() {
        for (ZrGeoShape* c : contours) c->Release();
    };

    if (contours.size() == 1) {
        SaveNetLoop(net->isOuter, contours.front(), net);
        release();
        return 0;
    }
    // Separate contours are acceptable in an inner net, each saved as a groove of its own, so no
    // widening is asked for.
    if (!net->isOuter) {
        for (ZrGeoShape* c : contours) SaveNetLoop(false, c, net);
        release();
        return 0;
    }
    // The contour with the largest box is taken as the board outline. With no contours it stays
    // null: the first pass then asks for one widening, and the final pass returns 0 without saving
    // a loop.
    ZrGeoShape* main = nullptr;
    double mainArea = 0;
    for (ZrGeoShape* c : contours) {
        const BoundBox b = c->GetBoundBox();
        const double area = b.IsValid() ? b.Width() * b.Height() : 0;
        if (!main || area > mainArea) {
            main = c;
            mainArea = area;
        }
    }
    int result = 0;
    if (main) {
        const BoundBox mb = main->GetBoundBox();
        for (ZrGeoShape* c : contours) {
            if (!mb.Contain(c->GetBoundBox())) {
                result = 2;
                break;
            }
        }
    }
    // Several nested contours may still merge once the strokes are wider, so they are saved only
    // on the final pass.
    if (result == 0 && !final) result = 1;
    if (result == 0)
        for (ZrGeoShape* c : contours) SaveNetLoop(c == main, c, net);
    release();
    return result;
}

void RoutingAnalyze::SaveNetLoop(bool outer, ZrGeoShape* contour, RoutNet* net) {
    ZrGeo* g = contour ? contour->GetGeoRef() : nullptr;
    if (!g || g->GetGeoType() != GEO_SURFACE) return;
    const std::vector<ZrGeoLoop*> loops = LoopsOf(static_cast<ZrGeoSurface*>(g));
    const BoardAttribute a = outer ? OutLine : Groove;
    const double h = RoutNetHalfWidth(net);

    if (loops.size() == 1) {
        RoutLoop* loop = CreateRoutLoop();
        loops[0]->ToBuffer(0.1, loop->points);
        loop->attribute = a;
        net->loops.push_back(loop);
        return;
    }
    if (loops.size() == 2) {
        std::vector<AcGePoint2d> pts;
        loops[0]->ToBuffer(0.1, pts);
        RoutLoop* loop = CreateRoutLoop();
        // On failure no net has taken the loop yet, so it must be released here.
        if (OffsetClosedLoop(pts, loop->points, -h) == -1) {
            ReleaseRoutLoop(loop);
            return;
        }
        loop->attribute = a;
        net->loops.push_back(loop);
        return;
    }
    // An inner net skips the outer edge at index 0 and keeps only the regions the strokes enclose.
    for (size_t i = outer ? 0 : 1; i < loops.size(); ++i) {
        ZrGeoLoop* l = loops[i];
        const BoundBox b = l->GetBoundBox();
        if (b.Width() < 0.8 || b.Height() < 0.8) continue;
        std::vector<AcGePoint2d> pts;
        l->ToBuffer(0.1, pts);
        RoutLoop* loop = CreateRoutLoop();
        if (OffsetClosedLoop(pts, loop->points, i == 0 ? -h : h) == -1) {
            ReleaseRoutLoop(loop);
            continue;
        }
        // The class is judged on the contour's own loop, before the offset. Without a drill layer
        // inner loops are grooves at once, and the edge tests that follow leave them alone.
        if (i == 0)
            loop->attribute = OutLine;
        else
            loop->attribute = drillLayer ? GetLoopAttribute(net, l) : Groove;
        net->loops.push_back(loop);
    }
    // Comes after the loop above because the edge tests measure against the box around the net's
    // loops.
    AnalyzeRegionAttribute(net);
}

void RoutingAnalyze::GetGrooveInsideSurface(RoutLoop* loop, std::vector<RoutLoop*>& out) {
    const BoundBox lb = RoutLoopBox(loop);
    for (RoutNet* net : nets) {
        if (net->isOuter || net->loops.size() != 1) continue;
        if (!lb.Contain(RoutNetBox(net))) continue;
        RoutLoop* first = net->loops.front();
        // The box test alone would accept a groove in a notch of the loop, so its first point must
        // also lie inside the polygon.
        if (!first->points.empty() && !IsPointInPolygon(loop->points, first->points.front())) continue;
        out.push_back(first);
    }
}

void RoutingAnalyze::CreateEntityToDataLayer() {
    if (!dataLayer) return;
    for (RoutNet* net : nets) {
        for (RoutLoop* loop : net->loops) {
            // Such a groove is drawn as lines here and can also appear as a hole in the surface of
            // a loop around it.
            const bool lone = !net->isOuter && net->loops.size() == 1 && loop->attribute == Groove;
            if (loop->attribute == OutLine || lone) {
                const size_t n = loop->points.size();
                for (size_t k = 0; k < n; ++k) {
                    ZrSeg* seg = ZrSeg::Create();
                    seg->SetStartPoint(loop->points[k]);
                    seg->SetEndPoint(loop->points[(k + 1) % n]);
                    seg->SetSymbol(dataSymbol);
                    dataLayer->AppendEntity(seg);
                }
                continue;
            }
            ZrSurface* surface = ZrSurface::Create();
            surface->AppendLoop(RoutLoopToGeoLoop(loop));
            std::vector<RoutLoop*> holes;
            GetGrooveInsideSurface(loop, holes);
            for (RoutLoop* hole : holes) surface->AppendLoop(RoutLoopToGeoLoop(hole));
            surface->SetEntColor(LoopColour(loop->attribute));
            Attribute* table = Attribute::Create();
            // The surface carries a bare pointer, so the loop must stay alive and in place as long
            // as the surface is used.
            table->SetValue("ptr_routLoop", _variant_t::FromPointer(loop));
            surface->SetObjectAttribute(table);
            dataLayer->AppendEntity(surface);
        }
    }
}

void RoutingAnalyze::SaveDataToLayer() {
    RoutDataLayerref* data = RoutDataLayerref::From(dataLayer);
    if (!data) return;
    Attribute* table = data->GetObjectAttribute();
    // An existing table is extended, so the attributes already on the layer survive.
    if (!table) table = Attribute::Create();
    list_head* head = data->GetRoutNetHead();
    // The address of the list head is stored, not a copy of the list, so the nets linked below are
    // reachable through it.
    table->SetValue("ptr_layerref_RoutData", _variant_t::FromPointer(head));
    for (RoutNet* net : nets) {
        RoutNetLoopBox(net);
        // Unlinking first keeps a net from standing in the list twice after a repeated hand-over;
        // adding at the tail keeps the order of nets.
        list_del(&net->links);
        list_add_tail(&net->links, head);
    }
    data->SetObjectAttribute(table);
    data->Update();
}
