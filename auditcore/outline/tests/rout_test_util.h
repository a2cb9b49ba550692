#pragma once

#include <utility>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "geometry/AcGePoint2d.h"

namespace rout_test {

// The corners of the rectangle x0..x1 by y0..y1, from (x0, y0) on.
inline std::vector<AcGePoint2d> Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A new loop through the points with the attribute, added to the net.
inline RoutLoop* AddLoop(RoutNet& net, std::vector<AcGePoint2d> pts, BoardAttribute a) {
    RoutLoop* loop = CreateRoutLoop();
    loop->points = std::move(pts);
    loop->attribute = a;
    net.loops.push_back(loop);
    return loop;
}

}  // namespace rout_test
