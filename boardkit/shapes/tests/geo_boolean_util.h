#pragma once

#include <cmath>
#include <vector>

#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace geo_test {

// Releases every element when the test ends.
template <class T>
struct OwnedList {
    std::vector<T*> v;
    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() {
        for (T* p : v) p->Release();
    }
    std::size_t size() const { return v.size(); }
    T* operator[](std::size_t i) const { return v[i]; }
};

// Outline area minus hole areas with arcs flattened finely.
inline double FineArea(ZrGeoSurface* s) {
    double area = 0;
    std::vector<AcGePoint2d> pts;
    for (ZrGeoLoop* loop = s->GetOutline(); loop; loop = s->GetNextLoop(loop)) {
        loop->ToBuffer(1e-5, pts);
        const double a = std::fabs(PolygonArea(pts));
        area += loop == s->GetOutline() ? a : -a;
    }
    return area;
}

inline double TotalArea(const std::vector<ZrGeoSurface*>& surfaces) {
    double area = 0;
    for (ZrGeoSurface* s : surfaces) area += FineArea(s);
    return area;
}

inline double TotalArea(const std::vector<ZrGeoShape*>& shapes) {
    double area = 0;
    for (ZrGeoShape* s : shapes) area += FineArea(static_cast<ZrGeoSurface*>(s->GetGeoRef()));
    return area;
}

// Every loop's vertices with position, centre, kind and direction, so that a
// test can tell whether an operation changed its input.
inline std::vector<double> Snapshot(ZrGeoSurface* s) {
    std::vector<double> out;
    for (ZrGeoLoop* loop = s->GetOutline(); loop; loop = s->GetNextLoop(loop)) {
        out.push_back(-1e300);
        for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
            out.insert(out.end(), {v->GetPosition().x, v->GetPosition().y, v->GetCenterPoint().x, v->GetCenterPoint().y,
                                   v->IsArc() ? 1.0 : 0.0, v->IsCCW() ? 1.0 : 0.0});
        }
    }
    return out;
}

}  // namespace geo_test
