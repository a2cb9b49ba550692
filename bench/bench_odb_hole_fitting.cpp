// One ODB++ surface record with 5,000 islands followed by 5,000 holes listed
// at the end, each hole fitted to the island that contains it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "boardkit/model/ZrJob.h"
#include "odb_bench_read.h"

namespace {

std::string Square(double x, double y, double side, char kind) {
    char text[256];
    std::snprintf(text, sizeof text, "OB %f %f %c\nOS %f %f\nOS %f %f\nOS %f %f\nOS %f %f\nOE\n", x, y, kind, x + side, y,
                  x + side, y + side, x, y + side, x, y);
    return text;
}

void BM_OdbHoleFitting(benchmark::State& state) {
    const long n = state.range(0);
    std::string text = "UNITS=MM\nS P 0\n";
    for (long i = 0; i < n; ++i) text += Square((i % 100) * 2.0, (i / 100) * 2.0, 1.5, 'I');
    // Holes in reverse order, so that most sit in islands far down the list.
    for (long i = n - 1; i >= 0; --i) text += Square((i % 100) * 2.0 + 0.5, (i / 100) * 2.0 + 0.5, 0.5, 'H');
    text += "SE\n";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pellora_bench_holes_" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary) << text;
    ZrJob* job = ZrJob::Create();
    for (auto _ : state) {
        bool read = false;
        std::size_t warnings = 0;
        ZrLayerref* layerref = ReadFeaturesForBench(path, job, read, warnings);
        if (warnings != 0) state.SkipWithError("a hole was not fitted");
        state.PauseTiming();
        ReleaseBenchLayer(layerref);
        state.ResumeTiming();
    }
    job->Release();
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_OdbHoleFitting)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
