// Layer pictures: the OR picture of layers of 100k features each (by halves
// 0.2 mm tracks and 0.6 x 0.3 mm pads on a 400 mm panel) at 4000 x 3000
// pixels, with one and two layers, and at 2000 x 1500 with one layer.
//
// Each layer is one off-screen render plus one blit into the picture, so the
// time should grow about linearly with the layers and with the pixels.
//
// BM_SavePng writes such a picture as a PNG file: a sparse layer (1000
// features) and a dense one (100k features), the report pictures' kind of
// content, at 1000 x 750 and 2000 x 1500 pixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"

namespace {

constexpr double kBoard = 400.0;  // mm
constexpr int kFeatures = 100000;

struct Layer {
    ZrLayer* layer = ZrLayer::Create();
    ZrLayerref* l = ZrLayerref::Create();

    Layer(unsigned seed, std::uint32_t colour, int features = kFeatures) {
        layer->SetColor(colour);
        l->SetLayer(layer);
        ZrSymbolCircle* round = ZrSymbolCircle::Create();
        round->SetRadius(0.1);
        ZrSymbolRect* rect = ZrSymbolRect::Create();
        rect->SetWidth(0.6);
        rect->SetHeight(0.3);
        l->AppendMirrorSymbol(round);
        l->AppendMirrorSymbol(rect);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, kBoard), len(-3, 3);
        for (int i = 0; i < features; ++i) {
            const AcGePoint2d a(pos(rng), pos(rng));
            if (i % 2 == 0) {
                ZrSeg* s = ZrSeg::Create();
                s->SetStartPoint(a);
                s->SetEndPoint(AcGePoint2d(a.x + len(rng), a.y + len(rng)));
                s->SetSymbol(round);
                l->AppendEntity(s);
            } else {
                ZrFlash* f = ZrFlash::Create();
                f->SetPosition(a);
                f->SetSymbol(rect);
                l->AppendEntity(f);
            }
        }
        l->Update();
    }
    ~Layer() {
        l->Release();
        layer->Release();
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
};

void BM_OrPicture(benchmark::State& state) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const int layers = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = width * 3 / 4;
    std::vector<std::unique_ptr<Layer>> owned;
    std::vector<ZrLayerref*> list;
    for (int i = 0; i < layers; ++i) {
        owned.push_back(std::make_unique<Layer>(7 + i, i == 0 ? 0x0000FF : 0x00FF00));
        list.push_back(owned.back()->l);
    }
    ZrBitmapApplication app;
    for (auto _ : state) {
        std::unique_ptr<platform::Bitmap> picture = app.CreateLayerBitmap(list, 0xFFFFFF, width, height);
        if (!picture) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(picture.get());
    }
    state.counters["pixels"] = static_cast<double>(width) * height;
    state.SetItemsProcessed(state.iterations() * layers * kFeatures);
}
BENCHMARK(BM_OrPicture)
    ->ArgNames({"layers", "width"})
    ->Args({1, 4000})
    ->Args({2, 4000})
    ->Args({1, 2000})
    ->Unit(benchmark::kMillisecond);

void BM_SavePng(benchmark::State& state) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const int features = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = width * 3 / 4;
    Layer layer(7, 0x0000FF, features);
    ZrBitmapApplication app;
    std::unique_ptr<platform::Bitmap> picture = app.CreateLayerBitmap({layer.l}, 0, width, height);
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pellora_bench_png_" + std::to_string(::getpid()) + ".png")).string();
    for (auto _ : state) {
        if (!app.SaveBitmapFile(*picture, path)) {
            state.SkipWithError("the picture could not be written");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SavePng)
    ->ArgNames({"features", "width"})
    ->Args({1000, 1000})
    ->Args({1000, 2000})
    ->Args({100000, 1000})
    ->Args({100000, 2000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
