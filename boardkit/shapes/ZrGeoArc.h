#pragma once

#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrGeo.h"

class ZrGeoSeg;
class ZrGeoCircle;
class ZrGeoQuad;
class ZrGeoVertex;

// A circular centre arc (or full circle) stroked by a round tool: every point
// within the half width of the arc, with semicircular ends. A plain value:
// copies carry every field, box cache included.
class ZrGeoArc : public ZrArcData, public ZrGeoCurve {
public:
    ZrGeoArc() {}
    ZrGeoArc(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool ccw,
             double halfWidth = 0.0, bool circle = false)
        : ZrArcData(start, end, centre, ccw, circle), m_halfWidth(halfWidth) {}

    // A new arc with every point at the origin, counter-clockwise, half width 0.
    static ZrGeoArc* Create();

    void SetWidthHalf(double h) { m_halfWidth = h; }
    double GetWidthHalf() const { return m_halfWidth; }

    GeoType GetGeoType() const override { return GEO_ARC; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    // Null for half width 0. A full circle gives an outer loop and, when the
    // radius exceeds the half width, a hole; any other arc one loop of four
    // arc edges (inner edge, start cap, outer edge, end cap).
    ZrGeoSurface* TransToSurface() override;
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* surface) override;
    // Zero-width arcs count their plain length, which loop girths rely on.
    double GetGirth() override;

    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

private:
    // DistanceToPoint with the radius and the start and end angles given:
    // the box asks it of four points of one arc.
    double DistanceToPoint(AcGePoint2d p, double r, double s, double e, AcGePoint2d& nearest) const;

    double m_halfWidth = 0.0;
};
