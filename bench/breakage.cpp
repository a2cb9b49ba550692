// Broken traces over many segments, two probes each.
#include <benchmark/benchmark.h>

#include "auditcore/copper/BreakageLine.h"
#include "auditcore/testsupport/TestBoard.h"

static void BM_Breakage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrSymbol* track = board.Circle(gtl, 0.2);
    const int chain = 1000;
    // Chains of segments joined end to start: every probe finds a neighbour
    // except at the chain ends.
    for (int i = 0; i < n; ++i) {
        const double x = (i % chain) * 1.0;
        const double y = (i / chain) * 1.0;
        board.AddLine(gtl, {x, y}, {x + 1, y}, track);
    }
    TestBoard::Refresh(gtl);
    for (auto _ : state) {
        BreakageLine b;
        b.pStep = board.step();
        b.StartAnalyze();
        benchmark::DoNotOptimize(b.results.size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Breakage)->Arg(62500)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
