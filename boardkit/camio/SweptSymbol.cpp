/*
 * Builds the area a symbol covers along a path by collecting overlapping pieces and uniting them.
 * Copies of the symbol stand at the path points, and between two points each outline edge
 * contributes one parallelogram; Contourize merges them into the shapes handed to the caller.
 * DrawPath turns a line or arc entity into the kind of point list that SweepSymbolAlong takes.
 */
#include "boardkit/camio/SweptSymbol.h"

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

// The symbol's surfaces placed at the point (unturned); the caller releases
// the shapes.
std::vector<ZrGeoShape*> PlacedShapes(ZrSymbol* symbol, const AcGePoint2d& at) {
    ZrFlash* pad = ZrFlash::Create();
    pad->SetSymbol(symbol);
    pad->SetPosition(at);
    std::vector<ZrGeoShape*> shapes;
    pad->TransToGeoShapes(shapes);
    // The flash serves only to turn the symbol into shapes, so it goes once they are collected.
    pad->Release();
    return shapes;
}

// A surface shape of the four corners, made counter-clockwise; null when it
// has no area.
ZrGeoShape* Quad(AcGePoint2d a, AcGePoint2d b, AcGePoint2d c, AcGePoint2d d) {
    std::vector<AcGePoint2d> points = {a, b, c, d};
    double twice = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const AcGePoint2d& p = points[i];
        const AcGePoint2d& q = points[(i + 1) % 4];
        // Shoelace sum, twice the signed area: the unit square taken counter-clockwise gives 2,
        // taken clockwise -2. The sign decides below whether the points are reversed.
        twice += p.x * q.y - q.x * p.y;
    }
    // An edge parallel to the step sweeps no area, so its four corners lie on one line; such a
    // band is dropped here and the caller skips the null.
    if (std::fabs(twice) < 1e-12) return nullptr;
    if (twice < 0) std::reverse(points.begin(), points.end());
    ZrGeoLoop* loop = PointListToLoop(points);
    if (!loop) return nullptr;
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    return ZrGeoShape::Create(surface);
}

// Every loop of the symbol's positive surfaces about the origin, as closed
// point lists.
std::vector<std::vector<AcGePoint2d>> SymbolLoops(ZrSymbol* symbol, double tolerance) {
    std::vector<std::vector<AcGePoint2d>> loops;
    for (ZrGeoShape* shape : PlacedShapes(symbol, AcGePoint2d(0, 0))) {
        ZrGeo* geo = shape->GetGeoRef();
        // Only a converted surface is released separately. One that was a surface already belongs
        // to its shape, so its loops must be read before the shape is released.
        ZrGeoSurface* made = geo && geo->GetGeoType() != GEO_SURFACE ? geo->TransToSurface() : nullptr;
        ZrGeoSurface* surface = made ? made : (geo ? static_cast<ZrGeoSurface*>(geo) : nullptr);
        if (surface && shape->IsPositive())
            for (ZrGeoLoop* l = surface->GetOutline(); l; l = surface->GetNextLoop(l)) {
                std::vector<AcGePoint2d> points;
                l->ToBuffer(tolerance, points);
                if (points.size() >= 2) loops.push_back(std::move(points));
            }
        if (made) made->Release();
        shape->Release();
    }
    return loops;
}

}  // namespace

void SweepSymbolAlong(ZrSymbol* symbol, const std::vector<AcGePoint2d>& path, double tolerance,
                      std::vector<ZrGeoShape*>& out) {
    if (!symbol || path.empty()) return;
    std::vector<ZrGeoShape*> parts;
    for (const AcGePoint2d& p : path)
        for (ZrGeoShape* s : PlacedShapes(symbol, p)) {
            if (s->IsPositive())
                parts.push_back(s);
            else
                s->Release();
        }
    // Flattened once about the origin; adding a path point to a loop point then gives its place at
    // that step.
    const std::vector<std::vector<AcGePoint2d>> loops = SymbolLoops(symbol, tolerance);
    for (std::size_t k = 1; k < path.size(); ++k) {
        const AcGeVector2d a(path[k - 1].x, path[k - 1].y), b(path[k].x, path[k].y);
        for (const std::vector<AcGePoint2d>& loop : loops)
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const AcGePoint2d& p = loop[i];
                // The modulo closes the loop, pairing the last point with the first.
                const AcGePoint2d& q = loop[(i + 1) % loop.size()];
                if (ZrGeoShape* band = Quad(p + a, q + a, q + b, p + b)) parts.push_back(band);
            }
    }
    // A path of one point makes no bands but still yields the symbol itself there.
    if (parts.empty()) return;
    Contourize(parts, out);
    for (ZrGeoShape* s : parts) s->Release();
}

std::vector<AcGePoint2d> DrawPath(ZrEntity* entity, double tolerance) {
    std::vector<AcGePoint2d> path;
    if (!entity) return path;
    if (entity->GetEntityType() == ENTITY_SEG) {
        auto* seg = static_cast<ZrSeg*>(entity);
        path = {seg->GetStartPoint(), seg->GetEndPoint()};
    } else if (entity->GetEntityType() == ENTITY_ARC) {
        const ZrArcData* arc = static_cast<ZrArc*>(entity);
        const AcGePoint2d s = arc->GetStartPoint(), e = arc->GetEndPoint(), c = arc->GetCenterPoint();
        const double r = s.distanceTo(c);
        const double a0 = std::atan2(s.y - c.y, s.x - c.x);
        // The raw difference can have the wrong sign or turn. From 170 to -170 degrees it is -340,
        // which becomes +20 counter-clockwise and stays -340 clockwise. Equal angles become a full
        // turn.
        double sweep = std::atan2(e.y - c.y, e.x - c.x) - a0;
        if (arc->IsCCW()) {
            while (sweep <= 0) sweep += ZrMath::kTwoPi;
        } else {
            while (sweep >= 0) sweep -= ZrMath::kTwoPi;
        }
        // Without this an arc whose ends coincide, but which is not marked as a circle, would
        // sweep a full turn.
        if (!arc->IsCircle() && s.distanceTo(e) < 1e-9) sweep = 0;
        // Chords whose sagitta stays within the tolerance.
        const double step = r > tolerance ? 2 * std::acos(1 - tolerance / r) : ZrMath::kPi / 2;
        // With r = 1 and tolerance 0.01 the step is about 0.283 rad, so a full circle takes 23
        // chords. The floor of 1e-3 caps a full turn at 6284 chords, and at least one chord keeps
        // the division by n valid when the sweep is 0.
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3))));
        for (int i = 0; i <= n; ++i) {
            const double t = a0 + sweep * i / n;
            // The radius is that of the start point, so the last point lies on that circle even
            // where the stored end point is slightly off it.
            path.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
        }
    }
    return path;
}
