// The document window's selection count: OnShowSelCnt walks every entity of
// the work and affected layers on each selection change. Measured on a work
// layer of 250k to 1M pads with one in a hundred selected, beside an
// affected layer of 100k; its own main inside a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-selection-count";

// A layer in step of n pads, every hundredth selected.
ZrLayerref* PadLayer(ZrJob* job, int n) {
    ZrLayer* layer = ZrLayer::Create();
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    ZrSymbolCircle* round = ZrSymbolCircle::Create();
    round->SetRadius(0.1);
    ref->AppendMirrorSymbol(round);
    for (int i = 0; i < n; ++i) {
        ZrFlash* f = ZrFlash::Create();
        f->SetPosition(AcGePoint2d(i % 1000 * 0.5, i / 1000 * 0.5));
        f->SetSymbol(round);
        f->SetSelected(i % 100 == 0);
        ref->AppendEntity(f);
    }
    return ref;
}

// A document window with one view whose job holds the two layers.
class CountingDocument : public DeskShell {
public:
    explicit CountingDocument(int workEntities) : DeskShell(nullptr, false) {
        bridge.workspace = ZrWorkspace::Create();
        bridge.workspace->setWorkSpaceIsActive(true);
        bridge.ready = true;
        view = new ZrGLWidget();
        view->winMsg = &bridge;
        views.append(view);
        winMsg = &bridge;
        ZrJob* job = bridge.workspace->GetCurJob();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        job->SetWorkStep(step->GetStepName());
        ZrLayerref* work = PadLayer(job, workEntities);
        work->SetWork(true);
        step->AppendLayerref(work);
        ZrLayerref* affected = PadLayer(job, 100000);
        affected->SetAffect(true);
        step->AppendLayerref(affected);
    }
    ~CountingDocument() override {
        views.clear();
        delete view;
        bridge.workspace->Release();
    }
    ZrWinMsg bridge;
    ZrGLWidget* view = nullptr;
};

void BM_ShowSelCnt(benchmark::State& state) {
    CountingDocument doc(static_cast<int>(state.range(0)));
    for (auto _ : state) doc.OnShowSelCnt();
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 100000));
}
BENCHMARK(BM_ShowSelCnt)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(kBase);
    setenv("XDG_DATA_HOME", kBase.c_str(), 1);
    setenv("XDG_CACHE_HOME", kBase.c_str(), 1);
    setenv("XDG_CONFIG_HOME", kBase.c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
