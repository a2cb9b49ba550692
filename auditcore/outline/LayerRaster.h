#pragma once

#include <cstdint>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrLayerref;

// Layer rasters for the picture comparisons: a layer drawn in pure red on
// black over a box, kept as one byte per pixel.

// Largest raster the comparisons render: 128 Mi pixels (a 300 x 250 mm
// layer at 0.0254 mm pixels fits), at most 16384 pixels on a side (the
// off-screen renderer's limit). Callers coarsen their pixel size above it.
constexpr std::int64_t kMaxLayerRasterPixels = 128LL * 1024 * 1024;
constexpr int kMaxLayerRasterSide = 16384;

// Halves away from zero: adds 0.5 to a non-negative value, subtracts it from
// a negative one, then drops the fraction.
inline std::int64_t RoundHalfAway(double v) {
    return static_cast<std::int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// The factor (at most 1) by which a pixels-per-mm scale must shrink so that
// a box of the size fits the raster budget.
double LayerRasterScaleFactor(double widthMm, double heightMm, double scale);

// Renders the layer over the box into a width x height picture (background
// 0, layer colour pure red, highlighted entities included) and fills the
// raster with 0 where a pixel's red component is 255 and 255 elsewhere; row
// 0 is the bottom of the box, byte row * width + column one pixel. False when
// the size is not positive, beyond the budget, or the picture or the buffer
// cannot be had; the raster is then empty.
bool RenderLayerRaster(ZrLayerref* layer, const BoundBox& box, int width, int height,
                       std::vector<std::uint8_t>& raster);
