// Conversions of rectangles and loops into Engine composite curves, and the
// surface-to-surface clearance that measures one outline as such a curve.
#include <cmath>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrCompositeCurve2d.h"

// An incomplete rectangle leaves the curve as it was passed in. The index wraps, so the fourth
// edge runs from corner 3 back to corner 0 and closes the outline.
void ZrGeoQuad::TransToCompositeCurve(ZrCompositeCurve2d& curve) {
    if (!IsComplete()) return;
    for (int i = 0; i < 4; ++i) curve.append(new AcGeLineSeg2d(m_points[i], m_points[(i + 1) % 4]));
}

void ZrGeoLoop::TransToCompositeCurve(ZrCompositeCurve2d& curve) {
    for (ZrGeoVertex* v = GetFirstVertex(); v; v = GetNextVertex(v)) {
        ZrGeoCurve* edge = v->TransToCurve();
        // A vertex may have no edge of its own; it adds nothing and the walk goes on.
        if (edge == nullptr) continue;
        if (edge->GetGeoType() == GEO_ARC) {
            curve.append(new AcGeCircArc2d(static_cast<ZrGeoArc*>(edge)->TransToAcGeArc2d()));
        } else {
            // Only the end points are carried over, so a width on the edge does not enter the
            // curve.
            const ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(edge);
            curve.append(new AcGeLineSeg2d(seg->GetStartPoint(), seg->GetEndPoint()));
        }
    }
}

// Expects the inner surface's box to lie within the outer's. One point of the inner surface lying
// in the outer's material settles the answer as 0, and the out points are then not written.
double ZrGeoSurface::InnerToOuter(ZrGeoSurface* inner, ZrGeoSurface* outer, AcGePoint2d& onInner,
                                  AcGePoint2d& onOuter) {
    AcGePoint2d any;
    if (inner->GetAnyPoint(any) && outer->IsPointIn(any)) return 0.0;
    const BoundBox innerBox = inner->GetBoundBox();
    ZrCompositeCurve2d outline;
    inner->GetOutline()->TransToCompositeCurve(outline);
    bool found = false;
    double best = 0.0;
    AcGePoint2d pi, po;
    for (ZrGeoLoop* loop = outer->GetOutline(); loop; loop = outer->GetNextLoop(loop)) {
        const BoundBox loopBox = loop->GetBoundBox();
        if (!loopBox.IsOverLap(innerBox)) continue;
        const double d = loop->DistanceToCrv2d(&outline, po, pi);
        // The nearest enclosing loop wins: with the outline 5 mm away and a surrounding hole's
        // edge 0.2 mm away, the result is 0.2.
        if (loopBox.Contain(innerBox)) {
            // An enclosing loop: the outline, or a hole holding the inner one.
            if (!found || d < best) {
                found = true;
                best = d;
                onInner = pi;
                onOuter = po;
            }
        } else if (d < 1e-8) {
            // A loop crossing the inner box counts only when it touches.
            onInner = pi;
            onOuter = po;
            return 0.0;
        }
    }
    return best;
}

// The boxes choose the method. When one contains the other, the smaller surface may sit in a hole,
// so InnerToOuter looks at the holes too; the second call exchanges the points to keep p1 on this
// surface.
double ZrGeoSurface::DistanceToSurface(ZrGeoSurface* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    // A surface without loops has nothing to measure.
    if (GetOutline() == nullptr || other->GetOutline() == nullptr) return HUGE_VAL;
    const BoundBox a = GetBoundBox();
    const BoundBox b = other->GetBoundBox();
    if (a.IsOverLap(b)) {
        if (b.Contain(a)) return InnerToOuter(this, other, p1, p2);
        if (a.Contain(b)) return InnerToOuter(other, this, p2, p1);
    }
    // A surface whose box is not inside the other's cannot lie within one of its holes, so
    // comparing the two outlines is enough. The loop asked writes its own point first, hence p2
    // before p1.
    ZrCompositeCurve2d outline;
    GetOutline()->TransToCompositeCurve(outline);
    return other->GetOutline()->DistanceToCrv2d(&outline, p2, p1);
}
