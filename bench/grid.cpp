// Hatch search over lattices of n x n tracks: growth in shapes.

#include <benchmark/benchmark.h>

#include "auditcore/copper/GridSearch.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

void BM_GridSearch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* l = board.AddLayer(L"gtl", LAYER_SIGNAL);
    for (int i = 0; i < n; ++i) {
        board.AddLine(l, {1.0 * i, 0}, {1.0 * i, n - 1.0}, 0.2);
        board.AddLine(l, {0, 1.0 * i}, {n - 1.0, 1.0 * i}, 0.2);
    }
    // A second lattice whose cells are covered, so the search goes on
    // through every candidate without finding a hatch.
    for (int i = 0; i < n; ++i) {
        board.AddLine(l, {1000.0 + i, 0}, {1000.0 + i, n - 1.0}, 0.3);
        board.AddLine(l, {1000, 1.0 * i}, {1000 + n - 1.0, 1.0 * i}, 0.3);
    }
    board.AddRectRegion(l, BoundBox(1000, 1000 + n - 1.0, 0, n - 1.0));
    TestBoard::Refresh(l);
    l->NetExtract(2.54e-4);
    for (auto _ : state) {
        GridSearch g;
        g.pStep = board.step();
        g.AnalyzeAllLayers();
        benchmark::DoNotOptimize(g.mapResult.size());
        benchmark::DoNotOptimize(g.Analyzelayer(l));
    }
    state.SetComplexityN(4 * n);
}
BENCHMARK(BM_GridSearch)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
