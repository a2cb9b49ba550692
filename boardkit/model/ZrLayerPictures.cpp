#include "boardkit/model/ZrLayerPictures.h"

#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// Pixels of slack around a strip when choosing what to draw into it: points
// and lines are a pixel wide whatever their geometry.
constexpr double kSlackPixels = 2.0;
// Pixels beyond a layer's drawn box that its passes may still set: a point
// or a line is a pixel wide, and a rout arrow reaches five pixels beside its
// segment.
constexpr double kDrawnSlackPixels = 8.0;
// With a deadline a layer's picture is drawn in strips of about this many
// CPU seconds, judged by what the layer cost when last drawn, and in at most
// this many bands of the window's rows (as many while its cost is not known).
constexpr double kStripSeconds = 0.008;
constexpr int kBands = 4;
// A view moved by whole pixels differs from the last one by less than this
// part of a pixel.
constexpr double kWholePixel = 1e-6;
// Pixels are read and written in the byte order of the window's frame (the
// view's contexts draw into B, G, R, A frames), which the renderer copies
// without converting each pixel; merging by XOR does not depend on it.
constexpr GLenum kPixelFormat = GL_BGRA;

// out[i] ^= in[i] ^ mask for n pixels, four at a time (in 16-byte vectors,
// which every x86-64 processor has).
void XorInto(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int n, std::uint32_t mask = 0) {
    using Quad = std::uint32_t __attribute__((vector_size(16)));
    const Quad m = {mask, mask, mask, mask};
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Quad a, b;
        std::memcpy(&a, out + x, sizeof a);
        std::memcpy(&b, in + x, sizeof b);
        a ^= b ^ m;
        std::memcpy(out + x, &a, sizeof a);
    }
    for (; x < n; ++x) out[x] ^= in[x] ^ mask;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

int Mod(int a, int n) {
    const int m = a % n;
    return m < 0 ? m + n : m;
}

// Calls `f(pixels, count)` on the n pixels of a ring row of W pixels from
// `at` on, in up to two pieces: to the ring's end, then from its start.
template <class Pixel, class F>
void ForRing(Pixel* row, int W, int at, int n, const F& f) {
    if (n <= 0) return;
    const int first = std::min(n, W - at);
    f(row + at, first);
    if (n > first) f(row, n - first);
}

}  // namespace

ZrLayerPictures::ZrLayerPictures() = default;
ZrLayerPictures::~ZrLayerPictures() = default;

void ZrLayerPictures::ContextRelease::operator()(ZrContext* context) const {
    if (context) context->Release();
}

void ZrLayerPictures::Invalidate() {
    m_anewSeconds = 0;
    m_timingAnew = true;
    // The pixels' memory is kept for the pictures drawn again.
    for (auto& entry : m_pictures) {
        Picture& p = entry.second;
        p.ox = p.oy = 0;
        p.missing.assign(1, Rect{0, 0, m_settings.width, m_settings.height});
        p.marksGathered = false;
        p.drawingSeconds = p.drawingPixels = 0;
    }
}

ZrLayerPictures::Key ZrLayerPictures::KeyOf(ZrLayerref* layer) {
    Key k;
    // The colour the entity pass takes: the layer's, dimmed in net board mode.
    const ZrStep* step = dynamic_cast<const ZrStep*>(layer->GetParent());
    k.colour = layer->GetLayer()->GetColor();
    if (step && step->GetNetBoardMode() && step->GetColorRate() < 1.0) k.colour = layer->GetEntORColor();
    k.traces = layer->GetShowTraces();
    k.flashes = layer->GetShowFlashes();
    return k;
}

std::uint32_t ZrLayerPictures::BackgroundPixel() const {
    // A cleared pixel read back as bytes B, G, R, A: the colour is 0x00BBGGRR.
    const std::uint32_t c = m_settings.background;
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

ZrLayerPictures::Settings ZrLayerPictures::SettingsOf(ZrContext* context) {
    Settings now;
    now.width = context->GetWindowWidth();
    now.height = context->GetWindowHeight();
    now.drawMode = context->GetDrawMode();
    now.negative = context->GetNegViewState();
    now.background = context->GetBackgroundColor();
    return now;
}

bool ZrLayerPictures::Moves(ZrContext* context, int& sx, int& sy) const {
    const BoundBox view = context->GetViewMatrix();
    const Settings now = SettingsOf(context);
    if (!(now == m_settings) || now.width <= 0 || now.height <= 0) return false;
    const double px = view.Width() / now.width, py = view.Height() / now.height;
    const double fx = (view.minx - m_view.minx) / px, fy = (view.miny - m_view.miny) / py;
    const bool whole = std::fabs(fx - std::round(fx)) < kWholePixel && std::fabs(fy - std::round(fy)) < kWholePixel &&
                       std::fabs(view.Width() - m_view.Width()) <= kWholePixel * px &&
                       std::fabs(view.Height() - m_view.Height()) <= kWholePixel * py;
    if (!whole) return false;
    sx = static_cast<int>(std::round(fx));
    sy = static_cast<int>(std::round(fy));
    return true;
}

bool ZrLayerPictures::DrawsAnew(ZrContext* context) const {
    int sx = 0, sy = 0;
    return m_pictures.empty() || !Moves(context, sx, sy);
}

void ZrLayerPictures::Follow(ZrContext* context) {
    int sx = 0, sy = 0;
    if (!Moves(context, sx, sy)) {
        const Settings now = SettingsOf(context);
        // A new scale or setting draws every picture again; their memory is
        // kept while the window keeps its size.
        if (now.width != m_settings.width || now.height != m_settings.height) m_pictures.clear();
        m_layersMergedValid = false;
        m_settings = now;
        m_view = context->GetViewMatrix();
        Invalidate();
        return;
    }
    Shift(sx, sy);
    m_view = context->GetViewMatrix();
}

void ZrLayerPictures::Shift(int sx, int sy) {
    if (sx == 0 && sy == 0) return;
    ShiftLayersMerged(sx, sy);
    const int W = m_settings.width, H = m_settings.height;
    // The view's pixel (x, y) is the old view's (x + sx, y + sy).
    for (auto& entry : m_pictures) {
        Picture& p = entry.second;
        if (std::abs(sx) >= W || std::abs(sy) >= H) {
            p.missing.assign(1, Rect{0, 0, W, H});
            continue;
        }
        p.ox = Mod(p.ox + sx, W);
        p.oy = Mod(p.oy + sy, H);
        std::vector<Rect> moved;
        for (Rect r : p.missing) {
            r = Rect{std::max(0, r.x0 - sx), std::max(0, r.y0 - sy), std::min(W, r.x1 - sx), std::min(H, r.y1 - sy)};
            if (!r.Empty()) moved.push_back(r);
        }
        if (sx > 0) moved.push_back(Rect{W - sx, 0, W, H});
        if (sx < 0) moved.push_back(Rect{0, 0, -sx, H});
        if (sy > 0) moved.push_back(Rect{0, H - sy, W, H});
        if (sy < 0) moved.push_back(Rect{0, 0, W, -sy});
        // Many pans while drawing leave many pieces: past a few, their box.
        if (moved.size() > 8) {
            Rect box = moved.front();
            for (const Rect& r : moved)
                box = Rect{std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
            moved.assign(1, box);
        }
        p.missing = std::move(moved);
    }
}

ZrLayerPictures::Picture& ZrLayerPictures::PictureOf(ZrLayerref* layer) {
    Picture& p = m_pictures[layer];
    const Key key = KeyOf(layer);
    const std::size_t size = static_cast<std::size_t>(m_settings.width) * m_settings.height;
    if (p.pixels.size() != size || !(p.key == key)) {
        p.key = key;
        // Only the drawn part of a picture is ever read (Picture::drawn), and
        // it is cleared before it is drawn.
        p.pixels.resize(size);
        p.ox = p.oy = 0;
        p.missing.assign(1, Rect{0, 0, m_settings.width, m_settings.height});
        p.marksGathered = false;
    }
    return p;
}

void ZrLayerPictures::GatherMarks(ZrLayerref* layer, Picture& p) {
    if (p.marksGathered) return;
    layer->GetHighLightPassEntitys(p.marked);
    layer->GetShapePassGeoShapes(p.shapes);
    // The marked features are the layer's own, within its box.
    p.drawn = layer->GetBoundBox();
    for (ZrGeoShape* shape : p.shapes) p.drawn.Combine(shape->GetGeoRef()->GetBoundBox());
    p.marksGathered = true;
}

void ZrLayerPictures::XorScratchInto(Picture& p, const Rect& r) {
    const int W = m_settings.width, H = m_settings.height;
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(y + p.oy, H)) * W;
        const std::uint32_t* src = m_scratch.data() + static_cast<std::size_t>(y) * W + r.x0;
        ForRing(row, W, Mod(r.x0 + p.ox, W), r.x1 - r.x0, [&src](std::uint32_t* o, int n) {
            XorInto(o, src, n);
            src += n;
        });
    }
}

void ZrLayerPictures::MergeBackground(Picture& p, const Rect& r) {
    const std::uint32_t b = BackgroundPixel();
    const int W = m_settings.width, H = m_settings.height;
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(y + p.oy, H)) * W;
        ForRing(row, W, Mod(r.x0 + p.ox, W), r.x1 - r.x0, [b](std::uint32_t* o, int n) {
            for (int x = 0; x < n; ++x) o[x] ^= b;
        });
    }
}

ZrLayerPictures::Rect ZrLayerPictures::DrawnPart(const Picture& p, const Rect& r) const {
    if (!p.drawn.IsValid() || r.Empty()) return Rect{r.x0, r.y0, r.x0, r.y0};
    const double px = m_view.Width() / m_settings.width, py = m_view.Height() / m_settings.height;
    // Clamped to the part in floating point: far outside the view the
    // pixels overflow an int.
    const auto pixel = [](double at, int lo, int hi) { return static_cast<int>(std::clamp(at, double(lo), double(hi))); };
    const double x0 = std::floor((p.drawn.minx - m_view.minx) / px - kDrawnSlackPixels);
    const double x1 = std::ceil((p.drawn.maxx - m_view.minx) / px + kDrawnSlackPixels);
    const double y0 = std::floor((p.drawn.miny - m_view.miny) / py - kDrawnSlackPixels);
    const double y1 = std::ceil((p.drawn.maxy - m_view.miny) / py + kDrawnSlackPixels);
    return Rect{pixel(x0, r.x0, r.x1), pixel(y0, r.y0, r.y1), pixel(x1, r.x0, r.x1), pixel(y1, r.y0, r.y1)};
}

template <class Draw>
void ZrLayerPictures::DrawPass(CpuTarget& target, std::uint32_t* ring, int ox, int oy, const Rect& r, ZrContext* like,
                               const Draw& draw) {
    const int W = m_settings.width, H = m_settings.height;
    const ZrSoftRaster::PixelBox clip{r.x0, r.y0, r.x1, r.y1};
    if (!target.raster || target.raster->Width() != W || target.raster->Height() != H) {
        target.context.reset();
        target.raster = std::make_unique<ZrSoftRaster>(ring, W, H, ox, oy, clip);
        target.context.reset(ZrContext::Create());
        target.context->Init(target.raster.get());
    } else {
        target.raster->Target(ring, ox, oy, clip);
    }
    // The context draws what `like` would; its colour calls reach the
    // raster while it is the thread's current one.
    ZrContext* soft = target.context.get();
    const ZrSoftRaster::Scope current(target.raster.get());
    soft->TakeViewOf(*like);
    soft->Clear();
    draw(soft);
}

void ZrLayerPictures::DrawStrip(ZrLayerref* layer, Picture& p, const Rect& strip, ZrContext* context) {
    GatherMarks(layer, p);
    MarkStale(strip);
    ++m_strips;
    // Only the strip's part within the layer's drawn box is cleared and
    // drawn: past it the picture is the background (Picture::drawn).
    const Rect r = DrawnPart(p, strip);
    if (r.Empty()) return;
    const int W = m_settings.width, H = m_settings.height;
    const double px = m_view.Width() / W, py = m_view.Height() / H;
    BoundBox area(m_view.minx + (r.x0 - kSlackPixels) * px, m_view.minx + (r.x1 + kSlackPixels) * px,
                  m_view.miny + (r.y0 - kSlackPixels) * py, m_view.miny + (r.y1 + kSlackPixels) * py);
    // The layer's part of the merged picture: its entity pass, its highlight
    // pass and its shape pass, each over a cleared frame, merged by XOR. The
    // entity pass is drawn into the picture itself, the others into the
    // scratch picture and merged from it. A pass with nothing to draw is the
    // background alone, and is not drawn; two of them merge to nothing.
    DrawPass(m_pictureTarget, p.pixels.data(), p.ox, p.oy, r, context,
             [&](ZrContext* soft) { layer->DrawEntitysIn(soft, area); });
    m_scratch.resize(static_cast<std::size_t>(W) * H);
    bool background = false;
    if (ZrLayerref::AnyEntityIn(p.marked, area)) {
        DrawPass(m_scratchTarget, m_scratch.data(), 0, 0, r, context,
                 [&](ZrContext* soft) { layer->DrawHighLightEntitysIn(soft, p.marked, area); });
        XorScratchInto(p, r);
    } else {
        background = !background;
    }
    if (ZrLayerref::AnyGeoShapeIn(p.shapes, area)) {
        DrawPass(m_scratchTarget, m_scratch.data(), 0, 0, r, context,
                 [&](ZrContext* soft) { layer->DrawSelectedGeoShapesIn(soft, p.shapes, area); });
        XorScratchInto(p, r);
    } else {
        background = !background;
    }
    if (background) MergeBackground(p, r);
}

ZrLayerPictures::Rect ZrLayerPictures::NextStrip(const Picture& p, const Rect& r, bool deadline) const {
    // Without a deadline, and for a strip that a pan brought into view, the
    // piece at once (each strip costs a clear and a search, and a feature
    // across strips is set up for each).
    const int rows = r.y1 - r.y0;
    const int band = std::max(1, (m_settings.height + kBands - 1) / kBands);
    const double pixels = static_cast<double>(r.x1 - r.x0) * rows;
    int bands = 1;
    if (deadline && p.pixelSeconds > 0) {
        bands = static_cast<int>(std::clamp(std::ceil(p.pixelSeconds * pixels / kStripSeconds), 1.0, double(kBands)));
    } else if (deadline && pixels > static_cast<double>(band) * m_settings.width) {
        bands = (rows + band - 1) / band;
    }
    Rect strip = r;
    strip.y1 = std::min(r.y1, r.y0 + (rows + bands - 1) / bands);
    return strip;
}

bool ZrLayerPictures::Render(ZrStep* step, ZrContext* context, const Enough& enough) {
    if (!step || !context || context->GetScreenTexture() == ZrContext::kNoTexture || context->GetWindowWidth() <= 0 ||
        context->GetWindowHeight() <= 0)
        return false;
    context->SetCurrentDc();
    const double start = ThreadSeconds();
    Follow(context);
    const std::vector<ZrLayerref*> layers = step->GetAllLayerref();
    // Pictures of layers that left the step go.
    const std::set<const ZrLayerref*> present(layers.begin(), layers.end());
    for (auto it = m_pictures.begin(); it != m_pictures.end();)
        it = present.count(it->first) ? std::next(it) : m_pictures.erase(it);
    for (ZrLayerref* layer : layers) {
        if (!layer->IsShow() || !layer->GetLayer()) continue;
        Picture& p = PictureOf(layer);
        while (!p.missing.empty()) {
            const Rect r = p.missing.back();
            // The lowest strip of the piece now, the rest later.
            const Rect strip = NextStrip(p, r, static_cast<bool>(enough));
            if (strip.y1 < r.y1) {
                p.missing.back().y0 = strip.y1;
            } else {
                p.missing.pop_back();
            }
            const double began = ThreadSeconds();
            DrawStrip(layer, p, strip, context);
            p.drawingSeconds += ThreadSeconds() - began;
            p.drawingPixels += static_cast<double>(strip.x1 - strip.x0) * (strip.y1 - strip.y0);
            // A picture drawn whole, or most of it, gives the layer's cost;
            // the thin strips of a pan, each with its own search, do not.
            if (p.missing.empty()) {
                const double window = static_cast<double>(m_settings.width) * m_settings.height;
                if (p.drawingPixels >= window / 2) p.pixelSeconds = p.drawingSeconds / p.drawingPixels;
                p.drawingSeconds = p.drawingPixels = 0;
            }
            if (enough && enough()) {
                if (m_timingAnew) m_anewSeconds += ThreadSeconds() - start;
                return false;
            }
        }
    }
    Merge(step, context);
    if (m_timingAnew) {
        m_lastAnewSeconds = m_anewSeconds + ThreadSeconds() - start;
        m_timingAnew = false;
    }
    return true;
}

void ZrLayerPictures::MarkStale(const Rect& r) {
    // A pan draws the same strip of every layer.
    for (const Rect& s : m_stale)
        if (s.x0 == r.x0 && s.y0 == r.y0 && s.x1 == r.x1 && s.y1 == r.y1) return;
    m_stale.push_back(r);
    if (m_stale.size() > 8) {
        Rect box = m_stale.front();
        for (const Rect& s : m_stale)
            box = Rect{std::min(box.x0, s.x0), std::min(box.y0, s.y0), std::max(box.x1, s.x1), std::max(box.y1, s.y1)};
        m_stale.assign(1, box);
    }
}

void ZrLayerPictures::ShiftLayersMerged(int sx, int sy) {
    const int W = m_settings.width, H = m_settings.height;
    if (!m_layersMergedValid || m_layersMerged.size() != static_cast<std::size_t>(W) * H) return;
    if (std::abs(sx) >= W || std::abs(sy) >= H) {
        m_layersMergedValid = false;
        return;
    }
    // The view's pixel (x, y) is the old view's (x + sx, y + sy); what has
    // no old pixel is merged again.
    m_spare.assign(m_layersMerged.size(), 0);
    const int x0 = std::max(0, -sx), x1 = std::min(W, W - sx);
    for (int y = std::max(0, -sy); y < std::min(H, H - sy); ++y)
        std::memcpy(m_spare.data() + static_cast<std::size_t>(y) * W + x0,
                    m_layersMerged.data() + static_cast<std::size_t>(y + sy) * W + x0 + sx,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(x1 - x0));
    m_layersMerged.swap(m_spare);
    for (Rect& r : m_stale)
        r = Rect{std::max(0, r.x0 - sx), std::max(0, r.y0 - sy), std::min(W, r.x1 - sx), std::min(H, r.y1 - sy)};
    m_stale.erase(std::remove_if(m_stale.begin(), m_stale.end(), [](const Rect& r) { return r.Empty(); }),
                  m_stale.end());
    if (sx > 0) MarkStale(Rect{W - sx, 0, W, H});
    if (sx < 0) MarkStale(Rect{0, 0, -sx, H});
    if (sy > 0) MarkStale(Rect{0, H - sy, W, H});
    if (sy < 0) MarkStale(Rect{0, 0, W, -sy});
}

void ZrLayerPictures::MergeLayersIn(const std::vector<const Picture*>& shown, const Rect& r) {
    const int W = m_settings.width, H = m_settings.height;
    const int w = r.x1 - r.x0;
    // Every picture is the background past its drawn part: the row starts
    // as the background merged once per picture, and each drawn part is
    // merged with the background taken out.
    const std::uint32_t b = BackgroundPixel();
    const std::uint32_t start = shown.size() % 2 ? b : 0u;
    std::vector<Rect> parts;
    for (const Picture* p : shown) parts.push_back(DrawnPart(*p, r));
    // Row by row, every picture into the row while it stays in the cache,
    // rather than picture by picture over the whole part.
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* out = m_layersMerged.data() + static_cast<std::size_t>(y) * W + r.x0;
        std::fill(out, out + w, start);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Picture* p = shown[i];
            const Rect& c = parts[i];
            if (c.Empty() || y < c.y0 || y >= c.y1) continue;
            const std::uint32_t* row = p->pixels.data() + static_cast<std::size_t>(Mod(y + p->oy, H)) * W;
            std::uint32_t* o = out + (c.x0 - r.x0);
            ForRing(row, W, Mod(c.x0 + p->ox, W), c.x1 - c.x0, [&o, b](const std::uint32_t* in, int n) {
                XorInto(o, in, n, b);
                o += n;
            });
        }
    }
}

const ZrLayerref* ZrLayerPictures::OneToggled(const std::vector<const ZrLayerref*>& a,
                                             const std::vector<const ZrLayerref*>& b) {
    const std::vector<const ZrLayerref*>& more = a.size() > b.size() ? a : b;
    const std::vector<const ZrLayerref*>& fewer = a.size() > b.size() ? b : a;
    if (more.size() != fewer.size() + 1) return nullptr;
    // Both in the step's order: the first place they differ holds it.
    std::size_t i = 0;
    while (i < fewer.size() && fewer[i] == more[i]) ++i;
    for (std::size_t k = i; k < fewer.size(); ++k)
        if (fewer[k] != more[k + 1]) return nullptr;
    return more[i];
}

void ZrLayerPictures::XorRing(const Picture& p, std::uint32_t* out) const {
    const int W = m_settings.width, H = m_settings.height;
    const std::uint32_t b = BackgroundPixel();
    const Rect c = DrawnPart(p, Rect{0, 0, W, H});
    for (int y = 0; y < H; ++y) {
        std::uint32_t* o = out + static_cast<std::size_t>(y) * W;
        // The background over the row, then the drawn part with the
        // background taken out.
        for (int x = 0; x < W; ++x) o[x] ^= b;
        if (c.Empty() || y < c.y0 || y >= c.y1) continue;
        const std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(y + p.oy, H)) * W;
        o += c.x0;
        ForRing(row, W, Mod(c.x0 + p.ox, W), c.x1 - c.x0, [&o, b](const std::uint32_t* in, int n) {
            XorInto(o, in, n, b);
            o += n;
        });
    }
}

void ZrLayerPictures::Merge(ZrStep* step, ZrContext* context) {
    const int W = m_settings.width, H = m_settings.height;
    // The profile, repeats and datum: one pass over the whole window, in
    // white, as the direct drawing's last shape pass leaves the colour.
    context->Clear();
    glDisable(GL_COLOR_LOGIC_OP);
    SetGlColour(0xFFFFFF);
    step->DrawProfile(context);
    m_merged.resize(static_cast<std::size_t>(W) * H);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The window shows the cleared window merged with the texture, so the
    // frame is this pass merged with the layers' pictures alone.
    glReadPixels(0, 0, W, H, kPixelFormat, GL_UNSIGNED_BYTE, m_merged.data());
    std::vector<const Picture*> shown;
    std::vector<const ZrLayerref*> of;
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        if (!layer->IsShow() || !layer->GetLayer()) continue;
        shown.push_back(&m_pictures[layer]);
        of.push_back(layer);
    }
    const std::size_t size = static_cast<std::size_t>(W) * H;
    // One layer shown or hidden since: merged in or out, as XOR undoes
    // itself (where its picture is out of date, the part is stale).
    const ZrLayerref* toggled = m_layersMergedValid && m_layersMerged.size() == size
                                    ? OneToggled(of, m_layersMergedOf)
                                    : nullptr;
    const auto kept = toggled ? m_pictures.find(toggled) : m_pictures.end();
    if (kept != m_pictures.end() && kept->second.pixels.size() == size) {
        XorRing(kept->second, m_layersMerged.data());
        m_layersMergedOf = of;
    }
    if (!m_layersMergedValid || of != m_layersMergedOf || m_layersMerged.size() != size) {
        m_layersMerged.assign(size, 0);
        m_layersMergedOf = of;
        m_stale.assign(1, Rect{0, 0, W, H});
        m_layersMergedValid = true;
    }
    for (const Rect& r : m_stale) MergeLayersIn(shown, r);
    m_stale.clear();
    XorInto(m_merged.data(), m_layersMerged.data(), static_cast<int>(size));
    m_mergedView = m_view;
    m_mergedWidth = W;
    m_mergedHeight = H;
    UploadScreen(context, m_merged);
    context->LoadViewMatrix();
}

bool ZrLayerPictures::ShowCoarse(ZrContext* context) {
    const int W = context->GetWindowWidth(), H = context->GetWindowHeight();
    if (m_merged.empty() || W <= 0 || H <= 0 || context->GetScreenTexture() == ZrContext::kNoTexture) return false;
    context->SetCurrentDc();
    const BoundBox view = context->GetViewMatrix();
    const BoundBox& old = m_mergedView;
    std::vector<std::uint32_t> coarse(static_cast<std::size_t>(W) * H, BackgroundPixel());
    const double px = view.Width() / W, py = view.Height() / H;
    const double fx = (view.minx - old.minx) / px, fy = (view.miny - old.miny) / py;
    if (W == m_mergedWidth && H == m_mergedHeight && std::fabs(view.Width() - old.Width()) <= kWholePixel * px &&
        std::fabs(view.Height() - old.Height()) <= kWholePixel * py && std::fabs(fx - std::round(fx)) < kWholePixel &&
        std::fabs(fy - std::round(fy)) < kWholePixel) {
        // Moved by whole pixels (a pan): the old picture's rows, moved.
        const long sx = std::lround(fx), sy = std::lround(fy);
        const long x0 = std::max(0L, -sx), x1 = std::min<long>(W, W - sx);
        for (long y = std::max(0L, -sy); y < std::min<long>(H, H - sy) && x0 < x1; ++y)
            std::memcpy(coarse.data() + y * W + x0, m_merged.data() + (y + sy) * W + x0 + sx,
                        sizeof(std::uint32_t) * static_cast<std::size_t>(x1 - x0));
        UploadScreen(context, coarse);
        return true;
    }
    // Nearest pixel of the old picture under each pixel's centre, the
    // background elsewhere.
    std::vector<int> columns(W);
    for (int x = 0; x < W; ++x) {
        const double bx = view.minx + (x + 0.5) * view.Width() / W;
        columns[x] = static_cast<int>(std::floor((bx - old.minx) / old.Width() * m_mergedWidth));
    }
    for (int y = 0; y < H; ++y) {
        const double by = view.miny + (y + 0.5) * view.Height() / H;
        const int sy = static_cast<int>(std::floor((by - old.miny) / old.Height() * m_mergedHeight));
        if (sy < 0 || sy >= m_mergedHeight) continue;
        const std::uint32_t* src = m_merged.data() + static_cast<std::size_t>(sy) * m_mergedWidth;
        std::uint32_t* out = coarse.data() + static_cast<std::size_t>(y) * W;
        for (int x = 0; x < W; ++x)
            if (columns[x] >= 0 && columns[x] < m_mergedWidth) out[x] = src[columns[x]];
    }
    UploadScreen(context, coarse);
    return true;
}

void ZrLayerPictures::UploadScreen(ZrContext* context, const std::vector<std::uint32_t>& frame) {
    glBindTexture(GL_TEXTURE_2D, context->GetScreenTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, context->GetWindowWidth(), context->GetWindowHeight(), kPixelFormat,
                    GL_UNSIGNED_BYTE, frame.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    context->SetScreenHoldsFrame(true);
}
