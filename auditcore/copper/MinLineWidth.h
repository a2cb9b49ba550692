#pragma once

#include <map>
#include <string>
#include <vector>

#include "auditcore/copper/PointPairIndex.h"
#include "geometry/AcGePoint2d.h"

namespace Json {
class Value;
}
class DistResult;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrSymbol;

// The narrowest conductor of one round aperture. The width comes first:
// CompareMinLineWidthResult of the result records reads it.
struct MinLineWidthResult {
    double dWidth = 0.0;
    ZrLayerref* pLayer = nullptr;
    ZrSymbol* pSymbol = nullptr;
    AcGePoint2d ptFirst;
    AcGePoint2d ptSecond;
};

// Finds the signal tracks that are real conductors (alone wires) by following
// tracks out from valid pads and dropping strokes that paint copper, marks
// them on their entities with "bool_aloneWire" and reports the widths of
// their round apertures up to the limit, one record per aperture.
class MinLineWidth {
public:
    static MinLineWidth* Create() { return new MinLineWidth(); }
    void Release() { delete this; }
    MinLineWidth() = default;
    ~MinLineWidth();
    // The analyser owns its records; nothing copies it.
    MinLineWidth(const MinLineWidth&) = delete;
    MinLineWidth& operator=(const MinLineWidth&) = delete;

    void AnalyzeAllLayers();
    void AnalyzeAllLayers(std::vector<ZrLayerref*> layers);
    void Analyze();
    bool IsPadOk(ZrGeoShape* shape) const;
    void GetSameApertEnt(ZrSymbol* symbol, std::vector<ZrEntity*>& out) const;
    void ShowAllAloneWire() {}
    void ClearResult();
    void LoadAutoAuditResult(const Json::Value& root);

    using PointIndex = std::map<ZrLayerref*, std::map<std::wstring, std::vector<AcGePoint2d>>>;

    ZrStep* pStep = nullptr;
    bool bSurfaceCheck = false;
    double dLimit = 0.508;
    double dConductorLimit = 0.1524;
    std::vector<MinLineWidthResult*> vecResult;
    std::map<ZrSymbol*, std::vector<ZrEntity*>> mapApert;
    PointIndex mapConductor;
    std::vector<DistResult*> vecConductor;
    double dSameNetLimit = 0.254;
    PointIndex mapSameNet;
    std::vector<DistResult*> vecSameNet;
    ZrLayerref* pCurLayer = nullptr;
    std::vector<ZrGeoShape*> vecAloneWire;
    std::vector<ZrGeoShape*> vecOutlineWire;
    double dMinNeckLength = 0.254;
    double dMinGapRun = 0.00254;
    double dSearchMargin = 0.1524;
    double dMinGapWidth = 0.0254;

private:
    void BeginAnalyze();
    void EndAnalyze();
    void AnalyseNet(const std::vector<ZrGeoShape*>& net);
    void StatisticsResult();
    void PadSearchWire(ZrGeoShape* pad, std::vector<ZrGeoShape*>& tracks);
    bool CheckValidPad(ZrGeoShape* pad);
    // Follows the collected tracks outwards and keeps the alone wires.
    void FindAloneWires(std::vector<ZrGeoShape*>& tracks);
    bool IsAlone(ZrGeoShape* wire, const std::vector<ZrGeoShape*>& neighbours);

    // Necks and same-net gaps of copper drawn as outlines (surface check).
    void SurfaceJudge(ZrGeoShape* shape);
    void CutLineJudge(ZrGeoShape* shape);
    // Narrow stretches between different loops of one surface.
    void JudgeLoopPairs(ZrGeoShape* shape);
    void AddSurfSol(AcGePoint2d first, AcGePoint2d second, double width, ZrGeoShape* shape);
    void AddSurfSpaceSol(AcGePoint2d first, AcGePoint2d second, double distance, ZrGeoShape* shape);
    // The lookup that tells whether a pair is already in one of the point
    // lists of mapConductor or mapSameNet, so that a finding is listed once.
    PointPairIndex& ListedIndex(const std::vector<AcGePoint2d>& listed);

    // One lookup per point list, by the list's address. It is emptied with
    // mapConductor; a lookup kept for an address whose list is now shorter
    // (a list made anew there) files that list again.
    std::map<const std::vector<AcGePoint2d>*, PointPairIndex> m_listedIndex;
};

// Runs a default analyser over the step so that only the entity marks remain.
void ZrAnalyzeMinLineWidth(ZrStep* step);
