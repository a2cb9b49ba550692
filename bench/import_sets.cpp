// Import of whole fabrication sets, each into a fresh job and step, after a
// first import that brings the files into the page cache: the largest public
// sets of the shared test data and a generated set shaped like a large
// 14-layer board (synthetic_set_util.h; written once under the temporary
// folder). Per set: the time of one import, features per second (features =
// entities of every layer read), the input's bytes per second, the region
// vertices read, and the process's peak resident memory once the set is in.
// Sets that are absent are skipped.
//
// BM_ImportSet runs GerberImport alone and reads the files one after the
// other on one thread (its CPU column is that thread's time). BM_IntakeSet
// runs the general intake's full path: the import, then layer renaming and
// sorting, mask pads, drill format guessing and colours. Its import reads
// the files on every core the process may use, and its CPU column counts
// the calling thread alone: run it under `taskset -c <one core>` for the
// whole path on one core.
// BM_ImportSetParallel reads the files on the given number of threads: wall
// time, with the CPU time of the whole process beside it (run it under
// `taskset` with as many cores as threads).
//
// start_rss_mb is the resident memory of the process before any import: the
// libraries loaded and whatever they set up. Before each figure the freed
// heap is given back and the peak count restarted (clear_refs), so
// peak_rss_mb is the peak of that figure's imports alone, from a resident
// memory of run_start_rss_mb (which may hold what earlier figures left, such
// as the shared symbol cache). Where the peak cannot be restarted,
// peak_restarted is 0 and peak_rss_mb is the process's peak so far: read a
// set's own peak from a run of that set alone
// (--benchmark_filter=BM_ImportSet/<set>$).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "gerber_bench_util.h"
#include "import_bench_util.h"
#include "synthetic_set_util.h"

namespace {

// The resident memory when the program is loaded.
const long kStartRssKiB = gerber_bench::RssKiB();

std::filesystem::path DataRoot() {
    const char* env = std::getenv("PELLORA_TESTDATA");
    return std::filesystem::path(env && *env ? env : PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
}

// The folder of a named set: "synthetic" is generated, the others are
// folders of the shared test data.
std::string SetFolder(const std::string& set) {
    if (set == "synthetic")
        return synthetic_set::MakeSet(std::filesystem::temp_directory_path() / "pellora-bench-import-sets" / "synthetic-2")
            .string();
    return (DataRoot() / set).string();
}

// How a set is imported into a new job, which the caller releases.
enum class Path { Import, Intake };

// The number of features read into the job.
long long CountFeatures(ZrJob* job) {
    long long features = 0;
    for (ZrLayerref* l : job->GetSteps().back()->GetAllLayerref())
        features += static_cast<long long>(l->GetAllEntity().size());
    return features;
}

// Imports the folder into a new job, which the caller releases; false when
// it failed.
bool ImportOnce(const std::string& folder, ZrJob*& job, int threads, Path path) {
    if (path == Path::Intake) {
        job = ZrJob::Create();
        std::string warning;
        return AutoTreatParsePost(job, {ZrStringToWString(folder)}, warning);
    }
    bool ok = false;
    job = import_bench::ImportFolder(folder, &ok, threads);
    return ok;
}

// Bytes of the files read into layers and vertices of their regions.
void CountInput(ZrJob* job, double& bytes, double& vertices) {
    bytes = vertices = 0;
    for (ZrLayerref* l : job->GetSteps().back()->GetAllLayerref()) {
        bytes += l->GetFileFormat()->GetBufferLen();
        for (ZrEntity* e : l->GetAllEntity()) {
            if (e->GetEntityType() != ENTITY_SURFACE) continue;
            auto* s = static_cast<ZrSurface*>(e);
            for (list_head* p = s->GetLoopHead()->next; p != s->GetLoopHead(); p = p->next)
                vertices += ZrGeoLoop::FromLink(p)->GetVertexCount();
        }
    }
}

void ImportSet(benchmark::State& state, const char* set, int threads, Path path = Path::Import) {
    const std::string folder = SetFolder(set);
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError("set not found");
        return;
    }
    const bool restarted = gerber_bench::RestartPeakRss();
    const long runStartKiB = gerber_bench::RssKiB();
    ZrJob* job = nullptr;
    if (!ImportOnce(folder, job, threads, path)) {
        job->Release();
        state.SkipWithError("import failed");
        return;
    }
    // Counted once, outside the timing: every import reads the same model.
    const long long features = CountFeatures(job);
    double bytes = 0, vertices = 0;
    CountInput(job, bytes, vertices);
    job->Release();
    for (auto _ : state) {
        if (!ImportOnce(folder, job, threads, path)) state.SkipWithError("import failed");
        // Releasing the model is not part of the import.
        state.PauseTiming();
        job->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * features);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
    state.counters["features"] = static_cast<double>(features);
    state.counters["region_vertices"] = vertices;
    state.counters["peak_rss_mb"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
    state.counters["start_rss_mb"] = static_cast<double>(kStartRssKiB) / 1024.0;
    state.counters["run_start_rss_mb"] = static_cast<double>(runStartKiB) / 1024.0;
    state.counters["peak_restarted"] = restarted ? 1 : 0;
}

void BM_ImportSet(benchmark::State& state, const char* set) {
    ImportSet(state, set, 1);
}

void BM_IntakeSet(benchmark::State& state, const char* set) {
    ImportSet(state, set, 1, Path::Intake);
}

void BM_ImportSetParallel(benchmark::State& state, const char* set) {
    ImportSet(state, set, static_cast<int>(state.range(0)));
}

#define IMPORT_SET(name, set)                                                               \
    BENCHMARK_CAPTURE(BM_ImportSet, name, set)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(BM_IntakeSet, name, set)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_CAPTURE(BM_ImportSetParallel, name, set)                                     \
        ->Arg(2)                                                                           \
        ->Arg(8)                                                                           \
        ->UseRealTime()                                                                    \
        ->MeasureProcessCPUTime()                                                          \
        ->Unit(benchmark::kMillisecond)
IMPORT_SET(siemens, "siemens");
IMPORT_SET(allegro, "allegro");
IMPORT_SET(orcad, "orcad");
IMPORT_SET(pads, "pads");
IMPORT_SET(kicad_older, "kicad-older");
IMPORT_SET(synthetic, "synthetic");

}  // namespace
