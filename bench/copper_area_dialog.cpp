// The copper area dialog's worker on a synthetic 8-layer 300 x 200 mm board
// (top, six inner and bottom signal layers, both masks, a through drill):
// every signal layer measured over one 2400 x 1600 px raster (300 x 200 mm
// at 32 px per mm, halved twice), one raster alive at a time. Reported: CPU
// time per calculation, the raster size and the growth of the peak resident
// memory of a calculation over the memory before it, for the first
// calculation (which also builds the layers' shapes, nets and drawing data)
// and for the later ones (the raster and what drawing into it takes).

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/tools/ZrCalculateCopperArea.h"

namespace {

constexpr double kWidth = 300, kHeight = 200;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field) {
    long value = -1;
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, std::strlen(field), field) == 0 && line[std::strlen(field)] == ':')
            value = std::atol(line.c_str() + std::strlen(field) + 1);
    return value;
}

struct Board {
    TestBoard board;
    Board() {
        board.SetProfile(BoundBox(0, kWidth, 0, kHeight));
        const wchar_t* signals[] = {L"gtl", L"in2", L"in3", L"in4", L"in5", L"in6", L"in7", L"gbl"};
        std::vector<ZrLayerref*> copper;
        for (const wchar_t* name : signals) copper.push_back(board.AddLayer(name, LAYER_SIGNAL));
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        ZrLayerref* drl = board.AddDrill(L"drl");
        // Each layer: a plane over a share of the board that grows with the
        // layer, and a grid of pads and tracks over the rest.
        for (std::size_t k = 0; k < copper.size(); ++k) {
            ZrLayerref* layer = copper[k];
            const double planeTo = kWidth * (k + 1) / (copper.size() + 1);
            board.AddRectRegion(layer, BoundBox(0, planeTo, 0, kHeight));
            ZrSymbol* pad = board.Circle(layer, 0.6);
            for (double x = planeTo + 1; x < kWidth; x += 2)
                for (double y = 1; y < kHeight; y += 2) {
                    board.AddPad(layer, {x, y}, pad);
                    board.AddLine(layer, {x, y}, {x + 1, y}, 0.2);
                }
        }
        board.AddRectRegion(gts, BoundBox(0, kWidth, 0, kHeight));
        board.AddRectRegion(gbs, BoundBox(0, kWidth, 0, kHeight));
        for (double x = 5; x < kWidth; x += 10)
            for (double y = 5; y < kHeight; y += 10) board.AddHole(drl, {x, y}, 0.8);
        board.Finish();
    }
};

void BM_CopperAreaDialogWorker(benchmark::State& state) {
    Board b;
    // The first calculation also builds what the layers keep (their
    // shapes, nets and drawing data); the later ones show the rasters alone.
    long firstGrowth = -1, laterGrowth = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        // The peak starts afresh at the current resident size.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKiB("VmRSS");
        const ZrCopperAreaShares shares = ZrCalculateCopperArea::MeasureJob(b.board.job());
        const long growth = StatusKiB("VmHWM") - base;
        if (firstGrowth < 0)
            firstGrowth = growth;
        else
            laterGrowth = std::max(laterGrowth, growth);
        lines = shares.size();
        benchmark::DoNotOptimize(shares.data());
    }
    state.counters["layers"] = static_cast<double>(lines);
    state.counters["raster_MiB"] = 2400.0 * 1600 * 4 / (1024 * 1024);
    state.counters["first_peak_growth_MiB"] = firstGrowth / 1024.0;
    state.counters["peak_growth_MiB"] = laterGrowth / 1024.0;
}
BENCHMARK(BM_CopperAreaDialogWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
