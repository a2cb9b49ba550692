#pragma once

#include <vector>

#include "geometry/ZrCurve2d.h"

// A chain of line segments and arcs that owns its members. Each member's end
// point is the next member's start point; IsPointIn, Area and Orientation
// expect the chain to be closed (the last end point is the first start
// point). The class does not check either.
//
// Operations on a composite curve without members: distances are +infinity,
// points (0, 0), the box is empty, sampling sends nothing.
//
// No copy construction or assignment: Clone is the deep copy.
class ZrCompositeCurve2d : public ZrCurve2d {
public:
    ZrCompositeCurve2d() {}
    ZrCompositeCurve2d(const ZrCompositeCurve2d&) = delete;
    ZrCompositeCurve2d& operator=(const ZrCompositeCurve2d&) = delete;
    // Deletes every member.
    ~ZrCompositeCurve2d() override;

    // Appends c and takes ownership of it.
    void append(ZrCurve2d* c);
    // Replaces the members by the given curves and takes ownership of them.
    // Members held before that are not in the new list are deleted.
    void SetCurveList(const std::vector<ZrCurve2d*>& curves);
    // The member pointers; ownership stays with the composite curve.
    void GetCurveList(std::vector<ZrCurve2d*>& curves) const { curves = m_curves; }
    int GetCurveCnt() const { return static_cast<int>(m_curves.size()); }

    // Crossing count along the ray from p towards +x; segments by their edge,
    // arcs by the polyline through their key points at the ray's height.
    bool IsPointIn(const AcGePoint2d& p) const;
    // Enclosed area by the trapezoid sum over the sample points; 0 for fewer
    // than three members.
    double Area(const double& tolerance) const;
    // True for a counter-clockwise loop (y up); false for fewer than three
    // members.
    bool Orientation() const;

    // Nearest points between two composite curves: returns the point on this
    // curve and writes the other curve's point to onOther.
    AcGePoint2d closestPointTo(const ZrCompositeCurve2d& other, AcGePoint2d& onOther,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const;
    double distanceToComposite(const ZrCompositeCurve2d& other, AcGePoint2d& onThis, AcGePoint2d& onOther,
                               const ZrTolerance& tol = ZrGeoLib::g_tol) const;

    // ZrCurve2d. Members are measured with the global tolerance; a search
    // stops with distance 0 as soon as a member comes closer than the
    // EqualPoint of the tolerance passed in.
    ZrCurveType GetCrvType() const override { return kCrvComposite; }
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
    // The union of the members' boxes.
    ZrBoundBox2d GetBoundBox() const override;
    // The members are cloned; the copy's box cache is marked dirty.
    ZrCurve2d* Clone() const override;
    AcGePoint2d GetAnyPoint() const override;
    AcGePoint2d startPoint() const override;
    AcGePoint2d endPoint() const override;
    // No caller needs the middle of a chain: always (0, 0).
    AcGePoint2d midPoint() const override { return AcGePoint2d(0, 0); }
    // Reverses the member order and every member.
    void Flip() override;
    // The first member's start point, then every member's points without its
    // first (the joint).
    void getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const override;
    void GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const override;
    // Replaces the list's content by the sample points.
    void GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const override;

private:
    // Twice the signed area from the trapezoid sum at the given chord
    // tolerance; positive for a counter-clockwise loop.
    double SignedSum(double tolerance) const;

    std::vector<ZrCurve2d*> m_curves;
};
