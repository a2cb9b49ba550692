// Reading a generated RS-274X file (20 apertures, one draw in ten an arc) at
// 1x, 2x and 4x size: the time per draw should stay flat.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gerber_bench_util.h"

namespace {

// Builds the file as one continuous path: x and y hold the reader's current point, so every draw
// starts where the last one ended and the same count gives the same text.
std::string Generate(int draws) {
    std::string text = "%FSLAX26Y26*%%MOMM*%G75*\n";
    char line[128];
    for (int d = 0; d < 20; ++d) {
        std::snprintf(line, sizeof line, "%%ADD%dC,0.%03d*%%\n", 10 + d, 100 + d * 10);
        text += line;
    }
    long x = 0, y = 0;
    // Each run of 50 draws selects the next of D10 to D29, coming round again after 1,000 draws.
    // The long factors matter: k * 104729 passes 32 bits well before 400,000 draws.
    for (int k = 0; k < draws; ++k) {
        if (k % 50 == 0) {
            std::snprintf(line, sizeof line, "D%d*\n", 10 + (k / 50) % 20);
            text += line;
        }
        const long nx = (k * 7919L) % 200000000L, ny = (k * 104729L) % 150000000L;
        if (k % 10 == 0) {
            std::snprintf(line, sizeof line, "G03X%ldY%ldI%ldJ0D01*G01*\n", x + 2000000, y, 1000000L);
            x += 2000000;
        } else {
            std::snprintf(line, sizeof line, "X%ldY%ldD01*\n", nx, ny);
            x = nx;
            y = ny;
        }
        text += line;
    }
    text += "M02*\n";
    return text;
}

// The text is generated before the timed loop, and items count draws, so items per second compare
// across the sizes.
void BM_ReadGenerated(benchmark::State& state) {
    const int draws = static_cast<int>(state.range(0));
    const std::string text = Generate(draws);
    for (auto _ : state) {
        ZrLayerref* layer = gerber_bench::Read(text);
        benchmark::DoNotOptimize(layer);
        layer->Release();
    }
    state.SetItemsProcessed(state.iterations() * draws);
    state.counters["peak_rss_MiB"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_ReadGenerated)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
