/*
 * Defines a plane displacement with its arithmetic, products, angles and tolerant tests, then
 * supplies the inline point operators that need both classes complete. The in-place members return
 * the vector itself so that calls can be chained, while normal and Rotate work on a copy. Lengths
 * are kept as given except where a member normalises, so the parallel and perpendicular tests
 * depend on the size of their operands.
 */
#pragma once

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrTolerance.h"

class AcGeMatrix2d;

// A displacement or direction in the plane.
class AcGeVector2d {
public:
    AcGeVector2d() : x(0.0), y(0.0) {}
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    AcGeVector2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    AcGeVector2d operator+(const AcGeVector2d& w) const { return AcGeVector2d(x + w.x, y + w.y); }
    AcGeVector2d& operator+=(const AcGeVector2d& w) {
        x += w.x;
        y += w.y;
        return *this;
    }
    AcGeVector2d operator-(const AcGeVector2d& w) const { return AcGeVector2d(x - w.x, y - w.y); }
    AcGeVector2d& operator-=(const AcGeVector2d& w) {
        x -= w.x;
        y -= w.y;
        return *this;
    }
    // Either argument may be this vector, since each component depends only on its own axis.
    AcGeVector2d& setToSum(const AcGeVector2d& w1, const AcGeVector2d& w2) {
        x = w1.x + w2.x;
        y = w1.y + w2.y;
        return *this;
    }
    // Lets the vector stand on the left; the result is a position, as with point + vector.
    AcGePoint2d operator+(const AcGePoint2d& p) const { return AcGePoint2d(x + p.x, y + p.y); }
    AcGeVector2d operator-() const { return AcGeVector2d(-x, -y); }
    AcGeVector2d& negate() {
        x = -x;
        y = -y;
        return *this;
    }

    AcGeVector2d operator*(double s) const { return AcGeVector2d(x * s, y * s); }
    AcGeVector2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    // The divisor is not checked: zero gives infinite or NaN components.
    AcGeVector2d operator/(double s) const { return AcGeVector2d(x / s, y / s); }
    AcGeVector2d& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
    AcGeVector2d& setToProduct(const AcGeVector2d& w, double s) {
        x = w.x * s;
        y = w.y * s;
        return *this;
    }

    double dotProduct(const AcGeVector2d& w) const { return x * w.x + y * w.y; }
    // Two vectors multiply to their dot product, while a number on the right scales: (1, 2) * (3,
    // 4) is 11, and (1, 2) * 3 is (3, 6).
    double operator*(const AcGeVector2d& w) const { return dotProduct(w); }

    // Maps the vector like a point, translation column included.
    AcGeVector2d& transformBy(const AcGeMatrix2d& m);
    // Unlike the scaling overload, this one mixes both components of w into each result.
    AcGeVector2d& setToProduct(const AcGeMatrix2d& m, const AcGeVector2d& w);

    double length() const;
    // Saves the square root when comparing lengths; the bound must then be squared as well.
    double lengthSqrd() const { return x * x + y * y; }

    // Unit length; a vector shorter than 1e-8 becomes (sqrt2/2, sqrt2/2).
    // The tolerance is accepted for interface compatibility and not consulted.
    AcGeVector2d& normalize(const ZrTolerance& t = ZrGeoLib::g_tol);
    AcGeVector2d normal(const ZrTolerance& t = ZrGeoLib::g_tol) const;

    // A quarter turn counter-clockwise in a y-up frame, with the length kept: (3, 0) becomes (0,
    // 3).
    AcGeVector2d perpVector() const { return AcGeVector2d(-y, x); }
    double angle() const;
    double angleTo(const AcGeVector2d& w) const;
    // Turns the direction by a; the result has unit length.
    AcGeVector2d& rotateBy(double a);
    AcGeVector2d Rotate(double a) const;
    AcGeVector2d& mirror(const AcGeVector2d& w);

    bool isParallelTo(const AcGeVector2d& w, const ZrTolerance& t = ZrGeoLib::g_tol) const;
    bool isPerpendicularTo(const AcGeVector2d& w, const ZrTolerance& t = ZrGeoLib::g_tol) const;
    bool isCodirectionalTo(const AcGeVector2d& w, const ZrTolerance& t = ZrGeoLib::g_tol) const;

    // Index 0 is x and every other index is y; there is no range check.
    double operator[](unsigned int i) const { return i == 0 ? x : y; }
    double& operator[](unsigned int i) { return i == 0 ? x : y; }

    bool operator==(const AcGeVector2d& w) const;
    // Negates the tolerant ==, so a difference below the global EqualVector on both axes does not
    // count.
    bool operator!=(const AcGeVector2d& w) const { return !(*this == w); }
    bool isEqualTo(const AcGeVector2d& w, const ZrTolerance& t = ZrGeoLib::g_tol) const;

    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    double x;
    double y;
};

// These bodies come after both classes because they build or read a complete AcGeVector2d. They
// must stay inline, since the header is included by several source files.
inline AcGePoint2d AcGePoint2d::operator+(const AcGeVector2d& v) const { return AcGePoint2d(x + v.x, y + v.y); }
inline AcGePoint2d& AcGePoint2d::operator+=(const AcGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
}
inline AcGePoint2d AcGePoint2d::operator-(const AcGeVector2d& v) const { return AcGePoint2d(x - v.x, y - v.y); }
// The result points from p to this point: (5, 1) - (2, 1) is (3, 0).
inline AcGeVector2d AcGePoint2d::operator-(const AcGePoint2d& p) const { return AcGeVector2d(x - p.x, y - p.y); }
inline AcGePoint2d& AcGePoint2d::operator-=(const AcGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
}
// Gives the displacement from the origin to the point.
inline AcGeVector2d AcGePoint2d::asVector() const { return AcGeVector2d(x, y); }
