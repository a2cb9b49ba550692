// Picture comparison of a layer against a copy shifted by 0.1 mm at
// resolution 0.0508 mm (0.0254 mm pixels), on boards from 75 x 62.5 mm to
// 300 x 250 mm (about 116 M pixels per raster), the area doubling from size to
// size: the argument is the board's area in sixteenths of the largest. Peak
// memory is read with GNU time -v around the program (run one size at a
// time for the peak of that size).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "auditcore/outline/CompareLayer.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

struct Board {
    TestBoard board;
    ZrLayerref* a;
    ZrLayerref* b;
    // side: the board's sides as a share of 300 x 250 mm.
    explicit Board(double side) {
        a = board.AddLayer(L"gtl", LAYER_SIGNAL);
        b = board.AddLayer(L"gtl_1", LAYER_SIGNAL);
        const double w = 300 * side, h = 250 * side;
        // Frame pads fix both boxes; a grid of pads and tracks fills the board.
        for (ZrLayerref* l : {a, b}) {
            board.AddRoundPad(l, {0.5, 0.5}, 1);
            board.AddRoundPad(l, {w - 0.5, h - 0.5}, 1);
        }
        ZrSymbol* padA = board.Circle(a, 0.6);
        ZrSymbol* padB = board.Circle(b, 0.6);
        const int columns = static_cast<int>(std::lround(120 * side));
        const int rows = static_cast<int>(std::lround(100 * side));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                const AcGePoint2d p(5 + i * 2.4, 5 + j * 2.4);
                board.AddPad(a, p, padA);
                board.AddPad(b, {p.x + 0.1, p.y}, padB);
                if (j % 4 == 0) {
                    board.AddLine(a, p, {p.x + 1.6, p.y}, 0.2);
                    board.AddLine(b, {p.x + 0.1, p.y}, {p.x + 1.7, p.y}, 0.2);
                }
            }
        TestBoard::Refresh(a);
        TestBoard::Refresh(b);
    }
};

void BM_LayerCompare(benchmark::State& state) {
    Board board(std::sqrt(state.range(0) / 16.0));
    std::size_t clusters = 0;
    for (auto _ : state) {
        CompareLayer c;
        c.SetCompareTolResolution(0.0508, 0.0508, 0.0508);
        c.SetCompareAndOriLayer(board.a, board.b);
        clusters = c.vecDiff1.size();
        state.counters["pixels"] = static_cast<double>(c.rasterWidth) * c.rasterHeight;
    }
    state.counters["clusters"] = static_cast<double>(clusters);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayerCompare)->DenseRange(1, 2, 1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
