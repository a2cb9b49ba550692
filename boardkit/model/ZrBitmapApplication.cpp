#include "boardkit/model/ZrBitmapApplication.h"

#include <jpeglib.h>
#include <png.h>
#include <GL/gl.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <new>

#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSoftRaster.h"
#include "platform/DrawingSurface.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Drawn instead of a white layer when the palette has nothing but white.
constexpr std::uint32_t kWhiteLayerStandIn = 0x5134D6;

std::uint32_t LayerColour(ZrLayerref* layer) {
    const ZrLayer* l = layer ? layer->GetLayer() : nullptr;
    return l ? l->GetColor() : kWhite;
}

// The off-screen renderer shares its internal buffers between rendering
// contexts of one pixel format and size, on any thread, so two pictures of
// one size drawn at once on two threads draw into each other. Pictures are
// therefore drawn one at a time in the process, each from the first binding
// of its context to its release. Recursive, for a picture started on a
// thread that is drawing one already (each starts with a clear, so pictures
// that follow one another on a thread do not disturb each other).
std::recursive_mutex& PictureLock() {
    static std::recursive_mutex lock;
    return lock;
}

// A drawing context on the picture selected in the device context, cleared
// to the background with the view box fitted in; released with the object,
// which makes the previously current rendering context current again.
class PictureContext {
public:
    PictureContext(platform::MemoryDC* dc, const BoundBox& view, int width, int height, std::uint32_t background) {
        if (!dc || !dc->GetBitmap() || width <= 0 || height <= 0) return;
        m_ctx = ZrContext::Create();
        if (m_ctx->Init(dc, width, height) != 0) {
            m_ctx->Release();
            m_ctx = nullptr;
            return;
        }
        m_ctx->SetViewMatrix(view);
        m_ctx->SetBackgroundColor(background);
        m_ctx->Clear();
    }
    ~PictureContext() {
        if (!m_ctx) return;
        m_ctx->SwapBuffer();
        m_ctx->Release();
    }
    PictureContext(const PictureContext&) = delete;
    PictureContext& operator=(const PictureContext&) = delete;

    ZrContext* get() const { return m_ctx; }

private:
    std::lock_guard<std::recursive_mutex> m_lock{PictureLock()};  // released after the context
    ZrContext* m_ctx = nullptr;
};

void DrawLayerInColour(ZrContext* ctx, ZrLayerref* layer, std::uint32_t colour, bool highlight) {
    if (!layer) return;
    // Culled to the view; the colour is passed down, never written to the
    // layer, which the board view may be drawing at the same moment.
    layer->DrawEntitys(ctx, true, colour);
    if (highlight) layer->DrawHighLightEntitys(ctx, true);
}

// The largest picture drawn for a caller on the kept canvas: 4096 x 4096
// pixels (64 MB), the largest picture the area raster keeps on it already.
// The canvas keeps its last picture, and the copy needs both at once, so
// larger pictures, where drawing outweighs the renderer's start-up, get a
// context of their own.
constexpr std::int64_t kKeptCanvasMaxPixels = 4096LL * 4096;

// Draws with `draw` on the caller's picture, cleared to the background with
// the view box fitted in. A picture of exactly the drawn size is drawn on
// the kept canvas and copied over, all four bytes of every pixel: the bytes
// a context made for the picture gives, without compiling the renderer's
// shaders for a new context. Another size, or a large picture, gets a
// context of its own, which clears the whole picture as before.
//
// A band of a larger picture is drawn with that picture's view moved by the
// band's first row.
template <class Draw>
bool DrawForDc(platform::MemoryDC* dc, const PictureRows& rows, int width, int height, std::uint32_t background,
               const Draw& draw) {
    if (!dc || !dc->GetBitmap() || width <= 0 || height <= 0) return false;
    const bool band = rows.firstRow != 0 || rows.pictureHeight != height;
    if (dc->GetBitmap()->Width() != width || dc->GetBitmap()->Height() != height ||
        static_cast<std::int64_t>(width) * height > kKeptCanvasMaxPixels) {
        PictureContext pc(dc, rows.view, width, height, background);
        if (!pc.get()) return false;
        if (band) pc.get()->SetViewBand(rows.view, rows.pictureHeight, rows.firstRow);
        draw(pc.get());
        return true;
    }
    SharedPictureCanvas lease;
    PictureCanvas& canvas = lease.get();
    ZrContext* ctx = canvas.Begin(rows.view, width, height, background);
    if (!ctx) return false;
    if (band) ctx->SetViewBand(rows.view, rows.pictureHeight, rows.firstRow);
    draw(ctx);
    canvas.End();
    return dc->BitBlt(0, 0, width, height, canvas.Dc(), 0, 0, platform::RasterOp::kCopy, false);
}

bool DrawLayersInColour(platform::MemoryDC* dc, const std::vector<ZrLayerref*>& layers, const PictureRows& rows,
                        int width, int height, std::uint32_t background, std::uint32_t colour, bool highlight) {
    return DrawForDc(dc, rows, width, height, background, [&](ZrContext* ctx) {
        for (ZrLayerref* layer : layers) DrawLayerInColour(ctx, layer, colour, highlight);
    });
}

BoundBox LayersBox(const std::vector<ZrLayerref*>& layers) {
    BoundBox box;
    for (ZrLayerref* layer : layers)
        if (layer) box.Combine(layer->GetBoundBox());
    return box;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string LowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// Rows top-down: the picture's scan lines are bottom-up.
const std::uint8_t* TopRow(const platform::Bitmap& b, int i) { return b.ScanLine(b.Height() - 1 - i); }

void PngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}

bool WritePng(const platform::Bitmap& b, std::FILE* file) {
    return WriteBgrxPng(file, b.Width(), b.Height(), [&b](int i) { return TopRow(b, i); });
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
void JpegExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void JpegMessage(j_common_ptr) {}

bool WriteJpg(const platform::Bitmap& b, std::FILE* file) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.output_message = JpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(b.Width());
    cinfo.image_height = static_cast<JDIMENSION>(b.Height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(TopRow(b, static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool WriteBgrxPng(std::FILE* file, int width, int height, const std::function<const std::uint8_t*(int)>& row,
                  int level) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Every row filtered against the row above. Pictures are mostly rows
    // equal to the previous one, which this turns into zeros; trying all
    // five filters per row (the library's default) gives files about 2 %
    // smaller at about twice the time. The pixels read back are the same.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    if (level >= 0) png_set_compression_level(png, level);
    png_write_info(png, info);
    // Rows are blue, green, red and an ignored byte: swap to RGB and drop it.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int i = 0; i < height; ++i) png_write_row(png, const_cast<png_bytep>(row(i)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- canvas ----

PictureCanvas::PictureCanvas() = default;

PictureCanvas::~PictureCanvas() {
    End();
    std::lock_guard<std::recursive_mutex> lock(PictureLock());
    if (m_ctx) m_ctx->Release();
    m_dc.SelectBitmap(nullptr);
    m_surfaceDc.SelectBitmap(nullptr);
}

// The surface for a picture of the size, with the context bound to it: the
// kept one when it covers the picture, else a new one (the old one first
// released, so both are never held at once) grown to cover the pictures so
// far and this one, and the rendering context moved onto it, which keeps
// what the renderer compiled for it.
bool PictureCanvas::PrepareSurface(int width, int height) {
    // The renderer hands the whole surface over at the end of each picture,
    // so a picture far smaller than the surface gets a surface of its own
    // size instead of paying the large one's.
    const std::int64_t most = std::min(kMaxGrownSurfacePixels, kMaxSurfaceShare * width * height);
    if (m_ctx && m_surface->Width() >= width && m_surface->Height() >= height &&
        static_cast<std::int64_t>(m_surface->Width()) * m_surface->Height() <= most) {
        m_ctx->SetCurrentDc();
        return true;
    }
    int surfaceWidth = width, surfaceHeight = height;
    if (m_surface) {
        const int grownWidth = std::max(width, m_surface->Width());
        const int grownHeight = std::max(height, m_surface->Height());
        if (static_cast<std::int64_t>(grownWidth) * grownHeight <= most) {
            surfaceWidth = grownWidth;
            surfaceHeight = grownHeight;
        }
    }
    m_dc.SelectBitmap(nullptr);
    m_picture.reset();
    m_surfaceDc.SelectBitmap(nullptr);
    m_surface.reset();
    m_surface = ZrCreateBitmapMemory(&m_surfaceDc, surfaceWidth, surfaceHeight);
    if (!m_surface) {
        ReleaseContext();
        return false;
    }
    m_surfaceDc.SelectBitmap(m_surface.get());
    if (m_ctx && m_ctx->Retarget(&m_surfaceDc, surfaceWidth, surfaceHeight) != 0) ReleaseContext();
    if (m_ctx) return true;
    ZrContext* ctx = ZrContext::Create();
    if (ctx->Init(&m_surfaceDc, surfaceWidth, surfaceHeight) != 0) {
        ctx->Release();
        return false;
    }
    m_ctx = ctx;
    return true;
}

// The scratch picture the finished picture lands in: the surface itself
// when it has the picture's size, else a copy of the picture's size.
bool PictureCanvas::PreparePicture(int width, int height) {
    if (m_surface->Width() == width && m_surface->Height() == height) {
        m_picture.reset();
        m_dc.SelectBitmap(m_surface.get());
        return true;
    }
    if (!m_picture || m_picture->Width() != width || m_picture->Height() != height) {
        m_dc.SelectBitmap(nullptr);
        m_picture.reset();
        m_picture = ZrCreateBitmapMemory(&m_dc, width, height);
        if (!m_picture) return false;
    }
    m_dc.SelectBitmap(m_picture.get());
    return true;
}

ZrContext* PictureCanvas::Begin(const BoundBox& view, int width, int height, std::uint32_t backgroundColour) {
    End();
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_lock<std::recursive_mutex> lock(PictureLock());
    m_previous = platform::GLContext::Current();
    if (!PrepareSurface(width, height)) {
        platform::GLContext::Restore(m_previous);
        return nullptr;
    }
    if (!platform::GLContext::Current()) {
        // The context could not be bound again: never draw into another.
        ReleaseContext();
        platform::GLContext::Restore(m_previous);
        return nullptr;
    }
    if (!PreparePicture(width, height)) {
        platform::GLContext::Restore(m_previous);
        return nullptr;
    }
    // The picture's corner of the surface, its top left: drawn through a
    // viewport of the picture's size, and only that corner cleared.
    const int rowsBelow = m_surface->Height() - height;
    m_ctx->SetRowsBelowWindow(rowsBelow);
    m_ctx->ReSize(width, height);
    m_ctx->SetViewMatrix(view);
    m_ctx->SetBackgroundColor(backgroundColour);
    glScissor(0, rowsBelow, width, height);
    glEnable(GL_SCISSOR_TEST);
    m_ctx->Clear();
    glDisable(GL_SCISSOR_TEST);
    m_bDrawing = true;
    lock.release();  // held until End
    return m_ctx;
}

bool PictureCanvas::Reserve(int width, int height) {
    if (m_bDrawing || width <= 0 || height <= 0) return false;
    std::lock_guard<std::recursive_mutex> lock(PictureLock());
    const std::weak_ptr<platform::GLContext> previous = platform::GLContext::Current();
    const bool made = PrepareSurface(width, height);
    platform::GLContext::Restore(previous);
    return made;
}

void PictureCanvas::ReleaseContext() {
    if (m_ctx) m_ctx->Release();
    m_ctx = nullptr;
}

// The picture's corner of the surface into the scratch picture. Both are
// bottom-up, like the renderer's rows, so the corner is the first rows.
void PictureCanvas::CopyOutPicture() {
    if (!m_picture) return;
    const std::size_t rowBytes = static_cast<std::size_t>(m_picture->Stride());
    const int rowsBelow = m_surface->Height() - m_picture->Height();
    for (int row = 0; row < m_picture->Height(); ++row)
        std::memcpy(m_picture->ScanLine(row), m_surface->ScanLine(row + rowsBelow), rowBytes);
}

void PictureCanvas::End() {
    if (!m_bDrawing) return;
    m_bDrawing = false;
    m_ctx->SwapBuffer();
    CopyOutPicture();
    platform::GLContext::Restore(m_previous);
    m_previous.reset();
    PictureLock().unlock();
}

PictureCanvas& PictureCanvasSet::For(int width, int height) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].width != width || m_entries[i].height != height) continue;
        std::rotate(m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                    m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_entries.end());
        return *m_entries.back().canvas;
    }
    if (m_entries.size() >= m_capacity) m_entries.erase(m_entries.begin());
    m_entries.push_back(Entry{width, height, std::make_unique<PictureCanvas>()});
    return *m_entries.back().canvas;
}

namespace {

// The kept canvas and the leases open on it; used under the picture lock.
// Never destroyed: the rendering context stays until the process ends
// rather than being torn down after the renderer's own exit handlers.
struct KeptCanvases {
    PictureCanvas canvas;
    int leases = 0;
};

KeptCanvases& Kept() {
    static KeptCanvases* kept = new KeptCanvases;
    return *kept;
}

}  // namespace

SharedPictureCanvas::SharedPictureCanvas() {
    PictureLock().lock();
    KeptCanvases& kept = Kept();
    if (kept.leases++ > 0) {
        m_own = std::make_unique<PictureCanvas>();
        m_canvas = m_own.get();
    } else {
        m_canvas = &kept.canvas;
    }
}

SharedPictureCanvas::~SharedPictureCanvas() {
    // A picture left started is finished before the canvas goes back.
    m_canvas->End();
    m_own.reset();
    --Kept().leases;
    PictureLock().unlock();
}

// ---- layer pictures ----

bool DrawLayerOnCanvas(PictureCanvas& canvas, ZrLayerref* layer, const BoundBox& view, int width, int height,
                       std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    ZrContext* ctx = canvas.Begin(view, width, height, backgroundColour);
    if (!ctx) return false;
    DrawLayerInColour(ctx, layer, colour, highlight);
    canvas.End();
    return true;
}

std::unique_ptr<platform::Bitmap> ZrCreateBitmapMemory(platform::MemoryDC*, int width, int height) {
    return platform::Bitmap::Create(width, height);
}

bool DrawLayerOnDc(platform::MemoryDC* dc, ZrLayerref* layer, const BoundBox& view, int width, int height,
                   std::uint32_t backgroundColour, std::uint32_t layerColour, bool highlight) {
    return DrawLayersInColour(dc, std::vector<ZrLayerref*>{layer}, PictureRows{view, height, 0}, width, height,
                              backgroundColour, layerColour, highlight);
}

bool DrawLayersOnDc(platform::MemoryDC* dc, const std::vector<ZrLayerref*>& layers, const BoundBox& view, int width,
                    int height, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    return DrawLayersInColour(dc, layers, PictureRows{view, height, 0}, width, height, backgroundColour, colour,
                              highlight);
}

bool DrawGeoShapeOnDc(platform::MemoryDC* dc, const std::vector<ZrGeoShape*>& shapes, const BoundBox& view,
                      int width, int height, std::uint32_t backgroundColour, std::uint32_t shapeColour) {
    return DrawGeoShapeOnDc(dc, shapes, PictureRows{view, height, 0}, width, height, backgroundColour, shapeColour);
}

namespace {

bool DrawLayersOnRaster(ZrSoftRaster& raster, const std::vector<ZrLayerref*>& layers, const BoundBox& view,
                        std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    if (raster.Width() <= 0 || raster.Height() <= 0) return false;
    // The pixels of a memory device context's renderer.
    raster.SetBitmapRows(true);
    const ZrSoftRaster::Scope current(&raster);
    ZrContext* ctx = ZrContext::Create();
    ctx->Init(&raster);
    ctx->SetViewMatrix(view);
    ctx->SetBackgroundColor(backgroundColour);
    ctx->Clear();
    for (ZrLayerref* layer : layers) DrawLayerInColour(ctx, layer, colour, highlight);
    ctx->Release();
    return true;
}

}  // namespace

bool DrawLayersOnPicture(platform::Bitmap& picture, const std::vector<ZrLayerref*>& layers, const BoundBox& view,
                         std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    ZrSoftRaster raster(picture);
    return DrawLayersOnRaster(raster, layers, view, backgroundColour, colour, highlight);
}

bool DrawLayersOnChannels(std::uint8_t* plane, int width, int height, const std::vector<ZrLayerref*>& layers,
                          const BoundBox& view, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    ZrSoftRaster raster(plane, width, height);
    return DrawLayersOnRaster(raster, layers, view, backgroundColour, colour, highlight);
}

bool DrawLayersOnDc(platform::MemoryDC* dc, const std::vector<ZrLayerref*>& layers, const PictureRows& rows, int width,
                    int height, std::uint32_t backgroundColour, std::uint32_t colour, bool highlight) {
    return DrawLayersInColour(dc, layers, rows, width, height, backgroundColour, colour, highlight);
}

bool DrawGeoShapeOnDc(platform::MemoryDC* dc, const std::vector<ZrGeoShape*>& shapes, const PictureRows& rows,
                      int width, int height, std::uint32_t backgroundColour, std::uint32_t shapeColour) {
    return DrawForDc(dc, rows, width, height, backgroundColour,
                     [&](ZrContext* ctx) { ctx->DrawGeoShape(shapes, shapeColour); });
}

bool AppendLayerToBitmap(platform::MemoryDC* dc, ZrLayerref* layer, std::uint32_t layerColour,
                         std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                         platform::RasterOp op, bool mirrored) {
    SharedPictureCanvas canvas;
    return AppendLayerToBitmap(dc, layer, layerColour, backgroundColour, view, width, height, op, mirrored,
                               canvas.get());
}

bool AppendLayerToBitmap(platform::MemoryDC* dc, ZrLayerref* layer, std::uint32_t layerColour,
                         std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                         platform::RasterOp op, bool mirrored, PictureCanvas& canvas) {
    return AppendLayersToBitmap(dc, {{layer, layerColour}}, backgroundColour, view, width, height, op, mirrored,
                                canvas);
}

bool AppendLayersToBitmap(platform::MemoryDC* dc, const std::vector<ColouredLayer>& layers,
                          std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                          platform::RasterOp op, bool mirrored) {
    SharedPictureCanvas canvas;
    return AppendLayersToBitmap(dc, layers, backgroundColour, view, width, height, op, mirrored, canvas.get());
}

bool AppendLayersToBitmap(platform::MemoryDC* dc, const std::vector<ColouredLayer>& layers,
                          std::uint32_t backgroundColour, const BoundBox& view, int width, int height,
                          platform::RasterOp op, bool mirrored, PictureCanvas& canvas) {
    if (!dc || !dc->GetBitmap()) return false;
    for (const ColouredLayer& coloured : layers) {
        // Each layer on a picture of its own, cleared to the background.
        if (!DrawLayerOnCanvas(canvas, coloured.first, view, width, height, backgroundColour, coloured.second, true))
            return false;
        if (!dc->BitBlt(0, 0, width, height, canvas.Dc(), 0, 0, op, mirrored)) return false;
    }
    return true;
}

std::int64_t GetColorPixelCount(platform::MemoryDC*, const platform::Bitmap* bitmap, int width, int height,
                                int mask) {
    if (!bitmap || width <= 0 || height <= 0 || width > bitmap->Width() || height > bitmap->Height()) return 0;
    std::int64_t count = 0;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = bitmap->ScanLine(row);
        for (int x = 0; x < width; ++x, p += 4) {
            // Bytes are blue, green, red.
            if ((mask & 1) && p[2] == 0) continue;
            if ((mask & 2) && p[1] == 0) continue;
            if ((mask & 4) && p[0] == 0) continue;
            ++count;
        }
    }
    return count;
}

// ---- combined pictures ----

std::unique_ptr<platform::Bitmap> ZrBitmapApplication::CreateLayerBitmap(const Layers& layers,
                                                                         std::uint32_t backgroundColour, int width,
                                                                         int height) {
    std::unique_ptr<platform::Bitmap> result = ZrCreateBitmapMemory(nullptr, width, height);
    if (!result) return nullptr;
    platform::MemoryDC dc;
    dc.SelectBitmap(result.get());
    std::vector<ColouredLayer> coloured;
    for (ZrLayerref* layer : layers) coloured.emplace_back(layer, LayerColour(layer));
    if (!AppendLayersToBitmap(&dc, coloured, backgroundColour, LayersBox(layers), width, height,
                              platform::RasterOp::kOr, false))
        return nullptr;
    dc.SelectBitmap(nullptr);
    return result;
}

std::unique_ptr<platform::Bitmap> ZrBitmapApplication::CombineLayers(const Layers& layers, const BoundBox& view,
                                                                     int width, int height,
                                                                     const std::vector<bool>& mirrors,
                                                                     bool monochrome, bool replaceWhite) {
    std::unique_ptr<platform::Bitmap> result = ZrCreateBitmapMemory(nullptr, width, height);
    if (!result) return nullptr;
    platform::MemoryDC dc;
    dc.SelectBitmap(result.get());
    // The kept canvas: pictures of one size share one rendering context
    // instead of compiling a new one each.
    SharedPictureCanvas lease;
    PictureCanvas& canvas = lease.get();
    const std::size_t n = layers.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        std::uint32_t colour = kBlack;
        if (!monochrome) {
            colour = LayerColour(layers[i]);
            if (replaceWhite && colour == kWhite) {
                colour = ZrColor::GetFreeColor();
                if (colour == kWhite) colour = kWhiteLayerStandIn;
            }
        }
        // In colour mode the last layer's background makes the XOR of all
        // backgrounds white: black after an odd number of white ones.
        const std::uint32_t background = (last && !monochrome && n % 2 == 0) ? kBlack : kWhite;
        const platform::RasterOp op = (i == 0 || !monochrome) ? platform::RasterOp::kXor : platform::RasterOp::kAnd;
        if (!DrawLayerOnCanvas(canvas, layers[i], view, width, height, background, colour, false)) return nullptr;
        const bool mirrored = i < mirrors.size() && mirrors[i];
        dc.BitBlt(0, 0, width, height, canvas.Dc(), 0, 0, op, mirrored);
    }
    dc.SelectBitmap(nullptr);
    return result;
}

std::unique_ptr<platform::Bitmap> ZrBitmapApplication::CreateLayerBitmap(const Layers& layers, std::uint32_t,
                                                                         const BoundBox& view, int width, int height,
                                                                         bool mirror, bool monochrome) {
    return CombineLayers(layers, view, width, height, std::vector<bool>(layers.size(), mirror), monochrome, false);
}

std::unique_ptr<platform::Bitmap> ZrBitmapApplication::CreateMirrorLayerBitmap(const Layers& layers, std::uint32_t,
                                                                               const BoundBox& view, int width,
                                                                               int height,
                                                                               const std::vector<bool>& mirrors,
                                                                               bool monochrome) {
    return CombineLayers(layers, view, width, height, mirrors, monochrome, true);
}

// ---- files ----

bool ZrBitmapApplication::SaveWithExtension(std::unique_ptr<platform::Bitmap> bitmap, std::string path,
                                            const char* extension) {
    if (!bitmap) return false;
    if (!EndsWith(path, extension)) path += extension;
    return SaveBitmapFile(*bitmap, path);
}

bool ZrBitmapApplication::CreateLayerPngBitmap(const Layers& layers, std::uint32_t backgroundColour, int width,
                                               int height, const std::string& path) {
    return SaveWithExtension(CreateLayerBitmap(layers, backgroundColour, width, height), path, ".png");
}

bool ZrBitmapApplication::CreateLayerJpgBitmap(const Layers& layers, std::uint32_t backgroundColour, int width,
                                               int height, const std::string& path) {
    return SaveWithExtension(CreateLayerBitmap(layers, backgroundColour, width, height), path, ".jpg");
}

bool ZrBitmapApplication::CreateLayerPngBitmap(const Layers& layers, std::uint32_t colour, int width, int height,
                                               const BoundBox& view, const std::string& path) {
    return SaveWithExtension(CreateLayerBitmap(layers, colour, view, width, height, false, false), path, ".png");
}

bool ZrBitmapApplication::CreateAdaptionPngBitmap(const Layers& layers, std::uint32_t backgroundColour, int size,
                                                  const std::string& path) {
    if (layers.empty()) return false;
    const BoundBox box = LayersBox(layers);
    const double w = box.Width(), h = box.Height();
    if (!box.IsValid() || !(w > 0 || h > 0)) return false;
    const int width = w > h ? size : static_cast<int>(size * w / h);
    const int height = w > h ? static_cast<int>(size * h / w) : size;
    return CreateLayerPngBitmap(layers, backgroundColour, width, height, path);
}

bool ZrBitmapApplication::SaveBitmapFile(const platform::Bitmap& bitmap, const std::string& path) {
    const std::string ext = LowerExtension(path);
    bool (*write)(const platform::Bitmap&, std::FILE*) = nullptr;
    if (ext == ".png")
        write = WritePng;
    else if (ext == ".jpg" || ext == ".jpeg")
        write = WriteJpg;
    if (!write) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = write(bitmap, file);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}
