#pragma once

#include <limits>
#include <map>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// The nearest copper of one signal net to a mask opening.
struct SolderMaskToWireResult {
    ZrLayerref* maskLayer = nullptr;
    ZrLayerref* signalLayer = nullptr;
    ZrGeoShape* maskShape = nullptr;
    ZrGeoShape* signalShape = nullptr;
    AcGePoint2d maskPoint;
    AcGePoint2d signalPoint;
    int maskNetId = 0;
    int signalNetId = 0;
    double distance = std::numeric_limits<double>::infinity();
};

// Fills the record with a measured pair: the opening on the mask layer, the
// signal shape, the nearest points, the shapes' net ids and the distance.
void FillMaskToWireRecord(SolderMaskToWireResult& r, ZrLayerref* mask, ZrLayerref* signal, ZrGeoShape* opening,
                          ZrGeoShape* signalShape, AcGePoint2d maskPoint, AcGePoint2d signalPoint, double distance);

// Keeps, per signal net, the nearest shape to an opening; a net that touches
// or lies in the opening is marked touching (distance 0, no shapes).
class SolderMaskToWireDistanceVisitor : public ZrGeoShapeVisitor {
public:
    SolderMaskToWireDistanceVisitor(ZrGeoShape* opening, ZrLayerref* mask, ZrLayerref* signal, BoundBox searchBox);
    void Access(void* item) override;
    bool IsInterrupt() override { return m_interrupt; }
    const std::map<int, SolderMaskToWireResult>& Records() const { return m_records; }

private:
    ZrGeoShape* m_opening;
    ZrLayerref* m_mask;
    ZrLayerref* m_signal;
    ZrGeoLoop* m_outline = nullptr;
    BoundBox m_box;
    std::map<int, SolderMaskToWireResult> m_records;
    bool m_interrupt = false;
};

// For every pad opening of a mask layer, the nearest other-net copper of the
// signal layer beneath it, reported when it lies within the limit.
class SolderMaskToWire {
public:
    static SolderMaskToWire* Create() { return new SolderMaskToWire(); }
    void Release() { delete this; }

    // Both sides; results are appended.
    void CheckCircuit(ZrStep* step, double limit, std::vector<SolderMaskToWireResult>& results);
    void CheckCircuitForBottom(ZrStep* step, double limit, std::vector<SolderMaskToWireResult>& results);
    void CheckCircuitForTop(ZrStep* step, double limit, std::vector<SolderMaskToWireResult>& results);

    double limit = 0.0508;

private:
    void CheckCircuitBetweenTwoLrf(ZrLayerref* mask, ZrLayerref* signal, std::vector<SolderMaskToWireResult>& results);
};
