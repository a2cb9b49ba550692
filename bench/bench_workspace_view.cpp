// The board view of a workspace on OSMesa at 1920 x 1080: repainting the
// rendered frame (ReDraw, which must not depend on the board's size) and the
// snapped mouse move (snap search on a large layer, which should grow
// logarithmically with it); the first net click of a net measurement on a
// board of many layers (nets are extracted on the selectable layer alone, so
// the click should not grow with the number of layers).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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
// half as many pads spread over a board `width` mm wide (300 x 200 mm unless
// told), zoomed home.
struct Board {
    platform::OsMesaViewHost host{1920, 1080};
    ZrWorkspace* ws = ZrWorkspace::Create();
    ZrStep* step = ZrStep::Create();
    Board(int layers, long tracks, double width = 300) {
        ws->GetCurJob()->AppendStep(step);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(0, width), y(0, width * 2 / 3), d(-1, 1);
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

// Snapped moves over the window on board b, with the count of features
// the snap rule weighs per move (all those within the snap radius) at random
// places of the shown area, counted outside the timed loop.
void SnappedMoves(benchmark::State& state, Board& b, double shownWidth) {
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
    ZrLayerref* snapLayer = b.step->GetAllLayerref().front();
    ZrContext* context = b.ws->GetActiveContext();
    const double radius = b.ws->GetSnapSize() * context->GetPixelWidth();
    const AcGePoint2d centre = context->Window2View(AcGePoint2d(960, 540));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(-shownWidth / 2, shownWidth / 2), y(-shownWidth / 3, shownWidth / 3);
    std::size_t within = 0;
    std::vector<ZrEntity*> found;
    for (int k = 0; k < 1000; ++k) {
        found.clear();
        snapLayer->PointSearchEntity(AcGePoint2d(centre.x + x(rng), centre.y + y(rng)), radius, found);
        within += found.size();
    }
    state.counters["within_snap"] = static_cast<double>(within) / 1000;
    state.SetComplexityN(state.range(0));
}

// More features on the same 300 x 200 mm board, shown whole: the density
// grows with the count, and so do the features within the snap radius.
void BM_SnappedMouseMove(benchmark::State& state) {
    Board b(1, state.range(0) * 2 / 3);
    SnappedMoves(state, b, 300);
}
BENCHMARK(BM_SnappedMouseMove)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oLogN)
    ->Unit(benchmark::kMicrosecond);

// The same density as the 16k board of BM_SnappedMouseMove on a board whose
// area grows with the count (300 mm wide at 16k, 2.4 m at 1M), zoomed in so
// that a 300 mm wide part fills the window: what the rule weighs per move
// stays the same, so a move should grow only with the index's depth.
void BM_SnappedMouseMoveSameDensity(benchmark::State& state) {
    const double width = 300 * std::sqrt(static_cast<double>(state.range(0)) / (1 << 14));
    Board b(1, state.range(0) * 2 / 3, width);
    b.ws->Zoom(platform::Point{960, 540}, 300 / width);
    SnappedMoves(state, b, 300);
    state.counters["board_mm"] = width;
}
BENCHMARK(BM_SnappedMouseMoveSameDensity)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oLogN)
    ->Unit(benchmark::kMicrosecond);

// A measure-nets click on a track of the work layer right after loading,
// when no layer has its nets yet. Only the work layer is shown, so the time is
// the pick and its net extraction rather than repainting 20 layers.
void BM_FirstNetClick(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Board b(layers, 20000);
        for (ZrLayerref* l : b.step->GetAllLayerref()) {
            l->Update();
            l->SetNetDirty(true);
            l->SetShow(l == b.step->GetAllLayerref().front());
        }
        b.ws->SetMeasureOperation(nullptr);
        b.ws->SetMeasureType(MEASURE_NETS);
        // The window pixel over the start of the work layer's first track.
        ZrLayerref* work = b.step->GetAllLayerref().front();
        const std::vector<ZrEntity*> all = work->GetAllEntity();
        const AcGePoint2d p = static_cast<ZrSeg*>(all.front())->GetStartPoint();
        ZrContext* ctx = b.ws->GetActiveContext();
        const BoundBox v = ctx->GetViewMatrix();
        const double pw = ctx->GetPixelWidth();
        const platform::Point at{static_cast<int>((p.x - v.minx) / pw), static_cast<int>((v.maxy - p.y) / pw)};
        state.ResumeTiming();
        b.ws->MyMsgLButtonDown(at);
        state.PauseTiming();
        int dirty = 0;
        for (ZrLayerref* l : b.step->GetAllLayerref()) dirty += l->IsNetDirty() ? 1 : 0;
        state.counters["layers_left_unextracted"] = dirty;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstNetClick)->Arg(1)->Arg(20)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
