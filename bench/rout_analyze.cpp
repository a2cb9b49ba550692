// Rout analysis of a panel's outline layer: an n x n panel of rounded
// rectangle boards (1.6 mm tool), each outline broken by four 3 mm tab gaps
// in the middle of its sides and holding three slots, inside a panel frame.
#include <benchmark/benchmark.h>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/tests/toolpath_panel_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

constexpr double kTool = 1.6;

struct Panel {
    TestBoard board;
    ZrLayerref* rout = nullptr;
    int strokes = 0;
    explicit Panel(int n) {
        rout = board.AddLayer(L"panel.gko", LAYER_ROUT);
        const double pitch = 60, w = 50, h = 40;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const double x = 10 + i * pitch, y = 10 + j * pitch;
                PanelBoardOutline(board, rout, x, y, w, h, 3, kTool);
                for (int s = 0; s < 3; ++s)
                    board.AddLine(rout, {x + 10 + 12 * s, y + 15}, {x + 10 + 12 * s, y + 25}, kTool);
            }
        }
        const double side = 20 + n * pitch;
        const AcGePoint2d c[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        for (int k = 0; k < 4; ++k) board.AddLine(rout, c[k], c[(k + 1) % 4], kTool);
        strokes = static_cast<int>(rout->GetAllEntity().size());
        board.Finish();
    }
};

void BM_StartAnalyzePanel(benchmark::State& state) {
    Panel panel(static_cast<int>(state.range(0)));
    size_t loops = 0;
    for (auto _ : state) {
        RoutingAnalyze ra;
        ra.routLayer = panel.rout;
        ra.silent = true;
        ra.StartAnalyze();
        loops = 0;
        for (RoutNet* net : ra.nets) loops += net->loops.size();
        benchmark::DoNotOptimize(loops);
    }
    state.counters["strokes"] = panel.strokes;
    state.counters["loops"] = static_cast<double>(loops);
}
BENCHMARK(BM_StartAnalyzePanel)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
