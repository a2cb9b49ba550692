/*
 * Implements the mapping, measuring and comparison of points and vectors, and defines the shared
 * constants of both classes. Points and vectors go through a matrix the same way, using its upper
 * two rows. Equality and the parallel, perpendicular and codirectional tests take their bounds
 * from a tolerance, whereas normalize and angleTo use a fixed 1e-8 for vectors too short to have a
 * direction.
 */
#include "geometry/AcGePoint2d.h"

#include <cmath>

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGeVector2d.h"

const AcGePoint2d AcGePoint2d::m_kOrigin(0.0, 0.0);
const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);

// ---- AcGePoint2d ----

double AcGePoint2d::distanceTo(const AcGePoint2d& p) const {
    const double dx = x - p.x;
    const double dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m) {
    // Both results are computed before either is stored, since the second still needs the old x.
    const double nx = m.m[0] * x + m.m[1] * y + m.m[2];
    const double ny = m.m[3] * x + m.m[4] * y + m.m[5];
    x = nx;
    y = ny;
    return *this;
}

AcGePoint2d AcGePoint2d::Transform(const AcGeMatrix2d& m) const {
    AcGePoint2d p(*this);
    return p.transformBy(m);
}

AcGePoint2d& AcGePoint2d::rotateBy(double angle, const AcGePoint2d& centre) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Expanded form of turning about the centre, with the same offset terms as
    // AcGeMatrix2d::setToRotation.
    const double nx = x * c - y * s + (centre.y * s + centre.x * (1 - c));
    const double ny = x * s + y * c + (centre.y * (1 - c) - centre.x * s);
    x = nx;
    y = ny;
    return *this;
}

AcGePoint2d& AcGePoint2d::mirror(const AcGeLineSeg2d& line) {
    // If the ends of the line coincide within the global tolerance, the point is reflected through
    // the line's start instead.
    return transformBy(AcGeMatrix2d::mirroring(line));
}

AcGePoint2d& AcGePoint2d::scaleBy(double s, const AcGePoint2d& centre) {
    x = centre.x + (x - centre.x) * s;
    y = centre.y + (y - centre.y) * s;
    return *this;
}

bool AcGePoint2d::operator==(const AcGePoint2d& p) const { return isEqualTo(p, ZrGeoLib::g_tol); }

bool AcGePoint2d::isEqualTo(const AcGePoint2d& p, const ZrTolerance& t) const {
    const double g = t.EqualPoint();
    // Each axis is tested separately, so the accepted region is a square. With a bound of 0.01, an
    // offset of (0.009, 0.009) counts as equal although the distance is about 0.0127.
    return std::fabs(x - p.x) < g && std::fabs(y - p.y) < g;
}

// ---- AcGeVector2d ----

AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m) { return setToProduct(m, *this); }

AcGeVector2d& AcGeVector2d::setToProduct(const AcGeMatrix2d& m, const AcGeVector2d& w) {
    // w may be this vector, as it is when called from transformBy, so both results are held back
    // until w has been read.
    const double nx = m.m[0] * w.x + m.m[1] * w.y + m.m[2];
    const double ny = m.m[3] * w.x + m.m[4] * w.y + m.m[5];
    x = nx;
    y = ny;
    return *this;
}

double AcGeVector2d::length() const { return std::sqrt(x * x + y * y); }

AcGeVector2d& AcGeVector2d::normalize(const ZrTolerance&) {
    // The zero-length threshold is fixed: callers rely on it whatever
    // tolerance is current.
    const double len = length();
    if (len < 1e-8) {
        x = y = std::sqrt(2.0) / 2.0;
    } else {
        x /= len;
        y /= len;
    }
    return *this;
}

// Returns the unit vector along this one, not a perpendicular; perpVector gives that.
AcGeVector2d AcGeVector2d::normal(const ZrTolerance& t) const {
    AcGeVector2d v(*this);
    return v.normalize(t);
}

double AcGeVector2d::angle() const {
    double a = std::atan2(y, x);
    // Shifts negative angles up a full turn: (0, -1) gives 3/2 pi, not -pi/2.
    if (a < 0) a += 2.0 * M_PI;
    return a;
}

double AcGeVector2d::angleTo(const AcGeVector2d& w) const {
    const double la = length();
    const double lb = w.length();
    // With no usable length the result is a signed difference of directions, unlike the 0 to pi
    // range of the normal path.
    if (la <= 1e-8 || lb <= 1e-8) return std::atan2(w.y, w.x) - std::atan2(y, x);
    const double q = (w.x * x + w.y * y) / la / lb;
    const double a = std::acos(q);
    // Rounding can push q just outside -1 to 1, where acos yields NaN. A q near -1 then means
    // opposite vectors, and otherwise the angle is taken as 0.
    if (std::isnan(a)) return (-1e-8 < q + 1 && q + 1 < 1e-8) ? M_PI : 0.0;
    return a;
}

AcGeVector2d& AcGeVector2d::rotateBy(double a) {
    // The old direction must be read before x and y are overwritten. A zero vector counts as angle
    // 0 and becomes (cos a, sin a).
    const double d = std::atan2(y, x) + a;
    x = std::cos(d);
    y = std::sin(d);
    return *this;
}

AcGeVector2d AcGeVector2d::Rotate(double a) const {
    AcGeVector2d v(*this);
    return v.rotateBy(a);
}

AcGeVector2d& AcGeVector2d::mirror(const AcGeVector2d& w) {
    // The mirror line runs through the origin along w, so the offset entries are zero. A w within
    // the global point tolerance of zero negates the vector.
    const AcGeMatrix2d m = AcGeMatrix2d::mirroring(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(w.x, w.y)));
    const double nx = m.m[0] * x + m.m[1] * y + m.m[2];
    const double ny = m.m[3] * x + m.m[4] * y + m.m[5];
    x = nx;
    y = ny;
    return *this;
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& w, const ZrTolerance& t) const {
    // The cross product is not normalised, so longer vectors are judged more strictly. With a
    // bound of 0.001, (1, 0) and (1, 0.0005) pass, but (10, 0) and (10, 0.005) give 0.05 and fail.
    // Opposite vectors pass, and so does a zero vector.
    return std::fabs(w.y * x - w.x * y) <= t.EqualVector();
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& w, const ZrTolerance& t) const {
    // The dot product is not normalised either, so the vectors' lengths affect the result here as
    // well.
    return std::fabs(w.x * x + w.y * y) <= t.EqualVector();
}

bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& w, const ZrTolerance& t) const {
    const double e = t.EqualVector();
    if (std::fabs(x * w.y - w.x * y) > e) return false;
    // When the x components agree, the sign of the y ratio decides, which covers vertical vectors:
    // (0, 1) and (0, 3) give 3. Otherwise the x ratio decides: (1, 2) and (2, 4) give 2.
    if (std::fabs(w.x - x) < e) {
        if (std::fabs(w.y - y) < e) return true;
        return w.y / y > 0;
    }
    return w.x / x > 0;
}

bool AcGeVector2d::operator==(const AcGeVector2d& w) const { return isEqualTo(w, ZrGeoLib::g_tol); }

bool AcGeVector2d::isEqualTo(const AcGeVector2d& w, const ZrTolerance& t) const {
    const double e = t.EqualVector();
    return std::fabs(x - w.x) < e && std::fabs(y - w.y) < e;
}
