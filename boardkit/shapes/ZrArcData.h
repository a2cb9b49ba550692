#pragma once

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGePoint2d.h"

// Raw arc geometry shared by arc features, stroked arcs and fitted arcs.
// The radius is the distance from the centre to the start point; the end
// point is assumed to lie on the same circle. A plain value part, like
// ZrSegData: no table of virtual operations, never deleted through itself.
class ZrArcData {
public:
    ZrArcData() {}
    ZrArcData(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool ccw,
              bool circle = false)
        : m_start(start), m_end(end), m_centre(centre), m_ccw(ccw), m_circle(circle) {}

    const AcGePoint2d& GetStartPoint() const { return m_start; }
    void SetStartPoint(const AcGePoint2d& p) { m_start = p; }
    const AcGePoint2d& GetEndPoint() const { return m_end; }
    void SetEndPoint(const AcGePoint2d& p) { m_end = p; }
    const AcGePoint2d& GetCenterPoint() const { return m_centre; }
    void SetCenterPoint(const AcGePoint2d& p) { m_centre = p; }
    bool IsCCW() const { return m_ccw; }
    void SetCCW(bool ccw) { m_ccw = ccw; }
    bool IsCircle() const { return m_circle; }
    void SetCircle(bool circle) { m_circle = circle; }

    double GetRadius() const { return m_start.distanceTo(m_centre); }
    double GetStartAng() const;
    double GetEndAng() const;
    // Swept angle in the arc's own direction; 2pi for a full circle, 0 for a
    // non-full arc whose ends coincide.
    double GetThetaAng() const;
    // Writes count (>= 2) points from the start along the sweep.
    void Sample(int count, AcGePoint2d* points) const;

    AcGeCircArc2d TransToAcGeArc2d() const;
    AcGeCircArc2d TransToZrData() const;

protected:
    AcGePoint2d m_start;
    AcGePoint2d m_end;
    AcGePoint2d m_centre;
    bool m_ccw = true;
    bool m_circle = false;
};

// The Engine arc from start to end about the centre in the given direction; a
// full circle when start and end coincide.
AcGeCircArc2d ArcTrans2AcGeData(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre,
                                bool counterClockwise);

// Number of points for flattening an arc within the chord tolerance.
int GetArcBreakCount(double radius, double sweep, double tolerance);
