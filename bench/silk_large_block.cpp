// The large-block scan of a 1200 x 800 pixel silkscreen picture with a
// 24-pixel block (a 300 x 200 mm layer and a 6 mm block), worst case: a
// picture full of features with no solid square.

#include <benchmark/benchmark.h>

#include "auditcore/drillmask/SilkAnalyze.h"
#include "platform/Bitmap.h"

namespace {

void BM_SearchLargeBlock(benchmark::State& state) {
    auto bitmap = platform::Bitmap::Create(1200, 800);
    // Red everywhere except one pixel in every 23 x 23 cell: no 24 x 24
    // solid square exists.
    for (int r = 0; r < 800; ++r)
        for (int c = 0; c < 1200; ++c)
            if (r % 23 != 11 || c % 23 != 11) bitmap->ScanLine(r)[c * 4 + 2] = 255;
    bool found = true;
    for (auto _ : state) {
        found = SilkAnalyze::SearchLargeBlock(nullptr, bitmap.get(), 1200, 800, 24);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_SearchLargeBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
