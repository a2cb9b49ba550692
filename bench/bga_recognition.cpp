// BGA recognition in side mode: 20 arrays of 30 x 30 balls at 0.8 mm pitch
// on each side (36,000 candidate pads), a third of them rotated by 30 and
// 45 degrees. One iteration: the layers' nets are cached after the first run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/outline/BGARecognition.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

// Lays out 20 arrays of balls x balls pads on the copper layer, each pad with a mask opening at
// the same centre. The benchmark calls it once per board side, then times a recognition pass over
// both sides together.
void AddArrays(TestBoard& board, ZrLayerref* copper, ZrLayerref* mask, int balls) {
    ZrSymbol* pad = board.Circle(copper, 0.35);
    ZrSymbol* opening = board.Circle(mask, 0.4);
    const double pitch = 0.8;
    for (int i = 0; i < 20; ++i) {
        // Five arrays to a row, 40 apart: i = 7 starts at (100, 60) and is turned by 30 degrees.
        const double ox = 20.0 + (i % 5) * 40.0;
        const double oy = 20.0 + (i / 5) * 40.0;
        // Of the 20 arrays, 7 stay upright, 7 turn by 30 degrees and 6 by 45.
        const double deg = (i % 3 == 1) ? 30.0 : (i % 3 == 2 ? 45.0 : 0.0);
        const double a = deg * 3.14159265358979323846 / 180.0;
        for (int c = 0; c < balls; ++c)
            for (int r = 0; r < balls; ++r) {
                const double x = c * pitch;
                const double y = r * pitch;
                // The turn is about the array's first ball (c = r = 0), which stays at (ox, oy).
                const AcGePoint2d p(ox + x * std::cos(a) - y * std::sin(a), oy + x * std::sin(a) + y * std::cos(a));
                board.AddPad(copper, p, pad);
                board.AddPad(mask, p, opening);
            }
    }
}

void BM_BGARecognitionSideMode(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    TestBoard board;
    // With 30 balls a side is 23.2 long, so an array at 45 degrees reaches 32.8 above its origin;
    // from the top row at y = 140 that is 172.8, still inside.
    board.SetProfile(BoundBox(0, 220, 0, 180));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    board.AddHole(drl, AcGePoint2d(5, 5), 0.3);
    AddArrays(board, gtl, gts, balls);
    AddArrays(board, gbl, gbs, balls);
    for (ZrLayerref* layer : {gtl, gts, gbl, gbs, drl}) TestBoard::Refresh(layer);
    std::size_t arrays = 0;
    for (auto _ : state) {
        BGARecognition bga;
        bga.StartAnalyze(gts, gtl, gbs, gbl, drl);
        arrays = bga.topArrays.size() + bga.bottomArrays.size();
        benchmark::DoNotOptimize(arrays);
    }
    state.counters["arrays"] = static_cast<double>(arrays);
    // 40 is 20 arrays on each of two sides; 30 balls give 36,000 items.
    state.SetItemsProcessed(state.iterations() * 40 * balls * balls);
}

}  // namespace

BENCHMARK(BM_BGARecognitionSideMode)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);
