// GerberImport of whole public fabrication sets of the shared test data, each
// into a fresh job and step, one core, after a first import that brings the
// files into the page cache. Per set: CPU time of one import, features per
// second (features = entities of every layer read) and the process's peak
// resident memory once the set is in. Sets that are absent are skipped.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "gerber_bench_util.h"
#include "import_bench_util.h"

namespace {

std::filesystem::path DataRoot() {
    const char* env = std::getenv("PELLORA_TESTDATA");
    return std::filesystem::path(env && *env ? env : PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
}

// Imports the folder into a new job, which the caller releases; the number
// of features read, or -1 when it failed.
long long ImportOnce(const std::string& folder, ZrJob*& job) {
    bool ok = false;
    job = import_bench::ImportFolder(folder, &ok);
    if (!ok) return -1;
    long long features = 0;
    for (ZrLayerref* l : job->GetSteps().back()->GetAllLayerref())
        features += static_cast<long long>(l->GetAllEntity().size());
    return features;
}

void BM_ImportSet(benchmark::State& state, const char* set) {
    const std::string folder = (DataRoot() / set).string();
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError("set not found");
        return;
    }
    ZrJob* job = nullptr;
    long long features = ImportOnce(folder, job);
    job->Release();
    for (auto _ : state) {
        features = ImportOnce(folder, job);
        if (features < 0) state.SkipWithError("import failed");
        // Releasing the model is not part of the import.
        state.PauseTiming();
        job->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (features > 0 ? features : 0));
    state.counters["features"] = static_cast<double>(features);
    state.counters["peak_rss_mb"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}

BENCHMARK_CAPTURE(BM_ImportSet, siemens, "siemens")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportSet, allegro, "allegro")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportSet, orcad, "orcad")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportSet, pads, "pads")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportSet, kicad_older, "kicad-older")->Unit(benchmark::kMillisecond);

}  // namespace
