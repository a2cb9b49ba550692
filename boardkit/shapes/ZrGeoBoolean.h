#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrGeoSurface;

// Unions, intersections and offsets of surfaces on the integer polygon
// library. Coordinates are converted at 1000000 / 25.4 units per millimetre
// (one unit is 25.4e-6 mm), rounded half away from zero to a 32-bit integer;
// arcs are flattened into chords within 0.00254 mm first, and results come
// back as straight-edged loops. Contours that the library's cleaning (1.415
// units) reduces to nothing, or that come out narrower than 0.00635 mm, are
// dropped.
//
// Every operation works on copies: the inputs are never changed. A
// coordinate that does not fit the 32-bit range (beyond about 54.5 m from the
// origin, or not a number) gives the empty result: nothing is appended.

// Corner joins of the offsets; the values are the polygon library's.
enum ZrJoinType : int {
    kJoinSquare = 0,
    kJoinRound = 1,
    kJoinMiter = 2,
};

// Empties out (the vector only; callers pass an empty one), then fills it with
// new surfaces covering the area both a and b cover. The caller owns them.
void SurfaceIntersection(ZrGeoSurface* a, ZrGeoSurface* b, std::vector<ZrGeoSurface*>& out);

// Merges shapes given in drawing order into the surfaces they cover: the
// union over the positive shapes of each one minus every negative shape drawn
// after it. Shapes before the first positive one are skipped; shapes whose
// geometry is not a surface contribute nothing. The new shapes, each holding
// a new surface and flagged as ZrGeoShape::Create makes them, are appended to
// out; the caller owns them.
void Contourize(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out);
// The same merge with arcs flattened to the given chord tolerance (in mm)
// instead of the shared one, for small shapes whose measures must stay exact.
void Contourize(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out, double chordTolerance);

// The same merge on the geometry engine's arc-keeping boolean operations:
// arcs of the input come back as arc vertices. Shapes whose outline gives no
// curve are left out with their holes; the first shape kept must be positive
// (negatives before it have nothing to cut).
void Contourize1(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out);

// Grows (delta > 0) or shrinks (delta < 0) one closed polygon in millimetres
// and appends every resulting polygon to out, in the library's order. Miter
// joins are limited at 78740 times the distance, so corners stay sharp;
// round joins use an arc tolerance of 9843 units (or a quarter of the
// distance, when that is smaller). A delta that rounds to 0 units (below
// 1.27e-5 mm) returns the polygon itself.
void ClosedPolygonOffset(const std::vector<AcGePoint2d>& points, double delta, ZrJoinType join,
                         std::vector<std::vector<AcGePoint2d>>& out);

// Grows or shrinks a set of surfaces taken together: outlines move out by
// delta and holes in by delta (the other way round for a negative delta), the
// outlines are united and the holes subtracted. Overlapping inputs merge; a
// hole of one input also removes material of another that covers it. The new
// surfaces are appended to out; the caller owns them.
void SurfaceOffset(const std::vector<ZrGeoSurface*>& surfaces, double delta, ZrJoinType join,
                   std::vector<ZrGeoSurface*>& out);
