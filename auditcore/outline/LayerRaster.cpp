/*
 * Finds how far a scale must shrink to fit the raster budget, and turns a drawn layer into one
 * byte per pixel. Callers apply the factor first, because rendering refuses an oversized picture
 * instead of shrinking it.
 */
#include "auditcore/outline/LayerRaster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "boardkit/model/ZrBitmapApplication.h"
#include "platform/Bitmap.h"

double LayerRasterScaleFactor(double widthMm, double heightMm, double scale) {
    const double w = widthMm * scale;
    const double h = heightMm * scale;
    double factor = 1.0;
    const double longest = std::max(w, h);
    // A longest side of 32766 pixels gives 16383 / 32766 = 0.5, which leaves one pixel below the
    // limit for rounding.
    if (longest > kMaxLayerRasterSide) factor = std::min(factor, (kMaxLayerRasterSide - 1) / longest);
    // Rounding adds up to one pixel on each side; keep a margin for it.
    const double area = (w + 1) * (h + 1);
    if (area > static_cast<double>(kMaxLayerRasterPixels))
        factor = std::min(factor, std::sqrt(static_cast<double>(kMaxLayerRasterPixels) / area) * 0.999);
    return factor;
}

bool RenderLayerRaster(ZrLayerref* layer, const BoundBox& box, int width, int height,
                       std::vector<std::uint8_t>& raster) {
    raster.clear();
    if (!layer || width <= 0 || height <= 0 || width > kMaxLayerRasterSide || height > kMaxLayerRasterSide)
        return false;
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    if (pixels > kMaxLayerRasterPixels) return false;
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bitmap = ZrCreateBitmapMemory(&dc, width, height);
    if (!bitmap) return false;
    platform::Bitmap* old = dc.SelectBitmap(bitmap.get());
    const bool drawn = DrawLayerOnDc(&dc, layer, box, width, height, 0, 0x0000FF, true);
    // Deselected before any return, so that the context no longer holds the bitmap when it is
    // destroyed.
    dc.SelectBitmap(old);
    if (!drawn) return false;
    try {
        raster.resize(static_cast<std::size_t>(pixels));
    } catch (const std::bad_alloc&) {
        raster.clear();
        return false;
    }
    std::uint8_t* out = raster.data();
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = bitmap->ScanLine(row);
        // Four bytes per pixel, red third; a red of 254 already counts as bare.
        for (int c = 0; c < width; ++c, p += 4) *out++ = p[2] == 255 ? 0 : 255;
    }
    return true;
}
