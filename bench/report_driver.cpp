// The whole board report on a 10-layer 300 x 200 mm builder board: ten copper
// layers with pads, vias and tracks on a grid, both masks, a silkscreen, a
// drill and an outline. BM_ReportAction times each report action alone (the
// "ms" counter); BM_ReportDriver runs the driver with every action and the
// layer pictures, which render on the driver's worker thread while the
// actions run, so it should take about the sum of the actions plus the join.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <string>

#include "auditcore/framework/AuditDispatch.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActions.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"
#include "report_bench_util.h"

namespace {

constexpr double kWidth = 300.0;
constexpr double kHeight = 200.0;
constexpr double kPitch = 5.08;

TestBoard& Board() {
    static TestBoard* board = [] {
        auto* b = new TestBoard();
        b->job()->SetJobName(L"bench");
        b->SetProfile(BoundBox(0, kWidth, 0, kHeight));
        constexpr int kCopper = 10;
        ZrLayerref* signals[kCopper];
        signals[0] = b->AddLayer(L"Top Layer", LAYER_SIGNAL);
        for (int l = 1; l < kCopper - 1; ++l) signals[l] = b->AddLayer(L"L" + std::to_wstring(l + 1), LAYER_SIGNAL);
        signals[kCopper - 1] = b->AddLayer(L"Bot Layer", LAYER_SIGNAL);
        ZrLayerref* masks[2] = {b->AddLayer(L"Top Solder", LAYER_SOLDER_MASK),
                                b->AddLayer(L"Bot Solder", LAYER_SOLDER_MASK)};
        ZrLayerref* silk = b->AddLayer(L"Top Silk", LAYER_SILK_SCREEN);
        ZrLayerref* drill = b->AddDrill(L"Drl");
        ZrLayerref* outline = b->AddLayer(L"Outline", LAYER_ROUT);
        for (int i = 0; i < 4; ++i) {
            const AcGePoint2d c[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
            b->AddLine(outline, c[i], c[(i + 1) % 4], 0.2);
        }
        ZrSymbol* pad[kCopper];
        ZrSymbol* track[kCopper];
        for (int l = 0; l < kCopper; ++l) {
            pad[l] = b->Circle(signals[l], 0.6);
            track[l] = b->Circle(signals[l], 0.15);
        }
        ZrSymbol* opening[2] = {b->Circle(masks[0], 0.7), b->Circle(masks[1], 0.7)};
        // Every second grid point a via; pads joined in pairs by tracks along
        // x, the pairs of neighbouring rows 0.25 mm apart at their closest.
        for (double x = 5; x < kWidth - 5; x += kPitch) {
            for (double y = 5; y < kHeight - 5; y += kPitch) {
                for (int l = 0; l < kCopper; ++l) b->AddPad(signals[l], {x, y}, pad[l]);
                for (int m = 0; m < 2; ++m) b->AddPad(masks[m], {x, y}, opening[m]);
                b->AddHole(drill, {x, y}, 0.3, 2);
                if (static_cast<int>((x - 5) / kPitch + 0.5) % 2 == 0)
                    for (int l = 0; l < kCopper; ++l) b->AddLine(signals[l], {x, y}, {x + kPitch, y}, track[l]);
            }
        }
        for (double x = 10; x < kWidth - 10; x += 20) b->AddText(silk, {x, kHeight - 3}, "R12", 0.8, 1.0, 0.12);
        b->Finish();
        return b;
    }();
    return *board;
}

std::string Folder() {
    static const std::string folder =
        report_bench::WriteEveryActionConfig("/tmp/pellora_report_bench_" + std::to_string(getpid()));
    return folder;
}

}  // namespace

static void BM_ReportAction(benchmark::State& state) {
    TestBoard& board = Board();
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ActionBase* action = ReportActionTable()[index]();
        action->job = board.job();
        if (auto* snapshot = dynamic_cast<ActionSnapshot*>(action)) snapshot->outputFolder = L"/tmp";
        const auto start = std::chrono::steady_clock::now();
        action->StartAction();
        const auto end = std::chrono::steady_clock::now();
        state.counters["ms"] = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetLabel(platform::Cp936ToUtf8(action->GetActionKey()));
        action->Release();
    }
}
BENCHMARK(BM_ReportAction)->DenseRange(0, kReportActionCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_ReportDriver(benchmark::State& state) {
    TestBoard& board = Board();
    const std::string folder = Folder();
    for (auto _ : state) {
        AuditDispatch dispatch;
        dispatch.configFolder = folder;
        dispatch.outputFolder = ZrStringToWString(folder);
        dispatch.Init(board.job(), 1.6, 1, 1);
        dispatch.Actions();
        dispatch.SaveResult();
        state.counters["pictures"] = static_cast<double>(dispatch.picturePaths.size());
    }
}
BENCHMARK(BM_ReportDriver)->Iterations(1)->Unit(benchmark::kMillisecond);
