#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

// BoardKit's axis-aligned box, in which entities, symbols, shapes, loops,
// layers, index cells and view windows state their extent. A plain value.
// Every comparison is exact: touching boxes overlap and points on an edge are
// inside.
//
// Storage order: min x, max x, max y, min y. The four-number constructor takes
// (min x, max x, min y, max y). The default box is empty (+HUGE, -HUGE, -HUGE,
// +HUGE), so combining anything into it yields that thing's box.
class BoundBox {
public:
    BoundBox();
    BoundBox(double minX, double maxX, double minY, double maxY) : minx(minX), maxx(maxX), maxy(maxY), miny(minY) {}

    bool IsValid() const { return minx <= maxx && miny <= maxy; }
    double Width() const { return maxx - minx; }
    double Height() const { return maxy - miny; }
    double Area() const { return (maxy - miny) * (maxx - minx); }
    AcGePoint2d Center() const { return AcGePoint2d((minx + maxx) / 2, (miny + maxy) / 2); }

    void Combine(double x, double y);
    void Combine(const BoundBox& b);
    // Moves every edge outwards by d; a negative d shrinks the box.
    void Extend(double d);
    void Offset(double dx, double dy);

    // True when the boxes overlap or touch.
    bool IsOverLap(const BoundBox& b) const;
    // The common part of overlapping or touching boxes; the out box is left
    // untouched when they are apart.
    bool Intersect(const BoundBox& b, BoundBox& out) const;
    // Shared edges allowed.
    bool Contain(const BoundBox& b) const;
    bool Contain(AcGePoint2d p) const;
    // Clearance: 0 when touching or overlapping, the axis gap when the
    // projections overlap on the other axis, else the corner-to-corner gap.
    double Distance(const BoundBox& b) const;
    // True when every edge differs from the other box's by strictly less than
    // the tolerance.
    bool isEqual(BoundBox b, double tol) const;
    // Quadrant i: bit 0 selects the right half, bit 1 the upper half
    // (0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right).
    BoundBox GetSubBox(int i) const;

    // Storage order: min x, max x, max y, min y.
    double minx;
    double maxx;
    double maxy;
    double miny;
};

// The box of the points; the empty box without any.
BoundBox PointsBox(const std::vector<AcGePoint2d>& points);
