#include "auditcore/outline/CompareLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "auditcore/outline/LayerRaster.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "platform/Bitmap.h"

namespace {

constexpr double kEps = 1e-8;

bool IsAloneWire(ZrEntity* entity) {
    const Attribute* table = entity->GetObjectAttribute();
    _variant_t value;
    return table && table->GetValue("bool_aloneWire", value);
}

bool EmptyBox(const BoundBox& b) { return b.minx > b.maxx || b.miny > b.maxy; }

// Union-find over tile indexes, with path halving.
int FindRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

void Unite(std::vector<int>& parent, int a, int b) {
    a = FindRoot(parent, a);
    b = FindRoot(parent, b);
    if (a == b) return;
    // The smaller index stays the root, so a cluster is named by its first
    // tile in scan order.
    if (a < b)
        parent[b] = a;
    else
        parent[a] = b;
}

}  // namespace

void CompareLayer::SetCompareTolResolution(double first, double res, double tol) {
    firstValue = first;
    resolution = res;
    tolerance = tol;
}

void CompareLayer::SetCompareTolResolution1(double res, double tol) {
    scale = res > 0 ? 2.0 / res : 0.0;
    block = 2;
    if (res - tol >= kEps) {
        window = 2;
        ratio = tol > 0 ? static_cast<int>(RoundHalfAway(res / tol)) : 0;
    } else if (tol - res >= kEps) {
        window = res > 0 ? 2 * static_cast<int>(RoundHalfAway(tol / res)) : 2;
        ratio = 0;
    } else {
        window = 2;
        ratio = 0;
    }
    if (window < block) window = block;
}

bool CompareLayer::SetParam(ZrLayerref* layerA, ZrLayerref* layerB) {
    vecDiff1.clear();
    vecDiff2.clear();
    if (!layerA || !layerB) return false;
    ZrLayerref* built = GetLayer(layerB, false);
    if (!built) return false;
    SetCompareTolResolution1(resolution, tolerance);
    const bool ok = SetParam1(layerA, built, true, false, false);
    built->Release();
    return ok;
}

bool CompareLayer::SetCompareAndOriLayer(ZrLayerref* layerA, ZrLayerref* layerB) {
    vecDiff1.clear();
    vecDiff2.clear();
    if (!layerA || !layerB) return false;
    SetCompareTolResolution1(resolution, tolerance);
    return SetParam1(layerA, layerB, true, true, false);
}

ZrLayerref* CompareLayer::GetLayer(ZrLayerref* layer, bool surfacesAndNegatives) {
    if (!layer) return nullptr;
    ZrLayerref* out = ZrLayerref::Create();
    out->SetLayer(layer->GetLayer());
    out->setJob(layer->GetJob());
    bool any = false;
    for (ZrEntity* e : layer->GetAllEntity()) {
        bool take;
        if (surfacesAndNegatives) {
            take = e->GetEntityType() == ENTITY_SURFACE || !e->IsPositive();
        } else if (!e->IsPositive()) {
            take = true;
        } else if (e->GetEntityType() == ENTITY_FLASH) {
            const bool excluded = std::find(vecDeleteEnts.begin(), vecDeleteEnts.end(), e) != vecDeleteEnts.end();
            take = !excluded || IsAloneWire(e);
        } else {
            take = IsAloneWire(e);
        }
        if (!take) continue;
        ZrEntity* copy = e->Clone();
        if (!copy) continue;
        out->AppendEntity(copy);
        any = true;
    }
    if (!any) {
        out->Release();
        return nullptr;
    }
    return out;
}

bool CompareLayer::GetlpBits(ZrLayerref* layer, int width, int height, std::vector<std::uint8_t>& raster) {
    return RenderLayerRaster(layer, compareBox, width, height, raster);
}

void CompareLayer::GetBitsPos(std::vector<std::uint8_t>& diff, int column, int row) const {
    const int rowEnd = std::min(row + window, rasterHeight);
    const int colEnd = std::min(column + window, rasterWidth);
    for (int r = row; r < rowEnd; ++r) {
        std::uint8_t* p = diff.data() + static_cast<std::int64_t>(r) * rasterWidth;
        for (int c = column; c < colEnd; ++c) p[c] = 0;
    }
}

bool CompareLayer::SetParam1(ZrLayerref* layerA, ZrLayerref* layerB, bool extra, bool missing, bool secondList) {
    if (!layerA || !layerB || !(scale > 0) || block <= 0 || window <= 0) return false;
    const BoundBox boxA = layerA->GetBoundBox();
    const BoundBox boxB = layerB->GetBoundBox();
    if (EmptyBox(boxA) || EmptyBox(boxB)) return false;
    compareBox.Combine(boxB);
    compareBox.Combine(boxA);

    // The raster covers the whole comparison box from its lower-left corner,
    // so that features of B outside A's box land at their own place. Above
    // the raster budget the pixels are made coarser.
    scale *= LayerRasterScaleFactor(compareBox.Width(), compareBox.Height(), scale);
    const std::int64_t w = RoundHalfAway(compareBox.Width() * scale);
    const std::int64_t h = RoundHalfAway(compareBox.Height() * scale);
    if (w <= 0 || h <= 0 || w > kMaxLayerRasterSide || h > kMaxLayerRasterSide) return false;
    rasterWidth = static_cast<int>(w);
    rasterHeight = static_cast<int>(h);
    originX = compareBox.minx;
    originY = compareBox.miny;
    const std::int64_t pixels = w * h;

    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> diff;
    {
        std::vector<std::uint8_t> second;
        if (!GetlpBits(layerA, rasterWidth, rasterHeight, first)) return false;
        if (!GetlpBits(layerB, rasterWidth, rasterHeight, second)) return false;
        // The difference pixels of the mode, 1 where different, in place of
        // the first raster.
        for (std::int64_t i = 0; i < pixels; ++i) {
            const bool inA = first[i] == 0;
            const bool inB = second[i] == 0;
            bool d = false;
            if (extra && missing)
                d = inA != inB;
            else if (extra)
                d = inB && !inA;
            else if (missing)
                d = inA && !inB;
            first[i] = d ? 1 : 0;
        }
    }
    try {
        diff.assign(static_cast<std::size_t>(pixels), 255);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // Whole blocks of difference pixels, computed in place in scan order:
    // the block from (r, c) reads pixels to its right and above only, which
    // are not yet overwritten. Blocks cut by the top row or the rightmost
    // column need only their pixels inside the raster.
    const int W = rasterWidth;
    const int H = rasterHeight;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            bool all = true;
            for (int dr = 0; all && dr < block && r + dr < H; ++dr) {
                const std::uint8_t* p = first.data() + static_cast<std::int64_t>(r + dr) * W;
                for (int dc = 0; dc < block && c + dc < W; ++dc)
                    if (!p[c + dc]) {
                        all = false;
                        break;
                    }
            }
            first[static_cast<std::int64_t>(r) * W + c] = all ? 1 : 0;
        }
    }
    // A window is marked when any of its blocks is wholly different.
    const int blocksPerSide = (window + block - 1) / block;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            bool hit = false;
            for (int bi = 0; !hit && bi < blocksPerSide; ++bi) {
                const int br = r + bi * block;
                if (br >= H) break;
                const std::uint8_t* p = first.data() + static_cast<std::int64_t>(br) * W;
                for (int bj = 0; bj < blocksPerSide; ++bj) {
                    const int bc = c + bj * block;
                    if (bc >= W) break;
                    if (p[bc]) {
                        hit = true;
                        break;
                    }
                }
            }
            if (hit) GetBitsPos(diff, c, r);
        }
    }
    std::vector<std::uint8_t>().swap(first);
    GetSegPos(diff, secondList);
    return true;
}

void CompareLayer::GetSegPos(const std::vector<std::uint8_t>& diff, bool secondList) {
    const int W = rasterWidth;
    const int H = rasterHeight;
    const int tilesX = (W + window - 1) / window;
    const int tilesY = (H + window - 1) / window;
    const std::int64_t tileCount = static_cast<std::int64_t>(tilesX) * tilesY;
    // Marked tiles whose centre lies in the clip loop; -1 elsewhere.
    std::vector<int> parent(static_cast<std::size_t>(tileCount), -1);
    auto centre = [&](int tx, int ty) {
        return AcGePoint2d((tx * window + window * 0.5) / scale + originX,
                           (ty * window + window * 0.5) / scale + originY);
    };
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            bool marked = false;
            for (int r = ty * window; !marked && r < std::min(H, (ty + 1) * window); ++r) {
                const std::uint8_t* p = diff.data() + static_cast<std::int64_t>(r) * W;
                for (int c = tx * window; c < std::min(W, (tx + 1) * window); ++c)
                    if (p[c] == 0) {
                        marked = true;
                        break;
                    }
            }
            if (!marked) continue;
            if (pClipLoop && !pClipLoop->IsPointIn(centre(tx, ty))) continue;
            const int i = ty * tilesX + tx;
            parent[i] = i;
        }
    }
    // Tiles one tile wide touch their four neighbours: one connected
    // difference area per group of side-adjacent tiles.
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const int i = ty * tilesX + tx;
            if (parent[i] < 0) continue;
            if (tx > 0 && parent[i - 1] >= 0) Unite(parent, i, i - 1);
            if (ty > 0 && parent[i - tilesX] >= 0) Unite(parent, i, i - tilesX);
        }
    std::vector<Cluster>& out = secondList ? vecDiff2 : vecDiff1;
    std::vector<int> clusterOf(static_cast<std::size_t>(tileCount), -1);
    const std::size_t base = out.size();
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const int i = ty * tilesX + tx;
            if (parent[i] < 0) continue;
            const int root = FindRoot(parent, i);
            if (clusterOf[root] < 0) {
                clusterOf[root] = static_cast<int>(out.size() - base);
                out.emplace_back();
            }
            out[base + clusterOf[root]].push_back(centre(tx, ty));
        }
}

bool CompareLayer::SaveImage(const std::vector<std::uint8_t>& raster, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0 || raster.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::Create(width, height);
    if (!bitmap) return false;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = bitmap->ScanLine(row);
        const std::uint8_t* src = raster.data() + static_cast<std::size_t>(row) * width;
        for (int c = 0; c < width; ++c, p += 4) {
            const std::uint8_t grey = src[c] ? 255 : 0;
            p[0] = p[1] = p[2] = grey;
        }
    }
    ZrBitmapApplication app;
    return app.SaveBitmapFile(*bitmap, path);
}
