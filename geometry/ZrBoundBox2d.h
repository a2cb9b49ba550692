#pragma once

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrTolerance.h"

class AcGeMatrix2d;

// Axis-aligned box. Storage order: min x, max x, max y, min y. The
// four-number constructor takes (min x, max x, min y, max y).
class ZrBoundBox2d {
public:
    ZrBoundBox2d();
    ZrBoundBox2d(double minX, double maxX, double minY, double maxY)
        : minx(minX), maxx(maxX), maxy(maxY), miny(minY) {}

    bool IsValid() const { return !(minx > maxx || miny > maxy); }

    double Width() const { return maxx - minx; }
    double Height() const { return maxy - miny; }
    double Area() const { return Width() * Height(); }
    AcGePoint2d Center() const { return AcGePoint2d((minx + maxx) / 2, (miny + maxy) / 2); }

    AcGePoint2d GetTopLeft() const { return AcGePoint2d(minx, maxy); }
    AcGePoint2d GetTopRight() const { return AcGePoint2d(maxx, maxy); }
    AcGePoint2d GetBottomLeft() const { return AcGePoint2d(minx, miny); }
    AcGePoint2d GetBottomRight() const { return AcGePoint2d(maxx, miny); }

    void Combine(double x, double y);
    void Combine(const ZrBoundBox2d& b);
    void Extend(double d);
    void Offset(double dx, double dy);
    ZrBoundBox2d operator*(double s) const;

    bool Contain(AcGePoint2d p, const ZrTolerance& t = ZrGeoLib::g_tol) const;
    bool Contain(const ZrBoundBox2d& b, const ZrTolerance& t = ZrGeoLib::g_tol) const;
    bool IsOverLap(const ZrBoundBox2d& b, const ZrTolerance& t = ZrGeoLib::g_tol) const;
    bool Intersect(const ZrBoundBox2d& b, ZrBoundBox2d& out) const;
    double Distance(const ZrBoundBox2d& b) const;
    ZrBoundBox2d GetSubBox(int i) const;
    // Maps the four corners and takes their bounds.
    ZrBoundBox2d& transformBy(AcGeMatrix2d m);

    // Storage order: min x, max x, max y, min y.
    double minx;
    double maxx;
    double maxy;
    double miny;
};
