// Layers whose features all cover the layer's whole box: N flashes of one
// 0.1 mm aperture at one point (a drill repeat without a step or a Gerber
// step-and-repeat without a distance gives the same), read from Gerber text,
// then the entity index (Update) and the layer nets (NetExtract). Sizes span
// 16x. Each feature is stored once in the index, so the build and its memory
// grow linearly; the nets join every flash into one.
//
// Counters: nets = layer nets found (1), peak_rss_mb = the process's peak
// resident memory so far.
#include <benchmark/benchmark.h>

#include <string>

#include "gerber_bench_util.h"

namespace {

std::string CoincidentFlashes(int n) {
    std::string text = "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
    text.reserve(text.size() + 10 * static_cast<std::size_t>(n) + 8);
    for (int i = 0; i < n; ++i) text += "X0Y0D03*\n";
    text += "M02*\n";
    return text;
}

void BM_CoincidentFlashes(benchmark::State& state) {
    const std::string text = CoincidentFlashes(static_cast<int>(state.range(0)));
    std::size_t nets = 0;
    for (auto _ : state) {
        ZrLayerref* layer = gerber_bench::Read(text);
        layer->Update();
        layer->NetExtract(2.54e-4);
        nets = layer->GetNets().size();
        state.PauseTiming();
        layer->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["nets"] = static_cast<double>(nets);
    state.counters["peak_rss_mb"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}

BENCHMARK(BM_CoincidentFlashes)
    ->ArgName("n")
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
