#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "auditcore/copper/ZrBlindDrlCheck.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

// Records the gaps below the limit from a reference hole to the shapes of a
// partner drill layer, each with its own distance and two nearest points
// (first layer the partner, second the reference's layer).
class CheckBlindDrlDistanceVisitor : public ZrGeoShapeVisitor {
public:
    CheckBlindDrlDistanceVisitor(ZrGeoShape* hole, ZrLayerref* partner, ZrLayerref* own, double limit)
        : pHole(hole), pPartner(partner), pOwn(own), limit(limit) {}
    void Access(void* item) override;

    ZrGeoShape* pHole;
    ZrLayerref* pPartner;
    ZrLayerref* pOwn;
    double limit = 0.2;
    double minDist = HUGE_VAL;
    std::vector<HoleSegDistResult> vecResult;
};

// Gaps below the limit between the holes of blind and buried drill layers
// and the holes of the main drill and of every other such layer whose span
// meets theirs, as segment records under "blind_drl_distance（盲埋孔距离）".
// Every run starts from an empty record list and gap map.
class ZrBlindDrlDistanceCheck {
public:
    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    // Measures every hole of a against the holes of b, one gap-map entry
    // per hole of a.
    void findOverlappingDrl(ZrLayerref* a, ZrLayerref* b);
    // Whether the spans of the two drill layers meet.
    bool isNeedCheck(ZrLayerref* a, ZrLayerref* b) const;

    CheckResultMap mapResult;
    std::vector<ResultBase*> vecResult;
    std::map<std::int32_t, std::vector<HoleSegDistResult>> mapGap;
    double dLimit = 0.2;
    double dMinDist = HUGE_VAL;

private:
    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
    std::vector<ZrLayerref*> m_layersA;
    std::vector<ZrLayerref*> m_layersB;
};

// Gaps below the limit between non-plated holes of the through drill layers
// and copper of another board net on every positive signal layer, as segment
// records under "NonMetalToCopper（非金属到铜）". Holes outside the profile box
// are left out. Every run starts from empty lists.
class ZrNonMetaltoCopperDistance {
public:
    ZrNonMetaltoCopperDistance() = default;
    ZrNonMetaltoCopperDistance(const ZrNonMetaltoCopperDistance& other);
    ZrNonMetaltoCopperDistance& operator=(const ZrNonMetaltoCopperDistance& other);
    ~ZrNonMetaltoCopperDistance();

    static ZrNonMetaltoCopperDistance* Create() { return new ZrNonMetaltoCopperDistance(); }
    void Release() { delete this; }
    static void Release(ZrNonMetaltoCopperDistance* check) {
        if (check) check->Release();
    }

    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* drill, ZrLayerref* signal);
    void SeedSearch(ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole);

    CheckResultMap mapResult;
    std::vector<ResultBase*> vecResult;
    // The gap limit in mm; nothing is found while it is 0.
    double dLimit = 0.0;
    // The gaps found, owned.
    std::vector<HoleSegDistResult*> vecDistResult;

private:
    void FreeDistances();

    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
    std::vector<ZrLayerref*> m_signals;
    std::vector<ZrLayerref*> m_drills;
};
