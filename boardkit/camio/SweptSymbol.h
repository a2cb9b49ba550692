#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrSymbol;

// The area a symbol covers when it is moved along a path of points: the
// union of the symbol at every point of the path and of the band that each
// edge of the symbol's outlines (and holes) sweeps along each step of the
// path. This is exact for straight steps; arcs are followed in steps whose
// chords stay within the tolerance. The new surfaces' shapes are appended to
// out and belong to the caller. Clear parts of the symbol are not swept.
void SweepSymbolAlong(ZrSymbol* symbol, const std::vector<AcGePoint2d>& path, double tolerance,
                      std::vector<ZrGeoShape*>& out);

// The points a line or an arc runs through, in order (an arc in chords within
// the tolerance); empty for any other kind.
std::vector<AcGePoint2d> DrawPath(ZrEntity* entity, double tolerance);
