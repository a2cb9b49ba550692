#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One pad near the board edge.
struct SmdEdgeResult {
    ZrLayerref* pPadLayer = nullptr;
    ZrLayerref* pEdgeLayer = nullptr;
    ZrGeoShape* pPadShape = nullptr;
    ZrGeoShape* pEdgeShape = nullptr;
    double dDistance = 0.0;
    AcGePoint2d ptPad;
    AcGePoint2d ptEdge;
};

// Finds the outline shape nearest to one pad. A pad that repeats an outline
// shape (same kind, same box) is flagged as a duplicate. Away from the edge
// the pad must lie on the board: inside the profile loop, or without a loop
// inside the outline layer's box. The visitor marks nothing.
class EdgeDistanceVistor : public ZrGeoShapeVisitor {
public:
    EdgeDistanceVistor(ZrGeoShape* pad, ZrGeoLoop* loop, ZrLayerref* outline, BoundBox searchBox)
        : m_pPad(pad), m_pLoop(loop), m_pOutline(outline), m_searchBox(searchBox) {}
    void Access(void* item) override;

    ZrGeoShape* m_pPad;
    ZrGeoLoop* m_pLoop;
    ZrLayerref* m_pOutline;
    BoundBox m_searchBox;
    double m_dBest = 1000.0;
    ZrGeoShape* m_pBestPad = nullptr;
    ZrGeoShape* m_pBestEdge = nullptr;
    AcGePoint2d m_ptPad;
    AcGePoint2d m_ptEdge;
    bool m_bDuplicate = false;
};

// Surface-mount pads (flashes of the paste layers) too close to the board
// outline.
class AnalyzeSMDDistanceEdge {
public:
    static AnalyzeSMDDistanceEdge* Create();
    void Release();

    // Every pad nearer than dLimit, appended and stably sorted by distance.
    void StartCheck();
    // The nearest pad of each side into topMinResult and botMinResult; a
    // side without pads keeps its earlier record.
    void StartCheckMinDistance();

    ZrStep* pStep = nullptr;
    double dLimit = 0.0;
    std::vector<SmdEdgeResult> vecResult;
    SmdEdgeResult curResult;
    SmdEdgeResult topMinResult;
    SmdEdgeResult botMinResult;

private:
    void AnalyzeDistanceToEdge(ZrLayerref* pads, ZrLayerref* edge, ZrGeoLoop* loop);
    void AnalyzeMinDistanceToEdge(ZrLayerref* pads, ZrLayerref* edge, ZrGeoLoop* loop);
};
