// Pads placed with one user symbol of 20 members against plain pads: the
// shapes of every pad (TransToGeoShapes, the shapes released each time) and
// one entity pass of the whole board on a 1920 x 1080 OSMesa window.
//
// A user-symbol pad converts and draws each member through a copy moved by
// the pad's placement matrix, so its cost is about that of 20 plain pads:
// 50k user-symbol pads (1M member placements) should cost about as much as
// 1M plain pads, and both grow linearly with the count.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolUser.h"
#include "boardkit/shapes/ZrGeo.h"
#include "platform/OSMesaSurface.h"

namespace {

constexpr double kBoard = 400.0;  // mm
constexpr int kMembers = 20;

ZrFlash* PadAt(AcGePoint2d at, ZrSymbol* s, double angle) {
    ZrFlash* f = ZrFlash::Create();
    f->SetPosition(at);
    f->SetSymbol(s);
    f->SetAngle(angle);
    return f;
}

// A board layer in step of n pads. With a user symbol each pad places a
// drawing of 20 members (by halves 0.3 x 0.2 mm rectangle pads and 0.1 mm
// lines of 0.4 mm, on a 2 x 2 mm footprint); otherwise each is a plain
// 0.3 x 0.2 mm pad. Pads are turned by multiples of 90 degrees.
struct Board {
    ZrLayer* layer = ZrLayer::Create();
    ZrLayerref* l = ZrLayerref::Create();
    ZrLayer* drawingLayer = ZrLayer::Create();
    ZrLayerref* drawing = ZrLayerref::Create();

    Board(int pads, bool user) {
        layer->SetColor(0x00C0FF);
        l->SetLayer(layer);
        drawing->SetLayer(drawingLayer);
        ZrSymbolRect* rect = ZrSymbolRect::Create();
        rect->SetWidth(0.3);
        rect->SetHeight(0.2);
        ZrSymbolCircle* round = ZrSymbolCircle::Create();
        round->SetRadius(0.05);
        ZrSymbol* placed = rect;
        if (user) {
            drawing->AppendMirrorSymbol(rect);
            drawing->AppendMirrorSymbol(round);
            for (int i = 0; i < kMembers; ++i) {
                const AcGePoint2d at(-1 + (i % 5) * 0.5, -1 + (i / 5) * 0.6);
                if (i % 2 == 0) {
                    drawing->AppendEntity(PadAt(at, rect, 0));
                } else {
                    ZrSeg* s = ZrSeg::Create();
                    s->SetStartPoint(at);
                    s->SetEndPoint(AcGePoint2d(at.x + 0.4, at.y));
                    s->SetSymbol(round);
                    drawing->AppendEntity(s);
                }
            }
            ZrSymbolUser* symbol = ZrSymbolUser::Create();
            symbol->SetLayer(drawing);
            symbol->SetName(L"footprint");
            l->AppendMirrorSymbol(symbol);
            placed = symbol;
        } else {
            l->AppendMirrorSymbol(rect);
            round->Release();
        }
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> pos(0, kBoard);
        std::uniform_int_distribution<int> quarter(0, 3);
        for (int i = 0; i < pads; ++i)
            l->AppendEntity(PadAt(AcGePoint2d(pos(rng), pos(rng)), placed, quarter(rng) * 1.5707963267948966));
        l->Update();
    }
    ~Board() {
        l->Release();
        drawing->Release();
        layer->Release();
        drawingLayer->Release();
    }
};

void BM_TransToGeoShapes(benchmark::State& state) {
    const bool user = state.range(0) == 1;
    const int pads = user ? 50000 : 1000000;
    Board b(pads, user);
    const std::vector<ZrEntity*> all = b.l->GetAllEntity();
    std::vector<ZrGeoShape*> shapes;
    shapes.reserve(user ? pads * kMembers : pads);
    for (auto _ : state) {
        for (ZrEntity* e : all) e->TransToGeoShapes(shapes);
        state.counters["shapes"] = static_cast<double>(shapes.size());
        state.PauseTiming();
        for (ZrGeoShape* s : shapes) s->Release();
        shapes.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (user ? pads * kMembers : pads));
}
BENCHMARK(BM_TransToGeoShapes)->ArgName("user")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One entity pass of the whole board, timed to the finished picture.
void BM_DrawEntitys(benchmark::State& state) {
    constexpr int kWidth = 1920, kHeight = 1080;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const bool user = state.range(0) == 1;
    const int pads = user ? 50000 : 1000000;
    platform::OSMesaWindowSurface window{kWidth, kHeight};
    ZrContext* ctx = ZrContext::Create();
    ctx->Init(&window);
    ctx->ReSize(kWidth, kHeight);
    Board b(pads, user);
    ctx->SetViewMatrix(BoundBox(0, kBoard, 0, kBoard));
    auto frame = [&] {
        ctx->Clear();
        b.l->DrawEntitys(ctx, true);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * (user ? pads * kMembers : pads));
    ctx->Release();
}
BENCHMARK(BM_DrawEntitys)->ArgName("user")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
