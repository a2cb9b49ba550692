#include "auditcore/intake/LayerAnalyze.h"

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

bool LayerNameEquals(const wchar_t* name, const std::wstring& other) {
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    std::size_t i = 0;
    for (; name[i] != L'\0'; ++i) {
        if (i >= other.size() || fold(name[i]) != fold(other[i])) return false;
    }
    return i == other.size();
}

namespace {

bool IsNamed(const wchar_t* name, EnumStandardLayer standard, const wchar_t* shortName) {
    return LayerNameEquals(name, ZrLayer::GetLayerStandard(standard)) ||
           (shortName && LayerNameEquals(name, shortName));
}

bool IsOneOf(const wchar_t* name, const wchar_t* a, const wchar_t* b = nullptr) {
    return LayerNameEquals(name, a) || (b && LayerNameEquals(name, b));
}

// The layer with the most entities, the earliest on a tie; null when all
// are empty. The lists are walked side by side, one node of each per step:
// every node is a cache miss on a large layer, and side by side the misses
// overlap. The walk stops once a single list is left, which then holds
// strictly the most.
ZrLayerref* LongestEntityList(const std::vector<ZrLayerref*>& refs) {
    std::vector<list_head*> at;
    for (ZrLayerref* ref : refs) at.push_back(ref->GetEntityHead()->next);
    std::vector<std::size_t> counts(refs.size(), 0);
    std::size_t active = refs.size();
    while (active > 1) {
        active = 0;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (at[i] == refs[i]->GetEntityHead()) continue;
            at[i] = at[i]->next;
            ++counts[i];
            ++active;
        }
    }
    for (std::size_t i = 0; i < refs.size(); ++i)
        if (at[i] != refs[i]->GetEntityHead()) return refs[i];
    ZrLayerref* longest = nullptr;
    std::size_t best = 0;
    for (std::size_t i = 0; i < refs.size(); ++i)
        if (counts[i] > best) {
            best = counts[i];
            longest = refs[i];
        }
    return longest;
}

}  // namespace

void LayerAnalyze::Init() {
    pTopSilk = pTopMask = pTopSignal = nullptr;
    pBotSignal = pBotMask = pBotSilk = nullptr;
    pMainDrill = pOutline = nullptr;
    pTopPaste = pBotPaste = pMaskLayer = nullptr;
    pGpt = pGpb = nullptr;
    vecInnerSignal.clear();
    vecDrill.clear();
    vecRouting.clear();
    vecOutline.clear();
    vecMisc.clear();
    vecOther.clear();
}

// The roles of one layer type decided by name: a top slot, a bottom slot
// and the list that takes the rest (none: the layer is left out).
struct NamedRoles {
    LayerType type;
    EnumStandardLayer topName;
    const wchar_t* topShort;
    ZrLayerref* LayerAnalyze::*top;
    EnumStandardLayer bottomName;
    const wchar_t* bottomShort;
    ZrLayerref* LayerAnalyze::*bottom;
    std::vector<ZrLayerref*> LayerAnalyze::*rest;
};

void LayerAnalyze::StartAnalyze() {
    static const NamedRoles kRoles[] = {
        {LAYER_SIGNAL, STD_TOP_LAYER, L"gtl", &LayerAnalyze::pTopSignal, STD_BOT_LAYER, L"gbl",
         &LayerAnalyze::pBotSignal, &LayerAnalyze::vecInnerSignal},
        {LAYER_SOLDER_MASK, STD_TOP_SOLDER, L"gts", &LayerAnalyze::pTopMask, STD_BOT_SOLDER, L"gbs",
         &LayerAnalyze::pBotMask, nullptr},
        {LAYER_SILK_SCREEN, STD_TOP_SILK, L"gto", &LayerAnalyze::pTopSilk, STD_BOT_SILK, L"gbo",
         &LayerAnalyze::pBotSilk, nullptr},
        {LAYER_ROUT, STD_OUTLINE, L"gko", &LayerAnalyze::pOutline, STD_LAYER_COUNT, nullptr, nullptr,
         &LayerAnalyze::vecOutline},
        {LAYER_SOLDER_PASTE, STD_TOP_PASTE, L"gtp", &LayerAnalyze::pTopPaste, STD_BOT_PASTE, L"gbp",
         &LayerAnalyze::pBotPaste, nullptr},
        {LAYER_OTHER, STD_GPT, nullptr, &LayerAnalyze::pGpt, STD_GPB, nullptr, &LayerAnalyze::pGpb,
         &LayerAnalyze::vecMisc},
    };
    Init();
    if (!pStep) return;
    for (ZrLayerref* ref : pStep->GetAllLayerref()) {
        ZrLayer* layer = ref->GetLayer();
        if (!layer) continue;
        const wchar_t* name = layer->GetName();
        const LayerType type = layer->GetLayerType();
        if (type == LAYER_DRILL) {
            vecDrill.push_back(ref);
        } else if (type == LAYER_ROUTING) {
            vecRouting.push_back(ref);
        } else if (type == LAYER_MASK) {
            pMaskLayer = ref;
        } else {
            const NamedRoles* roles = nullptr;
            for (const NamedRoles& r : kRoles)
                if (r.type == type) roles = &r;
            if (!roles) {
                vecOther.push_back(ref);
            } else if (IsNamed(name, roles->topName, roles->topShort)) {
                this->*(roles->top) = ref;
            } else if (roles->bottom && IsNamed(name, roles->bottomName, roles->bottomShort)) {
                this->*(roles->bottom) = ref;
            } else if (roles->rest) {
                (this->*(roles->rest)).push_back(ref);
            }
        }
    }

    // The main drill: the through drill with the most holes; a tie keeps the
    // earlier layer and an empty layer is never taken. The hole checks find
    // the layer roles often, so the holes are counted no further than needed.
    std::vector<ZrLayerref*> through;
    for (ZrLayerref* ref : vecDrill)
        if (ref->GetLayer()->GetStartPos() == -1) through.push_back(ref);
    pMainDrill = LongestEntityList(through);
}

void LayerAnalyze::StartAnalyzeGc() {
    Init();
    if (!pStep) return;
    for (ZrLayerref* ref : pStep->GetAllLayerref()) {
        ZrLayer* layer = ref->GetLayer();
        if (!layer) continue;
        const wchar_t* name = layer->GetName();
        const bool board = layer->GetLayerAttr() == LAYER_ATTR_BOARD;
        if (board && IsOneOf(name, L"to", L"gto")) {
            pTopSilk = ref;
        } else if (board && IsOneOf(name, L"ts", L"gts")) {
            pTopMask = ref;
        } else if (board && IsOneOf(name, L"tl", L"gtl")) {
            pTopSignal = ref;
        } else if (board && IsOneOf(name, L"bl", L"gbl")) {
            pBotSignal = ref;
        } else if (board && IsOneOf(name, L"bs", L"gbs")) {
            pBotMask = ref;
        } else if (board && IsOneOf(name, L"bo", L"gbo")) {
            pBotSilk = ref;
        } else if (board && IsOneOf(name, L"drl")) {
            pMainDrill = ref;
            vecDrill.push_back(ref);
        } else if (board && IsOneOf(name, L"drl2")) {
            vecDrill.push_back(ref);
        } else if (IsOneOf(name, L"gko")) {
            pOutline = ref;
        } else if (IsOneOf(name, L"gdd+1")) {
            pMaskLayer = ref;
        } else if (layer->GetLayerType() == LAYER_SIGNAL) {
            vecInnerSignal.push_back(ref);
        } else {
            vecMisc.push_back(ref);
        }
    }
}
