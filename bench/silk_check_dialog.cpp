// The silkscreen check dialog's check on a large real board, as the user
// waits for it on the main thread: the hellboard (gEDA's thermal test board,
// 1.7 MB of front copper) with its fabrication drawing standing for both
// silkscreens over the copper of each side as the solder-mask openings.
// The busy dialog, the check and the listing are measured together. Its
// own main inside a QApplication; skipped without ../shared/testdata.
#include <benchmark/benchmark.h>

#include "QtBenchMain.h"

#include <QPushButton>
#include <filesystem>
#include <string>

#include "desk_bench_util.h"
#include "deskshell/boardview/ZrCheckSilkDlg.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-silk-check-dialog";

// Copies of the board's files under the names of their roles; the path
// list for the import, empty without the test data.
std::wstring HellboardSet() {
    const fs::path from = fs::path(PELLORA_TESTDATA_DIR) / "gerbv/example/hellboard";
    if (!fs::exists(from / "hellboard.front.gbr")) return std::wstring();
    const fs::path to = kBase / "hellboard";
    fs::create_directories(to);
    const std::pair<const char*, const char*> roles[] = {{"front", "top.gtl"}, {"back", "bot.gbl"},
                                                         {"front", "top.gts"}, {"back", "bot.gbs"},
                                                         {"fab", "top.gto"},   {"fab", "bot.gbo"}};
    std::wstring paths;
    for (const auto& r : roles) {
        fs::copy_file(from / (std::string("hellboard.") + r.first + ".gbr"), to / r.second,
                      fs::copy_options::overwrite_existing);
        paths += (to / r.second).wstring() + L"\n";
    }
    return paths;
}

void BM_SilkCheckHellboard(benchmark::State& state) {
    const std::wstring paths = HellboardSet();
    if (paths.empty()) {
        state.SkipWithError("no test data (../shared/testdata/gerbv/example/hellboard)");
        return;
    }
    desk_bench::Document doc(paths);
    ZrCheckSilkDlg dialog(&doc);
    dialog.winMsg = doc.bridge;
    for (auto _ : state) {
        dialog.pushButton_check->click();
        QCoreApplication::processEvents();
    }
    state.counters["top"] = static_cast<double>(dialog.TopFindings().size());
    state.counters["bottom"] = static_cast<double>(dialog.BottomFindings().size());
}
BENCHMARK(BM_SilkCheckHellboard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv, kBase);
}
