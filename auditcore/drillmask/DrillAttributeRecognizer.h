#pragma once

#include <memory>
#include <set>

class LayerAnalyze;
class ZrEntity;
class ZrGeoShape;
class ZrStep;

// Gives every hole of the step's drill layers its drill attribute (0 plated
// component hole, 1 non-plated, 2 via). The passes run in this order: layer
// attribute, drill-report tool types, netlist points, size.
class DrillAttributeRecognizer {
public:
    explicit DrillAttributeRecognizer(ZrStep* step) : step(step) {}

    void ApplyLayerAttribute();
    void ApplyHoleLayerInfo();
    void ApplyIpcNetlist();
    void ClassifyBySize();
    void ClassifyByPastePad(ZrEntity* hole);
    int ClassifyByConnection(ZrGeoShape* hole);

    ZrStep* step;

private:
    // ClassifyByPastePad with the layer roles already found (finding them
    // walks every drill layer, so a loop over holes finds them once).
    void ClassifyByPastePad(ZrEntity* hole, const LayerAnalyze& layers);
    // The board nets of the signal nets that start with a track or pour
    // (not a pad or text), the set ClassifyByConnection looks a hole up in.
    static std::set<int> TrackBoardNets(const LayerAnalyze& layers);
    // ClassifyByConnection with the layer roles and, made on first use and
    // kept for the next holes, the set above.
    static int ClassifyByConnection(ZrGeoShape* hole, const LayerAnalyze& layers,
                                    std::unique_ptr<std::set<int>>& trackNets);
};
