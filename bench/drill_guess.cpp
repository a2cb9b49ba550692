// The Excellon format guess on a large board: 20k holes against 200k pads of
// a 300 x 200 mm board, with no header clues, so about 18 candidates are
// tried. Three cases: the first candidate (inch 2:4) aligns; the holes are
// metric 3:3 (the 8th candidate); and no candidate aligns, where the early
// stop has to cut every hopeless trial. "per_candidate_ms" is the time of one
// trial.
#include <benchmark/benchmark.h>

#include <chrono>

#include "auditcore/intake/AutoDrillFormat.h"
#include "auditcore/intake/tests/drill_text_util.h"
#include "auditcore/testsupport/TestBoard.h"

namespace {

struct Board {
    TestBoard b;
    ZrLayerref* top = nullptr;
    ZrLayerref* drill = nullptr;
    std::vector<AcGePoint2d> pads = PadPositions(200000, 300000, 200000);
    std::vector<AcGePoint2d> holes;
    std::vector<AcGePoint2d> strays;
    Board() {
        top = b.AddLayer(L"gtl", LAYER_SIGNAL);
        for (const AcGePoint2d& p : pads) b.AddRoundPad(top, p, 0.2);
        TestBoard::Refresh(top);
        drill = b.AddDrill(L"drill");
        unsigned r = 99;
        for (std::size_t i = 0; i < pads.size(); i += 10) {
            holes.push_back(pads[i]);
            // 0.3 to 0.6 mm off in each axis, either way: no shift lines
            // these up with the pads again.
            r = r * 1103515245u + 12345u;
            const double dx = (0.3 + (r >> 8) % 300 / 1000.0) * ((r >> 20) & 1 ? 1 : -1);
            r = r * 1103515245u + 12345u;
            const double dy = (0.3 + (r >> 8) % 300 / 1000.0) * ((r >> 20) & 1 ? 1 : -1);
            strays.emplace_back(pads[i].x + dx, pads[i].y + dy);
        }
    }
};

Board& Shared() {
    static Board board;
    return board;
}

void Run(benchmark::State& state, bool stray, std::string (*coord)(double), const char* tool) {
    Board& bd = Shared();
    const std::string text = DrillText(stray ? bd.strays : bd.holes, coord, 0, 0, tool);
    std::size_t tried = 0;
    bool aligned = false;
    double ms = 0;
    for (auto _ : state) {
        SetDrillText(bd.drill, text);
        AutoDrillFormat a;
        a.SetLayerref(bd.drill);
        const auto t0 = std::chrono::steady_clock::now();
        aligned = a.StartAnalyzeDrillFormat();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        tried = a.GetCandidates().size();
    }
    state.counters["holes"] = static_cast<double>(bd.holes.size());
    state.counters["aligned"] = aligned ? 1 : 0;
    state.counters["candidates"] = static_cast<double>(tried);
    // Wall time of one trial, over all candidates of the list (the run may
    // stop before the last one once a candidate aligned).
    state.counters["per_candidate_ms"] =
        ms / static_cast<double>(state.iterations()) / static_cast<double>(tried ? tried : 1);
}

void BM_FirstCandidateAligns(benchmark::State& state) { Run(state, false, Inch24, "T1C0.01"); }
BENCHMARK(BM_FirstCandidateAligns)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EighthCandidateAligns(benchmark::State& state) { Run(state, false, Metric33, "T1C0.3"); }
BENCHMARK(BM_EighthCandidateAligns)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every hole well off its pad, each in its own direction: nothing aligns.
void BM_NothingAligns(benchmark::State& state) { Run(state, true, Metric33, "T1C0.3"); }
BENCHMARK(BM_NothingAligns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
