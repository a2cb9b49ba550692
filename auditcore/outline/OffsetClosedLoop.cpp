#include "auditcore/outline/OffsetClosedLoop.h"

#include <algorithm>

#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoBoolean.h"

namespace {

double PointsBoxArea(const std::vector<AcGePoint2d>& pts) {
    if (pts.empty()) return 0.0;
    double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (const AcGePoint2d& p : pts) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    return (maxx - minx) * (maxy - miny);
}

}  // namespace

int OffsetClosedLoop(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out, double d) {
    std::vector<std::vector<AcGePoint2d>> polys;
    ClosedPolygonOffset(in, d, kJoinSquare, polys);
    if (polys.empty()) return -1;
    if (polys.size() == 1) {
        out = polys.front();
        return 0;
    }
    // A later piece must beat the best area so far, which starts at 0: the
    // first piece wins ties and stands when every box is degenerate.
    size_t best = 0;
    double bestArea = 0.0;
    for (size_t i = 0; i < polys.size(); ++i) {
        const double a = PointsBoxArea(polys[i]);
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    std::vector<AcGePoint2d> thinned;
    loopOptimize1(polys[best], thinned, 0.01);
    out.swap(thinned);
    return 1;
}
