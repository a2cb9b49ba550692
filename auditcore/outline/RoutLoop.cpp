/*
 * Builds and frees loops and nets, and works out their boxes and stroke width on demand. Most
 * results stay in the loop or net once computed, so a later change to points or shapes is not seen
 * while a cached value stands. RoutNetBox and RoutNetLoopBox share one field: after the latter has
 * stored a valid box, the former returns the loops' box, not the shapes'.
 */
#include "auditcore/outline/RoutLoop.h"

#include <cmath>
#include <map>

#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"

RoutLoop* CreateRoutLoop() {
    return new RoutLoop();
}

void ReleaseRoutLoop(RoutLoop* loop) {
    delete loop;
}

RoutNet::RoutNet() {
    list_init(&links);
}

RoutNet::~RoutNet() {
    for (RoutLoop* loop : loops) ReleaseRoutLoop(loop);
    if (ownsShapes)
        for (ZrGeoShape* s : shapes) s->Release();
}

RoutNet* RoutNet::FromLink(list_head* link) {
    // The link is the first member and the class has no virtual functions,
    // so the link sits at the start of the net.
    return reinterpret_cast<RoutNet*>(link);
}

BoundBox RoutLoopBox(RoutLoop* loop) {
    if (!loop->box.IsValid()) loop->box = PointsBox(loop->points);
    return loop->box;
}

BoundBox RoutNetShapeBox(RoutNet* net) {
    if (!net->shapeBox.IsValid()) {
        BoundBox b;
        for (ZrGeoShape* s : net->shapes) b.Combine(s->GetBoundBox());
        net->shapeBox = b;
    }
    return net->shapeBox;
}

BoundBox RoutNetBox(RoutNet* net) {
    if (!net->box.IsValid()) {
        BoundBox b;
        for (ZrGeoShape* s : net->shapes) b.Combine(s->GetBoundBox());
        net->box = b;
    }
    return net->box;
}

BoundBox RoutNetLoopBox(RoutNet* net) {
    BoundBox b;
    for (RoutLoop* loop : net->loops) b.Combine(RoutLoopBox(loop));
    net->box = b;
    return b;
}

namespace {

// Half width of a line or arc stroke; false for any other geometry.
bool StrokeHalfWidth(ZrGeoShape* s, double& h) {
    ZrGeo* g = s->GetGeoRef();
    if (!g) return false;
    if (g->GetGeoType() == GEO_SEG) {
        h = static_cast<ZrGeoSeg*>(g)->GetHalfWidth();
        return true;
    }
    if (g->GetGeoType() == GEO_ARC) {
        h = static_cast<ZrGeoArc*>(g)->GetWidthHalf();
        return true;
    }
    return false;
}

void SetStrokeHalfWidth(ZrGeoShape* s, double h) {
    ZrGeo* g = s->GetGeoRef();
    if (g->GetGeoType() == GEO_SEG)
        static_cast<ZrGeoSeg*>(g)->SetHalfWidth(h);
    else if (g->GetGeoType() == GEO_ARC)
        static_cast<ZrGeoArc*>(g)->SetWidthHalf(h);
    g->SetDirty(true);
}

}  // namespace

double RoutNetHalfWidth(RoutNet* net) {
    if (net->halfWidth > 0) return net->halfWidth;
    constexpr double kFallback = 0.0762;
    constexpr double kThin = 0.0127;
    std::map<long long, int> counts;
    for (ZrGeoShape* s : net->shapes) {
        double h;
        // Rounding to whole buckets lets widths that differ only by floating-point noise count as
        // one: 0.0762 / 25.4 * 1000000 lands in bucket 3000.
        if (StrokeHalfWidth(s, h)) ++counts[std::llround(h / 25.4 * 1000000.0)];
    }
    double result = kFallback;
    bool raise = false;
    if (counts.size() == 1) {
        const long long v = counts.begin()->first;
        // With thin strokes alone the result stays at the fallback, and the pass below lifts them
        // to it.
        if (v < 500)
            raise = true;
        else
            result = v * 25.4 / 1000000.0;
    } else if (!counts.empty()) {
        int bestCount = 0;
        for (const auto& [v, n] : counts) {
            if (v < 500) {
                // The map runs from narrow to wide and only a strictly higher count takes over:
                // with 3000 and 5000 counted four times each, 3000 stays.
                raise = true;
            } else if (n > bestCount) {
                bestCount = n;
                result = v * 25.4 / 1000000.0;
            }
        }
    }
    if (raise) {
        // The strokes are changed in place, so a net that does not own its shapes passes the new
        // width on to whoever else uses them.
        for (ZrGeoShape* s : net->shapes) {
            double h;
            if (StrokeHalfWidth(s, h) && h < kThin) SetStrokeHalfWidth(s, result);
        }
    }
    net->halfWidth = result;
    return result;
}

ZrGeoLoop* RoutLoopToGeoLoop(RoutLoop* loop) {
    ZrGeoLoop* g = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : loop->points) g->AppendVertex(p);
    return g;
}
