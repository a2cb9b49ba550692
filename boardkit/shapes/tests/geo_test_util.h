#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/testsupport/TestMath.h"

namespace geo_test {

using pellora_test::kPi;

inline ::testing::AssertionResult PointNear(const AcGePoint2d& p, double x, double y, double eps = 1e-9) {
    if (std::fabs(p.x - x) <= eps && std::fabs(p.y - y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

inline ::testing::AssertionResult SamePoint(const AcGePoint2d& a, const AcGePoint2d& b, double eps = 1e-9) {
    return PointNear(a, b.x, b.y, eps);
}

// A straight-edged loop through the points.
inline ZrGeoLoop* Polygon(std::initializer_list<AcGePoint2d> points) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : points) loop->AppendVertex(p);
    return loop;
}

// A surface of the given loops, the first one the outline.
inline ZrGeoSurface* Surface(std::initializer_list<ZrGeoLoop*> loops) {
    ZrGeoSurface* s = ZrGeoSurface::Create();
    for (ZrGeoLoop* loop : loops) s->AppendLoop(loop);
    return s;
}

// An axis-aligned square of side 2a about c, with an optional centred
// square hole of side 2b.
inline ZrGeoSurface* SquareRing(AcGePoint2d c, double a, double b = 0) {
    ZrGeoSurface* s = Surface({RectangleToLoop(c, 2 * a, 2 * a, true)});
    if (b > 0) s->AppendLoop(RectangleToLoop(c, 2 * b, 2 * b, false));
    return s;
}

// Deletes through Release when the test ends.
template <class T>
struct Owned {
    T* p;
    explicit Owned(T* q) : p(q) {}
    ~Owned() {
        if (p) p->Release();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// A geometry kind that counts its destructions.
template <class T>
struct Counted : T {
    explicit Counted(int& n) : count(n) {}
    ~Counted() override { ++count; }
    int& count;
};

// Points a sentinel value into out-parameters that must stay untouched.
inline AcGePoint2d Sentinel() {
    return AcGePoint2d(-777, -777);
}

}  // namespace geo_test
