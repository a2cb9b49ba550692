/*
 * Derives angles, sweeps, sample points and AcGe arcs from stored start, end and centre points.
 * One helper puts every angle on the same turn from 0, so GetThetaAng needs to add at most one
 * turn, and Sample splits that sweep into equal steps. A full circle is known by its flag, because
 * equal end angles alone would give a sweep of 0.
 */
#include <cmath>

#include "boardkit/shapes/ZrArcData.h"
#include "boardkit/shapes/ZrSegData.h"
#include "geometry/ZrMath.h"

namespace {

double AngleAbout(const AcGePoint2d& p, const AcGePoint2d& c) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    // atan2 answers from -pi to pi, so -pi/2 becomes 3pi/2.
    if (a < 0) a += ZrMath::kTwoPi;
    return a;
}

}  // namespace

// Measured about the end point: (0, 0) to (1, 0) gives pi, not 0.
double ZrSegData::GetAngle() const { return AngleAbout(m_start, m_end); }

double ZrArcData::GetStartAng() const { return AngleAbout(m_start, m_centre); }

double ZrArcData::GetEndAng() const { return AngleAbout(m_end, m_centre); }

double ZrArcData::GetThetaAng() const {
    if (m_circle) return ZrMath::kTwoPi;
    const double a = m_ccw ? GetEndAng() : GetStartAng();
    const double b = m_ccw ? GetStartAng() : GetEndAng();
    double sweep = a - b;
    // Counter-clockwise from 350 to 10 degrees gives -340, hence 20.
    if (sweep < 0) sweep += ZrMath::kTwoPi;
    return sweep;
}

void ZrArcData::Sample(int count, AcGePoint2d* points) const {
    if (count < 1 || points == nullptr) return;
    // A single point has no step, and count - 1 would divide by zero.
    if (count == 1) {
        points[0] = m_start;
        return;
    }
    const double s = GetThetaAng() / (count - 1);
    const double c = std::cos(s);
    const double n = m_ccw ? std::sin(s) : -std::sin(s);
    double vx = m_start.x - m_centre.x;
    double vy = m_start.y - m_centre.y;
    for (int i = 0; i < count; ++i) {
        points[i].set(m_centre.x + vx, m_centre.y + vy);
        // Turns the radius vector by one step; vy still needs the old vx, so the new one waits in
        // nx.
        const double nx = c * vx - n * vy;
        vy = n * vx + c * vy;
        vx = nx;
    }
}

AcGeCircArc2d ZrArcData::TransToAcGeArc2d() const {
    if (m_circle) return AcGeCircArc2d(m_centre, GetRadius());
    return ArcTrans2AcGeData(m_start, m_end, m_centre, m_ccw);
}

AcGeCircArc2d ZrArcData::TransToZrData() const {
    if (m_circle) return AcGeCircArc2d(m_centre, GetRadius());
    return AcGeCircArc2d(m_start, m_centre, m_end, m_ccw);
}

AcGeCircArc2d ArcTrans2AcGeData(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre,
                                bool counterClockwise) {
    const double r = centre.distanceTo(start);
    if (start.isEqualTo(end, ZrGeoLib::g_tol)) return AcGeCircArc2d(centre, r);
    const AcGeVector2d chord = end - start;
    const AcGeVector2d u = AcGeVector2d(-chord.y, chord.x).normal();
    // Picks the arc's middle point, which fixes its direction. From (1, 0) to (0, 1) about the
    // origin, counter-clockwise gives (0.707, 0.707) and clockwise the opposite point.
    const AcGePoint2d mid = counterClockwise ? centre - u * r : centre + u * r;
    return AcGeCircArc2d(start, mid, end);
}

int GetArcBreakCount(double radius, double sweep, double tolerance) {
    return ZrMath::GetArcBreakCount(radius, sweep, tolerance);
}
