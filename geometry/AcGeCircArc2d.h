#pragma once

#include <bitset>
#include <vector>

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrCurve2d.h"

class AcGeMatrix2d;

// A circular arc or a full circle. Angles are radians counter-clockwise from
// +x; the arc runs from the start angle to the end angle in its direction.
// Equal angles sweep a whole turn. For a full circle the angles and the
// direction play no part in which points belong to it; they still steer the
// direction in which it is sampled.
//
// A point or angle is "on the arc" when the arc is a full circle or when its
// angle about the centre lies in the arc's range widened by EqualVector
// radians at both ends (ZrMath::IsAngleBetween).
class AcGeCircArc2d : public ZrCurve2d {
public:
    AcGeCircArc2d() {}
    // A full circle: both angles 0, the counter-clockwise flag clear.
    AcGeCircArc2d(const AcGePoint2d& centre, double radius);
    // Angles are brought into [0, 2 pi] (ZrMath::CorrectAngle).
    AcGeCircArc2d(const AcGePoint2d& centre, double radius, double startAng, double endAng, bool ccw);
    // From p1 through p2 to p3. Collinear points give non-finite values:
    // test IsCirArc first.
    AcGeCircArc2d(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3);
    // About the centre from the start point to the end point's angle; the
    // radius is the start point's distance from the centre.
    AcGeCircArc2d(const AcGePoint2d& startPt, const AcGePoint2d& centre, const AcGePoint2d& endPt, bool ccw);
    // The copy starts with an empty, dirty box cache.
    AcGeCircArc2d(const AcGeCircArc2d& other);
    // Copies the cached box and its dirty mark too.
    AcGeCircArc2d& operator=(const AcGeCircArc2d& other) = default;

    AcGeCircArc2d& set(const AcGePoint2d& centre, double radius);
    AcGeCircArc2d& set(const AcGePoint2d& centre, double radius, double startAng, double endAng, bool ccw);
    AcGeCircArc2d& set(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3);
    AcGeCircArc2d& set(const AcGePoint2d& startPt, const AcGePoint2d& centre, const AcGePoint2d& endPt, bool ccw);

    AcGeCircArc2d& setCenter(const AcGePoint2d& centre);
    AcGeCircArc2d& setRadius(double radius);
    // Stores both angles unchanged.
    AcGeCircArc2d& setAngles(double startAng, double endAng);
    void SetIsCircle(bool isCircle) { m_isCircle = isCircle; }
    void SetIsCCW(bool ccw) { m_ccw = ccw; }

    AcGePoint2d center() const { return m_center; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    bool isClockWise() const { return !m_ccw; }
    bool IsCircle() const { return m_isCircle; }

    // Swept angle in the arc's direction, in (0, 2 pi]; 2 pi for a full circle.
    double GetArcSweepangle() const;
    double GetArcLength() const { return m_radius * GetArcSweepangle(); }
    bool IsAngleBetween(double angle, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    bool IsPointOnSeg(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    // The three points are not collinear and can carry an arc.
    static bool IsCirArc(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3,
                         const ZrTolerance& tol = ZrGeoLib::g_tol);

    // Reflects the arc in place across the line through the segment's ends.
    AcGeCircArc2d& mirror(const AcGeLineSeg2d& line);
    // This arc mapped through the matrix; this arc stays.
    AcGeCircArc2d Transform(const AcGeMatrix2d& m) const;

    // Crossings with a segment: count 0, 1 or 2 and the points. Points within
    // the global EqualPoint of an end point are reported as that end point.
    bool intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                       const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    // Crossings with an arc: count 1 or 2 with points, 3 when the arcs share a
    // stretch of one circle.
    bool intersectWith(const AcGeCircArc2d& arc, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                       const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    // As above with the end-point report for arcs on one circle: count 1 (one
    // touching end point), 3 (a shared stretch between p1 and p2) or 4 (two
    // separate shared stretches). Bits 0-3 name p1 (other start, other end,
    // this start, this end), bits 4-6 p2 (other end, this start, this end).
    bool intersectWith(const AcGeCircArc2d& arc, int& count, std::bitset<7>& which, AcGePoint2d& p1, AcGePoint2d& p2,
                       const ZrTolerance& tol = ZrGeoLib::g_tol) const;

    // Sampling into a vector with a given point count, at equal angle steps in
    // the arc's direction (full circles too); a count below 1 empties it.
    void getSamplePoints(std::vector<AcGePoint2d>& pts, const int& count) const;
    void GetSamplePointXY(ZrSampleXY& sink, const int& count) const;
    // As GetSamplePointXY(sink, count) with the table sine and cosine.
    void GetFastSamplePointXY(ZrSampleXY& sink, const int& count) const;

    // ZrCurve2d
    ZrCurveType GetCrvType() const override { return kCrvCircArc; }
    double distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onOther,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                         const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onOther,
                         const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    ZrBoundBox2d GetBoundBox() const override;
    ZrCurve2d* Clone() const override;
    AcGePoint2d GetAnyPoint() const override { return midPoint(); }
    AcGePoint2d startPoint() const override { return PointAt(m_startAng); }
    AcGePoint2d endPoint() const override { return PointAt(m_endAng); }
    AcGePoint2d midPoint() const override;
    // Swaps the angles and the direction; a full circle stays as it is.
    void Flip() override;
    void getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const override;
    void GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const override;
    void GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const override;

    ~AcGeCircArc2d() override {}

private:
    // Full circles: one octant by trigonometry, the rest by reflection.
    void GetCircleSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const;

    AcGePoint2d PointAt(double a) const;
    // The angle of p about the centre is on the arc.
    bool OnArc(const AcGePoint2d& p, const ZrTolerance& tol) const;
    // The crossings of the two circles that lie on both arcs (on-arc tests
    // with tol), in the order Q1, Q2, into p1 and p2; returns their number.
    // Circles that do not cross give no point.
    int CrossingsOnBoth(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& p1, AcGePoint2d& p2) const;
    // Where tangent circles touch: on the larger circle, towards the smaller
    // circle's centre (outer and inner tangency alike).
    AcGePoint2d TouchPoint(const AcGeCircArc2d& arc) const;
    // Arcs on one circle: 3 when either is a full circle or both cover the
    // same stretch, 2 (p1, p2 = this start and end) when their ends coincide
    // pairwise and they meet at both ends only, otherwise -1.
    int SameCircleEnds(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& p1, AcGePoint2d& p2) const;
    // The nearest pair of the two arcs where it lies off their end points:
    // on the line of centres, on a shared stretch of one circle or at a
    // crossing. Returns the distance, or -1 when the end-point rule decides.
    double InteriorPair(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& onThis,
                        AcGePoint2d& onOther) const;
    // The smallest distance between an end point of one arc and the other arc.
    double EndPointDistance(const AcGeCircArc2d& arc) const;
    // The nearest pair among the end points of each arc and the other arc.
    AcGePoint2d EndPointClosest(const AcGeCircArc2d& arc, AcGePoint2d& onOther) const;

    AcGePoint2d m_center;
    double m_radius = 0.0;
    double m_startAng = 0.0;
    double m_endAng = 0.0;
    bool m_ccw = true;
    bool m_isCircle = false;
};
