// Reading the 12-layer Xpedition set of the shared test data (every .gdo
// Gerber layer) into layer refs. Skips when the folder is absent.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/gerber_bench_util.h"
#include "boardkit/model/ZrLineReader.h"

namespace {

std::vector<std::string> LoadSet() {
    std::vector<std::string> texts;
    const char* env = std::getenv("PELLORA_TESTDATA");
    const std::filesystem::path dir =
        std::filesystem::path(env && *env ? env : PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens";
    std::error_code ec;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".gdo") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) {
        std::string text;
        if (ZrLineReader::ReadFileText(p, text)) texts.push_back(std::move(text));
    }
    return texts;
}

void BM_ReadSiemensSet(benchmark::State& state) {
    static const std::vector<std::string> texts = LoadSet();
    if (texts.empty()) {
        state.SkipWithError("gerbonara/tests/resources/siemens not found");
        return;
    }
    // The model keeps the layers it reads. Without this the freed layers of
    // one iteration go back to the system and the next one pays the page
    // faults again; the first read pays them once either way (see the
    // first_read_ms counter).
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) gerber_bench::Read(text)->Release();
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::size_t entities = 0, bytes = 0;
    for (auto _ : state) {
        entities = 0;
        for (const std::string& text : texts) {
            ZrLayerref* layer = gerber_bench::Read(text);
            entities += layer->GetAllEntity().size();
            layer->Release();
        }
    }
    for (const std::string& text : texts) bytes += text.size();
    state.counters["first_read_ms"] = firstMs;
    state.counters["files"] = static_cast<double>(texts.size());
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["peak_rss_MiB"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadSiemensSet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
