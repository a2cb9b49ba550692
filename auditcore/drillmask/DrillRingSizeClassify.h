#pragma once

#include <map>
#include <string>
#include <vector>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Collects the shapes of an outer layer that enclose a hole: same board net,
// box containing the hole's box (a surface only when it also holds the
// centre of the hole's box). Surface edge shapes are left out.
class DrillBeIncludeGeoVisitor : public ZrGeoShapeVisitor {
public:
    DrillBeIncludeGeoVisitor(ZrGeoShape* hole, std::vector<ZrGeoShape*>* candidates)
        : hole(hole), candidates(candidates) {}
    void Access(void* item) override;

    ZrGeoShape* hole = nullptr;
    std::vector<ZrGeoShape*>* candidates = nullptr;
};

// Lists the holes of the drill layer named "drl" whose annular ring on the
// outer copper layers is at or below `ringLimit`, and writes them as JSON to
// `jsonPath`: {layer name: [{posx, posy, boxw, boxl}]}, every number a
// "%.5f" string. A hole's ring is the narrowest, over the outer layers, of
// the widest ring that a pad of its net gives on that layer.
class DrillRingSizeClassify {
public:
    // True when the drill layer "drl" was analysed and the file written.
    // Each run starts from an empty map, so a rerun writes the same file.
    bool StartAnalyze();

    ZrStep* step = nullptr;
    double ringLimit = 0.127;
    std::wstring jsonPath;
    CalculatRingTool ringTool;
    std::map<std::string, std::vector<RingInfo>> rings;

private:
    void AnalyzeDrillRing(ZrLayerref* drill, const std::vector<ZrLayerref*>& outers, std::vector<RingInfo>& out);
    bool SaveJson();
};
