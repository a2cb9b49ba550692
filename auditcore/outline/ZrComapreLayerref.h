#pragma once

#include <utility>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrJob;
class ZrLayerref;

// Compares every layer of a job with the work step's layer of the same name
// followed by "_1" (a second version of that layer) and lists where the two
// versions differ, one entry per connected difference area.
class ZrComapreLayerref {
public:
    // One difference area: the "_1" copy, the layer, and one box per
    // difference point.
    struct CompareResult {
        ZrLayerref* pCopyLayer = nullptr;
        ZrLayerref* pLayer = nullptr;
        std::vector<BoundBox> boxes;
    };

    static ZrComapreLayerref* Create() { return new ZrComapreLayerref(); }
    void Release() { delete this; }

    ZrComapreLayerref() = default;
    ZrComapreLayerref(const ZrComapreLayerref&) = default;
    ZrComapreLayerref& operator=(const ZrComapreLayerref&) = default;

    // Empties both lists, pairs the layers in job order and compares each
    // pair within the work step's profile at 0.0508 mm resolution and
    // tolerance. A pair whose comparison fails adds nothing.
    void startCompare();
    // Looks up the work step's "gtl+1" and "gbl+1" layers; nothing more.
    void AnalyzeOrigNeg();
    // Does nothing and returns null.
    ZrLayerref* DeleteOutline(ZrLayerref* layer);

    ZrJob* pJob = nullptr;
    std::vector<std::pair<ZrLayerref*, ZrLayerref*>> vecLayerPairs;
    std::vector<CompareResult> vecResults;
};
