// Drawing through the OpenGL context on a 1920 x 1080 OSMesa window: round
// segments and discs by the hundred thousand at three zoom levels (the whole
// board, a tenth of it, a hundredth of it), timed to the finished picture.
// Zoomed out, strokes thinner than a pixel become lines and small discs
// become points, so a figure costs less there; the cost grows linearly in the
// figure count. Reports figures per second.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "boardkit/model/ZrContext.h"
#include "platform/OSMesaSurface.h"

namespace {

constexpr double kBoard = 400.0;  // mm: a large panel
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Segment {
    AcGePoint2d a, b;
    double halfWidth;
};
struct Disc {
    AcGePoint2d c;
    double r;
};

// Tracks of 0.1 to 0.3 mm width and 0.5 to 3 mm length, pads of 0.1 to 0.5 mm
// radius, spread over the board.
void MakeFigures(int n, std::vector<Segment>& segs, std::vector<Disc>& discs) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> pos(0, kBoard), len(-3, 3), hw(0.05, 0.15), rad(0.1, 0.5);
    segs.clear();
    discs.clear();
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d a(pos(rng), pos(rng));
        segs.push_back({a, AcGePoint2d(a.x + len(rng), a.y + len(rng)), hw(rng)});
        discs.push_back({AcGePoint2d(pos(rng), pos(rng)), rad(rng)});
    }
}

struct Scene {
    platform::OSMesaWindowSurface window{kWidth, kHeight};
    ZrContext* ctx = ZrContext::Create();
    Scene() {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        ctx->Init(&window);
        ctx->ReSize(kWidth, kHeight);
    }
    ~Scene() { ctx->Release(); }
    // Zoom 0: the whole board; 1: a tenth of its width; 2: a hundredth.
    void View(int zoom) {
        double span = kBoard;
        for (int i = 0; i < zoom; ++i) span /= 10;
        const double c = kBoard / 2;
        ctx->SetViewMatrix(BoundBox(c - span / 2, c + span / 2, c - span / 2, c + span / 2));
    }
};

// Times frames of n figures, each drawn by draw(scene, segment, disc).
template <class DrawOne>
void RunFrames(benchmark::State& state, DrawOne&& draw) {
    Scene scene;
    std::vector<Segment> segs;
    std::vector<Disc> discs;
    MakeFigures(static_cast<int>(state.range(0)), segs, discs);
    scene.View(static_cast<int>(state.range(1)));
    auto frame = [&] {
        scene.ctx->Clear();
        glColor3ub(255, 200, 0);
        for (std::size_t i = 0; i < segs.size(); ++i) draw(scene.ctx, segs[i], discs[i]);
        glFinish();
    };
    frame();  // the renderer compiles its state on the first frame
    for (auto _ : state) frame();
    state.counters["pixel_width_um"] = scene.ctx->GetPixelWidth() * 1000;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Segments(benchmark::State& state) {
    RunFrames(state, [](ZrContext* ctx, const Segment& s, const Disc&) { ctx->DrawGeoSeg(s.a, s.b, s.halfWidth); });
}

void BM_Discs(benchmark::State& state) {
    RunFrames(state, [](ZrContext* ctx, const Segment&, const Disc& d) { ctx->DrawGeoCircle(d.c, d.r); });
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"figures", "zoom"});
    for (int zoom = 0; zoom < 3; ++zoom)
        for (int n : {10000, 100000}) b->Args({n, zoom});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Segments)->Apply(Args);
BENCHMARK(BM_Discs)->Apply(Args);
