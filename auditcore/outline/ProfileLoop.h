#pragma once

#include <cstdint>
#include <vector>

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrLayerref;

// Traces the closed outer boundary of loose outline strokes (segments and
// arcs drawn end to end, with small gaps, overlaps, T-junctions and tabs).
// The walk always takes the sharpest turn, bridges gaps up to a tolerance,
// splits strokes where other strokes meet them and backtracks out of dead
// ends. The result is the loop's corner points in walking order, the first
// point not repeated; on false the result is untouched.
//
// Shapes form: stroked segments give their centre lines, stroked arcs are
// sampled into 4 to 256 points, other shapes count only when their source
// feature is a line.
bool CallProfileInterface(std::vector<ZrGeoShape*>& shapes, std::vector<AcGePoint2d>& result);
// Segments form: the list is prepared in place (segments covered by a
// colinear segment in the same direction, and exact duplicates, are removed).
bool CallProfileInterface(std::vector<AcGeLineSeg2d>& segments, std::vector<AcGePoint2d>& result);

// Work spent by the last segments-form call on this thread: edges expanded
// plus backtracking steps, summed over every attempt. Each attempt is cut
// off after kProfileWorkBudget units, so the result never depends on the
// speed of the machine.
constexpr std::int64_t kProfileWorkBudget = 2000000;
std::int64_t LastProfileTraceWork();

// Edges made by the largest attempt of the last segments-form call on this
// thread: its strokes, the pieces they were cut into and the bridges.
std::int64_t LastProfileTraceEdges();

// One pass of an attempt can cut an edge at up to 300 contacts and make an
// edge for each, and the new edges are expanded in turn, so the work budget
// alone bounds neither the memory nor the time of an attempt: a dozen crossing
// strokes can make edges without end. An attempt fails like one over its work
// budget once it has made more than kProfileEdgeBase + kProfileEdgesPerStroke
// edges per stroke; the pass that crosses the cap adds at most one cut's
// edges (2 x 300 + 1). The densest outlines seen make about 40 edges per
// stroke (a 20k-stroke board with corners sampled far below the gap), small
// ones a few thousand edges in all.
constexpr std::int64_t kProfileEdgeBase = 500000;
constexpr std::int64_t kProfileEdgesPerStroke = 64;

// For tests, on this thread: the base of the edge cap instead of
// kProfileEdgeBase, so that a runaway attempt is stopped after a few
// thousand edges.
void SetProfileTraceEdgeBase(std::int64_t base);

// For tests, on this thread: true makes the tracer find overlapping and
// nearby segments by walking its whole lists instead of its grids. Both ways
// give the same result; the default is the grids.
void SetProfileTracePlainScan(bool plain);

// Collects the chain of strokes joined end to end with a start stroke, in
// breadth-first order, the start stroke first. Nothing is collected without a
// layer or start shape, or when the start shape is not a segment or an arc.
// The layer's searched marks are cleared afterwards.
class AdjoinGeoshapeSearch {
public:
    void Search();

    ZrLayerref* layer = nullptr;
    ZrGeoShape* startShape = nullptr;
    std::vector<ZrGeoShape*> foundShapes;
};
