#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrGeoLoop;
class ZrGeoSurface;
class ZrLayerref;

// Prepares the surface shapes of a layer for many point tests while the
// shapes do not change, such as during a net extraction or the search for
// the copper under the holes of the board nets, and drops the preparation
// again when destroyed. Loops of many vertices are prepared for point tests
// (ZrGeoLoop::PrepareQueries); surfaces of many holes get an index of their
// hole loops' boxes, so that a point test looks only at the holes whose box
// holds the point instead of at every hole of a plane. The answers are the
// same as without the preparation. One thread at a time: the queries share
// an answer list.
class PreparedLoops {
public:
    explicit PreparedLoops(ZrLayerref* layer);
    // Prepares the given loops alone, with no hole index.
    explicit PreparedLoops(const std::vector<ZrGeoLoop*>& loops);
    ~PreparedLoops();
    PreparedLoops(const PreparedLoops&) = delete;
    PreparedLoops& operator=(const PreparedLoops&) = delete;

    // ZrGeoSurface::IsPointIn for any surface (one of another layer, or
    // made since, is tested the plain way).
    bool IsPointIn(ZrGeoSurface* surface, AcGePoint2d p) const;
    // The hole loops of the surface whose box may hold p, in loop order:
    // every hole whose box holds p is among them. The outline is not.
    const std::vector<ZrGeoLoop*>& HolesAt(ZrGeoSurface* surface, AcGePoint2d p) const;

private:
    // A grid over the outline's box; cell c lists the holes whose box meets
    // it, items[first[c]] to items[first[c + 1]].
    struct HoleGrid {
        double minx = 0, miny = 0, cellw = 1, cellh = 1;
        std::size_t nx = 1, ny = 1;
        std::vector<std::size_t> first;
        std::vector<ZrGeoLoop*> items;
        std::size_t Column(double x) const;
        std::size_t Row(double y) const;
    };
    // Prepares a loop for the object's lifetime unless it is prepared
    // already (that preparation, and its end, stay its preparer's).
    void Ready(ZrGeoLoop* loop);
    void IndexHoles(ZrGeoSurface* surface);

    std::vector<ZrGeoLoop*> m_loops;
    std::unordered_map<const ZrGeoSurface*, HoleGrid> m_holes;
    // The answer of HolesAt: the listed holes of a cell, or every hole of a
    // surface without a grid.
    mutable std::vector<ZrGeoLoop*> m_found;
};
