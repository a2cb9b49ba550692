#pragma once

#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrLayerref;
class ZrSymbol;

// One machining path of one router bit.
class ToolPath {
public:
    std::vector<AcGePoint2d> points;  // vertices in cutting order
    int kind = Groove;                // OutLine for an outline path, Groove for groove and repair paths
    double toolDiameter = 0;
    int toolIndex = 0;  // 0 to 4: symbol, colour and output group
    BoundBox box;       // cached box of the points; empty when made
    bool closed = false;
};

// An index range along a point list; end below start wraps past the end.
struct PathSegment {
    int start = 0;
    int end = 0;
};

// Candidate paths of one bit for one groove.
struct TOOL_PATH_INFO {
    std::vector<std::vector<AcGePoint2d>> paths;
    std::vector<std::vector<AcGePoint2d>> cutLoops;  // material edges the paths cut
    double offsetDiameter = 0;
    double toolDiameter = 0;
    int toolIndex = 0;
    int kind = Groove;
    bool cutLoopsMade = false;
};

// The three bit diameters of a rout run.
struct RoutParam {
    double firstToolDiameter = 1.59;
    double secondToolDiameter = 0.99;
    double thirdToolDiameter = 0.79;
};

// Turns the rout nets stored on a rout data layer into machining paths. The
// builder does not own the layers, the rout data or the tool paths it lists.
class RoutingToolPath {
public:
    RoutingToolPath() = default;

    // Merges the net's adjoining grooves, then its adjoining tabs. Surfaces
    // of the rout data layer whose "ptr_routLoop" named a merged loop are
    // pointed at the loop that replaced it.
    void MergeAdjoinGroove(RoutNet* net);

    // Replaces, in the working copy w of an outline, the stretch between the
    // points matching reference[first] and reference[second] (both included)
    // by the plug path. The stretch is the shorter way round the loop between
    // the two matches, whichever of them comes first; the plug path's first
    // point takes the place of the first match. atRunStart tells which end
    // of a run the plug belongs to; the rule above covers both ends.
    void ReplacePlugPoint(const std::vector<AcGePoint2d>& reference, std::vector<AcGePoint2d>& w,
                          const std::vector<AcGePoint2d>& plug, int first, int second, bool atRunStart);

    ZrLayerref* routLayerref = nullptr;     // the rout data layer (input)
    ZrLayerref* drillLayerref = nullptr;    // location holes; may be null
    ZrLayerref* toolPathLayerref = nullptr;  // the tool-path layer once made
    double firstToolDiameter = 1.59;
    double secondToolDiameter = 0.99;
    double thirdToolDiameter = 0.79;
    ZrSymbol* largeLocationSymbol = nullptr;
    ZrSymbol* smallLocationSymbol = nullptr;
    ZrSymbol* toolSymbols[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int nextSymbolIndex = 1;
    list_head* routNets = nullptr;  // head of the rout-net hand-over list
    std::vector<ToolPath*> toolPaths;
    double routTravel = 0;
    double routTravelPerSquareMetre = 0;
};
