/*
 * Builds synthetic layers in memory and times how long a writer takes to export them. A generator
 * makes 20 symbols, appends them to a new layer, then adds features whose kind, symbol and
 * position follow from the feature index alone, so equal counts give equal layers. TimeWriter
 * takes the generator as a function pointer and the writer as a template argument. It builds the
 * layer once, exports it in each iteration, and releases it at the end.
 */
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "boardkit/camio/ExportGerber.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolTool.h"
#include "boardkit/shapes/ZrGeoLoop.h"

// Generated layers for the writer benchmarks: features spread over a 200 by
// 150 mm board, deterministic.
namespace write_bench {

// The long factors keep the products out of 32-bit int range: at k = 1000000 the second one is
// about 1.05e11. Spot(1) is (7.919, 104.729) and Spot(2) is (15.838, 59.458), so neighbouring
// indices land far apart. A negative k would give negative coordinates.
inline AcGePoint2d Spot(int k) {
    return AcGePoint2d(static_cast<double>((k * 7919L) % 200000L) / 1000.0,
                       static_cast<double>((k * 104729L) % 150000L) / 1000.0);
}

// Draws, one in ten an arc, one in ten a pad, one in a hundred a small
// region; 20 round and rectangular apertures changing every 50 features.
inline ZrLayerref* GenerateImageLayer(int count) {
    ZrLayerref* layer = ZrLayerref::Create();
    ZrSymbol* symbols[20];
    for (int d = 0; d < 20; ++d) {
        if (d % 4 == 3) {
            ZrSymbolRect* r = ZrSymbolRect::Create();
            r->SetWidth(0.3 + d * 0.01);
            r->SetHeight(0.2 + d * 0.01);
            symbols[d] = r;
        } else {
            ZrSymbolCircle* c = ZrSymbolCircle::Create();
            c->SetRadius(0.05 + d * 0.005);
            symbols[d] = c;
        }
        symbols[d]->SetSymbolIndex(d);
        layer->AppendSymbol(symbols[d]);
    }
    for (int k = 0; k < count; ++k) {
        // The symbol cycle repeats after 1000 features: k = 170 gives 170 / 50 = 3, a rectangle,
        // and k = 1000 is back at symbol 0.
        ZrSymbol* s = symbols[(k / 50) % 20];
        const AcGePoint2d p = Spot(k);
        if (k % 100 == 99) {
            ZrSurface* surface = ZrSurface::Create();
            surface->AppendLoop(RectangleToLoop(p, 1.0, 0.5, true));
            layer->AppendEntity(surface);
        } else if (k % 10 == 5) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(p);
            f->SetSymbol(s);
            // Arcs are drawn with circles only; at k = 150 the symbol is a rectangle, so that
            // feature becomes a draw instead.
            layer->AppendEntity(f);
        } else if (k % 10 == 0 && s->GetSymbolType() == SYMBOL_CIRCLE) {
            ZrArc* a = ZrArc::Create();
            a->SetStartPoint(p);
            a->SetEndPoint(AcGePoint2d(p.x + 2.0, p.y));
            a->SetCenterPoint(AcGePoint2d(p.x + 1.0, p.y));
            // Counterclockwise from the left end to the right one gives the lower half circle of
            // radius 1, through (p.x + 1, p.y - 1).
            a->SetCCW(true);
            a->SetSymbol(s);
            layer->AppendEntity(a);
        } else {
            ZrSeg* seg = ZrSeg::Create();
            // Draw 3 starts at Spot(3), where draw 2 ended, while draw 4 starts back at Spot(3)
            // although draw 3 ended at Spot(4). The layer thus mixes joined draws with jumps.
            // Feature 0 never asks for Spot(-1).
            seg->SetStartPoint(k % 3 ? Spot(k - 1) : p);
            seg->SetEndPoint(Spot(k + 1));
            seg->SetSymbol(s);
            layer->AppendEntity(seg);
        }
    }
    return layer;
}

// Hits over 20 tools changing every 500 features, one in twenty a slot,
// one in fifty a piece of one of 100 keyed rout paths.
inline ZrLayerref* GenerateDrillLayer(int count) {
    ZrLayerref* layer = ZrLayerref::Create();
    ZrSymbol* tools[20];
    for (int d = 0; d < 20; ++d) {
        ZrSymbolTool* t = ZrSymbolTool::Create();
        t->SetRadius(0.1 + d * 0.05);
        t->SetSymbolIndex(d + 1);
        layer->AppendSymbol(t);
        tools[d] = t;
    }
    for (int k = 0; k < count; ++k) {
        ZrSymbol* s = tools[(k / 500) % 20];
        const AcGePoint2d p = Spot(k);
        // The two conditions never meet, since k % 50 == 7 leaves 7 or 17 modulo 20. Each 100
        // features therefore hold 2 rout pieces, 5 slots and 93 hits.
        if (k % 50 == 7 || k % 20 == 3) {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(p);
            seg->SetEndPoint(AcGePoint2d(p.x + 1.0, p.y + 0.5));
            seg->SetSymbol(s);
            if (k % 50 == 7) {
                seg->SetObjectAttribute(Attribute::Create());
                // Here k % 100 is 7 or 57, so features 7, 107 and 207 share one key.
                seg->GetObjectAttribute()->SetValue("ptr_entity_routing",
                                                    ZrVariant::FromUI4(static_cast<unsigned>(k % 100)));
            }
            layer->AppendEntity(seg);
        } else {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(p);
            f->SetSymbol(s);
            layer->AppendEntity(f);
        }
    }
    return layer;
}

inline void Release(ZrLayerref* layer) {
    layer->Release();
}

// Times one writer over a generated layer of state.range(0) features,
// written to a file of this process under /tmp with the given extension.
template <class Writer>
void TimeWriter(benchmark::State& state, ZrLayerref* (*generate)(int), const char* extension) {
    const int count = static_cast<int>(state.range(0));
    // Generated before the loop, so building the layer is not timed.
    ZrLayerref* layer = generate(count);
    const std::string path = "/tmp/pellora_write_bench_" + std::to_string(::getpid()) + extension;
    for (auto _ : state) {
        // A new writer for each iteration carries no state over from the last export; its
        // construction and destruction count in the time.
        Writer writer;
        writer.SetParam(layer, ExportFormat(), path.c_str());
        const ExportStatus status = writer.ExportFile();
        if (!status.ok()) state.SkipWithError("the file could not be written");
        benchmark::DoNotOptimize(status.written);
    }
    std::remove(path.c_str());
    Release(layer);
    // Counts the features of all iterations, from which the library reports a rate per second that
    // can be compared across layer sizes.
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace write_bench
