#pragma once

#include <utility>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ToolPath;
class ZrGeoLoop;
class ZrGeoShape;

// What a closed rout loop is.
enum BoardAttribute : int {
    Undetermined = 0,
    OutLine = 1,
    BoardRegion = 2,
    StampHole = 3,
    ConnectTab = 4,
    Groove = 5,
};

// One closed rout loop: the tool-centre path of a rout net. The surfaces
// drawn for a loop reference it through their "ptr_routLoop" attribute.
struct RoutLoop {
    int group = 0;                    // tool-path group number; 0 or less: not grouped yet
    std::vector<AcGePoint2d> points;  // closed polygon, the last point not repeated
    BoardAttribute attribute = Undetermined;
    BoundBox box;                      // cached; computed from the points while empty
    std::vector<ToolPath*> toolPaths;  // not owned
};

// A loop with no points, undetermined, empty box and no tool paths.
RoutLoop* CreateRoutLoop();
// Frees the loop with its point and tool-path lists (not the tool paths).
void ReleaseRoutLoop(RoutLoop* loop);

// One net of touching rout strokes with the closed loops made from them.
struct RoutNet {
    RoutNet();
    ~RoutNet();  // releases the loops, and the shapes when it owns them
    RoutNet(const RoutNet&) = delete;
    RoutNet& operator=(const RoutNet&) = delete;

    list_head links;                  // hand-over list; a new net links to itself
    std::vector<ZrGeoShape*> shapes;  // the strokes the analysis works on; owned when ownsShapes
    BoundBox box;                     // cached; shapes' box, or the loops' box once the net has loops
    double halfWidth = -1;            // dominant stroke half width (tool radius); -1 until computed
    bool isOuter = true;
    std::vector<RoutLoop*> loops;  // owned
    BoundBox shapeBox;             // cached union of the shapes' boxes
    // True when the shapes are the analysis' own copies of the rout layer's
    // strokes (and its bridging lines): they are released with the net, and
    // widening them never touches the rout layer.
    bool ownsShapes = false;

    static RoutNet* FromLink(list_head* link);

    // Groups the loops of the attribute whose boxes, grown by twice the half
    // width, overlap by more than 0.4 in x or y, and replaces each group by
    // the union of its loops (appended at the end of loops). For tabs the
    // single group is split along the net's edges, columns and rows first.
    // Each replaced loop is released; when replaced is given, every
    // (released loop, loop now covering it) pair is appended to it first, so
    // that whoever refers to a released loop can be pointed at its successor.
    void MergeAdjoinLoops(int attribute, std::vector<std::pair<RoutLoop*, RoutLoop*>>* replaced = nullptr);
    // With exactly one group: regroups it by the net's four edges and by
    // columns (tall loops) or rows of the inner loops.
    void RegroupTabLoops(std::vector<std::vector<RoutLoop*>>& groups);
    // Grows the loops by 1.2 half widths, unites them and shrinks the union
    // back into new loops of the attribute; false when an offset leaves
    // nothing or the union encloses a hole.
    bool UnionLoopGroup(const std::vector<RoutLoop*>& group, std::vector<RoutLoop*>& out, int attribute);
};

// Box of the points, cached in the loop while its box is empty.
BoundBox RoutLoopBox(RoutLoop* loop);
// The net's cached box; while empty, the union of its shapes' boxes.
BoundBox RoutNetBox(RoutNet* net);
// The union of the loops' boxes, stored in the net's box.
BoundBox RoutNetLoopBox(RoutNet* net);
// The cached union of the shapes' boxes.
BoundBox RoutNetShapeBox(RoutNet* net);
// Dominant half width of the net's line and arc strokes, counted in
// micro-inch buckets; buckets below 500 (0.0127 mm) are ignored, 0.0762 is the
// fallback, and ties keep the smaller width. Thinner strokes are raised to the
// result. Cached once positive.
double RoutNetHalfWidth(RoutNet* net);
// A new straight-edged loop through the points, in order; the caller owns it.
ZrGeoLoop* RoutLoopToGeoLoop(RoutLoop* loop);
