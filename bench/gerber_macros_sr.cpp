// Gerber apertures and step and repeat at volume.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gerber_bench_util.h"

namespace {

// 5,000 apertures of one macro whose primitives overlap (a disc, a centre
// line across it, an outline and a thermal), each with its own sizes, so the
// primitives of every definition are united once; each aperture is flashed.
void BM_MacroApertures(benchmark::State& state) {
    std::string text =
        "%FSLAX26Y26*%%MOMM*%%AMPADX*1,1,$1,0,0*21,1,$2,$3,0,0,0*4,1,4,0,0,$1,0,$1,$1,0,$1,0,0,0*"
        "7,0,0,$1,$3,0.1,45*%\n";
    char line[96];
    const int count = 5000;
    for (int k = 0; k < count; ++k) {
        const double d = 1.0 + (k % 97) * 0.01;
        std::snprintf(line, sizeof line, "%%ADD%dPADX,%.3fX%.3fX%.3f*%%\n", 10 + k, d, d * 1.5, d * 0.5);
        text += line;
    }
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "D%d*X%dY%dD03*\n", 10 + k, (k % 100) * 3000000, (k / 100) * 3000000);
        text += line;
    }
    text += "M02*\n";
    std::size_t symbols = 0, entities = 0;
    for (auto _ : state) {
        ZrLayerref* layer = gerber_bench::Read(text);
        symbols = layer->GetAllSymbol().size();
        entities = layer->GetAllEntity().size();
        layer->Release();
    }
    state.counters["macro_apertures"] = static_cast<double>(symbols);
    state.counters["flashes"] = static_cast<double>(entities);
    state.counters["peak_rss_MiB"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_MacroApertures)->Unit(benchmark::kMillisecond);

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
