// Rout tool paths of a 6 x 8 panel of 48 boards, each with four tabs and ten
// slots, drawn with a 2.0 mm tool; bits 1.6 / 1.0 / 0.8. The rout analysis
// runs untimed before every CreateToolPath (the builder changes its data).
#include <benchmark/benchmark.h>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_panel_util.h"

namespace {

void BM_CreateToolPathPanel(benchmark::State& state) {
    RoutPanel panel(6, 8, 10, 2.0);
    size_t paths = 0;
    double travel = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RoutingAnalyze ra;
        ra.routLayer = panel.rout;
        ra.silent = true;
        ra.StartAnalyze();
        state.ResumeTiming();
        RoutingToolPath tp;
        tp.routLayerref = ra.dataLayer;
        tp.firstToolDiameter = 1.6;
        tp.secondToolDiameter = 1.0;
        tp.thirdToolDiameter = 0.8;
        tp.CreateToolPath();
        paths = tp.toolPaths.size();
        travel = tp.GetRoutTravel();
        benchmark::DoNotOptimize(travel);
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["travel_mm"] = travel;
}
BENCHMARK(BM_CreateToolPathPanel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
