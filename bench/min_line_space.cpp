// Spacing over a dense grid of alternating-net tracks 0.15 apart with limit
// 0.254, so that findings are many.
#include <benchmark/benchmark.h>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/testsupport/TestBoard.h"

static void BM_MinLineSpace(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrSymbol* track = board.Circle(gtl, 0.2);
    const int rows = 50;
    for (int i = 0; i < n; ++i) {
        // Integer division fills columns of 50: i = 51 lands at x 2.5, y 0.35. Track ends of
        // neighbouring columns are 0.5 apart, 0.3 with the round symbol, which is above the limit,
        // so the close pairs lie within a column.
        const double x = (i / rows) * 2.5;
        const double y = (i % rows) * 0.35;
        board.AddLine(gtl, {x, y}, {x + 2, y}, track);
    }
    TestBoard::Refresh(gtl);
    for (auto _ : state) {
        // A new object per iteration keeps one run's findings out of the next count.
        MinLineSpace s;
        s.pStep = board.step();
        s.AnalyseMinLineSpace();
        state.counters["findings"] = static_cast<double>(s.vecResult.size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MinLineSpace)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
