#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class PictureCanvasSet;
class ZrEntity;
class ZrGeoLoop;
class ZrLayerref;

// Compares two layers as pictures: both are rendered into rasters of the
// same size over their common box, pixels that differ in whole blocks are
// marked window by window, and the marked tiles are grouped into connected
// difference areas, each reported as a cluster of tile centres in mm.
//
// One object serves one pair of layers: the comparison box grows with every
// comparison and is never reset. Rasters exist only during a comparison.
class CompareLayer {
public:
    using Cluster = std::vector<AcGePoint2d>;

    CompareLayer() = default;
    CompareLayer(const CompareLayer&) = default;
    CompareLayer& operator=(const CompareLayer&) = default;
    ~CompareLayer() = default;

    // Compares layer A with a layer built from B's pads (those in the
    // exclusion list left out unless they are isolated traces), isolated
    // traces and negative features, marking what that layer has and A lacks
    // in the first difference list; then with a layer built from B's
    // surfaces and negative features, at the surface tolerance (the first
    // stored number when positive), into the second list.
    // Empties both difference lists first; false for a null layer, when both
    // built layers are empty or when a comparison fails.
    bool SetParam(ZrLayerref* layerA, ZrLayerref* layerB);
    // Compares A with B in both directions into the first difference list.
    bool SetCompareAndOriLayer(ZrLayerref* layerA, ZrLayerref* layerB);
    // Stores the three numbers: the surface tolerance that SetParam's
    // surface comparison uses, the resolution and the tolerance (mm).
    void SetCompareTolResolution(double first, double resolution, double tolerance);
    void SetDeleteEnts(const std::vector<ZrEntity*>& entities) { vecDeleteEnts = entities; }

    // Raster parameters from a resolution and a tolerance in mm: scale =
    // 2 / resolution pixels per mm, block 2, and the window from their ratio.
    void SetCompareTolResolution1(double resolution, double tolerance);
    // The comparison itself with the parameters already set: extra marks
    // what B has and A lacks, missing what A has and B lacks, both every
    // difference; clusters go to the second list when secondList is set.
    // False for null or empty layers, a resolution that is not positive or a
    // raster that cannot be had; the lists then stay as they were.
    bool SetParam1(ZrLayerref* layerA, ZrLayerref* layerB, bool extra, bool missing, bool secondList);

    // Writes a raster (0 black, anything else white, row 0 at the bottom) as
    // an 8-bit greyscale PNG (".png") or JPG (".jpg", ".jpeg"); false for
    // another extension, a bad size or when writing fails.
    static bool SaveImage(const std::vector<std::uint8_t>& raster, int width, int height, const std::string& path);

    // Results: one cluster of points per connected difference area.
    std::vector<Cluster> vecDiff1;
    std::vector<Cluster> vecDiff2;
    // When set, differences whose point lies outside the loop are dropped.
    // Not owned.
    ZrGeoLoop* pClipLoop = nullptr;
    // Raster pixels per mm (coarsened when the raster would exceed the
    // budget of LayerRaster.h).
    double scale = 0.0;
    BoundBox compareBox;
    int block = 2;
    int ratio = 0;
    int window = 2;
    int rasterHeight = 0;
    int rasterWidth = 0;
    // Board position of the raster's bottom-left corner (mm).
    double originX = 0.0;
    double originY = 0.0;
    double firstValue = 0.0;
    double resolution = 0.0;
    double tolerance = 0.0;
    // Pads left out of the layer that SetParam builds.
    std::vector<ZrEntity*> vecDeleteEnts;
    // Side in pixels of the pieces the raster is rendered and marked in
    // (rounded down to a whole number of windows); each piece is rendered
    // with a margin of a few pixels that its blocks and windows read. Memory
    // stays bounded by it whatever the raster's size, and the result does
    // not depend on it.
    int tileSide = kDefaultTileSide;
    // A piece and its margin stay within 2048 pixels, the renderer's buffer
    // size for it (buffers go by powers of two).
    static constexpr int kDefaultTileSide = 2040;

private:
    // A marked window tile of the raster: tile row, tile column.
    struct Tile {
        int row;
        int column;
    };
    // Difference pixels of the mode over the raster's pixel rows
    // [row0, row0 + height) and columns [column0, column0 + width), 1 where
    // different, from both layers rendered over that part of the view with
    // the run's canvases.
    bool GetlpBits(ZrLayerref* layerA, ZrLayerref* layerB, const BoundBox& view, int column0, int row0, int width,
                   int height, bool extra, bool missing, std::vector<std::uint8_t>& bits, PictureCanvasSet& canvases);
    // Marks the window tiles touched by the window from (column, row),
    // within the tile range of one piece.
    void GetBitsPos(std::vector<std::uint8_t>& tiles, int column, int row, int tileX0, int tileY0, int tilesX,
                    int tilesY) const;
    // Groups the marked tiles (in scan order) into clusters of tile centres.
    void GetSegPos(const std::vector<Tile>& marked, bool secondList);
    // A new layer in step of the same layer holding clones of some of the
    // layer's entities (see SetParam); null when none qualifies.
    ZrLayerref* GetLayer(ZrLayerref* layer, bool surfacesAndNegatives);
};
