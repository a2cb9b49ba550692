#pragma once

#include <list>
#include <vector>

#include "boardkit/shapes/ZrGeo.h"
#include "geometry/AcGeMatrix2d.h"

class ZrGeoLoop;
class ZrGeoSeg;
class ZrGeoArc;
class ZrGeoCircle;
class ZrGeoQuad;
class ZrGeoVertex;

// A filled area: an outline loop (the first) and any number of hole loops,
// all owned by the surface. Its sub-shapes are one ZrGeoShape wrapper per
// loop vertex, owned by the surface, whose geometry is the vertex itself
// (still owned by its loop); through them the shape index and the net
// extraction treat the edges as separate items. Surfaces are never copied (a
// copy would share loops and wrappers); Clone makes the deep copy.
//
// Every distance writes p1 on this surface and p2 on the other object.
class ZrGeoSurface : public ZrGeoBoxed {
public:
    ZrGeoSurface();
    ~ZrGeoSurface() override;
    ZrGeoSurface(const ZrGeoSurface&) = delete;
    ZrGeoSurface& operator=(const ZrGeoSurface&) = delete;

    static ZrGeoSurface* Create();

    // Links the loop at the end (the first loop is the outline), makes this
    // surface its parent and marks the sub-shapes unsynchronised and the box
    // dirty. The surface takes ownership.
    void AppendLoop(ZrGeoLoop* loop);
    list_head* GetLoopHead() { return &m_loops; }
    ZrGeoLoop* GetOutline() const;
    // The loop after the given one, null after the last.
    ZrGeoLoop* GetNextLoop(ZrGeoLoop* loop) const;
    int GetLoopCount() const;

    ZrGeoSurface* Clone() const;
    // A new surface mirrored about the origin along the axis (0, 1 or 2).
    ZrGeoSurface* SetToMirroring(int axis) const;
    // Transforms every vertex and marks every vertex, loop and this surface's
    // box dirty; the identity changes nothing.
    void TransFormBy(AcGeMatrix2d m);

    bool IsPointIn(AcGePoint2d p);
    // Outline area minus the hole areas.
    double GetArea();

    GeoType GetGeoType() const override { return GEO_SURFACE; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    // 0 with the point itself inside; otherwise the nearest loop; HUGE
    // without loops.
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    // DistanceToPoint(p, nearest) <= distance, without measuring the edges
    // that cannot come that near.
    bool IsWithinDistance(AcGePoint2d p, double distance);
    ZrGeoSurface* TransToSurface() override { return Clone(); }
    // The first vertex of the outline; false without one.
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* other) override;
    // All loops, holes included.
    double GetGirth() override;

    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    // Outline against outline, or, when one box lies inside the other, the
    // inner outline against the loops of the outer surface that enclose it.
    double DistanceToSurface(ZrGeoSurface* other, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

    // Replaces out's content with the sub-shapes, building them on the first
    // call; later calls return the same wrappers.
    void CallSubShapes(std::vector<ZrGeoShape*>& out);
    // Puts the sub-shapes at the front of out. The first call inserts each
    // new wrapper at the front in turn (so they arrive reversed); later calls
    // insert the whole list in order.
    void CallAppendSubshapes(std::list<ZrGeoShape*>& out);
    // Gives every sub-shape the net id, once: until the next AppendLoop later
    // calls change nothing.
    void SynchSubShapeNetId(int id);

private:
    void BuildSubShapes();
    // Case analysis of DistanceToSurface when inner's box lies inside outer's.
    static double InnerToOuter(ZrGeoSurface* inner, ZrGeoSurface* outer, AcGePoint2d& onInner, AcGePoint2d& onOuter);

    list_head m_loops;
    std::vector<ZrGeoShape*> m_subShapes;
    bool m_bSynched = false;
};
