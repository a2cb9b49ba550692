// Boxes of turned rectangle pads: the box is cached under the dirty mark, so
// repeated box requests (index builds, box queries) cost a load instead of
// building and freeing the symbol's shapes each time. The "Recomputed" run
// marks every pad dirty before asking, which is what an uncached box costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSymbolRect.h"

namespace {

struct Pads {
    ZrSymbolRect* symbol = ZrSymbolRect::Create();
    std::vector<ZrFlash*> pads;
    explicit Pads(int n) {
        symbol->SetWidth(0.5);
        symbol->SetHeight(0.25);
        for (int i = 0; i < n; ++i) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(AcGePoint2d(i % 500, i / 500));
            f->SetAngle(M_PI / 6);
            f->SetSymbol(symbol);
            pads.push_back(f);
        }
    }
    ~Pads() {
        for (ZrFlash* f : pads) f->Release();
        symbol->Release();
    }
};

void BM_RotatedPadBoxCached(benchmark::State& state) {
    Pads p(static_cast<int>(state.range(0)));
    for (ZrFlash* f : p.pads) f->GetBoundBox();
    for (auto _ : state) {
        double sum = 0;
        for (ZrFlash* f : p.pads) sum += f->GetBoundBox().maxx;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RotatedPadBoxCached)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_RotatedPadBoxRecomputed(benchmark::State& state) {
    Pads p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (ZrFlash* f : p.pads) {
            f->SetDirty(true);
            sum += f->GetBoundBox().maxx;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RotatedPadBoxRecomputed)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
