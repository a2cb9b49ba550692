#include "auditcore/outline/SimulationPicGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

#include "auditcore/outline/PictureFile.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr std::uint32_t kRenderRed = 0x0000FF;  // 0x00BBGGRR
constexpr std::uint32_t kRenderBlack = 0x000000;

struct LoopRelease {
    void operator()(ZrGeoLoop* loop) const {
        if (loop) loop->Release();
    }
};
using LoopPtr = std::unique_ptr<ZrGeoLoop, LoopRelease>;
struct LayerRelease {
    void operator()(ZrLayerref* layer) const {
        if (layer) layer->Release();
    }
};

ZrStep* StepOf(ZrLayerref* layer) { return layer ? dynamic_cast<ZrStep*>(layer->GetParent()) : nullptr; }

template <class T>
bool Allocate(std::vector<T>& v, std::size_t n, T value) {
    try {
        v.assign(n, value);
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    }
    return true;
}

void Put(std::uint8_t* p, const SimulationColor& c) {
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

}  // namespace

double SimulationPicGen::CappedDensity(const BoundBox& box) const {
    BoundBox drawn = box;
    BoundBox clipped;
    if (viewBox.IsValid() && box.IsValid() && box.Intersect(viewBox, clipped)) drawn = clipped;
    const double side = std::max(drawn.Width(), drawn.Height());
    if (maxSide <= 0 || !drawn.IsValid() || !(side > 0)) return savePixelsPerMm;
    return std::min(savePixelsPerMm, maxSide / side);
}

bool SimulationPicGen::SetGeometry(BoundBox box, double pixelsPerMm) {
    pictureWidth = pictureHeight = rowCount = rowBytes = rowPadding = 0;
    const BoundBox full = box;
    pictureBox = box;
    BoundBox clipped;
    if (viewBox.IsValid() && box.IsValid() && box.Intersect(viewBox, clipped)) pictureBox = clipped;
    // The whole board is rendered when the view misses it, so that every
    // run has a render box.
    renderBox = pictureBox;
    if (mirror) {
        const double c = (full.minx + full.maxx) / 2;
        renderBox.minx = 2 * c - pictureBox.maxx;
        renderBox.maxx = 2 * c - pictureBox.minx;
    }
    origin = AcGePoint2d(pictureBox.minx, pictureBox.miny);
    if (!pictureBox.IsValid() || !(pixelsPerMm > 0)) return false;
    const double w = pictureBox.Width() * pixelsPerMm;
    const double h = pictureBox.Height() * pixelsPerMm;
    if (!std::isfinite(w) || !std::isfinite(h) || w > 1e12 || h > 1e12) return false;
    const std::int64_t W = std::llround(w), H = std::llround(h);
    if (W < 1 || H < 1 || W > kMaxPixels || H > kMaxPixels || W * H > kMaxPixels) return false;
    pictureWidth = static_cast<int>(W);
    pictureHeight = static_cast<int>(H);
    rowCount = pictureHeight;
    rowBytes = static_cast<int>((3 * W + 3) & ~std::int64_t(3));
    rowPadding = rowBytes - static_cast<int>(3 * W);
    return true;
}

std::vector<ZrGeoShape*> SimulationPicGen::BoardRegion(ZrGeoLoop* loop, ZrLayerref* outline,
                                                      std::vector<ZrEntity*>& edges) {
    // The surface takes the loop over and frees it with itself.
    ZrGeoSurface* profile = ZrGeoSurface::Create();
    profile->AppendLoop(loop);
    ZrGeoShape* profileShape = ZrGeoShape::Create(profile);

    // The first loop of every flagged surface of the outline layer, as a
    // candidate cut-out.
    std::vector<ZrGeoShape*> cuts;
    std::vector<ZrEntity*> sources;
    if (outline) {
        for (ZrEntity* e : outline->GetAllEntity()) {
            if (e->GetEntityType() != ENTITY_SURFACE || !e->IsFlaged()) continue;
            list_head* head = static_cast<ZrSurface*>(e)->GetLoopHead();
            if (list_empty(head)) continue;
            ZrGeoSurface* cut = ZrGeoSurface::Create();
            cut->AppendLoop(ZrGeoLoop::FromLink(head->next)->Clone());
            ZrGeoShape* shape = ZrGeoShape::Create(cut);
            shape->SetPositive(false);
            cuts.push_back(shape);
            sources.push_back(e);
        }
    }
    if (cuts.empty()) return {profileShape};

    // A loop that leaves no more of the board than a sliver along its edge
    // is the board's own edge (the outline ring round the board, grown by
    // its half line width), not a cut-out: taking it away would leave the
    // board empty, or, filled by crossings, only the band between the two.
    const double sliver = kEdgeSliver * profile->GetGirth();
    auto areaOf = [](const std::vector<ZrGeoShape*>& shapes) {
        double area = 0;
        for (ZrGeoShape* s : shapes)
            if (ZrGeo* g = s->GetGeoRef())
                if (g->GetGeoType() == GEO_SURFACE) area += static_cast<ZrGeoSurface*>(g)->GetArea();
        return area;
    };
    std::vector<ZrGeoShape*> kept = {profileShape};
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        std::vector<ZrGeoShape*> rest;
        Contourize({profileShape, cuts[i]}, rest);
        const double left = areaOf(rest);
        for (ZrGeoShape* s : rest) ZrGeoShape::Release(s);
        if (left > sliver) {
            kept.push_back(cuts[i]);
        } else {
            ZrGeoShape::Release(cuts[i]);
            edges.push_back(sources[i]);
        }
    }
    if (kept.size() == 1) return kept;

    // The profile less the cut-outs: a cut-out reaching over the board's
    // edge takes away only what lies on the board.
    std::vector<ZrGeoShape*> board;
    Contourize(kept, board);
    for (ZrGeoShape* s : kept) ZrGeoShape::Release(s);
    return board;
}

struct SimulationPicGen::Plan {
    BoundBox drawn;
    // With a board shape, pixels off it take the background colour;
    // without, the whole picture is board.
    bool hasBoard = false;
    std::vector<ZrGeoShape*> board;
    std::unique_ptr<ZrLayerref, LayerRelease> openOutline;
    // Copper, openings (mask and outline), drills, silk; without nulls. An
    // empty group has no material and is not drawn.
    std::array<Layers, 4> groups;

    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() {
        for (ZrGeoShape* s : board) ZrGeoShape::Release(s);
    }
};

namespace {

// What is at a pixel of a band: one bit per layer group (in the plan's
// order), and whether it is on the board shape.
constexpr std::uint8_t kCopperBit = 1, kOpeningBit = 2, kDrillBit = 4, kSilkBit = 8, kInsideBit = 16;
constexpr std::uint8_t kGroupBits[4] = {kCopperBit, kOpeningBit, kDrillBit, kSilkBit};
constexpr int kFlagValues = 32;

SimulationPicGen::Layers Given(std::initializer_list<ZrLayerref*> layers) {
    SimulationPicGen::Layers given;
    for (ZrLayerref* l : layers)
        if (l) given.push_back(l);
    return given;
}

// Sets the bit in flags where the band's drawing is in the drawing colour:
// full red, and with pureRed nothing else.
void MarkDrawn(const platform::Bitmap& bmp, std::uint8_t bit, bool pureRed, std::vector<std::uint8_t>& flags) {
    const int w = bmp.Width();
    for (int y = 0; y < bmp.Height(); ++y) {
        const std::uint8_t* src = bmp.ScanLine(y);
        std::uint8_t* f = flags.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x, src += 4)
            if (src[2] == 255 && (!pureRed || (src[1] == 0 && src[0] == 0))) f[x] |= bit;
    }
}

// The drawing buffer of one band, kept from band to band while the height
// stays.
struct BandBitmap {
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bmp;

    bool Resize(int width, int rows) {
        if (bmp && bmp->Height() == rows) return true;
        dc.SelectBitmap(nullptr);
        bmp.reset();
        bmp = ZrCreateBitmapMemory(&dc, width, rows);
        if (bmp) dc.SelectBitmap(bmp.get());
        return bmp != nullptr;
    }
    ~BandBitmap() { dc.SelectBitmap(nullptr); }
};

}  // namespace

SimulationColor SimulationPicGen::PixelColour(std::uint8_t flags) const {
    const bool D = flags & kDrillBit, M = flags & kOpeningBit, C = flags & kCopperBit, S = flags & kSilkBit;
    const bool in = (flags & kInsideBit) != 0;
    const SimulationColor& base = in ? (noCopper ? substrateColor : boardColor) : backgroundColor;
    if (D && M) return holeColor;
    if (showSilk && S) return in ? silkColor : base;
    if (D && !noCopper) return tentedHoleColor;
    if (!in) return base;
    if (C && M) return finishColor;
    if (C) return maskOnCopperColor;
    if (M) return substrateColor;
    return base;
}

class SimulationPicGen::RowSink {
public:
    virtual ~RowSink() = default;
    // Row y (0 is the bottom row) of the composed picture: one flag byte per
    // pixel and the colour of every flag value.
    virtual void Row(int y, const std::uint8_t* flags, const SimulationColor* colours) = 0;
};

// Scan line y starts at base + y * stride; a pixel is bytesPerPixel bytes
// (3 or 4) of which the first three are set (blue, green, red). Mirrored,
// the row is written from its right end.
class SimulationPicGen::MemorySink : public SimulationPicGen::RowSink {
public:
    MemorySink(std::uint8_t* base, std::ptrdiff_t stride, int bytesPerPixel, bool mirrored, int width)
        : m_base(base), m_stride(stride), m_bytes(bytesPerPixel), m_mirrored(mirrored), m_width(width) {}
    void Row(int y, const std::uint8_t* flags, const SimulationColor* colours) override {
        std::uint8_t* p = m_base + static_cast<std::ptrdiff_t>(y) * m_stride;
        if (m_mirrored) p += static_cast<std::ptrdiff_t>(m_width - 1) * m_bytes;
        const int step = m_mirrored ? -m_bytes : m_bytes;
        for (int x = 0; x < m_width; ++x, p += step) Put(p, colours[flags[x]]);
    }

private:
    std::uint8_t* m_base;
    std::ptrdiff_t m_stride;
    int m_bytes;
    bool m_mirrored;
    int m_width;
};

// Area averaging of the W x H composed picture into the w x h bitmap (rows
// bottom first, as the composed ones): an output pixel is the mean of the
// composed pixels under it, each weighted by the part of it that it covers.
// Weights are whole numbers (a composed pixel is w units wide and h units
// tall, an output pixel W and H), so the sums are exact and rounded once to
// the nearest value: the result does not depend on how the rows come in
// bands. An output row is written when its last composed row has come.
// Mirrored, output columns are taken from the right end of the composed row.
class SimulationPicGen::ScaledSink : public SimulationPicGen::RowSink {
public:
    ScaledSink(int W, int H, platform::Bitmap& out, bool mirrored)
        : m_W(W), m_H(H), m_w(out.Width()), m_h(out.Height()), m_out(out) {
        // Composed column s spans [s * w, (s + 1) * w), output column j
        // spans [j * W, (j + 1) * W).
        m_taps.resize(static_cast<std::size_t>(m_w));
        for (int j = 0; j < m_w; ++j) {
            const std::int64_t a = std::int64_t(j) * m_W, b = a + m_W;
            for (std::int64_t s = a / m_w; s < m_W && s * m_w < b; ++s) {
                const std::int64_t overlap = std::min(b, (s + 1) * m_w) - std::max(a, s * m_w);
                if (overlap > 0) m_taps[j].push_back({static_cast<int>(mirrored ? m_W - 1 - s : s), overlap});
            }
        }
    }
    bool Ready() {
        return Allocate<std::int64_t>(m_line, 3 * std::size_t(m_w), 0) &&
               Allocate<std::int64_t>(m_sum, 3 * std::size_t(m_w), 0);
    }
    void Row(int y, const std::uint8_t* flags, const SimulationColor* colours) override {
        for (int j = 0; j < m_w; ++j) {
            std::int64_t c[3] = {0, 0, 0};
            for (const Tap& t : m_taps[j]) {
                const SimulationColor& k = colours[flags[t.source]];
                c[0] += t.weight * k.b;
                c[1] += t.weight * k.g;
                c[2] += t.weight * k.r;
            }
            for (int k = 0; k < 3; ++k) m_line[3 * j + k] = c[k];
        }
        // Composed row y spans [y * h, (y + 1) * h), output row r spans
        // [r * H, (r + 1) * H).
        const std::int64_t a = std::int64_t(y) * m_h, b = a + m_h;
        while (m_row < m_h) {
            const std::int64_t r0 = std::int64_t(m_row) * m_H, r1 = r0 + m_H;
            const std::int64_t overlap = std::min(b, r1) - std::max(a, r0);
            if (overlap > 0)
                for (std::size_t i = 0; i < m_sum.size(); ++i) m_sum[i] += overlap * m_line[i];
            if (r1 > b) break;
            WriteRow();
        }
    }

private:
    struct Tap {
        int source;
        std::int64_t weight;
    };
    void WriteRow() {
        const std::int64_t area = std::int64_t(m_W) * m_H;
        std::uint8_t* p = m_out.ScanLine(m_row);
        for (int j = 0; j < m_w; ++j, p += 4)
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((m_sum[3 * j + k] + area / 2) / area);
        std::fill(m_sum.begin(), m_sum.end(), 0);
        ++m_row;
    }

    int m_W, m_H, m_w, m_h;
    platform::Bitmap& m_out;
    std::vector<std::vector<Tap>> m_taps;
    std::vector<std::int64_t> m_line;  // the row being added, averaged across
    std::vector<std::int64_t> m_sum;   // the output row being summed
    int m_row = 0;
};

bool SimulationPicGen::DrawBands(const Plan& plan, RowSink& sink) {
    const int W = pictureWidth, H = pictureHeight;
    SimulationColor colours[kFlagValues];
    for (int f = 0; f < kFlagValues; ++f) colours[f] = PixelColour(static_cast<std::uint8_t>(f));
    const std::int64_t rowsPerBand = std::max<std::int64_t>(1, std::max<std::int64_t>(bandPixels, 1) / W);
    const int bandRows = static_cast<int>(std::min<std::int64_t>(H, rowsPerBand));
    BandBitmap band;
    std::vector<std::uint8_t> flags;
    for (int y0 = 0; y0 < H; y0 += bandRows) {
        const int rows = std::min(bandRows, H - y0);
        // The band shows its rows of the whole picture's view.
        const PictureRows view{plan.drawn, H, y0};
        const std::size_t n = static_cast<std::size_t>(W) * rows;
        if (!band.Resize(W, rows) || !Allocate<std::uint8_t>(flags, n, plan.hasBoard ? 0 : kInsideBit)) return false;
        // The board shape drawn on black rather than the background colour,
        // so that it shows as pure red whatever colour the outside takes.
        if (plan.hasBoard) {
            if (!DrawGeoShapeOnDc(&band.dc, plan.board, view, W, rows, kRenderBlack, kRenderRed)) return false;
            MarkDrawn(*band.bmp, kInsideBit, true, flags);
        }
        for (std::size_t g = 0; g < plan.groups.size(); ++g) {
            if (plan.groups[g].empty()) continue;
            if (!DrawLayersOnDc(&band.dc, plan.groups[g], view, W, rows, kRenderBlack, kRenderRed, false))
                return false;
            MarkDrawn(*band.bmp, kGroupBits[g], false, flags);
        }
        for (int y = 0; y < rows; ++y) sink.Row(y0 + y, flags.data() + static_cast<std::size_t>(y) * W, colours);
    }
    return true;
}

bool SimulationPicGen::ComposePlan(const Layer5& in, Kind kind, Plan& plan) {
    ZrStep* step = StepOf(in.copper);
    if (!step) step = StepOf(in.mask);
    if (!step && !in.drills->empty()) step = StepOf(in.drills->front());
    if (!step) step = StepOf(in.silk);
    if (!step) step = StepOf(in.outline);
    if (!step) step = boardStep;
    if (!step) return false;

    // Decided afresh by every run.
    noCopper = in.copper == nullptr;
    usePictureBox = kind != Kind::Screen;

    LoopPtr loop(kind == Kind::SaveTest ? nullptr : step->GetProfileGeoLoop());
    BoundBox box;
    if (loop) {
        box = loop->GetBoundBox();
    } else {
        for (ZrLayerref* l : {in.copper, in.mask, in.silk})
            if (l) box.Combine(l->GetBoundBox());
        if (box.IsValid()) box.Extend(1);
    }
    if (!SetGeometry(box, kind == Kind::Screen ? scale : CappedDensity(box))) return false;
    plan.drawn = kind == Kind::Screen ? renderBox : pictureBox;

    // Cut-outs that together take the whole board leave it empty: the
    // picture is then all background.
    std::vector<ZrEntity*> edges;
    plan.hasBoard = loop != nullptr;
    if (loop) plan.board = BoardRegion(loop.release(), in.outline, edges);

    // The outline layer counts as opening, but a loop that is the board's
    // own edge would open the mask over the whole board: it is left out.
    ZrLayerref* outlineOpening = in.outline;
    if (!edges.empty()) {
        plan.openOutline.reset(ZrLayerref::Create());
        for (ZrEntity* e : in.outline->GetAllEntity())
            if (std::find(edges.begin(), edges.end(), e) == edges.end()) plan.openOutline->AppendEntity(e->Clone());
        plan.openOutline->SetLayer(in.outline->GetLayer());
        plan.openOutline->Update();
        outlineOpening = plan.openOutline.get();
    }
    plan.groups = {Given({in.copper}), Given({in.mask, outlineOpening}), Layers(), Given({in.silk})};
    for (ZrLayerref* d : *in.drills)
        if (d) plan.groups[2].push_back(d);
    return true;
}

bool SimulationPicGen::HandOutScreen(const Plan& plan) {
    const std::size_t size = static_cast<std::size_t>(rowBytes) * pictureHeight;
    auto* out = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!out) return false;
    // Bottom row last.
    MemorySink sink(out + static_cast<std::size_t>(pictureHeight - 1) * rowBytes, -rowBytes, 3, mirror, pictureWidth);
    if (!DrawBands(plan, sink)) {
        std::free(out);
        return false;
    }
    pictureBits = out;
    return true;
}

bool SimulationPicGen::SetParam(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk,
                                ZrLayerref* outline) {
    pictureBits = nullptr;
    Plan plan;
    return ComposePlan({copper, mask, &drills, silk, outline}, Kind::Screen, plan) && HandOutScreen(plan);
}

bool SimulationPicGen::SetParam(ZrGeoLoop* loopIn, const BoundBox& box) {
    pictureBits = nullptr;
    LoopPtr loop(loopIn);
    BoundBox b = box;
    if (loop)
        b = loop->GetBoundBox();
    else if (b.IsValid())
        b.Extend(1);
    if (!SetGeometry(b, scale)) return false;
    Plan plan;
    plan.drawn = renderBox;
    plan.hasBoard = loop != nullptr;
    std::vector<ZrEntity*> edges;
    if (loop) plan.board = BoardRegion(loop.release(), nullptr, edges);
    return HandOutScreen(plan);
}

std::unique_ptr<platform::Bitmap> SimulationPicGen::ComposeBitmap(const Layer5& layers, Kind kind) {
    Plan plan;
    if (!ComposePlan(layers, kind, plan)) return nullptr;
    if (!handedOutSize) {
        std::unique_ptr<platform::Bitmap> bmp = platform::Bitmap::Create(pictureWidth, pictureHeight);
        MemorySink sink(bmp ? bmp->Bits() : nullptr, bmp ? bmp->Stride() : 0, 4, false, pictureWidth);
        return bmp && DrawBands(plan, sink) ? std::move(bmp) : nullptr;
    }
    const PictureSize size = handedOutSize({pictureWidth, pictureHeight});
    if (size.width < 1 || size.height < 1 || std::int64_t(size.width) * size.height > kMaxPixels) return nullptr;
    return Scaled(plan, size, false);
}

std::unique_ptr<platform::Bitmap> SimulationPicGen::Scaled(const Plan& plan, const PictureSize& size, bool mirrored) {
    std::unique_ptr<platform::Bitmap> out = platform::Bitmap::Create(size.width, size.height);
    if (!out) return nullptr;
    ScaledSink sink(pictureWidth, pictureHeight, *out, mirrored);
    return sink.Ready() && DrawBands(plan, sink) ? std::move(out) : nullptr;
}

bool SimulationPicGen::Save(const Layer5& layers, Kind kind, const std::wstring& path) {
    const std::string file = ZrWStringToUTF8(path.c_str());
    const std::string ext = PictureExtension(file);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".bmp") return false;
    Plan plan;
    if (!ComposePlan(layers, kind, plan)) return false;
    // Stretched along x only, averaged band by band as it is composed.
    const double outW = std::round(pictureWidth * saveStretch / savePixelsPerMm);
    if (!(outW >= 1) || outW * pictureHeight > static_cast<double>(kMaxPixels)) return false;
    std::unique_ptr<platform::Bitmap> out = Scaled(plan, {static_cast<int>(outW), pictureHeight}, mirror);
    return out && SavePictureFile(*out, file);
}

bool SimulationPicGen::SaveImage(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk,
                                 ZrLayerref* outline, const std::wstring& path) {
    return Save({copper, mask, &drills, silk, outline}, Kind::Save, path);
}

bool SimulationPicGen::SaveImageTest(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk,
                                     ZrLayerref* outline, const std::wstring& path) {
    return Save({copper, mask, &drills, silk, outline}, Kind::SaveTest, path);
}

std::unique_ptr<platform::Bitmap> SimulationPicGen::getimage(ZrLayerref* copper, ZrLayerref* mask, Layers drills,
                                                             ZrLayerref* silk, ZrLayerref* outline,
                                                             const std::wstring&) {
    return ComposeBitmap({copper, mask, &drills, silk, outline}, Kind::Save);
}

std::unique_ptr<platform::Bitmap> SimulationPicGen::getimageTest(ZrLayerref* copper, ZrLayerref* mask, Layers drills,
                                                                 ZrLayerref* silk, ZrLayerref* outline,
                                                                 const std::wstring&) {
    return ComposeBitmap({copper, mask, &drills, silk, outline}, Kind::SaveTest);
}
