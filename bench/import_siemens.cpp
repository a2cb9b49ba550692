// GerberImport of the whole Xpedition set of the shared test data (the .gdo
// Gerber layers and the .ncd Excellon files) into a fresh job and step.
// Skips when the folder is absent.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

std::string SetFolder() {
    const char* env = std::getenv("PELLORA_TESTDATA");
    return (std::filesystem::path(env && *env ? env : PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens")
        .string();
}

void BM_ImportSiemens(benchmark::State& state) {
    const std::string folder = SetFolder();
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError("gerbonara/tests/resources/siemens not found");
        return;
    }
    std::size_t layers = 0;
    for (auto _ : state) {
        ZrJob* job = ZrJob::Create();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        GerberImport* g = GerberImport::Create();
        g->SetJobW(job);
        g->SetStep(step);
        g->paths = {ZrStringToWString(folder)};
        std::atomic<int> done{0}, total{0};
        if (!g->StartImport(done, total)) state.SkipWithError("import failed");
        layers = step->GetAllLayerref().size();
        g->Release();
        state.PauseTiming();
        job->Release();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_ImportSiemens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
