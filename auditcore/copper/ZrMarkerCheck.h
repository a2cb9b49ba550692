#pragma once

#include <vector>

#include "auditcore/outline/BGARecognition.h"

class ZrEntity;
class ZrGeo;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;

// Marks of one layer and one symbol width.
struct MarkerInfo {
    ZrLayerref* pLayer = nullptr;
    double dSize = 0.0;  // width of the box of the marks' symbol, mm
    std::vector<ZrEntity*> vecMarker;
};

// Fiducial marks of the outer signal layers: lone round copper pads without
// a hole, opened in the solder mask, with a diameter above 0.5 mm and below
// the size limit, outside the ball-grid arrays that the BGA recognition
// finds with the same size limit. The lists are not emptied by a run: a
// second run appends to the first.
class ZrMarkerCheck {
public:
    ZrMarkerCheck() = default;
    ZrMarkerCheck(const ZrMarkerCheck&) = default;
    ZrMarkerCheck& operator=(const ZrMarkerCheck&) = default;
    ~ZrMarkerCheck() = default;

    void setStep(ZrStep* step) { pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { pWorkspace = workspace; }
    void startCheck();
    // Has no effect: the check polls nothing.
    void interrupt() {}

    void analysisLayer(ZrLayerref* signal, ZrLayerref* mask, bool top);
    // A hole of the main drill layer at the shape (touching, or its box
    // within the shape's box grown by 0.00254 mm).
    bool isContainDrl(ZrGeoShape* shape);
    // The same over every drill layer of the step.
    bool isContainDrls(ZrGeoShape* shape);
    // A mask feature of the current mask layer centred on the shape and
    // holding its box (0.0254 mm tolerance).
    bool isContainSolder(ZrGeoShape* shape);

    std::vector<ZrEntity*> vecTopMarker;
    std::vector<ZrEntity*> vecBotMarker;
    std::vector<MarkerInfo> vecMarkerInfo;
    std::vector<ZrGeo*> vecMarkerGeo;
    // Largest diameter (exclusive) of a mark, mm; also the pad size limit of
    // the BGA recognition.
    double dSizeLimit = 2.0;
    ZrWorkspace* pWorkspace = nullptr;
    ZrStep* pStep = nullptr;
    ZrLayerref* pMainDrill = nullptr;
    std::vector<ZrLayerref*> vecDrill;
    ZrLayerref* pCurMask = nullptr;
    std::vector<BGALayerInfo> vecBgaArea;

private:
    bool HitOn(ZrLayerref* layer, ZrGeoShape* shape, bool centre, bool touch);
};
