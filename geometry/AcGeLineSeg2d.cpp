/*
 * Measures straight segments against points, other segments and arcs: contact, crossing points,
 * distances and nearest points. Contact tests between segments compare boxes first, then either
 * the sides on which end points lie or the parameters along both lines. Segments that do not meet
 * are measured by projecting the end points of each onto the other and clamping to its ends. Arc
 * queries are handed to the arc, which calls back with point queries on the segment. The box is a
 * cached value derived from the two end points, so code that moves an end point has to leave it
 * marked dirty.
 */
#include "geometry/AcGeLineSeg2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"

namespace {

// Side value of q against the directed line a -> b.
inline double Side(const AcGePoint2d& q, const AcGePoint2d& a, const AcGePoint2d& b) {
    // Equals the distance of q from the line times the length of a -> b, positive to the right of
    // the direction. For a = (0,0), b = (4,0), q = (1,-2) it is 1 * 0 - (-2) * 4 = 8, distance 2
    // times length 4.
    return (q.x - a.x) * (b.y - a.y) - (q.y - a.y) * (b.x - a.x);
}

// 0: on the line within e2; 1: positive side; 2: negative side.
inline int SideClass(double side, double e2) {
    // The side value grows with the line's length, so a fixed e2 allows less distance on longer
    // lines: e2 = 0.01 admits a distance of 0.01 at length 1 but 0.001 at length 10.
    if (std::fabs(side) <= e2) return 0;
    return side > e2 ? 1 : 2;
}

inline double Cross(const AcGeVector2d& a, const AcGeVector2d& b) {
    return a.x * b.y - a.y * b.x;
}

// Side classes of two segments against each other: m, u of b's start and end
// against a's line; h, l of a's start and end against b's line.
struct SideClasses {
    int m, u, h, l;
    // One segment lies wholly on one side of the other's line.
    bool Separated() const { return (m == u && m != 0) || (h == l && h != 0); }
    // No end point lies on the other's line. This alone does not prove a crossing; callers rule
    // out Separated first, and the two together mean that each segment straddles the other.
    bool Proper() const { return m != 0 && u != 0 && h != 0 && l != 0; }
};

SideClasses Classify(const AcGePoint2d& as, const AcGePoint2d& ae, const AcGePoint2d& bs, const AcGePoint2d& be,
                     double e2) {
    return SideClasses{SideClass(Side(bs, as, ae), e2), SideClass(Side(be, as, ae), e2),
                       SideClass(Side(as, bs, be), e2), SideClass(Side(ae, bs, be), e2)};
}

// Crossing of the infinite lines through a and b; false when they are
// exactly parallel (no finite crossing).
bool LineCrossing(const AcGePoint2d& as, const AcGePoint2d& ae, const AcGePoint2d& bs, const AcGePoint2d& be,
                  AcGePoint2d& at) {
    const AcGeVector2d d1 = ae - as;
    const AcGeVector2d d2 = be - bs;
    const double g = Cross(d1, d2);
    if (g == 0.0) return false;
    // Crossing both sides of as + d1 * t = bs + d2 * u with d2 removes u. The result is not
    // limited to 0..1, so callers must already know that the segments meet.
    const double t = Cross(bs - as, d2) / g;
    at = as + d1 * t;
    return true;
}

}  // namespace

double AcGeLineSeg2d::Mult(const AcGePoint2d& p) const {
    return Side(p, m_start, m_end);
}

double AcGeLineSeg2d::GetTVal(const AcGePoint2d& p) const {
    const AcGeVector2d d = m_end - m_start;
    const AcGeVector2d v = p - m_start;
    // A segment without length has no direction to measure along.
    const double len = d.length();
    if (len == 0.0) return 0.0;
    // Uses the full distance from the start, not the projection, so t is the position along the
    // segment only for points on its line. On (0,0)-(4,0), the point (3,4) gives 5 / 4 = 1.25.
    const double t = v.length() / len;
    return d.dotProduct(v) < 0 ? -t : t;
}

bool AcGeLineSeg2d::IsPointOnSeg(const AcGePoint2d& p, const ZrTolerance& tol) const {
    const double e = tol.EqualPoint();
    const ZrBoundBox2d& b = Box();
    const bool inBox = b.minx - e <= p.x && p.x <= b.maxx + e && b.miny - e <= p.y && p.y <= b.maxy + e;
    // A segment parallel to an axis within e has a box no thicker than e, so the widened box
    // decides alone. Slanted segments also need the side test below, because their box covers a
    // whole rectangle around them.
    if (std::fabs(m_start.x - m_end.x) <= e || std::fabs(m_start.y - m_end.y) <= e) return inBox;
    return inBox && std::fabs(Side(p, m_start, m_end)) <= e * e;
}

bool AcGeLineSeg2d::isParallelTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    const ZrTolerance sq = ZrTolerance::GetSquareTol(tol);
    // A seg shorter than the squared point tolerance has no usable direction and counts as
    // parallel to nothing.
    if (sq.EqualPoint() > seg.length()) return false;
    // The absolute value lets opposite directions count as parallel too.
    return std::fabs(Cross(direction(), seg.direction())) <= sq.EqualVector();
}

bool AcGeLineSeg2d::isPerpendicularTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    return std::fabs(direction().dotProduct(seg.direction())) <= tol.EqualVector();
}

bool AcGeLineSeg2d::isColinearTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    const ZrTolerance sq = ZrTolerance::GetSquareTol(tol);
    if (sq.EqualPoint() > seg.length()) return false;
    const AcGeVector2d d2 = seg.direction();
    // Parallel directions alone would accept two separate parallel lines. The further products
    // also require the vectors between the end points of the two segments to run along the same
    // line.
    return std::fabs(Cross(direction(), d2)) <= sq.EqualVector() &&
           std::fabs(Cross(m_end - seg.m_start, seg.m_end - m_start)) <= tol.EqualVector() &&
           std::fabs(Cross(m_end - seg.m_start, d2)) <= ZrGeoLib::g_tol.EqualVector();
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    // Box pre-test first: segments whose boxes are apart cost no line arithmetic.
    if (!Box().IsOverLap(seg.Box(), tol)) return false;
    const double e = tol.EqualPoint();
    // An end point on the other's line has class 0 and does not separate, so touching counts as
    // contact. Collinear segments have four zeros; for them the box test above tells overlap from
    // a gap.
    return !Classify(m_start, m_end, seg.m_start, seg.m_end, e * e).Separated();
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& seg, AcGePoint2d& at, const ZrTolerance& tol) const {
    if (!Box().IsOverLap(seg.Box(), tol)) return false;
    const double e = tol.EqualPoint();
    const double e2 = e * e;
    const AcGeVector2d d1 = m_end - m_start;
    const AcGeVector2d d2 = seg.m_end - seg.m_start;
    const double g = Cross(d1, d2);
    if (std::fabs(g) <= e2) {
        // Parallel: they meet only where one segment's end lies on the other.
        // The other's ends first; this segment's ends cover the overlap where
        // the other segment contains this one.
        const ZrTolerance& gt = ZrGeoLib::g_tol;
        // For an overlap, at receives one shared end point, not the extent of the shared stretch.
        for (const AcGePoint2d* p : {&seg.m_start, &seg.m_end}) {
            if (IsPointOnSeg(*p, gt)) {
                at = *p;
                return true;
            }
        }
        for (const AcGePoint2d* p : {&m_start, &m_end}) {
            if (seg.IsPointOnSeg(*p, gt)) {
                at = *p;
                return true;
            }
        }
        return false;
    }
    // Solves m_start + d1 * t = seg.m_start + d2 * u. For (0,0)-(4,0) and (1,-1)-(1,3), g = 16 and
    // w = (1,-1), so t = 4 / 16 and u = 4 / 16, and the crossing is (1,0).
    const AcGeVector2d w = seg.m_start - m_start;
    const double t = Cross(w, d2) / g;
    const double u = Cross(w, d1) / g;
    // Both parameters must lie in 0..1, otherwise only the extended lines cross. The slack e2 is a
    // fraction of each segment's length, not a distance.
    if (t < -e2 || t > 1 + e2 || u < -e2 || u > 1 + e2) return false;
    at = m_start + d1 * t;
    return true;
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& seg, int& count, std::bitset<7>& flags, AcGePoint2d& first,
                                  AcGePoint2d& second, const ZrTolerance& tol) const {
    if (!Box().IsOverLap(seg.Box(), tol)) return false;
    const double e = tol.EqualPoint();
    const SideClasses c = Classify(m_start, m_end, seg.m_start, seg.m_end, e * e);
    // Up to here count and flags still hold the caller's values, so the return value has to be
    // checked before they are read.
    if (c.Separated()) return false;
    count = 0;
    flags.reset();
    if (!c.Proper()) {
        // Touching end points in a fixed order; the first names bit 0-3, the
        // second bit 4-6 and ends the search.
        const ZrTolerance& g = ZrGeoLib::g_tol;
        const bool ok[4] = {c.m == 0 && IsPointOnSeg(seg.m_start, g), c.u == 0 && IsPointOnSeg(seg.m_end, g),
                            c.h == 0 && seg.IsPointOnSeg(m_start, g), c.l == 0 && seg.IsPointOnSeg(m_end, g)};
        const AcGePoint2d* pts[4] = {&seg.m_start, &seg.m_end, &m_start, &m_end};
        for (int i = 0; i < 4; ++i) {
            if (!ok[i]) continue;
            // Segments joined end to end report the same spot from both sides; skipping the repeat
            // keeps count at 1. For (0,0)-(2,0) and (2,0)-(2,3), seg's start sets bit 0 and this
            // segment's equal end is passed over.
            if (count == 1 && *pts[i] == first) continue;
            if (count == 0) {
                first = *pts[i];
                count = 1;
                flags.set(i);  // 0 seg start, 1 seg end, 2 this start, 3 this end
            } else {
                second = *pts[i];
                count = 2;
                // i is at least 1 here, so bits 4 to 6 never collide with the first point's bits.
                // For (0,0)-(4,0) and (2,0)-(6,0), first is (2,0) with bit 0 and second is (4,0)
                // with bit 6.
                flags.set(i + 3);  // 4 seg end, 5 this start, 6 this end
                return true;
            }
        }
        if (count >= 1) return true;
    }
    // A proper crossing (or a contact no end point confirms): the crossing of
    // the two lines. Exactly parallel lines have none.
    if (!LineCrossing(m_start, m_end, seg.m_start, seg.m_end, first)) return false;
    count = 1;
    return true;
}

bool AcGeLineSeg2d::isEqualTo(AcGeLineSeg2d seg, const ZrTolerance&) const {
    // Direction matters: the same segment with its ends swapped is not equal. The tolerance
    // argument plays no part.
    return m_start == seg.m_start && m_end == seg.m_end;
}

AcGeLineSeg2d AcGeLineSeg2d::Transform(const AcGeMatrix2d& m) const {
    return AcGeLineSeg2d(m_start.Transform(m), m_end.Transform(m));
}

double AcGeLineSeg2d::distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol) const {
    return arc.distanceTo(*this, tol);
}

double AcGeLineSeg2d::distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    // Needed before the end-point rule, which holds only for segments that do not meet:
    // (0,0)-(4,0) and (2,-1)-(2,1) cross, yet their closest end point is 1 away.
    if (intersectWith(seg, tol)) return 0.0;
    const ZrTolerance& g = ZrGeoLib::g_tol;
    return std::min(std::min(distanceTo(seg.m_start, g), distanceTo(seg.m_end, g)),
                    std::min(seg.distanceTo(m_start, g), seg.distanceTo(m_end, g)));
}

double AcGeLineSeg2d::distanceTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    return ProjectClamped(p, tol).distanceTo(p);
}

AcGePoint2d AcGeLineSeg2d::ProjectClamped(const AcGePoint2d& p, const ZrTolerance& tol) const {
    const double e2 = tol.EqualPoint() * tol.EqualPoint();
    const AcGeVector2d d = m_end - m_start;
    const double r = d.dotProduct(p - m_start);
    // Also catches a segment without length, where r is 0; past both clamps dd is greater than 0,
    // so the division is defined. For (0,0)-(10,0) and p = (3,4), r = 30 and dd = 100 give (3,0).
    if (r <= e2) return m_start;
    const double dd = d.dotProduct(d);
    if (r >= dd - e2) return m_end;
    return m_start + d * (r / dd);
}

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onArc, const ZrTolerance& tol) const {
    AcGePoint2d onThis;
    // The arc returns its own point and writes the segment's through the reference, so the two
    // results trade places here.
    onArc = arc.closestPointTo(*this, onThis, tol);
    return onThis;
}

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg, const ZrTolerance& tol) const {
    if (Box().IsOverLap(seg.Box(), tol)) {
        const double e = tol.EqualPoint();
        const SideClasses c = Classify(m_start, m_end, seg.m_start, seg.m_end, e * e);
        if (!c.Separated()) {
            AcGePoint2d at;
            if (c.Proper()) {
                // Straddling segments share the crossing itself, so both results are the same
                // point.
                if (LineCrossing(m_start, m_end, seg.m_start, seg.m_end, at)) {
                    onSeg = at;
                    return at;
                }
            } else {
                // The first touching end point gives both points.
                const AcGePoint2d* hit = nullptr;
                if (c.m == 0 && IsPointOnSeg(seg.m_start, tol))
                    hit = &seg.m_start;
                else if (c.u == 0 && IsPointOnSeg(seg.m_end, tol))
                    hit = &seg.m_end;
                else if (c.h == 0 && seg.IsPointOnSeg(m_start, tol))
                    hit = &m_start;
                else if (c.l == 0 && seg.IsPointOnSeg(m_end, tol))
                    hit = &m_end;
                if (hit) {
                    at = *hit;
                    onSeg = at;
                    return at;
                }
            }
            // An end point on the other line but off the other segment, with
            // no other contact: measured like segments apart below.
        }
    }
    // No contact: four end-point candidates; the first strictly smallest wins.
    const ZrTolerance& g = ZrGeoLib::g_tol;
    AcGePoint2d best = closestPointTo(seg.m_start, g);
    onSeg = seg.m_start;
    double bestDist = best.distanceTo(seg.m_start);
    AcGePoint2d p = closestPointTo(seg.m_end, g);
    double d = p.distanceTo(seg.m_end);
    // Ties keep the earlier candidate. For the parallel pair (0,0)-(4,0) and (0,1)-(4,1) all four
    // distances are 1, and the result is (0,0) with onSeg (0,1).
    if (d < bestDist) {
        bestDist = d;
        best = p;
        onSeg = seg.m_end;
    }
    // The roles turn round from here: this segment's end point is the result and its projection
    // goes to onSeg.
    p = seg.closestPointTo(m_start, g);
    d = p.distanceTo(m_start);
    if (d < bestDist) {
        bestDist = d;
        best = m_start;
        onSeg = p;
    }
    p = seg.closestPointTo(m_end, g);
    d = p.distanceTo(m_end);
    if (d < bestDist) {
        best = m_end;
        onSeg = p;
    }
    return best;
}

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    const double e = tol.EqualPoint();
    // Axis-parallel segments answer at once when p lies beyond an end.
    if (std::fabs(m_start.y - m_end.y) < e) {
        // The start may have the larger coordinate, so the comparisons are mirrored for a segment
        // running the other way.
        if (m_start.x < m_end.x) {
            if (ZrMath::Compare(p.x, m_start.x, COMPARE_LESS_EQUAL, tol)) return m_start;
            if (ZrMath::Compare(p.x, m_end.x, COMPARE_GREATER_EQUAL, tol)) return m_end;
        } else {
            if (ZrMath::Compare(p.x, m_start.x, COMPARE_GREATER_EQUAL, tol)) return m_start;
            if (ZrMath::Compare(p.x, m_end.x, COMPARE_LESS_EQUAL, tol)) return m_end;
        }
    } else if (std::fabs(m_start.x - m_end.x) < e) {
        if (m_start.y < m_end.y) {
            if (ZrMath::Compare(p.y, m_start.y, COMPARE_LESS_EQUAL, tol)) return m_start;
            if (ZrMath::Compare(p.y, m_end.y, COMPARE_GREATER_EQUAL, tol)) return m_end;
        } else {
            if (ZrMath::Compare(p.y, m_start.y, COMPARE_GREATER_EQUAL, tol)) return m_start;
            if (ZrMath::Compare(p.y, m_end.y, COMPARE_LESS_EQUAL, tol)) return m_end;
        }
    }
    return ProjectClamped(p, tol);
}

double AcGeLineSeg2d::distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                                    const ZrTolerance& tol) const {
    onThis = closestPointTo(seg, onSeg, tol);
    return onThis.distanceTo(onSeg);
}

double AcGeLineSeg2d::distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onArc,
                                    const ZrTolerance& tol) const {
    // The arc is the measuring side, so its own point comes first in the call.
    return arc.distanceToSeg(*this, onArc, onThis, tol);
}

void AcGeLineSeg2d::UpdateBox() const {
    // The ends may run in any direction; sorting each axis keeps minimum at or below maximum,
    // which the range test in IsPointOnSeg relies on.
    m_box = ZrBoundBox2d(std::min(m_start.x, m_end.x), std::max(m_start.x, m_end.x), std::min(m_start.y, m_end.y),
                         std::max(m_start.y, m_end.y));
    m_boxDirty = false;
}

ZrCurve2d* AcGeLineSeg2d::Clone() const {
    // Nothing here keeps the pointer, so the caller has to delete the copy.
    AcGeLineSeg2d* c = new AcGeLineSeg2d();
    *c = *this;
    return c;
}

void AcGeLineSeg2d::Flip() {
    // The box depends only on the smaller and larger coordinates, so it stays valid after the
    // swap.
    std::swap(m_start, m_end);
}

void AcGeLineSeg2d::getSamplePoints(ZrSamplePoint& sink, const double&) const {
    // A straight segment is exact with its two ends, whatever the tolerance.
    sink.OnSample(m_start);
    sink.OnSample(m_end);
}

void AcGeLineSeg2d::GetSamplePointXY(ZrSampleXY& sink, const double&) const {
    sink.OnSample(m_start.x, m_start.y);
    sink.OnSample(m_end.x, m_end.y);
}

void AcGeLineSeg2d::GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double&) const {
    // Appends without clearing, so points already in the buffer stay, and joined segments put
    // their common point in twice.
    pts.push_back(m_start);
    pts.push_back(m_end);
}
