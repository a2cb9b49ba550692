#pragma once

#include <vector>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Stable sort by bounding-box area, largest first: a shape goes before
// another only when its box area is larger by 1e-8 or more.
void SortGeoShapesByArea(std::vector<ZrGeoShape*>& shapes);

// Collects the shapes under a point or inside a box. Loop edges, surfaces
// with holes and already searched shapes are passed over.
class SearchGeoShapeByPointVisitor : public ZrGeoShapeVisitor {
public:
    SearchGeoShapeByPointVisitor(AcGePoint2d point, double halfSize, std::vector<ZrGeoShape*>* result)
        : m_point(point), m_halfSize(halfSize), m_list(result) {}
    void Access(void* item) override;
    bool IsInterrupt() override { return m_interrupt; }
    // Keep only shapes whose box holds the point.
    void SetPointTest(bool on) { m_pointTest = on; }
    // Keep only shapes whose box lies inside the box (edges included).
    void SetBoxTest(bool on, BoundBox box) {
        m_boxTest = on;
        m_box = box;
    }

private:
    AcGePoint2d m_point;
    double m_halfSize;
    std::vector<ZrGeoShape*>* m_list;
    bool m_pointTest = false;
    bool m_boxTest = false;
    BoundBox m_box;
    bool m_interrupt = false;
};

// Mask rings: the annular ring between a solder-mask opening and the pad it
// exposes. Rings at or below the low limit are reported; the point query
// steps through the openings stacked under a point.
class SolderMaskRing {
public:
    SolderMaskRing();

    // Classify the step's layers and search one side; results are appended.
    void SearchSolderMaskRingByTopLrf(ZrStep* step, std::vector<RingInfo>& rings);
    void SearchSolderMaskRingByBottomLrf(ZrStep* step, std::vector<RingInfo>& rings);

    // Stores the two layers of the point query and builds their nets.
    void SearchSolderMaskRingByPointInit(ZrLayerref* outer, ZrLayerref* inner);
    // 0 with the record filled, -1 when no opening and pad lie under p.
    int SearchSolderMaskRingByPoint(AcGePoint2d p, RingInfo& info);

    ZrLayerref* outerLayer = nullptr;
    ZrLayerref* innerLayer = nullptr;
    double lowLimit = 0.0254;
    double suitLimit = 0.0762;
    double pointHalfSize = 0.0254;
    ZrGeoShape* lastShape = nullptr;
    CalculatRingTool ringTool;
    double calcSearchLimit = 0.127;

private:
    void SearchSolderMaskRingByLrf(ZrLayerref* mask, ZrLayerref* signal, std::vector<RingInfo>& rings);
    int CalcSolderMaskRingByLimiting(ZrGeoShape* outer, ZrGeoShape* inner, double margin, RingInfo& info,
                                     bool& found);
    ZrGeoShape* GetNextGeoShp(const std::vector<ZrGeoShape*>& shapes);
    void FilterUnCalcGeoShp(std::vector<ZrGeoShape*> shapes, std::vector<ZrGeoShape*>& out);
};
