// The solder-mask order check with every pass on, over a synthetic top side:
// pad openings each over its pad (five of the fields are BGA arrays of round
// pads), short traces between the pads and vias between them. Range
// argument: the board scale; 1 gives 20k openings, 150k signal shapes and 10k
// holes, 2 doubles every count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "auditcore/drillmask/SoldMaskCheck.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

namespace {

void Build(TestBoard& board, int scale) {
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* drl = board.AddDrill(L"drl");
    const int openings = 20000 * scale;
    const int bgaSide = 20;  // five fields of 20 x 20 balls
    const int smd = openings - 5 * bgaSide * bgaSide;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(smd))));
    const double pitch = 1.27;
    const double width = side * pitch;
    board.SetProfile(BoundBox(-2, width + 2, -2, width + 2 + 5 * 12));
    ZrSymbol* smdMask = board.Rect(gts, 0.7, 0.5);
    ZrSymbol* smdPad = board.Rect(gtl, 0.6, 0.4);
    ZrSymbol* smdPaste = board.Rect(gtp, 0.6, 0.4);
    ZrSymbol* trace = board.Circle(gtl, 0.1);
    int n = 0;
    for (int i = 0; i < side && n < smd; ++i)
        for (int j = 0; j < side && n < smd; ++j, ++n) {
            const AcGePoint2d p(i * pitch, j * pitch);
            board.AddPad(gts, p, smdMask);
            board.AddPad(gtl, p, smdPad);
            board.AddPad(gtp, p, smdPaste);
        }
    // BGA fields above the SMD grid.
    ZrSymbol* ballMask = board.Circle(gts, 0.35);
    ZrSymbol* ball = board.Circle(gtl, 0.3);
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < bgaSide; ++i)
            for (int j = 0; j < bgaSide; ++j) {
                const AcGePoint2d p(f * 12.0 + i * 0.5, width + 2 + j * 0.5);
                board.AddPad(gts, p, ballMask);
                board.AddPad(gtl, p, ball);
            }
    // Traces: short pieces in the channels between the pads, 130k per scale.
    const int traces = 130000 * scale;
    for (int k = 0; k < traces; ++k) {
        const int cell = k % smd;
        const double x = (cell / side) * pitch + 0.635;
        const double y = (cell % side) * pitch - 0.4 + 0.13 * (k / smd % 6);
        ZrSeg* s = board.AddLine(gtl, AcGePoint2d(x, y), AcGePoint2d(x, y + 0.1), trace);
        s->SetWireSeg(true);
    }
    // Vias in the channel crossings.
    const int holes = 10000 * scale;
    for (int k = 0; k < holes; ++k) {
        const int cell = k % smd;
        board.AddHole(drl, AcGePoint2d((cell / side) * pitch + 0.635, (cell % side) * pitch + 0.635), 0.25, 2);
    }
    board.Finish();
}

void BM_StartCheck(benchmark::State& state) {
    std::unique_ptr<TestBoard> board;
    std::unique_ptr<SoldMaskCheck> check;
    for (auto _ : state) {
        state.PauseTiming();
        check.reset();
        board = std::make_unique<TestBoard>();
        Build(*board, static_cast<int>(state.range(0)));
        check = std::make_unique<SoldMaskCheck>();
        check->step = board->step();
        state.ResumeTiming();
        check->StartCheck();
        benchmark::DoNotOptimize(check->results.size());
    }
    state.counters["coverage"] = static_cast<double>(check->coverage.size());
    state.counters["bridgeSpace"] = static_cast<double>(check->bridgeSpace.size());
}

}  // namespace

BENCHMARK(BM_StartCheck)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
