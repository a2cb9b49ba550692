#pragma once

#include <map>
#include <string>
#include <vector>

class ZrLayerref;

// Verifies an etch compensation: every feature of the reference layer is
// looked up on the compensated layer (same kind, symbol kind and place) and
// the size difference of its counterpart is tested against the range. Pads
// have no upper end. Deviations outside the range are counted by their
// largest difference written in mil ("0.787mil").
class CheckEtchCompensation {
public:
    CheckEtchCompensation() = default;
    CheckEtchCompensation(const CheckEtchCompensation&) = default;
    CheckEtchCompensation& operator=(const CheckEtchCompensation&) = default;

    void SetCompensation(const double& min, const double& max);
    // Counts from zero; nothing beyond that unless both layers are set. The
    // deviation map is not emptied.
    void StartAnalyze();

    ZrLayerref* pRefLayer = nullptr;   // not owned
    ZrLayerref* pCompLayer = nullptr;  // not owned
    int nMatched = 0;
    int nChecked = 0;
    double dRatio = 0;
    std::map<std::string, int> mapDeviation;
    std::vector<int> vecSkipNet;
    bool bSkipPadInSurface = false;
    double dCompMin = 0;
    double dCompMax = 0;
};
