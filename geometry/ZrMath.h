/*
 * Declares number helpers that are called on the class itself, without an object. The comparing
 * functions take a tolerance as their last argument, and a call that leaves it out reads the
 * global one at that moment.
 */
#pragma once

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrTolerance.h"

// Result and request of the tolerant comparison.
enum COMPAREVAL : int {
    COMPARE_EQUAL = 0,
    COMPARE_GREATER = 1,
    COMPARE_LESS = 2,
    COMPARE_GREATER_EQUAL = 3,  // request only
    COMPARE_LESS_EQUAL = 4,     // request only
};

// Static helpers for angles (radians), tolerant comparisons, rounding, powers,
// arc break counts and a table-driven sine and cosine.
class ZrMath {
public:
    static constexpr double kPi = 3.14159265358979323846;
    static constexpr double kTwoPi = 2.0 * kPi;

    // The class has no data members, so there is nothing to copy.
    ZrMath& operator=(const ZrMath&) { return *this; }

    static int Round(const double& x);
    static double Pow(const double& x, const double& y);
    static AcGePoint2d Pow(const AcGePoint2d& p, const double& y);

    static double Rad2Deg(const double& a);
    static double Deg2Rad(const double& a);
    static double Rad2Gra(const double& a);
    static double Gra2Rad(const double& a);

    static double CorrectAngle(const double& a);
    static double CorrectAngleU(const double& a);
    static double GetAngleDifferenceU(const double& a, const double& b);
    static bool IsAngleBetween(const double& angle, const double& start, const double& end,
                               const bool& counterClockwise, const ZrTolerance& tol = ZrGeoLib::g_tol);

    // The result is a code and not a truth value: equal is 0, so a bare if (Compare(a, b)) is
    // taken when the values differ.
    static COMPAREVAL Compare(const double& a, const double& b, const ZrTolerance& tol = ZrGeoLib::g_tol);
    // A COMPAREVAL as the third argument selects this yes-or-no form; a ZrTolerance in that place
    // selects the three-way form above.
    static bool Compare(const double& a, const double& b, const COMPAREVAL& request,
                        const ZrTolerance& tol = ZrGeoLib::g_tol);
    static bool IsValueBetween(const double& v, const double& a, const double& b,
                               const ZrTolerance& tol = ZrGeoLib::g_tol);

    static int GetArcBreakCount(const double& radius, const double& sweep, const double& tolerance);

    static double FastSin(const double& a);
    static double FastCos(const double& a);
};
