// Reference selection: R reference tracks against a layer of many pads.
#include <benchmark/benchmark.h>

#include "auditcore/workspace/ReferenceSelection.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

// Builds one layer in the global workspace holding both the pads and the selected tracks, then
// times a touch selection that takes those tracks as its reference. The workspace is shared by the
// process, so the job is closed before building and again at the end. The pad count must be at
// least 1000, the row length.
void BM_ReferenceTouch(benchmark::State& state) {
    const int refs = static_cast<int>(state.range(0));
    const int pads = static_cast<int>(state.range(1));
    ZrWorkspace* ws = ZrWorkspace::GetGlobalWorkspace();
    ws->CloseOldJob();
    ZrStep* step = ZrStep::Create();
    ws->GetCurJob()->AppendStep(step);
    step->SetWork(true);
    ZrLayer* l = ZrLayer::Create();
    l->SetName(L"top");
    ws->GetCurJob()->AppendLayer(l);
    ZrLayerref* top = ZrLayerref::Create();
    top->SetLayer(l);
    step->AppendLayerref(top);
    auto* s = ZrSymbolCircle::Create();
    s->SetRadius(0.2);
    s->SetSymbolIndex(1);
    top->AppendSymbol(s);
    const int row = 1000;
    for (int i = 0; i < pads; ++i) {
        ZrFlash* p = ZrFlash::Create();
        p->SetPosition(AcGePoint2d((i % row) * 1.0, (i / row) * 1.0));
        p->SetSymbol(s);
        top->AppendEntity(p);
    }
    for (int i = 0; i < refs; ++i) {
        ZrSeg* t = ZrSeg::Create();
        // Tracks go down the pad rows first, then start a new column 5.0 further on. With 100000
        // pads there are 100 rows, so i = 250 gives y = 50 and x = 10, running over the pads at x
        // = 10 to 13.
        const double y = (i % (pads / row)) * 1.0, x = (i / (pads / row)) * 5.0;
        t->SetStartPoint(AcGePoint2d(x, y));
        t->SetEndPoint(AcGePoint2d(x + 3.0, y));
        t->SetSymbol(s);
        top->AppendEntity(t);
        t->SetSelected(true);
    }
    top->Update();
    std::vector<ZrEntity*> selected;
    top->GetSelectedEntity(selected);
    for (auto _ : state) {
        // Restores the saved tracks as the only selection, untimed, so that every run starts from
        // the same reference.
        state.PauseTiming();
        top->ClearEntitySelected();
        for (ZrEntity* e : selected) e->SetSelected(true);
        state.ResumeTiming();
        ReferenceSelection r;
        r.SetMode(SELECTION_TOUCH);
        r.SetSelectionSrcType(REFERENCE_CURRENT_SELECTION);
        r.SetEffectiveLrf({top});
        r.DoSelection();
    }
    // The pad count is equal in all the runs, so the fitted complexity is in the number of tracks
    // alone.
    state.SetComplexityN(refs);
    ws->CloseOldJob();
}
BENCHMARK(BM_ReferenceTouch)
    ->Args({250, 100000})
    ->Args({500, 100000})
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
