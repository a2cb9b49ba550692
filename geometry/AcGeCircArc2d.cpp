// Construction, boxes, transforms and sampling of circular arcs. The
// intersections and distances are in AcGeCircArc2dMeasure.cpp.
#include "geometry/AcGeCircArc2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"

namespace {

const double kHalfSqrt2 = std::sqrt(2.0) / 2.0;

inline double AngleAbout(const AcGePoint2d& p, const AcGePoint2d& c) {
    return (p - c).angle();
}

template <bool Fast>
inline AcGePoint2d OnCircle(const AcGePoint2d& c, double r, double a) {
    if (Fast) return AcGePoint2d(c.x + r * ZrMath::FastCos(a), c.y + r * ZrMath::FastSin(a));
    return AcGePoint2d(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

// n points from the start point to the end point at equal angle steps in the
// arc's direction; the inner angles are accumulated step by step. Fewer than
// two points still emit the start and the end point.
template <bool Fast, class Emit>
void SampleArc(const AcGeCircArc2d& arc, double sweep, long n, Emit&& emit) {
    emit(arc.startPoint());
    if (n > 2) {
        double step = sweep / static_cast<double>(n - 1);
        if (arc.isClockWise()) step = -step;
        const AcGePoint2d c = arc.center();
        const double r = arc.radius();
        double a = arc.startAng();
        for (long i = 1; i < n - 1; ++i) {
            a += step;
            emit(OnCircle<Fast>(c, r, a));
        }
    }
    emit(arc.endPoint());
}

// The first half of a full circle sampled by octants, k points per octant:
// the first octant from (Cx + r, Cy) to the exact 45-degree point by
// trigonometry, then reflected across the diagonal for the quarter and across
// x = Cx for the half: 4k - 3 points (2 when k < 2). The start angle plays
// no part; the direction flag decides whether it turns up or down.
template <bool Fast>
void HalfCircle(const AcGePoint2d& c, double r, bool ccw, long k, std::vector<AcGePoint2d>& buf) {
    buf.clear();
    buf.reserve(k >= 2 ? static_cast<size_t>(8 * k - 7) : 2);
    buf.emplace_back(c.x + r, c.y);
    if (k > 2) {
        const double delta = (ccw ? 1.0 : -1.0) * (ZrMath::kPi / 4) / static_cast<double>(k - 1);
        for (long j = 1; j <= k - 2; ++j) buf.push_back(OnCircle<Fast>(c, r, static_cast<double>(j) * delta));
    }
    const double h = r * kHalfSqrt2;
    buf.emplace_back(c.x + h, ccw ? c.y + h : c.y - h);
    for (long i = k - 2; i >= 0; --i) {
        const AcGePoint2d p = buf[i];
        if (ccw)
            buf.emplace_back(c.x + (p.y - c.y), c.y + (p.x - c.x));
        else
            buf.emplace_back(c.x - (p.y - c.y), c.y - (p.x - c.x));
    }
    for (long i = 2 * k - 3; i >= 0; --i) {
        const AcGePoint2d p = buf[i];
        buf.emplace_back(2 * c.x - p.x, p.y);
    }
}

// Points 4k - 5 down to 0 of the half reflected across y = Cy: the second
// half, ending at (Cx + r, Cy) again.
template <class Emit>
void SecondHalf(const std::vector<AcGePoint2d>& half, double cy, Emit&& emit) {
    for (long i = static_cast<long>(half.size()) - 2; i >= 0; --i) emit(AcGePoint2d(half[i].x, 2 * cy - half[i].y));
}

// Samples a full circle with k points per octant to the emitter: 8k - 7
// points, or 2 when k < 2.
template <bool Fast, class Emit>
void SampleCircle(const AcGeCircArc2d& arc, long k, Emit&& emit) {
    std::vector<AcGePoint2d> half;
    HalfCircle<Fast>(arc.center(), arc.radius(), !arc.isClockWise(), k, half);
    for (const AcGePoint2d& p : half) emit(p);
    if (k >= 2) SecondHalf(half, arc.center().y, emit);
}

inline long OctantPointsFromCount(int count) {
    return static_cast<long>(count * 0.125 + 1.0);
}

inline long OctantPointsFromTolerance(double r, double tolerance) {
    return ZrMath::GetArcBreakCount(r, ZrMath::kPi / 4, tolerance);
}

}  // namespace

// ---- construction ----

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& centre, double radius) {
    set(centre, radius);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& centre, double radius, double startAng, double endAng, bool ccw) {
    set(centre, radius, startAng, endAng, ccw);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3) {
    set(p1, p2, p3);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& startPt, const AcGePoint2d& centre, const AcGePoint2d& endPt,
                             bool ccw) {
    set(startPt, centre, endPt, ccw);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGeCircArc2d& other)
    : ZrCurve2d(),
      m_center(other.m_center),
      m_radius(other.m_radius),
      m_startAng(other.m_startAng),
      m_endAng(other.m_endAng),
      m_ccw(other.m_ccw),
      m_isCircle(other.m_isCircle) {}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& centre, double radius) {
    m_center = centre;
    m_radius = radius;
    m_startAng = 0.0;
    m_endAng = 0.0;
    m_ccw = false;
    m_isCircle = true;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& centre, double radius, double startAng, double endAng, bool ccw) {
    m_center = centre;
    m_radius = radius;
    m_startAng = ZrMath::CorrectAngle(startAng);
    m_endAng = ZrMath::CorrectAngle(endAng);
    m_ccw = ccw;
    m_isCircle = false;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3) {
    // Centre relative to p1 from the two perpendicular bisectors.
    const AcGeVector2d a = p2 - p1;
    const AcGeVector2d b = p3 - p1;
    const double k = 1.0 / (b.y * a.x - b.x * a.y);
    const double m = (a.x * a.x + a.y * a.y) / 2;
    const double n = (b.x * b.x + b.y * b.y) / 2;
    const double u = (b.y * m - a.y * n) * k;
    const double v = (a.x * n - b.x * m) * k;
    m_radius = std::hypot(u, v);
    m_center = p1 + AcGeVector2d(u, v);
    m_startAng = AngleAbout(p1, m_center);
    m_endAng = AngleAbout(p3, m_center);
    m_ccw = ZrMath::IsAngleBetween(AngleAbout(p2, m_center), m_startAng, m_endAng, true, ZrGeoLib::g_tol);
    m_isCircle = false;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& startPt, const AcGePoint2d& centre, const AcGePoint2d& endPt,
                                  bool ccw) {
    m_center = centre;
    m_radius = startPt.distanceTo(centre);
    m_startAng = AngleAbout(startPt, centre);
    m_endAng = AngleAbout(endPt, centre);
    m_ccw = ccw;
    m_isCircle = false;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setCenter(const AcGePoint2d& centre) {
    m_center = centre;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setRadius(double radius) {
    m_radius = radius;
    m_boxDirty = true;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setAngles(double startAng, double endAng) {
    m_startAng = startAng;
    m_endAng = endAng;
    m_boxDirty = true;
    return *this;
}

// ---- points, lengths and membership ----

AcGePoint2d AcGeCircArc2d::PointAt(double a) const {
    return AcGePoint2d(m_center.x + m_radius * std::cos(a), m_center.y + m_radius * std::sin(a));
}

AcGePoint2d AcGeCircArc2d::midPoint() const {
    const double m = (m_startAng + m_endAng) / 2;
    // The plain mean lies off an arc whose angles wrap through 0.
    if (m_isCircle || IsAngleBetween(m, ZrGeoLib::g_tol)) return PointAt(m);
    return PointAt(m + ZrMath::kPi);
}

double AcGeCircArc2d::GetArcSweepangle() const {
    if (m_isCircle) return ZrMath::kTwoPi;
    if (m_ccw) return m_startAng < m_endAng ? m_endAng - m_startAng : m_endAng + ZrMath::kTwoPi - m_startAng;
    return m_endAng < m_startAng ? m_startAng - m_endAng : m_startAng + ZrMath::kTwoPi - m_endAng;
}

bool AcGeCircArc2d::IsAngleBetween(double angle, const ZrTolerance& tol) const {
    if (m_isCircle) return true;
    return ZrMath::IsAngleBetween(angle, m_startAng, m_endAng, m_ccw, tol);
}

bool AcGeCircArc2d::OnArc(const AcGePoint2d& p, const ZrTolerance& tol) const {
    return m_isCircle || ZrMath::IsAngleBetween(AngleAbout(p, m_center), m_startAng, m_endAng, m_ccw, tol);
}

bool AcGeCircArc2d::IsPointOnSeg(const AcGePoint2d& p, const ZrTolerance& tol) const {
    return OnArc(p, tol) && std::fabs(p.distanceTo(m_center) - m_radius) <= tol.EqualPoint();
}

bool AcGeCircArc2d::IsCirArc(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3,
                             const ZrTolerance& tol) {
    return std::fabs((p3.y - p1.y) * (p2.x - p1.x) - (p2.y - p1.y) * (p3.x - p1.x)) > tol.EqualPoint();
}

// ---- box, transforms and copies ----

ZrBoundBox2d AcGeCircArc2d::GetBoundBox() const {
    if (m_boxDirty) {
        m_boxDirty = false;
        const double cx = m_center.x, cy = m_center.y, r = m_radius;
        if (m_isCircle) {
            m_box = ZrBoundBox2d(cx - r, cx + r, cy - r, cy + r);
        } else {
            const AcGePoint2d s = startPoint(), e = endPoint();
            m_box = ZrBoundBox2d(std::min(s.x, e.x), std::max(s.x, e.x), std::min(s.y, e.y), std::max(s.y, e.y));
            // The extreme points of the circle that the arc passes.
            const ZrTolerance& g = ZrGeoLib::g_tol;
            if (IsAngleBetween(0.0, g)) m_box.maxx = cx + r;
            if (IsAngleBetween(ZrMath::kPi / 2, g)) m_box.maxy = cy + r;
            if (IsAngleBetween(ZrMath::kPi, g)) m_box.minx = cx - r;
            if (IsAngleBetween(3 * ZrMath::kPi / 2, g)) m_box.miny = cy - r;
        }
    }
    return m_box;
}

AcGeCircArc2d& AcGeCircArc2d::mirror(const AcGeLineSeg2d& line) {
    if (m_isCircle) {
        m_center.mirror(line);
        m_ccw = false;
        m_startAng = 0.0;
        m_endAng = 0.0;
        m_boxDirty = true;
        return *this;
    }
    AcGePoint2d s = startPoint(), c = m_center, e = endPoint();
    s.mirror(line);
    c.mirror(line);
    e.mirror(line);
    // A reflection reverses the turning direction.
    return set(s, c, e, !m_ccw);
}

AcGeCircArc2d AcGeCircArc2d::Transform(const AcGeMatrix2d& m) const {
    if (m_isCircle) return AcGeCircArc2d(m_center.Transform(m), m_radius);
    const double mid = (m_startAng + m_endAng) / 2;
    const AcGePoint2d onMid = IsAngleBetween(mid, ZrGeoLib::g_tol) ? PointAt(mid) : PointAt(mid + ZrMath::kPi);
    const AcGePoint2d s = startPoint().Transform(m), p = onMid.Transform(m), e = endPoint().Transform(m);
    if (IsCirArc(s, p, e, ZrGeoLib::g_tol)) return AcGeCircArc2d(s, p, e);
    // Start and end coincide (a whole turn between equal angles) or the arc
    // is too small for three distinct points: the three-point form has no
    // finite answer, so map the centre and keep the turning direction,
    // reversed when the matrix reflects.
    const bool reflects = m.m[0] * m.m[4] - m.m[1] * m.m[3] < 0;
    return AcGeCircArc2d(s, m_center.Transform(m), e, reflects ? !m_ccw : m_ccw);
}

ZrCurve2d* AcGeCircArc2d::Clone() const {
    AcGeCircArc2d* c = new AcGeCircArc2d();
    *c = *this;
    return c;
}

void AcGeCircArc2d::Flip() {
    if (m_isCircle) return;
    std::swap(m_startAng, m_endAng);
    m_ccw = !m_ccw;
}

// ---- sampling ----

void AcGeCircArc2d::GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const {
    if (m_isCircle) {
        GetCircleSampleBuffer(pts, tolerance);
        return;
    }
    const double sweep = GetArcSweepangle();
    const long n = ZrMath::GetArcBreakCount(m_radius, sweep, tolerance);
    pts.resize(static_cast<size_t>(n));
    size_t i = 0;
    SampleArc<false>(*this, sweep, n, [&](const AcGePoint2d& p) { pts[i++] = p; });
}

void AcGeCircArc2d::GetCircleSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const {
    const long k = OctantPointsFromTolerance(m_radius, tolerance);
    HalfCircle<false>(m_center, m_radius, m_ccw, k, pts);  // reserves room for the whole circle
    if (k >= 2) SecondHalf(pts, m_center.y, [&](const AcGePoint2d& p) { pts.push_back(p); });
}

void AcGeCircArc2d::getSamplePoints(std::vector<AcGePoint2d>& pts, const int& count) const {
    if (count < 1) {
        pts.clear();  // nothing to write; never beyond the vector
        return;
    }
    pts.resize(static_cast<size_t>(count));
    if (count == 1) {
        pts[0] = endPoint();
        return;
    }
    size_t i = 0;
    SampleArc<false>(*this, GetArcSweepangle(), count, [&](const AcGePoint2d& p) { pts[i++] = p; });
}

void AcGeCircArc2d::getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const {
    auto emit = [&](const AcGePoint2d& p) { sink.OnSample(p); };
    if (m_isCircle) {
        SampleCircle<false>(*this, OctantPointsFromTolerance(m_radius, tolerance), emit);
        return;
    }
    const double sweep = GetArcSweepangle();
    SampleArc<false>(*this, sweep, ZrMath::GetArcBreakCount(m_radius, sweep, tolerance), emit);
}

void AcGeCircArc2d::GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const {
    auto emit = [&](const AcGePoint2d& p) { sink.OnSample(p.x, p.y); };
    if (m_isCircle) {
        SampleCircle<false>(*this, OctantPointsFromTolerance(m_radius, tolerance), emit);
        return;
    }
    const double sweep = GetArcSweepangle();
    SampleArc<false>(*this, sweep, ZrMath::GetArcBreakCount(m_radius, sweep, tolerance), emit);
}

void AcGeCircArc2d::GetSamplePointXY(ZrSampleXY& sink, const int& count) const {
    auto emit = [&](const AcGePoint2d& p) { sink.OnSample(p.x, p.y); };
    if (m_isCircle)
        SampleCircle<false>(*this, OctantPointsFromCount(count), emit);
    else
        SampleArc<false>(*this, GetArcSweepangle(), count, emit);
}

void AcGeCircArc2d::GetFastSamplePointXY(ZrSampleXY& sink, const int& count) const {
    auto emit = [&](const AcGePoint2d& p) { sink.OnSample(p.x, p.y); };
    if (m_isCircle)
        SampleCircle<true>(*this, OctantPointsFromCount(count), emit);
    else
        SampleArc<true>(*this, GetArcSweepangle(), count, emit);
}
