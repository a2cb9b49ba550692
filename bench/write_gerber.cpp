// Writing generated layers of 250k, 500k and 1M features as RS-274X (draws,
// arcs, pads and small regions over 20 apertures): the time per feature
// should stay flat, and 1M features should take well under 3 s.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "bench/write_bench_util.h"
#include "boardkit/camio/ExportRs274x.h"

namespace {

void BM_WriteGerber(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ZrLayerref* layer = write_bench::GenerateImageLayer(count);
    const std::string path = "/tmp/pellora_write_gerber_" + std::to_string(::getpid()) + ".gbr";
    for (auto _ : state) {
        ExportRs274x writer;
        writer.SetParam(layer, ExportFormat(), path.c_str());
        const ExportStatus status = writer.ExportFile();
        if (!status.ok()) state.SkipWithError("the file could not be written");
        benchmark::DoNotOptimize(status.written);
    }
    std::remove(path.c_str());
    write_bench::Release(layer);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteGerber)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
