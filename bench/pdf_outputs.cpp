// The PDF outputs on a synthetic 400 x 300 mm board: the SMT assembly
// drawing (two side pictures of the solder mask and silkscreen, capped at
// 8,192 pixels on the longest side, with 2,000 designators) and a
// fit-to-page layer export of its four layers, offscreen.
//
// Counters: peak_rss_mb = the process's peak resident memory so far (the
// board itself included).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "desk_bench_util.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/orders/zrPdfWidgetItem.h"
#include "deskshell/shell/DeskShell.h"
#include "gerber_bench_util.h"
#include "platform/testsupport/OsMesaViewHost.h"

namespace fs = std::filesystem;

namespace {

constexpr double kWidth = 400.0;
constexpr double kHeight = 300.0;
constexpr int kColumns = 50;
constexpr int kRows = 40;

QApplication* App() {
    return desk_bench::OffscreenApp();
}

std::string Um(double mm) {
    return std::to_string(static_cast<long long>(mm * 1000.0));
}

// Two-pad parts on a grid, a frame on the silkscreen, the netlist.
void WriteBoard(const fs::path& folder) {
    const std::string head = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10R,0.800X1.000*%\n%ADD11C,0.200*%\n";
    std::string copper = head + "D10*\n", mask = head + "D10*\n";
    // The frame moves to the origin (D02) and draws four sides (D01) back to it. Copper and mask
    // start with aperture D10 selected, so the loop only has to add flashes.
    std::string silk = head + "D11*\nX0Y0D02*\nX" + Um(kWidth) + "Y0D01*\nX" + Um(kWidth) + "Y" + Um(kHeight) +
                       "D01*\nX0Y" + Um(kHeight) + "D01*\nX0Y0D01*\n";
    std::string ipc = "P  JOB   PDF BENCH\nP  UNITS CUST 1\n";
    int part = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c, ++part) {
            // The pitch is (400 - 8) / 50 = 7.84 across and (300 - 8) / 40 = 7.3 up. The last part
            // sits at x = 388.16 with its second pad at 390.16, so everything stays inside the
            // frame.
            const double x = 4.0 + c * (kWidth - 8) / kColumns, y = 4.0 + r * (kHeight - 8) / kRows;
            for (int pin = 0; pin < 2; ++pin) {
                const std::string at = "X" + Um(x + pin * 2.0) + "Y" + Um(y) + "D03*\n";
                copper += at;
                mask += at;
                // Both pins of a part share one net, and no two parts do.
                const std::string net = "N" + std::to_string(part), ref = "R" + std::to_string(part);
                char line[96];
                // The net name is padded to 17 characters and the designator to 6, so the pin
                // number starts in column 28 on every line. The longest names, N1999 and R1999,
                // fit these widths.
                std::snprintf(line, sizeof line, "327%-17s%-6s-%-11dA01X+%06lldY+%06lldX0800Y1000\n", net.c_str(),
                              ref.c_str(), pin + 1, static_cast<long long>((x + pin * 2.0) * 1000),
                              static_cast<long long>(y * 1000));
                ipc += line;
            }
        }
    // Each temporary stream is closed at the end of its statement, so the files are complete on
    // disk before the document opens them.
    std::ofstream(folder / "board.gtl") << copper << "M02*\n";
    std::ofstream(folder / "board.gts") << mask << "M02*\n";
    std::ofstream(folder / "board.gto") << silk << "M02*\n";
    std::ofstream(folder / "board.gbo") << silk << "M02*\n";
    std::ofstream(folder / "board.ipc") << ipc << "999\n";
}

std::wstring BoardPaths(const fs::path& folder) {
    std::wstring paths;
    // Each path ends with a newline, the last one included. The netlist is not in this list;
    // BenchDocument reads it separately.
    for (const char* l : {"gtl", "gts", "gto", "gbo"}) paths += (folder / ("board." + std::string(l))).wstring() + L"\n";
    return paths;
}

// The board in a document window drawing into an offscreen host, with its
// netlist read into the work step.
struct BenchDocument {
    // The host is declared before the document because the document is given its address. Members
    // are destroyed in reverse order, so the host also outlives the document.
    platform::OsMesaViewHost host{320, 240};
    desk_bench::Document doc;
    ZrWinMsg* bridge = doc.bridge;
    explicit BenchDocument(const fs::path& folder) : doc(BoardPaths(folder), &host) {
        bridge->workspace->MsgWndProc(host.Resize(320, 240));
        // The netlist goes into the work step, so this has to come after the document has loaded
        // its layers.
        bridge->workspace->GetCurJob()->GetWorkStep()->setDefaultPathAndAnalysis((folder / "board.ipc").string());
    }
};

// The order of the members matters: the document is destroyed first and the temporary folder, with
// the files it was opened from, last.
struct Fixture {
    QTemporaryDir dir;
    fs::path folder;
    std::unique_ptr<BenchDocument> doc;
    Fixture() {
        // The application must exist before any widget is created, so this comes ahead of the
        // document.
        App();
        folder = fs::path(dir.path().toStdString());
        WriteBoard(folder);
        doc = std::make_unique<BenchDocument>(folder);
    }
};

// Built on the first call and then shared by both benchmarks. Each calls it before its timed loop,
// so writing and loading the board is not measured.
Fixture& Board() {
    static Fixture f;
    return f;
}

QString Target(const char* name) {
    return QString::fromStdString((Board().folder / name).string());
}

void BM_AssemblyDrawing(benchmark::State& state) {
    Fixture& f = Board();
    ZrScoringReport report;
    report.winMsg = f.doc->bridge;
    // Answers the file name question in code, so no dialog waits for a user. Every pass gets the
    // same path.
    report.askFileName = [](QWidget*, const QString&, const QString&, const QString&) {
        return Target("assembly.pdf");
    };
    for (auto _ : state) report.ExportAssemblyDrawing();
    // The peak belongs to the whole process and does not drop between benchmarks. When both run,
    // the layer export's figure cannot be lower than the one reported here.
    state.counters["peak_rss_mb"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}

void BM_LayerExportFit(benchmark::State& state) {
    Fixture& f = Board();
    ZrPDFExport dlg;
    dlg.winMsg = f.doc->bridge;
    dlg.LoadLayerList();
    // The rows are ticked only after LoadLayerList has filled the list. With no real click behind
    // the change, the click handler is then called by hand.
    for (zrPdfWidgetItem* row : dlg.Rows()) row->SetLayerChecked(true);
    dlg.OnItemClicked(nullptr);
    dlg.askFileName = [](QWidget*, const QString&, const QString&, const QString&) { return Target("layers.pdf"); };
    for (auto _ : state) dlg.on_btn_export_clicked();
    state.counters["peak_rss_mb"] = static_cast<double>(gerber_bench::PeakRssKiB()) / 1024.0;
}

}  // namespace

BENCHMARK(BM_AssemblyDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerExportFit)->Unit(benchmark::kMillisecond)->Iterations(3);
