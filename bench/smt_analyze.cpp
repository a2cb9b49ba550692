// The solder-joint count of a large board: 50 000 SMD pads on each paste
// side with the same openings on the mask layers, and 20 000 through-hole
// pads (mask openings on both sides over plated holes). Building the board
// is not timed; each run is on a fresh board, so the layer net extraction
// of the paste and mask layers is part of the figure. Counters give the
// list sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"

namespace {

constexpr int kSmdColumns = 250;
constexpr int kSmdRows = 200;  // 50 000 pads per side
constexpr int kHoleColumns = 200;
constexpr int kHoleRows = 100;  // 20 000 holes

std::unique_ptr<TestBoard> JointBoard() {
    auto board = std::make_unique<TestBoard>();
    TestBoard& b = *board;
    b.SetProfile(BoundBox(0, 520, 0, 580));
    ZrLayerref* gtp = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* gbp = b.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
    ZrLayerref* gts = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gbs = b.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drill = b.AddDrill(L"drl");
    for (int i = 0; i < kSmdColumns; ++i)
        for (int k = 0; k < kSmdRows; ++k) {
            const AcGePoint2d at(2 + 1.5 * i, 2 + 1.5 * k);
            for (ZrLayerref* layer : {gtp, gbp, gts, gbs}) b.AddRectOpening(layer, at, 0.8, 0.5);
        }
    for (int i = 0; i < kHoleColumns; ++i)
        for (int k = 0; k < kHoleRows; ++k) {
            const AcGePoint2d at(5 + 2.54 * i, 310 + 2.54 * k);
            b.AddRoundOpening(gts, at, 1.8);
            b.AddRoundOpening(gbs, at, 1.8);
            b.AddHole(drill, at, 1.0);
        }
    b.Finish();
    return board;
}

void BM_SmtAnalyzeLargeBoard(benchmark::State& state) {
    std::size_t top = 0, bottom = 0, plugs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TestBoard> board = JointBoard();
        SmtAnalyze* analyse = SmtAnalyze::Create();
        analyse->step = board->step();
        state.ResumeTiming();
        analyse->StartAnalyze();
        state.PauseTiming();
        top = analyse->topPasteList.size();
        bottom = analyse->botPasteList.size();
        plugs = analyse->topPlugList.size();
        analyse->Release();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["top"] = static_cast<double>(top);
    state.counters["bottom"] = static_cast<double>(bottom);
    state.counters["plugs"] = static_cast<double>(plugs);
}
BENCHMARK(BM_SmtAnalyzeLargeBoard)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
