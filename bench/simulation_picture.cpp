// Simulated board pictures of a 100 x 80 mm board with a few thousand
// features (pads, tracks, mask openings, holes, tented vias, silk) at the
// default 23.585 pixels per mm: the screen picture (SetParam) and the saved
// PNG (SaveImage, with the default x-stretch). Peak memory is reported as
// the process's maximum resident set after the runs ("peak_rss_mb").

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "auditcore/outline/SimulationPicGen.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

constexpr double kW = 100, kH = 80;

struct Board {
    TestBoard b;
    ZrLayerref* copper;
    ZrLayerref* mask;
    ZrLayerref* drill;
    ZrLayerref* silk;
    Board() {
        b.SetProfile(BoundBox(0, kW, 0, kH));
        copper = b.AddLayer(L"top", LAYER_SIGNAL);
        mask = b.AddLayer(L"smt", LAYER_SOLDER_MASK);
        drill = b.AddDrill(L"drill");
        silk = b.AddLayer(L"sst", LAYER_SILK_SCREEN);
        ZrSymbol* pad = b.Circle(copper, 1.2);
        ZrSymbol* opening = b.Circle(mask, 1.4);
        // A 2.5 mm grid of 38 x 30 pads: every other pad is a plated hole in
        // an opening, the rest tented vias; tracks join neighbours in x.
        for (int i = 0; i < 38; ++i)
            for (int j = 0; j < 30; ++j) {
                const AcGePoint2d p(3 + i * 2.5, 3 + j * 2.5);
                b.AddPad(copper, p, pad);
                if ((i + j) % 2 == 0) {
                    b.AddPad(mask, p, opening);
                    b.AddHole(drill, p, 0.6);
                } else {
                    b.AddHole(drill, p, 0.3, 2);
                }
                if (i + 1 < 38) b.AddLine(copper, p, AcGePoint2d(p.x + 2.5, p.y), 0.25);
                if (j % 3 == 0) b.AddLine(silk, AcGePoint2d(p.x - 0.9, p.y + 1), AcGePoint2d(p.x + 0.9, p.y + 1), 0.15);
            }
        // Copper pours with openings at the four corners.
        for (const BoundBox& box : {BoundBox(0.5, 2, 0.5, 79.5), BoundBox(98, 99.5, 0.5, 79.5)}) {
            b.AddRectRegion(copper, box);
            b.AddRectOpening(mask, AcGePoint2d((box.minx + box.maxx) / 2, 2), 1, 2);
        }
        b.Finish();
    }
};

Board& TheBoard() {
    static Board board;
    return board;
}

void ReportPeak(benchmark::State& state) {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["peak_rss_mb"] = static_cast<double>(use.ru_maxrss) / 1024.0;
}

void BM_ScreenPicture(benchmark::State& state) {
    Board& board = TheBoard();
    for (auto _ : state) {
        SimulationPicGen g;
        g.scale = g.savePixelsPerMm;
        if (!g.SetParam(board.copper, board.mask, {board.drill}, board.silk, nullptr)) {
            state.SkipWithError("SetParam failed");
            break;
        }
        state.counters["pixels"] = static_cast<double>(g.pictureWidth) * g.pictureHeight;
        std::free(g.pictureBits);
    }
    ReportPeak(state);
}
BENCHMARK(BM_ScreenPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SavePng(benchmark::State& state) {
    Board& board = TheBoard();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pellora_bench_sim_" + std::to_string(::getpid()) + ".png");
    const std::wstring wpath = path.wstring();
    for (auto _ : state) {
        SimulationPicGen g;
        if (!g.SaveImage(board.copper, board.mask, {board.drill}, board.silk, nullptr, wpath)) {
            state.SkipWithError("SaveImage failed");
            break;
        }
        state.counters["pixels"] = static_cast<double>(g.pictureWidth) * g.pictureHeight;
    }
    std::error_code ec;
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1024.0;
    std::filesystem::remove(path, ec);
    ReportPeak(state);
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
