// Line-to-pad conversion of a solder-mask layer of N stroke-drawn pads (ten
// strokes each) and of its signal layer under the new openings.
#include <benchmark/benchmark.h>

#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

// Builds a fresh board with timing paused for every iteration, so each conversion starts from
// plain strokes, then converts the mask before the signal layer, which takes the mask as its
// second input.
static void BM_Line2Pad(benchmark::State& state) {
    const int pads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TestBoard board;
        ZrLayerref* mask = board.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
        ZrLayerref* signal = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
        ZrSymbol* maskPen = board.Circle(mask, 0.2);
        ZrSymbol* signalPen = board.Circle(signal, 0.15);
        for (int i = 0; i < pads; ++i) {
            // 200 pads to a row at 2 mm pitch: pad 201 starts at x = 2, y = 2.
            const double x = (i % 200) * 2.0, y = (i / 200) * 2.0;
            for (int k = 0; k < 10; ++k) {
                // The strokes step by 0.1 under a 0.2 pen, so neighbours overlap into one solid
                // area.
                board.AddLine(mask, AcGePoint2d(x, y + k * 0.1), AcGePoint2d(x + 1, y + k * 0.1), maskPen);
                board.AddLine(signal, AcGePoint2d(x + 0.1, y + 0.1 + k * 0.08),
                              AcGePoint2d(x + 0.9, y + 0.1 + k * 0.08), signalPen);
            }
        }
        state.ResumeTiming();
        MaskLayerLine2Pad(mask).StartLine2Pad();
        SignalLayerLine2Pad(signal, mask).StartLine2Pad();
    }
    // Gives Complexity() the pad count against which it fits the growth in time.
    state.SetComplexityN(pads);
}
BENCHMARK(BM_Line2Pad)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();
