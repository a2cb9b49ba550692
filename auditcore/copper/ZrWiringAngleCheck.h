#pragma once

#include <map>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;

// Finds alone-wire tracks of the outer signal layers that meet another track
// of the same width at an acute angle away from any pad. Findings of earlier
// runs stay; keys are drawn from a process-wide counter and only order them.
class ZrWiringAngleCheck {
public:
    ZrWiringAngleCheck() = default;
    ZrWiringAngleCheck(const ZrWiringAngleCheck&) = default;
    ZrWiringAngleCheck& operator=(const ZrWiringAngleCheck&) = default;
    ~ZrWiringAngleCheck() = default;

    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();

    // Examines one side; only the signal layer takes part.
    void Analyze(ZrLayerref* signal, ZrLayerref* mask);
    // True when a pad of the layer near p0 holds two or more of the points in
    // its box.
    bool isPadContains(AcGePoint2d p0, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3, ZrLayerref* layer);

    // Running number -> [neighbour track, probed track].
    std::map<int, std::vector<ZrEntity*>> mapResult;

private:
    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
};

// Probes the start point of a track for a neighbour of the same width that
// leaves the joint at an acute angle. Every shape met is flagged so that it
// is never probed itself later in the layer.
class WiringAngleCheckVisitor : public ZrGeoShapeVisitor {
public:
    WiringAngleCheckVisitor(AcGePoint2d probe, double radius, ZrGeoShape* own)
        : m_probe(probe), m_radius(radius), m_pOwn(own) {}
    void Access(void* item) override;

    AcGePoint2d m_probe;
    double m_radius;
    ZrGeoShape* m_pOwn;
    std::vector<ZrEntity*> m_pair;  // neighbour, own
    double m_best = 1000.0;
    AcGePoint2d m_ownStart;
    AcGePoint2d m_nearEnd;
    AcGePoint2d m_ownEnd;
    AcGePoint2d m_farEnd;
};

// Finds a pad whose box holds two or more of four points.
class findStartPointPad : public ZrGeoShapeVisitor {
public:
    findStartPointPad(AcGePoint2d p0, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3) : m_points{p0, p1, p2, p3} {}
    bool IsInterrupt() override { return m_bFound; }
    void Access(void* item) override;

    bool m_bFound = false;
    AcGePoint2d m_points[4];
};
