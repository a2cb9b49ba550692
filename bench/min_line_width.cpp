// The track-width check: its line part over many nets, its surface part
// over many pours, over one pour of a growing outline and over one pour of
// growing opening count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/testsupport/TestBoard.h"

// One run of the check over the step; the count of its findings.
static std::size_t Analyse(ZrStep* step, bool surface) {
    MinLineWidth w;
    w.pStep = step;
    w.bSurfaceCheck = surface;
    w.AnalyzeAllLayers();
    return surface ? w.vecConductor.size() : w.vecResult.size();
}

// The first run extracts the layer's nets, which later runs reuse; it runs
// before the timing, so that every timed run measures the check alone and
// the sizes compare alike (however many runs each size takes).
static void Time(benchmark::State& state, ZrStep* step, bool surface) {
    Analyse(step, surface);
    for (auto _ : state) benchmark::DoNotOptimize(Analyse(step, surface));
    state.SetComplexityN(state.range(0));
}

// Registers the benchmark at five sizes, each double the one before, so
// that the growth per doubling reads off directly.
static benchmark::internal::Benchmark* Doublings(const char* name, void (*fn)(benchmark::State&), int first) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
    for (int i = 0; i < 5; ++i) b->Arg(first << i);
    return b->Unit(benchmark::kMillisecond)->Complexity();
}

// Track width over N two-pad nets with tracks beside a pour painted with
// parallel strokes.
static void BM_MinLineWidth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrSymbol* pad = board.Circle(gtl, 1.0);
    ZrSymbol* track = board.Circle(gtl, 0.2);
    const int side = 100;
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) * 8.0;
        const double y = (i / side) * 4.0;
        board.AddPad(gtl, {x, y}, pad);
        board.AddPad(gtl, {x + 5, y}, pad);
        board.AddLine(gtl, {x, y}, {x + 5, y}, track);
        // Painting strokes: parallel, overlapping, beside the net.
        for (int k = 0; k < 4; ++k) board.AddLine(gtl, {x, y + 1.5 + 0.15 * k}, {x + 5, y + 1.5 + 0.15 * k}, track);
    }
    TestBoard::Refresh(gtl);
    Time(state, board.step(), false);
}
static auto* const kLine = Doublings("BM_MinLineWidth", BM_MinLineWidth, 10000);

// The surface check over N pours, each two squares joined by a narrow neck
// and cut by a same-net slot.
static void BM_MinLineWidthSurface(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const int side = 100;
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) * 8.0;
        const double y = (i / side) * 4.0;
        const double L = 0.5, w = 0.1;
        board.AddRegion(gtl, {{{x - 2, y - 1},
                               {x, y - 1},
                               {x, y},
                               {x + L, y},
                               {x + L, y - 1},
                               {x + L + 2, y - 1},
                               {x + L + 2, y + 1},
                               {x + L + 1.1, y + 1},
                               {x + L + 1.1, y + 0.2},
                               {x + L + 0.9, y + 0.2},
                               {x + L + 0.9, y + 1},
                               {x + L, y + 1},
                               {x + L, y + w},
                               {x, y + w},
                               {x, y + 1},
                               {x - 2, y + 1}}});
    }
    TestBoard::Refresh(gtl);
    Time(state, board.step(), true);
}
static auto* const kSurface = Doublings("BM_MinLineWidthSurface", BM_MinLineWidthSurface, 2500);

// The surface check over one pour of N narrow fingers standing on a base:
// the pour's outline grows with N (4N + 4 vertices), and every finger is a
// neck of the same width.
static void BM_MinLineWidthSurfaceOnePour(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const double pitch = 0.5, finger = 0.1, height = 1.0;
    const double right = n * pitch;
    std::vector<AcGePoint2d> outline = {{0, -1}, {right, -1}, {right, 0}};
    for (int i = n - 1; i >= 0; --i) {
        const double x = i * pitch + 0.2;
        outline.insert(outline.end(), {{x + finger, 0}, {x + finger, height}, {x, height}, {x, 0}});
    }
    outline.push_back({0, 0});
    board.AddRegion(gtl, {outline});
    TestBoard::Refresh(gtl);
    Time(state, board.step(), true);
}
static auto* const kOnePour = Doublings("BM_MinLineWidthSurfaceOnePour", BM_MinLineWidthSurfaceOnePour, 250);

// The surface check over one hatched pour: a square plate with N square
// openings in rows, the webs between them narrower than the neck limit.
static void BM_MinLineWidthSurfaceHatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const double pitch = 0.7, opening = 0.6, rim = 0.5;
    const double size = 2 * rim + side * pitch;
    std::vector<std::vector<AcGePoint2d>> loops = {RectPoints({0, size, 0, size})};
    for (int i = 0; i < n; ++i) {
        const double x = rim + (i % side) * pitch, y = rim + (i / side) * pitch;
        loops.push_back(RectPoints({x, x + opening, y, y + opening}));
    }
    board.AddRegion(gtl, loops);
    TestBoard::Refresh(gtl);
    Time(state, board.step(), true);
}
static auto* const kHatch = Doublings("BM_MinLineWidthSurfaceHatch", BM_MinLineWidthSurfaceHatch, 250);
