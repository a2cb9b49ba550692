#pragma once

#include <map>
#include <vector>

struct ResultBase;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;

// Alone pads: nets of a signal layer made of one pad (one flash, or
// concentric round flashes on one spot) that sit on a hole. On inner layers
// the pad touches at least one hole and at most one that is not non-plated;
// on outer layers it lies inside a non-plated hole.
class PadTypeAnalyze {
public:
    static PadTypeAnalyze* Create();
    void Release();

    void SetParam(const std::vector<ZrLayerref*>& inner, const std::vector<ZrLayerref*>& outer, ZrLayerref* drill);
    // Starts from empty maps.
    void StartAnalyze();
    // Box-set records of the map's pads, per layer and per symbol width
    // (three decimals, in text order).
    void GetShowResult(std::vector<ResultBase*>& out, const std::map<ZrLayerref*, std::vector<ZrEntity*>>& pads);

    std::map<ZrLayerref*, std::vector<ZrEntity*>> mapInnerPad;
    std::map<ZrLayerref*, std::vector<ZrEntity*>> mapOuterPad;
    std::vector<ZrLayerref*> vecInnerLayer;
    std::vector<ZrLayerref*> vecOuterLayer;
    ZrLayerref* pDrillLayer = nullptr;

private:
    ZrEntity* IsAlonePad(const std::vector<ZrGeoShape*>& net, std::vector<ZrEntity*>& flashes);
    void AnalyzeLayers(const std::vector<ZrLayerref*>& layers, bool outer);
};

// The hole kind of a drill shape: -1 without a feature, the feature's kind
// when it has one (0 plated, 1 non-plated, 2 via), else 1 for a slot, 0 for
// a round hole of 0.51 mm or more and 2 for a smaller one.
int GetShapeHoleKind(ZrGeoShape* shape);
