#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrContext;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrSoftRaster;
class ZrStep;

// The pictures of a step's layers at the drawing context's present view, each
// layer drawn once into its own picture and the shown ones merged into the
// context's screen texture as a finished frame, with the pixels the window
// shows after ZrStep::Render (its passes are merged by XOR, in any order
// alike). The layers are drawn on the CPU with the renderer's pixels
// (ZrSoftRaster), faster than a software renderer draws them figure by
// figure, and without reading pictures back; the step's profile pass is the
// renderer's.
//
// A picture is kept while the scale, the window and the drawing settings stay:
// a pan by whole pixels moves the pictures (each is a ring of rows and
// columns, so moving is a change of origin) and draws only the strips that
// came into view; showing or hiding a layer only merges again. The features,
// colours and flags of the layers (the selection and highlight marks too) are
// not watched: whoever changes them calls Invalidate. Until then each picture
// keeps its layer's selected and highlighted features, gathered by one walk
// of the layer's lists for all its strips. With a deadline, drawing goes in strips of at most a quarter
// of the window's area, so that the caller gets control back between strips.
//
// Used on the thread on which the context is current; no OpenGL state is
// kept between calls but the context's own.
class ZrLayerPictures {
public:
    ZrLayerPictures();
    ~ZrLayerPictures();
    ZrLayerPictures(const ZrLayerPictures&) = delete;
    ZrLayerPictures& operator=(const ZrLayerPictures&) = delete;

    // Asked after each strip: true ends the call with the rest still to draw.
    using Enough = std::function<bool()>;

    // Drops every picture: the layers' features, colours or flags changed.
    void Invalidate();
    // Brings the pictures of the step's shown layers to the context's view,
    // drawing what they lack strip by strip. When `enough` says so after a
    // strip it returns false with the rest still to draw; when all is
    // drawn it merges the shown layers and the step's profile into the
    // context's screen texture as the frame the window shows after
    // ZrStep::Render, and returns true. A context without a window size or a bound renderer gives false.
    bool Render(ZrStep* step, ZrContext* context, const Enough& enough = {});
    // Whether the context's view drops the pictures (a new scale, window or
    // drawing setting, or a move by less than a pixel): every shown layer is
    // drawn anew.
    bool DrawsAnew(ZrContext* context) const;
    // The drawing thread's CPU seconds that the last picture drawn anew took
    // over all its calls, 0 before one was finished.
    double LastAnewSeconds() const { return m_lastAnewSeconds; }
    // Puts the last merged picture, resampled to the context's present view
    // (what it did not cover in the background), into the screen texture: a
    // coarse picture while the refined one is drawn. False without one.
    bool ShowCoarse(ZrContext* context);
    // The number of strips drawn since construction (tests and benchmarks).
    long StripsDrawn() const { return m_strips; }
    // The last merged picture, the window's frame as the screen texture
    // holds it (bytes B, G, R, A; rows bottom first; the window's overlays
    // not on it), its width and its height; empty before one.
    const std::vector<std::uint32_t>& Merged() const { return m_merged; }
    int MergedWidth() const { return m_mergedWidth; }
    int MergedHeight() const { return m_mergedHeight; }

private:
    struct Rect {
        int x0, y0, x1, y1;  // window pixels, rows counted from the bottom, half-open
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
    };
    struct Key {
        std::uint32_t colour = 0;
        bool traces = true, flashes = true;
        bool operator==(const Key& o) const { return colour == o.colour && traces == o.traces && flashes == o.flashes; }
    };
    struct Picture {
        Key key;
        std::vector<std::uint32_t> pixels;  // W x H, the view's pixel (x, y) at ((x + ox) % W, (y + oy) % H)
        int ox = 0, oy = 0;
        std::vector<Rect> missing;
        // The CPU seconds a window's pixel of this layer cost when it was
        // last drawn whole (0 before), and what the drawing under way has
        // cost so far over how many pixels.
        double pixelSeconds = 0;
        double drawingSeconds = 0;
        double drawingPixels = 0;
        // The features of the highlight and shape passes, once gathered,
        // and the box of all that the layer's passes draw (its features'
        // and the shapes'). Past that box and a few pixels of slack the
        // picture is the background pixel (every pass leaves the
        // background there): those pixels are neither drawn nor kept, and
        // the merges take them as the background.
        bool marksGathered = false;
        std::vector<ZrEntity*> marked;
        std::vector<ZrGeoShape*> shapes;
        BoundBox drawn;
    };
    struct Settings {
        int width = 0, height = 0;
        int drawMode = 0;
        bool negative = false;
        std::uint32_t background = 0;
        bool operator==(const Settings& o) const {
            // The scale is compared with the view's size, within rounding.
            return width == o.width && height == o.height && drawMode == o.drawMode &&
                   negative == o.negative && background == o.background;
        }
    };

    static Settings SettingsOf(ZrContext* context);
    // Whether the context's view is the last one moved by whole pixels, and
    // by how many (the view's pixel (x, y) is the old one's (x + sx, y + sy)).
    bool Moves(ZrContext* context, int& sx, int& sy) const;
    // Moves the pictures to the context's view, or drops them when the view
    // is not the last one moved by whole pixels.
    void Follow(ZrContext* context);
    void Shift(int sx, int sy);
    static Key KeyOf(ZrLayerref* layer);
    static void GatherMarks(ZrLayerref* layer, Picture& picture);
    Picture& PictureOf(ZrLayerref* layer);
    // The part of `r` within the picture's drawn box and its slack.
    Rect DrawnPart(const Picture& picture, const Rect& r) const;
    void DrawStrip(ZrLayerref* layer, Picture& picture, const Rect& r, ZrContext* context);
    // The lowest strip of the piece `r` to draw at once: with a deadline, a
    // part that the layer's last cost says fits a slice.
    Rect NextStrip(const Picture& picture, const Rect& r, bool deadline) const;
    // A raster of the window's size on the CPU and a context drawing on it,
    // kept from pass to pass.
    struct ContextRelease {
        void operator()(ZrContext* context) const;
    };
    struct CpuTarget {
        std::unique_ptr<ZrSoftRaster> raster;
        std::unique_ptr<ZrContext, ContextRelease> context;
    };
    // One pass drawn by `draw(soft)` over the background into the ring's
    // part `r` (origin ox, oy), on the target's context drawing what `like`
    // would.
    template <class Draw>
    void DrawPass(CpuTarget& target, std::uint32_t* ring, int ox, int oy, const Rect& r, ZrContext* like,
                  const Draw& draw);
    // The scratch picture's part `r` merged by XOR into the picture.
    void XorScratchInto(Picture& picture, const Rect& r);
    void MergeBackground(Picture& picture, const Rect& r);
    void Merge(ZrStep* step, ZrContext* context);
    // The layers' merge kept between frames: a part to merge again from the
    // pictures, the kept merge moved with a pan, and a part merged again.
    void MarkStale(const Rect& r);
    void ShiftLayersMerged(int sx, int sy);
    void MergeLayersIn(const std::vector<const Picture*>& shown, const Rect& r);
    // The layer that one list has more than the other (both in the step's
    // order), when that is all that differs; null otherwise.
    static const ZrLayerref* OneToggled(const std::vector<const ZrLayerref*>& a,
                                        const std::vector<const ZrLayerref*>& b);
    // The picture merged by XOR into `out` (the view's pixels) over the
    // window, the background pixel past its drawn part.
    void XorRing(const Picture& p, std::uint32_t* out) const;
    std::uint32_t BackgroundPixel() const;
    // The window's frame (the context's window size) into its screen texture.
    static void UploadScreen(ZrContext* context, const std::vector<std::uint32_t>& frame);

    Settings m_settings;
    BoundBox m_view;
    std::map<const ZrLayerref*, Picture> m_pictures;
    // A window of pixels for the passes merged into a picture (no ring),
    // and the targets drawing into the pictures and into it.
    std::vector<std::uint32_t> m_scratch;
    CpuTarget m_pictureTarget, m_scratchTarget;
    // The shown layers' pictures merged (the profile pass not on it), in
    // the view's pixels, kept for the next frame: valid for the layers of
    // m_layersMergedOf, but for the parts in m_stale, which were drawn since
    // or came into view. A pan merges only the strips it brought into view.
    std::vector<std::uint32_t> m_layersMerged, m_spare;
    std::vector<const ZrLayerref*> m_layersMergedOf;
    std::vector<Rect> m_stale;
    bool m_layersMergedValid = false;
    // The last merged picture (as the screen texture holds it) and its view.
    std::vector<std::uint32_t> m_merged;
    BoundBox m_mergedView;
    int m_mergedWidth = 0, m_mergedHeight = 0;
    long m_strips = 0;
    // The CPU seconds spent on the picture being drawn anew, while one is.
    double m_anewSeconds = 0, m_lastAnewSeconds = 0;
    bool m_timingAnew = false;
};
