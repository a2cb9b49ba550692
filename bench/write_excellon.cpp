// Writing generated drill layers of 250k, 500k and 1M features as Excellon
// (hits over 20 tools, one feature in twenty a slot and one in fifty the
// piece of a keyed rout path): the time per feature should stay flat, and 1M
// features should take well under 3 s.
#include <benchmark/benchmark.h>

#include "bench/write_bench_util.h"
#include "boardkit/camio/ExportExcellon.h"

namespace {

void BM_WriteExcellon(benchmark::State& state) {
    write_bench::TimeWriter<ExportExcellon>(state, write_bench::GenerateDrillLayer, ".drl");
}
BENCHMARK(BM_WriteExcellon)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
