#pragma once

#include <map>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrEntity;
class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrSurfaceOverlap;
class ZrSymbol;

// The ball-grid arrays of one signal layer: one box per array and the pad
// symbol of each array, index for index.
struct BgaAreaInfo {
    ZrLayerref* pSignalLayer = nullptr;
    ZrLayerref* pMaskLayer = nullptr;
    std::vector<BoundBox> vecBox;
    std::vector<ZrSymbol*> vecSymbol;
};

// One measured pad.
struct MinPadResult {
    double dWidth = 0.0;
    ZrLayerref* pSignalLayer = nullptr;
    ZrLayerref* pPadLayer = nullptr;
    ZrEntity* pEntity = nullptr;
    BoundBox box;
};

// Grouping key of StatisticsResult: a width (records within 1e-8 share it)
// on one signal layer.
struct PadWidthKey {
    double dWidth = 0.0;
    ZrLayerref* pLayer = nullptr;
};

// The smallest copper pads of the outer signal layers, located through the
// SMD pad layers, else the paste layers, else the solder mask. Regular pads
// (sides in a ratio below 1.5) and trip pads are recorded below their
// limits; BGA pads go to the full list only, with their height.
class PadWidthAnalyze {
public:
    static PadWidthAnalyze* Create();
    void Release();

    PadWidthAnalyze() = default;
    PadWidthAnalyze(const PadWidthAnalyze&) = default;
    PadWidthAnalyze& operator=(const PadWidthAnalyze&) = default;
    ~PadWidthAnalyze();

    // Appends to what earlier runs left; reuse calls ClearResult first.
    void StartAnalyze();
    void ClearResult();
    // The paste-or-patch route for one side: lone openings of the pad layer
    // matched to copper of exactly the same box on the signal layer. Without
    // a profile every opening counts as on the board.
    void analyzePasteOrPatch(ZrLayerref* pads, ZrLayerref* signal);
    // Groups the records of the given signal layers by layer and width.
    void StatisticsResult(std::vector<ZrLayerref*>& layers);

    ZrStep* pStep = nullptr;
    double regLimit = 0.25;
    double tripLimit = 0.2;
    double bgaSize = 1.0;
    std::vector<MinPadResult*> vecAllPad;
    std::vector<MinPadResult*> vecRegularPad;
    std::vector<MinPadResult*> vecTripPad;
    // Keys owned by the map (freed by ClearResult and StatisticsResult).
    std::map<PadWidthKey*, std::vector<ZrEntity*>> mapStatistics;
    std::vector<BgaAreaInfo> vecBgaArea;
    ZrGeoLoop* pProfileLoop = nullptr;
    ZrLayerref* pMainDrill = nullptr;

private:
    void AnalyzeMinPadWidth(ZrLayerref* mask, ZrLayerref* signal);
    bool CheckValidMinPad(ZrLayerref* signal, ZrGeoShape* pad, ZrSurfaceOverlap& overlap);
    bool CheckPadDisProfile(ZrGeoShape* pad);
    void FreeStatistics();
};
