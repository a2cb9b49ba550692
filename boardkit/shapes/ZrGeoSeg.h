#pragma once

#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrSegData.h"

class ZrGeoArc;
class ZrGeoCircle;
class ZrGeoQuad;
class ZrGeoVertex;

// A straight centre line stroked by a round tool: every point within the half
// width of the segment, with semicircular ends. A plain value: copies carry
// every field, box cache included.
class ZrGeoSeg : public ZrSegData, public ZrGeoCurve {
public:
    ZrGeoSeg() {}
    ZrGeoSeg(const AcGePoint2d& start, const AcGePoint2d& end, double halfWidth = 0.0)
        : ZrSegData(start, end), m_halfWidth(halfWidth) {}

    // A new segment with both ends at the origin and half width 0.
    static ZrGeoSeg* Create();

    void SetHalfWidth(double h) { m_halfWidth = h; }
    double GetHalfWidth() const { return m_halfWidth; }
    // Moves both ends and marks the box dirty.
    void Offset(double dx, double dy);

    GeoType GetGeoType() const override { return GEO_SEG; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    // 0 with the nearest point untouched when the point lies strictly inside
    // the stroke.
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    // Null for half width 0; otherwise one clockwise loop with round caps.
    ZrGeoSurface* TransToSurface() override;
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* surface) override;
    // 2 pi h + 2 L, so a bare segment counts both of its sides.
    double GetGirth() override;

    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    // The rectangle measure that DistanceTo uses: centre line against each
    // edge.
    double DistanceToQuad1(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    // A second rectangle measure through the rectangle's curve distance; not
    // used by DistanceTo.
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

private:
    double m_halfWidth = 0.0;
};
