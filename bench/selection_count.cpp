// The document window's selection count on each selection change: a work
// layer of 250k to 1M pads with one in a hundred selected, beside an
// affected layer of 100k. The layers keep their selected counts, so the
// count reads one number per layer; the price is paid when marks change,
// measured by flipping every selected mark of the work layer against
// flipping a mark that is not counted (the highlight). Its own main inside
// a QApplication.
#include <benchmark/benchmark.h>

#include "QtBenchMain.h"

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
    ZrLayerref* WorkLayer() const { return bridge.workspace->GetCurJob()->GetWorkStep()->GetAllLayerref()[0]; }
    ZrWinMsg bridge;
    ZrGLWidget* view = nullptr;
};

void BM_ShowSelCnt(benchmark::State& state) {
    CountingDocument doc(static_cast<int>(state.range(0)));
    for (auto _ : state) doc.OnShowSelCnt();
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 100000));
}
BENCHMARK(BM_ShowSelCnt)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Every selected mark of the work layer flipped (counted per change).
void BM_InverseSelect(benchmark::State& state) {
    CountingDocument doc(static_cast<int>(state.range(0)));
    ZrLayerref* work = doc.WorkLayer();
    for (auto _ : state) work->EntityInverseSelect();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InverseSelect)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same walk flipping the highlight mark, which nothing counts.
void BM_InverseHighlight(benchmark::State& state) {
    CountingDocument doc(static_cast<int>(state.range(0)));
    ZrLayerref* work = doc.WorkLayer();
    list_head* head = work->GetEntityHead();
    for (auto _ : state)
        for (list_head* p = head->next; p != head; p = p->next) {
            auto* e = static_cast<ZrEntity*>(ZrObject::FromLink(p));
            e->SetHighLight(!e->IsHighLight());
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InverseHighlight)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv, kBase); }
