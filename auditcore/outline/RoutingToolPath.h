#pragma once

#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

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

// The indices of one run of outline points and all the others.
struct OutLinePointTypeInfo {
    const std::vector<AcGePoint2d>* outline = nullptr;
    std::vector<int> inRun;     // in run order
    std::vector<int> outOfRun;  // ascending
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

    // Adapts the net's loops at its tabs: the outline gets plug paths at each
    // straight tab, and grooves ending in a tab (or touching the outline's
    // box) are extended into it. Nothing without an outline loop.
    void ToolPathPlugToConnectTab(RoutNet* net);
    // Plugs the outline at one tab: a short detour at each end of every
    // stretch of the outline that runs along the tab.
    void ProfPlugToConnectTab(BoundBox tab, RoutLoop* outline);
    // Extends the groove into the tab by two offset points.
    void ToolPathPlugToConnectTab(BoundBox tab, RoutLoop* groove);
    // The plug path (corner, turn-in point, crossing) at the run end at aim,
    // and the outline indices it replaces; false when there is none.
    bool PlugPathOfAimPoint(bool vertical, int aim, BoundBox tab, PathSegment run,
                            const std::vector<AcGePoint2d>& points, std::vector<AcGePoint2d>& plug,
                            PathSegment& replaced);
    // False for an aim point on the far side of a tab from the board.
    bool CheckTabDirection(bool vertical, AcGePoint2d aim, BoundBox tab, const std::vector<AcGePoint2d>& points);
    void GetDirProfToConnectTab(bool vertical, AcGePoint2d aim, BoundBox tab, BoundBox& search, AcGeVector2d& across,
                                AcGeVector2d& along);
    void GetOutLinePointTypeInfo(const std::vector<AcGePoint2d>& points, PathSegment run, OutLinePointTypeInfo& info);
    // The larger side of the tab, or less: the probe's clearance to the
    // round drill holes centred in the tab.
    double GetExtendDistance(const AcGeLineSeg2d& probe, BoundBox tab);
    // The first crossing of the segment with the open polyline's edges.
    bool GetIntersectOfPointList(const AcGeLineSeg2d& seg, const std::vector<AcGePoint2d>& points,
                                 AcGePoint2d& crossing, int& edge);
    AcGeVector2d GetToolPathPlugOffsetVector(BoundBox& tab, BoundBox& overlap, bool& side);
    void GetToolPathPlugOffsetDistance(BoundBox& tab, bool& side, AcGeLineSeg2d& edgeLine, AcGeLineSeg2d& outerLine);
    // Half the largest bit that fits the crossings with the outer line, at
    // most half the tab's width across less 0.5 and 3 mil.
    double GetToolPathPlugDist(bool tall, BoundBox tab, BoundBox edgeCrossings, BoundBox outerCrossings);
    // The groove points inside the tab and their runs; -1 when none is inside.
    int GetToolPathSegmentVec(BoundBox tab, RoutLoop* groove, std::vector<int>& indices,
                              std::vector<PathSegment>& runs);
    int CalcToolPathOffsetPointPos(RoutLoop* groove, const std::vector<int>& indices, bool tall, bool side,
                                   PathSegment& ends);
    int CalcToolPathOffsetPoint(RoutLoop* groove, bool tall, bool side, double depth, BoundBox tab, BoundBox overlap,
                                AcGeVector2d& direction, PathSegment& ends, AcGePoint2d& first, AcGePoint2d& second);

    ZrLayerref* routLayerref = nullptr;      // the rout data layer (input)
    ZrLayerref* drillLayerref = nullptr;     // location holes; may be null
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
