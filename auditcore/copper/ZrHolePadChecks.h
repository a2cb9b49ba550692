#pragma once

#include <map>
#include <vector>

#include "auditcore/copper/ZrBlindDrlCheck.h"

class ZrEntity;

// Copper of the inner signal layers that no hole reaches. Each finding is
// kept under a running number of the run (counted from 0), so isolated nets
// of different layers that share a layer net id are all kept; the map is
// not emptied between runs, the same findings take the same keys again.
class ZrInnerCircuitCheck {
public:
    static ZrInnerCircuitCheck* Create() { return new ZrInnerCircuitCheck(); }
    void Release() { delete this; }
    ZrInnerCircuitCheck() = default;
    ZrInnerCircuitCheck(const ZrInnerCircuitCheck&) = default;
    ZrInnerCircuitCheck& operator=(const ZrInnerCircuitCheck&) = default;
    ~ZrInnerCircuitCheck() = default;

    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* inner, const std::vector<ZrLayerref*>& drills);
    void PreTreatOutline(ZrLayerref* signal, ZrLayerref* outline);
    // Has no effect: the check stops on the process-wide interrupt flag.
    void interrupt() {}

    // Running number -> the entities of one isolated net, in net order.
    std::map<int, std::vector<ZrEntity*>> mapResult;
    ZrLayerref* pOutline = nullptr;

private:
    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
    std::vector<ZrLayerref*> m_inner;
    std::vector<ZrLayerref*> m_drills;
    std::vector<int> m_drilledNets;  // sorted board net ids of the drill nets
    int m_nextKey = 0;
};

// Holes of the main drill that swallow a whole outer copper feature (a pad
// no larger than its hole), outlined on the workspace's overlay.
class ZrPadSizeCheck : public ZrLayerPairCheck {
public:
    static ZrPadSizeCheck* Create() { return new ZrPadSizeCheck(); }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* signal, ZrLayerref* drill);
    void SeedSearch() {}
};

// Plated holes of the main drill without a pad on an outer signal layer,
// outlined on the workspace's overlay, once per side that lacks the pad.
class ZrPTHLackPadCheck : public ZrLayerPairCheck {
public:
    static ZrPTHLackPadCheck* Create() { return new ZrPTHLackPadCheck(); }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* signal, ZrLayerref* drill);
    void SeedSearch() {}
};

// Solder-mask openings that hold no solder-paste feature, outlined on the
// workspace's overlay.
class ZrPTHisContainSolderPasteCheck : public ZrLayerPairCheck {
public:
    static ZrPTHisContainSolderPasteCheck* Create() { return new ZrPTHisContainSolderPasteCheck(); }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* mask, ZrLayerref* paste);
    void SeedSearch() {}
};

// Collects the shapes that the reference lies within (pad-size check), that
// hold the reference (missing-pad check) or that lie within it (paste check);
// touch also asks for contact within 1e-8.
class ContainSearchVisitor : public ZrGeoShapeVisitor {
public:
    enum Mode { kShapeInFound, kFoundHoldsShape };
    ContainSearchVisitor(ZrGeoShape* reference, Mode mode, bool touch)
        : m_pReference(reference), m_mode(mode), m_bTouch(touch) {}
    void Access(void* item) override;

    bool m_bFound = false;
    std::vector<ZrGeoShape*> m_found;

private:
    ZrGeoShape* m_pReference;
    Mode m_mode;
    bool m_bTouch;
};
using PadSizeCheckVisitor = ContainSearchVisitor;
using PTHLackPadCheckVisitor = ContainSearchVisitor;
using PTHisContainSolderPasteCheckVisitor = ContainSearchVisitor;
