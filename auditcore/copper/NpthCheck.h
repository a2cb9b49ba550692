#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Decides which holes are non-plated from the copper around them: a hole
// that no copper of its own board net surrounds by 0.0127 mm on the deciding
// outer layer (top, else bottom) gets "bool_entity_npth" = 1 on its features.
// A mark of an earlier run is never removed.
class NpthCheck {
public:
    NpthCheck() = default;
    NpthCheck(const NpthCheck&) = default;
    NpthCheck& operator=(const NpthCheck&) = default;
    ~NpthCheck() = default;

    void StartAnalyze();
    void AnalyzeOneLayer(ZrLayerref* drill, ZrLayerref* signal);
    void FindTouchedEntity(int boardNetId, const BoundBox& holeBox, ZrLayerref* signal, std::vector<ZrGeoShape*>& out);

    ZrStep* pStep = nullptr;
};

// The drill layers marked as square-hole layers ("int_DrillLayer_Attri" 2).
class SquareHoleCheck {
public:
    void AnalyzeSquare();

    ZrStep* pStep = nullptr;
    std::vector<ZrLayerref*> vecSquareLayer;
};
