// The netlist comparison dialog's result table in "ALL" mode on a synthetic
// six-layer board of 5,000 nets and 20,000 netlist points, and the
// component classification of the same board against a 2,000-line BOM.
//
// Half the nets are four top pads joined by a top track (327 records), half
// four through-hole pins with pads on every copper layer joined by an inner
// track (317 records, access A00); every 97th net misses its track (an open)
// and every 101st touches its neighbour (a short).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "desk_bench_util.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrTypesDevices.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNets = 5000;
constexpr int kPerRow = 70;
const char* const kLayers[] = {"gtl", "g2", "g3", "g4", "g5", "gbl"};

QApplication* App() {
    return desk_bench::OffscreenApp();
}

std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v * 1000.0 + (v >= 0 ? 0.5 : -0.5)));
    return buf;
}

bool IsPlugIn(int net) {
    return net % 2 == 1;
}

double NetX(int net, int pin) {
    return 5.0 + (net % kPerRow) * 4.0 + pin * 0.8;
}

double NetY(int net) {
    return 5.0 + (net / kPerRow) * 3.0;
}

// Writes the six copper layers, the drill file, the netlist and the BOM.
void WriteBoard(const fs::path& folder) {
    fs::create_directories(folder);
    std::string copper[6], ipc, drill = "M48\nMETRIC\nT1C0.300\n%\nT1\n";
    for (std::string& c : copper) c = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.150*%\n%ADD11C,0.500*%\n";
    ipc = "P  JOB   NETLIST TABLE\nP  UNITS CUST 1\n";
    for (int k = 0; k < kNets; ++k) {
        const bool plug = IsPlugIn(k);
        const double y = NetY(k);
        for (int pin = 0; pin < 4; ++pin) {
            const std::string at = "X" + Mm(NetX(k, pin)) + "Y" + Mm(y) + "D03*\n";
            for (int l = 0; l < 6; ++l)
                if (plug || l == 0) copper[l] += "D11*\n" + at;
            if (plug) {
                char hole[64];
                std::snprintf(hole, sizeof hole, "X%.3fY%.3f\n", NetX(k, pin), y);
                drill += hole;
            }
            char rec[128];
            std::snprintf(rec, sizeof rec, "%s%-17s%-6s-%-4d %-6s%sX+%06dY+%06dX0500Y0500\n", plug ? "317" : "327",
                          ("N" + std::to_string(k)).c_str(), ("C" + std::to_string(k)).c_str(), pin + 1,
                          plug ? "D0300P" : "", plug ? "A00" : "A01", static_cast<int>(NetX(k, pin) * 1000),
                          static_cast<int>(y * 1000));
            // The fixed columns: the access code starts in column 39.
            std::string line(rec);
            ipc += line;
        }
        const int trackLayer = plug ? 1 + k % 4 : 0;
        const double end = k % 101 == 0 && k % kPerRow != kPerRow - 1 ? NetX(k + 1, 0) : NetX(k, 3);
        if (k % 97 != 0)
            copper[trackLayer] += "D10*\nX" + Mm(NetX(k, 0)) + "Y" + Mm(y) + "D02*\nX" + Mm(end) + "Y" + Mm(y) + "D01*\n";
    }
    for (int l = 0; l < 6; ++l) std::ofstream(folder / ("board." + std::string(kLayers[l]))) << copper[l] << "M02*\n";
    std::ofstream(folder / "board.drl") << drill << "M30\n";
    std::ofstream(folder / "board.ipc") << ipc << "999\n";
    std::ofstream bom(folder / "bom.csv");
    bom << "Designator,Footprint,Value\n";
    for (int i = 0; i < 2000; ++i)
        bom << "\"C" << 2 * i << ",C" << 2 * i + 1 << "\",FP" << i % 50 << ",V" << i % 7 << "\n";
}

std::wstring BoardPaths(const fs::path& folder) {
    std::wstring paths;
    for (const char* l : kLayers) paths += (folder / ("board." + std::string(l))).wstring() + L"\n";
    return paths + (folder / "board.drl").wstring() + L"\n";
}

// A document window with one board view whose workspace holds the board,
// with the board's file record.
class BenchDocument : public desk_bench::Document {
public:
    explicit BenchDocument(const fs::path& folder) : Document(BoardPaths(folder)) {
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
        WriteBoard(folder);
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
        // The event loop's share of emptying the table stays out.
        QCoreApplication::processEvents();
        table->setRowCount(0);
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
