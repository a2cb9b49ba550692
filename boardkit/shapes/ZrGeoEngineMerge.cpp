// Contourize1: the drawing-order merge on the geometry engine's arc-keeping
// boolean operations.

#include <vector>

#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrClipper.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"

namespace {

// Arc vertices of a smaller radius carry no curve.
constexpr double kMinArcRadius = 2.54e-4;
// Shorter result arcs come back as straight vertices.
constexpr double kMinArcLength = 0.00254;

// One composite curve for the loop, or null when it gives no curve. Each
// vertex stands for the edge arriving at it, so the walk starts at the
// position the first edge leaves from.
ZrCompositeCurve2d* LoopToCurve(ZrGeoLoop* loop) {
    ZrGeoVertex* first = loop->GetFirstVertex();
    if (!first) return nullptr;
    const AcGePoint2d start = first->IsArc() ? loop->GetLastVertex()->GetPosition() : first->GetPosition();
    AcGePoint2d cursor = start;
    ZrCompositeCurve2d* curve = new ZrCompositeCurve2d();
    for (ZrGeoVertex* v = first; v; v = loop->GetNextVertex(v)) {
        const AcGePoint2d p = v->GetPosition();
        if (v->IsArc()) {
            const AcGePoint2d c = v->GetCenterPoint();
            const double radius = c.distanceTo(p);
            if (radius < kMinArcRadius) continue;
            if (p == cursor)
                curve->append(new AcGeCircArc2d(c, radius));
            else
                curve->append(new AcGeCircArc2d(cursor, c, p, v->IsCCW()));
        } else if (!(p == cursor)) {
            curve->append(new AcGeLineSeg2d(cursor, p));
        }
        cursor = p;
    }
    if (curve->GetCurveCnt() == 0) {
        delete curve;
        return nullptr;
    }
    if (!(cursor == start)) curve->append(new AcGeLineSeg2d(cursor, start));
    return curve;
}

// The engine shape of a surface: one composite curve per loop, outline
// first, empty loops left out. Null when the outline gives no curve: its
// holes alone would otherwise stand in for it.
ZrShape* SurfaceToEngineShape(ZrGeoSurface* surface) {
    ZrGeoLoop* outline = surface->GetOutline();
    ZrCompositeCurve2d* outer = outline ? LoopToCurve(outline) : nullptr;
    if (!outer) return nullptr;
    ZrShape* shape = new ZrShape();
    shape->AppendCompCurve(outer);
    for (ZrGeoLoop* loop = surface->GetNextLoop(outline); loop; loop = surface->GetNextLoop(loop))
        if (ZrCompositeCurve2d* hole = LoopToCurve(loop)) shape->AppendCompCurve(hole);
    return shape;
}

// The shapes that take part and the operation joining each one after the
// first to the running result: union for a positive, difference for a
// negative one. Until a positive shape is kept, shapes are skipped.
void ShapesToEngineShapes(const std::vector<ZrGeoShape*>& in, std::vector<ZrShape*>& shapes,
                          std::vector<ZrClipType>& ops) {
    for (ZrGeoShape* shape : in) {
        if (shapes.empty() && !shape->IsPositive()) continue;
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || geo->GetGeoType() != GEO_SURFACE) continue;
        ZrShape* converted = SurfaceToEngineShape(static_cast<ZrGeoSurface*>(geo));
        if (!converted) continue;
        if (!shapes.empty()) ops.push_back(shape->IsPositive() ? kClipUnion : kClipDifference);
        shapes.push_back(converted);
    }
}

ZrGeoLoop* CurveToLoop(const ZrCompositeCurve2d& curve) {
    std::vector<ZrCurve2d*> members;
    curve.GetCurveList(members);
    if (members.empty()) return nullptr;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    const AcGePoint2d start = members.front()->startPoint();
    const ZrCurveType firstType = members.front()->GetCrvType();
    if (firstType == kCrvLineSeg || firstType == kCrvCircArc) loop->AppendVertex(start);
    AcGePoint2d last = start;
    for (ZrCurve2d* member : members) {
        if (member->GetCrvType() == kCrvCircArc) {
            const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(member);
            last = arc->endPoint();
            if (arc->GetArcLength() >= kMinArcLength)
                loop->AppendArcVertex(last, arc->center(), !arc->isClockWise());
            else
                loop->AppendVertex(last);
        } else if (member->GetCrvType() == kCrvLineSeg) {
            last = member->endPoint();
            loop->AppendVertex(last);
        }
    }
    if (!(start == last)) loop->AppendVertex(start);
    return loop;
}

void EngineShapesToSurfaces(const std::vector<ZrShape*>& shapes, std::vector<ZrGeoShape*>& out) {
    for (ZrShape* shape : shapes) {
        std::vector<ZrCompositeCurve2d*> curves;
        shape->GetCompCurveList(curves);
        ZrGeoSurface* surface = ZrGeoSurface::Create();
        for (ZrCompositeCurve2d* curve : curves)
            if (ZrGeoLoop* loop = CurveToLoop(*curve)) surface->AppendLoop(loop);
        out.push_back(ZrGeoShape::Create(surface));
    }
}

void ReleaseEngineShapes(std::vector<ZrShape*>& shapes) {
    for (ZrShape* shape : shapes) delete shape;
    shapes.clear();
}

}  // namespace

void Contourize1(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out) {
    std::vector<ZrShape*> shapes;
    std::vector<ZrClipType> ops;
    ShapesToEngineShapes(in, shapes, ops);
    if (shapes.empty()) return;
    if (ops.empty()) {
        EngineShapesToSurfaces(shapes, out);
    } else {
        ZrClipper clipper;
        clipper.SetShapeList(shapes);
        std::vector<ZrShape*> merged;
        clipper.Execute(ops, merged);
        EngineShapesToSurfaces(merged, out);
        ReleaseEngineShapes(merged);
    }
    ReleaseEngineShapes(shapes);
}
