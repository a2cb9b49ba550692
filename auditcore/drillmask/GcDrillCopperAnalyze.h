#pragma once

#include <limits>
#include <vector>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

struct DistResult;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// The order audit's hole-to-copper and annular-ring check. For every hole of
// the drill layers "drl" and "drl2" it measures, on each signal layer, the
// clearance to the nearest copper not connected to the hole and the ring of
// the copper of the hole's own board net. Findings below the limits (mm)
// become distance records in sixteen lists, split by copper kind (line or
// pad, area), side (outer, inner) and hole kind (via, plated, non-plated).
// The checker owns the records; every run starts from empty lists.
class GcDrillCopperAnalyze {
public:
    static GcDrillCopperAnalyze* Create() { return new GcDrillCopperAnalyze; }
    void Release() { delete this; }
    GcDrillCopperAnalyze() = default;
    ~GcDrillCopperAnalyze();
    // The lists own their records, so a copy would free them twice.
    GcDrillCopperAnalyze(const GcDrillCopperAnalyze&) = delete;
    GcDrillCopperAnalyze& operator=(const GcDrillCopperAnalyze&) = delete;

    void StartAnalyze();
    // Deletes every record and empties the lists.
    void ClearData();

    ZrStep* step = nullptr;
    bool holeToCopper = true;
    double pthLimitOut = 0.1778;   // outer layers, plated holes and vias
    double npthLimitOut = 0.1778;  // outer layers, non-plated holes
    double pthLimitIn = 0.1778;    // inner layers, plated holes and vias
    double npthLimitIn = 0.1778;   // inner layers, non-plated holes
    bool holeRing = true;
    double ringPthOutLimit = 0.1016;
    double ringViaOutLimit = 0.1016;
    double ringPthInLimit = 0.1016;
    double ringViaInLimit = 0.1016;

    // Hole to line or pad: vias, plated holes (and holes without entity),
    // non-plated holes; outer then inner.
    std::vector<DistResult*> holeSegViaOut;
    std::vector<DistResult*> holeSegPthOut;
    std::vector<DistResult*> holeSegNpthOut;
    std::vector<DistResult*> holeSegViaIn;
    std::vector<DistResult*> holeSegPthIn;
    std::vector<DistResult*> holeSegNpthIn;
    // Hole to copper area (surface entities), in the same order.
    std::vector<DistResult*> holeSurfViaOut;
    std::vector<DistResult*> holeSurfPthOut;
    std::vector<DistResult*> holeSurfNpthOut;
    std::vector<DistResult*> holeSurfViaIn;
    std::vector<DistResult*> holeSurfPthIn;
    std::vector<DistResult*> holeSurfNpthIn;
    // Rings below their limits.
    std::vector<DistResult*> ringPthOut;
    std::vector<DistResult*> ringViaOut;
    std::vector<DistResult*> ringPthIn;
    std::vector<DistResult*> ringViaIn;

    CalculatRingTool ringTool;
    ZrLayerref* topMask = nullptr;
    ZrLayerref* botMask = nullptr;

    // The hole kind of the distance pass: -1 without entity, the drill
    // attribute when it is 0, 1 or 2, else 0 for a circle of 0.51 mm or
    // more, 2 for a smaller circle and 1 for any other geometry.
    int PlugHoleCheck(ZrGeoShape* hole);

private:
    // side: 1 top, 2 bottom, 0 inner.
    void AnalyzeHoleSegDistance(ZrLayerref* drill, ZrLayerref* signal, int side);
    void AnalyzeAnnlarRing(ZrLayerref* drill, ZrLayerref* signal, bool outer);
    std::vector<DistResult*>* AllLists(int index);
};

// Collects the layer nets of the copper connected to a hole: surfaces the
// hole connects with and other shapes touching it (edge shapes are skipped).
class SignNetConnectHoleVisitor : public ZrGeoShapeVisitor {
public:
    explicit SignNetConnectHoleVisitor(ZrGeoShape* hole) : hole(hole) {}
    void Access(void* item) override;
    ZrGeoShape* hole;
    std::vector<int> netIds;
};

// The nearest copper of a net not connected to the hole, at least 1e-8 and
// below the limit away.
class HoleSegDistanceVisitor : public ZrGeoShapeVisitor {
public:
    HoleSegDistanceVisitor(ZrGeoShape* hole, const std::vector<int>* connected, double limit)
        : hole(hole), connected(connected), limit(limit) {}
    void Access(void* item) override;
    ZrGeoShape* hole;
    const std::vector<int>* connected;
    double limit;
    double minDist = std::numeric_limits<double>::max();
    ZrGeoShape* nearest = nullptr;
    AcGePoint2d fst;
    AcGePoint2d snd;
};

// The copper of a hole's board net that may carry its ring: shapes whose
// box contains the hole's box (surfaces only when the hole's centre lies in
// them, other shapes only with a source entity), and whether any copper of
// the net touches the hole.
class RingSearchGeoVisitor : public ZrGeoShapeVisitor {
public:
    explicit RingSearchGeoVisitor(ZrGeoShape* hole) : hole(hole) {}
    void Access(void* item) override;
    ZrGeoShape* hole;
    std::vector<ZrGeoShape*> candidates;
    bool touched = false;
};
