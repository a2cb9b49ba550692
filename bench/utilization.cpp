// Panel utilisation layouts. The mixed strip search runs for containers of at
// most 100 item areas and branches twice per strip; the counter "regions" is
// the number of distinct regions it examined.
#include <benchmark/benchmark.h>

#include <string>

#include "auditcore/outline/Utilization.h"

namespace {

void Layout(benchmark::State& state, double L, double W, double a, double b, double e, double g) {
    Utilization u;
    std::int64_t regions = 0;
    int count = 0;
    for (auto _ : state) {
        PanelLayout l;
        l.length = L;
        l.width = W;
        l.itemLength = a;
        l.itemWidth = b;
        l.edge = e;
        l.gap = g;
        benchmark::DoNotOptimize(u.LayoutUtilization(l));
        regions = l.searchNodes;
        count = l.bestCount;
    }
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["boards"] = count;
}

// The worst allowed ratio: 100 board areas, square boards, no gap or edge.
void BM_Square50On500(benchmark::State& state) {
    Layout(state, 500, 500, 50, 50, 0, 0);
}
// 100 areas of thin boards: 100 strips deep.
void BM_Thin500x5On500(benchmark::State& state) {
    Layout(state, 500, 500, 500, 5, 0, 0);
}
// Near the limit with a gap that leaves waste in both directions.
void BM_Board67x53On622x520(benchmark::State& state) {
    Layout(state, 622, 520, 67, 53, 5, 2.5);
}

// A full run: one board on the usual sheet and panel sizes.
void BM_StartUtilization(benchmark::State& state) {
    const double sheets[][2] = {{1245, 1041}, {1245, 1092}, {1041, 1092}};
    const double panels[][2] = {{622, 520}, {415, 520}, {622, 347}, {546, 520}, {415, 347}, {311, 520}};
    Utilization u;
    u.boardLength = 48;
    u.boardWidth = 52;
    u.edgeSize = 10;
    u.boardGap = 2;
    u.minLength = u.minWidth = 100;
    u.maxLength = u.maxWidth = 700;
    for (const auto& s : sheets)
        for (const auto& p : panels) {
            PanelCandidate c;
            c.sheetName = std::to_string(static_cast<int>(s[0])) + "x" + std::to_string(static_cast<int>(s[1]));
            c.sheetBox = BoundBox(0, s[0], 0, s[1]);
            c.panelName = std::to_string(static_cast<int>(p[0])) + "x" + std::to_string(static_cast<int>(p[1]));
            c.panelBox = BoundBox(0, p[0], 0, p[1]);
            u.panelCandidates.push_back(c);
        }
    for (auto _ : state) {
        u.StartUtilization();
        benchmark::DoNotOptimize(u.utilizationResults.data());
        benchmark::ClobberMemory();
    }
    state.counters["best_percent"] = benchmark::Counter(u.bestUtilization * 100);
}

}  // namespace

BENCHMARK(BM_Square50On500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thin500x5On500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Board67x53On622x520)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUtilization)->Unit(benchmark::kMillisecond);
