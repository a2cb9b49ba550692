// The board view as the user drives it: the real view widget, its board
// window and the workspace's drawing context on OSMesa (software OpenGL, as
// in use) at 1920 x 1080, on the 12-layer Siemens set of the shared test data
// and on generated 4-layer boards of growing size (features spread at the
// same density, so the board grows with them). Each step is timed until the
// view has shown its finished picture; "first_ms" is the wall time until the
// first picture of the step reached the window (a coarser one while the
// finished one is drawn). Every layer is shown.
//
// Time is wall time, CPU the process's CPU time (every thread of it, the
// renderer's included); "load1" is the machine's one-minute load at the
// start. For figures on one core run it under `taskset -c N` with
// LP_NUM_THREADS=0. Runs offscreen inside a QApplication (its own main).
#include <benchmark/benchmark.h>
#include <time.h>

#include "QtBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "platform/ViewHost.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-board-view";
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double LoadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

fs::path SiemensSet() { return fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens"; }

// A 4-layer set of `features` features (two tracks to a pad) at a fixed
// density of 2,000 features per cm2, and 1 drill per 20 features.
fs::path GeneratedSet(int features) {
    const fs::path dir = kBase / ("gen" + std::to_string(features));
    if (fs::exists(dir / "GEN.DRL")) return dir;
    fs::create_directories(dir);
    // Side in units of 0.1 um: sqrt(features / 2000 cm2).
    const double sideMm = std::sqrt(features / 2000.0) * 10.0;
    const int side = static_cast<int>(sideMm * 1e4);
    const char* const suffixes[4] = {"GTL", "G1", "G2", "GBL"};
    for (int l = 0; l < 4; ++l) {
        std::mt19937 rng(31u + l);
        std::uniform_int_distribution<int> x(0, side), y(0, side), step(-8000, 8000);
        std::ofstream out(dir / (std::string("GEN.") + suffixes[l]));
        out << "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.1500*%\n%ADD11R,0.6000X0.4000*%\n%ADD12C,0.5000*%\n%LPD*%\n";
        for (int i = 0; i < features / 4; ++i) {
            const int px = x(rng), py = y(rng);
            if (i % 3 == 0)
                out << (i % 2 ? "D11*\n" : "D12*\n") << "X" << px << "Y" << py << "D03*\n";
            else
                out << "D10*\nX" << px << "Y" << py << "D02*\nX" << px + step(rng) << "Y" << py + step(rng) << "D01*\n";
        }
        out << "M02*\n";
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, side / 10), y(0, side / 10);
    std::ofstream drill(dir / "GEN.DRL");
    drill << "M48\nMETRIC,TZ\n;FILE_FORMAT=3:3\nT01C0.300\n%\nT01\n";
    char line[64];
    for (int i = 0; i < features / 20; ++i) {
        std::snprintf(line, sizeof line, "X%06dY%06d\n", x(rng), y(rng));
        drill << line;
    }
    drill << "M30\n";
    return dir;
}

QList<QUrl> FolderUrls(const fs::path& dir) {
    QList<QUrl> urls;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".md" || e.path().filename() == "LICENSE" || e.path().filename() == "README") continue;
        urls << QUrl::fromLocalFile(QString::fromStdString(e.path().string()));
    }
    return urls;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A shown board view with its bridge and workspace at 1920 x 1080.
struct ViewRig {
    ZrWinMsg bridge;
    ZrGLWidget view;
    int frames = 0;
    // While set: the wall time of the first frame shown after an import
    // ended with a job (ms on the clock), -1 before it.
    const QElapsedTimer* openClock = nullptr;
    double firstPictureMs = -1;
    // While set: the wall time of the first frame shown since it was set
    // (ms on the clock), -1 before it. Taken when the window shows the
    // frame, not when the waiting loop next looks, which may be after a
    // slice of the refined picture.
    const QElapsedTimer* stepClock = nullptr;
    double firstFrameMs = -1;
    ViewRig() {
        bridge.workspace = ZrWorkspace::Create();
        bridge.ready = true;
        bridge.workspace->setWorkSpaceIsActive(true);
        view.winMsg = &bridge;
        view.resize(kWidth, kHeight);
        QObject::connect(view.BoardWindow(), &ZrBoardWindow::FrameShown, [this] {
            ++frames;
            if (stepClock && firstFrameMs < 0) firstFrameMs = stepClock->nsecsElapsed() / 1e6;
            if (openClock && firstPictureMs < 0 && !ws()->IsImporting() && Step())
                firstPictureMs = openClock->nsecsElapsed() / 1e6;
        });
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the board view was not exposed\n");
        Settle();
    }
    ~ViewRig() {
        view.winMsg = nullptr;
        bridge.workspace->AttachClientWindow(nullptr);
        bridge.workspace->Release();
    }
    ZrWorkspace* ws() const { return bridge.workspace; }
    // Whether the view still has work for the present picture.
    bool Drawing() const { return ws()->IsDrawing(); }
    // Serves events until a frame newer than `before` is shown; returns its
    // wall time in ms from `clock` (the clock given to StartStep).
    double WaitFrame(int before, const QElapsedTimer& clock) {
        QElapsedTimer waited;
        waited.start();
        while (frames == before && waited.elapsed() < 10000) Serve();
        const double shown = stepClock == &clock && firstFrameMs >= 0 ? firstFrameMs : clock.nsecsElapsed() / 1e6;
        stepClock = nullptr;
        return shown;
    }
    // Times the frames shown from now on `clock`.
    void StartStep(const QElapsedTimer& clock) {
        stepClock = &clock;
        firstFrameMs = -1;
    }
    // Serves the events there are, or waits a little for the next.
    static void Serve() {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Serves events until the view has nothing left to draw and has shown
    // what it drew.
    void Settle() {
        for (;;) {
            Serve();
            if (!Drawing()) {
                const int before = frames;
                Serve();
                Serve();
                if (frames == before && !Drawing()) return;
            }
        }
    }
    void Open(const QList<QUrl>& urls) {
        QEventLoop loop;
        auto c = QObject::connect(&view, &ZrGLWidget::UpdateJobStep, &loop, &QEventLoop::quit);
        view.OpenFileUrl(urls);
        loop.exec();
        QObject::disconnect(c);
        bridge.ready = true;
        ws()->SetBanMsg(false);
    }
    ZrStep* Step() const { return ws()->GetCurJob() ? ws()->GetCurJob()->GetWorkStep() : nullptr; }
    void ShowAll() {
        if (ZrStep* s = Step())
            for (ZrLayerref* l : s->GetAllLayerref()) l->SetShow(true);
    }
    void Home() {
        ShowAll();
        ws()->ZoomHome();
        Settle();
    }
};

// One opened board per set, kept for the steps that follow its open.
std::map<std::string, std::unique_ptr<ViewRig>>& Rigs() {
    static std::map<std::string, std::unique_ptr<ViewRig>> rigs;
    return rigs;
}

ViewRig& Opened(const fs::path& set) {
    auto& rig = Rigs()[set.string()];
    if (!rig) {
        // Only one board is kept: the others' memory would weigh on this one.
        Rigs().clear();
        auto fresh = std::make_unique<ViewRig>();
        fresh->Open(FolderUrls(set));
        fresh->Home();
        Rigs()[set.string()] = std::move(fresh);
        return *Rigs()[set.string()];
    }
    return *rig;
}

// Times `step` on the rig until the finished picture was shown; the wall time
// of the first picture goes into `first`.
template <class Step>
void TimeStep(benchmark::State& state, ViewRig& rig, Step step, double& firstSum) {
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const int before = rig.frames;
    rig.StartStep(clock);
    step();
    firstSum += rig.WaitFrame(before, clock);
    rig.Settle();
    const double wall = clock.nsecsElapsed() / 1e9;
    state.SetIterationTime(wall);
    state.counters["cpu_ms"] += (ProcessCpuSeconds() - cpu0) * 1e3;
}

void Finish(benchmark::State& state, double firstSum, double load, long features) {
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] /= n;
    state.counters["first_ms"] = firstSum / n;
    state.counters["load1"] = load;
    if (features) state.counters["features"] = static_cast<double>(features);
}

fs::path SetOf(const benchmark::State& state) {
    return state.range(0) == 0 ? SiemensSet() : GeneratedSet(static_cast<int>(state.range(0)));
}

void BM_OpenToFirstPicture(benchmark::State& state) {
    const fs::path set = SetOf(state);
    if (!fs::is_directory(set)) return state.SkipWithError("no test data");
    const QList<QUrl> urls = FolderUrls(set);
    const double load = LoadAverage();
    double first = 0;
    for (auto _ : state) {
        Rigs().clear();
        ViewRig rig;
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        rig.openClock = &clock;
        const int framesBefore = rig.frames;
        rig.Open(urls);
        rig.Settle();
        if (rig.firstPictureMs < 0) rig.WaitFrame(rig.frames, clock);
        first += rig.firstPictureMs;
        rig.openClock = nullptr;
        state.counters["frames"] += rig.frames - framesBefore;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["cpu_ms"] += (ProcessCpuSeconds() - cpu0) * 1e3;
    }
    Finish(state, first, load, state.range(0));
}

// What the loading thread does for the open, on the calling thread and
// without a view: GerberFileOpen (reading, layer naming, ordering,
// classification, pad recognition, drill format repair), then the board
// size it reports ("board_size_cpu_ms"), for the part of the open that is
// not the view's.
void BM_ImportWithoutView(benchmark::State& state) {
    const fs::path set = SetOf(state);
    if (!fs::is_directory(set)) return state.SkipWithError("no test data");
    std::wstring paths;
    for (const QUrl& url : FolderUrls(set)) paths += url.toLocalFile().toStdWString() + L"\n";
    const double load = LoadAverage();
    for (auto _ : state) {
        Rigs().clear();
        ZrWorkspace* ws = ZrWorkspace::Create();
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        ws->GerberFileOpen(paths, nullptr, nullptr, true);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        const double cpu1 = ProcessCpuSeconds();
        state.counters["cpu_ms"] += (cpu1 - cpu0) * 1e3;
        // The board size the loading thread reports after the import.
        BoundBox box;
        if (ZrStep* step = ws->GetCurJob()->GetWorkStep()) AutoPCBSize::BoardBox(step, box);
        state.counters["board_size_cpu_ms"] += (ProcessCpuSeconds() - cpu1) * 1e3;
        ws->Release();
    }
    state.counters["board_size_cpu_ms"] /= static_cast<double>(state.iterations());
    Finish(state, 0, load, state.range(0));
}

// Opens the state's set (once for all its steps), fits it with every layer
// shown, lets `prepare` place the view, then times `step(rig, i)` for the
// iterations i = 0, 1, ...
template <class Prepare, class Step>
void TimeSteps(benchmark::State& state, Prepare prepare, Step step) {
    const fs::path set = SetOf(state);
    if (!fs::is_directory(set)) return state.SkipWithError("no test data");
    ViewRig& rig = Opened(set);
    rig.Home();
    prepare(rig);
    rig.Settle();
    const double load = LoadAverage();
    double first = 0;
    int i = 0;
    for (auto _ : state) {
        TimeStep(state, rig, [&] { step(rig, i); }, first);
        ++i;
    }
    Finish(state, first, load, state.range(0));
}

void AtHome(ViewRig&) {}

// Every layer drawn again (the board changed).
void BM_FullRedraw(benchmark::State& state) {
    TimeSteps(state, AtHome, [](ViewRig& rig, int) { rig.ws()->WorldRedraw(); });
}

// A layer hidden, then shown again, as a click on its row does.
void BM_ShowLayerStep(benchmark::State& state) {
    TimeSteps(state, AtHome, [](ViewRig& rig, int) {
        ZrLayerref* layer = rig.Step()->GetAllLayerref().front();
        rig.Step()->SetShowLayerref(layer, !layer->IsShow());
        rig.ws()->ViewRedraw();
    });
}

// A pan step of the arrow keys (a tenth of the window), right then left.
void BM_PanStep(benchmark::State& state) {
    TimeSteps(state, AtHome, [](ViewRig& rig, int i) {
        rig.ws()->MsgWndProc(platform::ViewEvent::Key(i % 2 ? platform::vk::kLeft : platform::vk::kRight));
    });
}

// A wheel step in (0.9) then out (1.1) about the window's centre.
void BM_ZoomStep(benchmark::State& state) {
    TimeSteps(state, AtHome, [](ViewRig& rig, int i) {
        rig.ws()->Zoom(platform::Point{kWidth / 2, kHeight / 2}, i % 2 ? 1.0 / 0.9 : 0.9);
    });
}

// A full redraw with the view on a tenth of the board's width and height
// (1 % of its area) about its centre.
void BM_RedrawAtOnePercent(benchmark::State& state) {
    const auto onePercent = [](ViewRig& rig) {
        ZrContext* context = rig.ws()->GetActiveContext();
        const BoundBox home = context->GetViewMatrix();
        const AcGePoint2d c = home.Center();
        context->SetViewMatrix(BoundBox(c.x - home.Width() / 20, c.x + home.Width() / 20, c.y - home.Height() / 20,
                                        c.y + home.Height() / 20));
        rig.ws()->WorldRedraw();
    };
    TimeSteps(state, onePercent, [](ViewRig& rig, int) { rig.ws()->WorldRedraw(); });
}

}  // namespace

// Each set's steps together, the Siemens set (argument 0) first, then the
// generated boards by size, so that every board is opened once for its
// steps.
int main(int argc, char** argv) {
    for (const long features : {0L, 100000L, 200000L, 400000L, 800000L}) {
        const struct {
            const char* name;
            void (*run)(benchmark::State&);
            int iterations;
        } steps[] = {{"BM_ImportWithoutView", BM_ImportWithoutView, 2},
                     {"BM_OpenToFirstPicture", BM_OpenToFirstPicture, 2},
                     {"BM_FullRedraw", BM_FullRedraw, 4},
                     {"BM_ShowLayerStep", BM_ShowLayerStep, 6},
                     {"BM_PanStep", BM_PanStep, 6},
                     {"BM_ZoomStep", BM_ZoomStep, 6},
                     {"BM_RedrawAtOnePercent", BM_RedrawAtOnePercent, 4}};
        for (const auto& s : steps)
            benchmark::RegisterBenchmark(s.name, s.run)
                ->Arg(features)
                ->Iterations(s.iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    return RunQtBenchmarks(argc, argv, kBase, [] { Rigs().clear(); });
}
