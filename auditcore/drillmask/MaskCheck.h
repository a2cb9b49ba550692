#pragma once

#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// A paste pad or a hole without a solder-mask opening: the layer of the
// unmatched feature (paste or drill), the mask layer and the feature's shape.
struct MaskPadMissResult {
    ZrLayerref* featureLayer = nullptr;
    ZrLayerref* maskLayer = nullptr;
    ZrGeoShape* shape = nullptr;
};

// Collects the mask shapes that open a probe (paste pad or hole): a mask
// shape counts when its box lies inside the probe's box grown by the
// tolerance, or the probe's box lies inside the mask shape's box grown by the
// tolerance (edges included); outline edges of mask surfaces are passed
// over. With stop at first the search ends at the
// first match.
class CheckPasteGeoShapeVistor : public ZrGeoShapeVisitor {
public:
    CheckPasteGeoShapeVistor(ZrGeoShape* probe, ZrLayerref* probeLayer, ZrLayerref* maskLayer, bool* found,
                             std::vector<ZrGeoShape*>* matches, double tolerance, bool stopAtFirst)
        : m_probe(probe),
          m_probeLayer(probeLayer),
          m_maskLayer(maskLayer),
          m_found(found),
          m_matches(matches),
          m_tolerance(tolerance),
          m_stopAtFirst(stopAtFirst) {}
    void Access(void* item) override;
    bool IsInterrupt() override { return m_stopAtFirst && m_found && *m_found; }

private:
    ZrGeoShape* m_probe;
    ZrLayerref* m_probeLayer;
    ZrLayerref* m_maskLayer;
    bool* m_found;
    std::vector<ZrGeoShape*>* m_matches;
    double m_tolerance;
    bool m_stopAtFirst;
};

// Paste pads and component holes (plated or not) that have no solder-mask
// opening. The findings are owned and freed with the checker; a second run
// appends to them and restarts the hole count.
class MaskCheck {
public:
    MaskCheck() = default;
    ~MaskCheck();
    MaskCheck(const MaskCheck&) = delete;
    MaskCheck& operator=(const MaskCheck&) = delete;

    void StartAnalyze();
    // Paste pads (discs, quads and surfaces inside the profile box) without
    // an opening.
    void CompMaskAndPaste(ZrLayerref* mask, ZrLayerref* paste);
    // Holes of drill attribute 0 or 1 inside the profile box without an
    // opening; each found one raises the hole count.
    void CompMaskAndDrl(ZrLayerref* mask, ZrLayerref* drill);

    ZrStep* step = nullptr;
    std::vector<MaskPadMissResult*> results;
    int holeFindCount = 0;
};

// True when an opening of the mask layer covers the probe within the
// tolerance (the rule above).
bool HasMaskOpening(ZrLayerref* mask, ZrLayerref* probeLayer, ZrGeoShape* probe, double tolerance);
