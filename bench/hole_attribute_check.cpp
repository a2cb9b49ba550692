// Hole attribute classification of 20k holes against 300k signal shapes:
// holes on a 1 mm grid, each with a pad, and short traces between them.
// Timed: the classifier's run (layer nets, board nets and the hole lookup).
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/drillmask/HoleAttributeClassifier.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

namespace {

// The gtl layer ends up with exactly the given number of shapes, one pad per hole and traces for
// the rest. For 20,000 holes the side is 142, since 141 x 141 is only 19,881.
void Build(TestBoard& board, int holes, int shapes) {
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    board.SetProfile(BoundBox(-1, side + 1, -1, side + 1));
    ZrSymbol* hole = board.Circle(drl, 0.3);
    ZrSymbol* pad = board.Circle(gtl, 0.6);
    ZrSymbol* open = board.Circle(gts, 0.7);
    int n = 0;
    for (int i = 0; i < side && n < holes; ++i)
        for (int j = 0; j < side && n < holes; ++j, ++n) {
            board.AddPad(drl, AcGePoint2d(i, j), hole);
            board.AddPad(gtl, AcGePoint2d(i, j), pad);
            // Only odd-numbered holes get a mask opening, so the classifier meets both open and
            // covered pads.
            if (n % 2) board.AddPad(gts, AcGePoint2d(i, j), open);
        }
    ZrSymbol* w = board.Circle(gtl, 0.05);
    // Counting starts at holes because the pads already make up that many shapes. With side 142, k
    // = 20000 gives x = 120.4 and y = 140.1; k wraps round the grid about 14 times, and k % 7
    // shifts the height from one lap to the next.
    for (int k = holes; k < shapes; ++k) {
        const double x = (k % side) + 0.4, y = (k / side % side) + 0.1 * (k % 7);
        ZrSeg* s = board.AddLine(gtl, AcGePoint2d(x, y), AcGePoint2d(x + 0.05, y), w);
        s->SetWireSeg(true);
    }
    board.Finish();
}

void BM_HoleAttributeClassify(benchmark::State& state) {
    TestBoard board;
    Build(board, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A new classifier each time keeps one iteration's results out of the next; the board is
        // built once, outside the timing.
        HoleAttributeClassifier classifier;
        classifier.step = board.step();
        classifier.Classify();
        benchmark::DoNotOptimize(classifier.coveredHoles.size());
    }
}
// Both sizes give about 14 traces per grid cell, so the tenfold step changes the board's size and
// not its density.
BENCHMARK(BM_HoleAttributeClassify)->Args({2000, 30000})->Args({20000, 300000})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
