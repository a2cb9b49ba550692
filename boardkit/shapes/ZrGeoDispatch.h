#pragma once

// Internal to the shape kinds: the dispatch of DistanceTo on the other
// object's kind. Every kind names its pair members alike (DistanceToSeg ...
// DistanceToVertex); the segment measures rectangles with DistanceToQuad1,
// hence the member for rectangles is a parameter. Any other kind gives 0.

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

template <class T, double (T::*ToQuad)(ZrGeoQuad*, AcGePoint2d&, AcGePoint2d&) = &T::DistanceToQuad>
double DispatchDistance(T* self, ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    switch (other->GetGeoType()) {
        case GEO_SEG:
            return self->DistanceToSeg(static_cast<ZrGeoSeg*>(other), p1, p2);
        case GEO_ARC:
            return self->DistanceToArc(static_cast<ZrGeoArc*>(other), p1, p2);
        case GEO_CIRCLE:
            return self->DistanceToCircle(static_cast<ZrGeoCircle*>(other), p1, p2);
        case GEO_QUAD:
            return (self->*ToQuad)(static_cast<ZrGeoQuad*>(other), p1, p2);
        case GEO_SURFACE:
            return self->DistanceToSurface(static_cast<ZrGeoSurface*>(other), p1, p2);
        case GEO_VERTEX:
            return self->DistanceToVertex(static_cast<ZrGeoVertex*>(other), p1, p2);
    }
    return 0.0;
}
