// Copper and gold area of a 128 x 128 mm board (4096 x 4096 px, 64 MiB per
// bitmap) with up to 500k features, one side and two analysers on two
// threads. The first run is measured at five feature counts spanning 16
// times; the bitmap stays 4096 x 4096, so what grows is the drawing and the
// nets.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <thread>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

struct Board {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    ZrLayerref* drl;
    explicit Board(int features) {
        board.SetProfile(BoundBox(0, 128, 0, 128));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        drl = board.AddDrill(L"drl");
        ZrSymbol* pad = board.Circle(gtl, 0.12);
        ZrSymbol* open = board.Circle(gts, 0.14);
        // About 490k pads and tracks on the copper at 500k features; fewer
        // features keep the pitch and fill fewer columns.
        const int side = 700;
        const double pitch = 128.0 / side;
        int n = 0;
        for (int i = 0; i < side && n < features; ++i)
            for (int j = 0; j < side && n < features; ++j, ++n) {
                const AcGePoint2d p(pitch * (i + 0.5), pitch * (j + 0.5));
                if ((i + j) % 2)
                    board.AddPad(gtl, p, pad);
                else
                    board.AddLine(gtl, p, {p.x + pitch, p.y}, 0.05);
                if (i % 10 == 0 && j % 10 == 0) board.AddPad(gts, p, open);
            }
        for (int k = 0; k < 500; ++k) board.AddHole(drl, {1 + (k % 25) * 5.0, 1 + (k / 25) * 6.0}, 0.3);
        for (ZrLayerref* l : {gtl, gts, drl}) TestBoard::Refresh(l);
    }
    void Set(AreaAnalyze& a) const {
        a.pTopSignal = gtl;
        a.pTopMask = gts;
        a.pDrillLayer = drl;
        a.bCopperArea = true;
        a.box = BoundBox(0, 128, 0, 128);
    }
};

Board& Shared() {
    static Board b(500000);
    return b;
}

void Run(const Board& b) {
    AreaAnalyze a;
    b.Set(a);
    a.StartAnalyze();
    benchmark::DoNotOptimize(a.dTopGoldRatio);
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The process's first picture makes the kept drawing context and compiles
// the renderer's shaders; a small board measured once before timing keeps
// that out of the figures below, so each size measures the same work. The
// CPU time of that first run, in ms.
double WarmUpPictures() {
    static const double ms = [] {
        Board small(1000);
        const double start = ThreadCpuMs();
        Run(small);
        return ThreadCpuMs() - start;
    }();
    return ms;
}

// The first run on a fresh board: its layer and board nets are made during
// the run (building the board is not timed).
void BM_AreaFirstRun(benchmark::State& state) {
    state.counters["first_picture_ms"] = WarmUpPictures();
    const int features = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Board>(features);
        state.ResumeTiming();
        Run(*b);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.SetLabel("fresh board, nets made in the run");
    state.SetComplexityN(features);
}
BENCHMARK(BM_AreaFirstRun)
    ->Arg(31250)
    ->Arg(62500)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Repeated runs on a board that does not change between them: the board
// has been measured once before timing starts.
void BM_AreaOneSide(benchmark::State& state) {
    Board& b = Shared();
    Run(b);
    for (auto _ : state) Run(b);
    state.SetLabel("4096x4096, gold and copper pass of one side, unchanged board");
}
BENCHMARK(BM_AreaOneSide)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AreaTwoThreads(benchmark::State& state) {
    static Board other(500000);
    Board& b = Shared();
    AreaAnalyze serial;
    b.Set(serial);
    serial.StartAnalyze();
    for (auto _ : state) {
        AreaAnalyze x, y;
        b.Set(x);
        other.Set(y);
        std::thread t1([&] { x.StartAnalyze(); }), t2([&] { y.StartAnalyze(); });
        t1.join();
        t2.join();
        if (x.dTopGoldRatio != serial.dTopGoldRatio || y.dTopCopperRatio != serial.dTopCopperRatio)
            state.SkipWithError("threads disagree with the serial run");
    }
}
BENCHMARK(BM_AreaTwoThreads)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
