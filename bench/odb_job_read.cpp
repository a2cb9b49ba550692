// Unpacking and reading generated ODB++ jobs of 50, 100 and 200 MB of
// features text (the largest has 50 layers of 4 MB, lines and pads of about
// 32 bytes a record: some 6 million features). Reports the features read,
// the peak resident memory of the read (peak_rss_MB: the freed heap is given
// back and the peak count restarted before each size, so each size's peak
// is its own; peak_restarted 0 where the system does not allow that) and
// the resident memory it started from (start_rss_MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "jobarchive/JobArchive.h"
#include "jobarchive/OdbTar.h"
#include "gerber_bench_util.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchRoot() {
    return fs::temp_directory_path() / ("pellora_odb_read_" + std::to_string(::getpid()));
}

// A job of `layers` layers of about `bytes` each, packed as "<root>/job<mb>.tgz".
std::string MakeJob(int layers, std::size_t bytes) {
    const fs::path root = BenchRoot();
    const std::string name = "job" + std::to_string(layers * bytes >> 20);
    const fs::path archive = root / (name + ".tgz");
    if (fs::exists(archive)) return archive.string();
    const fs::path job = root / "src" / name;
    fs::create_directories(job / "matrix");
    fs::create_directories(job / "misc");
    std::ofstream(job / "misc/info") << "JOB_NAME=" << name << "\nUNITS=MM\n";
    std::ofstream matrix(job / "matrix/matrix");
    matrix << "STEP {\n COL=1\n NAME=pcb\n}\n";
    for (int l = 0; l < layers; ++l)
        matrix << "LAYER {\n ROW=" << l + 1 << "\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=l" << l
               << "\n POLARITY=POSITIVE\n}\n";
    matrix.close();
    fs::create_directories(job / "steps/pcb");
    std::ofstream(job / "steps/pcb/profile") << "S P 0\nOB 0 0 I\nOS 100 0\nOS 100 100\nOS 0 100\nOS 0 0\nOE\nSE\n";
    for (int l = 0; l < layers; ++l) {
        const fs::path folder = job / "steps/pcb/layers" / ("l" + std::to_string(l));
        fs::create_directories(folder);
        std::ofstream out(folder / "features");
        out << "UNITS=MM\n$0 r200\n$1 rect500x300\n";
        std::size_t written = 0;
        for (int i = 0; written < bytes; ++i) {
            const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.5;
            char line[128];
            const int n = (i % 2) ? std::snprintf(line, sizeof line, "L %.4f %.4f %.4f %.4f 0 P 0\n", x, y, x + 0.3, y)
                                  : std::snprintf(line, sizeof line, "P %.4f %.4f 1 P 0 0\n", x, y);
            out.write(line, n);
            written += static_cast<std::size_t>(n);
        }
    }
    std::string reason;
    WriteTarGz((root / "src").string(), name, archive.string(), reason);
    fs::remove_all(root / "src");
    return archive.string();
}

long long CountFeatures(ZrJob* job) {
    long long features = 0;
    for (ZrStep* step : job->GetSteps())
        for (ZrLayerref* l : step->GetAllLayerref()) features += static_cast<long long>(l->GetAllEntity().size());
    return features;
}

void BM_ReadJob(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    const std::size_t bytes = static_cast<std::size_t>(state.range(1)) << 20;
    const std::string archive = MakeJob(layers, bytes);
    const fs::path work = BenchRoot() / "work";
    const bool restarted = gerber_bench::RestartPeakRss();
    const long startKiB = gerber_bench::RssKiB();
    long long features = 0;
    for (auto _ : state) {
        ZrJob* job = ZrJob::Create();
        JobArchive reader(ZrStringToWString(archive), ZrStringToWString(work.string()));
        reader.SetThisJob(job);
        reader.SetDeleteFile(true);
        std::atomic<int> done{0}, total{0};
        if (!reader.Parse(done, total)) state.SkipWithError(reader.GetReason().c_str());
        state.PauseTiming();
        features = CountFeatures(job);
        job->Release();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(layers) * double(bytes >> 20);
    state.counters["features"] = double(features);
    state.counters["peak_rss_MB"] = double(gerber_bench::PeakRssKiB()) / 1024.0;
    state.counters["start_rss_MB"] = double(startKiB) / 1024.0;
    state.counters["peak_restarted"] = restarted ? 1 : 0;
}

BENCHMARK(BM_ReadJob)->Args({50, 1})->Args({50, 2})->Args({50, 4})->Unit(benchmark::kMillisecond)->Iterations(1);

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(BenchRoot(), ec);
    }
} g_cleanup;

}  // namespace
