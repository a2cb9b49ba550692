// Fitting an IPC-D-356 netlist onto a board, end to end: reading, board
// nets, scale check, matching, offset search and the netlist layer.
//   BM_IpcMatchShifted/n: n test points against n pads, shifted by (5, 3) mm.
//   BM_IpcMatchMissing/n: a netlist of another board, every probe misses.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/camio/tests/ipc_test_util.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// Millimetres per step of the integer coordinates in the netlist records; Scatter rounds to
// multiples of it and Records divides by it.
constexpr double kUnit = 0.00254;

// Lays n points on a grid of ceil(sqrt(n)) columns, each moved from its cell corner by less than
// half a pitch in x and y. The same seed gives the same points in every run.
std::vector<AcGePoint2d> Scatter(int n, double pitch, unsigned seed) {
    std::vector<AcGePoint2d> out;
    unsigned s = seed;
    auto next = [&s] {
        // Unsigned arithmetic wraps, so the sequence is well defined; 16 bits of the state over
        // 65536 give a value in [0, 1).
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 65536.0;
    };
    const int cols = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) {
        const double x = (i % cols) * pitch + next() * pitch * 0.5, y = (i / cols) * pitch + next() * pitch * 0.5;
        // On whole units the rounding in Records shifts all points alike: 5 mm is 1968.5 and a
        // bit, so each x moves by 1969 units.
        out.emplace_back(std::lround(x / kUnit) * kUnit, std::lround(y / kUnit) * kUnit);
    }
    return out;
}

// All records share one net name and access code, so they differ only in position.
std::vector<std::string> Records(const std::vector<AcGePoint2d>& points, double dx, double dy) {
    std::vector<std::string> lines;
    for (const AcGePoint2d& p : points) {
        ipc_test::Rec r;
        r.net = "N";
        r.access = "01";
        r.x = std::lround((p.x + dx) / kUnit);
        r.y = std::lround((p.y + dy) / kUnit);
        lines.push_back(ipc_test::Line(r));
    }
    return lines;
}

void Run(benchmark::State& state, bool shifted) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<AcGePoint2d> pads = Scatter(n, 1.27, 7);
    const platform::testing::TestTempDir dir("pellora_ipc");
    // Written once for all rounds; the other seed changes the jitter, not the grid.
    const std::string path = ipc_test::WriteFile(
        dir.path(), "n.ipc", shifted ? Records(pads, 5, 3) : Records(Scatter(n, 1.27, 99), 0.61, 0.37));
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new board each round, so no round meets a step that already holds its netlist layer.
        auto board = std::make_unique<ipc_test::Board>();
        ZrLayerref* top = board->AddLayer(L"gtl", LAYER_SIGNAL);
        for (const AcGePoint2d& p : pads) board->Pad(top, p.x, p.y, 0.2);
        board->step->SetIpcFliePath(path);
        state.ResumeTiming();
        // The only timed work: the step has just the path until this call.
        result = board->step->GetIPCDataLayerref() != nullptr;
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        board.reset();  // released outside the measured time
        state.ResumeTiming();
    }
    // Tells the last round's outcome: 1 when a layer came back, else 0.
    state.counters["fitted"] = result;
    state.SetComplexityN(n);
}

void BM_IpcMatchShifted(benchmark::State& state) {
    Run(state, true);
}
void BM_IpcMatchMissing(benchmark::State& state) {
    Run(state, false);
}

}  // namespace

BENCHMARK(BM_IpcMatchShifted)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_IpcMatchMissing)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
