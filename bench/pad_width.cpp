// Minimum pad width on the mask route: a grid of pads with their mask
// openings and a main drill, each pad costing up to four point searches.
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

void BM_PadWidthMaskRoute(benchmark::State& state) {
    const int pads = static_cast<int>(state.range(0));
    // Smallest square grid that holds all the pads: 25000 gives 159, since 158 x 158 is only
    // 24964. The loops stop on the pad count, so the last rows may be partly filled or empty.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pads))));
    TestBoard board;
    board.SetProfile(BoundBox(0, side + 2.0, 0, side + 2.0));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrSymbol* copper = board.Rect(gtl, 0.2, 0.25);
    ZrSymbol* round = board.Circle(gtl, 0.2);
    ZrSymbol* opening = board.Rect(gts, 0.3, 0.35);
    int made = 0;
    for (int r = 0; r < side && made < pads; ++r)
        for (int c = 0; c < side && made < pads; ++c, ++made) {
            const AcGePoint2d at(1.0 + c, 1.0 + r);
            board.AddPad(gtl, at, (made % 2) ? copper : round);
            board.AddPad(gts, at, opening);
            // Every sixteenth pad gets a hole 0.4 to its right, 1563 holes for 25000 pads.
            // Multiples of 16 are even, so these are always the round pads.
            if (made % 16 == 0) board.AddHole(drl, AcGePoint2d(at.x + 0.4, at.y), 0.2, 2);
        }
    PadWidthAnalyze* analyser = PadWidthAnalyze::Create();
    analyser->pStep = board.step();
    for (auto _ : state) {
        // One analyser serves every pass, so its results are cleared before each run.
        analyser->ClearResult();
        analyser->StartAnalyze();
        benchmark::DoNotOptimize(analyser->vecAllPad.size());
    }
    analyser->Release();
    // Counting pads as items gives a rate that can be compared between sizes; it should stay about
    // level if the cost grows linearly.
    state.SetItemsProcessed(state.iterations() * pads);
}

}  // namespace

BENCHMARK(BM_PadWidthMaskRoute)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
