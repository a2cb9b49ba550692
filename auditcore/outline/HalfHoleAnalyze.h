#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrLayerref;
class ZrStep;

// Half holes of one symbol on one drill layer.
struct HalfHoleGroup {
    ZrLayerref* drlLayer = nullptr;
    ZrLayerref* signLayer = nullptr;  // the bottom signal layer the pads came from
    double dia = 0.0;                 // width of the symbol's box
    std::vector<ZrEntity*> holes;
};

// Finds half (castellated) holes: holes cut by the board edge with a bottom
// pad that the edge line runs into. The edge is `outlineLayer` when set,
// otherwise the closed point lists of `outlines`. Each run starts from an
// empty group list; only the first drill layer with half holes is reported.
class HalfHoleAnalyze {
public:
    HalfHoleAnalyze() = default;
    ~HalfHoleAnalyze();
    HalfHoleAnalyze(const HalfHoleAnalyze&) = delete;
    HalfHoleAnalyze& operator=(const HalfHoleAnalyze&) = delete;

    bool StartAnalyze();
    void ClearGroups();

    ZrStep* step = nullptr;
    ZrLayerref* outlineLayer = nullptr;
    std::vector<std::vector<AcGePoint2d>> outlines;
    std::vector<HalfHoleGroup*> halfHoles;

private:
    bool IsHalfHole(ZrLayerref* drill, ZrLayerref* edge, ZrLayerref* top, ZrLayerref* bottom);
    void GetSignalPad(ZrEntity* hole, ZrLayerref* layer, std::vector<ZrEntity*>& pads);
    bool IsSignalPadalone(ZrEntity* hole, ZrLayerref* top, ZrLayerref* bottom);
    bool IsIncluded(ZrEntity* hole, ZrLayerref* drill);
};
