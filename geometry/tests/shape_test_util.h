#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"

namespace shape_test {

// A closed loop of segments through the given corners, in order.
inline ZrCompositeCurve2d* Polygon(std::initializer_list<AcGePoint2d> corners) {
    std::vector<AcGePoint2d> p(corners);
    auto* loop = new ZrCompositeCurve2d();
    for (size_t i = 0; i < p.size(); ++i) loop->append(new AcGeLineSeg2d(p[i], p[(i + 1) % p.size()]));
    return loop;
}

// Axis-parallel rectangle, counter-clockwise from its lower left corner.
inline ZrCompositeCurve2d* Rect(double x0, double y0, double x1, double y1) {
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A loop holding one full circle.
inline ZrCompositeCurve2d* Circle(double cx, double cy, double r) {
    auto* loop = new ZrCompositeCurve2d();
    loop->append(new AcGeCircArc2d(AcGePoint2d(cx, cy), r));
    return loop;
}

inline ZrShape* Shape(std::initializer_list<ZrCompositeCurve2d*> loops) {
    auto* s = new ZrShape();
    s->SetCurveList(std::vector<ZrCompositeCurve2d*>(loops));
    return s;
}

// Members of a loop by kind, in order: 'L' segment, 'A' arc, 'C' full circle.
inline std::string Kinds(const ZrCompositeCurve2d& loop) {
    std::vector<ZrCurve2d*> curves;
    loop.GetCurveList(curves);
    std::string s;
    for (const ZrCurve2d* c : curves) {
        if (c->GetCrvType() == kCrvLineSeg)
            s += 'L';
        else if (c->GetCrvType() == kCrvCircArc)
            s += static_cast<const AcGeCircArc2d*>(c)->IsCircle() ? 'C' : 'A';
        else
            s += '?';
    }
    return s;
}

}  // namespace shape_test
