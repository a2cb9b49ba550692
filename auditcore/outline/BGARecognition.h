#pragma once

#include <limits>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrSymbol;

// The BGAs found on one copper layer: one box (union of the pad boxes) and
// one pad symbol per array, in parallel lists.
struct BGALayerInfo {
    ZrLayerref* pCopper = nullptr;
    ZrLayerref* pMask = nullptr;
    std::vector<BoundBox> boxes;
    std::vector<ZrSymbol*> symbols;
};

// One recognised pad array. The columns hold the pad centres rotated by
// `angle` about the origin, in ascending x, each column in ascending y;
// rotating a column point by -angle gives its board position.
struct BGAArrayInfo {
    BoundBox box;  // of the pad centres, board coordinates
    std::vector<std::vector<AcGePoint2d>> columns;
    double angle = 0.0;
    double columnPitch = 0.0;
    double rowPitch = 0.0;
    ZrSymbol* symbol = nullptr;
};

// Run over a copper layer's entities within a mask pad's box: holds the
// largest copper pad of the mask pad's kind and symbol kind that is
// concentric with it (centres closer than 0.0254).
class ConCentricPadEntityVisitor : public ZrEntityVisitor {
public:
    explicit ConCentricPadEntityVisitor(ZrEntity* basePad) : m_pBasePad(basePad) {}
    void Access(void* item) override;
    ZrEntity* GetHeldPad() const { return m_pHeldPad; }

private:
    ZrEntity* m_pBasePad = nullptr;
    ZrEntity* m_pHeldPad = nullptr;
};

// Run over a cluster layer's shapes near a base shape: finds the nearest
// box centre of another shape of the same net and the direction to it.
class BGAGeoVisitor : public ZrGeoShapeVisitor {
public:
    explicit BGAGeoVisitor(ZrGeoShape* base);
    void Access(void* item) override;

    double GetNearest() const { return m_nearest; }
    AcGeVector2d GetDirection() const { return m_direction; }
    AcGePoint2d GetBaseCentre() const { return m_baseCentre; }

private:
    ZrGeoShape* m_pBase = nullptr;
    AcGePoint2d m_baseCentre;
    double m_nearest = std::numeric_limits<double>::max();
    AcGeVector2d m_direction;
};

// Finds ball-grid arrays on the outer copper layers: undrilled small copper
// pads of one symbol, each under a circular mask opening, on a regular grid.
//
// Whole-step mode (StartAnalyze()) classifies the step's layers and fills
// `layerInfos`, polling the process-wide interrupt flag. Side mode
// (StartAnalyze with five layers, or AnalyzeBGA1 per side) fills
// `topArrays` / `bottomArrays` with the grids themselves. The lists are never
// cleared: a second run appends.
class BGARecognition {
public:
    BGARecognition() = default;
    BGARecognition(const BGARecognition&) = default;
    BGARecognition& operator=(const BGARecognition&) = default;
    ~BGARecognition() = default;

    void StartAnalyze();
    void StartAnalyze(ZrLayerref* topMask, ZrLayerref* topCopper, ZrLayerref* botMask, ZrLayerref* botCopper,
                      ZrLayerref* drill);

    void AnalyzeBGA(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill);
    void AnalyzeBGA1(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill, const bool& top);

    // Use the unedited copies "gtl+1", "gts+1", "gbl+1", "gbs+1" in
    // whole-step mode.
    bool uneditedLayers = false;
    ZrStep* step = nullptr;
    // A copper pad is a candidate only when its box is narrower and lower
    // than this (mm).
    double sizeLimit = 0.6;
    std::vector<BGALayerInfo> layerInfos;
    std::vector<BGAArrayInfo> topArrays;
    std::vector<BGAArrayInfo> bottomArrays;

    // The drill layer of the list holding the most entities (the first of
    // equal counts); null when all are empty.
    static ZrLayerref* BusiestDrill(const std::vector<ZrLayerref*>& drills);

private:
    // Candidate pads of one side grouped by symbol, in first-seen order.
    bool CollectCandidates(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill, bool poll,
                           std::vector<std::pair<ZrSymbol*, std::vector<ZrEntity*>>>& groups);
    void AnalyzeArray(ZrLayerref* copper, ZrLayerref* mask, const std::vector<ZrEntity*>& pads);
    void AnalyzeArray1(ZrLayerref* copper, ZrLayerref* mask, const std::vector<ZrEntity*>& pads, const bool& top);
    bool AnalyzeBGAGeo(const std::vector<ZrGeoShape*>& cluster, ZrLayerref* layer);
    bool AnalyzeBGAGeo1(const std::vector<ZrGeoShape*>& cluster, ZrLayerref* layer, double& angle,
                        std::vector<std::vector<AcGePoint2d>>& columns, BoundBox& box, double& columnPitch,
                        double& rowPitch);
};

// Gap points between the pads of every BGA of a step: for each square of
// four neighbouring pads, the point at each pad's half size from its centre
// towards the square's centre. Also lists every array's box.
class BGAMidPos {
public:
    void StartAnalyze();

    ZrStep* step = nullptr;
    std::vector<AcGePoint2d> midPositions;
    std::vector<BoundBox> bgaBoxes;

private:
    void GetMidPos(const std::vector<std::vector<AcGePoint2d>>& columns, const double& angle, const double& columnPitch,
                   const double& rowPitch, const double& halfSize);
};
