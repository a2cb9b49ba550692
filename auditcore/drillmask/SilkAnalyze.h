#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZrGeoShape;
class ZrLayerref;
class ZrStep;
namespace platform {
class Bitmap;
class MemoryDC;
}  // namespace platform

// Legend statistics of a step: the share of characters that reach a minimum
// stroke width and height, the sizes that dominate when too many fall short,
// and whether the silkscreen holds a large solid area.
class SilkAnalyze {
public:
    static SilkAnalyze* Create() { return new SilkAnalyze(); }
    void Release() { delete this; }

    SilkAnalyze() = default;
    SilkAnalyze(const SilkAnalyze&) = default;
    SilkAnalyze& operator=(const SilkAnalyze&) = default;

    // Nothing without a step; else counts the characters of the top and the
    // bottom silkscreen, searches them for a large block and builds the texts.
    void StartAnalyze();
    void AnalyzeLayer(ZrLayerref* silk);
    // Whether the layer holds a solid square of the large-block size: the
    // layer is rendered at up to 32 pixels per mm (at most 2048 pixels on a
    // side); false for layers beyond 500 mm or without extent.
    bool AnalyzeLargeBlock1(ZrLayerref* silk);
    // Whether the picture holds an n x n square of pixels whose red
    // component is non-zero; false for n < 1 or a picture of no size.
    static bool SearchLargeBlock(platform::MemoryDC* dc, const platform::Bitmap* bitmap, int width, int height,
                                 int n);
    void AnalyzeResult();
    // Always false.
    bool AnalyzeLargeBlock(const std::vector<ZrGeoShape*>& shapes);

    ZrStep* pStep = nullptr;
    double dLargeBlockSize = 6.0;
    // 2 not examined, 1 a large block was found, 0 none.
    int nLargeBlock = 2;
    std::wstring strWidthRate;
    std::wstring strHeightRate;
    std::wstring strWidthList;
    std::wstring strHeightList;
    double widLimit = 0.12;
    double hetLimit = 0.8;
    int nWidthPass = 0;
    int nWidthFail = 0;
    int nHeightPass = 0;
    int nHeightFail = 0;
    std::map<int, int> mapWidth;
    std::map<int, int> mapHeight;
};
