#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/AcGeVector2d.h"

struct ResultBase;
class ZrEntity;
class ZrGeo;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Settings of the order-audit outline items; the analyses here do not read
// them.
struct OutlineParam {
    bool missRout = true;
    bool toDrill = true;
    double toDrillSize = 0.78;
    bool fourth = true;
    bool illegalGko = true;
};

// Checks the outline layer ("gko") of a step for strokes that lead nowhere
// ("UnnecessaryGko(多余GKO)") and for closed inner loops too narrow for the
// slot tool ("InvalidSlotPath(无效槽路径)"), and compares the outline with
// another layer net by net. The checker owns the records in `showResults`
// and frees them when it goes; every `StartAnalyze` starts from empty lists,
// map and message.
class CheckOutLine {
public:
    CheckOutLine() = default;
    ~CheckOutLine();
    CheckOutLine(const CheckOutLine&) = delete;
    CheckOutLine& operator=(const CheckOutLine&) = delete;

    static CheckOutLine* Create() { return new CheckOutLine(); }
    void Release() { delete this; }

    void StartAnalyze();
    // True when no dangling chain was found.
    bool AnalyzeGkoInvalidPath(ZrLayerref* outline, std::vector<std::list<ZrGeoShape*>>& dangling,
                               std::vector<std::vector<ZrGeoShape*>>& invalidSlots);

    // Outline matching against another layer.
    // 0, or -1 when the outline layer has no nets; appends the line and arc
    // features of the outline nets the other layer does not reproduce.
    int CheckOutLineMiss(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrEntity*>& missing);
    // -1 for a missing layer or an outline without nets; 1 when an outline
    // net ended with an enclosing net found, else 0. Appends the line and arc
    // features of the other layer that touch the outline.
    int SearchOutLine(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrEntity*>& touching);
    // 0, or -1 when the outline has no nets; appends new shapes (owned by the
    // caller) for the stretches of outline strokes the other layer misses.
    int FullCheckOutLineMiss(ZrLayerref* outline, ZrLayerref* other, std::vector<ZrGeoShape*>& uncovered);

    OutlineParam param;
    ZrStep* step = nullptr;
    double slotToolWidth = 0.8;
    std::vector<std::list<ZrGeoShape*>> unnecessaryPaths;
    std::vector<std::vector<ZrGeoShape*>> invalidSlotPaths;
    std::wstring checkMessage;
    std::map<std::wstring, std::vector<ResultBase*>> showResults;
    double gapTolerance = 0.0254;
    AcGeVector2d sortDirection;
    ZrGeoShape* sortSegment = nullptr;

private:
    using ParentMap = std::map<ZrGeoShape*, ZrGeoShape*>;
    using LoopPairs = std::vector<std::pair<ZrGeoShape*, ZrGeoShape*>>;

    int AnalyzeGkoByTheSameNetIDVec(ZrLayerref* layer, const std::vector<ZrGeoShape*>& net, ParentMap& parents,
                                    LoopPairs& loops, std::vector<std::list<ZrGeoShape*>>& dangling);
    void SelectTouchGeoshp(ZrLayerref* layer, ZrGeoShape* shape, ZrGeoShape* parent,
                           std::vector<ZrGeoShape*>& fresh, std::vector<ZrGeoShape*>& reached);
    void GetInValidSlotPath(const ParentMap& parents, const LoopPairs& loops,
                            std::vector<std::vector<ZrGeoShape*>>& invalid);
    bool IsSurroundLoopValid(std::vector<ZrGeoShape*>& shapes, double width);
    void GetShowResult();
    void ClearResults();

    bool CanCombinationToGeo(std::vector<ZrGeo*>& found, ZrGeoShape* s, std::vector<ZrGeoShape*>& result);
};

// Sweep of an arc in its own direction, in radians.
double GetCircArcRadian(const class ZrGeoArc& arc);
