// Copper-to-edge measurement: a profile of many edges against a layer of many
// copper tracks, scaled together. Near-linear growth is expected, since every
// edge searches the copper index over its own box only.
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// A polygonal profile of `edges` sides around a circle and `tracks` short
// tracks on a grid inside it, some close to the edge.
void BuildBoard(TestBoard& board, int edges, int tracks) {
    const double radius = 10.0 * std::sqrt(static_cast<double>(tracks)) / 10.0 + 5.0;
    board.step()->ClearProfileData();
    for (int i = 0; i < edges; ++i) {
        const double a0 = 2 * M_PI * i / edges, a1 = 2 * M_PI * (i + 1) / edges;
        board.step()->AppendToProfile(new ZrGeoSeg(AcGePoint2d(radius * std::cos(a0), radius * std::sin(a0)),
                                                   AcGePoint2d(radius * std::cos(a1), radius * std::sin(a1))));
    }
    ZrLayerref* top = board.AddLayer(L"top", LAYER_SIGNAL);
    ZrSymbol* symbol = board.Circle(top, 0.1);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tracks))));
    const double pitch = 2 * radius / (side + 1);
    int made = 0;
    for (int r = 0; r < side && made < tracks; ++r)
        for (int c = 0; c < side && made < tracks; ++c, ++made) {
            const double x = -radius + pitch * (c + 1), y = -radius + pitch * (r + 1);
            board.AddLine(top, {x, y}, {x + pitch * 0.3, y}, symbol);
        }
}

void BM_CopperToEdge(benchmark::State& state) {
    const int edges = static_cast<int>(state.range(0));
    const int tracks = static_cast<int>(state.range(1));
    TestBoard board;
    BuildBoard(board, edges, tracks);
    CopperDistanceEdge* analyser = CopperDistanceEdge::Create();
    analyser->pStep = board.step();
    for (auto _ : state) {
        analyser->ClearResult();
        analyser->StartAnalyze();
        benchmark::DoNotOptimize(analyser->vecResult.size());
    }
    analyser->Release();
    state.SetItemsProcessed(state.iterations() * tracks);
}

}  // namespace

BENCHMARK(BM_CopperToEdge)
    ->Args({1250, 250000})
    ->Args({2500, 500000})
    ->Args({5000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
