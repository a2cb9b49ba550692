#pragma once

#include <bitset>
#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrCurve2d.h"

class AcGeMatrix2d;

// A straight line segment from a start point to an end point. A segment whose
// end points coincide is allowed; every operation gives a defined result.
//
// Tolerances: with e = EqualPoint and V = EqualVector of the tolerance passed,
// coordinates and boxes compare against e, unnormalised cross products and
// projection parameters against e squared or V squared.
class AcGeLineSeg2d : public ZrCurve2d {
public:
    AcGeLineSeg2d() {}
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : m_start(start), m_end(end) {}
    AcGeLineSeg2d(const AcGePoint2d& point, const AcGeVector2d& v) : m_start(point), m_end(point + v) {}
    // The copy starts with an empty, dirty box cache.
    AcGeLineSeg2d(const AcGeLineSeg2d& other) : ZrCurve2d(), m_start(other.m_start), m_end(other.m_end) {}
    // Copies the cached box and its dirty mark too.
    AcGeLineSeg2d& operator=(const AcGeLineSeg2d& other) = default;

    AcGeLineSeg2d& set(const AcGePoint2d& start, const AcGePoint2d& end) {
        m_start = start;
        m_end = end;
        m_boxDirty = true;
        return *this;
    }
    AcGeLineSeg2d& set(const AcGePoint2d& point, const AcGeVector2d& v) { return set(point, point + v); }

    double length() const { return (m_end - m_start).length(); }
    // end - start, not normalised.
    AcGeVector2d direction() const { return m_end - m_start; }
    // Side value of p against the directed line start -> end, unnormalised
    // (scaled by the length): positive to the right of the direction, negative
    // to the left (y-up frame).
    double Mult(const AcGePoint2d& p) const;
    AcGePoint2d evalPoint(double t) const { return m_start + (m_end - m_start) * t; }
    // |p - start| / |end - start|, negative when p lies behind the start.
    double GetTVal(const AcGePoint2d& p) const;
    bool IsPointOnSeg(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const;

    bool isParallelTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    bool isPerpendicularTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    bool isColinearTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const;

    // Touch test: the segments cross, touch or overlap.
    bool intersectWith(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    // The crossing point of the two segments.
    bool intersectWith(const AcGeLineSeg2d& seg, AcGePoint2d& at, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    // Full classification: count 1 with a proper crossing or one touching end
    // point, count 2 for an overlap delimited by two end points. Bits 0-3 name
    // the first point (seg start, seg end, this start, this end on the other
    // segment), bits 4-6 the second (seg end, this start, this end).
    bool intersectWith(const AcGeLineSeg2d& seg, int& count, std::bitset<7>& flags, AcGePoint2d& first,
                       AcGePoint2d& second, const ZrTolerance& tol = ZrGeoLib::g_tol) const;

    // Same start and same end by the strict global point equality; the
    // tolerance is not consulted and a reversed segment is not equal.
    bool isEqualTo(AcGeLineSeg2d seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    AcGeLineSeg2d Transform(const AcGeMatrix2d& m) const;

    // ZrCurve2d
    ZrCurveType GetCrvType() const override { return kCrvLineSeg; }
    double distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onArc,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                         const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    double distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onArc,
                         const ZrTolerance& tol = ZrGeoLib::g_tol) const override;
    ZrBoundBox2d GetBoundBox() const override { return Box(); }
    ZrCurve2d* Clone() const override;
    AcGePoint2d GetAnyPoint() const override { return midPoint(); }
    AcGePoint2d startPoint() const override { return m_start; }
    AcGePoint2d endPoint() const override { return m_end; }
    AcGePoint2d midPoint() const override { return (m_start + m_end) / 2; }
    void Flip() override;
    void getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const override;
    void GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const override;
    void GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const override;

    ~AcGeLineSeg2d() override {}

private:
    // The cached box, recomputed when dirty.
    const ZrBoundBox2d& Box() const {
        if (m_boxDirty) UpdateBox();
        return m_box;
    }
    void UpdateBox() const;
    // Nearest point by the clamped projection, without the axis-parallel
    // early answers of closestPointTo.
    AcGePoint2d ProjectClamped(const AcGePoint2d& p, const ZrTolerance& tol) const;

    AcGePoint2d m_start;
    AcGePoint2d m_end;
};
