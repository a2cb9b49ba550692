// Layer nets and board nets at the scale of a large board: a generated
// 14-signal-layer board (boardkit/model/tests/stack_board.h: traces, pads,
// arcs, two planes per layer of many-vertex pours with clearance loops and
// negative clearances, through vias at a tenth of the trace cells and under
// the planes, blind vias, a non-plated drill layer) from 3,750 to 60,000
// features per layer, each step doubling, so that the growth per doubling
// can be read; and the real sets of the shared test data imported through
// the general intake (skipped when absent).
//
// NetExtract: ZrLayerref::NetExtract on every signal layer of a board just
// made or imported (a new one for each iteration, outside the timing).
// BoardNet: ZrStep::ExtractBoardNet on such a board — it extracts the layer
// nets of the signal and drill layers itself, then relates and numbers the
// board nets: the figure of an audit run, which reads a set and extracts
// once. BoardNetAgain: the same on a board extracted before, with every
// layer's nets made dirty (the nets are built again where the last ones
// were freed, which costs more: the allocator hands out scattered memory).
// BoardNetOnly: ExtractBoardNet with the layer nets up to date and only the
// board nets dirty: relating the drill nets to the signal nets and
// numbering the board nets.
//
// PELLORA_NETS_ITERATIONS sets the iterations of the generated boards
// (default 2): 1 times a first extraction in a fresh process alone, where
// the second iteration runs on a heap fragmented by freeing the first board.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// Entity indexes built outside the timing, as the import leaves them.
void Index(ZrStep* step, benchmark::State& state) {
    long long signalFeatures = 0;
    int signals = 0;
    for (ZrLayerref* lr : step->GetAllLayerref()) {
        lr->Update();
        if (!IsSignal(lr)) continue;
        ++signals;
        signalFeatures += static_cast<long long>(lr->GetAllEntity().size());
    }
    state.counters["signal_layers"] = signals;
    state.counters["signal_features"] = static_cast<double>(signalFeatures);
}

// NetExtract and BoardNet run on a board just made (the first extraction,
// as an audit run meets it); BoardNetAgain and BoardNetOnly on one that
// has been through ExtractBoardNet before.
enum class Run { NetExtract, BoardNet, BoardNetAgain, BoardNetOnly };

using Make = std::function<std::unique_ptr<Subject>()>;

void RunOn(benchmark::State& state, const Make& make, Run run) {
    const bool fresh = run == Run::NetExtract || run == Run::BoardNet;
    std::unique_ptr<Subject> subject = make();
    if (!subject) {
        state.SkipWithError("set not found or not imported");
        return;
    }
    Index(subject->Step(), state);
    if (!fresh) subject->Step()->ExtractBoardNet(kGap);
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh && state.iterations() > 0) {
            subject.reset();
            subject = make();
            Index(subject->Step(), state);
        }
        ZrStep* step = subject->Step();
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
    // The board is released after the timed loop.
}

void BM_Generated(benchmark::State& state, Run run) {
    const int features = static_cast<int>(state.range(0));
    RunOn(state, [features] { return std::unique_ptr<Subject>(new Generated(features)); }, run);
}

void BM_RealSet(benchmark::State& state, const char* set, Run run) {
    const std::filesystem::path folder = SetFolder(set);
    RunOn(state,
          [folder]() -> std::unique_ptr<Subject> {
              if (!std::filesystem::is_directory(folder)) return nullptr;
              auto job = std::make_unique<RealSet>(folder);
              if (!job->Ok()) return nullptr;
              return job;
          },
          run);
}

int GeneratedIterations() {
    const char* env = std::getenv("PELLORA_NETS_ITERATIONS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 2;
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
        ->Iterations(GeneratedIterations())
GENERATED(NetExtract, Run::NetExtract);
GENERATED(BoardNet, Run::BoardNet);
GENERATED(BoardNetAgain, Run::BoardNetAgain);
GENERATED(BoardNetOnly, Run::BoardNetOnly);

#define REAL_SET(name, set)                                                                                \
    BENCHMARK_CAPTURE(BM_RealSet, name##_NetExtract, set, Run::NetExtract)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK_CAPTURE(BM_RealSet, name##_BoardNet, set, Run::BoardNet)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK_CAPTURE(BM_RealSet, name##_BoardNetAgain, set, Run::BoardNetAgain)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK_CAPTURE(BM_RealSet, name##_BoardNetOnly, set, Run::BoardNetOnly)->Unit(benchmark::kMillisecond)->Iterations(3)
REAL_SET(siemens, "siemens");
REAL_SET(allegro, "allegro");
REAL_SET(pads, "pads");

}  // namespace

BENCHMARK_MAIN();
