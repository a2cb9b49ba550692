/*
 * Describes a disc by centre and radius and measures its clearance to the other shape kinds.
 * DistanceTo looks at the other object's kind and hands over to one of the pair members, which
 * take the radius off a distance measured from the centre. Pairs with segments and arcs are
 * computed by the other shape, with the two points exchanged.
 */
#pragma once

#include "boardkit/shapes/ZrGeo.h"

class ZrGeoSeg;
class ZrGeoArc;
class ZrGeoQuad;
class ZrGeoVertex;

// A filled disc: every point at most the radius from the centre; the shape
// of round pads and drill holes. A plain value.
class ZrGeoCircle : public ZrGeoBoxed {
public:
    ZrGeoCircle() {}
    ZrGeoCircle(const AcGePoint2d& centre, double radius) : m_center(centre), m_radius(radius) {}

    static ZrGeoCircle* Create();

    void SetCenterPoint(AcGePoint2d centre) { m_center = centre; }
    AcGePoint2d GetCenterPoint() const { return m_center; }
    void SetRadius(double radius) { m_radius = radius; }
    double GetRadius() const { return m_radius; }

    GeoType GetGeoType() const override { return GEO_CIRCLE; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    ZrGeoSurface* TransToSurface() override;
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* surface) override;
    double GetGirth() override;

    // In these pairs p1 belongs to this circle and p2 to the other shape; overlap gives 0.
    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

private:
    AcGePoint2d m_center;
    // At zero the disc shrinks to its centre. Distances subtract the value as given, so it has to
    // be non-negative.
    double m_radius = 0.0;
};
