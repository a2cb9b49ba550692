#pragma once

#include <cstdint>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrLayerref;

// Tells whether two layers show the same image or inverse images: both are
// rendered into coarse rasters over the reference's box and the pixels that
// agree are counted until one side has the majority.
class CheckNegLayer {
public:
    CheckNegLayer() = default;
    CheckNegLayer(const CheckNegLayer&) = default;
    CheckNegLayer& operator=(const CheckNegLayer&) = default;
    ~CheckNegLayer() = default;

    // True when the layers agree in more than half of the pixels of the
    // reference's box, or when that box is empty (nothing is rendered then);
    // false for a majority of differing pixels, an exact tie or an empty
    // raster. False also when a picture or a raster cannot be had: Failed()
    // then tells the caller to keep the layer as it is rather than invert it.
    bool SetParam(ZrLayerref* layer, ZrLayerref* reference);
    // Whether the last SetParam could not render its rasters.
    bool Failed() const { return m_bFailed; }
    // Whether the last SetParam counted exactly as many agreeing as
    // differing pixels (it answered false); callers that take a tie as
    // agreement read it.
    bool Tied() const { return m_bTied; }

    // Raster pixels per mm. Boxes beyond the raster budget are rendered
    // coarser.
    double scale = 3.0;
    // The two rasters (0 = feature, 255 = empty), held only during a test.
    std::vector<std::uint8_t> lpBits1;
    std::vector<std::uint8_t> lpBits2;

private:
    bool GetlpBits(ZrLayerref* layer, int width, int height, const BoundBox& box, std::vector<std::uint8_t>& raster);

    bool m_bFailed = false;
    bool m_bTied = false;
};
