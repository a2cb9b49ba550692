// Layer-pair net comparison over 100k pads and netlist comparison over 50k
// points; both are bound by their maps.

#include <benchmark/benchmark.h>

#include "auditcore/copper/IPCNetsComparisonTool.h"
#include "auditcore/copper/NetAnalyzer.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

void BM_NetAnalyzer(benchmark::State& state) {
    const int pads = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* src = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* tgt = board.AddLayer(L"gtl_new", LAYER_SIGNAL);
    const int side = 320;
    // One pad and one track symbol per layer: a symbol per entity makes the
    // setup grow with the square of the layer's symbol count.
    ZrLayerref* const layers[2] = {src, tgt};
    ZrSymbol* pad[2];
    ZrSymbol* track[2];
    for (int i = 0; i < 2; ++i) {
        pad[i] = board.Circle(layers[i], 0.5);
        track[i] = board.Circle(layers[i], 0.1);
    }
    // Each step lays two pads and their joining track at the same place on both layers, so the
    // size counts the pads of one layer: 100000 means 50000 cells. Cells repeat every 2.0 and
    // their pad centres span 1.0, so neighbours do not touch and each cell is a net of its own.
    for (int k = 0; k < pads / 2; ++k) {
        const double x = (k % side) * 2.0, y = (k / side) * 2.0;
        for (int i = 0; i < 2; ++i) {
            board.AddPad(layers[i], {x, y}, pad[i]);
            board.AddPad(layers[i], {x + 1, y}, pad[i]);
            board.AddLine(layers[i], {x, y}, {x + 1, y}, track[i]);
        }
    }
    TestBoard::Refresh(src);
    TestBoard::Refresh(tgt);
    // Runs once, after both layers are refreshed, so that this extraction stays out of the timing.
    board.step()->ExtractBoardNet(2.54e-4);
    for (auto _ : state) {
        NetAnalyzer a;
        a.bDetail = true;
        a.SetParam({src}, {tgt});
        a.StartAnalyze();
        benchmark::DoNotOptimize(a.mapOpen.size());
    }
    state.SetComplexityN(pads);
}
BENCHMARK(BM_NetAnalyzer)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_NetlistComparison(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<ZrGeoShape*> shapes;
    for (int i = 0; i < points / 2; ++i) {
        shapes.push_back(new ZrGeoShape());
        shapes.back()->SetBoardNetId(i + 1);
    }
    std::vector<IPC_POINT_INFORMATION_EX> records(points);
    for (int i = 0; i < points; ++i) {
        records[i].netName = "NET" + std::to_string(i / 2);
        // Both records of a name share a shape, except that an index divisible by 97 takes the
        // next one: records 96 and 97 are both NET48 but carry board nets 49 and 50, and 50 also
        // serves NET49. The remainder wraps an index past the last shape to the first.
        records[i].shape = shapes[(i / 2 + (i % 97 == 0)) % shapes.size()];
    }
    for (auto _ : state) {
        IPCNetsComparisonTool t;
        t.CompareRecords([&records](int i, IPC_POINT_INFORMATION_EX& out) {
            // False past the last record ends the input; records are copied out, so the source
            // list stays as built.
            if (i >= static_cast<int>(records.size())) return false;
            out = records[i];
            return true;
        });
        benchmark::DoNotOptimize(t.mapBoardNet.size());
    }
    for (ZrGeoShape* s : shapes) delete s;
    state.SetComplexityN(points);
}
BENCHMARK(BM_NetlistComparison)->Arg(12500)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
