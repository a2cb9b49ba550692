// The board view of a workspace on OSMesa at 1920 x 1080: repainting the
// rendered frame (ReDraw, which must not depend on the board's size) and the
// snapped mouse move (snap search on a large layer, which should grow
// logarithmically with it).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "platform/testsupport/OsMesaViewHost.h"

namespace {

// Keeps the per-user folder and Mesa's caches out of the user's home.
const bool kEnv = [] {
    const std::string base = (std::filesystem::temp_directory_path() / "pellora-bench-ws").string();
    std::filesystem::create_directories(base);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    setenv("XDG_CACHE_HOME", base.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return true;
}();

struct Counter : ZrOperation {
    long moves = 0;
    OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
    void OnMouseMove(AcGePoint2d) override { ++moves; }
};

// A generated board of `layers` layers, each with `tracks` round tracks and
// half as many pads spread over a 300 x 200 mm board.
struct Board {
    platform::OsMesaViewHost host{1920, 1080};
    ZrWorkspace* ws = ZrWorkspace::Create();
    Board(int layers, long tracks) {
        ZrStep* step = ZrStep::Create();
        ws->GetCurJob()->AppendStep(step);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(0, 300), y(0, 200), d(-1, 1);
        for (int l = 0; l < layers; ++l) {
            ZrLayer* layer = ZrLayer::Create();
            ws->GetCurJob()->AppendLayer(layer);
            ZrLayerref* r = ZrLayerref::Create();
            r->SetLayer(layer);
            step->AppendLayerref(r);
            r->SetShow(true);
            if (l == 0) {
                step->SetWorkLayerref(r, true);
                step->SetSnapLayerref(r, true);
            }
            ZrSymbolCircle* s = ZrSymbolCircle::Create();
            s->SetRadius(0.1);
            s->SetSymbolIndex(1);
            r->AppendSymbol(s);
            for (long i = 0; i < tracks; ++i) {
                ZrSeg* e = ZrSeg::Create();
                const AcGePoint2d p(x(rng), y(rng));
                e->SetStartPoint(p);
                e->SetEndPoint(AcGePoint2d(p.x + d(rng), p.y + d(rng)));
                e->SetSymbol(s);
                r->AppendEntity(e);
                if (i % 2 == 0) {
                    ZrFlash* f = ZrFlash::Create();
                    f->SetPosition(AcGePoint2d(x(rng), y(rng)));
                    f->SetSymbol(s);
                    r->AppendEntity(f);
                }
            }
        }
        ws->AttachClientWindow(&host);
        ws->setWorkSpaceIsActive(true);
        ws->MsgWndProc(platform::ViewEvent::Sized(1920, 1080));
        ws->ZoomHome();
    }
    ~Board() { ws->Release(); }
};

void BM_ReDraw(benchmark::State& state) {
    Board b(4, state.range(0) / 4);
    for (auto _ : state) {
        b.ws->ReDraw();
        glFinish();
    }
    state.counters["features"] = static_cast<double>(state.range(0) * 3 / 2);
}
BENCHMARK(BM_ReDraw)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_SnappedMouseMove(benchmark::State& state) {
    Board b(1, state.range(0) * 2 / 3);
    b.ws->SetSnapType(SNAP_CENTER);
    delete b.ws->operation;
    auto* op = new Counter;
    b.ws->operation = op;
    int i = 0;
    for (auto _ : state) {
        const int px = 200 + (i * 37) % 1500, py = 100 + (i * 53) % 880;
        b.ws->MsgWndProc(platform::ViewEvent::Move(px, py));
        ++i;
    }
    benchmark::DoNotOptimize(op->moves);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnappedMouseMove)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oLogN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
