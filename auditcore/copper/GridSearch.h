#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

class BoundBox;
class GridCellMemo;
class GridCellSearch;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One hatched net: the track width, the clear gap between neighbouring
// parallel tracks, the two ends of one gap and the features of the three
// parallel and three crossing tracks that prove the lattice.
struct GridNetInfo {
    double dLineWidth = 0;
    double dLineSpace = 0;
    std::vector<AcGePoint2d> vecPoint;
    std::vector<ZrEntity*> vecEntity;  // not owned
};

// One candidate track of a width group.
struct SegSortData {
    ZrGeoShape* pShape = nullptr;
    double dWidth = 0;
    double dPos = 0;  // position across the track's direction
};

// Finds hatched copper: nets drawn as a lattice of equally wide, equally
// spaced tracks crossing at right angles (vertical against horizontal, or
// 45° against 135°) with empty cells.
class GridSearch {
public:
    static GridSearch* Create();
    void Release();
    GridSearch() = default;
    GridSearch(const GridSearch&) = default;
    GridSearch& operator=(const GridSearch&) = default;

    // Every positive signal layer of the step; one entry per layer.
    void AnalyzeAllLayers();
    // The looser run for one layer whose nets the caller extracted: the
    // ids of its hatched nets, ascending. Sets the spacing floor to -1.
    std::vector<int> Analyzelayer(ZrLayerref* layer);

    ZrStep* pStep = nullptr;
    double dMinSpace = 0.0253746;
    std::map<ZrLayerref*, std::map<int, GridNetInfo>> mapResult;
    ZrLayerref* pCurLayer = nullptr;

    // Direction class of a track from start to end: 0 horizontal, 1
    // vertical, 2 at 45°, 3 at 135°; -1 for any other angle.
    static int DirectionClass(const AcGePoint2d& start, const AcGePoint2d& end);

private:
    using Groups = std::map<std::string, std::vector<SegSortData>>;
    void Analyze1();
    void AnalyseNet1(const std::vector<ZrGeoShape*>& shapes, GridNetInfo& info);
    // The cells of the net lie in netBox.
    void SearchGrid1(Groups& groups, int direction, GridNetInfo& info, const BoundBox& netBox);
    void AnalyseNet(const std::vector<ZrGeoShape*>& shapes, std::vector<double>& widths, std::vector<double>& spaces);
    void SearchGrid(Groups& groups, int direction, std::vector<double>& widths, std::vector<double>& spaces);
    static bool IsSegOut(ZrGeoShape* a, ZrGeoShape* b, int direction);
    static double GetSegToSeg(ZrGeoShape* a, ZrGeoShape* b, double width, int kind);
    // The four cells of the triples are empty; with a memo, cells searched
    // before are not searched again, and the cells not known yet are
    // searched through the net's cell search, which search gives. Without
    // a memo every cell is asked of the layer.
    bool HasEnt(ZrGeoShape* l1, ZrGeoShape* l2, ZrGeoShape* l3, ZrGeoShape* c1, ZrGeoShape* c2, ZrGeoShape* c3,
                int direction, GridCellMemo* memo, const std::function<const GridCellSearch&()>& search);
    static bool IsInVector(const std::vector<double>& values, double value);
    // The crossing tracks of the net of l1 in the box of the three that
    // touch all three (or any one), sorted by position.
    std::vector<SegSortData> Crossing(ZrGeoShape* l1, ZrGeoShape* l2, ZrGeoShape* l3, double width, int direction,
                                      bool allThree);
};
