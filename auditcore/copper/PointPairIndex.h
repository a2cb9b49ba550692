#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/AcGePoint2d.h"

// A lookup over a flat list of point pairs (first, second, first, second,
// ...): is a pair already listed, in either order, with both coordinates of
// each point within the tolerance? The pairs are filed under the grid cells
// of their points, so a lookup reads the few pairs near the asked point
// instead of the whole list. The answer equals a scan of the list.
class PointPairIndex {
public:
    explicit PointPairIndex(double tolerance);

    // The index follows `points`: pairs appended since the last call are
    // filed first, and a list shorter than the one filed is filed again.
    bool Contains(const std::vector<AcGePoint2d>& points, AcGePoint2d a, AcGePoint2d b);

private:
    struct Cell {
        std::int64_t x, y;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };

    bool Same(AcGePoint2d p, AcGePoint2d q) const;
    Cell CellOf(AcGePoint2d p) const;
    void File(const std::vector<AcGePoint2d>& points, std::size_t first);
    void Follow(const std::vector<AcGePoint2d>& points);

    double m_tolerance;
    double m_cell;
    std::size_t m_filed = 0;                                               // pairs of the list filed so far
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> m_cells;  // index of each pair's first point
};
