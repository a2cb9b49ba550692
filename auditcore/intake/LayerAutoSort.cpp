/*
 * Reorders a job's layer list by relinking the list nodes in place. StartSort has LayerAnalyze
 * classify the layers of the work step and then sends them one by one through SortLayer, which
 * puts its layer at the head. The last layer moved therefore comes first, and so the moves run
 * from the back of the board order to its front. SortByNameOrder instead empties the list and
 * appends the layers again, step by step.
 */
#include "auditcore/intake/LayerAutoSort.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// The number the name ends with; 0 without trailing digits. Very long digit
// runs saturate instead of overflowing.
unsigned long long TrailingNumber(const wchar_t* name) {
    std::size_t end = std::wcslen(name), begin = end;
    while (begin > 0 && name[begin - 1] >= L'0' && name[begin - 1] <= L'9') --begin;
    unsigned long long n = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned digit = static_cast<unsigned>(name[i] - L'0');
        // The limit is tested before multiplying, as the product could wrap. Once n has saturated
        // the test stays true, so further digits leave it at the maximum.
        n = n > (~0ULL - digit) / 10 ? ~0ULL : n * 10 + digit;
    }
    return n;
}

void LinkAfterHead(list_head* node, list_head* head) {
    node->next = head->next;
    node->prev = head;
    // The old first node must be linked back before head->next is overwritten. In an empty ring
    // head->next is the head itself, and the same steps work.
    head->next->prev = node;
    head->next = node;
}

}  // namespace

bool InnerNumberGreater(ZrLayerref* a, ZrLayerref* b) {
    const wchar_t* na = a->GetLayer()->GetName();
    const wchar_t* nb = b->GetLayer()->GetName();
    const unsigned long long ia = TrailingNumber(na), ib = TrailingNumber(nb);
    // Inner2 and Inner3 are sorted as 3, 2; moving 3 and then 2 to the front leaves 2 before 3.
    if (ia != ib) return ia > ib;
    return std::wstring(na) > std::wstring(nb);
}

void LayerAutoSort::SortLayer(ZrLayerref* layerref) {
    if (!pJob || !layerref || !layerref->GetLayer()) return;
    list_head* node = layerref->GetLayer()->GetLink();
    list_head* head = pJob->GetLayerHead();
    // A node with null links is in no list yet and is just inserted.
    if (node->next && node->prev) list_del(node);
    LinkAfterHead(node, head);
}

void LayerAutoSort::StartSort() {
    if (!pJob) return;
    LayerAnalyze analyze;
    analyze.pStep = pJob->GetWorkStep();
    analyze.StartAnalyze();

    // Moving in vector order reverses the vector: a, b ends up as b, a at the front.
    auto moveAll = [this](const std::vector<ZrLayerref*>& list) {
        for (ZrLayerref* ref : list) SortLayer(ref);
    };
    moveAll(analyze.vecOther);
    moveAll(analyze.vecMisc);
    SortLayer(analyze.pMaskLayer);
    SortLayer(analyze.pBotPaste);
    SortLayer(analyze.pTopPaste);
    std::vector<ZrLayerref*> rout = analyze.vecOutline;
    std::stable_sort(rout.begin(), rout.end(), LayerCompareArea);
    moveAll(rout);
    SortLayer(analyze.pOutline);
    moveAll(analyze.vecRouting);
    moveAll(analyze.vecDrill);
    SortLayer(analyze.pBotSilk);
    SortLayer(analyze.pBotMask);
    SortLayer(analyze.pBotSignal);
    std::vector<ZrLayerref*> inner = analyze.vecInnerSignal;
    std::stable_sort(inner.begin(), inner.end(), InnerNumberGreater);
    moveAll(inner);
    SortLayer(analyze.pTopSignal);
    SortLayer(analyze.pTopMask);
    SortLayer(analyze.pTopSilk);
}

void LayerAutoSort::SortByNameOrder() {
    if (!pJob) return;
    // The copy keeps hold of the layers while the list is emptied; the last loop needs it to bring
    // back those that no step appended.
    const std::vector<ZrLayer*> old = pJob->GetLayers();
    for (ZrLayer* layer : old) list_del(layer->GetLink());
    for (ZrStep* step : pJob->GetSteps()) {
        for (ZrLayerref* ref : step->GetAllLayerref()) {
            ZrLayer* layer = ref->GetLayer();
            if (!layer) continue;
            // An unchanged count after the append shows that the layer was not linked this time,
            // so its type and name are not reset again.
            const std::size_t before = pJob->GetLayers().size();
            pJob->AppendLayer(layer);
            if (pJob->GetLayers().size() == before) continue;  // linked already through another step
            layer->SetLayerType(LAYER_OTHER2);
            layer->SetLayerAttr(LAYER_ATTR_MISC);
            layer->SetName(layer->GetOldName());
        }
    }
    // A layer that no step refers to would otherwise drop out of the job
    // and never be released with it.
    for (ZrLayer* layer : old) pJob->AppendLayer(layer);
}
