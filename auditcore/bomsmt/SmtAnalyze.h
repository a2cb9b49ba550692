#pragma once

#include <json/json.h>

#include <vector>

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One counted pad: the layer it was found on and the shapes that make it up
// (none owned; they belong to the job).
struct SmtShpShow {
    ZrLayerref* layerref = nullptr;
    std::vector<ZrGeoShape*> shapes;
};

// Counts the solder joints of a step: the SMD pads of each side and the
// plug-in (through-hole) pads, from the paste, solder-mask and drill layers.
// The records point into the job: the caller releases the analyser (or runs
// it again) whenever the job is closed or edited.
class SmtAnalyze {
public:
    static SmtAnalyze* Create() { return new SmtAnalyze(); }
    void Release() { delete this; }

    SmtAnalyze() = default;
    SmtAnalyze(const SmtAnalyze&) = default;
    SmtAnalyze& operator=(const SmtAnalyze&) = default;
    ~SmtAnalyze() = default;

    void StartAnalyze();
    // Empties the four lists; fills the layer cache from the step when it is
    // still empty.
    void ClearCache();
    // "TopPaste", "BotPaste", "TopPlug" and "BotPlug"; other members stay.
    void SaveJsonResult(Json::Value& root);
    Json::Value SaveJsonData(std::vector<SmtShpShow>& list);

    ZrStep* step = nullptr;
    ZrLayerref* drillLayer = nullptr;
    ZrLayerref* topPasteLayer = nullptr;
    ZrLayerref* botPasteLayer = nullptr;
    ZrLayerref* topMaskLayer = nullptr;
    ZrLayerref* botMaskLayer = nullptr;
    std::vector<SmtShpShow> topPasteList;
    std::vector<SmtShpShow> botPasteList;
    std::vector<SmtShpShow> topPlugList;
    std::vector<SmtShpShow> botPlugList;

private:
    // The tests reach the private walks and classifiers through this friend.
    friend class SmtAnalyzeProbe;

    void AnalyzeMaskLayer(ZrLayerref* layer, std::vector<SmtShpShow>& padList, std::vector<SmtShpShow>& plugList,
                          bool takePads, bool takePlugs);
    void AnalyzePasteLayer(ZrLayerref* layer, std::vector<SmtShpShow>& padList, std::vector<SmtShpShow>& plugList);
    bool CheckMaskNetVaild(std::vector<ZrGeoShape*>& net);
    // 0 neither, 1 SMD pad, 2 plug-in pad (SmtPadClassify.cpp).
    int IsMaskPlugShp(ZrLayerref* layer, ZrGeoShape* shape);
    int IsPlugPad(std::vector<ZrGeoShape*>& net);

    void ClassifyInto(ZrLayerref* layer, ZrGeoShape* shape, const std::vector<ZrGeoShape*>& recordShapes,
                      std::vector<SmtShpShow>& padList, std::vector<SmtShpShow>& plugList, bool takePads,
                      bool takePlugs);
};
