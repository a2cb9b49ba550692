#pragma once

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
};
