// The rotate and mirror dialogs on two layers of pads (half the features
// on each, nothing selected, so both layers are taken whole): the turn or
// the mirror of every feature, the index rebuild of both layers and the undo
// record. Timed over 125k to 500k features to show how the cost grows. Its
// own main inside a QApplication (offscreen).
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCheckBox>
#include <filesystem>

#include "QtBenchMain.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBase = fs::temp_directory_path() / "pellora-bench-transform";

// A layer in step of n rectangular pads on a 0.5 mm grid.
ZrLayerref* PadLayer(ZrJob* job, ZrStep* step, long n) {
    ZrLayer* layer = ZrLayer::Create();
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    step->AppendLayerref(ref);
    ZrSymbolRect* rect = ZrSymbolRect::Create();
    rect->SetWidth(0.3);
    rect->SetHeight(0.2);
    ref->AppendMirrorSymbol(rect);
    for (long i = 0; i < n; ++i) {
        ZrFlash* f = ZrFlash::Create();
        f->SetPosition(AcGePoint2d(i % 1000 * 0.5, i / 1000 * 0.5));
        f->SetSymbol(rect);
        ref->AppendEntity(f);
    }
    ref->Update();
    return ref;
}

// A workspace whose job has a work and an affect layer of n/2 pads each.
struct Board {
    ZrWinMsg bridge;
    explicit Board(long n) {
        bridge.workspace = ZrWorkspace::Create();
        ZrJob* job = bridge.workspace->GetCurJob();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        job->SetWorkStep(step->GetStepName());
        ZrLayerref* work = PadLayer(job, step, n / 2);
        ZrLayerref* affected = PadLayer(job, step, n - n / 2);
        step->SetWorkLayerref(work, true);
        affected->SetAffect(true);
    }
    ~Board() { bridge.workspace->Release(); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
};

template <class Dialog, class Apply>
void RunDialog(benchmark::State& state, Apply apply) {
    Board board(state.range(0));
    Dialog dialog;
    dialog.winMsg = &board.bridge;
    for (auto _ : state) {
        apply(dialog);
        state.PauseTiming();
        // The undo records would otherwise pile up over the iterations.
        board.bridge.workspace->GetUndoStack()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_Rotate(benchmark::State& state) {
    RunDialog<ZrRotateDialog>(state, [](ZrRotateDialog& d) {
        d.rotate_combox->setCurrentText(QStringLiteral("90"));
        d.onOkBtnClicked();
    });
}
BENCHMARK(BM_Rotate)->RangeMultiplier(2)->Range(125000, 500000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oNLogN);

void BM_Mirror(benchmark::State& state) {
    RunDialog<ZrMirrorDialog>(state, [](ZrMirrorDialog& d) {
        d.mirror_y->setChecked(true);
        d.on_ok_btn_clicked();
    });
}
BENCHMARK(BM_Mirror)->RangeMultiplier(2)->Range(125000, 500000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oNLogN);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv, kBase); }
