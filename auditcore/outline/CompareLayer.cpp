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

namespace {

// Centre of a window tile in board coordinates (mm).
template <class T>
AcGePoint2d TileCentre(const T& t, int window, double scale, double originX, double originY) {
    return AcGePoint2d((t.column * window + window * 0.5) / scale + originX,
                       (t.row * window + window * 0.5) / scale + originY);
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
    ZrLayerref* pads = GetLayer(layerB, false);
    ZrLayerref* surfaces = GetLayer(layerB, true);
    if (!pads && !surfaces) return false;
    bool ok = true;
    if (pads) {
        SetCompareTolResolution1(resolution, tolerance);
        ok = SetParam1(layerA, pads, true, false, false);
        pads->Release();
    }
    if (surfaces) {
        // Surfaces are compared with the surface tolerance (the first of the
        // stored numbers), or with the common one when none was given.
        SetCompareTolResolution1(resolution, firstValue > 0.0 ? firstValue : tolerance);
        ok = SetParam1(layerA, surfaces, true, false, true) && ok;
        surfaces->Release();
    }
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

bool CompareLayer::GetlpBits(ZrLayerref* layerA, ZrLayerref* layerB, const BoundBox& view, int column0, int row0,
                             int width, int height, bool extra, bool missing, std::vector<std::uint8_t>& bits,
                             PictureCanvasSet& canvases) {
    const double sx = view.Width() / rasterWidth;
    const double sy = view.Height() / rasterHeight;
    // The part of the whole raster's view that these pixels show, so that
    // every pixel samples the board where the whole raster's pixel would.
    const BoundBox part(view.minx + column0 * sx, view.minx + (column0 + width) * sx, view.miny + row0 * sy,
                        view.miny + (row0 + height) * sy);
    try {
        bits.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A pixel is a feature where its red component is 255 (bytes blue,
    // green, red, unused). Layer A's features are kept in the bits while B
    // is drawn on the same canvas.
    PictureCanvas& canvas = canvases.For(width, height);
    if (!DrawLayerOnCanvas(canvas, layerA, part, width, height, 0, 0x0000FF, true)) return false;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* pa = canvas.Picture()->ScanLine(row) + 2;
        std::uint8_t* out = bits.data() + static_cast<std::size_t>(row) * width;
        for (int c = 0; c < width; ++c) out[c] = pa[4 * c] == 255;
    }
    if (!DrawLayerOnCanvas(canvas, layerB, part, width, height, 0, 0x0000FF, true)) return false;
    const bool both = extra && missing;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* pb = canvas.Picture()->ScanLine(row) + 2;
        std::uint8_t* out = bits.data() + static_cast<std::size_t>(row) * width;
        for (int c = 0; c < width; ++c) {
            const bool inA = out[c] != 0;
            const bool inB = pb[4 * c] == 255;
            out[c] = both ? inA != inB : extra ? inB && !inA : missing ? inA && !inB : false;
        }
    }
    return true;
}

void CompareLayer::GetBitsPos(std::vector<std::uint8_t>& tiles, int column, int row, int tileX0, int tileY0, int tilesX,
                              int tilesY) const {
    // The window covers pixels [column, column + window) and [row, row +
    // window), cut at the raster's edge.
    const int tx0 = std::max(column / window, tileX0);
    const int tx1 = (std::min(column + window, rasterWidth) - 1) / window;
    const int ty0 = std::max(row / window, tileY0);
    const int ty1 = (std::min(row + window, rasterHeight) - 1) / window;
    for (int ty = ty0; ty <= std::min(ty1, tileY0 + tilesY - 1); ++ty)
        for (int tx = tx0; tx <= std::min(tx1, tileX0 + tilesX - 1); ++tx)
            tiles[static_cast<std::size_t>(ty - tileY0) * tilesX + (tx - tileX0)] = 1;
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
    const int W = rasterWidth;
    const int H = rasterHeight;

    // The board area the whole raster shows: the comparison box fitted into
    // W x H pixels, kept centred, as the renderer fits a view.
    BoundBox view = compareBox;
    if (compareBox.Width() / W >= compareBox.Height() / H) {
        const double grow = (H * compareBox.Width() / W - compareBox.Height()) / 2;
        view.miny -= grow;
        view.maxy += grow;
    } else {
        const double grow = (compareBox.Height() * W / H - compareBox.Width()) / 2;
        view.minx -= grow;
        view.maxx += grow;
    }

    // The raster is rendered and marked piece by piece. A piece decides the
    // window tiles of its own rows and columns; for that it needs every
    // window that reaches into them, starting up to window - 1 pixels before
    // them, and every block of those windows, reaching blocksPerSide x block
    // pixels beyond a window's start. It renders that much more, cut only by
    // the raster's edge, so blocks and windows are judged as on the whole
    // raster.
    const int blocksPerSide = (window + block - 1) / block;
    const int reach = blocksPerSide * block;
    const int side = std::max(window, tileSide / window * window);

    // Pieces come in a few sizes (those at the raster's edges are cut
    // short): one canvas for each keeps the drawing contexts for the run.
    PictureCanvasSet canvases;
    std::vector<Tile> marked;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> blocks;
    std::vector<std::uint8_t> tiles;
    std::vector<std::vector<int>> bandRows;
    for (int R0 = 0; R0 < H; R0 += side) {
        const int R1 = std::min(H, R0 + side);
        const int tileY0 = R0 / window;
        const int tilesY = (R1 + window - 1) / window - tileY0;
        bandRows.assign(static_cast<std::size_t>(tilesY), {});
        for (int C0 = 0; C0 < W; C0 += side) {
            const int C1 = std::min(W, C0 + side);
            const int tileX0 = C0 / window;
            const int tilesX = (C1 + window - 1) / window - tileX0;
            // Window starts that reach into the piece, and the pixels they read.
            const int hr0 = std::max(0, R0 - window + 1);
            const int hc0 = std::max(0, C0 - window + 1);
            const int pr1 = std::min(H, R1 - 1 + reach);
            const int pc1 = std::min(W, C1 - 1 + reach);
            const int pw = pc1 - hc0;
            const int ph = pr1 - hr0;
            if (!GetlpBits(layerA, layerB, view, hc0, hr0, pw, ph, extra, missing, bits, canvases)) return false;
            // Whole blocks of difference pixels from each position; a block
            // cut by the raster's top row or rightmost column needs only its
            // pixels inside the raster (the piece ends there too).
            blocks.assign(bits.size(), 0);
            for (int r = 0; r < ph; ++r) {
                std::uint8_t* out = blocks.data() + static_cast<std::size_t>(r) * pw;
                const std::uint8_t* in = bits.data() + static_cast<std::size_t>(r) * pw;
                for (int c = 0; c < pw; ++c) {
                    std::uint8_t all = 1;
                    for (int dc = 0; dc < block && c + dc < pw; ++dc) all &= in[c + dc];
                    out[c] = all;
                }
            }
            for (int r = 0; r < ph; ++r) {
                std::uint8_t* out = blocks.data() + static_cast<std::size_t>(r) * pw;
                for (int dr = 1; dr < block && r + dr < ph; ++dr) {
                    const std::uint8_t* above = blocks.data() + static_cast<std::size_t>(r + dr) * pw;
                    for (int c = 0; c < pw; ++c) out[c] &= above[c];
                }
            }
            // A window is marked when any of its blocks lying within the
            // raster is wholly different; it marks the tiles it covers.
            tiles.assign(static_cast<std::size_t>(tilesX) * tilesY, 0);
            bool any = false;
            for (int r = hr0; r < R1; ++r) {
                for (int c = hc0; c < C1; ++c) {
                    bool hit = false;
                    for (int bi = 0; !hit && bi < blocksPerSide; ++bi) {
                        const int br = r + bi * block;
                        if (br >= pr1) break;
                        const std::uint8_t* p = blocks.data() + static_cast<std::size_t>(br - hr0) * pw - hc0;
                        for (int bj = 0; bj < blocksPerSide; ++bj) {
                            const int bc = c + bj * block;
                            if (bc >= pc1) break;
                            if (p[bc]) {
                                hit = true;
                                break;
                            }
                        }
                    }
                    if (!hit) continue;
                    GetBitsPos(tiles, c, r, tileX0, tileY0, tilesX, tilesY);
                    any = true;
                }
            }
            if (!any) continue;
            for (int ty = 0; ty < tilesY; ++ty)
                for (int tx = 0; tx < tilesX; ++tx)
                    if (tiles[static_cast<std::size_t>(ty) * tilesX + tx]) bandRows[ty].push_back(tileX0 + tx);
        }
        // The band's marked tiles in scan order, those outside the clip loop
        // left out.
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx : bandRows[ty]) {
                const Tile t{tileY0 + ty, tx};
                if (pClipLoop && !pClipLoop->IsPointIn(TileCentre(t, window, scale, originX, originY))) continue;
                marked.push_back(t);
            }
    }
    GetSegPos(marked, secondList);
    return true;
}

void CompareLayer::GetSegPos(const std::vector<Tile>& marked, bool secondList) {
    // Tiles one tile wide touch their four neighbours: one connected
    // difference area per group of side-adjacent tiles. The tiles come in
    // scan order, so the left neighbour is the previous tile and the one
    // below is found by walking the previous row alongside.
    const int n = static_cast<int>(marked.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    int prevStart = 0, prevEnd = 0;  // the tiles of the row below the current row
    int rowStart = 0;
    for (int i = 0; i < n; ++i) {
        parent[i] = i;
        if (i == 0 || marked[i].row != marked[i - 1].row) {
            // A new row: the previous row is the row below only when adjacent.
            if (i > 0 && marked[i - 1].row == marked[i].row - 1) {
                prevStart = rowStart;
                prevEnd = i;
            } else {
                prevStart = prevEnd = i;
            }
            rowStart = i;
        } else if (marked[i - 1].column == marked[i].column - 1) {
            Unite(parent, i, i - 1);
        }
        while (prevStart < prevEnd && marked[prevStart].column < marked[i].column) ++prevStart;
        if (prevStart < prevEnd && marked[prevStart].column == marked[i].column) Unite(parent, i, prevStart);
    }
    std::vector<Cluster>& out = secondList ? vecDiff2 : vecDiff1;
    std::vector<int> clusterOf(static_cast<std::size_t>(n), -1);
    const std::size_t base = out.size();
    for (int i = 0; i < n; ++i) {
        const int root = FindRoot(parent, i);
        if (clusterOf[root] < 0) {
            clusterOf[root] = static_cast<int>(out.size() - base);
            out.emplace_back();
        }
        out[base + clusterOf[root]].push_back(TileCentre(marked[i], window, scale, originX, originY));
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
