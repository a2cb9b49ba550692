#pragma once

#include <functional>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

namespace Json {
class Value;
}
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One finding of the copper-to-edge measurement: the nearest copper of one
// net of a signal layer to one edge feature.
class CopperToBoardResult {
public:
    CopperToBoardResult() = default;
    CopperToBoardResult(const CopperToBoardResult&) = default;
    CopperToBoardResult& operator=(const CopperToBoardResult&) = default;
    ~CopperToBoardResult() = default;

    ZrLayerref* pLayer = nullptr;
    double dDistance = 0.0;
    int nNetId = 0;
    AcGePoint2d ptEdge;
    AcGePoint2d ptCopper;
};

// Marks, with Flaged2, the shapes of a signal layer that repeat an edge
// feature: same geometry kind and exactly the same box.
class SearchOutlineOnSignalLayer : public ZrGeoShapeVisitor {
public:
    explicit SearchOutlineOnSignalLayer(ZrGeoShape* edge) : m_pEdge(edge) {}
    void Access(void* item) override;

private:
    ZrGeoShape* m_pEdge;
};

// Measures the copper shapes of a signal layer against one edge shape and
// keeps, per copper net, the nearest one within the limit. Copper areas are
// never measured; the surface of a pad flashed from a custom symbol is a pad,
// not an area. With skipPadTrack neither pads, tracks nor arcs are measured. Shapes whose
// box equals the edge's within the box tolerance plus 0.0508 mm are copies of
// the edge and skipped. The visitor marks nothing. Records it made and did
// not hand over (TakeResults) are freed with it.
class CopperNearBoardSearch : public ZrGeoShapeVisitor {
public:
    CopperNearBoardSearch(ZrLayerref* signal, double limit, ZrGeoShape* edge, bool skipPadTrack,
                          double boxTolerance = 0.0);
    ~CopperNearBoardSearch() override;
    CopperNearBoardSearch(const CopperNearBoardSearch&) = delete;
    CopperNearBoardSearch& operator=(const CopperNearBoardSearch&) = delete;
    void Access(void* item) override;

    bool IsTouch() const { return m_bTouch; }
    const std::vector<CopperToBoardResult*>& GetResults() const { return m_results; }
    // Hands the records over to the caller, who then owns them.
    std::vector<CopperToBoardResult*> TakeResults();

private:
    ZrLayerref* m_pSignal;
    double m_dLimit;
    ZrGeoShape* m_pEdge;
    bool m_bTouch = false;
    bool m_bSkipPadTrack;
    double m_dBoxTolerance;
    std::vector<CopperToBoardResult*> m_results;
};

// How close the copper of the signal layers comes to the board edge.
class CopperDistanceEdge {
public:
    static CopperDistanceEdge* Create();
    void Release();

    CopperDistanceEdge() = default;
    CopperDistanceEdge(const CopperDistanceEdge&) = default;
    CopperDistanceEdge& operator=(const CopperDistanceEdge&) = default;
    ~CopperDistanceEdge();

    // Measures every positive signal layer of the step against the edge
    // layer built for the run; appends to the results and sorts them stably
    // by distance.
    void StartAnalyze();
    // One signal layer against one edge layer.
    void AnalyzeDistance(ZrLayerref* signal, ZrLayerref* edge);
    // Marks (Flaged2) the copper of the signal layer that repeats an edge
    // feature; earlier marks on the signal layer are cleared first.
    void PreTreatOutline(ZrLayerref* signal, ZrLayerref* edge);
    void ClearResult();
    // Replaces the results by a stored copper-to-edge result.
    void LoadAutoAuditResult(const Json::Value& root);

    ZrStep* pStep = nullptr;
    ZrLayerref* pOutlineLayer = nullptr;
    std::vector<ZrGeoShape*> vecOutlineGeo;
    std::vector<ZrEntity*> vecOutlineEntity;
    std::vector<CopperToBoardResult*> vecResult;
    double dLimit = 0.254;
    bool bSkipPadTrack = false;
    std::vector<ZrLayerref*> vecTouchLayer;
};

// A new layer in step holding the step profile as tracks and the closed thin
// contours of the outline layer, all with a 0.0762 mm round symbol that the
// layer holds; updated. The caller releases it. A contour that copper runs
// across (one copper net inside and outside it) is a drawing, not a cut-out,
// and is left out.
ZrLayerref* BuildOutlineLayer(ZrLayerref* outline, ZrStep* step);

// Hands the distance analyses the edge layer's shapes to measure from, each
// made thin first: the segments of nets of more than one shape and every arc
// (with the arc's former half width; 0 for a segment). A shape whose box
// does not lie inside the step's profile box grown by the limit is passed
// over; the search box handed on is the shape's box grown by the limit. The
// edge layer's nets are extracted before and again after.
void ForEachThinEdgeShape(
    ZrLayerref* edge, ZrStep* step, double limit,
    const std::function<void(ZrGeoShape* shape, const BoundBox& searchBox, double arcHalfWidth)>& measure);

// True when the net's shapes lie inside the step's profile box and unite into
// one ring whose inner loop is not inset from the outer by 0.508 mm or more on
// every side: a contour drawn with a thin line.
bool IsClosedOutlineNet(const std::vector<ZrGeoShape*>& shapes, ZrStep* step);
