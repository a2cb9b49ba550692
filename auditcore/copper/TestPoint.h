#pragma once

#include "boardkit/shapes/BoundBox.h"

class ZrEntity;
class ZrLayerref;
class ZrStep;

// Counts the test points of a board: the solder-mask openings of both sides
// that are large enough, lie inside the board profile and are neither via
// openings nor clearances of larger holes. Also tells whether the vias are
// covered with mask: at least two holes of the drill layer without an
// opening.
class TestPoint {
public:
    static TestPoint* Create() { return new TestPoint(); }
    void Release() { delete this; }
    TestPoint() = default;
    ~TestPoint() {}

    // Fills nTestPointCount and, with a drill layer, bOilCover; always 0.
    // Without a step nothing changes.
    int StartAnalyze();

    ZrStep* pStep = nullptr;
    int nTestPointCount = 0;
    ZrLayerref* pDrillLayer = nullptr;
    ZrLayerref* pTopMask = nullptr;
    ZrLayerref* pBotMask = nullptr;
    bool bOilCover = true;
    BoundBox profBox;

private:
    bool IsOilCover();
    int StatisticsPadCount(ZrLayerref* mask);
    bool IsValidTestPoint(ZrEntity* entity);
    void AnalyzeMaskPad();
};
