#pragma once

#include <vector>

#include "auditcore/copper/ZrBlindDrlCheck.h"
#include "boardkit/shapes/BoundBox.h"

// A mask opening and the silkscreen shapes touching it.
using GeoInfo = CheckBlindInfo;
// Lists the silkscreen shapes within 1e-8 of the mask feature.
using CheckSilkVisitor = CheckBlindDrlVisitor;

// Silkscreen printed onto solder-mask openings, merged into areas per side
// and outlined on the workspace's overlay. Each side's list is replaced on
// every run; the overlay shows the last side examined.
class ZrSilkCheck {
public:
    static ZrSilkCheck* Create() { return new ZrSilkCheck(); }
    void Release() { delete this; }
    ZrSilkCheck() = default;
    ZrSilkCheck(const ZrSilkCheck&) = default;
    ZrSilkCheck& operator=(const ZrSilkCheck&) = default;
    ~ZrSilkCheck() = default;

    void setStep(ZrStep* step) { pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { pWorkspace = workspace; }
    // 1 without a step or when a silkscreen layer is missing, else 0. The
    // sides whose layers exist are examined either way.
    int startCheck();
    void findSkilOnPad(bool top, ZrLayerref* mask, ZrLayerref* silk);
    void SeedSearch(ZrLayerref* mask, ZrLayerref* silk, ZrGeoShape* opening, GeoInfo* info);

    ZrWorkspace* pWorkspace = nullptr;
    std::vector<BoundBox> vecTopArea;
    std::vector<BoundBox> vecBotArea;
    ZrStep* pStep = nullptr;
};
