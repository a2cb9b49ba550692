// A job of the online service opened through the audit window's
// openWebPcbFile from a loopback server: 30 layer files of 5 MB (packed),
// each trickled so that the loader's 5 workers together receive about
// 20 MB/s (some 7.5 s of download), then read into the new tab. A 10 ms
// timer on the user interface's thread measures how late the event loop
// serves it from the call until the job is open (worst_latency_ms over the
// iterations, expected under 100 ms; worst_while_loading_ms until the files
// are read, mean_latency_ms of the last iteration). Offscreen, its own main
// inside a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/shell/ZrApp.h"
#include "latency_probe.h"
#include "widget_loopback_main.h"
#include "served_job_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLayers = 30;
constexpr int kPackedBytes = 5 * 1024 * 1024;
constexpr int kWorkers = 5;
// 20 MB/s over the workers' connections: 4 MB/s each, 40 kB every 10 ms.
constexpr int kPieceBytes = 20 * 1024 * 1024 / kWorkers / 100;
constexpr int kPieceMs = 10;

// A copper layer whose comments (random letters, which pack poorly) make
// its packed file at least 5 MB; a few tracks and pads after them.
QByteArray LayerFile() {
    std::mt19937 random(7);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    std::string text = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.0X0.6*%\n";
    QByteArray packed;
    while (packed.size() < kPackedBytes) {
        for (int line = 0; line < 20000; ++line) {
            text += "G04 ";
            for (int i = 0; i < 76; ++i) text += letters[random() % 64];
            text += "*\n";
        }
        packed = servedjob::Packed(text + "D10*\nX0Y0D02*\nX500000Y0D01*\nD11*\nX250000Y100000D03*\nM02*\n");
    }
    return packed;
}

// The job server: every layer file the same 5 MB, trickled; the query and
// the stored result at once.
struct ServedJob {
    netkit::HttpTestServer server;
    fs::path program;

    explicit ServedJob(const fs::path& folder) : program(folder) {
        netkit::HttpReply reply;
        reply.body = LayerFile();
        reply.behaviour = netkit::HttpReply::Behaviour::Trickle;
        reply.pieceBytes = kPieceBytes;
        reply.pieceIntervalMs = kPieceMs;
        servedjob::Layers layers;
        for (int i = 0; i < kLayers; ++i) servedjob::AddLayer(server, layers, i, reply);
        servedjob::ServeJob(server, layers, program, kWorkers);
    }
    ~ServedJob() { fetchagent::SetProgramFolderForTests(""); }
};

void BM_WebJobLoadLatency(benchmark::State& state) {
    QTemporaryDir work;
    ServedJob served(fs::path(work.path().toStdString()) / "program");
    if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
    ZrAuditWidget window(nullptr, false);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1280, 820);
    window.show();
    while (!window.GetCurrentGLWidget()->winMsg->workspace->GetActiveContext()) ServeEvents(20);
    // A failure's message box would wait for a click: it is answered and
    // the run reported.
    bool failed = false;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&failed] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() != QLatin1String("ZrLoadFileProgress")) {
            failed = true;
            dialog->accept();
        }
    });
    boxes.start(50);
    const QString address = served.server.BaseUrl() + QStringLiteral("/cam/order?key=1&sign=2");
    int order = 0;
    qint64 worst = 0;
    qint64 worstLoading = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(served.program / "cache");
        state.ResumeTiming();
        LatencyProbe probe;
        // The probe's worst until the download and reading ended (the load
        // progress dialog closes), apart from the job's opening after it.
        qint64 loadWorst = -1;
        const QMetaObject::Connection closed = QObject::connect(
            window.loadProgress, &ZrLoadFileProgress::BeClosed, [&probe, &loadWorst] { loadWorst = probe.worst; });
        QElapsedTimer load;
        load.start();
        window.openWebPcbFile(QStringLiteral("BENCH-%1").arg(++order), address);
        while (window.WebJobLoading()) ServeEvents(5);
        ServeEvents(50);
        QObject::disconnect(closed);
        worst = std::max(worst, probe.worst);
        worstLoading = std::max(worstLoading, loadWorst);
        state.counters["worst_latency_ms"] = static_cast<double>(worst);
        state.counters["worst_while_loading_ms"] = static_cast<double>(worstLoading);
        state.counters["mean_latency_ms"] = probe.MeanMs();
        state.counters["load_s"] = load.elapsed() / 1000.0;
        ZrGLWidget* view = window.GetCurrentGLWidget();
        ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
        state.counters["layers"] = job ? static_cast<double>(job->GetLayers().size()) : 0.0;
        if (failed || !job || static_cast<int>(job->GetLayers().size()) != kLayers) {
            state.SkipWithError("the job did not load");
            break;
        }
        state.PauseTiming();
        window.closeTab(window.tabWidget->indexOf(view));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WebJobLoadLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return RunWidgetLoopbackBenchmarks(argc, argv); }
