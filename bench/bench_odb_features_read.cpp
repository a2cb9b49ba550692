// Reading a generated ODB++ features file of mixed lines, pads and arcs with
// 1,000 surfaces, then one index rebuild of the layer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "boardkit/model/ZrJob.h"
#include "odb_bench_read.h"

namespace {

// Generates the text in memory, writes it to a temporary file and reads that back into a new layer
// per iteration. One job serves all iterations and is released after the last layer, and each
// layer is released with timing paused.
std::string MakeFeatures(long records) {
    std::string text = "UNITS=MM\n$0 r200\n$1 rect500x300\n$2 oval400x200\n";
    char line[256];
    const long surfaces = 1000;
    for (long i = 0; i < records; ++i) {
        // 1,000 records to a row, 0.5 mm apart: record 2,500 lies at x = 250, y = 1.
        const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.5;
        switch (i % 3) {
            case 0:
                std::snprintf(line, sizeof line, "L %f %f %f %f 0 P 0;0=1\n", x, y, x + 0.3, y + 0.2);
                break;
            case 1:
                std::snprintf(line, sizeof line, "P %f %f %ld P 0 %ld\n", x, y, i % 3 == 1 ? 1L : 2L, i % 8);
                break;
            default:
                // A half circle of radius 0.2 from x to x + 0.4 about the midpoint.
                std::snprintf(line, sizeof line, "A %f %f %f %f %f %f 0 P 0 Y\n", x, y, x + 0.4, y, x + 0.2, y);
                break;
        }
        text += line;
        // Surfaces come on top of the records: 250,000 records give one at every 250th. Needs at
        // least 1,000 records, else the divisor is zero.
        if (i % (records / surfaces) == 0) {
            // A 0.4 mm square whose top edge is an arc; the last OS returns to the OB point to
            // close the contour.
            std::snprintf(line, sizeof line,
                          "S P 0\nOB %f %f I\nOS %f %f\nOS %f %f\nOC %f %f %f %f Y\nOS %f %f\nOE\nSE\n", x, y,
                          x + 0.4, y, x + 0.4, y + 0.4, x, y + 0.4, x + 0.2, y + 0.4, x, y);
            text += line;
        }
    }
    return text;
}

void BM_OdbFeaturesRead(benchmark::State& state) {
    // The process id keeps runs at the same time from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pellora_bench_features_" + std::to_string(::getpid())))
                                 .string();
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its size is taken.
        std::ofstream(path, std::ios::binary) << MakeFeatures(state.range(0));
    }
    const auto bytes = std::filesystem::file_size(path);
    ZrJob* job = ZrJob::Create();
    for (auto _ : state) {
        bool read = false;
        std::size_t warnings = 0;
        ZrLayerref* layerref = ReadFeaturesForBench(path, job, read, warnings);
        if (!read) state.SkipWithError("features file not read");
        state.PauseTiming();
        ReleaseBenchLayer(layerref);
        state.ResumeTiming();
    }
    job->Release();
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

}  // namespace

BENCHMARK(BM_OdbFeaturesRead)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
