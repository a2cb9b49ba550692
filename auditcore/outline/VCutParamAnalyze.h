#pragma once

#include <string>
#include <vector>

class ZrLayerref;

// V-cut lines of a panel read from marker lines on a layer: straight
// horizontal or vertical lines of a round stroke of one of two marker widths,
// 0.143155 mm for lines whose x position is wanted and 0.133155 mm for lines
// whose y position is wanted (each within 1e-4). Also writes a 500 x 500
// picture of the layer.
class VCutParamAnalyze {
public:
    static constexpr double kXMarkerWidth = 0.143155;
    static constexpr double kYMarkerWidth = 0.133155;
    static constexpr double kWidthTolerance = 1e-4;

    // Nothing without vcutLayer. Writes the picture, then appends, per axis,
    // the positions of the marker lines strictly between the first and the
    // last one in layer order, measured from the first, with one parameter
    // paramBase / 3 each. A single marker line keeps its absolute position
    // and gets no parameter. Each run reduces only the markers it found, so
    // the results of earlier runs stay as they were.
    void StartAnalyze();
    // The layer in black on white, 500 x 500 pixels, as PNG at imagePath
    // (".png" appended when missing). The layer's colour is restored
    // afterwards. False without a layer or when the file is not written.
    bool CreateImage();

    std::wstring imagePath;
    ZrLayerref* vcutLayer = nullptr;
    double paramBase = 0;
    std::vector<double> xPositions;
    std::vector<double> yPositions;
    std::vector<double> xParams;
    std::vector<double> yParams;
};
