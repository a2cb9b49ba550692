// File-kind tests over large inputs, in MB/s: a 200 MB generated RS-274X
// file (decided within its first lines), and a 200 MB text that ends in M30
// but never holds a complete D code or a tool, so every line passes the
// literal pre-filters and is searched to the end. PELLORA_BENCH_FILEKIND_MB
// sets another size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "auditcore/intake/FileKindTests.h"

namespace {

long long Bytes() {
    const char* mb = std::getenv("PELLORA_BENCH_FILEKIND_MB");
    return (mb ? std::atoll(mb) : 200) * 1000 * 1000;
}

std::string Folder() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pellora-bench-filekind";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Writes `header`, then numbered copies of `body` ("%d" twice) until the file
// holds `bytes` bytes, then `tail`. Reuses a file of the right size.
std::string Make(const char* name, const char* header, const char* body, const char* tail) {
    const std::string path = Folder() + "/" + name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) >= static_cast<std::uintmax_t>(Bytes()) && !ec) return path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::fputs(header, f);
    long long written = 0;
    char line[128];
    for (long i = 0; written < Bytes(); ++i) {
        const int n = std::snprintf(line, sizeof line, body, 100000 + i % 900000, 200000 + (i * 7) % 700000);
        std::fwrite(line, 1, n, f);
        written += n;
    }
    std::fputs(tail, f);
    std::fclose(f);
    return path;
}

const std::string& Gerber() {
    static const std::string path = Make("board.gbr", "G04 generated*\n%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.100*%\nD10*\n",
                                         "X%dY%dD01*\n", "M02*\n");
    return path;
}

// Coordinates with D codes but no "*" and no tool: the D-code patterns pass
// their pre-filter on every line and never match, so no test ever decides.
const std::string& Worst() {
    static const std::string path = Make("worst2.txt", "", "X%dY%dD12\n", "M30\n");
    return path;
}

void Report(benchmark::State& state, const std::string& path) {
    std::error_code ec;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path, ec)));
}

void BM_Rs274xGenerated(benchmark::State& state) {
    const std::string& path = Gerber();
    for (auto _ : state) {
        int mode = -1;
        benchmark::DoNotOptimize(intake::Rs274xFileCheck(path, mode));
    }
    Report(state, path);
}
BENCHMARK(BM_Rs274xGenerated)->Unit(benchmark::kMillisecond);

void BM_Rs274dWorstCase(benchmark::State& state) {
    const std::string& path = Worst();
    for (auto _ : state) benchmark::DoNotOptimize(intake::Rs274dFileCheck(path));
    Report(state, path);
}
BENCHMARK(BM_Rs274dWorstCase)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Rs274xWorstCase(benchmark::State& state) {
    const std::string& path = Worst();
    for (auto _ : state) {
        int mode = -1;
        benchmark::DoNotOptimize(intake::Rs274xFileCheck(path, mode));
    }
    Report(state, path);
}
BENCHMARK(BM_Rs274xWorstCase)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExcellonWorstCase(benchmark::State& state) {
    const std::string& path = Worst();
    for (auto _ : state) benchmark::DoNotOptimize(intake::ExcellonFileCheck(path));
    Report(state, path);
}
BENCHMARK(BM_ExcellonWorstCase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
