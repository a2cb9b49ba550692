/*
 * Builds extents up from an empty box and compares them by overlap, containment and clearance.
 * Infinite starting edges let Combine work by plain minimum and maximum, with no case for the
 * first point. Intersect and Distance both ask IsOverLap first, so touching boxes yield a
 * degenerate common box and a clearance of 0.
 */
#include "boardkit/shapes/BoundBox.h"

#include <algorithm>
#include <cmath>

BoundBox::BoundBox() : minx(HUGE_VAL), maxx(-HUGE_VAL), maxy(-HUGE_VAL), miny(HUGE_VAL) {}

void BoundBox::Combine(double x, double y) {
    minx = std::min(minx, x);
    maxx = std::max(maxx, x);
    miny = std::min(miny, y);
    maxy = std::max(maxy, y);
}

void BoundBox::Combine(const BoundBox& b) {
    // Edge by edge, so that the empty box changes nothing.
    minx = std::min(minx, b.minx);
    maxx = std::max(maxx, b.maxx);
    miny = std::min(miny, b.miny);
    maxy = std::max(maxy, b.maxy);
}

void BoundBox::Extend(double d) {
    minx -= d;
    miny -= d;
    maxx += d;
    maxy += d;
}

void BoundBox::Offset(double dx, double dy) {
    minx += dx;
    maxx += dx;
    miny += dy;
    maxy += dy;
}

bool BoundBox::IsOverLap(const BoundBox& b) const {
    return !(minx > b.maxx || b.minx > maxx || miny > b.maxy || b.miny > maxy);
}

bool BoundBox::Intersect(const BoundBox& b, BoundBox& out) const {
    if (!IsOverLap(b)) return false;
    // The result is complete before it is assigned, so out may be one of the two input boxes.
    out = BoundBox(std::max(minx, b.minx), std::min(maxx, b.maxx), std::max(miny, b.miny), std::min(maxy, b.maxy));
    return true;
}

bool BoundBox::Contain(const BoundBox& b) const {
    return b.minx >= minx && maxx >= b.maxx && b.miny >= miny && maxy >= b.maxy;
}

bool BoundBox::Contain(AcGePoint2d p) const {
    return minx <= p.x && p.x <= maxx && miny <= p.y && p.y <= maxy;
}

BoundBox PointsBox(const std::vector<AcGePoint2d>& points) {
    BoundBox box;
    for (const AcGePoint2d& p : points) box.Combine(p.x, p.y);
    return box;
}

namespace {

// Gap between two ranges on one axis; 0 when they overlap or touch.
double AxisGap(double lo, double hi, double otherLo, double otherHi) {
    // For ranges 0 to 1 and 3 to 5 the candidates are 2 and 5, and the smaller is the gap.
    if (lo > otherHi || otherLo > hi) return std::min(std::fabs(otherLo - hi), std::fabs(lo - otherHi));
    return 0.0;
}

}  // namespace

double BoundBox::Distance(const BoundBox& b) const {
    if (IsOverLap(b)) return 0.0;
    const double dx = AxisGap(minx, maxx, b.minx, b.maxx);
    const double dy = AxisGap(miny, maxy, b.miny, b.maxy);
    return std::sqrt(dx * dx + dy * dy);
}

bool BoundBox::isEqual(BoundBox b, double tol) const {
    // Two empty boxes do not compare equal: infinity minus infinity is not a number, which fails
    // every comparison.
    return std::fabs(minx - b.minx) < tol && std::fabs(maxx - b.maxx) < tol && std::fabs(miny - b.miny) < tol &&
           std::fabs(maxy - b.maxy) < tol;
}

BoundBox BoundBox::GetSubBox(int i) const {
    const double w = (maxx - minx) / 2;
    const double h = (maxy - miny) / 2;
    // In a box 4 wide, quadrant 1 starts at minx + 2; bits above the second are ignored.
    const double x0 = minx + (i & 1) * w;
    const double y0 = miny + ((i >> 1) & 1) * h;
    return BoundBox(x0, x0 + w, y0, y0 + h);
}
