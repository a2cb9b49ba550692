#pragma once

// Distance records made for grading tables: one record per distance on a
// drill layer, its two points that far apart from x = 0 (so the measured
// distance is the value exactly).
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <memory>
#include <vector>

#include "auditcore/testsupport/TestBoard.h"

namespace holedist {

template <typename Record>
struct DistanceRecords {
    std::vector<std::unique_ptr<Record>> owned;
    double y = 0.0;
    Record* Add(double distance) {
        owned.push_back(std::make_unique<Record>());
        Record* r = owned.back().get();
        r->dist = distance;
        r->fst = AcGePoint2d(0.0, y += 5.0);
        r->snd = AcGePoint2d(distance, y);
        return r;
    }
};

}  // namespace holedist
