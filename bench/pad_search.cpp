// The component search over a placement file of 20,000 components,
// offscreen: refreshing the table from the job's coordinate folder (walk,
// placement file read, 80,000 cells), and one designator search that
// matches the last row and navigates the board view to it. Targets: a
// refresh under 500 ms, a search under 10 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "bench/QtBenchMain.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/zrSearchPadPos.h"
#include "deskshell/shell/ZrRecentlyFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kComponents = 20000;

fs::path BenchFolder() {
    return fs::temp_directory_path() / ("pellora_pad_search_" + std::to_string(getpid()));
}

// A converter-style placement CSV of `count` components on both sides.
void WritePlacement(const fs::path& file, int count) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "Designator,Footprint,Mid X,Mid Y,Ref X,Ref Y,Pad X,Pad Y,Layer,Rotation\n";
    for (int i = 0; i < count; ++i) {
        const double x = (i % 200) * 1.27, y = (i / 200) * 1.27;
        out << "C" << i + 1 << ",0603," << x << "mm," << y << "mm," << x << "mm," << y << "mm," << x << "mm," << y
            << "mm," << (i % 2 ? "B" : "T") << "," << (i % 4) * 90 << "\n";
    }
}

// A workspace with an empty work step, its file record naming the
// coordinate folder, and the search dialog bound to it.
struct Rig {
    ZrWinMsg bridge;
    zrSearchPadPos dialog;
    fs::path folder = BenchFolder();
    Rig() {
        WritePlacement(folder / "pnp" / "placement.csv", kComponents);
        bridge.workspace = ZrWorkspace::Create();
        bridge.ready = true;
        ZrJob* job = bridge.workspace->GetCurJob();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        job->SetWorkStep(step->GetStepName());
        bridge.workspace->setFileId(77);
        ZrJobFileInfo info;
        info.converted = true;
        info.convertedPaths = QStringList{QStringLiteral("gerber"), QStringLiteral("bom"),
                                          QString::fromStdString(folder.string())};
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(77, info);
        dialog.winMsg = &bridge;
    }
    ~Rig() {
        bridge.workspace->Release();
        fs::remove_all(folder);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
};

void BM_PadSearchRefresh(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.dialog.refreshCoordInfo();
        if (rig.dialog.tableWidgetCoordInfo->rowCount() != kComponents) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_PadSearchFind(benchmark::State& state) {
    Rig rig;
    rig.dialog.refreshCoordInfo();
    QTableWidget* table = rig.dialog.tableWidgetCoordInfo;
    // The rows are in designator order; the last one is the worst case.
    const QString last = table->item(table->rowCount() - 1, 0)->text().toUpper();
    rig.dialog.searchlineEdit->setText(last);
    for (auto _ : state) {
        rig.dialog.searchBtnClicked();
        if (table->selectionModel()->selectedRows().size() != 1) state.SkipWithError("not found");
    }
}

}  // namespace

BENCHMARK(BM_PadSearchRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PadSearchFind)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv, BenchFolder().string() + "_home");
}
