#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

namespace platform {
class Bitmap;
}

// A picture drawn on the CPU with the pixels the renderer gives for the
// primitives a drawing context draws with, for the pictures whose pixels are
// counted (the area raster) and the board view's layer pictures: no
// rendering context, no shaders, no renderer threads, and none of the
// software renderer's cost for each figure. A ZrContext bound to one
// (ZrContext::Init) draws every figure through it.
//
// The rules are the renderer's: vertices go through the single-precision
// projection and viewport and are snapped to 1/256 of a pixel; a filled
// figure sets the pixels whose centres lie inside it, by the even-odd rule
// over all its loops (for a convex figure, its inside), a centre on an edge
// going to the figure on its left and below it; a line of one pixel is the
// renderer's parallelogram between its ends, moved by the diamond-exit rule
// as the renderer decides it; a point sets the pixel whose square holds it.
// A figure with a vertex beyond the window's sides is cut there as the
// renderer cuts it, and a bitmap's rows are counted as its renderer counts
// them (SetBitmapRows), so these are the pixels a window's context (into a
// framebuffer object) and a bitmap's context draw. Colours are 0x00BBGGRR
// and overwrite what was drawn before.
//
// Used on the thread that made it; Current() is the raster a context of the
// thread is drawing with, which the colour calls of the layer drawing set.
class ZrSoftRaster {
public:
    // Whole pixels: columns x0 <= x < x1 of rows y0 <= y < y1, rows counted
    // from the bottom.
    struct PixelBox {
        int x0, y0, x1, y1;
    };
    // Draws into the picture (rows bottom-up, as the renderer's); the pixels
    // outside it are left out.
    explicit ZrSoftRaster(platform::Bitmap& picture);
    // Draws into a plane of width x height bytes (rows bottom-up), each
    // pixel the channels its colour sets: bit 0 red, bit 1 green, bit 2
    // blue. A pixel's bits are those of the picture's pixel's non-zero
    // channels, in a quarter of the memory.
    ZrSoftRaster(std::uint8_t* plane, int width, int height);
    // Draws nothing: a raster of width x height pixels for FillBoxes.
    ZrSoftRaster(int width, int height);
    // Draws into a ring of width x height pixels (bytes B, G, R, A; rows
    // bottom-up) that holds the window's pixel (x, y) at ((x + ox) mod
    // width, (y + oy) mod height), 0 <= ox < width and 0 <= oy < height,
    // and only within `clip` (window pixels): a part of a picture that a pan
    // moved by a change of origin.
    ZrSoftRaster(std::uint32_t* ring, int width, int height, int ox, int oy, const PixelBox& clip);
    // For a raster made on a ring: another ring of its size, origin and clip.
    void Target(std::uint32_t* ring, int ox, int oy, const PixelBox& clip);
    ~ZrSoftRaster();
    ZrSoftRaster(const ZrSoftRaster&) = delete;
    ZrSoftRaster& operator=(const ZrSoftRaster&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The projection of the board box onto a viewport of width x rows pixels
    // whose bottom row is `firstRow` rows below the picture's (glOrtho and
    // glViewport(0, -firstRow, width, rows)).
    void SetProjection(const BoundBox& box, int width, int rows, int firstRow);
    // The renderer's own single-precision projection: x' = scaleX * x +
    // offsetX and y' = scaleY * y + offsetY onto a viewport of width x rows
    // pixels whose bottom row is the picture's row `bottom`.
    void SetProjection(float scaleX, float offsetX, float scaleY, float offsetY, int width, int rows, int bottom);
    void SetColour(std::uint32_t colour);
    std::uint32_t Colour() const { return m_colour; }
    // Every pixel to the colour (of a ring, those within its clip).
    void Clear(std::uint32_t colour);
    // The renderer draws a bitmap's picture (a memory device context's) with
    // its rows counted down from the top, a window's framebuffer object from
    // the bottom: lines and points decide their ties in those rows. Off
    // (a window's) unless set.
    void SetBitmapRows(bool on) { m_bitmapRows = on; }
    // Filled figures drawn through the renderer's checkerboard stipple
    // (CheckerboardStipple: the pixels whose column and row add up to an
    // even number) while on; lines and points are not stippled.
    void SetStipple(bool on) { m_stipple = on; }

    // Loops of x, y pairs (single precision, as the renderer gets them):
    // loop i runs from starts[i] to starts[i + 1] (the last to the end), in
    // floats; filled by the even-odd rule over all of them.
    void FillLoops(const std::vector<float>& xy, const std::vector<std::size_t>& starts);
    // One closed polygon of n points, filled by the even-odd rule.
    void FillPolygon(const float* xy, std::size_t n);
    // The pixels within `clip` that FillLoops would set, appended to `out`
    // as boxes: a row's runs, each merged with the run of the same columns
    // in the row below. Nothing is drawn.
    void FillBoxes(const std::vector<float>& xy, const std::vector<std::size_t>& starts, const PixelBox& clip,
                   std::vector<PixelBox>& out);
    // A line one pixel wide from a to b, and a polyline of n points.
    void Line(float ax, float ay, float bx, float by);
    void LineStrip(const float* xy, std::size_t n);
    void Point(float x, float y);

    // The raster a drawing context of this thread draws with; null while none.
    static ZrSoftRaster* Current();
    // Makes the raster the thread's current one for the life of the object.
    class Scope {
    public:
        explicit Scope(ZrSoftRaster* raster);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ZrSoftRaster* m_previous;
    };

private:
    struct Edge;
    // A vertex in the renderer's clip space (the window is the square from
    // -1 to 1) and its window position in pixels.
    struct ClipVertex {
        float cx, cy, wx, wy;
        // The row position counted down from the top, for a bitmap's rows.
        float wyDown = 0;
    };
    // Window position in 1/256 pixel, the pixel centres on multiples of 256:
    // of a board point, and of a point in window pixels.
    void Snap(float x, float y, std::int64_t& sx, std::int64_t& sy) const;
    static void SnapWindow(float wx, float wy, std::int64_t& sx, std::int64_t& sy);
    // A vertex's window position snapped in the rows the renderer counts.
    void SnapVertex(const ClipVertex& v, std::int64_t& sx, std::int64_t& sy) const;
    // The vertex as the renderer's vertex stage places it.
    ClipVertex Vertex(float x, float y) const;
    // The sides of the window a clip-space point lies beyond (bit i for
    // the renderer's plane i: right, left, top, bottom).
    static unsigned Outside(const ClipVertex& v);
    // The renderer cuts a figure with a vertex beyond the window's sides at
    // those sides, in clip space, and places the new vertices in its own
    // rounding. A line: false when nothing of it is left.
    bool CutLine(ClipVertex& a, ClipVertex& b) const;
    // A convex polygon: empty when nothing of it is left.
    void CutPolygon(std::vector<ClipVertex>& polygon) const;
    // A point between two clip-space vertices (at t from `from` towards
    // `to`) placed in the window as the renderer places the vertices it cuts.
    ClipVertex Between(const ClipVertex& from, const ClipVertex& to, float t) const;
    // The edge between two points in 1/256 pixel (a horizontal one is none).
    void AddEdge(std::int64_t px, std::int64_t py, std::int64_t x, std::int64_t y);
    void AddLoopEdges(const float* xy, std::size_t n);
    // A window position in pixels (less half a pixel) in 1/256 pixel as the
    // renderer snaps the ends of lines and points.
    static std::int64_t LineSnap(float a);
    void FillEdges();
    // A run of a filled figure's row, through the stipple while it is on.
    void Span(int row, int first, int end);
    // The pixels [first, end) of the row set to the colour.
    void Write(int row, int first, int end);
    // A run of FillBoxes: the box below it extended, or a new box.
    void AddRun(int row, int first, int end);
    void Plot(int x, int y);

    // The pixel written for a colour: four bytes, or one of channel bits.
    void Pixel(std::uint32_t colour, std::uint32_t& word, std::uint8_t& bits) const;

    platform::Bitmap* m_picture = nullptr;
    std::uint8_t* m_plane = nullptr;
    std::uint32_t* m_ring = nullptr;
    int m_ringX = 0, m_ringY = 0;
    bool m_stipple = false;
    bool m_bitmapRows = false;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_colour = 0xFFFFFF;
    std::uint32_t m_word = 0;
    std::uint8_t m_bits = 0;
    // Single-precision projection, as the renderer keeps it.
    float m_scaleX = 0, m_offsetX = 0, m_scaleY = 0, m_offsetY = 0;
    float m_halfW = 0, m_halfH = 0, m_originY = 0;
    std::vector<Edge> m_edges;
    // The convex figure being filled, in clip space and in the window.
    std::vector<ClipVertex> m_polygon;
    std::vector<Edge*> m_active;
    // The rows edges are kept for: all, but a ring's clip and FillBoxes's.
    int m_firstRow = 0, m_lastRow = -1;
    // The pixels drawn: the whole picture, a ring's clip, and while
    // FillBoxes runs its clip.
    PixelBox m_clip{0, 0, 0, 0};
    // While FillBoxes runs: its output, the row of the last run, and the
    // boxes (indices into the output) ending in that row and in the row
    // below it, left to right.
    std::vector<PixelBox>* m_boxes = nullptr;
    long long m_runRow = 0;
    std::vector<std::size_t> m_rowBoxes, m_belowBoxes;
    std::size_t m_below = 0;
};
