// Reading a 10 000-line placement file and turning every component into a
// board point: a quoted CSV file with mil suffixes and a blank-separated
// text file, each written once before the runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtInquire.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// Generates the same placement data in one of two layouts, then times a fresh SmtInquire from
// setting the path to holding the full point list. Writing and deleting the file lie outside the
// timed loop, but happen again each time the library calls the benchmark function.
constexpr int kLines = 10000;

std::string WritePlacement(bool csv) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (csv ? "pellora_placement_bench.csv" : "pellora_placement_bench.txt"))
            .string();
    // Binary mode keeps the written CR LF pairs unchanged on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << (csv ? "\"Designator\",\"Footprint\",\"Mid X\",\"Mid Y\",\"Layer\",\"Rotation\",\"Comment\"\r\n"
                : "Designator Footprint Mid X Mid Y TB Rotation Comment\r\n");
    for (int i = 0; i < kLines; ++i) {
        // Positions form a 200-column grid without duplicates: i = 250 gives column 50, row 1, so
        // 1375.000000mil and 140.250000mil.
        const std::string x = std::to_string(100 + (i % 200) * 25.5) + "mil";
        const std::string y = std::to_string(100 + (i / 200) * 40.25) + "mil";
        // Only the quoted form has a blank inside the comment; a text row must stay at seven
        // blank-separated fields.
        if (csv)
            out << "\"R" << i << "\",\"0805_REFL\",\"" << x << "\",\"" << y << "\",\"" << (i % 3 ? "T" : "B")
                << "\",\"90.00\",\"1K 1%\"\r\n";
        else
            out << "R" << i << " 0805_REFL " << x << " " << y << " " << (i % 3 ? "T" : "B") << " 90.00 1K\r\n";
    }
    return path;
}

void ReadAndConvert(benchmark::State& state, bool csv) {
    const std::wstring path = ZrStringToWString(WritePlacement(csv));
    std::size_t points = 0;
    for (auto _ : state) {
        SmtInquire inquire;
        inquire.SetFileDir(path);
        std::vector<STUACGEPOINTINFO> all;
        inquire.GetAllPoint(0, "", all);
        points = all.size();
        benchmark::DoNotOptimize(all);
    }
    state.counters["points"] = static_cast<double>(points);
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(ZrWStringToUTF8(path.c_str())), ec);
}

void BM_PlacementReadCsv(benchmark::State& state) { ReadAndConvert(state, true); }
void BM_PlacementReadText(benchmark::State& state) { ReadAndConvert(state, false); }
BENCHMARK(BM_PlacementReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementReadText)->Unit(benchmark::kMillisecond);

}  // namespace
