#pragma once

#include <vector>

#include "boardkit/shapes/ZrArcData.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoLoop;

// Simplification of dense point lists (sampled outlines, offset contours)
// into a few straight pieces and circular arcs, point thinning, and
// point-to-outline proximity tests. All lengths are millimetres. The
// functions keep no state and only read the global tolerance.

// One fitted piece. With pointCount 2 it is the straight line from the start
// to the end point (centre and direction unused); with more it is the arc
// from start to end about the centre in the flag's direction, fitted through
// that many input points, its start point counted. firstIndex is the index
// of the piece's first point in the fitted list. Never a full circle.
class OptimizCircle : public ZrArcData {
public:
    OptimizCircle() {}

    int pointCount = 0;
    int firstIndex = 0;
};

// Appends the fitted pieces to out in path order, each starting where the
// previous one ends (a non-empty out makes the first piece start at its last
// piece's end point). With closed set the first point is appended again when
// the list does not already end there. No piece sweeps more than pi, and no
// arc has a radius above 1000. The rout analyses pass tolerance 0.0254.
void ArcFitting(const std::vector<AcGePoint2d>& points, std::vector<OptimizCircle>& out, double tolerance, bool closed);

// Replaces runs of points that deviate at most tolerance from a line by the
// run's start and the projection of its last point onto that line; appends
// the thinned list to out. With fewer than three points out becomes a copy
// of in.
void loopOptimize1(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out, double tolerance);

// Thins a closed loop: a point is dropped when the segment from the last kept
// point to the point after it passes within 0.0127 of it and of every point
// dropped since. The first point is always kept. Replaces out; lists of
// fewer than four points are copied.
void loopOptimize(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out);

// True when some edge of the loop passes strictly closer than d to p. A null
// loop has no edges.
bool PointDistanceLoopEdge(AcGePoint2d p, ZrGeoLoop* loop, double d);

// True when some edge of the closed polygon (the closing edge included)
// passes strictly closer than d to p; edges shorter than 0.01 are ignored.
bool PointDistanceLoop(AcGePoint2d p, const std::vector<AcGePoint2d>& polygon, double d);
