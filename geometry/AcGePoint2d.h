/*
 * Defines a plane position with its arithmetic, mapping and tolerant comparison. Subtracting two
 * points yields a vector, and adding a vector to a point yields a point. Those mixed operators are
 * only declared here; their inline bodies sit in the vector header, which is included at the end,
 * so either header can be included first.
 */
#pragma once

#include "geometry/ZrTolerance.h"

// Forward declarations are enough here, because the class only names these types in references and
// return types.
class AcGeVector2d;
class AcGeMatrix2d;
class AcGeLineSeg2d;

// A position in the plane (millimetres in board use).
class AcGePoint2d {
public:
    // The default point is the origin, which also serves as the default centre of rotateBy and
    // scaleBy.
    AcGePoint2d() : x(0.0), y(0.0) {}
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    AcGePoint2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    // Adds coordinates, which is meant for averages such as (start + end) / 2 in
    // AcGeLineSeg2d::midPoint.
    AcGePoint2d operator+(const AcGePoint2d& p) const { return AcGePoint2d(x + p.x, y + p.y); }
    AcGePoint2d operator+(const AcGeVector2d& v) const;
    AcGePoint2d& operator+=(const AcGePoint2d& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    AcGePoint2d& operator+=(const AcGeVector2d& v);
    AcGePoint2d operator-(const AcGeVector2d& v) const;
    AcGeVector2d operator-(const AcGePoint2d& p) const;
    AcGePoint2d& operator-=(const AcGeVector2d& v);
    AcGePoint2d operator*(double s) const { return AcGePoint2d(x * s, y * s); }
    AcGePoint2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    AcGePoint2d operator/(double s) const { return AcGePoint2d(x / s, y / s); }
    AcGePoint2d& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }

    double distanceTo(const AcGePoint2d& p) const;
    AcGeVector2d asVector() const;

    AcGePoint2d& transformBy(const AcGeMatrix2d& m);
    AcGePoint2d Transform(const AcGeMatrix2d& m) const;
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& centre = AcGePoint2d());
    AcGePoint2d& mirror(const AcGeLineSeg2d& line);
    // Scales the point about the centre by the factor.
    AcGePoint2d& scaleBy(double s, const AcGePoint2d& centre = AcGePoint2d());

    // Strict comparison against the global EqualPoint.
    bool operator==(const AcGePoint2d& p) const;
    // Inherits the tolerance of ==, so points that differ by less than it are not unequal.
    bool operator!=(const AcGePoint2d& p) const { return !(*this == p); }
    // The default argument is evaluated at each call, so it follows the current global tolerance.
    bool isEqualTo(const AcGePoint2d& p, const ZrTolerance& t = ZrGeoLib::g_tol) const;

    static const AcGePoint2d m_kOrigin;

    double x;
    double y;
};

// Point arithmetic that yields vectors needs the vector class complete.
#include "geometry/AcGeVector2d.h"
