#include "auditcore/intake/GerberSetIntake.h"

#include <string>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

std::size_t EntityCount(ZrLayerref* layer) {
    std::size_t n = 0;
    list_head* head = layer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

}  // namespace

ZrLayerref* LayerBackup(ZrLayerref* source) {
    if (!source || !source->GetLayer()) return nullptr;
    ZrStep* step = dynamic_cast<ZrStep*>(source->GetParent());
    if (!step) return nullptr;
    ZrJob* job = step->GetJob();
    if (!job) return nullptr;

    ZrLayer* layer = ZrLayer::Create();
    layer->SetName((std::wstring(source->GetLayer()->GetName()) + L"_cpy").c_str());
    job->AppendLayer(layer);

    ZrLayerref* copy = ZrLayerref::Create();
    for (ZrEntity* entity : source->GetAllEntity()) copy->AppendEntity(entity->Clone());
    copy->setJob(job);
    step->AppendLayerref(copy);
    copy->SetLayer(layer);
    return copy;
}

ZrLayerref* GetMaximumEntity(const std::vector<ZrLayerref*>& layers) {
    if (layers.empty()) return nullptr;
    if (layers.size() == 1) return layers.front();
    ZrLayerref* best = nullptr;
    std::size_t bestCount = 0;
    for (ZrLayerref* layer : layers) {
        if (!layer) continue;
        std::size_t n = EntityCount(layer);
        if (n > bestCount) {
            best = layer;
            bestCount = n;
        }
    }
    return best;
}
