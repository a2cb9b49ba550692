/*
 * Draws copper, drill, mask and pad layers into byte rasters, looks for places where a square
 * template sees constant copper on both sides, and saves them as a hatched grey picture. SetParam
 * drives the run: it sizes the rasters, has Raster fill them, lets Scan mark the uniform squares
 * and then combines the maps pixel by pixel. The scale and the template size must be set before
 * it, since it derives the other sizes from them. AutoCreatePicture chooses the layers of a step,
 * filters copies of them and passes these to SetParam with the step's own drill layer.
 */
#include "auditcore/outline/NailbedAnalyze.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/PictureFile.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

constexpr std::uint32_t kRenderRed = 0x0000FF;
constexpr std::uint8_t kGrey = 120;

// Copies the bytes, because a square may start at any column and its address need not be aligned
// for T.
template <class T>
T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A fine raster can take 400 million bytes, so running out of memory is reported as false, with
// the vector left empty.
bool Allocate(std::vector<std::uint8_t>& v, std::int64_t n, std::uint8_t value) {
    try {
        v.assign(static_cast<std::size_t>(n), value);
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    }
    return true;
}

// Rows of `words` words of type T from column j all equal to the first
// pixel's value in both rasters.
template <class T>
bool UniformWords(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j, int height,
                  int words) {
    const std::size_t corner = static_cast<std::size_t>(i) * stride + j;
    // Raster bytes are 0 or 255, so the expected word is all zeros or all ones. Each raster has
    // its own reference: copper on top over bare board below still passes.
    const T tref = top[corner] ? static_cast<T>(~T(0)) : T(0);
    const T bref = bottom[corner] ? static_cast<T>(~T(0)) : T(0);
    for (int r = 0; r < height; ++r) {
        const std::size_t row = static_cast<std::size_t>(i + r) * stride + j;
        for (int k = 0; k < words; ++k) {
            if (Load<T>(top + row + k * sizeof(T)) != tref) return false;
            if (Load<T>(bottom + row + k * sizeof(T)) != bref) return false;
        }
    }
    return true;
}

#ifdef __SSE2__
bool UniformSse(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j, int height,
                int columns) {
    const std::size_t corner = static_cast<std::size_t>(i) * stride + j;
    const std::uint8_t t0 = top[corner], b0 = bottom[corner];
    const __m128i tref = _mm_set1_epi8(static_cast<char>(t0));
    const __m128i bref = _mm_set1_epi8(static_cast<char>(b0));
    // Columns beyond the last full 16 are compared singly: 40 columns make two wide reads and 8
    // single ones. No read goes past the square.
    const int wide = columns / 16 * 16;
    for (int r = 0; r < height; ++r) {
        const std::size_t row = static_cast<std::size_t>(i + r) * stride + j;
        for (int k = 0; k < wide; k += 16) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + row + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + row + k));
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(t, tref), _mm_cmpeq_epi8(b, bref));
            // The mask has one bit per byte, so 0xFFFF means that all 16 pixels match in both
            // rasters.
            if (_mm_movemask_epi8(same) != 0xFFFF) return false;
        }
        for (int k = wide; k < columns; ++k)
            if (top[row + k] != t0 || bottom[row + k] != b0) return false;
    }
    return true;
}
#endif

}  // namespace

// Runs the whole job at once with the default scale and template size. The result of SetParam is
// not kept; a caller that needs it, or other settings, starts from the default constructor.
NailbedAnalyze::NailbedAnalyze(ZrLayerref* topCopper, ZrLayerref* bottomCopper, ZrLayerref* drill,
                               ZrLayerref* topMask, ZrLayerref* bottomMask, ZrLayerref* pads, AcGePoint2d point,
                               const int& orientation, const std::wstring& path) {
    SetParam(topCopper, bottomCopper, drill, topMask, bottomMask, pads, point, orientation, path);
}

void NailbedAnalyze::SetTemplateLength(double lengthMm, double dpi) {
    scale = dpi / 25.4;
    // The fraction is dropped: 3 mm at 72 dpi is 8.5 picture pixels, so c = 8 and the template is
    // 32 fine pixels high and 8 groups of 4 wide.
    const int c = static_cast<int>(lengthMm * scale);
    templateHeight = 4 * c;
    templateWidth = c;
}

bool NailbedAnalyze::OutputBits(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                                int height, int groupsOf4) {
    return UniformWords<std::uint32_t>(top, bottom, stride, i, j, height, groupsOf4);
}

bool NailbedAnalyze::OutputBitsx8(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                                  int height, int groupsOf8) {
    return UniformWords<std::uint64_t>(top, bottom, stride, i, j, height, groupsOf8);
}

#ifdef __SSE2__
bool NailbedAnalyze::OutputBitsSSE(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                                   int height, int groupsOf4) {
    return UniformSse(top, bottom, stride, i, j, height, 4 * groupsOf4);
}

bool NailbedAnalyze::OutputBitsSSEx8(const std::uint8_t* top, const std::uint8_t* bottom, int stride, int i, int j,
                                     int height, int groupsOf8) {
    return UniformSse(top, bottom, stride, i, j, height, 8 * groupsOf8);
}
#endif

int NailbedAnalyze::OutputBitsx1(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* result,
                                 int stride, int i, int j, int height) {
    const std::size_t ref = static_cast<std::size_t>(i) * stride + j + height - 1;
    const std::uint8_t tr = top[ref], br = bottom[ref];
    int c = j + height;
    for (; c < stride; ++c) {
        for (int r = 0; r < height; ++r) {
            const std::size_t p = static_cast<std::size_t>(i + r) * stride + c;
            // The differing column is returned unmarked, while the columns before it keep their
            // marks.
            if (top[p] != tr || bottom[p] != br) return c;
        }
        // The square whose last column is c lies wholly in the uniform run, so the column can be
        // marked without testing that square again.
        for (int r = 0; r < height; ++r) result[static_cast<std::size_t>(i + r) * stride + c] = 0;
    }
    return c;
}

// Tries the template row by row. Result bytes only ever change from 255 to 0, so a pixel ends up
// marked when at least one passing square covers it, and overlapping squares of later rows do no
// harm.
void NailbedAnalyze::Scan(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* result) {
    const int W = fineWidth, H = fineHeight, T = templateHeight;
    const int columns = 4 * templateWidth;
    // With T at 0 the reference column in OutputBitsx1, j + height - 1, would lie before the
    // square.
    if (T <= 0 || columns <= 0) return;
    using Test = bool (*)(const std::uint8_t*, const std::uint8_t*, int, int, int, int, int);
    // Wider reads only where the template and the rows allow them.
    const bool x8 = T % 8 == 0 && pictureWidth % 2 == 0;
    Test test = x8 ? &NailbedAnalyze::OutputBitsx8 : &NailbedAnalyze::OutputBits;
#ifdef __SSE2__
    // All variants give the same answer for the same square; the choice only changes how many
    // pixels are read at a time. T = 32 with an even picture width uses OutputBitsSSEx8 with 4
    // groups of 8.
    if (T % 16 == 0) test = x8 ? &NailbedAnalyze::OutputBitsSSEx8 : &NailbedAnalyze::OutputBitsSSE;
#endif
    const int groups = x8 ? T / 8 : templateWidth;
    // The x8 tests cover T columns, the others 4 * templateWidth. Both are the same square as long
    // as templateHeight is 4 * templateWidth, so change the two together.
    const int squareColumns = x8 ? T : columns;
    for (int i = 0; i < H - T; ++i) {
        int j = 0;
        while (j < W - T) {
            // The loop condition leaves room for T columns only; this check keeps a wider template
            // from reading past the end of the row.
            if (j + squareColumns > W || !test(top, bottom, W, i, j, T, groups)) {
                ++j;
                continue;
            }
            for (int r = 0; r < T; ++r)
                std::memset(result + static_cast<std::size_t>(i + r) * W + j, 0, static_cast<std::size_t>(squareColumns));
            // Resuming at the returned column misses nothing: a square that starts in the run and
            // reaches that column would hold two values. With T = 32 and a pass at column 10,
            // uniform up to column 99, the square marks 10 to 41, the extension 42 to 99, and the
            // search goes on at 100.
            j = OutputBitsx1(top, bottom, result, W, i, j, T);
        }
    }
}

bool NailbedAnalyze::Raster(ZrLayerref* layer, int w, int h, int orientation, std::vector<std::uint8_t>& out,
                            std::vector<std::uint8_t>* asDrawn) {
    const std::int64_t n = static_cast<std::int64_t>(w) * h;
    if (!Allocate(out, n, 255)) return false;
    if (asDrawn && !Allocate(*asDrawn, n, 255)) return false;
    // A null layer counts as one without material and is no failure. If the inverse drill layer is
    // null, SetParam therefore marks nothing.
    if (!layer) return true;
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bmp = ZrCreateBitmapMemory(&dc, w, h);
    if (!bmp) return false;
    dc.SelectBitmap(bmp.get());
    // referenceLayer must be set by now. Drawing each layer over its box lets SetParam compare
    // rasters of one size by pixel index.
    const bool ok = DrawLayerOnDc(&dc, layer, referenceLayer->GetBoundBox(), w, h, 0, kRenderRed, true);
    dc.SelectBitmap(nullptr);
    if (!ok) return false;
    const bool laidOut = orientation >= -1 && orientation <= 2;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = bmp->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Any red at all counts as material, so partly covered edge pixels are included.
            if (src[4 * x + 2] == 0) continue;
            if (asDrawn) (*asDrawn)[static_cast<std::size_t>(y) * w + x] = 0;
            // An unknown orientation code leaves out empty, but the as-drawn copy is still filled.
            if (!laidOut) continue;
            // With h = 100 and orientation 1, drawn row 0 lands in row 99 and the columns stay;
            // orientation 2 flips both.
            const int ty = orientation == 1 || orientation == 2 ? h - 1 - y : y;
            const int tx = orientation == 0 || orientation == 2 ? w - 1 - x : x;
            out[static_cast<std::size_t>(ty) * w + tx] = 0;
        }
    }
    return true;
}

// Works in stages and returns false at the first one that fails; the file is written only at the
// very end.
bool NailbedAnalyze::SetParam(ZrLayerref* topCopper, ZrLayerref* bottomCopper, ZrLayerref* drill,
                              ZrLayerref* topMask, ZrLayerref* bottomMask, ZrLayerref* pads, AcGePoint2d,
                              const int& orientation, const std::wstring& path) {
    if (!topCopper || !bottomCopper || !drill || !topMask || !bottomMask || !pads) return false;
    referenceLayer = topCopper;
    const BoundBox a = topCopper->GetBoundBox(), b = bottomCopper->GetBoundBox();
    if (!a.IsValid() || !b.IsValid()) return false;
    // The smaller of the two copper sizes counts in each direction. At 72 dpi a width of 100 mm
    // rounds to 283 picture pixels and 1132 fine ones.
    const double jw = std::min(std::round(a.Width() * scale), std::round(b.Width() * scale));
    const double kh = std::min(std::round(a.Height() * scale), std::round(b.Height() * scale));
    // Each picture pixel stands for 16 fine ones, so the limit allows 25 million picture pixels,
    // such as 5000 x 5000. The test runs on doubles, before the casts to int could overflow.
    if (!(jw >= 1 && kh >= 1) || 16.0 * jw * kh > static_cast<double>(kMaxFinePixels)) return false;
    pictureWidth = static_cast<int>(jw);
    pictureHeight = static_cast<int>(kh);
    fineWidth = 4 * pictureWidth;
    fineHeight = 4 * pictureHeight;
    fineRowGroups = pictureWidth / 2;
    templateWidth8 = templateHeight / 8;
    const int J = pictureWidth, K = pictureHeight;

    std::vector<std::uint8_t> result;
    {
        // Three fine rasters are alive in this scope, up to 1.2 billion bytes at the limit; its
        // end frees the two copper ones before the next stage allocates.
        std::vector<std::uint8_t> top, bottom;
        // Only the top copper is laid out by the orientation, the bottom stays as drawn. The top
        // mask and the drill layer below follow the top in the same way.
        if (!Raster(topCopper, fineWidth, fineHeight, orientation, top, nullptr) ||
            !Raster(bottomCopper, fineWidth, fineHeight, -1, bottom, nullptr) ||
            !Allocate(result, static_cast<std::int64_t>(fineWidth) * fineHeight, 255))
            return false;
        Scan(top.data(), bottom.data(), result.data());
    }

    std::vector<std::uint8_t> picture;
    if (!Allocate(picture, static_cast<std::int64_t>(J) * K, 255)) return false;
    {
        std::vector<std::uint8_t> holes, holesDrawn, inside, tm, bm;
        ZrLayerref* inverse = drill->TransPolar();
        const bool ok = Raster(drill, J, K, orientation, holes, &holesDrawn) &&
                        Raster(inverse, J, K, -1, inside, nullptr) && Raster(topMask, J, K, orientation, tm, nullptr) &&
                        Raster(bottomMask, J, K, -1, bm, nullptr);
        // Released before the result is checked, so that a failed raster does not leak it.
        if (inverse) inverse->Release();
        if (!ok) return false;
        for (int y = 0; y < K; ++y) {
            for (int x = 0; x < J; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * J + x;
                // 0 stands for material: the pixel must be covered in the inverse drill raster,
                // and clear of holes in both layouts and of both masks.
                if (inside[p] != 0 || holes[p] == 0 || holesDrawn[p] == 0 || tm[p] == 0 || bm[p] == 0) continue;
                bool marked = true;
                for (int r = 0; r < 4 && marked; ++r) {
                    // All 16 fine pixels of the block must be marked. Picture pixel x = 5, y = 2
                    // covers fine columns 20 to 23 of rows 8 to 11.
                    const std::uint8_t* f = result.data() + static_cast<std::size_t>(4 * y + r) * fineWidth + 4 * x;
                    marked = f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0;
                }
                if (marked) picture[p] = 0;
            }
        }
    }
    result.clear();
    // clear alone keeps the capacity; this asks for the memory back before the pad rasters are
    // made.
    result.shrink_to_fit();

    std::vector<std::uint8_t> padsOriented, padsDrawn;
    if (!Raster(pads, J, K, orientation, padsOriented, &padsDrawn)) return false;
    // Borders between marked and free pixels, along the rows, then the
    // columns.
    for (int y = 0; y < K; ++y) {
        std::uint8_t* row = picture.data() + static_cast<std::size_t>(y) * J;
        for (int x = 0; x + 1 < J; ++x) {
            // The grey goes on the marked side: 255 0 0 0 255 becomes 255 120 0 120 255. Grey
            // equals neither 0 nor 255, so it starts no further border, in the column pass either.
            if (row[x] == 0 && row[x + 1] == 255)
                row[x] = kGrey;
            else if (row[x] == 255 && row[x + 1] == 0)
                row[x + 1] = kGrey;
        }
    }
    for (int x = 0; x < J; ++x) {
        for (int y = 0; y + 1 < K; ++y) {
            std::uint8_t& p = picture[static_cast<std::size_t>(y) * J + x];
            std::uint8_t& q = picture[static_cast<std::size_t>(y + 1) * J + x];
            if (p == 0 && q == 255)
                p = kGrey;
            else if (p == 255 && q == 0)
                q = kGrey;
        }
    }
    // The marked areas hatched with a grey line every fourth row, the pads
    // black on top.
    for (int y = 0; y < K; ++y) {
        for (int x = 0; x < J; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * J + x;
            // No 0 is left after this, so black in the saved picture means a pad.
            if (picture[p] == 0) picture[p] = y % 4 == 0 ? kGrey : 255;
            // Pads are painted in both layouts, over hatching and borders alike.
            if (padsOriented[p] == 0 || padsDrawn[p] == 0) picture[p] = 0;
        }
    }
    return SaveGreyPictureFile(picture, J, K, ZrWStringToUTF8(path.c_str()));
}

namespace {

// A layer in step of clones of the source's entities that the filter keeps,
// referring to the source's layer; updated. The caller releases it.
template <class Keep>
ZrLayerref* FilteredCopy(ZrLayerref* source, Keep keep) {
    ZrLayerref* copy = ZrLayerref::Create();
    copy->SetLayer(source->GetLayer());
    copy->SetNegtiveLayer(source->IsNegtiveLayer());
    for (ZrEntity* e : source->GetAllEntity())
        if (keep(e)) copy->AppendEntity(e->Clone());
    copy->Update();
    return copy;
}

// Releases the copies on every way out of AutoCreatePicture; Add returns its argument so that a
// copy is registered as it is made.
struct LayerCopies {
    std::vector<ZrLayerref*> layers;
    ~LayerCopies() {
        for (ZrLayerref* l : layers) l->Release();
    }
    ZrLayerref* Add(ZrLayerref* l) {
        layers.push_back(l);
        return l;
    }
};

}  // namespace

bool AutoCreatePicture(ZrStep* step, const std::wstring& path) {
    if (!step) return false;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    ZrLayerref* outline = analyze.pOutline;
    if (!analyze.pTopSignal || !analyze.pBotSignal || !analyze.pTopMask || !analyze.pBotMask ||
        !analyze.pMainDrill || !outline)
        return false;

    // The analysis works on copies, so that the step keeps its entities.
    const BoundBox outlineBox = outline->GetBoundBox();
    // Without a valid outline box there is nothing to clip against, and inOutline keeps every
    // entity.
    const bool clip = outlineBox.IsValid();
    auto inOutline = [&](ZrEntity* e) { return !clip || outlineBox.IsOverLap(e->GetBoundBox()); };
    auto maskKeeps = [&](ZrEntity* e) {
        if (!inOutline(e)) return false;
        const EntityType type = e->GetEntityType();
        if (type == ENTITY_SEG || type == ENTITY_ARC) {
            ZrSymbol* symbol = e->GetSymbol();
            // Judged by the symbol's width, not the line's length: 0.2 mm is dropped, 0.3 mm kept.
            // A line without a symbol is kept.
            return !(symbol && symbol->GetBoundBox().Width() - 0.254 < 1e-8);
        }
        const BoundBox box = e->GetBoundBox();
        // Both sides must reach 5 mm: a positive 6 x 5 feature is dropped, a 6 x 4 one kept, and
        // negative ones stay at any size.
        return !(e->IsPositive() && box.Width() >= 5 - 1e-8 && box.Height() >= 5 - 1e-8);
    };
    LayerCopies copies;
    ZrLayerref* top = copies.Add(FilteredCopy(analyze.pTopSignal, inOutline));
    ZrLayerref* bottom = copies.Add(FilteredCopy(analyze.pBotSignal, inOutline));
    ZrLayerref* topMask = copies.Add(FilteredCopy(analyze.pTopMask, maskKeeps));
    ZrLayerref* bottomMask = copies.Add(FilteredCopy(analyze.pBotMask, maskKeeps));
    // The pads are the flashes of the outline layer, chosen by type alone without clipping.
    ZrLayerref* pads =
        copies.Add(FilteredCopy(outline, [](ZrEntity* e) { return e->GetEntityType() == ENTITY_FLASH; }));

    NailbedAnalyze nailbed;
    nailbed.scale = 72.0 / 25.4;
    // Set directly, because SetTemplateLength would cut 2.82 mm at 72 dpi to c = 7 and give 28
    // instead of 32. A multiple of 16 also allows the widest reads.
    nailbed.templateHeight = 32;
    nailbed.templateWidth = 8;
    const BoundBox topBox = top->GetBoundBox();
    // Boards wider than high are mirrored top to bottom, all others, square ones included, left to
    // right.
    const int orientation = topBox.Width() > topBox.Height() ? 1 : 0;
    return nailbed.SetParam(top, bottom, analyze.pMainDrill, topMask, bottomMask, pads, outlineBox.Center(),
                            orientation, path);
}
