/*
 * Two layers are rendered at the same pixel size over the reference's box and compared pixel by
 * pixel, stopping as soon as one outcome passes half. The flags describe only the latest SetParam
 * call, so Failed and Tied must be read before the next one.
 */
#include "auditcore/outline/CheckNegLayer.h"

#include "auditcore/outline/LayerRaster.h"
#include "boardkit/model/ZrLayerref.h"

bool CheckNegLayer::GetlpBits(ZrLayerref* layer, int width, int height, const BoundBox& box,
                              std::vector<std::uint8_t>& raster) {
    return RenderLayerRaster(layer, box, width, height, raster);
}

bool CheckNegLayer::SetParam(ZrLayerref* layer, ZrLayerref* reference) {
    m_bFailed = false;
    m_bTied = false;
    if (!reference) {
        m_bFailed = true;
        return false;
    }
    const BoundBox b = reference->GetBoundBox();
    if (b.minx > b.maxx || b.miny > b.maxy) return true;
    if (!layer) {
        m_bFailed = true;
        return false;
    }
    const double s = scale * LayerRasterScaleFactor(b.Width(), b.Height(), scale);
    const std::int64_t w = RoundHalfAway(b.Width() * s);
    const std::int64_t h = RoundHalfAway(b.Height() * s);
    // A box thinner than half a pixel gives an empty raster: no majority.
    if (w <= 0 || h <= 0) return false;
    const std::int64_t pixels = w * h;
    // With 4 pixels half is 2.0, so 3 must agree; with 5 it is 2.5 and 3 suffice. A 2 to 2 split
    // runs to the end with neither side ahead and sets m_bTied.
    const double half = static_cast<double>(pixels) * 0.5;
    const int wi = static_cast<int>(w);
    const int hi = static_cast<int>(h);
    bool result = false;
    if (!GetlpBits(layer, wi, hi, b, lpBits1) || !GetlpBits(reference, wi, hi, b, lpBits2)) {
        m_bFailed = true;
    } else {
        std::int64_t same = 0;
        std::int64_t differ = 0;
        for (std::int64_t i = 0; i < pixels; ++i) {
            if (lpBits1[i] == lpBits2[i]) {
                if (++same > half) {
                    result = true;
                    break;
                }
            } else if (++differ > half) {
                break;
            }
        }
        m_bTied = !result && same == differ;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::uint8_t>().swap(lpBits1);
    std::vector<std::uint8_t>().swap(lpBits2);
    return result;
}
