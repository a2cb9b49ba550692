#pragma once

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

// Raw straight geometry shared by line features and stroked shapes. A plain
// value part without a table of virtual operations, so that it adds no
// pointer to every line of a board; it is never deleted through itself.
class ZrSegData {
public:
    ZrSegData() {}
    ZrSegData(const AcGePoint2d& start, const AcGePoint2d& end) : m_start(start), m_end(end) {}

    const AcGePoint2d& GetStartPoint() const { return m_start; }
    void SetStartPoint(const AcGePoint2d& p) { m_start = p; }
    const AcGePoint2d& GetEndPoint() const { return m_end; }
    void SetEndPoint(const AcGePoint2d& p) { m_end = p; }

    // End point minus start point.
    AcGeVector2d GetVector() const { return m_end - m_start; }
    // Direction from the end point back to the start point, in [0, 2pi).
    double GetAngle() const;
    double GetLength() const { return m_start.distanceTo(m_end); }

    AcGeLineSeg2d ToAcgeData() const { return AcGeLineSeg2d(m_start, m_end); }
    AcGeLineSeg2d TransToZrData() const { return AcGeLineSeg2d(m_start, m_end); }

protected:
    AcGePoint2d m_start;
    AcGePoint2d m_end;
};
