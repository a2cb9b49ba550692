/*
 * Keeps an axis-aligned box as four running limits that grow by minimum and maximum. A default box
 * starts inverted, so points or boxes can be combined into it without a special first case, and
 * transformBy rebuilds its result the same way. Intersect and Distance both rely on IsOverLap with
 * the global tolerance to choose their branch.
 */
#include "geometry/ZrBoundBox2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/AcGeMatrix2d.h"

// Inverted infinities make IsValid false until the first point replaces all four limits; combining
// an empty box into another changes nothing.
ZrBoundBox2d::ZrBoundBox2d() : minx(HUGE_VAL), maxx(-HUGE_VAL), maxy(-HUGE_VAL), miny(HUGE_VAL) {}

void ZrBoundBox2d::Combine(double x, double y) {
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
}

void ZrBoundBox2d::Combine(const ZrBoundBox2d& b) {
    minx = std::min(minx, b.minx);
    maxx = std::max(maxx, b.maxx);
    miny = std::min(miny, b.miny);
    maxy = std::max(maxy, b.maxy);
}

void ZrBoundBox2d::Extend(double d) {
    minx -= d;
    maxx += d;
    miny -= d;
    maxy += d;
}

void ZrBoundBox2d::Offset(double dx, double dy) {
    minx += dx;
    maxx += dx;
    miny += dy;
    maxy += dy;
}

ZrBoundBox2d ZrBoundBox2d::operator*(double s) const { return ZrBoundBox2d(minx * s, maxx * s, miny * s, maxy * s); }

bool ZrBoundBox2d::Contain(AcGePoint2d p, const ZrTolerance& t) const {
    const double e = t.EqualPoint();
    return minx - e <= p.x && p.x <= maxx + e && miny - e <= p.y && p.y <= maxy + e;
}

bool ZrBoundBox2d::Contain(const ZrBoundBox2d& b, const ZrTolerance& t) const {
    const double e = t.EqualPoint();
    return minx - b.minx <= e && b.maxx - maxx <= e && miny - b.miny <= e && b.maxy - maxy <= e;
}

// A gap of up to e on either axis still counts as overlap, so touching boxes do too.
bool ZrBoundBox2d::IsOverLap(const ZrBoundBox2d& b, const ZrTolerance& t) const {
    const double e = t.EqualPoint();
    return minx - b.maxx <= e && b.minx - maxx <= e && miny - b.maxy <= e && b.miny - maxy <= e;
}

bool ZrBoundBox2d::Intersect(const ZrBoundBox2d& b, ZrBoundBox2d& out) const {
    if (!IsOverLap(b, ZrGeoLib::g_tol)) return false;
    // The result is built before the assignment, so out may be one of the two inputs.
    out = ZrBoundBox2d(std::max(minx, b.minx), std::min(maxx, b.maxx), std::max(miny, b.miny), std::min(maxy, b.maxy));
    return true;
}

double ZrBoundBox2d::Distance(const ZrBoundBox2d& b) const {
    if (IsOverLap(b, ZrGeoLib::g_tol)) return 0.0;
    double dx = 0.0;
    // The smaller difference is the gap, the larger spans both boxes: 0..2 and 5..9 give 9 and 3,
    // so dx is 3.
    if (minx > b.maxx || b.minx > maxx) dx = std::min(std::fabs(minx - b.maxx), std::fabs(b.minx - maxx));
    double dy = 0.0;
    if (miny > b.maxy || b.miny > maxy) dy = std::min(std::fabs(miny - b.maxy), std::fabs(b.miny - maxy));
    return std::sqrt(dx * dx + dy * dy);
}

ZrBoundBox2d ZrBoundBox2d::GetSubBox(int i) const {
    const double w = (maxx - minx) / 2;
    const double h = (maxy - miny) / 2;
    // Bit 0 selects the right half and bit 1 the upper half; i = 2 is the top left quarter. Higher
    // bits are ignored.
    const double x0 = minx + (i & 1) * w;
    const double y0 = miny + ((i >> 1) & 1) * h;
    return ZrBoundBox2d(x0, x0 + w, y0, y0 + h);
}

ZrBoundBox2d& ZrBoundBox2d::transformBy(AcGeMatrix2d m) {
    if (!IsValid()) return *this;  // the empty box stays empty
    // All four corners: a rotation by other than a quarter turn moves the
    // other two corners outside the box of the first two.
    const AcGePoint2d corners[4] = {GetBottomLeft(), GetBottomRight(), GetTopLeft(), GetTopRight()};
    ZrBoundBox2d r;
    for (AcGePoint2d c : corners) {
        c.transformBy(m);
        r.Combine(c.x, c.y);
    }
    *this = r;
    return *this;
}
