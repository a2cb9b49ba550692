#include "auditcore/outline/SimulationPicGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

bool SimulationPicGen::BasePicture(ZrGeoLoop* loop, ZrLayerref* outline, const BoundBox& drawn,
                                   std::vector<std::uint8_t>& bits, std::vector<std::uint8_t>* inside,
                                   std::vector<ZrEntity*>* edges) {
    // Cut-outs that together take the whole board leave it empty: the
    // picture is then all background.
    std::vector<ZrEntity*> edgeLoops;
    std::vector<ZrGeoShape*> board = BoardRegion(loop, outline, edgeLoops);
    if (edges) *edges = edgeLoops;
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bmp = ZrCreateBitmapMemory(&dc, pictureWidth, pictureHeight);
    bool ok = bmp != nullptr;
    if (ok) {
        dc.SelectBitmap(bmp.get());
        // Drawn on black rather than the background colour, so that the
        // board shows as pure red whatever colour the outside takes.
        ok = DrawGeoShapeOnDc(&dc, board, drawn, pictureWidth, pictureHeight, kRenderBlack, kRenderRed);
        dc.SelectBitmap(nullptr);
    }
    for (ZrGeoShape* s : board) ZrGeoShape::Release(s);
    if (!ok) return false;
    const SimulationColor& fill = noCopper ? substrateColor : boardColor;
    for (int y = 0; y < pictureHeight; ++y) {
        const std::uint8_t* src = bmp->ScanLine(y);
        std::uint8_t* dst = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < pictureWidth; ++x, src += 4, dst += 3) {
            const bool board = src[2] == 255 && src[1] == 0 && src[0] == 0;
            Put(dst, board ? fill : backgroundColor);
            if (inside) (*inside)[static_cast<std::size_t>(y) * pictureWidth + x] = board;
        }
    }
    return true;
}

bool SimulationPicGen::LayerMask(const Layers& layers, const BoundBox& drawn, std::vector<std::uint8_t>& mask) {
    const std::size_t n = static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight);
    if (!Allocate<std::uint8_t>(mask, n, 255)) return false;
    Layers given;
    for (ZrLayerref* l : layers)
        if (l) given.push_back(l);
    if (given.empty()) return true;
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bmp = ZrCreateBitmapMemory(&dc, pictureWidth, pictureHeight);
    if (!bmp) return false;
    dc.SelectBitmap(bmp.get());
    const bool ok = DrawLayersOnDc(&dc, given, drawn, pictureWidth, pictureHeight, kRenderBlack, kRenderRed, false);
    dc.SelectBitmap(nullptr);
    if (!ok) return false;
    for (int y = 0; y < pictureHeight; ++y) {
        const std::uint8_t* src = bmp->ScanLine(y);
        std::uint8_t* dst = mask.data() + static_cast<std::size_t>(y) * pictureWidth;
        for (int x = 0; x < pictureWidth; ++x)
            if (src[4 * x + 2] == 255) dst[x] = 0;
    }
    return true;
}

bool SimulationPicGen::Compose(const Layer5& in, Kind kind, std::vector<std::uint8_t>& bits) {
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
    const BoundBox drawn = kind == Kind::Screen ? renderBox : pictureBox;

    const std::size_t pixels = static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight);
    if (!Allocate<std::uint8_t>(bits, static_cast<std::size_t>(rowBytes) * pictureHeight, 0)) return false;
    // Inside the board: where the base picture shows the board shape.
    std::vector<std::uint8_t> inside;
    if (!Allocate<std::uint8_t>(inside, pixels, 1)) return false;
    std::vector<ZrEntity*> edges;
    if (loop) {
        if (!BasePicture(loop.release(), in.outline, drawn, bits, &inside, &edges)) return false;
    } else {
        const SimulationColor& fill = noCopper ? substrateColor : boardColor;
        for (int y = 0; y < pictureHeight; ++y) {
            std::uint8_t* p = bits.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < pictureWidth; ++x, p += 3) Put(p, fill);
        }
    }

    // The outline layer counts as opening, but a loop that is the board's
    // own edge would open the mask over the whole board: it is left out.
    std::unique_ptr<ZrLayerref, LayerRelease> openOutline;
    ZrLayerref* outlineOpening = in.outline;
    if (!edges.empty()) {
        openOutline.reset(ZrLayerref::Create());
        for (ZrEntity* e : in.outline->GetAllEntity())
            if (std::find(edges.begin(), edges.end(), e) == edges.end()) openOutline->AppendEntity(e->Clone());
        openOutline->SetLayer(in.outline->GetLayer());
        openOutline->Update();
        outlineOpening = openOutline.get();
    }
    std::vector<std::uint8_t> copperMask, openingMask, drillMask, silkMask;
    if (!LayerMask({in.copper}, drawn, copperMask) || !LayerMask({in.mask, outlineOpening}, drawn, openingMask) ||
        !LayerMask(*in.drills, drawn, drillMask) || !LayerMask({in.silk}, drawn, silkMask))
        return false;

    for (int y = 0; y < pictureHeight; ++y) {
        std::uint8_t* p = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        const std::size_t row = static_cast<std::size_t>(y) * pictureWidth;
        for (int x = 0; x < pictureWidth; ++x, p += 3) {
            const std::size_t i = row + x;
            const bool D = drillMask[i] == 0, M = openingMask[i] == 0, C = copperMask[i] == 0, S = silkMask[i] == 0;
            const bool in = inside[i] != 0;
            if (D && M) {
                Put(p, holeColor);
            } else if (showSilk && S) {
                if (in) Put(p, silkColor);
            } else if (!D || noCopper) {
                if (!in) continue;
                if (C && M)
                    Put(p, finishColor);
                else if (C)
                    Put(p, maskOnCopperColor);
                else if (M)
                    Put(p, substrateColor);
            } else {
                Put(p, tentedHoleColor);
            }
        }
    }
    return true;
}

bool SimulationPicGen::HandOutScreen(const std::vector<std::uint8_t>& bits) {
    const std::size_t size = static_cast<std::size_t>(rowBytes) * pictureHeight;
    auto* out = static_cast<std::uint8_t*>(std::malloc(size));
    if (!out) return false;
    std::memset(out, 0, size);
    for (int i = 0; i < pictureHeight; ++i) {
        const std::uint8_t* src = bits.data() + static_cast<std::size_t>(pictureHeight - 1 - i) * rowBytes;
        std::uint8_t* dst = out + static_cast<std::size_t>(i) * rowBytes;
        if (!mirror) {
            std::memcpy(dst, src, static_cast<std::size_t>(3) * pictureWidth);
            continue;
        }
        for (int x = 0; x < pictureWidth; ++x) std::memcpy(dst + 3 * x, src + 3 * (pictureWidth - 1 - x), 3);
    }
    pictureBits = out;
    return true;
}

bool SimulationPicGen::SetParam(ZrLayerref* copper, ZrLayerref* mask, Layers drills, ZrLayerref* silk,
                                ZrLayerref* outline) {
    pictureBits = nullptr;
    std::vector<std::uint8_t> bits;
    if (!Compose({copper, mask, &drills, silk, outline}, Kind::Screen, bits)) return false;
    return HandOutScreen(bits);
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
    std::vector<std::uint8_t> bits;
    if (!Allocate<std::uint8_t>(bits, static_cast<std::size_t>(rowBytes) * pictureHeight, 0)) return false;
    if (loop) {
        if (!BasePicture(loop.release(), nullptr, renderBox, bits, nullptr, nullptr)) return false;
    } else {
        const SimulationColor& fill = noCopper ? substrateColor : boardColor;
        for (int y = 0; y < pictureHeight; ++y) {
            std::uint8_t* p = bits.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < pictureWidth; ++x, p += 3) Put(p, fill);
        }
    }
    return HandOutScreen(bits);
}

std::unique_ptr<platform::Bitmap> SimulationPicGen::ComposeBitmap(const Layer5& layers, Kind kind) {
    std::vector<std::uint8_t> bits;
    if (!Compose(layers, kind, bits)) return nullptr;
    std::unique_ptr<platform::Bitmap> bmp = platform::Bitmap::Create(pictureWidth, pictureHeight);
    if (!bmp) return nullptr;
    for (int y = 0; y < pictureHeight; ++y) {
        const std::uint8_t* src = bits.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* dst = bmp->ScanLine(y);
        for (int x = 0; x < pictureWidth; ++x) std::memcpy(dst + 4 * x, src + 3 * x, 3);
    }
    return bmp;
}

bool SimulationPicGen::Save(const Layer5& layers, Kind kind, const std::wstring& path) {
    const std::string file = ZrWStringToUTF8(path.c_str());
    const std::string ext = PictureExtension(file);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".bmp") return false;
    std::vector<std::uint8_t> bits;
    if (!Compose(layers, kind, bits)) return false;
    const int W = pictureWidth, H = pictureHeight;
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
