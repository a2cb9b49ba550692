#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "auditcore/drillmask/MaskCheck.h"
#include "auditcore/drillmask/SolderMaskRing.h"
#include "auditcore/drillmask/SolderMaskToWire.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/CheckOutLine.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

struct ResultBase;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Settings of the solder-mask check, in the order the order-audit action
// fills and copies them (limits in mm).
struct SoldMaskAnalyzeParam {
    bool notSampleGerber = true;  // 0 for a sample order whose customer sent Gerber files
    bool viasCovered = true;
    bool missMaskCheck = true;
    double blockPointLimit = 0.55;
    bool missRoutCheck = true;
    bool maskRingCheck = true;
    double ringLowLimit = 0.0254;
    double ringSuitLimit = 0.0762;
    bool coverageCheck = true;
    double coverageLimit = 0.0508;
    bool bridgeCheck = true;
    double bridgeSpaceLimit = 0.1016;
    double missBridgeLowLimit = 0.14986;
    double missBridgeUpLimit = 0.2032;
};

// One bridge finding. Bridge space: the mask nets of the two openings and
// the signal nets they cover. Missing bridge: the opening region's mask net
// twice and the nets of the two exposed pads.
struct MaskBridgeInfo {
    ZrLayerref* maskLayer = nullptr;
    ZrLayerref* signalLayer = nullptr;
    int firstNetId = 0;
    int secondNetId = 0;
    int firstSignalNet = 0;
    int secondSignalNet = 0;
    ZrGeoShape* firstShape = nullptr;
    ZrGeoShape* secondShape = nullptr;
    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    double distance = 0.0;
};

// True when shape a of layer a rings shape b of layer b: the ring tool,
// search limit 0, gives 0 or -2.
bool CheckRingBetweenShapes(ZrLayerref* layerA, ZrLayerref* layerB, ZrGeoShape* a, ZrGeoShape* b);

// The solder-mask audit of one step: openings for paste pads and holes, the
// treatment of vias, the bottom mask of a single-sided board, missing outline
// on the masks, mask rings, mask bridges and coverage of traces. The findings
// are published as named lists of records, a summary text and a passed flag.
// Every run starts from empty outputs; the checker owns its records.
class SoldMaskCheck {
public:
    SoldMaskCheck() = default;
    ~SoldMaskCheck();
    SoldMaskCheck(const SoldMaskCheck&) = delete;
    SoldMaskCheck& operator=(const SoldMaskCheck&) = delete;
    static SoldMaskCheck* Create() { return new SoldMaskCheck(); }
    void Release() { delete this; }

    void StartCheck();

    void CheckPasteLayer(ZrLayerref* mask, ZrLayerref* paste);
    void CheckDirllLayer(bool viasCovered, ZrLayerref* mask, ZrLayerref* drill,
                         std::map<std::string, std::vector<ZrEntity*>>& viaMap,
                         std::map<std::string, std::vector<ZrEntity*>>& holeMap);
    void CheckOutline(ZrLayerref* mask, ZrLayerref* outline, std::vector<ZrEntity*>& missing);
    void AnalyzeSolderMaskBridgeAndCoverage(ZrLayerref* drill, ZrLayerref* mask, ZrLayerref* signal,
                                            ZrLayerref* outline);
    void AnalyzeSolderMaskCoverage(ZrLayerref* drill, ZrLayerref* mask, ZrLayerref* signal, ZrLayerref* outline);

    ZrStep* step = nullptr;
    SoldMaskAnalyzeParam param;

    std::vector<MaskPadMissResult*> missPads;
    // Message text (UTF-8) to the holes, or openings, it names.
    std::map<std::string, std::vector<ZrEntity*>> topHoleMap;
    std::map<std::string, std::vector<ZrEntity*>> botHoleMap;
    std::map<std::string, std::vector<ZrEntity*>> topViaMap;
    std::map<std::string, std::vector<ZrEntity*>> botViaMap;
    std::vector<ZrEntity*> topMissOutline;
    std::vector<ZrEntity*> botMissOutline;
    std::vector<RingInfo> maskRings;
    std::vector<MaskBridgeInfo> noBridge;
    std::vector<MaskBridgeInfo> noBridgeSameNet;
    std::vector<MaskBridgeInfo> bridgeSpace;
    std::vector<MaskBridgeInfo> bridgeSpaceSameNet;
    std::vector<SolderMaskToWireResult> coverage;

    std::wstring message;
    std::map<std::wstring, std::vector<ResultBase*>> results;
    int passed = 1;
    bool singleSignal = false;
    bool botMaskFullOpen = false;
    bool gcLayerAnalyze = true;

    CheckOutLine outlineCheck;
    SolderMaskRing ringSearch;

private:
    void Reset();
    void ClearResultMap();
    void Classify(LayerAnalyze& layers);
    void AnalyzeSolderMaskVia(ZrLayerref* drill, ZrLayerref* mask);
    void AnalyzeSolderMaskBeInclude(ZrLayerref* mask);
    bool IsFullIncludeGeoShp(ZrLayerref* layer1, ZrLayerref* layer2, ZrGeoShape* outer, ZrGeoShape* inner);
    bool CheckSoldMaskOpeningOnGBS(ZrLayerref* botMask);
    bool IsSoleWireLrf(const LayerAnalyze& layers) const;
    void GetShowResult();

    void AnalyzeWirePads(ZrLayerref* signal, ZrLayerref* mask);
    void AnalyzeSolderMaskOutLineNet(ZrLayerref* outline, ZrLayerref* mask, std::set<int>& nets);
    int FilterGeoShpToCalcBrideAndCoverage(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out);
    void CalcSolderMaskBridge(ZrLayerref* mask, ZrLayerref* signal, const std::set<ZrGeoShape*>& notPadOpenings,
                              std::vector<MaskBridgeInfo>& other, std::vector<MaskBridgeInfo>& sameNet);
    void CalcSolderMaskNoBridge(ZrLayerref* mask, ZrLayerref* signal, int maskNet,
                                const std::vector<ZrGeoShape*>& exposedPads, std::vector<MaskBridgeInfo>& other,
                                std::vector<MaskBridgeInfo>& sameNet);
    void UpdataSolderMaskInfo(std::vector<MaskBridgeInfo>& target, std::vector<MaskBridgeInfo>& touching,
                              const MaskBridgeInfo& info);
    void ClearSolderMaskBridgeAndCoverageResult();

    ZrLayerref* m_drill = nullptr;
};
