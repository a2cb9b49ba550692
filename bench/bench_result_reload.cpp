// Reloading stored entity findings: one point search per finding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

// Times turning stored findings back into result objects. The untimed setup draws n tracks on one
// layer and stores one finding per track as JSON under "width"; each iteration then has
// JsonDataToResult rebuild the whole list against the board's step.
static void BM_ReloadEntityFindings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    ZrSymbol* round = board.Circle(top, 0.2);
    const int side = 1000;
    Json::Value list(Json::arrayValue);
    std::vector<ZrLayerref*> layers{top};
    for (int i = 0; i < n; ++i) {
        // Rows of 1000 tracks, each 0.3 long at 0.5 spacing, so no two coincide: i = 1500 starts
        // at (250, 0.5).
        const double x = (i % side) * 0.5, y = (i / side) * 0.5;
        ZrSeg* seg = board.AddLine(top, AcGePoint2d(x, y), AcGePoint2d(x + 0.3, y), round);
        ResultBase* r = TransToResultShowEntity(layers, seg);
        list.append(r->ToJson());
        r->Release();
    }
    TestBoard::Refresh(top);
    Json::Value root(Json::objectValue);
    root["width"] = list;
    for (auto _ : state) {
        std::vector<ResultBase*> out;
        JsonDataToResult(root, L"width", board.step(), out);
        if (out.size() != static_cast<std::size_t>(n)) state.SkipWithError("findings lost");
        // These releases fall inside the timed loop, so the figure covers them too.
        for (ResultBase* r : out) r->Release();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ReloadEntityFindings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
