// Delete, undo, redo, then move and undo on one layer of 1M pads with 200k
// of them and their shapes selected; each edit and the redraw after it are
// timed separately (seconds, as counters).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "platform/testsupport/OsMesaViewHost.h"

namespace {

// The value itself is not used; its initialiser runs at program start, so the variables are set
// before a benchmark creates a workspace or a view. Data and cache folders then lie under the
// temporary directory instead of the user's own, and with Mesa's shader cache off no run profits
// from an earlier one.
const bool kEnv = [] {
    const std::string base = (std::filesystem::temp_directory_path() / "pellora-bench-edit").string();
    std::filesystem::create_directories(base);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    setenv("XDG_CACHE_HOME", base.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return true;
}();

// Wall time from a monotonic clock, so a change of the system time cannot distort a measurement.
double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_EditLargeSelection(benchmark::State& state) {
    const long total = state.range(0), selected = state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        // Must outlive the workspace that is attached to it below; the workspace is released at
        // the end of the iteration, before the host leaves scope.
        platform::OsMesaViewHost host{800, 600};
        ZrWorkspace* ws = ZrWorkspace::Create();
        ZrStep* step = ZrStep::Create();
        ws->GetCurJob()->AppendStep(step);
        ZrLayer* layer = ZrLayer::Create();
        ws->GetCurJob()->AppendLayer(layer);
        ZrLayerref* r = ZrLayerref::Create();
        r->SetLayer(layer);
        step->AppendLayerref(r);
        r->SetShow(true);
        step->SetWorkLayerref(r, true);
        ZrSymbolCircle* s = ZrSymbolCircle::Create();
        s->SetRadius(0.05);
        s->SetSymbolIndex(1);
        r->AppendSymbol(s);
        // A fixed seed, so repeated runs of the program work on the same pads.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> x(0, 300), y(0, 200);
        std::vector<ZrFlash*> pads;
        for (long i = 0; i < total; ++i) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(AcGePoint2d(x(rng), y(rng)));
            f->SetSymbol(s);
            r->AppendEntity(f);
            pads.push_back(f);
        }
        // Called once after all pads are appended, so the layer's index is built over the full
        // set.
        r->Update();
        // Every fifth pad and its shape are selected.
        const long stride = total / selected;
        // With 1000000 pads and 200000 selected the stride is 5, so i runs 0, 5, up to 999995 and
        // marks exactly 200000. The total must be at least the selected count, or the stride
        // becomes 0 and the loop never ends.
        for (long i = 0; i < total; i += stride) {
            pads[i]->SetSelected(true);
            std::vector<ZrGeoShape*> shapes;
            pads[i]->TransToGeoShapes(shapes);
            for (ZrGeoShape* g : shapes) {
                // Ties each shape to the pad it was made from; pad and shape are both marked
                // selected.
                g->SetSourceEntity(pads[i]);
                g->SetSelected(true);
                r->AppendGeoShape(g);
            }
        }
        ws->AttachClientWindow(&host);
        ws->setWorkSpaceIsActive(true);
        // The size matches the host's 800 x 600 and is sent before ZoomHome sets the view.
        ws->MsgWndProc(platform::ViewEvent::Sized(800, 600));
        ws->ZoomHome();
        state.ResumeTiming();

        ZrUndoStack* undo = ws->GetUndoStack();
        // Each call fills two counters, such as "delete" and "delete_redraw". Counters are
        // assigned, not summed, so a repeated name would overwrite the earlier value; hence
        // "undo2" for the second undo.
        auto step2 = [&](const char* name, const std::function<void()>& f) {
            state.counters[name] = Seconds(f);
            state.counters[std::string(name) + "_redraw"] = Seconds([&] { ws->WorldRedraw(); });
        };
        // The order matters: delete, undo, redo and undo again leave the pads back in the layer,
        // which the move below needs.
        step2("delete", [&] { ws->deleteEntitys(false); });
        step2("undo", [&] { undo->undo(); });
        step2("redo", [&] { undo->redo(); });
        step2("undo2", [&] { undo->undo(); });
        // The re-linked pads keep their marks: the same 200k move.
        std::vector<ZrEntity*> moved;
        step2("gather", [&] { ws->GetOperationEntity(moved); });
        step2("move", [&] {
            // The vector given to ItemMoved and the offset applied in the loop are the same (1,
            // 1); change them together.
            ws->ItemMoved(ws, r, moved, AcGeVector2d(1, 1));
            for (ZrEntity* e : moved) e->Offset(1, 1);
            // The pads were shifted directly, one by one, so the layer is marked dirty before
            // step2 times the redraw.
            r->SetDirty(true);
        });
        step2("move_undo", [&] { undo->undo(); });
        // Shows how many entities the move really covered, and so whether the selection survived
        // the edits before it.
        state.counters["moved"] = static_cast<double>(moved.size());

        state.PauseTiming();
        ws->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditLargeSelection)->Args({1000000, 200000})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
