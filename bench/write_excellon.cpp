// Writing generated drill layers of 250k, 500k and 1M features as Excellon
// (hits over 20 tools, one feature in twenty a slot and one in fifty the
// piece of a keyed rout path): the time per feature should stay flat, and 1M
// features should take well under 3 s.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "bench/write_bench_util.h"
#include "boardkit/camio/ExportExcellon.h"

namespace {

void BM_WriteExcellon(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ZrLayerref* layer = write_bench::GenerateDrillLayer(count);
    const std::string path = "/tmp/pellora_write_excellon_" + std::to_string(::getpid()) + ".drl";
    for (auto _ : state) {
        ExportExcellon writer;
        writer.SetParam(layer, ExportFormat(), path.c_str());
        const ExportStatus status = writer.ExportFile();
        if (!status.ok()) state.SkipWithError("the file could not be written");
        benchmark::DoNotOptimize(status.written);
    }
    std::remove(path.c_str());
    write_bench::Release(layer);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteExcellon)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
