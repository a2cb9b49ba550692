// One single-row check in the BOM analysis window with 3,000 checked rows
// of mixed results in error order, offscreen: the row's check with four
// check items on, then the redraw of every row's result (its height, and
// the result and search cells of the rows near the view that hold them), as
// the window does after every single-row check, add and delete, and the
// deletion of the cells it replaced. Target: under 0.5 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>

#include <cstdlib>
#include <string>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "ui_zrBomFileAnalysis.h"
#include "bench/QtBenchMain.h"

namespace {

const QString kFolder = QDir::tempPath() + QStringLiteral("/pellora_bench_bom_rows");
constexpr int kRows = 3000;

bool WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

QString WriteBom()
{
    QDir().mkpath(kFolder);
    std::string text = "Item,Designator,Quantity,Value,Footprint,Description\n";
    for (int r = 0; r < kRows; ++r)
        text += std::to_string(r + 1) + ",R" + std::to_string(2 * r + 1) + " R" + std::to_string(2 * r + 2) + "," +
                std::to_string(r % 3 == 0 ? 3 : 2) + "," + std::to_string(r % 97 + 1) + "k,0603,RES " +
                std::to_string(r % 89 + 1) + "K 1% 0603\n";
    WriteText(kFolder + QStringLiteral("/rows.csv"), text);
    WriteText(kFolder + QStringLiteral("/sys.json"),
              R"({"ZiviDuzor":{"1oz":[{"Specification":{"action":1}},{"tag_number":{"action":1}},)"
              R"({"Package_inspection":{"action":1}},{"Dosage_check":{"action":1}},{"Material_code":{"action":0}}]}})");
    return kFolder + QStringLiteral("/rows.csv");
}

// Mixed results: unchecked, clean, one and two buttons, repeats with details.
void SetMixedResults(const std::vector<STUFILEDATA*>& records)
{
    for (size_t i = 0; i < records.size(); ++i) {
        STUBOMCHECKRESULT& result = records[i]->result;
        switch (i % 6) {
        case 0: result.flags = 0; break;
        case 1: result.flags = 1; break;
        case 2: result.flags = 0x11; result.messages[16] = {"Footprint 0603 / description 0805"}; break;
        case 3:
            result.flags = 8 | 64;
            result.messages[8] = {"10k / 1k", "tolerance"};
            result.messages[64] = {"R" + std::to_string(i) + "[" + std::to_string(i + 1) + "," +
                                   std::to_string((i * 7) % records.size() + 1) + "]"};
            break;
        case 4: result.flags = 32; result.designatorCount = 3; break;
        default: result.flags = 2 | 128; break;
        }
    }
}

void BM_BomSingleRowCheckWithRedraw(benchmark::State& state)
{
    const QString path = WriteBom();
    ZrWinMsg bridge;
    bridge.appDir = kFolder;
    zrBomFileAnalysis window;
    window.winMsg = &bridge;
    window.usageRecorder = [](const ZrOperationInfo&) {};
    window.resize(1300, 800);
    window.show();
    window.loadFile(path);
    SetMixedResults(window.displayedRecords());
    // The error order, so that every repeat is renumbered through the map.
    window.ui()->radioButtonFaultSort->setChecked(true);
    window.refreshTable(true);
    window.refreshAllRowResult();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FileEditOperate* model = window.sheetModel();
    int row = 1;
    for (auto _ : state) {
        window.loadCheckItems();
        model->CheckBomData(row);
        window.refreshAllRowResult();
        // The replaced cells go with the next pass of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        row = row % 2999 + 1;
    }
    state.counters["rows"] = static_cast<double>(window.displayedRecords().size());
}
BENCHMARK(BM_BomSingleRowCheckWithRedraw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const int result = RunQtBenchmarks(argc, argv, (kFolder + QStringLiteral("/home")).toStdString());
    QDir(kFolder).removeRecursively();
    return result;
}
