// Layer nets and board nets at the scale of a large board: a generated
// 14-signal-layer board (boardkit/model/tests/stack_board.h: traces, pads,
// arcs, two planes per layer of many-vertex pours with clearance loops and
// negative clearances, through vias at a tenth of the trace cells and under
// the planes, blind vias, a non-plated drill layer) from 3,750 to 60,000
// features per layer, each step doubling, so that the growth per doubling
// can be read; and the real sets of the shared test data imported through
// the general intake (skipped when absent).
//
// BM_NetExtract: ZrLayerref::NetExtract on every signal layer.
// BM_BoardNet: ZrStep::ExtractBoardNet with every layer's nets dirty (it
// extracts the layer nets of the signal and drill layers itself, then
// relates and numbers the board nets) — the figure of a first audit run.
// BM_BoardNetOnly: ZrStep::ExtractBoardNet with the layer nets up to date
// and only the board nets dirty: relating the drill nets to the signal nets
// and numbering the board nets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/tests/stack_board.h"

namespace {

constexpr double kGap = 2.54e-4;

// A board to run on: a generated one or a real set's job.
class Subject {
public:
    virtual ~Subject() = default;
    virtual ZrStep* Step() = 0;
};

class Generated : public Subject {
public:
    explicit Generated(int features) {
        board_gen::StackSpec spec;
        spec.featuresPerLayer = features;
        board_gen::BuildStackBoard(m_board, spec);
    }
    ZrStep* Step() override { return m_board.step; }

private:
    board_gen::Board m_board;
};

class RealSet : public Subject {
public:
    explicit RealSet(const std::filesystem::path& folder) : m_job(ZrJob::Create()) {
        std::string warning;
        m_ok = AutoTreatParsePost(m_job, {folder.wstring()}, warning);
    }
    ~RealSet() override { m_job->Release(); }
    bool Ok() const { return m_ok && !m_job->GetSteps().empty(); }
    ZrStep* Step() override { return m_job->GetSteps().back(); }

private:
    ZrJob* m_job;
    bool m_ok = false;
};

std::filesystem::path SetFolder(const char* set) {
    const char* env = std::getenv("PELLORA_TESTDATA");
    return std::filesystem::path(env && *env ? env : PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources" / set;
}

bool IsSignal(ZrLayerref* lr) {
    return lr->GetLayer() && lr->GetLayer()->GetLayerType() == LAYER_SIGNAL;
}

void DirtyLayerNets(ZrStep* step) {
    for (ZrLayerref* lr : step->GetAllLayerref()) {
        lr->SetNetDirty(true);
        if (ZrLayerref* inverse = lr->GetInversePolar()) inverse->SetNetDirty(true);
    }
    step->SetNetDirty();
}

// Entity indexes built and one board-net run done outside the timing, so
// that every timed run starts from the same state.
void Prepare(ZrStep* step, benchmark::State& state) {
    long long signalFeatures = 0;
    int signals = 0;
    for (ZrLayerref* lr : step->GetAllLayerref()) {
        lr->Update();
        if (!IsSignal(lr)) continue;
        ++signals;
        signalFeatures += static_cast<long long>(lr->GetAllEntity().size());
    }
    step->ExtractBoardNet(kGap);
    state.counters["signal_layers"] = signals;
    state.counters["signal_features"] = static_cast<double>(signalFeatures);
}

enum class Run { NetExtract, BoardNet, BoardNetOnly };

void RunOn(benchmark::State& state, Subject& subject, Run run) {
    ZrStep* step = subject.Step();
    Prepare(step, state);
    for (auto _ : state) {
        state.PauseTiming();
        if (run == Run::BoardNetOnly) {
            step->SetNetDirty();
        } else {
            DirtyLayerNets(step);
        }
        state.ResumeTiming();
        if (run == Run::NetExtract) {
            for (ZrLayerref* lr : step->GetAllLayerref())
                if (IsSignal(lr)) lr->NetExtract(kGap);
        } else {
            step->ExtractBoardNet(kGap);
        }
    }
}

void BM_Generated(benchmark::State& state, Run run) {
    Generated board(static_cast<int>(state.range(0)));
    RunOn(state, board, run);
}

void BM_RealSet(benchmark::State& state, const char* set, Run run) {
    const std::filesystem::path folder = SetFolder(set);
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError("set not found");
        return;
    }
    RealSet job(folder);
    if (!job.Ok()) {
        state.SkipWithError("import failed");
        return;
    }
    RunOn(state, job, run);
}

#define GENERATED(name, run)                          \
    BENCHMARK_CAPTURE(BM_Generated, name, run)        \
        ->ArgName("features_per_layer")               \
        ->Arg(3750)                                   \
        ->Arg(7500)                                   \
        ->Arg(15000)                                  \
        ->Arg(30000)                                  \
        ->Arg(60000)                                  \
        ->Unit(benchmark::kMillisecond)               \
        ->Iterations(2)
GENERATED(NetExtract, Run::NetExtract);
GENERATED(BoardNet, Run::BoardNet);
GENERATED(BoardNetOnly, Run::BoardNetOnly);

#define REAL_SET(name, set)                                                                                \
    BENCHMARK_CAPTURE(BM_RealSet, name##_NetExtract, set, Run::NetExtract)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_RealSet, name##_BoardNet, set, Run::BoardNet)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(BM_RealSet, name##_BoardNetOnly, set, Run::BoardNetOnly)->Unit(benchmark::kMillisecond)
REAL_SET(siemens, "siemens");
REAL_SET(allegro, "allegro");
REAL_SET(pads, "pads");

}  // namespace

BENCHMARK_MAIN();
