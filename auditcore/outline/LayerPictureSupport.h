#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/BoundBox.h"

// Helpers of the board pictures that draw layers in colours of their own.

// Sets layer colours for a drawing and puts the previous colours back when
// it goes out of scope, on early returns too. Colours are put back in
// reverse order, so a layer set twice ends with its first colour.
class LayerColourGuard {
public:
    LayerColourGuard() = default;
    LayerColourGuard(const LayerColourGuard&) = delete;
    LayerColourGuard& operator=(const LayerColourGuard&) = delete;
    ~LayerColourGuard() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) it->first->SetColor(it->second);
    }
    // Nothing happens for a null layer ref or one without a layer.
    void Set(ZrLayerref* layer, std::uint32_t colour) {
        ZrLayer* l = layer ? layer->GetLayer() : nullptr;
        if (!l) return;
        m_saved.emplace_back(l, l->GetColor());
        l->SetColor(colour);
    }

private:
    std::vector<std::pair<ZrLayer*, std::uint32_t>> m_saved;
};

// The picture size of a layer box grown by 1 mm on every side at the scale
// (pixels per mm), each side rounded to the nearest pixel, halves away from
// zero. False for an empty box or a size that does not fit an int.
inline bool LayerPictureSize(const BoundBox& layerBox, double scale, int& width, int& height) {
    if (!layerBox.IsValid()) return false;
    const double w = std::round((layerBox.Width() + 2.0) * scale);
    const double h = std::round((layerBox.Height() + 2.0) * scale);
    if (!(w >= 1.0 && h >= 1.0 && w <= 2147483647.0 && h <= 2147483647.0)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
