/*
 * Keeps a job's steps, layers and user symbols, and tears them down. Steps hang on the job as tree
 * children, layers on a list threaded through their own links, and user symbols in a map by name.
 * Name lookups scan in stored order and return the first match. Removal runs from the referring
 * object to the one referred to: steps let go of a layer before it is released.
 */
#include "boardkit/model/ZrJob.h"

#include <cwchar>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "geometry/ZrTolerance.h"

namespace {

ZrLayer* LayerOf(list_head* link) {
    // The cast is unchecked, so only layers may be put on the job's layer list.
    return static_cast<ZrLayer*>(ZrObject::FromLink(link));
}

ZrStep* AsStep(ZrObject* object) {
    // Unchecked as well: every child of the job must be a step.
    return static_cast<ZrStep*>(object);
}

// Releases a layer in step of a user symbol together with its layer; a
// layer the layer in step owns goes with it.
void ReleaseSymbolUser(ZrLayerref* layerref) {
    if (!layerref) return;
    ZrLayer* layer = layerref->GetLayer();
    // An owned layer is skipped because it goes with the layer in step; releasing it here too
    // would release it twice.
    if (layer && !layerref->OwnsLayer()) layer->Release();
    layerref->Release();
}

}  // namespace

ZrJob* ZrJob::Create() {
    return new ZrJob();
}

ZrJob::ZrJob() {
    list_init(&m_layers);
    ZrGeoLib::g_tol.SetEqualPoint(2.54e-4);
    ZrGeoLib::g_tol.SetEqualVector(1e-5);
    ZrColor::InitColor();
}

ZrJob::~ZrJob() {
    Closed();
}

void ZrJob::AppendStep(ZrStep* step) {
    if (!step) return;
    ZrStep* lastWork = nullptr;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        // Returns before any flag changes, so appending a step again leaves the work step as it
        // was.
        if (c == step) return;
        if (AsStep(c)->IsWorkedStep()) lastWork = AsStep(c);
    }
    if (step->IsWorkedStep() && lastWork) lastWork->SetWork(false);
    AppendObject(this, step);
}

ZrStep* ZrJob::GetWorkStep() const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsStep(c)->IsWorkedStep()) return AsStep(c);
    return nullptr;
}

bool ZrJob::SetWorkStep(const wchar_t* name) {
    ZrStep* target = GetStep(name);
    if (!target) return false;
    // Clearing must come before setting, as this loop clears the target's flag too.
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsStep(c)->SetWork(false);
    target->SetWork(true);
    return true;
}

ZrStep* ZrJob::GetStep(const wchar_t* name) const {
    if (!name) return nullptr;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (std::wcscmp(AsStep(c)->GetStepName(), name) == 0) return AsStep(c);
    return nullptr;
}

std::vector<ZrStep*> ZrJob::GetSteps() const {
    std::vector<ZrStep*> out;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(AsStep(c));
    return out;
}

bool ZrJob::InLayerList(const ZrLayer* layer) const {
    for (list_head* p = m_layers.next; p != &m_layers; p = p->next)
        if (LayerOf(p) == layer) return true;
    return false;
}

void ZrJob::AppendLayer(ZrLayer* layer) {
    if (!layer || InLayerList(layer)) return;
    list_add_tail(layer->GetLink(), &m_layers);
}

ZrLayer* ZrJob::GetLayer(const wchar_t* name) const {
    if (!name) return nullptr;
    for (list_head* p = m_layers.next; p != &m_layers; p = p->next)
        if (std::wcscmp(LayerOf(p)->GetName(), name) == 0) return LayerOf(p);
    return nullptr;
}

std::vector<ZrLayer*> ZrJob::GetLayers() const {
    std::vector<ZrLayer*> out;
    for (list_head* p = m_layers.next; p != &m_layers; p = p->next) out.push_back(LayerOf(p));
    return out;
}

void ZrJob::DeleteLayer(ZrLayer* layer) {
    if (!layer) return;
    // The steps drop their references while the layer still exists; its release comes last.
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayerref* layerref = AsStep(c)->GetLayerrefByLayer(layer);
        if (layerref) AsStep(c)->DeleteLayer(layerref);
    }
    if (InLayerList(layer)) list_del(layer->GetLink());
    layer->Release();
}

void ZrJob::ClearAppendLayer() {
    for (list_head* p = m_layers.next; p != &m_layers;) {
        // Taken first, because DeleteLayer unlinks p and may free the layer that holds it.
        list_head* next = p->next;
        ZrLayer* layer = LayerOf(p);
        if (layer->isAppendFile() && std::wcsstr(layer->GetName(), L"_1")) DeleteLayer(layer);
        p = next;
    }
}

// The signal layer counts itself, so its position is the count when the loop stops. With a span of
// 2 to 3 and four board signal layers, the second gives 2 and is reached, while the fourth gives 4
// and is not.
bool ZrJob::DrillThroughSignal(const ZrLayer* drill, const ZrLayer* signal) const {
    const int start = drill->GetStartPos();
    const int end = drill->GetEndPos();
    if (start <= 0 && end <= 0) return true;
    int count = 0;
    for (list_head* p = m_layers.next; p != &m_layers; p = p->next) {
        const ZrLayer* layer = LayerOf(p);
        if (layer->GetLayerType() == LAYER_SIGNAL && layer->GetLayerAttr() == LAYER_ATTR_BOARD) ++count;
        if (layer == signal) break;
    }
    return start <= count && count <= end;
}

void ZrJob::AppendSymbolUser(const std::string& name, ZrLayerref* layerref) {
    auto it = m_symbolUsers.find(name);
    // Storing the same layer in step again must not release it, as the map goes on holding it.
    if (it != m_symbolUsers.end() && it->second != layerref) {
        // The replaced entry's layer belongs to the job as well; it goes with
        // it unless the new entry refers to the same layer.
        ZrLayer* old = it->second->GetLayer();
        // With its layer detached, the old entry gives ReleaseSymbolUser nothing to release beyond
        // itself.
        if (old && layerref && layerref->GetLayer() == old) it->second->SetLayer(nullptr);
        ReleaseSymbolUser(it->second);
    }
    m_symbolUsers[name] = layerref;
}

ZrLayerref* ZrJob::GetSymbolUser(const std::string& name) const {
    auto it = m_symbolUsers.find(name);
    return it == m_symbolUsers.end() ? nullptr : it->second;
}

void ZrJob::Closed() {
    while (ZrTreeObject* c = GetFirstChild()) {
        // Unlinked before release, so that GetFirstChild moves on and the loop ends.
        RemoveSubObject(this, c);
        c->Release();
    }
    while (!list_empty(&m_layers)) {
        list_head* link = m_layers.next;
        list_del(link);
        LayerOf(link)->Release();
    }
    for (auto& entry : m_symbolUsers) ReleaseSymbolUser(entry.second);
    m_symbolUsers.clear();
    if (Attribute* table = GetObjectAttribute()) {
        table->Release();
        // Reset, like the emptied containers above, so that a second call, such as the
        // destructor's, releases nothing twice.
        SetObjectAttribute(nullptr);
    }
}
