#include "geometry/ZrCompositeCurve2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrLoopSample.h"
#include "geometry/ZrMath.h"
#include "geometry/ZrOwnedList.h"

namespace {

// Sampling tolerance of the orientation test: coarse, since only the sign of
// the area matters.
constexpr double kOrientationTol = 0.1;
// Intersection angles this close to an end angle are taken as that angle.
constexpr double kAngleSnap = 1e-7;

// Edge rule of the crossing count: the edge a-b crosses the ray from p
// towards +x. An end point is above the ray when its y exceeds p.y + g, so a
// vertex lying on the ray counts as below and is crossed once or not at all.
bool IsIntersectValid(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p, double g) {
    const bool aAbove = a.y > p.y + g;
    const bool bAbove = b.y > p.y + g;
    if (aAbove == bAbove) return false;
    return p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
}

// The smallest distance from any member to obj, each measured with the
// global tolerance; 0 as soon as one comes within e.
template <class T>
double SmallestDistance(const std::vector<ZrCurve2d*>& curves, const T& obj, double e) {
    double best = HUGE_VAL;
    for (const ZrCurve2d* c : curves) {
        const double d = c->distanceTo(obj, ZrGeoLib::g_tol);
        if (d < best) {
            best = d;
            if (best < e) return 0.0;
        }
    }
    return best;
}

// The nearest pair over the members: measure(member, onThis, onOther) gives
// one member's distance. The first strictly smallest wins and writes both
// points; the search stops with 0 as soon as a distance falls below e.
// Without a candidate the points stay untouched and the result is +infinity.
template <class Measure>
double NearestPair(const std::vector<ZrCurve2d*>& curves, double e, AcGePoint2d& onThis, AcGePoint2d& onOther,
                   Measure measure) {
    double best = HUGE_VAL;
    for (const ZrCurve2d* c : curves) {
        AcGePoint2d a, b;
        const double d = measure(*c, a, b);
        if (d < best) {
            best = d;
            onThis = a;
            onOther = b;
            if (d < e) return 0.0;
        }
    }
    return best;
}

// Whether an arc member toggles the crossing count of the ray from p
// towards +x (ray: the test segment along the whole line y = p.y).
bool ArcCrossesRay(const AcGeCircArc2d& arc, const AcGePoint2d& p, const AcGeLineSeg2d& ray, double g) {
    int count = 0;
    AcGePoint2d q[2];
    if (!arc.intersectWith(ray, count, q[0], q[1], ZrGeoLib::g_tol)) return false;

    // The arc is replaced by the polyline through its end points, its top and
    // bottom points and its crossings with the ray, in counter-clockwise
    // order, so that the edge rule decides exactly as for segments.
    std::vector<double> angles;
    double lo, hi;
    if (arc.IsCircle()) {
        angles = {0, ZrMath::kPi / 2, ZrMath::kPi, 3 * ZrMath::kPi / 2, ZrMath::kTwoPi};
        lo = 0;
        hi = ZrMath::kTwoPi;
    } else {
        lo = arc.isClockWise() ? arc.endAng() : arc.startAng();
        hi = arc.isClockWise() ? arc.startAng() : arc.endAng();
        // Equal angles sweep a whole turn.
        if (hi <= lo) hi += ZrMath::kTwoPi;
        const auto addKey = [&](double a) {
            if (!arc.IsAngleBetween(a, ZrGeoLib::g_tol)) return;
            if (ZrMath::GetAngleDifferenceU(a, arc.startAng()) <= g ||
                ZrMath::GetAngleDifferenceU(a, arc.endAng()) <= g)
                return;
            angles.push_back(lo > a + g ? a + ZrMath::kTwoPi : a);
        };
        addKey(ZrMath::kPi / 2);
        addKey(3 * ZrMath::kPi / 2);
        angles.push_back(lo);
        angles.push_back(hi);
    }

    const size_t keyCount = angles.size();
    const AcGePoint2d c = arc.center();
    for (int k = 0; k < count && k < 2; ++k) {
        double a = (q[k] - c).angle();
        if (ZrMath::GetAngleDifferenceU(a, lo) < kAngleSnap)
            a = lo;
        else if (ZrMath::GetAngleDifferenceU(a, hi) < kAngleSnap)
            a = hi;
        if (lo > a + g) a += ZrMath::kTwoPi;
        // Both crossings are compared with the key angles only.
        bool known = false;
        for (size_t j = 0; j < keyCount && !known; ++j)
            known = ZrMath::Compare(angles[j], a, ZrGeoLib::g_tol) == COMPARE_EQUAL;
        if (!known) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());

    const double r = arc.radius();
    bool toggle = false;
    AcGePoint2d prev(c.x + r * std::cos(angles[0]), c.y + r * std::sin(angles[0]));
    for (size_t j = 1; j < angles.size(); ++j) {
        const AcGePoint2d next(c.x + r * std::cos(angles[j]), c.y + r * std::sin(angles[j]));
        if (IsIntersectValid(prev, next, p, g)) toggle = !toggle;
        prev = next;
    }
    return toggle;
}

}  // namespace

ZrCompositeCurve2d::~ZrCompositeCurve2d() {
    ZrDeleteOwned(m_curves);
}

void ZrCompositeCurve2d::append(ZrCurve2d* c) {
    m_curves.push_back(c);
    m_boxDirty = true;
}

void ZrCompositeCurve2d::SetCurveList(const std::vector<ZrCurve2d*>& curves) {
    ZrReplaceOwned(m_curves, curves);
    m_boxDirty = true;
}

// ---- point in loop ----

bool ZrCompositeCurve2d::IsPointIn(const AcGePoint2d& p) const {
    const double g = ZrGeoLib::g_tol.EqualPoint();
    const ZrBoundBox2d box = GetBoundBox();
    if (!box.Contain(p, ZrGeoLib::g_tol)) return false;
    const AcGeLineSeg2d ray(AcGePoint2d(box.minx - 1, p.y), AcGePoint2d(box.maxx + 1, p.y));

    bool inside = false;
    for (const ZrCurve2d* c : m_curves) {
        const ZrBoundBox2d mb = c->GetBoundBox();
        if (mb.maxx < p.x - g || p.y >= mb.maxy || mb.miny > p.y + g) continue;
        switch (c->GetCrvType()) {
            case kCrvLineSeg:
                if (IsIntersectValid(c->startPoint(), c->endPoint(), p, g)) inside = !inside;
                break;
            case kCrvCircArc:
                if (ArcCrossesRay(*static_cast<const AcGeCircArc2d*>(c), p, ray, g)) inside = !inside;
                break;
            default:
                break;
        }
    }
    return inside;
}

// ---- area and orientation ----

double ZrCompositeCurve2d::SignedSum(double tolerance) const {
    const AcGePoint2d first = m_curves.front()->startPoint();
    double sum = 0, px = first.x, py = first.y;
    for (const ZrCurve2d* c : m_curves) {
        GetAreaSampleXY area(sum, px, py);
        c->GetSamplePointXY(area, tolerance);
        sum = area.Sum();
        px = area.PrevX();
        py = area.PrevY();
    }
    return sum;
}

double ZrCompositeCurve2d::Area(const double& tolerance) const {
    if (m_curves.size() < 3) return 0.0;
    return std::fabs(SignedSum(tolerance)) / 2;
}

bool ZrCompositeCurve2d::Orientation() const {
    if (m_curves.size() < 3) return false;
    return SignedSum(kOrientationTol) > 0;
}

// ---- distances and nearest points ----

double ZrCompositeCurve2d::distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol) const {
    return SmallestDistance(m_curves, arc, tol.EqualPoint());
}

double ZrCompositeCurve2d::distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol) const {
    return SmallestDistance(m_curves, seg, tol.EqualPoint());
}

double ZrCompositeCurve2d::distanceTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    return SmallestDistance(m_curves, p, tol.EqualPoint());
}

AcGePoint2d ZrCompositeCurve2d::closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol) const {
    AcGePoint2d result(0, 0), unused;
    NearestPair(m_curves, tol.EqualPoint(), result, unused, [&](const ZrCurve2d& c, AcGePoint2d& onThis, AcGePoint2d&) {
        onThis = c.closestPointTo(p, ZrGeoLib::g_tol);
        return onThis.distanceTo(p);
    });
    return result;
}

double ZrCompositeCurve2d::distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                                         const ZrTolerance& tol) const {
    return NearestPair(m_curves, tol.EqualPoint(), onThis, onSeg,
                       [&](const ZrCurve2d& c, AcGePoint2d& a, AcGePoint2d& b) {
                           return c.distanceToSeg(seg, a, b, ZrGeoLib::g_tol);
                       });
}

double ZrCompositeCurve2d::distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onArc,
                                         const ZrTolerance& tol) const {
    return NearestPair(m_curves, tol.EqualPoint(), onThis, onArc,
                       [&](const ZrCurve2d& c, AcGePoint2d& a, AcGePoint2d& b) {
                           return c.distanceToArc(arc, a, b, ZrGeoLib::g_tol);
                       });
}

AcGePoint2d ZrCompositeCurve2d::closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg,
                                               const ZrTolerance& tol) const {
    AcGePoint2d result(0, 0);
    distanceToSeg(seg, result, onSeg, tol);
    return result;
}

AcGePoint2d ZrCompositeCurve2d::closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onArc,
                                               const ZrTolerance& tol) const {
    AcGePoint2d result(0, 0);
    distanceToArc(arc, result, onArc, tol);
    return result;
}

double ZrCompositeCurve2d::distanceToComposite(const ZrCompositeCurve2d& other, AcGePoint2d& onThis,
                                               AcGePoint2d& onOther, const ZrTolerance& tol) const {
    // Each member of this curve is measured against the whole other curve.
    return NearestPair(m_curves, tol.EqualPoint(), onThis, onOther,
                       [&](const ZrCurve2d& c, AcGePoint2d& pThis, AcGePoint2d& pOther) {
                           switch (c.GetCrvType()) {
                               case kCrvCircArc:
                                   return other.distanceToArc(static_cast<const AcGeCircArc2d&>(c), pOther, pThis, tol);
                               case kCrvLineSeg:
                                   return other.distanceToSeg(static_cast<const AcGeLineSeg2d&>(c), pOther, pThis, tol);
                               default:
                                   return HUGE_VAL;  // only segments and arcs occur
                           }
                       });
}

AcGePoint2d ZrCompositeCurve2d::closestPointTo(const ZrCompositeCurve2d& other, AcGePoint2d& onOther,
                                               const ZrTolerance& tol) const {
    AcGePoint2d result(0, 0);
    distanceToComposite(other, result, onOther, tol);
    return result;
}

// ---- box, copies, end points ----

ZrBoundBox2d ZrCompositeCurve2d::GetBoundBox() const {
    if (m_boxDirty) {
        m_boxDirty = false;
        m_box = ZrBoundBox2d();
        for (const ZrCurve2d* c : m_curves) m_box.Combine(c->GetBoundBox());
    }
    return m_box;
}

ZrCurve2d* ZrCompositeCurve2d::Clone() const {
    ZrCompositeCurve2d* copy = new ZrCompositeCurve2d();
    copy->m_curves.reserve(m_curves.size());
    for (const ZrCurve2d* c : m_curves) copy->m_curves.push_back(c->Clone());
    copy->m_box = m_box;
    copy->m_boxDirty = true;
    return copy;
}

AcGePoint2d ZrCompositeCurve2d::GetAnyPoint() const {
    return m_curves.empty() ? AcGePoint2d(0, 0) : m_curves.front()->GetAnyPoint();
}

AcGePoint2d ZrCompositeCurve2d::startPoint() const {
    return m_curves.empty() ? AcGePoint2d(0, 0) : m_curves.front()->startPoint();
}

AcGePoint2d ZrCompositeCurve2d::endPoint() const {
    return m_curves.empty() ? AcGePoint2d(0, 0) : m_curves.back()->endPoint();
}

void ZrCompositeCurve2d::Flip() {
    std::reverse(m_curves.begin(), m_curves.end());
    for (ZrCurve2d* c : m_curves) c->Flip();
}

// ---- sampling ----

void ZrCompositeCurve2d::getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const {
    if (m_curves.empty()) return;
    sink.OnSample(m_curves.front()->startPoint());
    for (const ZrCurve2d* c : m_curves) {
        GetLoopSamplePoint skipFirst(sink);
        c->getSamplePoints(skipFirst, tolerance);
    }
}

void ZrCompositeCurve2d::GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const {
    if (m_curves.empty()) return;
    const AcGePoint2d first = m_curves.front()->startPoint();
    sink.OnSample(first.x, first.y);
    for (const ZrCurve2d* c : m_curves) {
        GetLoopSampleXY skipFirst(sink);
        c->GetSamplePointXY(skipFirst, tolerance);
    }
}

void ZrCompositeCurve2d::GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const {
    pts.clear();
    if (m_curves.empty()) return;
    pts.push_back(m_curves.front()->startPoint());
    for (const ZrCurve2d* c : m_curves) {
        GetLoopSample skipFirst(pts);
        c->getSamplePoints(skipFirst, tolerance);
    }
}
