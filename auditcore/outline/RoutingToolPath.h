#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrEntity;
class ZrLayerref;
class ZrSymbol;

// The mark of the tool-path layers the builder makes (see ZrDerivedLayer.h).
inline constexpr char kRoutPathLayerMark[] = "bool_layer_routPath";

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
// builder does not own the layers or the rout data. It owns every tool path it
// makes (the loops' toolPaths only refer to them); a copy shares them, and
// they are freed with the last builder that holds them.
class RoutingToolPath {
public:
    RoutingToolPath() = default;

    // Builds the tool-path layer "<prefix>rou" beside the rout data layer:
    // the location holes, then per net the merged grooves and tabs, the
    // outline and groove paths, their order, and the rout entities. Nothing
    // is made without rout nets. toolPaths starts empty on every run.
    void CreateToolPath();
    // Reads the rout nets; false (nothing made) without any. Makes the
    // tool-path layer otherwise.
    bool InitData();
    // Copies the 2.101 and 2.05 holes of the drill layer: always when they
    // lie outside the rout data's box, else only on a connecting tab.
    void CopyLocationHole();
    // True when a tab surface of the rout data lies within 0.01 of the
    // centre of the entity's box.
    bool CheckHoleInConnectTab(ZrEntity* entity);

    // Makes "<prefix>rou" (or "Defaultrou") in the rout data layer's step,
    // the name claimed as ClaimDerivedLayerName does: a layer of that name
    // that is no earlier tool-path layer stays, and the new one takes a free
    // name.
    void CreateRoutLayer();
    // A circle symbol of the radius on the tool-path layer, with the next
    // symbol index.
    void CreateTool(double radius, ZrSymbol*& symbol);
    // One rout entity of fitted lines and arcs per path with points, in the
    // tool-index order 0 to 4; pieces carry "ptr_entity_routing".
    void SaveToolPath();
    // Total path length in mm; the closing edge counts for closed paths only.
    double GetRoutTravel();
    // routTravel (m) and routTravelPerSquareMetre from the outline loops'
    // box; false, changing nothing, without an outline loop; false with the
    // figure per square metre 0 for a box of no area.
    bool TempWriteLog();
    // TempWriteLog, then one line appended to "RoutTravel.csv" in the day's
    // folder (local date) under the TestLog root, a header first in a new
    // file. The file is locked while writing, so processes do not interleave.
    // False when there is no outline box or the file cannot be written.
    bool WriteLog();
    // The TestLog root: the one set, else $XDG_DATA_HOME/Pellora/TestLog
    // (~/.local/share/Pellora/TestLog without it). An empty path restores
    // the default.
    static void SetTestLogRoot(const std::filesystem::path& root);
    static std::filesystem::path GetTestLogRoot();
    // The union of the boxes of each net's first outline loop; false when
    // no net has one.
    bool GetOutLineBox(BoundBox& box);

    // Outline and groove paths of one loop.
    // One closed first-bit path around the outline (reversed), plus
    // third-bit repair pieces for the corners it cannot reach.
    void CreateToolPathOfOutLine(RoutLoop* loop);
    // The groove's paths of the bit, or pair of bits, that reproduces it
    // best; nothing for a groove under 0.75 in either direction.
    void CreateToolPathOfCrooveEx(RoutLoop* loop);
    // Insets L by offset keeping every piece wider or taller than minimum
    // (or the only one) in info's paths; their number, -1 for nothing.
    int OffsetGrooveLoop(const std::vector<AcGePoint2d>& L, double offset, TOOL_PATH_INFO& info, double minimum);
    // The path offset by r gives one loop whose area matches L's within the
    // relative tolerance.
    bool CheckToolPathValid(const std::vector<AcGePoint2d>& L, const std::vector<AcGePoint2d>& P, double r,
                            double tolerance);
    // The first of the diameters less 1, 2, ... mil (up to tries) whose inset
    // of L gives one loop: out, and diameter reduced; false otherwise.
    bool CheckOffsetPathByOneMil(const std::vector<AcGePoint2d>& L, int tries, double& diameter,
                                 std::vector<AcGePoint2d>& out);
    // The same, also asking the reduced bit's cut edge to follow L.
    bool CheckOffsetPathByOneMilEx(const std::vector<AcGePoint2d>& L, int tries, double& diameter,
                                   std::vector<AcGePoint2d>& out);
    // Whether A follows B within x: no two consecutive points of A off B
    // over more than 0.1 of A's length.
    bool IsCoincideLoop(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B, double x);
    bool IsCoincideCutLoopByToolLoop(const std::vector<AcGePoint2d>& A, double a, const std::vector<AcGePoint2d>& B,
                                     double b);
    bool RecordToolPathByOneself(RoutLoop* loop, TOOL_PATH_INFO& info);
    // The big bit's path with the small bit's repair pieces, or the small bit
    // alone when it is needed along most of the loop.
    bool RecordToolPathUseTwoTool(RoutLoop* loop, TOOL_PATH_INFO& big, TOOL_PATH_INFO& small, bool recordBig);
    // Several big-bit paths with small-bit pieces where every big path leaves
    // material; false when the small bit is needed along more than 60 %.
    bool RecordToolPathByMulripleUseTwoTool(RoutLoop* loop, TOOL_PATH_INFO& big, TOOL_PATH_INFO& small);

    // Small-bit repair paths. a and b move each path onto its cut edge.
    bool GetRepairPath(const std::vector<AcGePoint2d>& P, double a, const std::vector<AcGePoint2d>& S, double b,
                       std::vector<ToolPath*>& out);
    bool SmallToolCheck(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                        const std::vector<AcGePoint2d>& S, const std::vector<AcGePoint2d>& bigPath,
                        std::vector<std::vector<AcGePoint2d>>& out, double x, double r);
    // The closed loop in steps of at most step, ending on its first point.
    void DecomposePathLoop(const std::vector<AcGePoint2d>& P, double step, std::vector<AcGePoint2d>& out);
    std::vector<AcGePoint2d> DecomposePathLoop(const std::vector<AcGePoint2d>& P, double step);
    // Rotates A to start at its first point on B.
    void AdjustPathNearbyOtherPath(std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B);
    // The runs of A off B that enclose more than x squared with it.
    void GetSmallToolCompensateIndex(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                                     std::vector<PathSegment>& out, double x);
    bool CheckSmallToolDiff(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B, PathSegment onA,
                            PathSegment onB, double x);
    // Joins ranges less than 10 apart along A: 0, or -1 with the single range
    // (0, n - 1) when no gap is larger.
    int CheckPathLength(const std::vector<AcGePoint2d>& A, std::vector<PathSegment>& ranges);
    // The pieces of the small path S that cut the ranges of A, each extended
    // by 0.5 beyond the ends' projections unless a vertex is nearer.
    void RestoreToolPathByCutPath(std::vector<AcGePoint2d> A, const std::vector<AcGePoint2d>& S,
                                  const std::vector<PathSegment>& ranges, double r,
                                  std::vector<std::vector<AcGePoint2d>>& out);
    std::vector<PathSegment> IntersectionSegmentBetweenTwoSegmentVec(const std::vector<PathSegment>& X,
                                                                    const std::vector<PathSegment>& Y);
    // A wrapping last range as (0, end) in front and (start, INT_MAX) last,
    // and back.
    void ChangeToListSegment(std::vector<PathSegment>& ranges);
    void ChangeToLoopSegment(std::vector<PathSegment>& ranges);
    bool HasMissCutPathByCroove(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B, double x);
    bool HasMissCutPathByCroove(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B, double x,
                                std::vector<PathSegment>& out);

    // Order of the paths.
    // Outline paths by columns from the right, top to bottom; every outline
    // but the last of a column is cut in two halves, the first halves going
    // down and the second coming back up. Other paths come first.
    void SortOutLine();
    // Inserts a vertex where the path crosses the height 3 above its bottom.
    void PreTreatOutLine(ToolPath* o);
    void GetAllPathsList(const std::vector<ToolPath*>& outlines, std::vector<std::vector<ToolPath*>>& groups);
    // False when a remaining path lies to the right of p, or above it and
    // not yet in the column.
    bool CheckValid1(const std::vector<ToolPath*>& remaining, const std::vector<ToolPath*>& group, ToolPath* p);
    bool CheckValid(const std::vector<ToolPath*>& paths, int from, ToolPath* p, int& index);
    void SplitOutLine(const std::vector<ToolPath*>& first, const std::vector<ToolPath*>& second);
    // Nearest neighbour by box centre from (0, 0).
    void SortGroovePath(std::vector<ToolPath*>& list);

    // A new tool path owned by the builder, recorded in toolPaths and in
    // the loop's toolPaths.
    ToolPath* RecordToolPath(RoutLoop* loop, const std::vector<AcGePoint2d>& points, int kind, double diameter,
                             int index, bool closed);
    // A new tool path owned by the builder and not listed anywhere yet.
    ToolPath* NewToolPath();
    // Lists a path made by NewToolPath in toolPaths and the loop's toolPaths.
    void ListToolPath(RoutLoop* loop, ToolPath* path);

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
    // An earlier tool-path layer of the same name is replaced; with Keep (a
    // DFM run) nothing is deleted and the new layer takes a free name.
    EarlierOutput earlierOutput = EarlierOutput::Replace;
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

private:
    std::vector<std::shared_ptr<ToolPath>> m_store;  // every record made, in making order
};

// Geometry of the outline order.
// Cuts the outline at its left side between the heights bottom and split
// into two open pieces, new records the caller owns; false (none) when the
// ends cannot be found.
bool SplitOutLinePath(ToolPath* o, double bottom, double split, ToolPath*& first, ToolPath*& second);
// The top-left and bottom-left of the subset of o's points, as o's indices.
void FindLeftCorners(ToolPath* o, const std::vector<int>& subset, int& topLeft, int& bottomLeft);
// 0 bottom-left, 1 top-right, 2 top-left, 3 bottom-right; -1 for none.
int FindCornerPoint(const std::vector<AcGePoint2d>& points, int direction);
// The leftmost point where the closed path meets the height y, inserted as a
// vertex when it lies inside an edge; its index, or -1.
int InsertLeftCrossing(ToolPath* o, double y);
// Rotates a closed path to start at the top-left of its left quarter
// between the heights.
void RotateOutLineStart(ToolPath* o, double top, double bottom);
// The points in nearest-neighbour order from start; a point 10000 or more
// from the current one ends the walk.
void OrderByNearest(const std::vector<AcGePoint2d>& points, AcGePoint2d start, std::vector<AcGePoint2d>& out);
