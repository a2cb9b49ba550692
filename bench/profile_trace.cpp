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

// A panel delivered on the solder mask, as Allegro panel sets give it: the
// panel frame with two break-off rails (rail edges, tooling and fiducial
// openings), 2 x 2 boards of mask openings with fine-pitch rows whose gaps
// join at the outline gap, and the same pads on the top copper. The mask is
// the candidate that gives the outline. Argument 1: the rails are painted
// with parallel strokes.
void BM_PanelWithRailsOnTheMask(benchmark::State& state) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    const BoundBox panel(0, 204.5, 0, 94.0);
    const std::vector<AcGePoint2d> c = RectPoints(panel);
    for (std::size_t i = 0; i < 4; ++i) board.AddLine(gts, c[i], c[(i + 1) % 4], 0.2);
    for (double y : {10.0, 84.0}) board.AddLine(gts, {0, y}, {204.5, y}, 0.2);  // rail edges
    if (state.range(0)) {
        // The rails painted with parallel strokes, as plotters fill areas.
        for (double y0 : {0.0, 84.0})
            for (double y = y0 + 0.1; y < y0 + 10; y += 0.15) board.AddLine(gts, {0, y}, {204.5, y}, 0.2);
    }
    ZrSymbol* tooling = board.Circle(gts, 3.2);
    ZrSymbol* fiducial = board.Circle(gts, 2.0);
    for (double x : {5.0, 199.5})
        for (double y : {5.0, 89.0}) board.AddPad(gts, {x, y}, tooling);
    for (double x : {50.0, 150.0})
        for (double y : {5.0, 89.0}) board.AddPad(gts, {x, y}, fiducial);
    ZrSymbol* opening = board.Rect(gts, 0.35, 0.9);
    ZrSymbol* pad = board.Rect(gtl, 0.25, 0.8);
    for (int bx = 0; bx < 2; ++bx)
        for (int by = 0; by < 2; ++by) {
            const double x0 = 8 + bx * 98, y0 = 14 + by * 35;
            for (int row = 0; row < 60; ++row)
                for (int k = 0; k < 80; ++k) {
                    // Rows of 0.45 pitch: the 0.1 mask gaps join at the outline gap.
                    const AcGePoint2d p(x0 + 2 + k * 0.45 + (row % 2) * 20, y0 + 2 + (row / 2) * 1.0);
                    if (p.x > x0 + 88) continue;
                    board.AddPad(gts, p, opening);
                    board.AddPad(gtl, p, pad);
                }
        }
    board.Finish();
    BoundBox found;
    for (auto _ : state) {
        AutoPCBSize finder;
        benchmark::DoNotOptimize(finder.AutoPCBSizeAnalyze(board.step()));
        found = finder.GetPCBSize();
    }
    state.counters["width"] = found.IsValid() ? found.Width() : 0.0;
    state.counters["height"] = found.IsValid() ? found.Height() : 0.0;
    state.counters["maskFeatures"] = static_cast<double>(gts->GetAllEntity().size());
}
BENCHMARK(BM_PanelWithRailsOnTheMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
