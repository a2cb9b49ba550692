// The listed-pair lookup of the surface check answers as a scan of the
// whole list does, near the tolerance, in either order, with coordinates
// that are far off or not finite, and while the list grows or is made anew.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "auditcore/copper/PointPairIndex.h"

namespace {

constexpr double kTolerance = 1e-8;

bool Near(AcGePoint2d a, AcGePoint2d b) {
    return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance;
}

// The reference: every listed pair, in either order.
bool Scanned(const std::vector<AcGePoint2d>& points, AcGePoint2d a, AcGePoint2d b) {
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        if ((Near(points[i], a) && Near(points[i + 1], b)) || (Near(points[i], b) && Near(points[i + 1], a)))
            return true;
    return false;
}

// A point near one of a few places: on it, within the tolerance, just
// outside it, or at the tolerance exactly on one axis.
AcGePoint2d Around(std::mt19937& rng, const std::vector<AcGePoint2d>& places) {
    const double offsets[] = {0.0, 0.3e-8, -0.9e-8, 1e-8, -1e-8, 1.2e-8, 4e-8, 1e-6};
    const AcGePoint2d base = places[rng() % places.size()];
    const double dx = offsets[rng() % 8];
    const double dy = offsets[rng() % 8];
    return AcGePoint2d(base.x + dx, base.y + dy);
}

TEST(PointPairIndex, AnswersAsTheScanOfTheList) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<AcGePoint2d> places;
    } cases[] = {
        {"ordinary board coordinates", {{0, 0}, {12.5, 3.25}, {12.5, 3.35}, {-40.0, 100.0}, {0.1, 0.1}}},
        {"cell borders", {{4e-8, 0}, {0, 4e-8}, {-4e-8, -4e-8}, {8e-8, 8e-8}}},
        {"far off and not finite", {{1e300, -1e300}, {inf, 0}, {0, -inf}, {nan, 1}, {2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::vector<AcGePoint2d> points;
        PointPairIndex index(kTolerance);
        for (int step = 0; step < 3000; ++step) {
            const AcGePoint2d a = Around(rng, c.places);
            const AcGePoint2d b = Around(rng, c.places);
            const bool want = Scanned(points, a, b);
            ASSERT_EQ(index.Contains(points, a, b), want) << "step " << step;
            // Listed as the check lists: only pairs not yet listed.
            if (!want) {
                points.push_back(a);
                points.push_back(b);
            }
            // Now and then the list is made anew, as a new run does.
            if (rng() % 500 == 0) points.clear();
        }
    }
}

}  // namespace
