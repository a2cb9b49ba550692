// The aperture list's refresh on one layer of 500,000 features drawn with
// 1,000 apertures (round and rectangular; lines, arcs and pads, a tenth of
// them negative, and 100 surfaces), offscreen. BM_ApertureListRefresh is the
// whole refresh (the layer's analysis, then the dialog's sort and fill of
// the table); BM_ApertureAnalysis is the analysis alone, so the difference
// is the dialog's own part. Target: the sort and fill well under 1 s.
#include <benchmark/benchmark.h>

#include <QTableWidget>
#include <unistd.h>

#include <vector>

#include "auditcore/copper/ApertureAnalyze.h"
#include "bench/QtBenchMain.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/tools/ZrApertureList.h"

namespace {

constexpr int kFeatures = 500000;
constexpr int kApertures = 1000;
constexpr int kSurfaces = 100;

// Even k gives a circle, odd k a rectangle, and no two share a size: radii run from 0.05 to 1.048,
// while rectangles go from 0.102 x 1.099 at k = 1 to 2.098 x 0.101 at k = 999. Symbol indices are
// 10 to 1009.
ZrSymbol* MakeSymbol(int k) {
    if (k % 2 == 0) {
        ZrSymbolCircle* c = ZrSymbolCircle::Create();
        c->SetRadius(0.05 + 0.001 * k);
        c->SetName(L"r");
        c->SetSymbolIndex(10 + k);
        return c;
    }
    ZrSymbolRect* r = ZrSymbolRect::Create();
    r->SetWidth(0.1 + 0.002 * k);
    r->SetHeight(0.1 + 0.001 * (kApertures - k));
    r->SetName(L"rect");
    r->SetSymbolIndex(10 + k);
    return r;
}

// The last digit of i picks the kind: 0 to 3 a line, 4 an arc, 5 to 9 a pad. The caller picks the
// symbol by i % 1000, so an aperture draws one kind only; number 4, for example, draws just arcs.
ZrEntity* MakeFeature(int i, ZrSymbol* symbol) {
    // A grid of 1,000 columns at a pitch of 0.3; the integer division picks the row, so i = 1234
    // lands at (70.2, 0.3).
    const AcGePoint2d at(i % 1000 * 0.3, i / 1000 * 0.3);
    ZrEntity* e = nullptr;
    switch (i % 10) {
        case 0: case 1: case 2: case 3: {
            ZrSeg* s = ZrSeg::Create();
            s->SetStartPoint(at);
            s->SetEndPoint(AcGePoint2d(at.x + 0.2, at.y));
            e = s;
            break;
        }
        case 4: {
            // A quarter circle of radius 0.1 around the grid point.
            ZrArc* a = ZrArc::Create();
            a->SetStartPoint(AcGePoint2d(at.x + 0.1, at.y));
            a->SetEndPoint(AcGePoint2d(at.x, at.y + 0.1));
            a->SetCenterPoint(at);
            a->SetCCW(true);
            e = a;
            break;
        }
        default: {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(at);
            e = f;
        }
    }
    e->SetSymbol(symbol);
    e->SetPositive(i % 10 != 9 || i % 7 != 0);
    return e;
}

// The layer, built once for all runs.
ZrLayerref* BenchLayer() {
    static ZrLayerref* layer = [] {
        ZrLayerref* l = ZrLayerref::Create();
        std::vector<ZrSymbol*> symbols;
        for (int k = 0; k < kApertures; ++k) {
            symbols.push_back(MakeSymbol(k));
            l->AppendSymbol(symbols.back());
        }
        for (int i = 0; i < kFeatures - kSurfaces; ++i) l->AppendEntity(MakeFeature(i, symbols[i % kApertures]));
        for (int i = 0; i < kSurfaces; ++i) {
            // Surfaces get no symbol, so they add to the feature count but use none of the 1,000
            // apertures.
            ZrSurface* s = ZrSurface::Create();
            s->SetPositive(i % 4 != 0);
            l->AppendEntity(s);
        }
        return l;
    }();
    return layer;
}

void BM_ApertureListRefresh(benchmark::State& state) {
    // Fetched before the timed loop, so building the layer on first use is not measured.
    ZrLayerref* layer = BenchLayer();
    ZrApertureList dialog;
    dialog.SetLayer(layer);
    for (auto _ : state) {
        dialog.refreshApertureList();
        // Each aperture is in use, so fewer rows than apertures means the refresh did not do the
        // work being timed.
        if (dialog.Table()->rowCount() < kApertures) state.SkipWithError("rows missing");
    }
    state.counters["rows"] = dialog.Table()->rowCount();
    state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_ApertureAnalysis(benchmark::State& state) {
    ZrLayerref* layer = BenchLayer();
    for (auto _ : state) {
        // A new analysis per iteration, so no result carries over; its creation and release are
        // timed too.
        ApertureAnalyze* analysis = ApertureAnalyze::Create(layer);
        analysis->StartAnalyze();
        benchmark::DoNotOptimize(analysis->mapPosPad.size());
        analysis->Release();
    }
    state.SetItemsProcessed(state.iterations() * kFeatures);
}

}  // namespace

// CPU time covers all threads of the process, while wall time decides how many iterations run.
BENCHMARK(BM_ApertureListRefresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ApertureAnalysis)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    // The process id keeps runs at the same time out of each other's folders.
    return RunQtBenchmarks(argc, argv, "/tmp/pellora_aperture_list_" + std::to_string(getpid()) + "_home");
}
