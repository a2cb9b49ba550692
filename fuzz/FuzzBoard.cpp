/*
 * Builds small boards in memory: AddBoardLayer makes a layer with an optional round symbol, and
 * AddPad places flashes of a symbol looked up on that layer.
 */
#include "fuzz/FuzzBoard.h"

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace fuzz {

ZrLayerref* AddBoardLayer(ZrJob* job, ZrStep* step, const std::wstring& name, LayerType type, int symbolIndex,
                          double radius) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(name.c_str());
    layer->SetLayerType(type);
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    // The job and the step each get their own link to the layer, through the list and the
    // reference.
    ref->setJob(job);
    step->AppendLayerref(ref);
    if (radius > 0.0) {
        ZrSymbolCircle* round = ZrSymbolCircle::Create();
        round->SetRadius(radius);
        round->SetSymbolIndex(symbolIndex);
        ref->AppendSymbol(round);
    }
    return ref;
}

void AddPad(ZrLayerref* layer, int symbolIndex, double x, double y) {
    ZrFlash* pad = ZrFlash::Create();
    pad->SetPosition(AcGePoint2d(x, y));
    // Add the symbol under this index first; a layer made with radius 0 gets none here.
    pad->SetSymbol(layer->GetSymbol(symbolIndex));
    layer->AppendEntity(pad);
}

}  // namespace fuzz
