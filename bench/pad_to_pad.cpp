// Pad-to-pad gaps: rows of fine-pitch paste pads, each pair of neighbours
// within the limits. Four times the pads should cost about four times the
// time: every seed searches its own neighbourhood and finds its pair record
// through a table keyed by the net pair.
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

void BM_PadToPadRows(benchmark::State& state) {
    const int pads = static_cast<int>(state.range(0));
    const int perRow = 250;
    const int rows = (pads + perRow - 1) / perRow;
    const double pitch = 0.4;
    TestBoard board;
    board.SetProfile(BoundBox(0, perRow * pitch + 2, 0, rows * 1.0 + 2));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrSymbol* paste = board.Rect(gtp, 0.25, 0.6);
    ZrSymbol* copper = board.Rect(gtl, 0.25, 0.6);
    int made = 0;
    for (int r = 0; r < rows && made < pads; ++r)
        for (int c = 0; c < perRow && made < pads; ++c, ++made) {
            const AcGePoint2d at(1.0 + c * pitch, 1.0 + r * 1.0);
            board.AddPad(gtp, at, paste);
            board.AddPad(gtl, at, copper);
        }
    for (auto _ : state) {
        PadToPadDistance analyser;
        analyser.pStep = board.step();
        analyser.dDiffNetLimit = analyser.dSameNetLimit = analyser.dSameCompLimit = analyser.dDiffCompLimit = 0.2;
        analyser.StartAnalyze();
        benchmark::DoNotOptimize(analyser.vecResult.size());
    }
    state.SetItemsProcessed(state.iterations() * pads);
}

}  // namespace

BENCHMARK(BM_PadToPadRows)->Arg(12500)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
