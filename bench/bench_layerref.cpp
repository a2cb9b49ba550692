// A layer in step under load: rebuilding the entity index of 125k to 500k
// mixed features (lines, arcs, pads), picking features by point, box queries
// over 200k turned rectangle pads, and drawing 100k lines and 50k pads on a
// 1920 x 1080 OSMesa window, the whole board against a view of 1 % of its
// area with clipping on.
//
// The index rebuild grows about linearly with the feature count and a pick
// costs about the same at every count; the clipped zoomed frame skips the
// features outside the view before any OpenGL call.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "platform/OSMesaSurface.h"

namespace {

constexpr double kBoard = 400.0;  // mm: a large panel

// A layer in step holding n features: by thirds 0.2 mm tracks of 0.5 to 3 mm,
// quarter-turn arcs of 0.5 to 2 mm radius and 0.6 x 0.3 mm pads turned by
// the given angle, spread over the board. Tracks and arcs can be left out.
struct Board {
    ZrLayer* layer = ZrLayer::Create();
    ZrLayerref* l = ZrLayerref::Create();
    ZrSymbolCircle* round = ZrSymbolCircle::Create();
    ZrSymbolRect* rect = ZrSymbolRect::Create();

    Board(int lines, int arcs, int pads, double padAngle) {
        layer->SetColor(0x00C0FF);
        l->SetLayer(layer);
        round->SetRadius(0.1);
        rect->SetWidth(0.6);
        rect->SetHeight(0.3);
        l->AppendMirrorSymbol(round);
        l->AppendMirrorSymbol(rect);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> pos(0, kBoard), len(-3, 3), rad(0.5, 2);
        for (int i = 0; i < lines; ++i) {
            ZrSeg* s = ZrSeg::Create();
            const AcGePoint2d a(pos(rng), pos(rng));
            s->SetStartPoint(a);
            s->SetEndPoint(AcGePoint2d(a.x + len(rng), a.y + len(rng)));
            s->SetSymbol(round);
            l->AppendEntity(s);
        }
        for (int i = 0; i < arcs; ++i) {
            ZrArc* a = ZrArc::Create();
            const AcGePoint2d c(pos(rng), pos(rng));
            const double r = rad(rng);
            a->SetCenterPoint(c);
            a->SetStartPoint(AcGePoint2d(c.x + r, c.y));
            a->SetEndPoint(AcGePoint2d(c.x, c.y + r));
            a->SetCCW(true);
            a->SetSymbol(round);
            l->AppendEntity(a);
        }
        for (int i = 0; i < pads; ++i) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(AcGePoint2d(pos(rng), pos(rng)));
            f->SetAngle(padAngle);
            f->SetSymbol(rect);
            l->AppendEntity(f);
        }
    }
    ~Board() {
        l->Release();
        layer->Release();
    }
};

std::vector<AcGePoint2d> Points(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, kBoard);
    std::vector<AcGePoint2d> out;
    for (int i = 0; i < n; ++i) out.emplace_back(pos(rng), pos(rng));
    return out;
}

// Rebuild of the entity index after every feature moved (boxes recomputed).
// One build before timing, so that the first run does not also pay for the
// process taking its fresh memory pages.
void BM_Update(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Board b(n / 3, n / 3, n - 2 * (n / 3), 0);
    b.l->Update();
    for (auto _ : state) {
        b.l->SetAllEntityDirty(true);
        b.l->SetDirty(true);
        b.l->Update();
        benchmark::DoNotOptimize(b.l->GetEntSpaceIndex());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Update)->Arg(31250)->Arg(62500)->Arg(125000)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond);

// 10k picks of radius 0.1 per iteration; time per pick is the item rate.
void BM_PointPick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Board b(n / 3, n / 3, n - 2 * (n / 3), 0);
    b.l->Update();
    const std::vector<AcGePoint2d> picks = Points(10000);
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<ZrEntity*> out;
        for (const AcGePoint2d& p : picks) {
            out.clear();
            b.l->PointSearchEntity(p, 0.1, out);
            found += out.size();
        }
    }
    state.counters["found_per_pick"] =
        static_cast<double>(found) / static_cast<double>(state.iterations() * picks.size());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(picks.size()));
}
BENCHMARK(BM_PointPick)->Arg(31250)->Arg(62500)->Arg(125000)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond);

// 200k pads turned by 30 degrees: index rebuild (boxes cached from the first
// build on), then 10k box queries of 2 x 2 mm.
void BM_TurnedPadsUpdate(benchmark::State& state) {
    Board b(0, 0, 200000, M_PI / 6);
    b.l->Update();
    for (auto _ : state) {
        b.l->SetDirty(true);
        b.l->Update();
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_TurnedPadsUpdate)->Unit(benchmark::kMillisecond);

void BM_TurnedPadsBoxQuery(benchmark::State& state) {
    Board b(0, 0, 200000, M_PI / 6);
    b.l->Update();
    const std::vector<AcGePoint2d> at = Points(10000);
    for (auto _ : state) {
        std::vector<ZrEntity*> out;
        for (const AcGePoint2d& p : at) {
            out.clear();
            b.l->BoxSearchEntity(BoundBox(p.x - 1, p.x + 1, p.y - 1, p.y + 1), out);
            benchmark::DoNotOptimize(out.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(at.size()));
}
BENCHMARK(BM_TurnedPadsBoxQuery)->Unit(benchmark::kMillisecond);

// One entity pass of 100k lines and 50k pads, timed to the finished picture;
// view 0 is the whole board, 1 a tenth of its width (1 % of its area).
void BM_DrawEntitys(benchmark::State& state) {
    constexpr int kWidth = 1920, kHeight = 1080;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    platform::OSMesaWindowSurface window{kWidth, kHeight};
    ZrContext* ctx = ZrContext::Create();
    ctx->Init(&window);
    ctx->ReSize(kWidth, kHeight);
    Board b(100000, 0, 50000, 0);
    const double span = state.range(0) == 0 ? kBoard : kBoard / 10, c = kBoard / 2;
    ctx->SetViewMatrix(BoundBox(c - span / 2, c + span / 2, c - span / 2, c + span / 2));
    auto frame = [&] {
        ctx->Clear();
        b.l->DrawEntitys(ctx, true);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * 150000);
    ctx->Release();
}
BENCHMARK(BM_DrawEntitys)->ArgName("view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
