#pragma once

class ZrJob;
class ZrLayerref;

// Puts the job's layer list into board order: top silk, mask and copper,
// the inner copper by number, the bottom copper, mask and silk, then drills,
// routing, outline, other rout layers, paste, mask, misc and other layers,
// and behind them every layer the classification left out, in their old
// order. Only the order changes. The caller sets the job first.
class LayerAutoSort {
public:
    void StartSort();
    // Moves the layer to the front of the job's list; null does nothing.
    void SortLayer(ZrLayerref* layerref);
    // Rebuilds the list in import order (the steps' layers in step order)
    // and undoes renaming: every layer becomes raw and misc and takes back
    // its old name. Layers that no step refers to stay behind, unchanged.
    void SortByNameOrder();

    ZrJob* pJob = nullptr;
};

// The inner-layer order before the moves: the higher trailing number first,
// on equal numbers the greater name (code-unit order). A name without
// trailing digits counts 0.
bool InnerNumberGreater(ZrLayerref* a, ZrLayerref* b);
