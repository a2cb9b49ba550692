#pragma once

#include <string>
#include <vector>

class ZrLayerref;
class ZrStep;

// The roles of the layers of one step: top and bottom copper, solder mask,
// silk screen and paste, the inner signal layers, the drill layers with the
// main drill, the outline and lists of the rest. The caller sets the step,
// runs one of the two classifications and reads the members. Every pointer
// refers to a layer ref owned by the step; the object owns only its lists.
class LayerAnalyze {
public:
    LayerAnalyze() = default;
    LayerAnalyze(const LayerAnalyze&) = default;
    LayerAnalyze& operator=(const LayerAnalyze&) = default;
    ~LayerAnalyze() = default;

    // By layer type and by name: a standard layer name or the short
    // file-style name of the role. Nothing beyond clearing without a step.
    void StartAnalyze();
    // By the short names of the order-driven flow alone, honouring the
    // board/misc attribute.
    void StartAnalyzeGc();

    ZrStep* pStep = nullptr;
    ZrLayerref* pTopSilk = nullptr;
    ZrLayerref* pTopMask = nullptr;
    ZrLayerref* pTopSignal = nullptr;
    std::vector<ZrLayerref*> vecInnerSignal;
    ZrLayerref* pBotSignal = nullptr;
    ZrLayerref* pBotMask = nullptr;
    ZrLayerref* pBotSilk = nullptr;
    ZrLayerref* pMainDrill = nullptr;
    std::vector<ZrLayerref*> vecDrill;
    std::vector<ZrLayerref*> vecRouting;
    ZrLayerref* pOutline = nullptr;
    std::vector<ZrLayerref*> vecOutline;
    ZrLayerref* pTopPaste = nullptr;
    ZrLayerref* pBotPaste = nullptr;
    ZrLayerref* pMaskLayer = nullptr;
    ZrLayerref* pGpt = nullptr;
    ZrLayerref* pGpb = nullptr;
    std::vector<ZrLayerref*> vecMisc;
    std::vector<ZrLayerref*> vecOther;

private:
    // Every slot but the step null, every list empty.
    void Init();
};

// Whole-name comparison that folds ASCII letters only, whatever the locale.
bool LayerNameEquals(const wchar_t* name, const std::wstring& other);
