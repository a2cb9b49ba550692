// GerberImport of the whole Xpedition set of the shared test data (the .gdo
// Gerber layers and the .ncd Excellon files) into a fresh job and step.
// Skips when the folder is absent.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "import_bench_util.h"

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
    // The first import pays the page faults of a fresh heap; it is reported
    // apart (first_import_ms) and the loop measures the steady state.
    const auto start = std::chrono::steady_clock::now();
    import_bench::ImportFolder(folder)->Release();
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    for (auto _ : state) {
        bool ok = false;
        ZrJob* job = import_bench::ImportFolder(folder, &ok);
        if (!ok) state.SkipWithError("import failed");
        layers = job->GetSteps().back()->GetAllLayerref().size();
        state.PauseTiming();
        job->Release();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["first_import_ms"] = firstMs;
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_ImportSiemens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
