#pragma once

#include "geometry/AcGePoint2d.h"

// Callbacks through which curves hand out their sample points. A curve calls
// OnSample synchronously, once per point and in order, and never keeps the
// callback. Callbacks live on the caller's stack and are never deleted
// through these bases.

class ZrSampleXY {
public:
    virtual void OnSample(const double& x, const double& y) = 0;

protected:
    ~ZrSampleXY() = default;
};

class ZrSamplePoint {
public:
    virtual void OnSample(const AcGePoint2d& point) = 0;

protected:
    ~ZrSamplePoint() = default;
};
