// Writing generated layers of 250k, 500k and 1M features as RS-274X (draws,
// arcs, pads and small regions over 20 apertures): the time per feature
// should stay flat, and 1M features should take well under 3 s.
#include <benchmark/benchmark.h>

#include "bench/write_bench_util.h"
#include "boardkit/camio/ExportRs274x.h"

namespace {

void BM_WriteGerber(benchmark::State& state) {
    write_bench::TimeWriter<ExportRs274x>(state, write_bench::GenerateImageLayer, ".gbr");
}
BENCHMARK(BM_WriteGerber)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
