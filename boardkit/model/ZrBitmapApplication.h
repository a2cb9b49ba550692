#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "platform/Bitmap.h"

class ZrContext;
class ZrGeoShape;
class ZrLayerref;
namespace platform {
class GLContext;
}

// Writes a picture of 32-bit pixels (blue, green, red and an unused byte) to
// file as an RGB PNG, every row filtered against the row above; row(i) is the
// i-th row from the top, level zlib's compression level (-1: its default).
bool WriteBgrxPng(std::FILE* file, int width, int height, const std::function<const std::uint8_t*(int)>& row,
                  int level = -1);

// Layer pictures: layers and shape lists rendered into 32-bit bottom-up
// pictures through off-screen drawing contexts, combined with raster
// operations, counted by colour channel and saved as PNG or JPG.
//
// A call draws on a PictureCanvas its caller owns, on the process's kept
// canvas (SharedPictureCanvas), or (the Draw...OnDc functions) through a
// rendering context made for the call on the calling thread, so worker
// threads may render while the board view draws. Pictures on several
// threads are drawn one at a time: the off-screen renderer shares its
// buffers between contexts of one size. The colours a picture is drawn in are passed down to the
// drawing; a picture never changes a layer's own colour.
// Colours are 0x00BBGGRR.
//
// Failures are reported: a picture that cannot be made (a size beyond
// memory, a non-positive size, no rendering context) gives null from the
// builders and false from the bool functions. Sizes are computed in 64 bits.

// A drawing context with a scratch picture of its own, kept from picture to
// picture. Making a rendering context, its buffers and its screen texture
// costs far more than drawing a large layer (the renderer compiles its
// shaders for each new context), so a run of pictures (the layers of one
// bitmap, the tiles of a comparison) makes them once. Resizing the
// renderer's buffers costs about as much again (it makes and clears new
// ones), so the context draws on a surface that grows, up to
// kMaxGrownSurfacePixels: a picture smaller than the surface is drawn in its
// top left corner (viewport and clear cut to the picture) and copied into
// a scratch picture of its own size. Pictures of sizes that alternate (a
// layer picture between the rasters of an area) thus never resize the
// buffers. Pixels are the same as from a context made for each picture.
//
// Between pictures none of its rendering contexts is current: End makes the
// context that was current at Begin current again. So the owner may keep it
// across other drawing, and use it from one thread at a time.
class PictureCanvas {
public:
    PictureCanvas();
    ~PictureCanvas();
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;

    // Starts a picture of the size: the scratch picture cleared to the
    // background colour with the view box fitted in, and the context to draw
    // it with. Null, with nothing started, for a non-positive size or when
    // the picture or the rendering context cannot be made.
    ZrContext* Begin(const BoundBox& view, int width, int height, std::uint32_t backgroundColour);
    // Makes the rendering context now, on a surface that covers pictures of
    // the size, for a run that knows its largest picture: its pictures then
    // never resize the renderer's buffers. A surface that grows drops the
    // last finished picture. False when the surface or the context cannot be
    // made; nothing while a picture is started.
    bool Reserve(int width, int height);
    // Finishes the picture: the drawing lands in the scratch picture and the
    // previously current rendering context is current again. Nothing without
    // a started picture.
    void End();
    // The scratch picture, selected in a device context for raster
    // operations; it holds the last finished picture (no picture before the
    // first Begin).
    const platform::MemoryDC& Dc() const { return m_dc; }
    const platform::Bitmap* Picture() const { return m_dc.GetBitmap(); }

    // The largest surface grown to fit pictures of several sizes: 4096 x 4096
    // pixels, the area raster's largest. A picture beyond it gets a surface
    // of exactly its size.
    static constexpr std::int64_t kMaxGrownSurfacePixels = 4096LL * 4096;
    // A picture is drawn on a surface of at most this many times its pixels;
    // after much larger pictures it gets a surface of its own size.
    static constexpr std::int64_t kMaxSurfaceShare = 4;

private:
    void ReleaseContext();
    bool PrepareSurface(int width, int height);
    bool PreparePicture(int width, int height);
    void CopyOutPicture();

    platform::MemoryDC m_surfaceDc;  // the surface the context draws on
    std::unique_ptr<platform::Bitmap> m_surface;
    platform::MemoryDC m_dc;  // the finished picture: the surface, or the copy
    std::unique_ptr<platform::Bitmap> m_picture;  // null while the picture is the surface
    ZrContext* m_ctx = nullptr;
    bool m_bDrawing = false;
    std::weak_ptr<platform::GLContext> m_previous;
};

// Canvases kept by picture size, for a run whose pictures come in a few
// sizes that alternate (the pieces of a large raster, cut short at its
// edges). At most capacity canvases are kept; the one used longest ago goes
// first.
class PictureCanvasSet {
public:
    explicit PictureCanvasSet(std::size_t capacity = 3) : m_capacity(capacity > 0 ? capacity : 1) {}
    // The canvas for pictures of the size.
    PictureCanvas& For(int width, int height);

private:
    struct Entry {
        int width;
        int height;
        std::unique_ptr<PictureCanvas> canvas;
    };
    std::size_t m_capacity;
    std::vector<Entry> m_entries;  // the most recently used last
};

// The process's kept canvas, lent for the life of the lease. Every picture
// user that makes no canvas of its own (the layer pictures, the area and
// silkscreen rasters) draws on it, so a process compiles the renderer's
// shaders once instead of once per user and run, whatever the picture sizes.
// The lease holds the process's picture lock, so one thread at a time uses
// the kept canvas; a lease taken on a thread that holds one already gets a
// canvas of its own, so nested pictures never draw over the outer one. The
// kept canvas lives until the process ends.
class SharedPictureCanvas {
public:
    SharedPictureCanvas();
    ~SharedPictureCanvas();
    SharedPictureCanvas(const SharedPictureCanvas&) = delete;
    SharedPictureCanvas& operator=(const SharedPictureCanvas&) = delete;

    PictureCanvas& get() { return *m_canvas; }

private:
    std::unique_ptr<PictureCanvas> m_own;
    PictureCanvas* m_canvas = nullptr;
};

// One layer on a picture of the canvas cleared to the background, in the
// colour, with its highlighted entities when asked; the picture is finished
// when this returns. False when the picture cannot be made.
bool DrawLayerOnCanvas(PictureCanvas& canvas, ZrLayerref* layer, const BoundBox& view, int width, int height,
                       std::uint32_t backgroundColour, std::uint32_t colour, bool highlight);

// A new zero-filled picture of the size, or null when it cannot be made. The
// device context is not changed.
std::unique_ptr<platform::Bitmap> ZrCreateBitmapMemory(platform::MemoryDC* dc, int width, int height);

// Renders one layer into the picture selected in the device context: cleared
// to the background colour, the view box fitted into the picture, the layer's
// entities drawn in the layer colour (entities with a colour of their own in
// theirs, negative ones in the background colour) with culling to the view,
// then with highlight its selected and highlighted entities in white. False
// without a picture or a rendering context.
bool DrawLayerOnDc(platform::MemoryDC* dc, ZrLayerref* layer, const BoundBox& view, int width, int height,
                   std::uint32_t backgroundColour, std::uint32_t layerColour, bool highlight);
// Several layers in list order on one clear, all in the one colour.
bool DrawLayersOnDc(platform::MemoryDC* dc, const std::vector<ZrLayerref*>& layers, const BoundBox& view, int width,
                    int height, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight);
// The pixels DrawLayersOnDc gives the picture, drawn on the CPU
// (ZrSoftRaster): no rendering context is made, and pictures may be drawn on
// several threads at once. The view box is fitted into the whole picture.
// False for an empty picture.
bool DrawLayersOnPicture(platform::Bitmap& picture, const std::vector<ZrLayerref*>& layers, const BoundBox& view,
                         std::uint32_t backgroundColour, std::uint32_t colour, bool highlight);
// The same drawing into a plane of width x height bytes (rows bottom-up),
// each the channels the picture's pixel sets: bit 0 red, bit 1 green, bit 2
// blue (ZrSoftRaster's channel plane).
bool DrawLayersOnChannels(std::uint8_t* plane, int width, int height, const std::vector<ZrLayerref*>& layers,
                          const BoundBox& view, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight);
// Shapes in the shape colour on the background colour.
bool DrawGeoShapeOnDc(platform::MemoryDC* dc, const std::vector<ZrGeoShape*>& shapes, const BoundBox& view,
                      int width, int height, std::uint32_t backgroundColour, std::uint32_t shapeColour);
// The rows [firstRow, firstRow + the drawn height) of a picture
// pictureHeight rows tall, counted from the bottom, whose view is the box
// fitted into it (ZrContext::SetViewBand).
struct PictureRows {
    BoundBox view;
    int pictureHeight = 0;
    int firstRow = 0;
};
// The same two drawings for a band of rows of a larger picture: the pixels
// are those rows of the picture drawn in one pass.
bool DrawLayersOnDc(platform::MemoryDC* dc, const std::vector<ZrLayerref*>& layers, const PictureRows& rows, int width,
                    int height, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight);
bool DrawGeoShapeOnDc(platform::MemoryDC* dc, const std::vector<ZrGeoShape*>& shapes, const PictureRows& rows,
                      int width, int height, std::uint32_t backgroundColour, std::uint32_t shapeColour);
// Renders the layer (highlighted entities included) into a temporary picture
// of the size and combines it onto the device context's picture at (0, 0);
// drawn on the process's kept canvas of the size.
bool AppendLayerToBitmap(platform::MemoryDC* dc, ZrLayerref* layer, std::uint32_t layerColour,
                         std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                         platform::RasterOp op, bool mirrored = false);
// The same with the canvas's scratch picture as the temporary picture.
bool AppendLayerToBitmap(platform::MemoryDC* dc, ZrLayerref* layer, std::uint32_t layerColour,
                         std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                         platform::RasterOp op, bool mirrored, PictureCanvas& canvas);
// One layer and the colour it is drawn in.
using ColouredLayer = std::pair<ZrLayerref*, std::uint32_t>;
// The same pixels as one AppendLayerToBitmap per layer in list order (each
// layer on a picture of its own cleared to the background, then combined),
// but with one scratch picture and one rendering context for the whole list
// (the canvas's, when one is passed, so that several bitmaps share them).
// False, after the layers combined so far, when a picture, the context or a
// combination fails.
bool AppendLayersToBitmap(platform::MemoryDC* dc, const std::vector<ColouredLayer>& layers,
                          std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                          platform::RasterOp op, bool mirrored = false);
bool AppendLayersToBitmap(platform::MemoryDC* dc, const std::vector<ColouredLayer>& layers,
                          std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                          platform::RasterOp op, bool mirrored, PictureCanvas& canvas);
// Pixels of the bottom-left width x height block whose channels selected by
// the mask (1 red, 2 green, 4 blue) are all non-zero; mask 0 counts every
// pixel. 0 for a null bitmap or a block that does not fit in it.
std::int64_t GetColorPixelCount(platform::MemoryDC* dc, const platform::Bitmap* bitmap, int width, int height,
                                int mask);

// Builders of combined layer pictures; the caller owns what they return.
// They draw on the process's kept canvases (SharedPictureCanvas), so a run
// of pictures makes its rendering contexts once.
class ZrBitmapApplication {
public:
    using Layers = std::vector<ZrLayerref*>;

    ZrBitmapApplication() = default;
    ZrBitmapApplication(const ZrBitmapApplication&) = delete;
    ZrBitmapApplication& operator=(const ZrBitmapApplication&) = delete;

    // The layers over the union of their boxes, each on the background colour
    // in its own colour with its highlighted entities, combined by OR.
    std::unique_ptr<platform::Bitmap> CreateLayerBitmap(const Layers& layers, std::uint32_t backgroundColour, int width,
                                                        int height);
    // The layers over the view box combined by XOR (colour) or AND
    // (monochrome), all mirrored left to right when asked. In colour mode the
    // layers' white backgrounds cancel to a white result; in monochrome the
    // result is the union of all features in black on white. The colour
    // argument does not affect the picture.
    std::unique_ptr<platform::Bitmap> CreateLayerBitmap(const Layers& layers, std::uint32_t colour,
                                                        const BoundBox& view, int width, int height, bool mirror,
                                                        bool monochrome);
    // As above with one mirror flag per layer (missing flags are off); in
    // colour mode a white layer is drawn in a palette colour instead, or in
    // 0x5134D6 when the palette answers white.
    std::unique_ptr<platform::Bitmap> CreateMirrorLayerBitmap(const Layers& layers, std::uint32_t colour,
                                                              const BoundBox& view, int width, int height,
                                                              const std::vector<bool>& mirrors, bool monochrome);

    // The OR picture saved as PNG or JPG. A path whose last four characters
    // are not exactly ".png" (".jpg") gets that extension appended.
    bool CreateLayerPngBitmap(const Layers& layers, std::uint32_t backgroundColour, int width, int height,
                              const std::string& path);
    bool CreateLayerJpgBitmap(const Layers& layers, std::uint32_t backgroundColour, int width, int height,
                              const std::string& path);
    // The unmirrored colour XOR picture over the view box saved as PNG.
    bool CreateLayerPngBitmap(const Layers& layers, std::uint32_t colour, int width, int height, const BoundBox& view,
                              const std::string& path);
    // The OR picture with the longer side of the layers' common box mapped to
    // size pixels. False without layers or when the box has no extent.
    bool CreateAdaptionPngBitmap(const Layers& layers, std::uint32_t backgroundColour, int size,
                                 const std::string& path);

    // Saves as PNG for a ".png" path and as JPG for ".jpg" or ".jpeg" (any
    // letter case); false for another extension or when writing fails, in
    // which case no partial file is left.
    bool SaveBitmapFile(const platform::Bitmap& bitmap, const std::string& path);

private:
    std::unique_ptr<platform::Bitmap> CombineLayers(const Layers& layers, const BoundBox& view, int width, int height,
                                                    const std::vector<bool>& mirrors, bool monochrome,
                                                    bool replaceWhite);
    bool SaveWithExtension(std::unique_ptr<platform::Bitmap> bitmap, std::string path, const char* extension);
};
