// Opening a large design through the board view: OpenFileUrl until the
// view's UpdateJobStep, with the loading thread, the progress dialog and the
// status messages, against GerberFileOpen alone on the same set. A generated
// 8-layer set (200k features a layer, 50k drills). Also one frame of the
// opened board to the board window's backing store. Runs offscreen inside a
// QApplication (its own main).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "QtBenchMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/boardview/ZrWinMsg.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-open-large";
constexpr int kFeatures = 200000;
constexpr int kDrills = 50000;
const char* const kSuffixes[8] = {"GTO", "GTS", "GTL", "G1", "G2", "GBL", "GBS", "GKO"};

void WriteGerber(const fs::path& path, int features, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(0, 2000000), y(0, 1500000), step(-20000, 20000);
    std::ofstream out(path);
    out << "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.2000*%\n%ADD11R,1.2000X0.8000*%\n%LPD*%\n";
    for (int i = 0; i < features; ++i) {
        const int px = x(rng), py = y(rng);
        if (i % 3 == 0)
            out << "D11*\nX" << px << "Y" << py << "D03*\n";
        else
            out << "D10*\nX" << px << "Y" << py << "D02*\nX" << px + step(rng) << "Y" << py + step(rng) << "D01*\n";
    }
    out << "M02*\n";
}

void WriteDrill(const fs::path& path, int hits) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 199999), y(0, 149999);
    std::ofstream out(path);
    out << "M48\nMETRIC,TZ\n;FILE_FORMAT=3:3\nT01C0.300\n%\nT01\n";
    char line[64];
    for (int i = 0; i < hits; ++i) {
        std::snprintf(line, sizeof line, "X%06dY%06d\n", x(rng), y(rng));
        out << line;
    }
    out << "M30\n";
}

const fs::path& Set() {
    static const fs::path dir = [] {
        const fs::path d = kBase / "BIG";
        if (fs::exists(d / "BIG.DRL")) return d;
        fs::create_directories(d);
        for (int i = 0; i < 8; ++i) WriteGerber(d / (std::string("BIG.") + kSuffixes[i]), kFeatures, 31u + i);
        WriteDrill(d / "BIG.DRL", kDrills);
        return d;
    }();
    return dir;
}

QList<QUrl> SetUrls() {
    QList<QUrl> urls;
    for (const auto& e : fs::directory_iterator(Set())) urls << QUrl::fromLocalFile(QString::fromStdString(e.path().string()));
    return urls;
}

std::wstring PathList() { return ZrLoadJobThread::PathList(SetUrls()); }

// A board view with its bridge, workspace and progress dialog, shown.
struct ViewRig {
    ZrWinMsg bridge;
    ZrGLWidget view;
    ZrLoadFileProgress progress;
    ViewRig() {
        bridge.workspace = ZrWorkspace::Create();
        bridge.ready = true;
        bridge.workspace->setWorkSpaceIsActive(true);
        view.winMsg = &bridge;
        progress.winMsg = &bridge;
        QObject::connect(&view, &ZrGLWidget::ShowProgressDlg, &progress, &ZrLoadFileProgress::OnShowProgressDlg);
        QObject::connect(&view, &ZrGLWidget::StartType, &progress, &ZrLoadFileProgress::OnStartType);
        QObject::connect(&view, &ZrGLWidget::CloseProgressDlg, &progress, &ZrLoadFileProgress::OnCloseProgressDlg);
        view.resize(800, 600);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the board view was not exposed\n");
    }
    ~ViewRig() {
        // The view lets go of the workspace before it is released.
        view.winMsg = nullptr;
        bridge.workspace->AttachClientWindow(nullptr);
        bridge.workspace->Release();
    }
    void Open(const QList<QUrl>& urls) {
        QEventLoop loop;
        auto c = QObject::connect(&view, &ZrGLWidget::UpdateJobStep, &loop, &QEventLoop::quit);
        view.OpenFileUrl(urls);
        loop.exec();
        QObject::disconnect(c);
        bridge.ready = true;
        bridge.workspace->SetBanMsg(false);
    }
};

void BM_GerberFileOpenAlone(benchmark::State& state) {
    const std::wstring paths = PathList();
    for (auto _ : state) {
        ZrWorkspace* ws = ZrWorkspace::Create();
        ws->GerberFileOpen(paths, nullptr, nullptr, true);
        benchmark::DoNotOptimize(ws->GetCurJob());
        state.PauseTiming();
        ws->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GerberFileOpenAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the loading thread does, on the calling thread and without a view:
// drop the previous job, import, find the outline. The difference to the
// next benchmark is the thread, progress and message overhead.
void BM_LoadStepsWithoutThread(benchmark::State& state) {
    const std::wstring paths = PathList();
    ZrWorkspace* ws = ZrWorkspace::Create();
    for (auto _ : state) {
        ws->CloseOldJob();
        ws->GerberFileOpen(paths, nullptr, nullptr, true);
        if (ZrStep* step = ws->GetCurJob()->GetWorkStep()) {
            step->SetProfileShow(false);
            AutoPCBSize size;
            benchmark::DoNotOptimize(size.AutoPCBSizeAnalyze(step));
        }
    }
    ws->Release();
}
BENCHMARK(BM_LoadStepsWithoutThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenFileUrlToUpdateJobStep(benchmark::State& state) {
    const QList<QUrl> urls = SetUrls();
    ViewRig rig;
    for (auto _ : state) rig.Open(urls);
}
BENCHMARK(BM_OpenFileUrlToUpdateJobStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One redraw of the whole opened board (1.6M features and the drills) up to
// the backing store's flush.
void BM_FrameToBackingStore(benchmark::State& state) {
    ViewRig rig;
    rig.Open(SetUrls());
    rig.bridge.workspace->ZoomHome();
    for (auto _ : state) rig.bridge.workspace->WorldRedraw();
    benchmark::DoNotOptimize(rig.view.BoardWindow()->Frame());
}
BENCHMARK(BM_FrameToBackingStore)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv, kBase); }
