#pragma once

#include <vector>

#include "boardkit/model/ZrMarkingVisitor.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrGeoSurface;
class ZrSurfaceOverlap;

extern template class ZrMarkingVisitor<ZrGeoShape>;

// Base of the search visitors over ZrGeoShape items, marking each shape it
// is handed with the shape's Searched flag (see ZrMarkingVisitor). The base
// takes every new shape into the result list, so it returns every shape whose
// cell meets the search box, each once.
class ZrGeoShapeVisitor : public ZrMarkingVisitor<ZrGeoShape> {};

// Passes on to another visitor only the shapes that a cheap test keeps (a
// callable taking the ZrGeoShape*), in the order the search hands them over.
// Meant for tests on a shape's box that the other visitor's own test implies:
// a cell of the index holds every shape that meets it, and most of them lie
// far from a small search box, so this spares them the other visitor's mark
// and exact geometry test without changing what it collects. The other
// visitor's interrupt flag stops the search. Lives on the caller's stack.
template <class Keep>
class FilterGeoVisitor : public VisitorInterface {
public:
    FilterGeoVisitor(VisitorInterface& target, Keep keep) : m_target(target), m_keep(keep) {}
    bool IsInterrupt() override { return m_target.IsInterrupt(); }
    void Access(void* item) override {
        if (m_keep(static_cast<ZrGeoShape*>(item))) m_target.Access(item);
    }
    // Nothing to free: the filter is never made on the heap.
    void Release() override {}

private:
    VisitorInterface& m_target;
    Keep m_keep;
};

// Takes the shapes whose geometry lies at most the tolerance from the point.
class PointSearchGeoVisitor : public ZrGeoShapeVisitor {
public:
    PointSearchGeoVisitor() = default;
    void Access(void* item) override;

    void SetPoint(AcGePoint2d point) { m_point = point; }
    AcGePoint2d GetPoint() const { return m_point; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    double GetTolerance() const { return m_tolerance; }

private:
    AcGePoint2d m_point;
    double m_tolerance = 0.0;
};

// Takes the shapes whose box meets the search box (touching counts).
class BoxSearchGeoVisitor : public ZrGeoShapeVisitor {
public:
    BoxSearchGeoVisitor() = default;
    void Access(void* item) override;

    void SetBox(BoundBox box) { m_box = box; }
    BoundBox GetBox() const { return m_box; }

private:
    BoundBox m_box;
};

// Finds the pads and surfaces that cover a target surface: a shape counts
// when its box contains the target's box and the common area is strictly
// more than the ratio of the target area (two circles: when the target disc
// lies strictly inside the shape's disc). The covering shapes go to the
// included list, which the visitor owns, not to the result list. The target
// shape itself is never taken.
class IncludeSearchGeoVisitor : public ZrGeoShapeVisitor {
public:
    IncludeSearchGeoVisitor() = default;
    // Copies share the target pointers.
    IncludeSearchGeoVisitor(const IncludeSearchGeoVisitor&) = default;
    IncludeSearchGeoVisitor& operator=(const IncludeSearchGeoVisitor&) = default;

    // True once a covering shape is found when stop at first is set; the
    // interrupt flag plays no part.
    bool IsInterrupt() override { return m_bStopAtFirst && !m_included.empty(); }
    void Access(void* item) override;

    void SetTargetShape(ZrGeoShape* shape) { m_pTargetShape = shape; }
    ZrGeoShape* GetTargetShape() const { return m_pTargetShape; }
    // The target as a surface; made and released by the caller.
    void SetTargetSurface(ZrGeoSurface* surface) { m_pTargetSurface = surface; }
    ZrGeoSurface* GetTargetSurface() const { return m_pTargetSurface; }
    void SetStopAtFirst(bool stop) { m_bStopAtFirst = stop; }
    bool GetStopAtFirst() const { return m_bStopAtFirst; }
    void SetRatio(double ratio) { m_ratio = ratio; }
    double GetRatio() const { return m_ratio; }
    // The target surface's area, set by the caller.
    void SetTargetArea(double area) { m_targetArea = area; }
    double GetTargetArea() const { return m_targetArea; }
    const std::vector<ZrGeoShape*>& GetIncluded() const { return m_included; }
    // Optional: measures the area common with a surface through the given
    // object, which keeps each surface's region for the next targets; the
    // answers are the same. Owned by the caller.
    void SetOverlap(ZrSurfaceOverlap* overlap) { m_pOverlap = overlap; }

private:
    bool Covers(ZrGeoShape* shape);

    ZrGeoShape* m_pTargetShape = nullptr;
    ZrGeoSurface* m_pTargetSurface = nullptr;
    ZrSurfaceOverlap* m_pOverlap = nullptr;
    std::vector<ZrGeoShape*> m_included;
    bool m_bStopAtFirst = false;
    double m_ratio = 0.99;
    double m_targetArea = 0.0;
};
