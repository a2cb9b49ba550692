#include "boardkit/model/ZrLayerPictures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// Pixels of slack around a strip when choosing what to draw into it: points
// and lines are a pixel wide whatever their geometry.
constexpr double kSlackPixels = 2.0;
// Strips are at most this many rows tall, a quarter of the window.
constexpr int kBands = 4;
// A view moved by whole pixels differs from the last one by less than this
// part of a pixel.
constexpr double kWholePixel = 1e-6;
// Pixels are read and written in the byte order of the window's frame (the
// view's contexts draw into B, G, R, A frames), which the renderer copies
// without converting each pixel; merging by XOR does not depend on it.
constexpr GLenum kPixelFormat = GL_BGRA;

int Mod(int a, int n) {
    const int m = a % n;
    return m < 0 ? m + n : m;
}

}  // namespace

void ZrLayerPictures::Invalidate() {
    // The pixels' memory is kept for the pictures drawn again.
    for (auto& entry : m_pictures) {
        Picture& p = entry.second;
        p.ox = p.oy = 0;
        p.missing.assign(1, Rect{0, 0, m_settings.width, m_settings.height});
        p.marksGathered = false;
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

void ZrLayerPictures::Follow(ZrContext* context) {
    Settings now;
    now.width = context->GetWindowWidth();
    now.height = context->GetWindowHeight();
    now.drawMode = context->GetDrawMode();
    now.negative = context->GetNegViewState();
    now.background = context->GetBackgroundColor();
    const BoundBox view = context->GetViewMatrix();
    const double px = view.Width() / now.width, py = view.Height() / now.height;
    const double sx = (view.minx - m_view.minx) / px, sy = (view.miny - m_view.miny) / py;
    const bool whole = std::fabs(sx - std::round(sx)) < kWholePixel && std::fabs(sy - std::round(sy)) < kWholePixel &&
                       std::fabs(view.Width() - m_view.Width()) <= kWholePixel * px &&
                       std::fabs(view.Height() - m_view.Height()) <= kWholePixel * py;
    if (!(now == m_settings) || !whole) {
        m_pictures.clear();
        m_settings = now;
        m_view = view;
        return;
    }
    Shift(static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)));
    m_view = view;
}

void ZrLayerPictures::Shift(int sx, int sy) {
    if (sx == 0 && sy == 0) return;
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
    if (p.pixels.empty() || !(p.key == key)) {
        p.key = key;
        p.pixels.assign(static_cast<std::size_t>(m_settings.width) * m_settings.height, 0);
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
    p.marksGathered = true;
}

void ZrLayerPictures::ReadInto(Picture& p, const Rect& r, bool merge) {
    const int w = r.x1 - r.x0, h = r.y1 - r.y0;
    m_read.resize(static_cast<std::size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(r.x0, r.y0, w, h, kPixelFormat, GL_UNSIGNED_BYTE, m_read.data());
    const int W = m_settings.width, H = m_settings.height;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(r.y0 + y + p.oy, H)) * W;
        const std::uint32_t* src = m_read.data() + static_cast<std::size_t>(y) * w;
        int at = Mod(r.x0 + p.ox, W);
        for (int x = 0; x < w; ++x) {
            row[at] = merge ? row[at] ^ src[x] : src[x];
            if (++at == W) at = 0;
        }
    }
}

void ZrLayerPictures::MergeBackground(Picture& p, const Rect& r) {
    const std::uint32_t b = BackgroundPixel();
    const int W = m_settings.width, H = m_settings.height;
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(y + p.oy, H)) * W;
        int at = Mod(r.x0 + p.ox, W);
        for (int x = r.x0; x < r.x1; ++x) {
            row[at] ^= b;
            if (++at == W) at = 0;
        }
    }
}

void ZrLayerPictures::ClearStrip(ZrContext* context) {
    // The colour alone: every fill puts the stencil back to 0 where it
    // flipped it, so the stencil is already clear.
    glClear(GL_COLOR_BUFFER_BIT);
    context->LoadViewMatrix();
}

void ZrLayerPictures::DrawStrip(ZrLayerref* layer, Picture& p, const Rect& r, ZrContext* context) {
    const double px = m_view.Width() / m_settings.width, py = m_view.Height() / m_settings.height;
    BoundBox area(m_view.minx + (r.x0 - kSlackPixels) * px, m_view.minx + (r.x1 + kSlackPixels) * px,
                  m_view.miny + (r.y0 - kSlackPixels) * py, m_view.miny + (r.y1 + kSlackPixels) * py);
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glEnable(GL_SCISSOR_TEST);
    // The layer's part of the merged picture: its entity pass, its highlight
    // pass and its shape pass, each over a cleared frame. A pass with nothing
    // to draw is the background alone, and is neither drawn nor read; two of
    // them merge to nothing. Each pass's figures go to the renderer in
    // vertex arrays (ZrContext::BeginBatch).
    const auto pass = [context](const auto& draw) {
        ClearStrip(context);
        context->BeginBatch();
        draw();
        context->EndBatch();
    };
    GatherMarks(layer, p);
    pass([&] { layer->DrawEntitysIn(context, area); });
    ReadInto(p, r, false);
    bool background = false;
    if (ZrLayerref::AnyEntityIn(p.marked, area)) {
        pass([&] { layer->DrawHighLightEntitysIn(context, p.marked, area); });
        ReadInto(p, r, true);
    } else {
        background = !background;
    }
    if (ZrLayerref::AnyGeoShapeIn(p.shapes, area)) {
        pass([&] { layer->DrawSelectedGeoShapesIn(context, p.shapes, area); });
        ReadInto(p, r, true);
    } else {
        background = !background;
    }
    if (background) MergeBackground(p, r);
    glDisable(GL_SCISSOR_TEST);
    ++m_strips;
}

bool ZrLayerPictures::Render(ZrStep* step, ZrContext* context, const Enough& enough) {
    if (!step || !context || context->GetScreenTexture() == ZrContext::kNoTexture || context->GetWindowWidth() <= 0 ||
        context->GetWindowHeight() <= 0)
        return false;
    context->SetCurrentDc();
    if (m_stencilCleared != context) {
        // The strips clear the colour alone (see ClearStrip).
        context->Clear();
        m_stencilCleared = context;
    }
    Follow(context);
    const std::vector<ZrLayerref*> layers = step->GetAllLayerref();
    // Pictures of layers that left the step go.
    const std::set<const ZrLayerref*> present(layers.begin(), layers.end());
    for (auto it = m_pictures.begin(); it != m_pictures.end();)
        it = present.count(it->first) ? std::next(it) : m_pictures.erase(it);
    // A piece larger than a band's area is drawn band by band; a strip that a
    // pan brought into view, at once.
    const int band = std::max(1, (m_settings.height + kBands - 1) / kBands);
    const long bandArea = static_cast<long>(band) * m_settings.width;
    for (ZrLayerref* layer : layers) {
        if (!layer->IsShow() || !layer->GetLayer()) continue;
        Picture& p = PictureOf(layer);
        while (!p.missing.empty()) {
            Rect r = p.missing.back();
            // The lowest band of the piece now, the rest later.
            Rect strip = r;
            if (static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0) > bandArea) strip.y1 = std::min(r.y1, r.y0 + band);
            if (strip.y1 < r.y1) {
                p.missing.back().y0 = strip.y1;
            } else {
                p.missing.pop_back();
            }
            DrawStrip(layer, p, strip, context);
            if (enough && enough()) {
                context->LoadViewMatrix();
                return false;
            }
        }
    }
    Merge(step, context);
    return true;
}

void ZrLayerPictures::Merge(ZrStep* step, ZrContext* context) {
    const int W = m_settings.width, H = m_settings.height;
    // The profile, repeats and datum: one pass over the whole window, in
    // white, as the direct drawing's last shape pass leaves the colour.
    context->Clear();
    glDisable(GL_COLOR_LOGIC_OP);
    glColor3ub(255, 255, 255);
    step->DrawProfile(context);
    m_merged.resize(static_cast<std::size_t>(W) * H);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The window shows the cleared window merged with the texture, so the
    // frame is this pass merged with the layers' pictures alone.
    glReadPixels(0, 0, W, H, kPixelFormat, GL_UNSIGNED_BYTE, m_merged.data());
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        if (!layer->IsShow() || !layer->GetLayer()) continue;
        const Picture& p = m_pictures[layer];
        for (int y = 0; y < H; ++y) {
            std::uint32_t* out = m_merged.data() + static_cast<std::size_t>(y) * W;
            const std::uint32_t* row = p.pixels.data() + static_cast<std::size_t>(Mod(y + p.oy, H)) * W;
            // The ring's row in two pieces: from the origin to its end, then
            // from its start.
            const int first = W - p.ox;
            for (int x = 0; x < first; ++x) out[x] ^= row[p.ox + x];
            for (int x = first; x < W; ++x) out[x] ^= row[x - first];
        }
    }
    m_mergedView = m_view;
    m_mergedWidth = W;
    m_mergedHeight = H;
    glBindTexture(GL_TEXTURE_2D, context->GetScreenTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, kPixelFormat, GL_UNSIGNED_BYTE, m_merged.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    context->SetScreenHoldsFrame(true);
    context->LoadViewMatrix();
}

bool ZrLayerPictures::ShowCoarse(ZrContext* context) {
    const int W = context->GetWindowWidth(), H = context->GetWindowHeight();
    if (m_merged.empty() || W <= 0 || H <= 0 || context->GetScreenTexture() == ZrContext::kNoTexture) return false;
    context->SetCurrentDc();
    const BoundBox view = context->GetViewMatrix();
    const BoundBox& old = m_mergedView;
    std::vector<std::uint32_t> coarse(static_cast<std::size_t>(W) * H, BackgroundPixel());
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
    glBindTexture(GL_TEXTURE_2D, context->GetScreenTexture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, kPixelFormat, GL_UNSIGNED_BYTE, coarse.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    context->SetScreenHoldsFrame(true);
    return true;
}
