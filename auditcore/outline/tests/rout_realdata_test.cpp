// Rout analysis of public rout files: the Allegro rout of the gerbonara set
// and the Xpedition plated contour file. Skipped when the data is absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

namespace fs = std::filesystem;

// Reads the half width from the shape's geometry by its type. A shape without geometry, or with
// neither segment nor arc geometry, counts as 0, so CentreBox takes its box unshrunk.
double HalfWidthOf(ZrGeoShape* s) {
    ZrGeo* g = s->GetGeoRef();
    if (g && g->GetGeoType() == GEO_SEG) return static_cast<ZrGeoSeg*>(g)->GetHalfWidth();
    if (g && g->GetGeoType() == GEO_ARC) return static_cast<ZrGeoArc*>(g)->GetWidthHalf();
    return 0;
}

// The layer's entities and the half width of each of its stroke shapes.
struct LayerState {
    std::vector<ZrEntity*> entities;
    std::vector<double> halfWidths;
    explicit LayerState(ZrLayerref* layer) : entities(layer->GetAllEntity()) {
        // Widths are gathered net by net, so NetExtract has to run before a LayerState is taken,
        // and their order follows the nets.
        for (const auto& [id, shapes] : layer->GetNets())
            for (ZrGeoShape* s : shapes) halfWidths.push_back(HalfWidthOf(s));
    }
    // Entities compare by pointer and widths exactly, in order: a stroke replaced by an equal one,
    // or one left widened, makes the states differ.
    bool operator==(const LayerState& o) const { return entities == o.entities && halfWidths == o.halfWidths; }
};

// The box of the net's stroke centre lines: each stroke's box less its half
// width.
BoundBox CentreBox(RoutNet* net) {
    BoundBox box;
    for (ZrGeoShape* s : net->shapes) {
        BoundBox b = s->GetBoundBox();
        // A negative extension shrinks the box: a stroke from x 0 to 10 with half width 0.1 has
        // the box -0.1..10.1 and comes back to 0..10.
        b.Extend(-HalfWidthOf(s));
        box.Combine(b);
    }
    return box;
}

struct RealRout {
    const char* file;
    ZeroOmitted zeros;
};

TEST(RoutRealData, OutlinesMatchTheirCentreLinesAndTheLayerStays) {
    const RealRout files[] = {
        {"gerbonara/tests/resources/allegro/08_057494d.rou", ZERO_NONE},
        {"gerbonara/tests/resources/siemens/80101_0125_F200_ContourPlated.ncd", ZERO_TRAILING},
    };
    for (const RealRout& f : files) {
        const fs::path path = fs::path(PELLORA_TESTDATA_DIR) / f.file;
        // GTEST_SKIP returns from the test body, so an absent file also ends the run for the files
        // after it.
        if (!fs::is_regular_file(path)) GTEST_SKIP() << "public rout data absent";
        TestBoard b;
        ZrLayerref* rout = ImportRoutStrokes(b, path.string(), path.filename().wstring(), f.zeros);
        ASSERT_NE(rout, nullptr) << f.file;
        rout->NetExtract(0.4);
        const LayerState before(rout);

        RoutingAnalyze ra;
        ra.routLayer = rout;
        ra.silent = true;
        ra.StartAnalyze();
        ASSERT_NE(ra.dataLayer, nullptr) << f.file;
        int outlines = 0;
        for (RoutNet* net : ra.nets) {
            const BoundBox centre = CentreBox(net);
            // An outline may lie on the centre line or up to half a stroke width beside it; 0.01
            // is slack. A half width of 0.5 allows 0.51.
            const double tolerance = net->halfWidth + 0.01;
            for (RoutLoop* l : net->loops) {
                if (l->attribute != OutLine) continue;
                ++outlines;
                const BoundBox box = RoutLoopBox(l);
                // The worst of the four sides decides, so an outline that fits on three sides and
                // strays on the fourth still fails.
                const double off = std::max({std::abs(box.minx - centre.minx), std::abs(box.maxx - centre.maxx),
                                             std::abs(box.miny - centre.miny), std::abs(box.maxy - centre.maxy)});
                EXPECT_LE(off, tolerance) << f.file << " outline at " << box.minx << ", " << box.miny;
            }
        }
        // Without this a file that yields no outline would pass, as the box check above would not
        // run.
        EXPECT_GE(outlines, 1) << f.file;
        // Extracted with the same value as before the first snapshot, so both group the strokes
        // alike and a difference points to changed entities or widths.
        rout->NetExtract(0.4);
        EXPECT_TRUE(LayerState(rout) == before) << f.file;
    }
}

}  // namespace
