// Unconnected-pad check on a grid of two-pin surface-mount parts read from an
// IPC-D-356 netlist: one pad of every part carries a track, the other stands
// alone. A pad's connection test is a look-up by board net id in the nets of
// each layer, indexed once per run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "auditcore/copper/ZrSmdChecks.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

constexpr double kUnit = 0.00254;  // the netlist's unit, 0.0001 inch

std::string Record(const std::string& refDes, int pin, const std::string& net, double x, double y) {
    std::string line(80, ' ');
    auto put = [&line](int column, const std::string& text) { line.replace(column - 1, text.size(), text); };
    char buf[32];
    put(1, "327");
    put(4, net);
    put(21, refDes);
    put(27, "-" + std::to_string(pin));
    put(39, "A01");
    std::snprintf(buf, sizeof buf, "X+%06ld", std::lround(x / kUnit));
    put(42, buf);
    std::snprintf(buf, sizeof buf, "Y+%06ld", std::lround(y / kUnit));
    put(50, buf);
    return line;
}

void BM_SmdUnconnected(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddLayer(L"gbl", LAYER_SIGNAL);
    board.AddDrill(L"drl");
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("smd_unconnected_" + std::to_string(::getpid()) + ".ipc");
    {
        std::ofstream out(path);
        const int row = 100;
        for (int i = 0; i < parts; ++i) {
            // Positions on the netlist's grid (multiples of 0.254 mm).
            const double x = 1.016 + (i % row) * 3.048, y = 1.016 + (i / row) * 2.032;
            board.AddRoundPad(top, {x, y}, 0.6);
            board.AddRoundPad(top, {x + 1.016, y}, 0.6);
            board.AddLine(top, {x - 0.2, y}, {x - 0.9, y}, 0.15);
            const std::string ref = "R" + std::to_string(i + 1);
            out << Record(ref, 1, "N" + std::to_string(2 * i), x, y) << "\n";
            out << Record(ref, 2, "N" + std::to_string(2 * i + 1), x + 1.016, y) << "\n";
        }
        out << "999\n";
    }
    board.Finish();
    board.step()->setDefaultPathAndAnalysis(path.string());
    std::filesystem::remove(path);
    if (!board.step()->GetIPCDataLayerref()) {
        state.SkipWithError("netlist not matched");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        ZrSMDNotConnectLineCheck check;
        check.setStep(board.step());
        check.startCheck();
        found = check.mapResult.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["parts"] = parts;
    state.counters["unconnected"] = static_cast<double>(found);
    state.SetComplexityN(parts);
}

}  // namespace

BENCHMARK(BM_SmdUnconnected)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
