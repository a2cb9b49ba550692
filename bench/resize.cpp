// ResizeGlobal on every pad of a layer of 200k round pads drawn with 5k
// distinct apertures: each pad looks up the grown aperture among the
// layer's symbols (reused when an equal one is held, else made and added),
// so the lookup must not walk the symbol list per pad. Also at 1k and 20k
// apertures, to show that the cost does not follow the aperture count.
#include <benchmark/benchmark.h>

#include <vector>

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

void BM_ResizePads(benchmark::State& state) {
    const long pads = state.range(0), apertures = state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        ZrLayerref* layer = ZrLayerref::Create();
        std::vector<ZrSymbolCircle*> symbols;
        for (long k = 0; k < apertures; ++k) {
            ZrSymbolCircle* c = ZrSymbolCircle::Create();
            c->SetRadius(0.05 + 0.001 * k);
            c->SetSymbolIndex(10 + static_cast<int>(k));
            layer->AppendSymbol(c);
            symbols.push_back(c);
        }
        std::vector<ZrFlash*> all;
        for (long i = 0; i < pads; ++i) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(AcGePoint2d(i % 1000 * 0.5, i / 1000 * 0.5));
            f->SetSymbol(symbols[i % apertures]);
            layer->AppendEntity(f);
            all.push_back(f);
        }
        state.ResumeTiming();
        // 2 mm wider: half the grown apertures equal held ones.
        for (ZrFlash* f : all) f->ResizeGlobal(0.002 * (apertures / 2), 2);
        state.PauseTiming();
        layer->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pads);
}
BENCHMARK(BM_ResizePads)
    ->Args({200000, 1000})
    ->Args({200000, 5000})
    ->Args({200000, 20000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
