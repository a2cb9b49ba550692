#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;

// Copper shapes of one layer that a negative feature cuts at the edge of the
// layer's copper, kept only when some negative feature crosses the board
// profile. Without a profile the result is always empty.
class EntityCuted {
public:
    EntityCuted() = default;
    EntityCuted(const EntityCuted&) = default;
    EntityCuted& operator=(const EntityCuted&) = default;

    // Runs the analysis on the layer with the profile (may be null).
    void SetParam(ZrLayerref* layer, ZrGeoLoop* profile);

    std::vector<ZrGeoShape*> vecCutShape;  // not owned
    ZrLayerref* pLayerref = nullptr;
    BoundBox lrfBox;
    ZrGeoLoop* pProfile = nullptr;  // not owned

private:
    BoundBox GetLrfBox() const { return lrfBox; }
};
