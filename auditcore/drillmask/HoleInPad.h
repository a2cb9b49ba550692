#pragma once

#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One hole found in a pad of a paste layer.
struct HoleInPadStruct {
    ZrLayerref* padLayer = nullptr;
    ZrLayerref* drlLayer = nullptr;
    ZrEntity* hole = nullptr;
    ZrEntity* pad = nullptr;  // the pad the hole was found in
};

// Holes of a drill layer that touch a pad.
class SearchTouchShape : public ZrGeoShapeVisitor {
public:
    SearchTouchShape(std::vector<ZrGeoShape*>* results, ZrGeoShape* pad) : results(results), pad(pad) {}
    void Access(void* item) override;
    std::vector<ZrGeoShape*>* results;
    ZrGeoShape* pad;
};

// Holes that lie in small SMD pads of the outer paste layers: centred in a
// round pad (the BGA case) or inside, or mostly over, a pad.
class HoleInPad {
public:
    HoleInPad() = default;
    ~HoleInPad();
    HoleInPad(const HoleInPad&) = delete;
    HoleInPad& operator=(const HoleInPad&) = delete;

    // Empties the lists, then checks both paste layers against every drill
    // layer that reaches them.
    void Analyze();
    void AnalyzeOneLayer(ZrLayerref* paste, ZrLayerref* drill);
    void sortResult(HoleInPadStruct* record);
    void Clear();

    ZrStep* step = nullptr;
    std::vector<HoleInPadStruct*> inPads;
    std::vector<HoleInPadStruct*> npthInPads;
    std::vector<HoleInPadStruct*> pthInPads;
    std::vector<HoleInPadStruct*> viaInPads;
    std::vector<HoleInPadStruct*> centredPadHoles;
};
