#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrCurve2d.h"

// A curve given by a list of points. It holds the points only: the curve
// operations stay abstract, so only a derived class can be instantiated.
class ZrPolyline2d : public ZrCurve2d {
public:
    ZrPolyline2d() {}
    explicit ZrPolyline2d(const std::vector<AcGePoint2d>& points) : m_points(points) {}
    // Starts with no points: nothing flattens a curve into a polyline.
    ZrPolyline2d(const ZrCurve2d&, double) {}
    // The copy starts with an empty, dirty box cache.
    ZrPolyline2d(const ZrPolyline2d& other) : ZrCurve2d(), m_points(other.m_points) {}
    // Copies the cached box and its dirty mark too.
    ZrPolyline2d& operator=(const ZrPolyline2d& other) = default;
    ~ZrPolyline2d() override {}

    // The polyline kind. Deliberately not the const curve operation, which
    // stays for the derived class to implement.
    ZrCurveType GetCrvType() { return kCrvPolyline; }

protected:
    std::vector<AcGePoint2d> m_points;
};
