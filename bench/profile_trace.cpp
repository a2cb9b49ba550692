// Profile loop tracing on panel and board outlines, and the outline finder's
// board-net test on a large silkscreen candidate.
#include <benchmark/benchmark.h>

#include <cmath>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/outline/ProfileLoop.h"
#include "auditcore/outline/tests/profile_runaway_strokes.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "geometry/ZrTolerance.h"

namespace {

// A rounded rectangle as straight strokes, each corner sampled at n points.
void RoundedRect(double x0, double y0, double w, double h, double r, int n, std::vector<AcGeLineSeg2d>& out) {
    std::vector<AcGePoint2d> pts;
    const AcGePoint2d centres[4] = {
        {x0 + w - r, y0 + r}, {x0 + w - r, y0 + h - r}, {x0 + r, y0 + h - r}, {x0 + r, y0 + r}};
    for (int c = 0; c < 4; ++c) {
        const double a0 = -M_PI / 2 + c * M_PI / 2;
        for (int i = 0; i < n; ++i) {
            const double a = a0 + (M_PI / 2) * i / (n - 1);
            pts.emplace_back(centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a));
        }
    }
    for (std::size_t i = 0; i < pts.size(); ++i) out.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
}

void BM_PanelFrameWith24Boards(benchmark::State& state) {
    std::vector<AcGeLineSeg2d> segs;
    RoundedRect(0, 0, 6 * 60 + 20, 4 * 40 + 20, 0.001, 2, segs);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) RoundedRect(10 + i * 60, 10 + j * 40, 50, 30, 2, 256, segs);
    for (auto _ : state) {
        std::vector<AcGeLineSeg2d> copy = segs;
        std::vector<AcGePoint2d> out;
        benchmark::DoNotOptimize(CallProfileInterface(copy, out));
    }
    state.counters["segments"] = static_cast<double>(segs.size());
    state.counters["work"] = static_cast<double>(LastProfileTraceWork());
}
BENCHMARK(BM_PanelFrameWith24Boards)->Unit(benchmark::kMillisecond);

void BM_SingleBoardOutline(benchmark::State& state) {
    std::vector<AcGeLineSeg2d> segs;
    RoundedRect(0, 0, 200, 150, 20, static_cast<int>(state.range(0)) / 4, segs);
    for (auto _ : state) {
        std::vector<AcGeLineSeg2d> copy = segs;
        std::vector<AcGePoint2d> out;
        benchmark::DoNotOptimize(CallProfileInterface(copy, out));
    }
    state.counters["segments"] = static_cast<double>(segs.size());
    state.counters["work"] = static_cast<double>(LastProfileTraceWork());
    state.counters["edges"] = static_cast<double>(LastProfileTraceEdges());
}
BENCHMARK(BM_SingleBoardOutline)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Twelve crossing strokes whose clockwise attempt makes edges without end:
// the edge cap ends that attempt, and the call fails.
void BM_RunawayCrossingStrokes(benchmark::State& state) {
    const ZrTolerance saved = ZrGeoLib::g_tol;
    ZrGeoLib::g_tol = ZrTolerance();
    const std::vector<AcGeLineSeg2d> segs = RunawayStrokes();
    for (auto _ : state) {
        std::vector<AcGeLineSeg2d> copy = segs;
        std::vector<AcGePoint2d> out;
        benchmark::DoNotOptimize(CallProfileInterface(copy, out));
    }
    ZrGeoLib::g_tol = saved;
    state.counters["edges"] = static_cast<double>(LastProfileTraceEdges());
    state.counters["work"] = static_cast<double>(LastProfileTraceWork());
}
BENCHMARK(BM_RunawayCrossingStrokes)->Unit(benchmark::kMillisecond);

// A silkscreen frame with 5k small stroke nets inside, against 50k copper
// pads on the top signal layer.
void BM_SilkCandidateBoardNetTest(benchmark::State& state) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gto = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
    const std::vector<AcGePoint2d> c = RectPoints(BoundBox(0, 500, 0, 500));
    for (std::size_t i = 0; i < 4; ++i) board.AddLine(gto, c[i], c[(i + 1) % 4], 0.15);
    for (int i = 0; i < 5000; ++i) {
        const double x = 5 + (i % 70) * 7, y = 5 + (i / 70) * 6.5;
        board.AddLine(gto, {x, y}, {x + 2, y + 1}, 0.15);
    }
    ZrSymbol* pad = board.Circle(gtl, 0.3);
    for (int i = 0; i < 50000; ++i) board.AddPad(gtl, {2 + (i % 250) * 1.9, 2 + (i / 250) * 2.4}, pad);
    board.Finish();
    for (auto _ : state) {
        AutoPCBSize finder;
        benchmark::DoNotOptimize(finder.AutoPCBSizeAnalyze(board.step()));
    }
}
BENCHMARK(BM_SilkCandidateBoardNetTest)->Unit(benchmark::kMillisecond);

}  // namespace
