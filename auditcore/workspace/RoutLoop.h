#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ToolPath;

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
inline RoutLoop* CreateRoutLoop() {
    return new RoutLoop();
}
inline void ReleaseRoutLoop(RoutLoop* loop) {
    delete loop;
}
