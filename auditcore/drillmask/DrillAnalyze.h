#pragma once

#include <limits>
#include <vector>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/drillmask/CalculatRingTool.h"
#include "auditcore/drillmask/HoleInPad.h"
#include "auditcore/outline/HalfHoleAnalyze.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "geometry/AcGePoint2d.h"

namespace Json {
class Value;
}
class LayerAnalyze;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// A hole-to-hole gap on one drill layer: the nearest points on the measured
// hole and on its neighbour.
struct HoleHoleDistResult {
    HoleHoleDistResult() = default;
    double dist = 0.0;
    ZrLayerref* layer = nullptr;
    AcGePoint2d fst;
    AcGePoint2d snd;
    // A new measurable shape along the gap (half width 0.0508); the caller
    // owns it.
    ZrGeoShape* CreateGeoSpirit() const;
};

// A hole-to-copper gap or an annular ring: the point on the hole and the
// point on the copper or ring.
struct HoleSegDistResult {
    HoleSegDistResult() = default;
    double dist = 0.0;
    ZrLayerref* drlLayer = nullptr;
    ZrLayerref* signLayer = nullptr;
    AcGePoint2d fst;
    AcGePoint2d snd;
    // A new copy; the caller owns it.
    HoleSegDistResult* Clone() const { return new HoleSegDistResult(*this); }
};

// The holes of one layer with one diameter.
struct DrlTable {
    ZrLayerref* layer = nullptr;
    double dia = 0.0;
    std::vector<ZrEntity*> holes;
};

// One slot: the entities drawing it, its width and its length.
struct SlotParam {
    std::vector<ZrEntity*> slots;
    double width = 0.0;
    double length = 0.0;
    int GetDrlCount() const;
};

// The slots of one layer with one width and length.
struct SlotTable {
    ZrLayerref* layer = nullptr;
    double width = 0.0;
    double length = 0.0;
    double ratio = 0.0;
    std::vector<ZrEntity*> slots;
    int GetDrlCount() const;
};

// Drill hits of a slot of the width and length. A slot too narrow for the
// formula (width below 0.003175 mm) counts one hit and is reported through
// valid = false.
int SlotDrillCount(double width, double length, bool* valid = nullptr);

// Nearest neighbour of a hole on its own drill layer within the hole limits.
class HoleHoleDistanceVisitor : public VisitorInterface {
public:
    HoleHoleDistanceVisitor(double limitSame, double limitDiff, ZrGeoShape* hole)
        : limitSame(limitSame), limitDiff(limitDiff), hole(hole) {}
    ~HoleHoleDistanceVisitor() override;
    HoleHoleDistanceVisitor(const HoleHoleDistanceVisitor&) = delete;
    HoleHoleDistanceVisitor& operator=(const HoleHoleDistanceVisitor&) = delete;
    void Access(void* item) override;
    void Release() override { delete this; }

    std::vector<ZrGeoShape*> visited;
    double minDist = std::numeric_limits<double>::max();
    double limitSame;
    double limitDiff;
    // The limit for a pair with a plug-in neighbour; negative: not used.
    double limitPlug = -1.0;
    ZrGeoShape* hole;
    AcGePoint2d fst;
    AcGePoint2d snd;
    ZrGeoShape* nearest = nullptr;
};

// Nearest copper of another board net to a hole, below the limit and not
// touching it.
class HoleSegDistanceVisitor1 : public VisitorInterface {
public:
    HoleSegDistanceVisitor1(ZrGeoShape* hole, int netId, double limit) : limit(limit), hole(hole), netId(netId) {}
    ~HoleSegDistanceVisitor1() override;
    HoleSegDistanceVisitor1(const HoleSegDistanceVisitor1&) = delete;
    HoleSegDistanceVisitor1& operator=(const HoleSegDistanceVisitor1&) = delete;
    void Access(void* item) override;
    void Release() override { delete this; }

    std::vector<ZrGeoShape*> visited;
    double minDist = std::numeric_limits<double>::max();
    double limit;
    ZrGeoShape* hole;
    ZrGeoShape* nearest = nullptr;
    AcGePoint2d fst;
    AcGePoint2d snd;
    int netId = -1;
};

// Paste pads of other nets near a through hole; findings go to the
// analyser's list, one per drill layer and net pair.
class DipToPadSpaceVisitor : public VisitorInterface {
public:
    DipToPadSpaceVisitor(ZrLayerref* drlLayer, ZrLayerref* signLayer, double limit, ZrGeoShape* hole,
                         std::vector<PadSpaceResult*>* results)
        : drlLayer(drlLayer), signLayer(signLayer), limit(limit), hole(hole), results(results) {}
    ~DipToPadSpaceVisitor() override;
    DipToPadSpaceVisitor(const DipToPadSpaceVisitor&) = delete;
    DipToPadSpaceVisitor& operator=(const DipToPadSpaceVisitor&) = delete;
    void Access(void* item) override;
    void Release() override { delete this; }

    std::vector<ZrGeoShape*> visited;
    ZrLayerref* drlLayer;
    ZrLayerref* signLayer;
    double limit;
    ZrGeoShape* hole;
    std::vector<PadSpaceResult*>* results;
};

// The hole analyser of a step: hole and slot statistics and tables, hole
// distances, annular rings, hole kinds, blind and laser holes, hole in pad.
// The caller sets the step and the limits (mm), runs one operation and
// reads the lists; the analyser owns the records of its main lists.
class DrillAnalyze {
public:
    static DrillAnalyze* Create();
    void Release();
    DrillAnalyze() = default;
    ~DrillAnalyze();
    DrillAnalyze(const DrillAnalyze&) = delete;
    DrillAnalyze& operator=(const DrillAnalyze&) = delete;

    void StartAnalyze();
    void ReAnalyzeGeneral();
    // How often ReAnalyzeGeneral ran in this process: the hole checks of a
    // run share one general analysis, and benchmarks count it.
    static int generalAnalysisCalls;
    void Init();
    void ClearData();
    void GetHoleDensity();
    int TransToSlotDrillCount();
    // Whether `minDia` and `maxDia` hold measured diameters: without a
    // single-pad hole they still hold their search start values.
    bool HasHoleDiameters() const { return minDia <= maxDia; }
    double GetMinHoleHoleDistance();
    double GetMinHoleSegDistance();
    void LoadAutoAuditResult(Json::Value& root);

    void AnalyzeHoleHoleDistance();
    void AnalyzeHoleSegDistance();
    bool AnalyzeDipHoleSmdDistance();
    void startAnalyzeRingHole();
    void AnalyzeAnnlarRing(ZrLayerref* drill, ZrLayerref* signal);
    bool IsBlindHole();
    bool IslaserHole();
    // Lists in `laserTables` the blind tables of holes below 0.169 mm, from
    // the tables as the last IsBlindHole left them (IslaserHole without
    // classifying every hole again); true when there are any.
    bool LaserTablesOfBlindTables();
    int HoleThroughSignal(ZrEntity* hole);
    // Where a hole sits on a layer: 1 on a pad (centres within 0.025654 mm),
    // 2 when hole and pad only nest, 0 otherwise. The drill-format guesser's
    // test (AutoDrillFormat::LayerAlignDrill) after rebuilding the layer's
    // index.
    static int LayerAlignDrill(ZrEntity* hole, ZrLayerref* layer);
    // Runs the half-hole check on the step with the outline layer stored on
    // the step, or else the step profile, as the board edge; true when some
    // drill layer has half holes (listed in halfHole.halfHoles).
    bool IsHalfHole();

    ZrStep* step = nullptr;
    std::vector<ZrLayerref*> drlLayers;
    double viaHoleLimitS = 0.2;
    double viaHoleLimitD = 0.3;
    double plugHoleLimit = 0.45;
    double viaHoleSegLimit = 0.35;
    double plugHoleSegLimit = 0.45;
    double npthHoleSegLimit = 0.45;
    // Hole-to-copper limits on inner signal layers; negative values (the
    // default) use the outer limits above.
    double innerViaHoleSegLimit = -1.0;
    double innerPlugHoleSegLimit = -1.0;
    double dipSmdLimit = 0.3;
    double ringLimit = 0.127;
    int drlLayerCount = 0;
    int drlCount = 0;
    int holeDensity = 0;
    double minDia = 1000;
    double maxDia = 0;
    int slotCount = 0;
    double minSlotWidth = 1000;
    double maxSlotLen = 0;
    double minSlotRatio = 1000;
    double maxSlotRatio = 0;
    bool isBlindHole = false;
    bool isHalfHole = false;
    std::vector<SlotParam> slotParams;
    // Slots too narrow for the drill-count formula, counted as one hit each.
    std::vector<ZrEntity*> invalidSlots;
    std::vector<DrlTable*> drlTables;
    std::vector<SlotTable*> slotTables;
    std::vector<DrlTable*> blindTables;
    std::vector<DrlTable*> laserTables;
    HoleInPad holeInPad;
    HalfHoleAnalyze halfHole;
    std::vector<HoleSegDistResult*> holeSegVia;
    std::vector<HoleSegDistResult*> holeSegPlug;
    std::vector<HoleSegDistResult*> holeSegNpth;
    std::vector<HoleSegDistResult*> innerHoleSegVia;
    std::vector<HoleSegDistResult*> innerHoleSegPlug;
    std::vector<HoleSegDistResult*> outerHoleSegVia;
    std::vector<HoleSegDistResult*> outerHoleSegPlug;
    std::vector<HoleHoleDistResult*> sameNetVia;
    std::vector<HoleHoleDistResult*> difNetVia;
    std::vector<HoleHoleDistResult*> plugNet;
    // The rings of startAnalyzeRingHole, each list smallest first: all of
    // them (owned), and those of component holes and of vias (not owned).
    std::vector<HoleSegDistResult*> ring;
    std::vector<HoleSegDistResult*> pthRing;
    std::vector<HoleSegDistResult*> viaRing;
    std::vector<PadSpaceResult*> dipSmd;
    CalculatRingTool ringTool;

private:
    void ResetStatistics();
    void ClearTables();
    void LayerStatistics(ZrLayerref* drill);
    void AnalyzeHoleHoleDistance(ZrLayerref* drill);
    // Returns false when the interrupt flag stopped the pass.
    bool AnalyzeHoleSegDistance(ZrLayerref* drill, ZrLayerref* signal, ZrLayerref* mask, bool inner = false);
    void AnalyzeDipToPad(ZrLayerref* paste, ZrLayerref* signal, ZrLayerref* drill);
    void seedSearch(ZrLayerref* paste, ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole);
    void SplitHoleSeg(ZrLayerref* top, ZrLayerref* bottom);
    void SortHoleSeg();
    // HoleThroughSignal with the step's layer roles already found.
    static int HoleThroughSignal(ZrEntity* hole, const LayerAnalyze& layers);
};

// True when the hole shape counts as a via: drill attribute 2, or not yet
// told apart and a circle below 0.51 mm.
bool IsViaHole(ZrGeoShape* hole);
