// Loading a generated 3,000-row by 20-column CSV BOM into the BOM analysis
// window until its table shows (parse on the worker, header recognition,
// header combos, every row, and the result-column cells of the rows near
// the view), offscreen. Target: under 3 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>

#include <cstdlib>
#include <string>

#include "deskshell/bom/zrBomFileAnalysis.h"
#include "bench/QtBenchMain.h"

namespace {

const QString kFolder = QDir::tempPath() + QStringLiteral("/pellora_bench_bom_window");

// Writes the sheet and returns its path, or an empty string if the file cannot be opened. Cells
// are unquoted, so no value may contain a comma; designators are therefore separated by a space,
// as in "R1 R2".
QString WriteLargeBom()
{
    QDir().mkpath(kFolder);
    const QString path = kFolder + QStringLiteral("/large_bom.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    std::string text = "Item,Designator,Quantity,Value,Footprint,Description,Manufacturer,Partnumber";
    // Eight named columns plus Extra8 to Extra19 make 20. The row loop below must use the same
    // bounds to stay aligned with the header.
    for (int c = 8; c < 20; ++c)
        text += ",Extra" + std::to_string(c);
    text += '\n';
    for (int r = 0; r < 3000; ++r) {
        text += std::to_string(r + 1) + ",R" + std::to_string(2 * r + 1) + " R" + std::to_string(2 * r + 2) +
                ",2," + std::to_string(r % 97 + 1) + "k,0603,RES " + std::to_string(r % 97 + 1) +
                "K 1% 0603,Yageo,RC0603FR-07" + std::to_string(r % 97 + 1) + "KL";
        // The filler repeats 31 texts, x0 to x30; row 0 starts with x8 and row 1 with x15.
        for (int c = 8; c < 20; ++c)
            text += ",x" + std::to_string((r * 7 + c) % 31);
        text += '\n';
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// One window serves all iterations, so every load after the first replaces a sheet that is already
// shown. Building and showing the window stay outside the timing.
void BM_BomWindowLoad(benchmark::State& state)
{
    const QString path = WriteLargeBom();
    zrBomFileAnalysis window;
    window.usageRecorder = [](const ZrOperationInfo&) {};
    window.resize(1300, 800);
    window.show();
    QTableWidget* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidgetExcelDisplay"));
    for (auto _ : state) {
        window.loadFile(path);
        // Handling the pending events inside the loop counts the work that loadFile leaves queued.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table->rowCount());
    }
    state.counters["rows"] = table->rowCount();
    state.counters["columns"] = table->columnCount();
}
// Process CPU time includes threads other than the main one, while real time is what the benchmark
// reports its iterations by.
BENCHMARK(BM_BomWindowLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const int result = RunQtBenchmarks(argc, argv, (kFolder + QStringLiteral("/home")).toStdString());
    // Runs after the benchmarks, since they read the sheet from this folder; the home folder
    // inside it goes too.
    QDir(kFolder).removeRecursively();
    return result;
}
