#pragma once

#include "geometry/AcGePoint2d.h"

// A straight line segment from a start point to an end point.
class AcGeLineSeg2d {
public:
    AcGeLineSeg2d() {}
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : m_start(start), m_end(end) {}
    AcGeLineSeg2d(const AcGePoint2d& point, const AcGeVector2d& v) : m_start(point), m_end(point + v) {}

    AcGeLineSeg2d& set(const AcGePoint2d& start, const AcGePoint2d& end) {
        m_start = start;
        m_end = end;
        return *this;
    }

    AcGePoint2d startPoint() const { return m_start; }
    AcGePoint2d endPoint() const { return m_end; }

private:
    AcGePoint2d m_start;
    AcGePoint2d m_end;
};
