#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrLayerref;
class ZrStep;

// A greyscale nail-bed picture of a board: the areas where a square template
// lies on uniform copper on both copper layers (all copper or all bare under
// the whole square), inside the board and away from holes and from mask
// openings of either side, hatched in grey with grey borders; the pads of the
// pad layer in black. The copper is scanned on rasters 4 times finer than the
// picture; every raster covers the box of the first copper layer.
//
// Rasters hold one byte per pixel, 0 where a layer has material and 255
// elsewhere, row 0 at the bottom. Orientation codes: -1 as drawn, 0 mirrored
// left to right, 1 mirrored top to bottom, 2 turned by 180 degrees; any other
// code leaves the raster empty (all 255).
class NailbedAnalyze {
public:
    // The largest fine raster, in pixels.
    static constexpr std::int64_t kMaxFinePixels = 400000000;

    NailbedAnalyze() = default;
    NailbedAnalyze(ZrLayerref* topCopper, ZrLayerref* bottomCopper, ZrLayerref* drill, ZrLayerref* topMask,
                   ZrLayerref* bottomMask, ZrLayerref* pads, AcGePoint2d point, const int& orientation,
                   const std::wstring& path);

    // scale = dpi / 25.4; c = the whole part of length x scale; a template of
    // 4c x 4c fine pixels (length x length mm).
    void SetTemplateLength(double lengthMm, double dpi);
    // Makes the picture and saves it by the path's extension (".png",
    // ".jpg"/".jpeg", ".bmp"). False when a layer is missing, the picture
    // would be empty or too large, or it cannot be saved. The point is not
    // used.
    bool SetParam(ZrLayerref* topCopper, ZrLayerref* bottomCopper, ZrLayerref* drill, ZrLayerref* topMask,
                  ZrLayerref* bottomMask, ZrLayerref* pads, AcGePoint2d point, const int& orientation,
                  const std::wstring& path);

    // The square test: true when in the top raster every pixel of the square
    // of rows i to i + height - 1 and `columns` columns from j has one value,
    // and the same holds in the bottom raster. Rasters are `stride` pixels
    // wide. One rule in several implementations reading 4, 8 or 16 pixels at
    // a time: OutputBits reads groups of 4 (columns = 4 x groups),
    // OutputBitsx8 groups of 8; the SSE forms 16 at a time.
    static bool OutputBits(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j, int height,
                           int groupsOf4);
    static bool OutputBitsx8(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j, int height,
                             int groupsOf8);
#ifdef __SSE2__
    static bool OutputBitsSSE(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                              int height, int groupsOf4);
    static bool OutputBitsSSEx8(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                                int height, int groupsOf8);
#endif
    // Extends a passed square at (i, j) of height rows to the right, column
    // by column from j + height while all its pixels equal the pixels of
    // row i in column j + height - 1 (in both rasters), marking each such
    // column in the result map; returns the first column that differs or
    // the raster width.
    static int OutputBitsx1(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* result, int stride,
                            int i, int j, int height);

    int templateHeight = 32;   // T, fine pixels
    int templateWidth = 8;     // groups of 4 fine pixels
    int templateWidth8 = 4;    // T / 8, set by SetParam
    int fineHeight = 0;        // 4K
    int fineWidth = 0;         // 4J
    int pictureHeight = 0;     // K
    int pictureWidth = 0;      // J
    int fineRowGroups = 0;     // J / 2: fine row length in groups of 8
    double scale = 3.7795;     // picture pixels per mm (96 dpi)
    ZrLayerref* referenceLayer = nullptr;

private:
    // The layer rendered over the reference layer's box at w x h, laid out
    // by the orientation; the as-drawn copy too when asked.
    bool Raster(ZrLayerref* layer, int w, int h, int orientation, std::vector<std::uint8_t>& out,
                std::vector<std::uint8_t>* asDrawn);
    // The square scan over the fine rasters into the result map.
    void Scan(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* result);
};

// Prepares copies of the step's outer layers (entities outside the outline
// box dropped, thin mask lines and large mask features removed) and writes a
// 72 dpi nail-bed picture with a 2.82 mm template for them. The step itself
// is left as it was. False without the top and bottom copper and mask, main
// drill and outline layers, or when the picture cannot be written.
bool AutoCreatePicture(ZrStep* step, const std::wstring& path);
