// Invalid-via check on a grid of vias with lone pads on both outer layers
// and a field of separate tracks, five nets per via: the connection count of
// every via is one look-up in the board nets gathered once per run.
#include <benchmark/benchmark.h>

#include "auditcore/copper/ZrInvalidVia.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

void BM_InvalidVia(benchmark::State& state) {
    const int vias = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    const int row = 200;
    for (int i = 0; i < vias; ++i) {
        const AcGePoint2d at(1.0 + (i % row) * 2.0, 1.0 + (i / row) * 2.0);
        board.AddRoundPad(top, at, 0.5);
        board.AddRoundPad(bot, at, 0.5);
        board.AddHole(drl, at, 0.25, 2);
        // Three more nets per via: short tracks between the vias.
        board.AddLine(top, {at.x + 0.6, at.y}, {at.x + 1.4, at.y}, 0.1);
        board.AddLine(top, {at.x, at.y + 0.6}, {at.x, at.y + 1.4}, 0.1);
        board.AddLine(bot, {at.x + 0.6, at.y + 1.0}, {at.x + 1.4, at.y + 1.0}, 0.1);
    }
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh nets every round: the extraction is part of a real run.
        top->SetNetDirty(true);
        bot->SetNetDirty(true);
        drl->SetNetDirty(true);
        state.ResumeTiming();
        ZrInvalidVia check;
        check.setStep(board.step());
        check.startCheck();
        found = check.mapResult.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["vias"] = vias;
    state.counters["nets"] = vias * 5;
    state.counters["invalid_nets"] = static_cast<double>(found);
    state.SetComplexityN(vias);
}

}  // namespace

BENCHMARK(BM_InvalidVia)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
