#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "boardkit/model/ZrSoftRaster.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class AcGeMatrix2d;
class LoopToBufferCallback;

namespace platform {
class DrawingSurface;
class GLContext;
class MemoryDC;
}  // namespace platform

class ZrGeo;
class ZrGeoShape;
class ZrGeoSurface;
class ZrSoftRaster;
class AcGeCircArc2d;

// The drawing surface of a board view or of an off-screen layer picture. It
// owns one OpenGL 1.x rendering context, bound either to a window (a
// platform::DrawingSurface) or to the bitmap selected into a memory device
// context, keeps the view window (the board area, in board units, that fills
// the surface), converts window pixels to board points and offers the
// primitives every board feature is drawn with.
//
// Figures that need not be convex (wide arcs, closed polylines, surfaces with
// holes) are filled by the even-odd rule through the stencil buffer. Layers
// are combined by XOR through one screen texture; a cached picture of the
// whole board can be shown instead of the layers.
//
// A context is used by the thread on which its rendering context is current.
// Primitives draw in the current OpenGL colour (callers set it with byte
// components) and do nothing on an unbound context. Colours are 0x00BBGGRR.
//
// A context bound to a ZrSoftRaster instead draws every primitive on the CPU
// with the renderer's pixel rules (no rendering context, no compositing
// texture, no cached picture); the layer drawing's colour calls reach it
// while it is the thread's current raster.
//
// Contexts are never copied: a copy would share the rendering context and the
// textures, and releasing either would pull them from under the other.
class ZrContext {
public:
    enum DrawMode {
        kDrawFilled = 0,      // discs and polygons filled, arcs and surfaces by stencil
        kDrawOutline = 1,     // every closed figure as its outline
        kDrawCenterLine = 2,  // segments and arcs as one-pixel centre lines, the rest as outlines
    };
    static constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;

    static ZrContext* Create();
    // Makes the previously current rendering context current again when this
    // one is current, then deletes the rendering context and this object.
    virtual void Release();

    ZrContext(const ZrContext&) = delete;
    ZrContext& operator=(const ZrContext&) = delete;

    // Binds to a window: double-buffered RGBA with a stencil buffer (and depth
    // bits where available). 0 on success, 1 on failure (null window, no
    // pixel format, already bound), in which case nothing is created. The
    // window must be followed by ReSize with its client size.
    int Init(platform::DrawingSurface* window);
    // Binds to the bitmap selected into the device context and sets the
    // window size to width x height. 0 on success, 1 on failure (null device
    // context, no bitmap selected, a pixel format that does not fit, already
    // bound).
    int Init(platform::MemoryDC* dc, int width, int height);
    // For a context bound by Init to a device context's bitmap: binds the
    // same rendering context to the bitmap now selected in dc, of width x
    // height, with a screen texture of that size, as Init would make it, and
    // makes it current. What the renderer compiled for the context is kept.
    // 0 on success, 1 on failure (not bound to a bitmap, no bitmap selected,
    // the rendering context cannot be moved), in which case the context must
    // be released.
    int Retarget(platform::MemoryDC* dc, int width, int height);
    // Binds to a picture drawn on the CPU, the window its size. 0 on success,
    // 1 for a null raster or a context already bound. The raster outlives
    // the context and is made the thread's current one by its caller.
    int Init(ZrSoftRaster* raster);
    // For a context drawing on the CPU: the other context's view, drawing
    // mode, negative view and background colour, so that it draws what the
    // other would draw into a window of its raster's size (a band of the
    // other's is not taken).
    void TakeViewOf(const ZrContext& other);

    void SetHwnd(platform::DrawingSurface* window) { m_pWindow = window; }
    platform::DrawingSurface* GetHwnd() const { return m_pWindow; }
    platform::MemoryDC* GetDc() const { return m_pDc; }
    int GetWindowWidth() const { return m_nWindowWidth; }
    int GetWindowHeight() const { return m_nWindowHeight; }
    // Makes the rendering context current on the calling thread.
    void SetCurrentDc();
    // Presents the back buffer of a window; for a bitmap finishes drawing.
    void SwapBuffer();
    // Rounds each value up to the smallest power of two not below it (1 for
    // values below 1).
    static void CalculateContextSize(int& width, int& height);

    // View. Every change reloads the pixel width, the viewport and the
    // projection.
    // Changes nothing when either size is 0. An empty view becomes (0, 0) to
    // (w, h); otherwise the left and bottom edges and the scale stay. A
    // window larger than the screen texture grows the texture.
    void ReSize(int width, int height);
    // A bitmap's context whose window is a corner of a larger surface: the
    // surface's rows below it. The renderer counts a bitmap's rows down from
    // the surface's top, so the window is drawn in its top rows, where its
    // pixels are those of a surface of its own size.
    void SetRowsBelowWindow(int rows) { m_nRowsBelowWindow = rows; }
    int GetRowsBelowWindow() const { return m_nRowsBelowWindow; }
    // Fits the box into the window, widening the other axis about the box's
    // centre. An invalid box, or a window without size, sets the box as it is.
    void SetViewMatrix(const BoundBox& box);
    BoundBox GetViewMatrix() const { return m_viewBox; }
    // Shows the rows [firstRow, firstRow + window height), counted from the
    // bottom, of a picture pictureHeight rows tall whose view is the box
    // fitted into window width x pictureHeight: the projection and the
    // viewport are the whole picture's, moved down by firstRow rows, and
    // drawing is cut to the window, so a picture drawn band by band has the
    // pixels of one pass. The view box (what layers cull to) is the band's
    // rows and one row more on either side. A picture taller than the
    // largest viewport is drawn through the band's own view instead, whose
    // rounding may move an edge at a seam by a pixel. Any other view change
    // ends the band.
    void SetViewBand(const BoundBox& box, int pictureHeight, int firstRow);
    // Scales the view about the board point under the window point; a factor
    // below 1 zooms in.
    void ZoomViewMatrix(const AcGePoint2d& windowPoint, double factor);
    // Moves the view window by a pixel distance: positive dx to the right,
    // positive dy up.
    void Panning(double dx, double dy);
    // The board point under a window pixel (y counted down from the top); the
    // view's lower-left corner while the window has no size.
    AcGePoint2d Window2View(const AcGePoint2d& windowPoint) const;
    // Viewport (0, 0, W, H), orthographic projection of the view window,
    // identity model-view.
    void LoadViewMatrix();
    // Board units per window pixel.
    double GetPixelWidth() const { return m_pixelWidth; }
    // Flattening tolerance of half a pixel.
    double GetArcTol() const { return m_pixelWidth / 2; }

    void SetDrawMode(int mode) { m_nDrawMode = mode; }
    int GetDrawMode() const { return m_nDrawMode; }
    void SetNegViewState(bool on) { m_bNegView = on; }
    bool GetNegViewState() const { return m_bNegView; }
    void SetShowImage(const bool& on) { m_bShowImage = on; }
    bool GetShowImage() const { return m_bShowImage; }
    // Stores the colour and makes it the OpenGL clear colour.
    void SetBackgroundColor(std::uint32_t colour);
    std::uint32_t GetBackgroundColor() const { return m_nBackgroundColor; }

    // Frames and compositing.
    // Clears the colour and stencil buffers and loads the view projection.
    void Clear();
    void BeginScence() { Clear(); }
    // Combines the screen texture over the whole window by XOR (or, while it
    // holds a finished frame, lays it over the window); leaves the window
    // projection loaded.
    void Draw();
    // Copies the frame buffer (window size) into the screen texture.
    void SaveContext();
    // A window's context draws into a framebuffer object of the window's
    // size (colour texture and stencil) and reads it into the window's
    // pixels at the buffer swap: a software renderer then lays a finished
    // frame into the window as a copy of memory rather than as a textured
    // figure shaded pixel by pixel. Made at Init and at each change of size;
    // without it the context draws into the window itself.
    bool DrawsIntoFrameBuffer() const { return m_frameBuffer != 0; }
    // Shows the screen texture as the window's frame: the cleared window
    // combined with it by XOR, or the finished frame it holds laid over the
    // window alone (copied into the framebuffer object where the context
    // draws into one, see DrawsIntoFrameBuffer).
    void ShowScreen();
    // Whoever puts a finished frame (the window's pixels, not to be combined
    // with the cleared window) into the screen texture says so; SaveContext
    // ends it.
    void SetScreenHoldsFrame(bool frame) { m_screenHoldsFrame = frame; }
    void EndScence() {
        Draw();
        SaveContext();
    }
    int GetTextureWidth() const { return m_nTextureWidth; }
    int GetTextureHeight() const { return m_nTextureHeight; }
    std::uint32_t GetScreenTexture() const { return m_nScreenTexture; }

    // Cached picture: rows of blue, green, red bytes, each row padded to 4
    // bytes; height is the row count, width the column count. Replaces (and
    // deletes) the previous picture.
    void UpdateImage(const unsigned char* pixels, int height, int width, const BoundBox& box);
    // Draws the picture over its box, first row at the top edge.
    void DrawImage();
    std::uint32_t GetImageTexture() const { return m_nImageTexture; }
    BoundBox GetImageBox() const { return m_imageBox; }

    // Primitives.
    // A stroked segment with round ends; a line when thinner than a pixel or
    // in centre-line mode, a point when shorter than a quarter of a pixel.
    void DrawGeoSeg(const AcGePoint2d& start, const AcGePoint2d& end, double halfWidth);
    // A stroked arc with round ends; the direction flag is the counter-
    // clockwise flag of ArcTrans2AcGeData.
    void DrawArc(const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, double halfWidth,
                 bool ccw);
    // A disc, or its outline; a point when not wider than a pixel.
    void DrawGeoCircle(const AcGePoint2d& centre, double radius);
    void DrawConvexPolygon(const std::vector<AcGePoint2d>& points);
    void DrawConvexPolygon1(const AcGePoint2d* points, int count);
    // The same polygon one call at a time: step 0 begins it, 2 adds the point,
    // 1 ends it; other steps do nothing.
    void DrawConvexPolygon(int step, const AcGePoint2d& point);
    // One closed polygon of any form: even-odd filled in mode 0, outlined
    // otherwise.
    void DrawPolyline(const std::vector<AcGePoint2d>& points);
    // A surface with all its loops; holes and islands by the even-odd rule.
    void DrawSurface(ZrGeoSurface* surface);
    // The same surface moved by a rigid placement (a symbol's flash): its
    // points are placed as they are flattened, without a placed copy.
    void DrawSurface(ZrGeoSurface* surface, const AcGeMatrix2d& placement);
    // Any shape by its kind; vertices draw nothing.
    void DrawGeo(ZrGeo* geo);
    // Switches lighting and the colour logic operation off, sets the colour
    // and draws every shape's geometry in list order.
    void DrawGeoShape(const std::vector<ZrGeoShape*>& shapes, std::uint32_t colour);


protected:
    ZrContext();
    virtual ~ZrContext();

private:
    bool Bound() const { return m_pRenderingContext != nullptr || m_pSoft != nullptr; }
    bool Gl() const { return m_pRenderingContext != nullptr; }
    // One primitive of the renderer's kinds (GL_POINTS ... GL_QUADS): sent
    // to the renderer as it comes, or gathered and drawn by the raster at
    // the end.
    void BeginPrimitive(unsigned int primitive);
    void PrimitiveVertex(float x, float y);
    void PrimitiveVertex(double x, double y);
    void EndPrimitive();
    void SoftPrimitive();
    // The arc's `count` samples as one primitive.
    void DrawSampled(unsigned int primitive, const AcGeCircArc2d& arc, int count);
    // Creates the rendering context for the request, makes it current and
    // creates the screen texture; 1 when no pixel format fits.
    int SetupPixelFormat(bool window, int colorBits);
    void CreateScreenTexture();
    void UpdatePixelWidth();
    // Ends a band set by SetViewBand (the view itself is left as it is).
    void EndBand();
    // The even-odd fill of the buffered loops: by FillByBoxes where it can,
    // else each loop one fan through the stencil.
    void StencilFillBuffer();
    // The fill's pixels found on the CPU with the renderer's rules and
    // drawn as boxes of whole pixels, each pixel once: no stencil passes
    // over the figure. False (nothing drawn) under a projection the boxes
    // cannot follow (a repeat's placement).
    bool FillByBoxes();
    // The fans' triangles of the buffered loops into m_fans, and those
    // triangles sent to the renderer.
    void BufferFans();
    void EmitFans();
    // Triangles (x, y triples) to the renderer.
    void EmitTriangles(const std::vector<float>& xy);
    // Two triangles over the fans' box and a pixel beyond it.
    void EmitFansBox();
    void EmitBufferedLoops(unsigned int primitive);
    // Flattens the surface's loops through `buffer` into the vertex buffer
    // and fills or outlines them.
    void DrawSurfaceThrough(ZrGeoSurface* surface, LoopToBufferCallback& buffer);
    // The window context's framebuffer object at the window's size (see
    // DrawsIntoFrameBuffer), made again when the size changed; bound.
    void MakeFrameBuffer();
    void DropFrameBuffer();

    platform::DrawingSurface* m_pWindow = nullptr;
    platform::MemoryDC* m_pDc = nullptr;
    std::shared_ptr<platform::GLContext> m_pRenderingContext;
    ZrSoftRaster* m_pSoft = nullptr;
    // The primitive gathered for the raster: its kind and x, y
    // pairs.
    unsigned int m_nGatheredPrimitive = 0;
    std::vector<float> m_gathered;
    std::vector<float> m_sampled;
    // The context current on the constructing thread at construction.
    std::weak_ptr<platform::GLContext> m_pPreviousContext;
    int m_nWindowWidth = 0;
    int m_nWindowHeight = 0;
    int m_nTextureWidth = 0;
    int m_nTextureHeight = 0;
    std::uint32_t m_nScreenTexture = kNoTexture;
    bool m_screenHoldsFrame = false;
    // The window context's framebuffer object, its colour texture and its
    // depth and stencil buffer, and their size; 0 without one.
    std::uint32_t m_frameBuffer = 0, m_frameColour = 0, m_frameDepthStencil = 0;
    int m_frameWidth = 0, m_frameHeight = 0;
    BoundBox m_viewBox;
    // While a band is shown: the whole picture's view and rows, and the
    // band's first row; m_nBandPictureHeight is 0 otherwise.
    BoundBox m_bandPictureView;
    int m_nBandPictureHeight = 0;
    int m_nBandFirstRow = 0;
    int m_nRowsBelowWindow = 0;
    double m_pixelWidth = 0.0;
    int m_nDrawMode = kDrawFilled;
    bool m_bNegView = false;
    std::uint32_t m_nImageTexture = kNoTexture;
    bool m_bShowImage = false;
    BoundBox m_imageBox;
    std::uint32_t m_nBackgroundColor = 0;

    // Single-precision vertices of the figure being filled (x, y pairs) and
    // where each of its loops starts, reused from figure to figure.
    std::vector<float> m_vertices;
    std::vector<std::size_t> m_loopStarts;
    // The triangles of the even-odd fill's fans, sent in both of its passes.
    std::vector<float> m_fans;
    // The window-sized raster that finds the fills' pixels (FillByBoxes)
    // and the boxes it found.
    std::unique_ptr<ZrSoftRaster> m_boxRaster;
    std::vector<ZrSoftRaster::PixelBox> m_fillBoxes;
};
