// Sniffing of large files that are not CAM data: a CSV-like text file and a
// binary file, each of the given size, through every content test the import
// applies to an unrecognised file. Linear in size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "boardkit/camio/GerberImport.h"

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("pellora_sniff_") + name)).string();
}

// A CSV-like table: numbered rows of names and values, no CAM codes.
void WriteCsv(const std::string& path, std::size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::mt19937 rng(7);
    std::string row;
    std::size_t written = 0;
    for (std::size_t n = 0; written < bytes; ++n) {
        row = std::to_string(n) + ",part_" + std::to_string(rng() % 100000) + "," + std::to_string(rng() % 1000) +
              "." + std::to_string(rng() % 100) + ",resistor,0603,top\n";
        std::fwrite(row.data(), 1, row.size(), f);
        written += row.size();
    }
    std::fclose(f);
}

void WriteBinary(const std::string& path, std::size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::mt19937 rng(11);
    std::string block(1 << 16, '\0');
    for (std::size_t written = 0; written < bytes; written += block.size()) {
        for (char& c : block) c = static_cast<char>(rng());
        std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
}

bool SniffAll(std::FILE* f) {
    return GerberImport::IsRs274X(f) || GerberImport::IsRs274D(f) || GerberImport::IsExcellon(f);
}

void BM_SniffPair(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string csv = TempPath("csv"), bin = TempPath("bin");
    WriteCsv(csv, bytes);
    WriteBinary(bin, bytes);
    std::FILE* a = std::fopen(csv.c_str(), "rb");
    std::FILE* b = std::fopen(bin.c_str(), "rb");
    for (auto _ : state) {
        benchmark::DoNotOptimize(SniffAll(a));
        benchmark::DoNotOptimize(SniffAll(b));
    }
    std::fclose(a);
    std::fclose(b);
    std::remove(csv.c_str());
    std::remove(bin.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(2 * bytes));
}

// Megabytes per file.
BENCHMARK(BM_SniffPair)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
