// Packing jobs of 250k, 500k and 1M entities into an ODB++ archive.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "jobarchive/ODBPacker.h"

namespace fs = std::filesystem;

namespace {

// Builds the job in memory and hands it to the caller, who releases it. The count is split evenly
// over 10 layers by integer division, so 250000 gives 25000 entities a layer; a count that is not
// a multiple of 10 would come out slightly short.
ZrJob* MakeJob(int entities) {
    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"bench");
    ZrStep* step = ZrStep::Create();
    step->SetStepName(L"pcb");
    job->AppendStep(step);
    const int layers = 10;
    for (int l = 0; l < layers; ++l) {
        ZrLayer* layer = ZrLayer::Create();
        layer->SetName(ZrStringToWString("layer " + std::to_string(l)).c_str());
        job->AppendLayer(layer);
        ZrLayerref* ref = ZrLayerref::Create();
        ref->SetLayer(layer);
        step->AppendLayerref(ref);
        // One round symbol per layer reference, shared by all its segments and pads, so the entity
        // count grows without the symbol count growing.
        ZrSymbolCircle* round = ZrSymbolCircle::Create();
        round->SetRadius(0.1);
        ref->AppendSymbol(round);
        for (int i = 0; i < entities / layers; ++i) {
            // Rows of 1000 positions at a pitch of 0.5; the integer division picks the row. For i
            // = 2501, x = 250.5 and y = 1.0, and being odd it becomes a segment ending at x =
            // 250.8.
            const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.5;
            if (i % 2) {
                ZrSeg* seg = ZrSeg::Create();
                seg->SetStartPoint(AcGePoint2d(x, y));
                seg->SetEndPoint(AcGePoint2d(x + 0.3, y));
                seg->SetSymbol(round);
                seg->SetPositive(true);
                ref->AppendEntity(seg);
            } else {
                ZrFlash* pad = ZrFlash::Create();
                pad->SetPosition(AcGePoint2d(x, y));
                pad->SetSymbol(round);
                pad->SetPositive(true);
                ref->AppendEntity(pad);
            }
        }
    }
    return job;
}

// The job is built before the loop, so only the packer's construction, packing and destruction are
// timed.
void BM_Pack(benchmark::State& state) {
    ZrJob* job = MakeJob(static_cast<int>(state.range(0)));
    const fs::path work = fs::temp_directory_path() / ("pellora_odb_pack_" + std::to_string(::getpid()));
    for (auto _ : state) {
        ODBPacker packer(ZrStringToWString(work.string()));
        // A failed pack marks the run as an error but does not return, so the job is still
        // released and the work folder removed below.
        if (packer.PackageAllInfo(job) != PACK_OK) state.SkipWithError(packer.GetReason().c_str());
    }
    state.counters["entities"] = double(state.range(0));
    job->Release();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the benchmark.
    fs::remove_all(work, ec);
}

BENCHMARK(BM_Pack)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
