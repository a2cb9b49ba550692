// The board picture of the picture view at 1920 x 1080 (UpdateImage): one
// side of a generated 300 x 200 mm board with copper tracks and pads, mask
// openings on the pads, silk, an outline ring on the profile and through
// holes. The picture is as large as the window, so the time should follow
// the feature count only through rasterising the layers.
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
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/testsupport/OsMesaViewHost.h"

namespace {

// Keeps the per-user folder and Mesa's caches out of the user's home.
const bool kEnv = [] {
    const std::string base = (std::filesystem::temp_directory_path() / "pellora-bench-image").string();
    std::filesystem::create_directories(base);
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    setenv("XDG_CACHE_HOME", base.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return true;
}();

constexpr double kW = 300, kH = 200;

struct Board {
    platform::OsMesaViewHost host{1920, 1080};
    ZrWorkspace* ws = ZrWorkspace::Create();
    ZrStep* step = ZrStep::Create();
    std::mt19937 rng{11};

    ZrLayerref* Layer(const wchar_t* name, LayerType type) {
        ZrLayer* layer = ZrLayer::Create();
        layer->SetName(name);
        layer->SetLayerType(type);
        ws->GetCurJob()->AppendLayer(layer);
        ZrLayerref* r = ZrLayerref::Create();
        r->SetLayer(layer);
        step->AppendLayerref(r);
        r->SetShow(true);
        return r;
    }
    static ZrSymbolCircle* Round(ZrLayerref* on, double radius) {
        ZrSymbolCircle* s = ZrSymbolCircle::Create();
        s->SetRadius(radius);
        s->SetSymbolIndex(1);
        on->AppendSymbol(s);
        return s;
    }
    static void Track(ZrLayerref* on, ZrSymbol* s, AcGePoint2d a, AcGePoint2d b) {
        ZrSeg* e = ZrSeg::Create();
        e->SetStartPoint(a);
        e->SetEndPoint(b);
        e->SetSymbol(s);
        on->AppendEntity(e);
    }
    static void Pad(ZrLayerref* on, ZrSymbol* s, AcGePoint2d p) {
        ZrFlash* f = ZrFlash::Create();
        f->SetPosition(p);
        f->SetSymbol(s);
        on->AppendEntity(f);
    }

    // features: tracks plus pads on the copper; a pad in every third one.
    explicit Board(long features) {
        ws->GetCurJob()->AppendStep(step);
        const AcGePoint2d corner[] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
        for (int i = 0; i < 4; ++i) step->AppendToProfile(new ZrGeoSeg(corner[i], corner[(i + 1) % 4]));
        ZrLayerref* copper = Layer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* mask = Layer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* silk = Layer(L"gto", LAYER_SILK_SCREEN);
        ZrLayerref* outline = Layer(L"gko", LAYER_ROUT);
        ZrLayerref* drill = Layer(L"drl", LAYER_DRILL);
        step->SetWorkLayerref(copper, true);
        ZrSymbol* track = Round(copper, 0.1);
        ZrSymbol* land = Round(copper, 0.4);
        ZrSymbol* opening = Round(mask, 0.45);
        ZrSymbol* legend = Round(silk, 0.075);
        ZrSymbol* hole = Round(drill, 0.2);
        ZrSymbol* edge = Round(outline, 0.1);
        std::uniform_real_distribution<double> x(1, kW - 1), y(1, kH - 1), d(-2, 2);
        for (long i = 0; i < features; ++i) {
            const AcGePoint2d p(x(rng), y(rng));
            if (i % 3 == 0) {
                Pad(copper, land, p);
                Pad(mask, opening, p);
                if (i % 6 == 0) Pad(drill, hole, p);
            } else {
                Track(copper, track, p, AcGePoint2d(p.x + d(rng), p.y + d(rng)));
            }
            if (i % 20 == 0) Track(silk, legend, p, AcGePoint2d(p.x + d(rng), p.y));
        }
        for (int i = 0; i < 4; ++i) Track(outline, edge, corner[i], corner[(i + 1) % 4]);
        ws->AttachClientWindow(&host);
        ws->setWorkSpaceIsActive(true);
        ws->MsgWndProc(platform::ViewEvent::Sized(1920, 1080));
        for (ZrLayerref* l : step->GetAllLayerref()) l->Update();
        ws->SetShowImage(true, true, false, 1920 / kW);
    }
    ~Board() { ws->Release(); }
};

void BM_UpdateImage(benchmark::State& state) {
    Board b(state.range(0));
    // The first picture also builds the board-shape layer and the nets of
    // the outline; later ones reuse them.
    b.ws->UpdateImage();
    for (auto _ : state) b.ws->UpdateImage();
    state.counters["features"] = static_cast<double>(state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UpdateImage)->Arg(50000)->Arg(100000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
