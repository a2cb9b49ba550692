#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/outline/PictureSize.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"
#include "platform/Bitmap.h"

class ZrEntity;
class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One picture colour: blue, green, red and a pad byte.
struct SimulationColor {
    std::uint8_t b = 0, g = 0, r = 0, pad = 0;
};

// A picture of the finished board seen from one side: solder mask over
// laminate and copper, finish-coloured copper in mask openings, bare
// laminate in openings without copper, silk, holes, and the background
// outside the board outline. Every pixel takes its colour from where the
// board shape and the four layer groups (copper, openings, drills, silk)
// have material.
//
// The picture is made in bands of whole rows, each no larger than
// bandPixels: the board shape and every layer group are drawn for a band on
// the process's kept drawing canvas, and the band's pixels are composed
// straight into the output. So a large picture needs no full-size drawing
// buffer or rendering context of its own, and no full-size masks; a band's
// view is the whole picture's view moved by the band's first row, so the
// bands give the pixels of one pass.
//
// Every operation takes the layers of one side: copper, mask, the drill
// layers, silk and outline; any may be null or empty. The step is the step
// of the first given layer, else boardStep.
//
// Pictures are bounded by kMaxPixels; a picture that is larger,
// empty, or cannot be allocated or drawn makes the run fail (false or null)
// without writing into it.
class SimulationPicGen {
public:
    using Layers = std::vector<ZrLayerref*>;

    // The largest picture a run makes, in pixels: a 500 x 500 mm panel at
    // the default 23.585 pixels per mm (11,793 x 11,793) fits.
    static constexpr std::int64_t kMaxPixels = 150000000;
    // A flagged outline loop that leaves less of the board than a band of
    // this width (mm) along the board's edge is the edge itself.
    static constexpr double kEdgeSliver = 0.25;
    // The largest band drawn at once, in pixels: the drawing buffers a band
    // needs (and the kept canvas it leaves behind) are a few megabytes.
    static constexpr std::int64_t kBandPixels = 1024LL * 1024;

    SimulationPicGen() = default;

    // The screen picture in pictureBits: top row first, 3 bytes per pixel
    // (blue, green, red), rows padded to 4 bytes, allocated with malloc; the
    // caller frees it with free(). False when no layer has a step or the
    // picture cannot be made (pictureBits is then null).
    bool SetParam(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk, ZrLayerref* outline);
    // The base picture only: the board shape of the loop (taken over and
    // freed here) over the loop's box, or without a loop the box grown by 1
    // on every side in the board colour. False only when the picture cannot
    // be made.
    bool SetParam(ZrGeoLoop* loop, const BoundBox& box);
    // Composes the picture at savePixelsPerMm, stretches it in x by
    // saveStretch / savePixelsPerMm (flipped left to right when mirrored)
    // and writes it by the path's extension (".png", ".jpg"/".jpeg",
    // ".bmp"); true when the file was written.
    bool SaveImage(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk, ZrLayerref* outline,
                   const std::wstring& path);
    // As SaveImage with the picture box taken from the layers and no board
    // shape.
    bool SaveImageTest(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk, ZrLayerref* outline,
                       const std::wstring& path);
    // The composed picture (no stretch, no flip) as a caller-owned 32-bit
    // bitmap, or null; at the size handedOutSize gives when it is set. The
    // path is not used.
    std::unique_ptr<platform::Bitmap> getimage(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk,
                                               ZrLayerref* outline, const std::wstring& path);
    std::unique_ptr<platform::Bitmap> getimageTest(ZrLayerref* copper, ZrLayerref* mask, Layers drills,
                                                   ZrLayerref* silk, ZrLayerref* outline, const std::wstring& path);

    double scale = 1.0;  // pixels per mm of the screen picture
    AcGePoint2d origin;  // lower-left corner of pictureBox
    std::uint8_t* pictureBits = nullptr;
    int pictureHeight = 0;
    int pictureWidth = 0;
    BoundBox pictureBox;
    BoundBox viewBox;
    BoundBox renderBox;
    int rowCount = 0;
    bool showSilk = true;
    bool mirror = false;
    double saveStretch = 23.697;
    double savePixelsPerMm = 23.585;
    SimulationColor holeColor{10, 10, 10, 0};
    SimulationColor tentedHoleColor{75, 91, 0, 0};
    SimulationColor silkColor{255, 255, 255, 0};
    SimulationColor maskOnCopperColor{24, 126, 29, 0};
    SimulationColor boardColor{11, 102, 3, 0};
    SimulationColor finishColor{198, 198, 198, 0};
    SimulationColor substrateColor{8, 134, 154, 0};
    SimulationColor backgroundColor{0, 0, 0, 0};
    bool noCopper = false;
    // The board's step when none of the given layers has one (a side with
    // no layers of its own and no drills): the picture is then the board
    // shape alone. Not owned.
    ZrStep* boardStep = nullptr;
    int rowBytes = 0;
    int rowPadding = 0;
    bool usePictureBox = false;
    // When positive, the longest side of a saved or handed-out picture in
    // pixels: a larger board is composed at the lower density that fits.
    int maxSide = 0;
    // The largest band drawn at once, in pixels (at least one row).
    std::int64_t bandPixels = kBandPixels;
    // When set, the size getimage and getimageTest hand the picture out at,
    // given the composed size (pictureWidth x pictureHeight): each band is
    // area-averaged into the bitmap of that size as it is drawn, so the
    // full-size picture is never held. A size that is not positive in both
    // directions makes the run fail.
    PictureFit handedOutSize;

private:
    enum class Kind { Screen, Save, SaveTest };
    struct Layer5 {
        ZrLayerref* copper;
        ZrLayerref* mask;
        const Layers* drills;
        ZrLayerref* silk;
        ZrLayerref* outline;
    };

    // Sets the picture geometry (boxes, size, row layout) for the box;
    // false when the picture would be empty or larger than kMaxPixels.
    bool SetGeometry(BoundBox box, double pixelsPerMm);
    // savePixelsPerMm, lowered so that the part of the box in view fits
    // maxSide pixels when a cap is set.
    double CappedDensity(const BoundBox& box) const;
    // Where a composed picture goes, one row at a time from the bottom row
    // up: rows written into memory as they come, or area-averaged into a
    // smaller bitmap (defined with the drawing).
    class RowSink;
    class MemorySink;
    class ScaledSink;
    // What a picture is drawn from: the box drawn, the board shape and the
    // layer groups.
    struct Plan;

    // Sets the picture geometry and plans the composed picture, in
    // picture-box (Save) or render-box (Screen) coordinates; false when no
    // layer has a step or the picture would be empty or too large.
    bool ComposePlan(const Layer5& layers, Kind kind, Plan& plan);
    // The board region: the profile loop (taken over) less the flagged
    // surfaces' first loops of the outline layer that cut into it; a loop
    // that leaves only a sliver of the board is its edge and is passed over.
    // The caller releases the shapes; the surfaces passed over as the edge
    // are added to edges.
    std::vector<ZrGeoShape*> BoardRegion(ZrGeoLoop* loop, ZrLayerref* outline, std::vector<ZrEntity*>& edges);
    // The colour of a pixel with the given band flags (the board shape and
    // the layer groups with material there).
    SimulationColor PixelColour(std::uint8_t flags) const;
    // Draws the planned picture band by band into the sink; false, with
    // the sink partly written, when a band cannot be drawn.
    bool DrawBands(const Plan& plan, RowSink& sink);
    std::unique_ptr<platform::Bitmap> ComposeBitmap(const Layer5& layers, Kind kind);
    bool Save(const Layer5& layers, Kind kind, const std::wstring& path);
    // The planned picture area-averaged into a new bitmap of the size
    // (columns from the right end when mirrored), or null.
    std::unique_ptr<platform::Bitmap> Scaled(const Plan& plan, const PictureSize& size, bool mirrored);
    // Draws the plan into pictureBits: top row first, flipped left to right
    // when mirrored. Null on failure.
    bool HandOutScreen(const Plan& plan);
};
