#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrBoundBox2d.h"
#include "geometry/ZrSampleCallback.h"
#include "geometry/ZrTolerance.h"

class AcGeCircArc2d;
class AcGeLineSeg2d;

// Kind of a concrete curve, as returned by GetCrvType.
enum ZrCurveType : int {
    kCrvLineSeg = 0,    // AcGeLineSeg2d
    kCrvCircArc = 1,    // AcGeCircArc2d
    kCrvComposite = 2,  // ZrCompositeCurve2d
    kCrvPolyline = 3,   // ZrPolyline2d
};

// The abstract curve of the engine: measurement against arcs, segments and
// points, a cached bounding box, end points, reversal, copying and sampling.
//
// Conventions of every implementation:
// - distances are clearances: 0 when the objects touch or cross;
// - closestPointTo returns the point on the curve it is called on and writes
//   the other object's point to its out argument; distanceToSeg and
//   distanceToArc write this curve's point first and the other's second;
// - the tolerance defaults to the global one, read at the moment of the call.
//
// The box cache is written by GetBoundBox even on a const curve, so one curve
// must not be used from two threads at once.
class ZrCurve2d {
public:
    virtual ZrCurveType GetCrvType() const = 0;
    virtual double distanceTo(const AcGeCircArc2d& arc, const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual double distanceTo(const AcGeLineSeg2d& seg, const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual double distanceTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual AcGePoint2d closestPointTo(const AcGeCircArc2d& arc, AcGePoint2d& onArc,
                                       const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual AcGePoint2d closestPointTo(const AcGeLineSeg2d& seg, AcGePoint2d& onSeg,
                                       const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual AcGePoint2d closestPointTo(const AcGePoint2d& p, const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual double distanceToSeg(const AcGeLineSeg2d& seg, AcGePoint2d& onThis, AcGePoint2d& onSeg,
                                 const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    virtual double distanceToArc(const AcGeCircArc2d& arc, AcGePoint2d& onThis, AcGePoint2d& onArc,
                                 const ZrTolerance& tol = ZrGeoLib::g_tol) const = 0;
    // The cached box, recomputed first when it is marked dirty.
    virtual ZrBoundBox2d GetBoundBox() const = 0;
    // A new heap copy of the same concrete class; the caller owns it.
    virtual ZrCurve2d* Clone() const = 0;
    virtual AcGePoint2d GetAnyPoint() const = 0;
    virtual AcGePoint2d startPoint() const = 0;
    virtual AcGePoint2d endPoint() const = 0;
    virtual AcGePoint2d midPoint() const = 0;
    // Reverses the direction: start and end change places.
    virtual void Flip() = 0;
    // Sample points from the start point to the end point, in order; the
    // tolerance is the chord tolerance for arcs.
    virtual void getSamplePoints(ZrSamplePoint& sink, const double& tolerance) const = 0;
    virtual void GetSamplePointXY(ZrSampleXY& sink, const double& tolerance) const = 0;
    // The segment appends its two points; arcs and composite curves replace
    // the list's content.
    virtual void GetSampleBuffer(std::vector<AcGePoint2d>& pts, const double& tolerance) const = 0;

    virtual ~ZrCurve2d() {}

protected:
    ZrCurve2d() = default;
    ZrCurve2d(const ZrCurve2d&) = default;
    ZrCurve2d& operator=(const ZrCurve2d&) = default;

    // Extent cache; starts empty and dirty. Operations that change the
    // geometry set m_boxDirty, GetBoundBox recomputes and clears it.
    mutable ZrBoundBox2d m_box;
    mutable bool m_boxDirty = true;
};
