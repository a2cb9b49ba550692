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
#include "boardkit/model/ZrViewFit.h"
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

// The band's rows [y0, y0 + rows), counted from the bottom, of the view of
// the whole picture. The whole picture in one band is drawn over the drawn
// box itself, as in a single pass.
BoundBox BandView(const BoundBox& drawn, int width, int height, int y0, int rows) {
    if (y0 == 0 && rows == height) return drawn;
    const BoundBox view = ZrFitViewToWindow(drawn, width, height);
    const double mmPerRow = view.Height() / height;
    BoundBox band = view;
    band.miny = view.miny + y0 * mmPerRow;
    if (y0 + rows < height) band.maxy = view.miny + (y0 + rows) * mmPerRow;
    return band;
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

bool SimulationPicGen::DrawBands(const Plan& plan, const Sink& sink) {
    const int W = pictureWidth, H = pictureHeight;
    SimulationColor colours[kFlagValues];
    for (int f = 0; f < kFlagValues; ++f) colours[f] = PixelColour(static_cast<std::uint8_t>(f));
    const std::int64_t rowsPerBand = std::max<std::int64_t>(1, std::max<std::int64_t>(bandPixels, 1) / W);
    const int bandRows = static_cast<int>(std::min<std::int64_t>(H, rowsPerBand));
    BandBitmap band;
    std::vector<std::uint8_t> flags;
    for (int y0 = 0; y0 < H; y0 += bandRows) {
        const int rows = std::min(bandRows, H - y0);
        const BoundBox view = BandView(plan.drawn, W, H, y0, rows);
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
        const int step = sink.mirrored ? -sink.bytesPerPixel : sink.bytesPerPixel;
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* p = sink.base + static_cast<std::ptrdiff_t>(y0 + y) * sink.stride;
            if (sink.mirrored) p += static_cast<std::ptrdiff_t>(W - 1) * sink.bytesPerPixel;
            const std::uint8_t* f = flags.data() + static_cast<std::size_t>(y) * W;
            for (int x = 0; x < W; ++x, p += step) Put(p, colours[f[x]]);
        }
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
    const Sink sink{out + static_cast<std::size_t>(pictureHeight - 1) * rowBytes, -rowBytes, 3, mirror};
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
    std::unique_ptr<platform::Bitmap> bmp = platform::Bitmap::Create(pictureWidth, pictureHeight);
    if (!bmp || !DrawBands(plan, Sink{bmp->Bits(), static_cast<std::ptrdiff_t>(bmp->Stride()), 4, false}))
        return nullptr;
    return bmp;
}

bool SimulationPicGen::Save(const Layer5& layers, Kind kind, const std::wstring& path) {
    const std::string file = ZrWStringToUTF8(path.c_str());
    const std::string ext = PictureExtension(file);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".bmp") return false;
    Plan plan;
    if (!ComposePlan(layers, kind, plan)) return false;
    const int W = pictureWidth, H = pictureHeight;
    std::vector<std::uint8_t> bits;
    if (!Allocate<std::uint8_t>(bits, static_cast<std::size_t>(rowBytes) * H, 0) ||
        !DrawBands(plan, Sink{bits.data(), rowBytes, 3, false}))
        return false;
    const double outW = std::round(W * saveStretch / savePixelsPerMm);
    if (!(outW >= 1) || outW * H > static_cast<double>(kMaxPixels)) return false;
    const int w = static_cast<int>(outW);
    std::unique_ptr<platform::Bitmap> out = platform::Bitmap::Create(w, H);
    if (!out) return false;

    // Area-averaging resampler along x: output column j covers source
    // [j * W / w, (j + 1) * W / w), each source column weighted by its
    // overlap. Columns are read from the right end when mirrored.
    struct Tap {
        int source;
        double weight;
    };
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(w));
    const double ratio = static_cast<double>(W) / w;
    for (int j = 0; j < w; ++j) {
        const double a = j * ratio, b = std::min<double>(W, (j + 1) * ratio);
        for (int s = static_cast<int>(std::floor(a)); s < W && s < b; ++s) {
            const double weight = std::min<double>(b, s + 1) - std::max<double>(a, s);
            if (weight > 0) taps[j].push_back({mirror ? W - 1 - s : s, weight / (b - a)});
        }
    }
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* src = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* dst = out->ScanLine(y);
        for (int j = 0; j < w; ++j) {
            double c[3] = {0, 0, 0};
            for (const Tap& t : taps[j])
                for (int k = 0; k < 3; ++k) c[k] += t.weight * src[3 * t.source + k];
            for (int k = 0; k < 3; ++k)
                dst[4 * j + k] = static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, std::round(c[k]))));
        }
    }
    return SavePictureFile(*out, file);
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
