#pragma once

#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

#include <vector>

class ZrEntity;
class ZrGeo;
class ZrGeoCircle;
class ZrGeoQuad;
class ZrGeoShape;
class ZrLayerref;

// One measured annular ring. Callers fill the layers and shapes; the ring
// tool fills the two end points of the narrowest span and its width (mm).
struct RingInfo {
    ZrLayerref* outerLayer = nullptr;
    ZrLayerref* innerLayer = nullptr;
    ZrGeoShape* outerShape = nullptr;
    ZrGeoShape* innerShape = nullptr;
    AcGePoint2d fst;
    AcGePoint2d snd;
    double ring = 0.0;
};

// Measures how much of an outer shape (pad, copper area, mask opening) is
// left around an inner shape (drill, pad, opening) that lies inside it: the
// narrowest width and the two ends of that span. Circles, stroked segments,
// quads and surfaces are handled in every pairing.
//
// Result codes: 0 a ring was measured; -1 no ring (the inner shape is not
// inside or touches the outer outline, an unsupported kind, missing layers);
// -2 a surface outer whose outline has no edge within the search limit of
// the inner shape. On -1 and -2 the points and the ring must not be read.
class CalculatRingTool {
public:
    CalculatRingTool() = default;

    // Shape form: dispatches on the two geometry kinds.
    int CalculateRing(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    // Entity form: both layers must be set; extracts their nets and measures
    // the single derived shape of each entity.
    int CalculateRing(ZrEntity* outer, ZrEntity* inner, RingInfo& info);
    // The ring of a hole among the copper shapes of its net that enclose it:
    // the widest ring any of them leaves. The ring is measured on the pad
    // copper around the hole, so a track ending inside the pad (or passing
    // over it) never makes the ring narrower than the pad's own. 0: a ring
    // was measured, info holds the widest; -2: a candidate's outline lies
    // beyond the search limit all round, so the ring is at least the limit
    // and info must not be read; -1: no candidate gives a ring.
    int WidestRing(const std::vector<ZrGeoShape*>& candidates, ZrGeoShape* hole, RingInfo& info);

    int CalculateRingByCircleToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByCircleToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByCircleToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByCircleToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySegToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySegToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySegToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySegToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByQuadToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByQuadToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByQuadToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingByQuadToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySurfaceToCircle(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySurfaceToSeg(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySurfaceToQuad(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
    int CalculateRingBySurfaceToSurface(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);

    // The layer holding the outer shape and the one holding the inner shape.
    ZrLayerref* firstLayer = nullptr;
    ZrLayerref* secondLayer = nullptr;
    // Surface outers only examine outline edges within this distance (mm)
    // of the inner shape; 0 keeps the edges whose boxes meet it.
    double searchLimit = 0.127;

private:
    int GetPointToQuadMinDistance(ZrGeoQuad* quad, AcGePoint2d p, AcGePoint2d& nearest, double& distance);
    void GetPointInCircle(ZrGeoCircle* circle, AcGeVector2d direction, AcGePoint2d& out);
    void Vector2dToNormalize(AcGeVector2d& v);
    int SurfaceOuter(ZrGeoShape* outer, ZrGeoShape* inner, RingInfo& info);
};

// Walks the outline edges of a surface as the layer's index hands them over
// and keeps the one nearest to the probe; a touching edge ends the search.
class CalcSurfaceRingVisitor : public ZrGeoShapeVisitor {
public:
    CalcSurfaceRingVisitor(double limit, ZrGeo* probe, ZrGeoShape* parent, RingInfo* info)
        : m_limit(limit), m_probe(probe), m_parent(parent), m_info(info) {}
    void Access(void* item) override;
    bool IsInterrupt() override { return m_touch; }
    bool IsTouch() const { return m_touch; }

private:
    double m_limit;
    ZrGeo* m_probe;
    ZrGeoShape* m_parent;
    RingInfo* m_info;
    bool m_touch = false;
};
