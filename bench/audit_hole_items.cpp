// The hole checks of one audit run on a synthetic 10-layer board with 50k
// holes on three drill layers: the hole size, annular ring, hole distance,
// slot, special-hole and hole-in-pad items share one hole analyser. Reports
// how often the general hole analysis ran per run (the items share it).
// Range argument: the number of holes (the board grows with them).
#include <benchmark/benchmark.h>

#include "auditcore/drillmask/DrillAnalyze.h"

#include <memory>
#include <string>
#include <vector>

#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/ZrAuditAperture.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHoleInPad.h"
#include "deskshell/audititems/ZrAuditHoleToHole.h"
#include "deskshell/audititems/ZrAuditHoleToLine.h"
#include "deskshell/audititems/ZrAuditSlot.h"
#include "deskshell/audititems/ZrAuditHoleKinds.h"
#include "deskshell/audititems/ZrRingHole.h"
#include "deskshell/auditrules/AuditRuleFile.h"

namespace {

constexpr int kDrillLayers = 3;

// Outer and inner signal layers with a round pad under every hole; holes
// on a grid of 0.6 mm, alternating vias and component holes.
struct HoleBoard {
    TestBoard board;
    explicit HoleBoard(int holes) {
        const int perRow = 250;
        board.SetProfile(BoundBox(0, perRow * 0.6 + 1, 0, (holes / perRow) * 0.6 + 1));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        for (int i = 2; i <= 9; ++i) board.AddLayer(L"l" + std::to_wstring(i), LAYER_SIGNAL);
        ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        std::vector<ZrLayerref*> drills;
        for (int d = 0; d < kDrillLayers; ++d) drills.push_back(board.AddDrill(L"drl" + std::to_wstring(d)));
        for (int i = 0; i < holes; ++i) {
            const AcGePoint2d at(0.5 + (i % perRow) * 0.6, 0.5 + (i / perRow) * 0.6);
            board.AddHole(drills[i % kDrillLayers], at, 0.3, i % 2 == 0 ? 2 : 0);
            board.AddRoundPad(gtl, at, 0.5);
            board.AddRoundPad(gbl, at, 0.5);
        }
        board.Finish();
    }
};

template <typename Item>
void RunItem(ZrAuditContext& context, const char* key, std::vector<std::unique_ptr<ZrAuditItem>>& items) {
    auto item = std::make_unique<Item>(&context);
    item->SetJsonObject(builtinAuditRule(QString::fromLatin1(key)));
    item->Run();
    items.push_back(std::move(item));
}

void BM_HoleItemsOfOneRun(benchmark::State& state) {
    HoleBoard b(static_cast<int>(state.range(0)));
    int calls = 0;
    for (auto _ : state) {
        const int before = DrillAnalyze::generalAnalysisCalls;
        ZrAuditContext context;
        context.step = b.board.step();
        context.layerCount = 10;
        {
            std::vector<std::unique_ptr<ZrAuditItem>> items;
            RunItem<ZrRingHole>(context, "RingHole", items);
            RunItem<ZrAuditAperture>(context, "Aperture", items);
            RunItem<ZrAuditSlot>(context, "Slot", items);
            RunItem<ZrAuditHoleToHole>(context, "HoleToHole", items);
            RunItem<ZrAuditHoleToLine>(context, "HoleToLine", items);
            RunItem<ZrAuditSpecialHole>(context, "SpecialHole", items);
            RunItem<ZrAuditHoleInPad>(context, "HoleInPad", items);
        }
        calls = DrillAnalyze::generalAnalysisCalls - before;
    }
    state.counters["general_analysis_calls"] = calls;
}
BENCHMARK(BM_HoleItemsOfOneRun)
    ->Arg(3125)
    ->Arg(6250)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
