// The IPC-D-356 netlist reader, then its match onto a small board of two
// signal layers.
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "fuzz/FuzzBoard.h"
#include "fuzz/FuzzTarget.h"

namespace {

void AddPads(ZrLayerref* layer) {
    // A row of pads joined in pairs by tracks: a few nets of two pads.
    for (int k = 0; k < 12; ++k) {
        fuzz::AddPad(layer, 1, 2.54 * k, 1.27 * (k % 3));
        if (k % 2 == 1) {
            ZrSeg* track = ZrSeg::Create();
            track->SetStartPoint(AcGePoint2d(2.54 * (k - 1), 1.27 * ((k - 1) % 3)));
            track->SetEndPoint(AcGePoint2d(2.54 * k, 1.27 * (k % 3)));
            track->SetSymbol(layer->GetSymbol(1));
            layer->AppendEntity(track);
        }
    }
}

}  // namespace

PELLORA_FUZZ_TARGET(ipc) {
    fuzz::TempFile file(data, size, ".ipc");
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    AddPads(fuzz::AddBoardLayer(job, step, ZrLayer::GetLayerStandard(STD_TOP_LAYER), LAYER_SIGNAL, 1, 0.3));
    AddPads(fuzz::AddBoardLayer(job, step, ZrLayer::GetLayerStandard(STD_BOT_LAYER), LAYER_SIGNAL, 1, 0.3));
    IPCParseDevice* device = IPCParseDevice::Create(step, file.Path());
    if (device) {
        device->NetIPCParse();
        device->Release();
    }
    job->Release();
    return 0;
}
