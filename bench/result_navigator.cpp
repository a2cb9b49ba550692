// The result navigator over a run of 200,000 gap records on 8 layers in 3
// kinds, offscreen: ShowResults with its first entry change (sorting, the
// entry texts and the result list), then the re-selection of one layer.
// Targets: under 1 s and under 300 ms. The argument is the list mode: 2
// lists the failing records only (a quarter of them, the default), 0 all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QListWidget>
#include <QRandomGenerator>
#include <memory>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "bench/QtBenchMain.h"
#include "deskshell/auditwindow/ZrAuditSol.h"

namespace {

const QString kFolder = QDir::tempPath() + QStringLiteral("/pellora_bench_result_navigator");
const QStringList kKinds{QStringLiteral("SegToSeg"), QStringLiteral("SegToPad"), QStringLiteral("PadToPad")};

struct Run {
    std::vector<std::unique_ptr<ResultBase>> records;
    ZrAuditSol::ResultMap map;
    QStringList layers;
};

Run MakeRun(int count) {
    Run run;
    for (int l = 1; l <= 8; ++l) run.layers << QStringLiteral("layer%1.gbr").arg(l);
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        auto* gap = new ResultShowSegSpirit;
        gap->value = random.bounded(0.25);
        gap->overLimit = random.bounded(4) == 0;
        gap->firstPoint = AcGePoint2d(random.bounded(100.0), random.bounded(100.0));
        gap->secondPoint = AcGePoint2d(gap->firstPoint.x + gap->value, gap->firstPoint.y);
        run.map[run.layers[i % 8]][kKinds[(i / 8) % 3]].push_back(gap);
        run.records.emplace_back(gap);
    }
    return run;
}

void BM_ShowResultsAndFirstEntry(benchmark::State& state) {
    const Run run = MakeRun(200000);
    ZrAuditSol navigator;
    navigator.ListModeBox()->setCurrentIndex(static_cast<int>(state.range(0)));
    std::size_t listed = 0;
    for (auto _ : state) {
        navigator.ShowResults(run.map, kKinds, run.layers, 0);
        QCoreApplication::processEvents();
        listed = navigator.ListedResults().size();
        state.PauseTiming();
        navigator.close();
        state.ResumeTiming();
    }
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ShowResultsAndFirstEntry)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReselectLayer(benchmark::State& state) {
    const Run run = MakeRun(200000);
    ZrAuditSol navigator;
    navigator.ListModeBox()->setCurrentIndex(static_cast<int>(state.range(0)));
    navigator.ShowResults(run.map, kKinds, run.layers, 0);
    QCoreApplication::processEvents();
    int row = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        // One layer, then all of them again.
        navigator.LayerList()->setCurrentRow(row++ % 8);
        QCoreApplication::processEvents();
        navigator.LayerList()->selectAll();
        QCoreApplication::processEvents();
        listed = navigator.ListedResults().size();
    }
    state.counters["listed"] = static_cast<double>(listed);
    navigator.close();
}
BENCHMARK(BM_ReselectLayer)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const int result = RunQtBenchmarks(argc, argv, (kFolder + QStringLiteral("/home")).toStdString());
    QDir(kFolder).removeRecursively();
    return result;
}
