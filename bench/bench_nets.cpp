// Layer nets and board nets on the generated board: four signal layers of n
// traces and n/2 pads, two pours of 5,000-vertex outlines holding 2,000 pads
// each, n/10 through vias; n from 25k to 200k, and the same boards with one
// stray pad 1 m away (which stretches the index's root box). Each doubling of
// n should cost about twice the time. The interrupt latency is the time from
// setting the job's flag on another thread to NetExtract returning, on the
// 200k board.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "boardkit/model/tests/board_generator.h"

namespace {

constexpr double kGap = 2.54e-4;

std::unique_ptr<board_gen::Board> MakeBoard(int n, bool stray) {
    auto b = std::make_unique<board_gen::Board>();
    board_gen::BuildScalingBoard(*b, n, stray);
    return b;
}

void DirtyNets(board_gen::Board& b) {
    for (ZrLayerref* lr : b.step->GetAllLayerref()) lr->SetNetDirty(true);
    b.step->SetNetDirty();
}

void BM_NetExtractPerLayer(benchmark::State& state) {
    auto b = MakeBoard(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<ZrLayerref*> signals;
    for (ZrLayerref* lr : b->step->GetAllLayerref())
        if (lr->GetLayer()->GetLayerType() == LAYER_SIGNAL) signals.push_back(lr);
    for (ZrLayerref* lr : signals) lr->Update();
    for (auto _ : state) {
        state.PauseTiming();
        DirtyNets(*b);
        state.ResumeTiming();
        for (ZrLayerref* lr : signals) lr->NetExtract(kGap);
    }
    // The time is for all signal layers; divide by this for one layer.
    state.counters["layers"] = static_cast<double>(signals.size());
}

void BM_ExtractBoardNet(benchmark::State& state) {
    auto b = MakeBoard(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (ZrLayerref* lr : b->step->GetAllLayerref()) lr->Update();
    for (auto _ : state) {
        state.PauseTiming();
        DirtyNets(*b);
        state.ResumeTiming();
        b->step->ExtractBoardNet(kGap);
    }
}

void BM_InterruptLatency(benchmark::State& state) {
    auto b = MakeBoard(static_cast<int>(state.range(0)), false);
    ZrLayerref* top = b->step->GetAllLayerref().front();
    top->Update();
    for (auto _ : state) {
        top->SetNetDirty(true);
        b->job->setInterrupt(false);
        std::atomic<long long> setAt{0};
        std::thread interrupter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            setAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
            b->job->setInterrupt(true);
        });
        top->NetExtract(kGap);
        const long long returned = std::chrono::steady_clock::now().time_since_epoch().count();
        interrupter.join();
        // A run that finished before the flag came counts as no latency.
        const long long set = setAt.load();
        const double seconds =
            returned > set ? std::chrono::duration<double>(std::chrono::steady_clock::duration(returned - set)).count()
                           : 0.0;
        state.SetIterationTime(seconds);
    }
    b->job->setInterrupt(false);
}

}  // namespace

BENCHMARK(BM_NetExtractPerLayer)
    ->ArgsProduct({{25000, 50000, 100000, 200000}, {0, 1}})
    ->ArgNames({"n", "stray"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ExtractBoardNet)
    ->ArgsProduct({{25000, 50000, 100000, 200000}, {0, 1}})
    ->ArgNames({"n", "stray"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_InterruptLatency)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
