// The stamp-hole preview on a panel outline layer of 20k segments (a grid of
// 10 x 10 mm board outlines, 2 mm apart). The first mouse move after a click
// rebuilds the layer's nets, which the click left stale; later moves only
// search the index around the pointer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

// This initialiser runs during static initialisation, before main, so both XDG variables already
// point into the temp folder when a benchmark creates its workspace. The final 1 replaces values
// inherited from the environment.
const bool kEnv = [] {
    const std::string base = (std::filesystem::temp_directory_path() / "pellora-bench-stamp").string();
    std::filesystem::create_directories(base);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    setenv("XDG_CACHE_HOME", base.c_str(), 1);
    return true;
}();

// Builds the job, step and work layer first, then the outlines, and starts the stamp-hole
// operation last, once the layer is filled and updated. The benchmarks drive that operation
// directly through op.
struct Panel {
    ZrWorkspace* ws = ZrWorkspace::Create();
    ZrLayerref* layer = ZrLayerref::Create();
    ZrAddStampHoleOperation* op = nullptr;

    explicit Panel(int boards) {
        ZrStep* step = ZrStep::Create();
        ws->GetCurJob()->AppendStep(step);
        ZrLayer* l = ZrLayer::Create();
        ws->GetCurJob()->AppendLayer(l);
        layer->SetLayer(l);
        step->AppendLayerref(layer);
        step->SetWorkLayerref(layer, true);
        ZrSymbolCircle* s = ZrSymbolCircle::Create();
        s->SetRadius(0.05);
        s->SetSymbolIndex(1);
        layer->AppendSymbol(s);
        const int perRow = 100;
        for (int b = 0; b < boards; ++b) {
            // Boards fill rows of 100 at a 12 mm pitch: board 101 starts at x = 12, y = 12.
            const double x = (b % perRow) * 12.0, y = (b / perRow) * 12.0;
            const AcGePoint2d c[4] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
            for (int k = 0; k < 4; ++k) {
                ZrSeg* seg = ZrSeg::Create();
                seg->SetStartPoint(c[k]);
                // The modulo joins the fourth corner back to the first, closing each outline with
                // four segments.
                seg->SetEndPoint(c[(k + 1) % 4]);
                seg->SetSymbol(s);
                layer->AppendEntity(seg);
            }
        }
        layer->Update();
        StampHoleParam p;
        p.holeCount = 5;
        p.countX = 1;
        p.countY = 1;
        ws->SetAddStampHoleOperation(p);
        op = dynamic_cast<ZrAddStampHoleOperation*>(ws->getOperation());
    }
    ~Panel() { ws->Release(); }
};

// Between the first two boards of the middle row.
AcGePoint2d Gap(int boards) {
    // Integer division picks the row: 5000 boards make 50 rows, so row 25 and y = 305, halfway up
    // the boards. x = 11 is midway between edges at 10 and 12.
    const double y = (boards / 100 / 2) * 12.0 + 5;
    return AcGePoint2d(11, y);
}

void BM_StampHoleFirstMoveAfterClick(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    Panel panel(boards);
    const AcGePoint2d p = Gap(boards);
    panel.op->OnMouseMove(p);
    for (auto _ : state) {
        state.PauseTiming();
        panel.op->OnLButtonDown(p);
        // Undoing the click inside the pause keeps placed holes from piling up, so every timed
        // move meets the same outlines.
        panel.ws->GetUndoStack()->undo();
        panel.layer->Update();
        state.ResumeTiming();
        panel.op->OnMouseMove(p);
    }
    state.counters["segments"] = boards * 4;
}

void BM_StampHoleLaterMoves(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    Panel panel(boards);
    const AcGePoint2d p = Gap(boards);
    // This untimed move takes the net rebuild out of the loop's figure.
    panel.op->OnMouseMove(p);
    double dy = 0;
    for (auto _ : state) {
        // The pointer climbs in 0.1 mm steps from 1.5 mm below the gap point to roughly as far
        // above, then starts over, staying between the same two edges.
        dy = dy > 3 ? 0 : dy + 0.1;
        panel.op->OnMouseMove(AcGePoint2d(p.x, p.y - 1.5 + dy));
    }
    state.counters["segments"] = boards * 4;
}

}  // namespace

// Arguments count boards, at four segments each: 5000 and 20000 segments.
BENCHMARK(BM_StampHoleFirstMoveAfterClick)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampHoleLaterMoves)->Arg(1250)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
