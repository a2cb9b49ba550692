// Packing and unpacking of a 100 MB JSON result file: throughput both ways
// in memory, and the peak memory that packing and unpacking a file add (the
// whole source and the packed copy are held at once).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "boardkit/model/ZrCompress.h"

namespace {

constexpr std::size_t kJsonBytes = 100u << 20;

// Audit-result-like JSON of about 100 MB, the same on every run.
const std::string& Json() {
    static const std::string json = [] {
        std::string s = "{\"results\":[\n";
        s.reserve(kJsonBytes + 4096);
        unsigned seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        static const char* const items[] = {"line_width", "spacing", "annular_ring", "drill_to_copper", "pad_size"};
        static const char* const layers[] = {"top", "bottom", "inner1", "inner2", "smt", "smb"};
        while (s.size() < kJsonBytes) {
            const unsigned r = next();
            s += "  {\"item\":\"" + std::string(items[r % 5]) + "\",\"layer\":\"" + layers[(r / 5) % 6] +
                 "\",\"value\":" + std::to_string((r % 100000) / 1000.0) + ",\"x\":" + std::to_string(next() % 300000) +
                 ",\"y\":" + std::to_string(next() % 200000) + ",\"grade\":" + std::to_string(r % 3) + "},\n";
        }
        s += "]}\n";
        return s;
    }();
    return json;
}

const std::string& Packed() {
    static const std::string packed = [] {
        char* out = nullptr;
        const int n = ZrCompress().CompressMemory(Json().data(), static_cast<int>(Json().size()), out);
        std::string s(out, static_cast<std::size_t>(n > 0 ? n : 0));
        delete[] out;
        return s;
    }();
    return packed;
}

void BM_CompressMemory(benchmark::State& state) {
    const std::string& json = Json();
    int size = 0;
    for (auto _ : state) {
        char* out = nullptr;
        size = ZrCompress().CompressMemory(json.data(), static_cast<int>(json.size()), out);
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    state.counters["ratio"] = static_cast<double>(json.size()) / size;
}
BENCHMARK(BM_CompressMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecompressMemory(benchmark::State& state) {
    const std::string& packed = Packed();
    for (auto _ : state) {
        char* out = nullptr;
        const int n = ZrCompress().DecompressMemory(packed.data(), static_cast<int>(packed.size()), out);
        if (n != static_cast<int>(Json().size())) state.SkipWithError("unpacking failed");
        benchmark::DoNotOptimize(out);
        delete[] out;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Json().size()));
}
BENCHMARK(BM_DecompressMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field) {
    long value = -1;
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, std::strlen(field), field) == 0 && line[std::strlen(field)] == ':')
            value = std::atol(line.c_str() + std::strlen(field) + 1);
    }
    return value;
}

// Runs op in a child process and returns the growth of its peak resident
// memory over its resident memory at the start, in KiB.
template <class Op>
long PeakGrowthKiB(Op op) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Start the peak afresh at the current resident size.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKiB("VmRSS");
        long growth = op() == 0 ? StatusKiB("VmHWM") - base : -1;
        if (write(fds[1], &growth, sizeof growth) != sizeof growth) _exit(1);
        _exit(0);
    }
    long growth = -1;
    if (pid > 0 && read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    return growth;
}

// Peak memory that CompressFile and DecompressFile add, as a multiple of the
// file size.
void BM_PeakMemoryOfFiles(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::current_path() / "bench-compress-files";
    std::filesystem::create_directories(dir);
    const std::string json = (dir / "result.json").string(), pack = (dir / "result.pack").string(),
                      back = (dir / "back.json").string();
    std::ofstream(json, std::ios::binary) << Json();
    long packKiB = 0, unpackKiB = 0;
    for (auto _ : state) {
        packKiB = PeakGrowthKiB([&] { return ZrCompress().CompressFile(json.c_str(), pack.c_str()); });
        unpackKiB = PeakGrowthKiB([&] { return ZrCompress().DecompressFile(pack.c_str(), back.c_str()); });
    }
    if (packKiB < 0 || unpackKiB < 0) state.SkipWithError("packing the file failed");
    const double fileKiB = static_cast<double>(Json().size()) / 1024;
    state.counters["pack_peak_x"] = packKiB / fileKiB;
    state.counters["unpack_peak_x"] = unpackKiB / fileKiB;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryOfFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
