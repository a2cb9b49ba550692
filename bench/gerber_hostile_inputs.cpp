// Reading the Gerber inputs that once exhausted the reader (the fuzz
// regressions of the gerber target) with the product's default read limits,
// as a layer is loaded: read, then its index. One benchmark per file; CPU
// time is the figure (the machine may be shared), split into the program's
// own (user_s) and the system's (sys_s): the system time is mostly the first
// touch of fresh pages, which costs far more in a virtual machine than on
// bare hardware.
//
// These are the slowest inputs of the fuzz replay under the sanitizers
// (fuzz_replay_test): built in a tree configured as the test command's
// AddressSanitizer tree plus -DPELLORA_BUILD_BENCH=ON, this program gives
// their sanitized figures, each a read as the replay's gerber target makes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/gerber_bench_util.h"
#include "boardkit/camio/ReadLimits.h"
#include "boardkit/model/ZrLineReader.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void ReadOne(benchmark::State& state, const std::string& path) {
    std::string text;
    if (!ZrLineReader::ReadFileText(path, text)) {
        state.SkipWithError("not readable");
        return;
    }
    // PELLORA_BENCH_FEATURE_BYTES sets another byte budget, to compare.
    ReadLimits limits;
    if (const char* bytes = std::getenv("PELLORA_BENCH_FEATURE_BYTES")) limits.maxFeatureBytes = std::atoll(bytes);
    SetReadLimits(limits);
    std::size_t entities = 0;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        ZrLayerref* layer = gerber_bench::Read(text);
        layer->Update();
        entities = layer->GetAllEntity().size();
        layer->Release();
    }
    getrusage(RUSAGE_SELF, &after);
    const double n = static_cast<double>(state.iterations());
    state.counters["user_s"] = (Seconds(after.ru_utime) - Seconds(before.ru_utime)) / n;
    state.counters["sys_s"] = (Seconds(after.ru_stime) - Seconds(before.ru_stime)) / n;
    state.counters["features"] = static_cast<double>(entities);
    state.counters["peak_rss_MiB"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}

// Registers one benchmark per stored input, in name order.
bool RegisterInputs() {
    const fs::path folder = fs::path(PELLORA_SOURCE_DIR) / "fuzz" / "regressions" / "gerber";
    std::vector<fs::path> paths;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths)
        benchmark::RegisterBenchmark(p.filename().string().c_str(),
                                     [path = p.string()](benchmark::State& s) { ReadOne(s, path); })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(1);
    return true;
}

const bool kRegistered = RegisterInputs();

}  // namespace
