#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

namespace platform {
class Bitmap;
}
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Copper and gold area of the two outer sides of a board, measured by
// drawing the layers into a bitmap over the measured box and counting
// pixels: the signal layer in red, the mask in green and the drill in blue,
// ORed together. Copper is red less red-and-blue (what the holes remove);
// gold is red-and-green less red-green-blue (copper open in the mask). The
// walls of the drilled holes are added from their girth and the board
// thickness. Areas are mm², ratios are fractions of the box area.
//
// The layers are drawn on the CPU with the renderer's pixel rules
// (DrawLayersOnPicture): a run makes no rendering context. Every run makes
// its own pictures, shared by the rasters of that run, so two analysers on
// two steps may run on two threads at once. One step is not shared: the run
// extracts nets and marks shapes while it searches.
class AreaAnalyze {
public:
    static AreaAnalyze* Create();
    void Release();
    AreaAnalyze();
    ~AreaAnalyze() = default;
    AreaAnalyze(const AreaAnalyze&) = default;
    AreaAnalyze& operator=(const AreaAnalyze&) = default;

    // -1 when both passes are off (nothing changes); 0 otherwise, also when
    // the interrupt flag ends the run early.
    int StartAnalyze();
    // The five layer slots null, every result 0, the thickness 1.6; the
    // box, the other layers and the pass switches stay.
    void ResetData();

    // For each mask (bit 0 red, bit 1 green, bit 2 blue), the pixels of the
    // bitmap's lower-left width x height whose channels of the mask are all
    // set, as GetColorPixelCount counts them mask by mask, in one pass over
    // the pixels; zeros for a missing bitmap or a size beyond it.
    static std::vector<std::int64_t> CountChannelPixels(const platform::Bitmap* bitmap, int width, int height,
                                                        const std::vector<int>& masks);

    // Pixel size of the bitmaps for a box: 32 px per mm, both sides halved
    // together while the larger exceeds 4096.
    static void BitmapSize(const BoundBox& box, int& width, int& height);

    BoundBox box;
    double dThickness = 1.6;
    ZrLayerref* pTopSignal = nullptr;
    ZrLayerref* pBotSignal = nullptr;
    ZrLayerref* pTopMask = nullptr;
    ZrLayerref* pBotMask = nullptr;
    ZrLayerref* pDrillLayer = nullptr;
    std::vector<ZrLayerref*> vecOtherLayer;
    bool bCopperArea = false;
    bool bGoldArea = true;
    double dCopperArea = 0;
    double dGoldArea = 0;
    double dCopperRatio = 0;
    double dGoldRatio = 0;
    double dTopGoldArea = 0;
    double dBotGoldArea = 0;
    double dTopGoldRatio = 0;
    double dBotGoldRatio = 0;
    double dTopCopperArea = 0;
    double dBotCopperArea = 0;
    double dTopCopperRatio = 0;
    double dBotCopperRatio = 0;
    std::map<ZrLayerref*, double> mapLayerRatio;
    double dWallArea = 0;
    double dWallRatio = 0;
    double dExposedWallArea = 0;
    double dExposedWallRatio = 0;

private:
    // The bitmap and the drawing context that the rasters of one run share.
    struct RasterScratch;

    void StatisticsData();
    void AnalyzeDrillWall();
    bool IsExposedHole(ZrGeoShape* hole, ZrLayerref* mask);
    void AnalyzeGoldArea(int width, int height, RasterScratch& scratch);
    // The gold share of one side; with copper, also the side's copper share,
    // counted from the same raster.
    double AnalyzeGoldArea(ZrLayerref* signal, ZrLayerref* mask, ZrLayerref* drill, int width, int height,
                           RasterScratch& scratch, std::optional<double>* copper);
    void AnalyzeCopperArea(int width, int height, RasterScratch& scratch);
    double AnalyzeCopperArea(ZrLayerref* signal, ZrLayerref* drill, int width, int height, RasterScratch& scratch);
    // The box has an area and both bitmap sides at least one pixel.
    bool MeasurableBox(int width, int height) const;
};

// Gold area of a step with its layers found by classification.
class AutoAreaAnalyze {
public:
    // False without a step, without all four outer layers or without a
    // profile; true once the embedded analyser ran.
    bool StartAnalyze();

    ZrStep* pStep = nullptr;
    AreaAnalyze area;
};

// Copper areas of one step, kept per step name.
struct TgzAreaCache {
    double dTopArea = 0;
    double dBotArea = 0;
    double dRatio[2] = {0, 0};
    double dBoardArea = 0;
};

// Copper area of a step including its step-and-repeat copies, with an
// optional cache shared by the nested runs of repeated steps.
class TgzAreaAnalyze {
public:
    TgzAreaAnalyze();
    ~TgzAreaAnalyze();
    TgzAreaAnalyze(const TgzAreaAnalyze&) = delete;
    TgzAreaAnalyze& operator=(const TgzAreaAnalyze&) = delete;

    void StartAnalyze();

    ZrStep* pStep = nullptr;
    std::map<std::wstring, TgzAreaCache>* pCache = nullptr;
    double dTopArea = 0;
    double dBotArea = 0;
    double dRatio[2] = {0, 0};
    double dBoardArea = 0;
    AreaAnalyze* pArea = nullptr;

private:
    // Steps whose run is in progress further up; a repeat of one of them
    // would never end and is skipped.
    void Run(std::vector<const ZrStep*>& visiting);
};
