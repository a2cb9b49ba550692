#pragma once

#include <vector>

#include "boardkit/shapes/ZrGeo.h"

class ZrCompositeCurve2d;
class ZrCurve2d;
class ZrGeoSeg;
class ZrGeoArc;
class ZrGeoCircle;
class ZrGeoVertex;

// A filled quadrilateral given by four corners in ring order (either
// direction), possibly rotated: the shape of rectangular pads and of lines
// drawn with a square tool. Corner i joins corner (i + 1) modulo 4. A plain
// value: copies carry the corner array.
//
// The creator appends exactly four corners; every operation reads the first
// four. A quad with fewer corners covers nothing: it has the empty box, no
// point and no surface, and every distance to it is +infinity.
class ZrGeoQuad : public ZrGeoBoxed {
public:
    static ZrGeoQuad* Create();

    GeoType GetGeoType() const override { return GEO_QUAD; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    // One loop of four straight vertices at the corners, in corner order.
    ZrGeoSurface* TransToSurface() override;
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* surface) override;
    double GetGirth() override;

    // Appends the four edges as new line segments; the curve takes them over.
    void TransToCompositeCurve(ZrCompositeCurve2d& curve);
    // Distance from the outline (not the area) to the curve; writes the point
    // on the rectangle, then the point on the curve.
    double DistanceToCrv2d(ZrCurve2d* curve, AcGePoint2d& onQuad, AcGePoint2d& onCurve);

    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

    // The point lies inside the corner polygon.
    bool IsPointInside(const AcGePoint2d& p) const;
    bool IsComplete() const { return m_points.size() >= 4; }

    // The corners, filled by the creator.
    std::vector<AcGePoint2d> m_points;
};
