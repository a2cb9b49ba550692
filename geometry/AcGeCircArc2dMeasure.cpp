// Intersections, distances and nearest points of circular arcs against
// segments, points and other arcs.
//
// Notation below: C1, r1, S1, E1 are this arc's centre, radius, start and end
// point; C2, r2, S2, E2 the other arc's; d = |C2 - C1|; g is EqualPoint of the
// global tolerance and t that of the tolerance argument.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrMath.h"

namespace {

// Unit vector, or (sqrt2/2, sqrt2/2) for a vector shorter than 1e-8.
inline AcGeVector2d Unit(const AcGeVector2d& v) {
    return v.normal();
}

// The line of a segment against a circle: the segment extended by 2r at both
// ends (A0 before the start, B0 after the end), the foot of the perpendicular
// from the centre and the two points at half-chord distance from it, Q1 first
// in the segment's direction.
struct LineCircle {
    AcGePoint2d a0, b0, q1, q2;
};

LineCircle CrossLine(const AcGeLineSeg2d& seg, const AcGePoint2d& c, double r) {
    const AcGePoint2d s = seg.startPoint(), e = seg.endPoint();
    const AcGeVector2d u = Unit(e - s);
    LineCircle lc;
    lc.a0 = s - u * (2 * r);
    lc.b0 = e + u * (2 * r);
    const AcGePoint2d f = AcGeLineSeg2d(lc.a0, lc.b0).closestPointTo(c, ZrGeoLib::g_tol);
    const double h = std::sqrt(std::max(0.0, r * r - (f - c).lengthSqrd()));
    lc.q1 = f - u * h;
    lc.q2 = f + u * h;
    return lc;
}

// Q1 and Q2 lie on the segment: with the segment inside the circle somewhere,
// Q1 is on it when it is not before the start, Q2 when it is not past the end.
inline bool Q1OnSeg(const LineCircle& lc, const AcGeLineSeg2d& seg) {
    return lc.a0.distanceTo(lc.q1) >= lc.a0.distanceTo(seg.startPoint());
}
inline bool Q2OnSeg(const LineCircle& lc, const AcGeLineSeg2d& seg) {
    return lc.b0.distanceTo(lc.q2) >= lc.b0.distanceTo(seg.endPoint());
}

// End angles name the same point: equal within the tolerance, 0 and 2 pi
// alike.
inline bool SameAngle(double a, double b, const ZrTolerance& tol) {
    return ZrMath::Compare(ZrMath::GetAngleDifferenceU(a, b), 0.0, COMPARE_EQUAL, tol);
}

}  // namespace

// ---- crossings ----

bool AcGeCircArc2d::intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const ZrTolerance& tol) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const double gp = g.EqualPoint();
    const double t = tol.EqualPoint();
    count = 0;
    const AcGePoint2d f = seg.closestPointTo(m_center, tol);
    const double e = f.distanceTo(m_center);
    const AcGePoint2d s1 = startPoint(), e1 = endPoint();

    if (std::fabs(e - m_radius) <= t) {
        // The segment touches the circle: at an end point of the arc or at F.
        if (seg.IsPointOnSeg(s1, g))
            p1 = s1;
        else if (seg.IsPointOnSeg(e1, g))
            p1 = e1;
        else if (OnArc(f, g))
            p1 = f;
        else
            return false;
        count = 1;
        return true;
    }
    if (e - m_radius > t) return false;

    const LineCircle lc = CrossLine(seg, m_center, m_radius);
    const ZrBoundBox2d box = seg.GetBoundBox();
    auto record = [&](const AcGePoint2d& p) {
        (count == 0 ? p1 : p2) = p;
        ++count;
    };
    for (const AcGePoint2d& q : {lc.q1, lc.q2}) {
        if (!(box.minx - gp <= q.x && q.x <= box.maxx + gp && box.miny - gp <= q.y && q.y <= box.maxy + gp)) continue;
        if (OnArc(q, g))
            record(q);
        else if (q == s1)
            record(s1);
        else if (q == e1)
            record(e1);
    }
    if (count > 0) {
        // Report exact end points for crossings within g of one.
        auto snap = [&](AcGePoint2d& p) {
            if (p == s1)
                p = s1;
            else if (p == e1)
                p = e1;
        };
        snap(p1);
        if (count == 2) snap(p2);
    } else {
        if (seg.IsPointOnSeg(s1, g)) record(s1);
        if (seg.IsPointOnSeg(e1, g)) record(e1);
    }
    return count > 0;
}

int AcGeCircArc2d::CrossingsOnBoth(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& p1,
                                   AcGePoint2d& p2) const {
    const AcGeVector2d c12 = arc.m_center - m_center;
    const double d = c12.length();
    const double r1 = m_radius, r2 = arc.m_radius;
    // Outside [-1, 1] (circles apart) acos gives NaN and no point passes.
    const double a = std::acos((r1 * r1 + d * d - r2 * r2) / (2 * r1 * d));
    const double b = std::atan2(c12.y, c12.x);
    int count = 0;
    for (const AcGePoint2d& q : {PointAt(b + a), PointAt(b - a)}) {
        if (!OnArc(q, tol) || !arc.OnArc(q, tol)) continue;
        (count == 0 ? p1 : p2) = q;
        ++count;
    }
    return count;
}

AcGePoint2d AcGeCircArc2d::TouchPoint(const AcGeCircArc2d& arc) const {
    if (m_radius > arc.m_radius) return m_center + Unit(arc.m_center - m_center) * m_radius;
    return arc.m_center + Unit(m_center - arc.m_center) * arc.m_radius;
}

int AcGeCircArc2d::SameCircleEnds(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& p1,
                                  AcGePoint2d& p2) const {
    if (m_isCircle || arc.m_isCircle) return 3;
    int n = -1;
    if (SameAngle(m_startAng, arc.m_startAng, tol) && SameAngle(m_endAng, arc.m_endAng, tol))
        n = m_ccw == arc.m_ccw ? 3 : 2;
    else if (SameAngle(m_startAng, arc.m_endAng, tol) && SameAngle(m_endAng, arc.m_startAng, tol))
        n = m_ccw != arc.m_ccw ? 3 : 2;
    if (n == 2) {
        p1 = startPoint();
        p2 = endPoint();
    }
    return n;
}

bool AcGeCircArc2d::intersectWith(const AcGeCircArc2d& arc, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const ZrTolerance& tol) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const double gp = g.EqualPoint();
    const double t = tol.EqualPoint();
    const double r1 = m_radius, r2 = arc.m_radius;
    const double d = arc.m_center.distanceTo(m_center);
    count = 0;
    if (d - (r1 + r2) > gp || d - std::fabs(r1 - r2) < -gp) return false;

    if (std::fabs(d - r1 - r2) < t || std::fabs(d - std::fabs(r1 - r2)) < t) {
        if (d <= t) {
            // One circle: shared stretches, shared ends or nothing.
            const int n = SameCircleEnds(arc, g, p1, p2);
            if (n > 0) {
                count = n;
                return true;
            }
            const bool ss = SameAngle(m_startAng, arc.m_startAng, g), se = SameAngle(m_startAng, arc.m_endAng, g);
            const bool es = SameAngle(m_endAng, arc.m_startAng, g), ee = SameAngle(m_endAng, arc.m_endAng, g);
            const bool s2OnThis = IsAngleBetween(arc.m_startAng, g), e2OnThis = IsAngleBetween(arc.m_endAng, g);
            const bool s1OnOther = arc.IsAngleBetween(m_startAng, g), e1OnOther = arc.IsAngleBetween(m_endAng, g);
            if ((ss && !e2OnThis && !e1OnOther) || (se && !s2OnThis && !e1OnOther)) {
                count = 1;
                p1 = startPoint();
                return true;
            }
            if ((es && !e2OnThis && !s1OnOther) || (ee && !s2OnThis && !s1OnOther)) {
                count = 1;
                p1 = endPoint();
                return true;
            }
            // A shared stretch: an end of either arc lies on the other (this
            // arc may lie wholly inside the other).
            if (s2OnThis || e2OnThis || s1OnOther || e1OnOther) {
                count = 3;
                return true;
            }
            return false;
        }
        // Tangent circles with distinct centres.
        const AcGePoint2d tp = TouchPoint(arc);
        if (OnArc(tp, g) && arc.OnArc(tp, g)) {
            count = 1;
            p1 = tp;
            return true;
        }
        return false;
    }

    count = CrossingsOnBoth(arc, g, p1, p2);
    return count > 0;
}

bool AcGeCircArc2d::intersectWith(const AcGeCircArc2d& arc, int& count, std::bitset<7>& which, AcGePoint2d& p1,
                                  AcGePoint2d& p2, const ZrTolerance& tol) const {
    const double t = tol.EqualPoint();
    const double r1 = m_radius, r2 = arc.m_radius;
    const double d = arc.m_center.distanceTo(m_center);
    count = 0;
    which.reset();
    if (d - (r1 + r2) > t || d - std::fabs(r1 - r2) < -t) return false;

    if (std::fabs(d - r1 - r2) >= t && std::fabs(d - std::fabs(r1 - r2)) >= t) {
        count = CrossingsOnBoth(arc, tol, p1, p2);
        return count > 0;
    }

    const AcGePoint2d s1 = startPoint(), e1 = endPoint(), s2 = arc.startPoint(), e2 = arc.endPoint();
    if (d > 0.0002 * std::max(r1, r2)) {
        // Tangent with distinct centres: an end point on the other arc first,
        // then the touch point.
        const AcGePoint2d tp = TouchPoint(arc);
        auto onOther = [&](const AcGePoint2d& p) {
            return arc.OnArc(p, tol) && ZrMath::Compare(p.distanceTo(arc.m_center), r2, COMPARE_EQUAL, tol);
        };
        auto onThis = [&](const AcGePoint2d& p) {
            return OnArc(p, tol) && ZrMath::Compare(p.distanceTo(m_center), r1, COMPARE_EQUAL, tol);
        };
        if (onOther(s1))
            p1 = s1;
        else if (onOther(e1))
            p1 = e1;
        else if (onThis(s2))
            p1 = s2;
        else if (onThis(e2))
            p1 = e2;
        else if (OnArc(tp, tol) && arc.OnArc(tp, tol))
            p1 = tp;
        else
            return false;
        count = 1;
        return true;
    }

    // Concentric: which end points bound the shared stretches.
    const int n = SameCircleEnds(arc, tol, p1, p2);
    if (n > 0) {
        count = n;
        return true;
    }
    const bool ok[4] = {OnArc(s2, tol), OnArc(e2, tol), arc.OnArc(s1, tol), arc.OnArc(e1, tol)};
    if (ok[0] && ok[1] && ok[2] && ok[3]) {
        count = 4;  // two separate shared stretches
        return true;
    }
    const AcGePoint2d pts[4] = {s2, e2, s1, e1};
    for (int i = 0; i < 4; ++i) {
        if (!ok[i]) continue;
        if (count == 1 && pts[i] == p1) continue;
        if (count == 0) {
            p1 = pts[i];
            count = 1;
            which.set(i);  // 0 other start, 1 other end, 2 this start, 3 this end
        } else {
            p2 = pts[i];
            count = 3;
            which.set(i + 3);  // 4 other end, 5 this start, 6 this end
            return true;
        }
    }
    return count > 0;
}

// ---- distances and nearest points ----

double AcGeCircArc2d::distanceTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    if (OnArc(p, tol)) return std::fabs(p.distanceTo(m_center) - m_radius);
    return std::min(p.distanceTo(startPoint()), p.distanceTo(endPoint()));
}

AcGePoint2d AcGeCircArc2d::closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    if (OnArc(p, tol)) return m_center + Unit(p - m_center) * m_radius;
    const AcGePoint2d s1 = startPoint(), e1 = endPoint();
    return p.distanceTo(s1) < p.distanceTo(e1) ? s1 : e1;
}

double AcGeCircArc2d::distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const AcGePoint2d s1 = startPoint(), e1 = endPoint();
    const AcGePoint2d f = seg.closestPointTo(m_center, g);
    const double e = f.distanceTo(m_center);
    if (m_radius <= e) {
        // The segment stays outside the circle: radially from its nearest
        // point, or from the arc's end points when that lies off the arc.
        if (OnArc(f, tol)) return e - m_radius;
        return std::min(s1.distanceTo(seg.closestPointTo(s1, g)), e1.distanceTo(seg.closestPointTo(e1, g)));
    }
    const LineCircle lc = CrossLine(seg, m_center, m_radius);
    if ((Q1OnSeg(lc, seg) && OnArc(lc.q1, g)) || (Q2OnSeg(lc, seg) && OnArc(lc.q2, g))) return 0.0;
    // The segment enters the circle but crosses it off the arc: segment ends
    // inside the circle on the arc's range, and the arc's end points.
    double best = std::numeric_limits<double>::infinity();
    int inside = 0;
    for (const AcGePoint2d& v : {seg.startPoint(), seg.endPoint()}) {
        const double dv = v.distanceTo(m_center);
        if (dv < m_radius && OnArc(v, g)) {
            best = std::min(best, m_radius - dv);
            ++inside;
        }
    }
    if (inside < 2) best = std::min({best, seg.distanceTo(s1, g), seg.distanceTo(e1, g)});
    return best;
}

AcGePoint2d AcGeCircArc2d::closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg, const ZrTolerance&) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const AcGePoint2d s1 = startPoint(), e1 = endPoint();
    const AcGePoint2d f = seg.closestPointTo(m_center, g);
    const double e = f.distanceTo(m_center);
    if (e >= m_radius - g.EqualPoint()) {
        if (OnArc(f, g)) {
            onSeg = f;
            return m_center + Unit(f - m_center) * m_radius;
        }
        const AcGePoint2d q1 = seg.closestPointTo(s1, g), q2 = seg.closestPointTo(e1, g);
        if (q1.distanceTo(s1) <= q2.distanceTo(e1)) {
            onSeg = q1;
            return s1;
        }
        onSeg = q2;
        return e1;
    }
    // Q1 and Q2 lie on the segment's line by construction; whether they lie
    // on the segment is decided along the line, as in distanceTo. The
    // squared-tolerance side test of IsPointOnSeg rejects such computed
    // points on slanted segments through rounding alone.
    const LineCircle lc = CrossLine(seg, m_center, m_radius);
    if (Q1OnSeg(lc, seg) && OnArc(lc.q1, g)) {
        onSeg = lc.q1;
        return lc.q1;
    }
    if (Q2OnSeg(lc, seg) && OnArc(lc.q2, g)) {
        onSeg = lc.q2;
        return lc.q2;
    }
    double best = 2 * m_radius;
    AcGePoint2d result(0, 0);
    int inside = 0;
    for (const AcGePoint2d& v : {seg.startPoint(), seg.endPoint()}) {
        const double dv = v.distanceTo(m_center);
        if (OnArc(v, g) && dv < m_radius) {
            ++inside;
            if (m_radius - dv < best) {
                best = m_radius - dv;
                result = m_center + Unit(v - m_center) * m_radius;
                onSeg = v;
            }
        }
    }
    if (inside == 2) return result;
    for (const AcGePoint2d& a : {s1, e1}) {
        const AcGePoint2d q = seg.closestPointTo(a, g);
        const double dq = q.distanceTo(a);
        if (dq < best) {
            best = dq;
            result = a;
            onSeg = q;
        }
    }
    return result;
}

double AcGeCircArc2d::EndPointDistance(const AcGeCircArc2d& arc) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    return std::min({distanceTo(arc.startPoint(), g), distanceTo(arc.endPoint(), g), arc.distanceTo(startPoint(), g),
                     arc.distanceTo(endPoint(), g)});
}

AcGePoint2d AcGeCircArc2d::EndPointClosest(const AcGeCircArc2d& arc, AcGePoint2d& onOther) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const AcGePoint2d s2 = arc.startPoint(), e2 = arc.endPoint(), s1 = startPoint(), e1 = endPoint();
    const AcGePoint2d cand[4][2] = {{closestPointTo(s2, g), s2},
                                    {closestPointTo(e2, g), e2},
                                    {s1, arc.closestPointTo(s1, g)},
                                    {e1, arc.closestPointTo(e1, g)}};
    int best = 0;
    double bestDist = cand[0][0].distanceTo(cand[0][1]);
    for (int i = 1; i < 4; ++i) {
        const double dist = cand[i][0].distanceTo(cand[i][1]);
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    onOther = cand[best][1];
    return cand[best][0];
}

// Arc to arc. The only interior minimum of the distance between two circles
// lies on the line of centres (or at a crossing), so whenever the nearest
// points of the circles there are not both on the arcs, the minimum involves
// an end point of one arc and the end-point rule is exact.
double AcGeCircArc2d::InteriorPair(const AcGeCircArc2d& arc, const ZrTolerance& tol, AcGePoint2d& onThis,
                                   AcGePoint2d& onOther) const {
    const ZrTolerance& g = ZrGeoLib::g_tol;
    const double t = tol.EqualPoint();
    const double r1 = m_radius, r2 = arc.m_radius;
    const AcGeVector2d c12 = arc.m_center - m_center;
    const double d = c12.length();
    if (d >= r1 + r2) {
        // Apart or touching: the circles face each other along C1 -> C2.
        if (!IsAngleBetween(c12.angle(), g) || !arc.IsAngleBetween((-c12).angle(), g)) return -1;
        const AcGeVector2d u = Unit(c12);
        onThis = m_center + u * r1;
        onOther = arc.m_center - u * r2;
        return d - r1 - r2;
    }
    if (d <= std::fabs(r1 - r2)) {
        if (d <= t && std::fabs(r1 - r2) <= t) {
            // One circle: any shared point.
            if (arc.m_isCircle)
                onThis = startPoint();
            else if (IsAngleBetween(arc.m_startAng, g))
                onThis = arc.startPoint();
            else if (IsAngleBetween(arc.m_endAng, g))
                onThis = arc.endPoint();
            else
                return -1;
            onOther = onThis;
            return 0.0;
        }
        // Nested: the gap is narrowest from the larger centre towards the
        // smaller one.
        const AcGeVector2d u = Unit(r1 > r2 ? c12 : -c12);
        const double a = u.angle();
        if (!IsAngleBetween(a, g) || !arc.IsAngleBetween(a, g)) return -1;
        onThis = m_center + u * r1;
        onOther = arc.m_center + u * r2;
        return std::fabs(r1 - r2) - d;
    }
    AcGePoint2d q2;
    if (CrossingsOnBoth(arc, g, onThis, q2) == 0) return -1;
    onOther = onThis;
    return 0.0;
}

double AcGeCircArc2d::distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol) const {
    AcGePoint2d onThis, onOther;
    const double d = InteriorPair(arc, tol, onThis, onOther);
    return d >= 0 ? d : EndPointDistance(arc);
}

AcGePoint2d AcGeCircArc2d::closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onOther,
                                          const ZrTolerance& tol) const {
    AcGePoint2d onThis;
    if (InteriorPair(arc, tol, onThis, onOther) >= 0) return onThis;
    return EndPointClosest(arc, onOther);
}

double AcGeCircArc2d::distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                                    const ZrTolerance& tol) const {
    onThis = closestPointTo(seg, onSeg, tol);
    return onThis.distanceTo(onSeg);
}

double AcGeCircArc2d::distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onOther,
                                    const ZrTolerance& tol) const {
    onThis = closestPointTo(arc, onOther, tol);
    return onThis.distanceTo(onOther);
}
