#pragma once

#include <set>
#include <vector>

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Sorts the holes of a step's main drill layer into roles by the copper and
// the solder mask around them: no copper (the hole's board net carries no
// positive copper of the signal layer), covered (connected, no mask opening
// at its centre) and exposed (connected, with an opening). The caller sets
// the step (and may preset the layers or switch the mask test off) and runs
// Classify; the lists hold each hole entity once.
class HoleAttributeClassifier {
public:
    HoleAttributeClassifier() = default;
    ~HoleAttributeClassifier() = default;
    HoleAttributeClassifier(const HoleAttributeClassifier&) = delete;
    HoleAttributeClassifier& operator=(const HoleAttributeClassifier&) = delete;

    void Classify();
    // Fills the missing layers from the step's classification: the main
    // drill, the top mask (else the bottom one) and the top signal layer
    // (else the bottom one). True when all three are known.
    bool FindLayers();
    void ClassifyHole(ZrGeoShape* hole);
    // True when the mask has a shape within 0.00254 mm of the centre of the
    // hole's box.
    static bool IsMaskOpen(ZrEntity* hole, ZrLayerref* mask);

    ZrStep* step = nullptr;
    ZrLayerref* drillLayer = nullptr;
    ZrLayerref* maskLayer = nullptr;
    ZrLayerref* signalLayer = nullptr;
    // Off: every connected hole is exposed.
    bool maskTest = true;
    // A role no rule assigns yet; kept empty.
    std::vector<ZrEntity*> componentHoles;
    std::vector<ZrEntity*> noCopperHoles;
    std::vector<ZrEntity*> coveredHoles;
    std::vector<ZrEntity*> exposedHoles;
    std::vector<ZrEntity*> otherHoles;

private:
    void Add(std::vector<ZrEntity*>& list, ZrEntity* hole);
    // Board-net ids carried by positive copper of the signal layer, built
    // once per run.
    std::set<int> m_copperNets;
};
