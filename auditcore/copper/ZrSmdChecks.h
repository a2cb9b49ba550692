#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;

// Checks on the surface-mount pads named by the IPC-D-356 netlist loaded for
// the step (ZrStep::setDefaultPathAndAnalysis), worked on the netlist layer:
// one shape per netlist point, each point's entity carrying its point data.

// Surface-mount pads of two-pin components that nothing connects to: no
// other net of the same board net on any signal or drill layer. Each finding
// is one pad entity under the next key (0, 1, 2 ... in every run).
class ZrSMDNotConnectLineCheck {
public:
    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    // True when the run completed; false without a step or netlist, or when
    // the process-wide interrupt flag stopped it (what was found is kept).
    bool startCheck();
    // The check keeps no running search; it stops on the process-wide flag.
    void interrupt() {}
    std::map<std::int32_t, std::vector<ZrEntity*>> getResult() const { return mapResult; }
    // True when some net of the layer other than the pad standing alone
    // shares the pad's board net.
    bool anlysisCompont(ZrGeoShape* pad, ZrLayerref* layer);

    std::map<std::int32_t, std::vector<ZrEntity*>> mapResult;

private:
    // Per layer, board net id -> (first shape, shape count) of each net
    // whose first shape carries that id. Built once per layer and run, so a
    // pad costs a lookup instead of a walk over every net.
    using NetIndex = std::unordered_map<int, std::vector<std::pair<ZrGeoShape*, std::size_t>>>;
    const NetIndex& IndexOf(ZrLayerref* layer);

    ZrWorkspace* m_pWorkspace = nullptr;
    ZrStep* m_pStep = nullptr;
    std::vector<ZrLayerref*> m_padLayers;  // bottom signal, then top signal
    bool m_bRunning = false;
    std::map<ZrLayerref*, NetIndex> m_netIndex;
};

// Measures from a reference shape to the surface-mount netlist points of one
// side that the search offers. Every shape offered is marked Searched and the
// mark is not taken back by the visitor: within one run of its check a point
// takes part as a partner in one search at most. Points marked Flaged2, of
// the excluded netlist-layer net, not pads, not surface-mount or matched on
// another layer than the side layer are passed over. Every gap below the
// limit is recorded with its own distance.
class CheckGeoToGeoDistanceVisitor : public ZrGeoShapeVisitor {
public:
    void Access(void* item) override;

    ZrStep* pStep = nullptr;
    ZrGeoShape* pReference = nullptr;
    std::string refDes;                  // the reference's component
    ZrLayerref* pSideLayer = nullptr;    // partners must be matched on this layer
    ZrLayerref* pRecordLayer = nullptr;  // first layer of the records
    int excludedNet = -1;                // netlist-layer net not measured; -1 none
    double limit = 1.0;
    std::vector<HoleSegDistResult> vecAll;
    std::vector<HoleSegDistResult> vecOther;  // partners of other components
    std::vector<HoleSegDistResult> vecSame;   // partners of the same component
    double minDist = HUGE_VAL;
    // Every shape this visitor marked.
    std::vector<ZrGeoShape*> marked;
};

// Gaps between surface-mount netlist points of one side: gaps to other
// components and gaps within one component, each search's list under the
// next value of one counter that starts at 0 every run.
class ZrSmdToSmdDistance {
public:
    void setStept(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    // Stops the search that is running, if any; the run goes on with the
    // next point.
    void interrupt();

    std::map<std::int32_t, std::vector<HoleSegDistResult>> mapOtherSmd;
    std::map<std::int32_t, std::vector<HoleSegDistResult>> mapSameSmd;
    double dMinDist = HUGE_VAL;
    double dLimit = HUGE_VAL;

private:
    ZrWorkspace* m_pWorkspace = nullptr;
    ZrStep* m_pStep = nullptr;
    std::mutex m_visitorMutex;
    CheckGeoToGeoDistanceVisitor* m_pVisitor = nullptr;  // the running search
};

// Gaps from the pads of through-hole component pins to the surface-mount
// pads of the opposite side within 1.0 mm. Each pin's gaps are one list under
// the next key (0, 1, 2 ... in every run); the boxes of the gaps are outlined
// on the workspace's overlay.
class ZrDIPDrlToSmdDistance {
public:
    static constexpr double kLimit = 1.0;

    void setStept(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    std::map<std::int32_t, std::vector<HoleSegDistResult>> getResult() const { return mapResult; }

    std::map<std::int32_t, std::vector<HoleSegDistResult>> mapResult;

private:
    ZrWorkspace* m_pWorkspace = nullptr;
    ZrStep* m_pStep = nullptr;
};
