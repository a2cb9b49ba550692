// MD5 throughput over a 256 MiB buffer in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "auditcore/intake/MD5.h"

// Fills the buffer before the timed loop, so its pages are already touched when hashing starts.
static void BM_Md5Memory(benchmark::State& state) {
    // The argument is in MiB: 256 << 20 is 268,435,456 bytes.
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    std::vector<unsigned char> data(size);
    // 131 is odd, so every 256 bytes run through all byte values.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    for (auto _ : state) {
        MD5 md5(data.data(), data.size());
        std::string digest = md5.toString();
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Md5Memory)->Arg(256)->Unit(benchmark::kMillisecond);
