// The repeated-designator search of the BOM row check over a whole sheet:
// 3000 rows of 5 designators each, every row checked, as the check does with
// fresh row records (their designator lists are filled by the first search).
// Half the cells are comma lists, half ranges; every 50th row repeats a
// designator of another row. The counter "flagged" is the number of rows
// that got a message.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "auditcore/bomsmt/DesignatorList.h"

namespace {

std::vector<STUBOMINFO> DesignatorSheet(int rows) {
    std::vector<STUBOMINFO> sheet(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const std::string prefix = i % 3 == 0 ? "R" : i % 3 == 1 ? "C" : "U";
        const int first = 5 * i + 1;
        std::string text;
        if (i % 2 == 0) {
            for (int k = 0; k < 5; ++k) text += (k ? "," : "") + prefix + std::to_string(first + k);
        } else {
            text = prefix + std::to_string(first) + "-" + prefix + std::to_string(first + 4);
        }
        if (i % 50 == 49) text += ",R1";
        sheet[static_cast<std::size_t>(i)].designatorText = text;
    }
    return sheet;
}

void BM_RepeatSearchWholeSheet(benchmark::State& state) {
    const std::vector<STUBOMINFO> fresh = DesignatorSheet(static_cast<int>(state.range(0)));
    int flagged = 0;
    for (auto _ : state) {
        std::vector<STUBOMINFO> rows = fresh;
        flagged = 0;
        std::string message;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            FindRepeatedDesignators(rows, static_cast<int>(i), rows[i].designatorText, message);
            flagged += message.empty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(message);
    }
    state.counters["flagged"] = flagged;
}
BENCHMARK(BM_RepeatSearchWholeSheet)->Arg(3000)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
