// Gerber apertures and step and repeat at volume.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gerber_bench_util.h"

namespace {

// A 10x10 step-and-repeat block over 500 flashes: 50,000 flashes in all.
void BM_StepAndRepeatFlashes(benchmark::State& state) {
    std::string text = "%FSLAX26Y26*%%MOMM*%%ADD10C,0.5*%%ADD11R,0.6X0.4*%%SRX10Y10I50.0J50.0*%\n";
    char line[64];
    for (int k = 0; k < 500; ++k) {
        std::snprintf(line, sizeof line, "D%d*X%dY%dD03*\n", 10 + k % 2, (k % 25) * 1000000, (k / 25) * 1000000);
        text += line;
    }
    text += "%SR*%M02*\n";
    std::size_t entities = 0;
    for (auto _ : state) {
        ZrLayerref* layer = gerber_bench::Read(text);
        entities = layer->GetAllEntity().size();
        layer->Release();
    }
    state.counters["flashes"] = static_cast<double>(entities);
    state.counters["peak_rss_MiB"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_StepAndRepeatFlashes)->Unit(benchmark::kMillisecond);

}  // namespace
