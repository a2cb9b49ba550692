#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One shape as the outside CAM script reads it; centre and size in inches
// ("%.5f"). Texts are UTF-8.
struct GENESIS_ENTITY_DATA {
    std::string layerName;
    int one = 1;
    std::string centreX;
    std::string centreY;
    std::string symbolName;
    std::string kind;
    std::string height;
    std::string width;
};

// One opening on copper with the feature it exposes.
struct SorderMaskBeIncludeResult {
    std::string firstName = "mask";
    GENESIS_ENTITY_DATA mask;
    std::string secondName = "signal";
    GENESIS_ENTITY_DATA signal;
};

// Around a probe (an opening or a signal feature) on a signal layer: the
// feature of the probe's own kind and size inside the probe's box, and
// whether the probe lies wholly in copper (a shape ringing it, or a surface
// that holds it without an edge crossing it).
class SorderMaskBeIncludeVisitor : public ZrGeoShapeVisitor {
public:
    explicit SorderMaskBeIncludeVisitor(ZrGeoShape* probe);
    void Access(void* item) override;
    bool IsInterrupt() override { return m_included && m_matched; }
    bool Included() const;
    ZrGeoShape* Matched() const { return m_matched; }

private:
    bool InclusionTest(ZrGeoShape* s);

    ZrGeoShape* m_probe;
    BoundBox m_box;
    ZrGeoShape* m_matched = nullptr;
    double m_tolerance = 0.07874;
    bool m_included = false;
    std::set<ZrGeoShape*> m_containing;
    std::set<ZrGeoShape*> m_crossing;
};

// Finds mask openings that sit on copper and expose a feature of their own
// shape and size, and writes each pair to a JSON file for an outside script.
class AnalyzeSorderMaskBeInclude {
public:
    AnalyzeSorderMaskBeInclude(ZrStep* step, const std::wstring& path) : m_step(step), m_path(path) {}

    // 0 when the file was written; -1 when there was nothing to write or the
    // file did not open.
    int StartAnalyze();

    const std::vector<SorderMaskBeIncludeResult>& Results() const { return m_results; }

private:
    using Pairs = std::vector<std::pair<ZrGeoShape*, ZrGeoShape*>>;
    void CheckSorderMaskOpening(ZrLayerref* signal, ZrLayerref* mask);
    void CheckSorderMaskOpeningEX(ZrLayerref* signal, ZrLayerref* mask);
    void AddToJsonResult(ZrLayerref* signal, ZrLayerref* mask, const Pairs& pairs);
    GENESIS_ENTITY_DATA TransformToJsonData(ZrLayerref* layer, ZrGeoShape* shape, bool isOpening);
    int SaveJsonData();

    ZrStep* m_step;
    std::wstring m_path;
    std::vector<SorderMaskBeIncludeResult> m_results;
};
