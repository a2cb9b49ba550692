/*
 * Times the renaming of an imported layer set, with the work around it kept out of the timing. The
 * names are made once per size; each iteration then builds a new board and one FileFormat per name
 * from them, runs the clock for the rename alone, and stops it again to release both. The sizes
 * 10, 30 and 60 feed a linear complexity fit.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrJob.h"

// StartRename over imported sets of 10, 30 and 60 layers named by their
// design tool: copper, inner planes, masks, silk, paste, outline, drills.
static void BM_LayerRename(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    std::vector<std::wstring> names = {L"top_copper.gbr",  L"bottom_copper.gbr", L"top_mask.gbr",
                                       L"bottom_mask.gbr", L"top_silk.gbr",      L"bottom_silk.gbr",
                                       L"top_paste.gbr",   L"bottom_paste.gbr",  L"outline.gbr"};
    // Stops one short of the size because each board also gets a drill layer: for 30, the nine
    // fixed names grow by inner2 to inner21 to 29.
    for (int i = 2; static_cast<int>(names.size()) < layers - 1; ++i)
        names.push_back(L"inner" + std::to_wstring(i) + L".gbr");
    for (auto _ : state) {
        state.PauseTiming();
        auto* board = new TestBoard;
        std::vector<FileFormat*> formats;
        for (const auto& n : names) {
            board->AddLayer(n, LAYER_OTHER);
            FileFormat* f = FileFormat::Create();
            f->SetFilePath(L"C:\\job\\" + n);
            formats.push_back(f);
        }
        board->AddDrill(L"board.drl");
        state.ResumeTiming();
        LayerAutoRename rename;
        rename.vecGerber = formats;
        rename.pJob = board->job();
        rename.StartRename();
        benchmark::DoNotOptimize(rename.message);
        state.PauseTiming();
        for (FileFormat* f : formats) f->Release();
        delete board;
        state.ResumeTiming();
    }
    state.SetComplexityN(layers);
}
BENCHMARK(BM_LayerRename)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
