/*
 * Rates the legend characters of both silk layers and looks for a large solid block of silk.
 * AnalyzeLayer passes each layer to CountSilkCharacters, which adds to shared counters and
 * histograms, and draws it into a bitmap where SearchLargeBlock looks for a full square.
 * AnalyzeResult runs last and turns the summed counts into rate texts and, where fewer than half
 * pass, lists of common sizes. Nothing here resets the counters or texts, so a second run on the
 * same object adds to the first.
 */
#include "auditcore/drillmask/SilkAnalyze.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "auditcore/drillmask/GcSilkScreenCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrLayerref.h"
#include "platform/Bitmap.h"

namespace {

constexpr double kMaxLayerSide = 500.0;
constexpr int kMaxPixels = 2048;
constexpr double kPixelsPerMm = 32.0;

int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

std::wstring RateText(int pass, int fail) {
    const int count = pass + fail;
    // No character counted: the rate is shown as 0 %.
    const int percent = count > 0 ? RoundHalfAway(static_cast<double>(pass) / count * 100) : 0;
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%d%%", percent);
    return buffer;
}

std::wstring SizeList(const std::map<int, int>& histogram, int count, const wchar_t* format) {
    std::wstring out;
    if (count <= 0) return out;
    for (const auto& entry : histogram) {
        const double share = static_cast<double>(entry.second) / count;
        // The share must exceed 20 %: with a count of 40, a size met 8 times is left out, while
        // key 12 met 10 times is printed as 0.12 mm with 25 %. The printed share is cut, not
        // rounded, so 2 of 3 shows 66, where RateText would show 67.
        if (!(share > 0.2)) continue;
        wchar_t buffer[64];
        std::swprintf(buffer, 64, format, entry.first * 0.01, static_cast<int>(share * 100));
        out += buffer;
    }
    return out;
}

}  // namespace

void SilkAnalyze::StartAnalyze() {
    if (!pStep) return;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (layers.pTopSilk) AnalyzeLayer(layers.pTopSilk);
    if (layers.pBotSilk) AnalyzeLayer(layers.pBotSilk);
    AnalyzeResult();
}

void SilkAnalyze::AnalyzeLayer(ZrLayerref* silk) {
    if (!silk) return;
    silk->NetExtract(kNetGap);
    silk->ClearGeoSelected();
    // Once one layer has a block the flag stays 1, and later layers are not drawn at all.
    if (nLargeBlock != 1) nLargeBlock = AnalyzeLargeBlock1(silk) ? 1 : 0;
    CountSilkCharacters(silk, widLimit, hetLimit, true,
                        {nWidthPass, nWidthFail, nHeightPass, nHeightFail, mapWidth, mapHeight});
}

bool SilkAnalyze::AnalyzeLargeBlock1(ZrLayerref* silk) {
    if (!silk) return false;
    const BoundBox b = silk->GetBoundBox();
    if (!b.IsValid() || b.Width() > kMaxLayerSide || b.Height() > kMaxLayerSide) return false;
    if (!(b.Width() > 0) || !(b.Height() > 0)) return false;
    int w = static_cast<int>(b.Width() * kPixelsPerMm);
    int h = static_cast<int>(b.Height() * kPixelsPerMm);
    // Both sides are halved together to keep the scales nearly equal: 100 by 80 mm starts at 3200
    // by 2560 pixels and ends at 1600 by 1280.
    while (std::max(w, h) > kMaxPixels) {
        w /= 2;
        h /= 2;
    }
    if (w <= 0 || h <= 0) return false;
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bitmap = ZrCreateBitmapMemory(&dc, w, h);
    if (!bitmap) return false;
    platform::Bitmap* old = dc.SelectBitmap(bitmap.get());
    const bool drawn = AppendLayerToBitmap(&dc, silk, 0x0000FF, 0, b, w, h, platform::RasterOp::kOr);
    // The block side in pixels follows the reduced scale: 1600 pixels over 100 mm make 16 per mm,
    // so a 5 mm block size gives n = 80.
    const int n = static_cast<int>(w / b.Width() * dLargeBlockSize + 0.5);
    const bool found = drawn && SearchLargeBlock(&dc, bitmap.get(), w, h, n);
    // The old bitmap goes back in before the new one is destroyed, as a bitmap must not be deleted
    // while it is selected in a DC.
    dc.SelectBitmap(old);
    return found;
}

bool SilkAnalyze::SearchLargeBlock(platform::MemoryDC*, const platform::Bitmap* bitmap, int width, int height,
                                   int n) {
    if (!bitmap || n < 1 || width <= 0 || height <= 0 || width > bitmap->Width() || height > bitmap->Height() ||
        n > width || n > height)
        return false;
    // Summed-area table of the red pixels, one row and column of zeros in
    // front: a square is solid when its sum equals n * n.
    const std::int64_t stride = static_cast<std::int64_t>(width) + 1;
    std::vector<std::int32_t> sum(static_cast<std::size_t>(stride * (height + 1)), 0);
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* p = bitmap->ScanLine(r);
        std::int32_t rowSum = 0;
        for (int c = 0; c < width; ++c, p += 4) {
            // Pixels take four bytes with red as the third, the channel that the drawing colour
            // 0x0000FF fills.
            rowSum += p[2] != 0 ? 1 : 0;
            sum[(r + 1) * stride + c + 1] = sum[r * stride + c + 1] + rowSum;
        }
    }
    const std::int32_t full = n * n;
    // Every start column 0 .. width - n and every start row 0 .. height - n.
    for (int i = 0; i + n <= width; ++i)
        for (int j = 0; j + n <= height; ++j) {
            // The sum up to the square's far corner, minus the strip before its rows and the strip
            // before its columns, plus the corner block that both strips removed.
            const std::int32_t s = sum[(j + n) * stride + i + n] - sum[j * stride + i + n] -
                                   sum[(j + n) * stride + i] + sum[j * stride + i];
            if (s == full) return true;
        }
    return false;
}

void SilkAnalyze::AnalyzeResult() {
    const int widthCount = nWidthPass + nWidthFail;
    const int heightCount = nHeightPass + nHeightFail;
    strWidthRate += RateText(nWidthPass, nWidthFail);
    strHeightRate += RateText(nHeightPass, nHeightFail);
    if (widthCount > 0 && static_cast<double>(nWidthPass) / widthCount < 0.5)
        strWidthList += SizeList(mapWidth, widthCount, L"字符宽%.2fmm有%d%% ");
    if (heightCount > 0 && static_cast<double>(nHeightPass) / heightCount < 0.5)
        strHeightList += SizeList(mapHeight, heightCount, L"字符高%.2fmm有%d%% ");
}

bool SilkAnalyze::AnalyzeLargeBlock(const std::vector<ZrGeoShape*>&) { return false; }
