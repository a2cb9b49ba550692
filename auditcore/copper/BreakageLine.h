#pragma once

#include <map>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoLoop;
class ZrGeoSurface;
class ZrLayerref;
class ZrStep;
class ZrSymbol;

// Probes one end of a track: connected when another shape of the layer
// reaches the point closer than the track's half width, or a surface holds
// the point.
class SearchBreakageLinePnt : public ZrGeoShapeVisitor {
public:
    SearchBreakageLinePnt(AcGePoint2d point, double radius, ZrGeoShape* own)
        : point(point), dRadius(radius), pOwnShape(own) {}
    void Access(void* item) override;

    bool bConnected = false;
    AcGePoint2d point;
    double dRadius = 0.0;
    ZrGeoShape* pOwnShape = nullptr;
};

// Dangling tracks of the outer signal layers, grouped by their aperture.
class BreakageLine {
public:
    BreakageLine() = default;
    ~BreakageLine();
    // A copy takes the step, the findings and the pre-pass switch; it owns no
    // profile surface until its own next run.
    BreakageLine(const BreakageLine& other);
    BreakageLine& operator=(const BreakageLine& other);

    void StartAnalyze();
    // Stops the running end-point search; nothing outside a run.
    void interrupt();

    ZrStep* pStep = nullptr;
    std::map<ZrSymbol*, std::vector<ZrEntity*>> results;
    bool bDeadCopper = true;
    ZrGeoLoop* pProfileLoop = nullptr;
    ZrGeoSurface* pProfileSurface = nullptr;
    ZrLayerref* pCurLayer = nullptr;
    SearchBreakageLinePnt* pCurSearch = nullptr;

private:
    void Analyze(ZrLayerref* layer);
    // Probes the point; false when the run was interrupted.
    bool Probe(ZrGeoShape* shape, AcGePoint2d p, double h, bool& connected);
    bool IsOutProfile(ZrGeoShape* shape);
    bool IsNetCopper(ZrGeoShape* shape, int netId);
    void ReleaseProfile();
};
