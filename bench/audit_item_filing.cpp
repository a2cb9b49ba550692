// The spacing item's grading and filing step fed with many synthetic
// findings over 8 layers, and the destruction of the run context that then
// owns every record. Reports the resident-memory growth of the filing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditMinLineSpace.h"

namespace {

constexpr int kLayers = 8;

// Resident memory of the process in MB.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// `count` findings spread over the layers and the three kinds, with
// distances from 0.05 to 0.254 mm so that every band is hit.
struct SyntheticFindings {
    TestBoard board;
    std::vector<std::unique_ptr<MinLineSpaceResult>> owned;
    ZrAuditMinLineSpace::Findings kinds[3];

    explicit SyntheticFindings(int count) {
        std::vector<ZrLayerref*> layers;
        for (int i = 0; i < kLayers; ++i)
            layers.push_back(board.AddLayer(L"l" + std::to_wstring(i + 1), LAYER_SIGNAL));
        owned.reserve(count);
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<MinLineSpaceResult>());
            MinLineSpaceResult* f = owned.back().get();
            f->pLayer = layers[i % kLayers];
            f->dDistance = 0.05 + 0.204 * (i % 1000) / 999.0;
            f->point1 = AcGePoint2d(i * 0.001, 0.0);
            f->point2 = AcGePoint2d(i * 0.001, f->dDistance);
            kinds[(i / kLayers) % 3].push_back(f);
        }
    }
};

void SetUpItem(ZrAuditMinLineSpace& item) {
    item.genLimit = 0.254;
    item.upLimit = 0.124;
    item.lowLimit = 0.0990001;
}

void BM_SpacingGradeAndFile(benchmark::State& state) {
    SyntheticFindings findings(static_cast<int>(state.range(0)));
    double growth = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto context = std::make_unique<ZrAuditContext>();
        auto item = std::make_unique<ZrAuditMinLineSpace>(context.get());
        SetUpItem(*item);
        const double before = ResidentMb();
        state.ResumeTiming();

        item->GradeFindings(findings.kinds[0], findings.kinds[1], findings.kinds[2]);

        state.PauseTiming();
        // The first run shows the growth; later ones reuse freed memory.
        growth = std::max(growth, ResidentMb() - before);
        item.reset();
        context.reset();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth;
}

void BM_SpacingContextDestruction(benchmark::State& state) {
    SyntheticFindings findings(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto context = std::make_unique<ZrAuditContext>();
        auto item = std::make_unique<ZrAuditMinLineSpace>(context.get());
        SetUpItem(*item);
        item->GradeFindings(findings.kinds[0], findings.kinds[1], findings.kinds[2]);
        // Items go before their context.
        item.reset();
        state.ResumeTiming();

        context.reset();
    }
}

}  // namespace

BENCHMARK(BM_SpacingGradeAndFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpacingContextDestruction)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
