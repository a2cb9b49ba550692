// The netlist comparison dialog's result table in "ALL" mode on a synthetic
// six-layer board of 5,000 nets and 20,000 netlist points, and the
// component classification of the same board against a 2,000-line BOM.
//
// The board is the one of deskshell/testsupport/NetlistBoardFiles.h: half
// the nets top pads, half through-hole pins, with opens and shorts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTableWidget>
#include <filesystem>
#include <memory>

#include "auditcore/workspace/ZrWorkspace.h"
#include "desk_bench_util.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/testsupport/NetlistBoardFiles.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevices.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNets = 5000;

QApplication* App() {
    return desk_bench::OffscreenApp();
}

// A document window with one board view whose workspace holds the board,
// with the board's file record.
class BenchDocument : public desk_bench::Document {
public:
    explicit BenchDocument(const fs::path& folder) : Document(netlist_board::BoardPaths(folder)) {
        bridge->workspace->setFileId(77);
        ZrJobFileInfo info;
        info.path = QString::fromStdString(folder.string());
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(77, info);
    }
    ZrStep* step() const { return bridge->workspace->GetCurJob()->GetWorkStep(); }
};

struct Board {
    fs::path folder = fs::temp_directory_path() / "pellora-netlist-table";
    std::unique_ptr<BenchDocument> doc;
    std::unique_ptr<ZrIPCComparison> dlg;
    Board() {
        App();
        netlist_board::WriteBoard(folder, kNets, 2000);
        doc = std::make_unique<BenchDocument>(folder);
        doc->step()->setDefaultPathAndAnalysis((folder / "board.ipc").string());
        dlg = std::make_unique<ZrIPCComparison>();
        dlg->winMsg = doc->bridge;
        dlg->InitDialog();
        dlg->findChild<QComboBox*>("ViewModelComBox")->setCurrentIndex(1);
        dlg->StartComparison();
    }
    ~Board() {
        dlg.reset();
        doc.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Board& TheBoard() {
    static Board board;
    return board;
}

void BM_TableBuildAll(benchmark::State& state) {
    Board& b = TheBoard();
    QTableWidget* table = b.dlg->findChild<QTableWidget*>("ComparisonResultTableWidget");
    for (auto _ : state) {
        state.PauseTiming();
        // The event loop's share of emptying the table stays out. The
        // emptied rows' widgets are deleted later, which processEvents
        // outside an event loop never does: they are deleted here, as the
        // application's event loop deletes them before the next opening.
        QCoreApplication::processEvents();
        table->setRowCount(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // As the openers do: the table is rebuilt from the view's tool, and
        // the events its new widgets posted are handled.
        b.dlg->SetResultsPending(true);
        b.dlg->TakeCurrentViewTool();
        b.dlg->InitDialog();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table->rowCount());
    }
    state.counters["rows"] = table->rowCount();
    state.counters["opens"] = b.dlg->openCount;
    state.counters["shorts"] = b.dlg->shortCount;
}
BENCHMARK(BM_TableBuildAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows alone, without widgets: the layer index and the three builders.
void BM_RowModelAll(benchmark::State& state) {
    Board& b = TheBoard();
    const IPCNetsComparisonTool& tool = *b.doc->view->AuditState()->ipcTool;
    std::size_t rows = 0;
    for (auto _ : state) {
        const ZrNetLayerIndex layers(b.doc->step());
        rows = BuildOffRows(tool, layers).size() + BuildShortRows(tool, layers).size() +
               BuildNormalRows(tool, layers).size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RowModelAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnalyzeDevices(benchmark::State& state) {
    Board& b = TheBoard();
    const QString bom = QString::fromStdString((b.folder / "bom.csv").string());
    int joints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZrTypesDevices devices;
        devices.step = b.doc->step();
        devices.ReadBomParts(bom);
        state.ResumeTiming();
        devices.AnalyzeDevices();
        joints = CountDevices(devices.GetStatistics()).allJoints + CountDevices(devices.GetStatistics()).plugJoints;
    }
    state.counters["joints"] = joints;
}
BENCHMARK(BM_AnalyzeDevices)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComputeAnalysisWithBom(benchmark::State& state) {
    Board& b = TheBoard();
    const QString bom = QString::fromStdString((b.folder / "bom.csv").string());
    for (auto _ : state) benchmark::DoNotOptimize(ZrTypesDevices::ComputeAnalysis(b.doc->step(), bom).counts);
}
BENCHMARK(BM_ComputeAnalysisWithBom)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
