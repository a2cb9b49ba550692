// Hole analysis of a synthetic four-layer board: vias on a 0.5 mm grid, one
// in twenty a component hole, and trace segments on both outer layers.
// Range arguments: the number of holes (traces scale with them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

namespace {

// Fills the board so that its features grow in proportion to the holes, while the two inner layers
// stay empty and only bring the layer count to four.
void Build(TestBoard& board, int holes) {
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
    ZrLayerref* in2 = board.AddLayer(L"in2", LAYER_SIGNAL);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    (void)in1;
    (void)in2;
    ZrLayerref* drl = board.AddDrill(L"drl");
    // The side of the smallest square grid that holds all holes: 10000 gives 100, 20000 gives 142,
    // where the loops below stop early in the 141st column.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    // Leaves a margin around the grid: with side 100 the holes span 0 to 49.5 and the profile runs
    // from -1 to 51.
    board.SetProfile(BoundBox(-1, side * 0.5 + 1, -1, side * 0.5 + 1));
    ZrSymbol* via = board.Circle(drl, 0.2);
    ZrSymbol* comp = board.Circle(drl, 0.8);
    int n = 0;
    for (int i = 0; i < side && n < holes; ++i)
        for (int j = 0; j < side && n < holes; ++j, ++n) board.AddPad(drl, AcGePoint2d(i * 0.5, j * 0.5), n % 20 == 0 ? comp : via);
    // Five short traces per hole and layer, between the holes.
    for (ZrLayerref* layer : {gtl, gbl}) {
        ZrSymbol* w = board.Circle(layer, 0.08);
        // x lies halfway between two hole columns, and the row wraps at side, so the traces pass
        // over the grid several times. With side 100, k = 203 gives x = 1.75 and y = 1.3.
        for (int k = 0; k < 5 * holes; ++k) {
            const double x = (k % side) * 0.5 + 0.25, y = (k / side % side) * 0.5 + 0.1 * (k % 5);
            ZrSeg* s = board.AddLine(layer, AcGePoint2d(x, y), AcGePoint2d(x, y + 0.05), w);
            s->SetWireSeg(true);
        }
    }
    board.Finish();
}

// Board and analyser are made anew with the timer paused, so only StartAnalyze on a fresh analyser
// is measured.
void BM_StartAnalyze(benchmark::State& state) {
    std::unique_ptr<TestBoard> board;
    std::unique_ptr<DrillAnalyze> a;
    for (auto _ : state) {
        state.PauseTiming();
        // The analyser goes first because its step points into the old board, which the next
        // assignment destroys. The declaration order above gives the same sequence when the
        // function ends.
        a.reset();
        board = std::make_unique<TestBoard>();
        Build(*board, static_cast<int>(state.range(0)));
        a = std::make_unique<DrillAnalyze>();
        a->step = board->step();
        state.ResumeTiming();
        a->StartAnalyze();
        benchmark::DoNotOptimize(a->drlCount);
    }
    state.counters["holes"] = static_cast<double>(a->drlCount);
}

// ReAnalyzeGeneral also gets a fresh analyser here, with no StartAnalyze before it.
void BM_ReAnalyzeGeneral(benchmark::State& state) {
    std::unique_ptr<TestBoard> board;
    std::unique_ptr<DrillAnalyze> a;
    for (auto _ : state) {
        state.PauseTiming();
        a.reset();
        board = std::make_unique<TestBoard>();
        Build(*board, static_cast<int>(state.range(0)));
        a = std::make_unique<DrillAnalyze>();
        a->step = board->step();
        state.ResumeTiming();
        a->ReAnalyzeGeneral();
        benchmark::DoNotOptimize(a->drlCount);
    }
    state.counters["holes"] = static_cast<double>(a->drlCount);
}

}  // namespace

// Range takes both ends and the powers of the multiplier between them, so the sizes are 10000,
// 16384, 32768, 65536, 131072 and 160000, not plain doublings of 10000.
BENCHMARK(BM_StartAnalyze)->RangeMultiplier(2)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReAnalyzeGeneral)->RangeMultiplier(2)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Iterations(1);
