// Rout analysis of a panel's outline layer: an n x n panel of rounded
// rectangle boards (1.6 mm tool), each outline broken by four 3 mm tab gaps
// in the middle of its sides and holding three slots, inside a panel frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

constexpr double kTool = 1.6;

// One side of a rounded rectangle board from the middle of one side to the
// middle of the next, leaving half a tab gap at each end; corners sampled.
void BoardOutline(TestBoard& b, ZrLayerref* layer, double x0, double y0, double w, double h, double r) {
    const double gap = 3.0;
    const int n = 8;
    const AcGePoint2d centres[4] = {
        {x0 + w - r, y0 + r}, {x0 + w - r, y0 + h - r}, {x0 + r, y0 + h - r}, {x0 + r, y0 + r}};
    const AcGePoint2d mids[4] = {{x0 + w / 2, y0}, {x0 + w, y0 + h / 2}, {x0 + w / 2, y0 + h}, {x0, y0 + h / 2}};
    for (int c = 0; c < 4; ++c) {
        std::vector<AcGePoint2d> pts;
        const AcGePoint2d m0 = mids[c], m1 = mids[(c + 1) % 4];
        // From just past the side's middle to the corner, round it, on to
        // just before the next side's middle.
        const double a0 = -M_PI / 2 + c * M_PI / 2;
        const AcGePoint2d cornerStart(centres[c].x + r * std::cos(a0), centres[c].y + r * std::sin(a0));
        const AcGePoint2d cornerEnd(centres[c].x + r * std::cos(a0 + M_PI / 2),
                                    centres[c].y + r * std::sin(a0 + M_PI / 2));
        const double dx0 = cornerStart.x - m0.x, dy0 = cornerStart.y - m0.y;
        const double l0 = std::hypot(dx0, dy0);
        pts.emplace_back(m0.x + dx0 / l0 * gap / 2, m0.y + dy0 / l0 * gap / 2);
        for (int i = 0; i < n; ++i) {
            const double a = a0 + (M_PI / 2) * i / (n - 1);
            pts.emplace_back(centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a));
        }
        const double dx1 = m1.x - cornerEnd.x, dy1 = m1.y - cornerEnd.y;
        const double l1 = std::hypot(dx1, dy1);
        pts.emplace_back(m1.x - dx1 / l1 * gap / 2, m1.y - dy1 / l1 * gap / 2);
        for (size_t i = 0; i + 1 < pts.size(); ++i) b.AddLine(layer, pts[i], pts[i + 1], kTool);
    }
}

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
                BoardOutline(board, rout, x, y, w, h, 3);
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
