#include "auditcore/copper/PointPairIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell numbers stay far inside the integer range, so that neighbouring
// cells never wrap; far-off and infinite coordinates share the edge cells.
constexpr double kCellRange = 4.0e18;

std::int64_t CellNumber(double v, double cell) {
    const double c = std::floor(v / cell);
    return static_cast<std::int64_t>(std::max(-kCellRange, std::min(kCellRange, c)));
}

bool Finite(AcGePoint2d p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// Cells four tolerances wide: two points within the tolerance lie in the
// same or in neighbouring cells, also after the rounding of the division.
PointPairIndex::PointPairIndex(double tolerance) : m_tolerance(tolerance), m_cell(4.0 * tolerance) {}

std::size_t PointPairIndex::CellHash::operator()(const Cell& c) const {
    const std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^
                                    (static_cast<std::uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2)));
}

bool PointPairIndex::Same(AcGePoint2d p, AcGePoint2d q) const {
    return std::fabs(p.x - q.x) < m_tolerance && std::fabs(p.y - q.y) < m_tolerance;
}

PointPairIndex::Cell PointPairIndex::CellOf(AcGePoint2d p) const {
    return Cell{CellNumber(p.x, m_cell), CellNumber(p.y, m_cell)};
}

// Files the pair at `first` under the cells of both its points, since a
// lookup finds a match through either of them. A point with a coordinate
// that is not finite matches no point, so such a pair is never filed.
void PointPairIndex::File(const std::vector<AcGePoint2d>& points, std::size_t first) {
    const AcGePoint2d p = points[first], q = points[first + 1];
    if (!Finite(p) || !Finite(q)) return;
    const Cell cp = CellOf(p), cq = CellOf(q);
    m_cells[cp].push_back(first);
    if (!(cq == cp)) m_cells[cq].push_back(first);
}

void PointPairIndex::Follow(const std::vector<AcGePoint2d>& points) {
    const std::size_t pairs = points.size() / 2;
    if (pairs < m_filed) {
        m_cells.clear();
        m_filed = 0;
    }
    for (; m_filed < pairs; ++m_filed) File(points, 2 * m_filed);
}

bool PointPairIndex::Contains(const std::vector<AcGePoint2d>& points, AcGePoint2d a, AcGePoint2d b) {
    Follow(points);
    if (!Finite(a) || !Finite(b)) return false;
    const Cell ca = CellOf(a);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            auto it = m_cells.find(Cell{ca.x + dx, ca.y + dy});
            if (it == m_cells.end()) continue;
            for (std::size_t i : it->second) {
                const AcGePoint2d p = points[i], q = points[i + 1];
                if ((Same(p, a) && Same(q, b)) || (Same(p, b) && Same(q, a))) return true;
            }
        }
    }
    return false;
}
