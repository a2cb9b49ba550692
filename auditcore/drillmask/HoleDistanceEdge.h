#pragma once

#include <vector>

class CopperToBoardResult;
class ZrLayerref;
class ZrStep;

// How close the holes of every drill layer come to the board edge: the
// outline layer rebuilt as a contour layer, or the step profile without one.
class HoleDistanceEdge {
public:
    static HoleDistanceEdge* Create();
    // Frees the findings and the analyser; nothing for null.
    static void Release(HoleDistanceEdge* analyser);
    void Release();
    HoleDistanceEdge() = default;
    ~HoleDistanceEdge();
    HoleDistanceEdge(const HoleDistanceEdge&) = delete;
    HoleDistanceEdge& operator=(const HoleDistanceEdge&) = delete;

    // Empties the findings, measures every drill layer and sorts the
    // findings by distance.
    void StartAnalyze();
    void AnalyzeDistance(ZrLayerref* drill, ZrLayerref* edge);

    ZrStep* step = nullptr;
    ZrLayerref* outlineLayer = nullptr;
    std::vector<CopperToBoardResult*> results;
    double limit = 0.0;
};
