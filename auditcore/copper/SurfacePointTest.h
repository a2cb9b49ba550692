#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/AcGePoint2d.h"

class PreparedLoops;
class ZrGeoLoop;
class ZrGeoSurface;

// Point tests on one surface that does not change meanwhile, answered as
// ZrGeoSurface::IsPointIn answers them, for the many tests of one judge.
// A large loop of straight edges is answered through an index of its edges
// by height (a segment tree of the edges' height ranges, each node holding
// the edges that cross its whole range, ordered by where they run), so a
// test costs about the square of the logarithm of the loop's size even
// where many edges cross the test's height, as on a pour of many fingers;
// the edge-by-edge test of the loop is kept for the few edges it cannot
// tell apart. Other loops (with arcs, or small) are readied with their own
// edge index (PreparedLoops) for the time of the test object.
class SurfacePointTest {
public:
    explicit SurfacePointTest(ZrGeoSurface* surface);
    ~SurfacePointTest();
    SurfacePointTest(const SurfacePointTest&) = delete;
    SurfacePointTest& operator=(const SurfacePointTest&) = delete;

    bool IsPointIn(AcGePoint2d p) const;

    // The crossing parity of one large straight loop.
    class StraightLoop;

private:
    bool InLoop(std::size_t i, AcGePoint2d p) const;

    ZrGeoSurface* m_surface;
    std::vector<ZrGeoLoop*> m_loops;                       // outline first, then holes
    std::vector<std::unique_ptr<StraightLoop>> m_indexed;  // per loop; empty when not indexed
    std::unique_ptr<PreparedLoops> m_readied;              // the loops not indexed here
};
