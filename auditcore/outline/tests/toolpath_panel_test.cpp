#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_panel_util.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

struct PanelRun {
    RoutPanel panel{2, 3, 1, 2.0};
    RoutingAnalyze ra;
    RoutingToolPath tp;
    PanelRun() {
        ra.routLayer = panel.rout;
        ra.silent = true;
        ra.StartAnalyze();
        tp.routLayerref = ra.dataLayer;
        tp.firstToolDiameter = 1.6;
        tp.secondToolDiameter = 1.0;
        tp.thirdToolDiameter = 0.8;
        tp.CreateToolPath();
    }
    std::vector<RoutLoop*> Loops(BoardAttribute a) const {
        std::vector<RoutLoop*> out;
        for (RoutNet* net : ra.nets)
            for (RoutLoop* l : net->loops)
                if (l->attribute == a) out.push_back(l);
        return out;
    }
};

bool Listed(const RoutingToolPath& tp, const ToolPath* p) {
    for (const ToolPath* q : tp.toolPaths)
        if (q == p) return true;
    return false;
}

// A 2 x 3 panel with tab gaps and one 5 x 2 slot per board: every groove's
// paths inside the groove, no cut through a tab, and the
// travel of the rout entities.
TEST(ToolPathPanel, PathsOfAPanelWithTabsAndSlots) {
    PanelRun run;
    ASSERT_NE(run.tp.toolPathLayerref, nullptr);
    const auto grooves = run.Loops(Groove);
    const auto tabs = run.Loops(ConnectTab);
    // Each board's channel between two tab gaps is a groove of its own, as
    // is each slot; the frame is the only outline.
    EXPECT_EQ(grooves.size(), 30u);
    ASSERT_EQ(run.Loops(OutLine).size(), 1u);
    EXPECT_FALSE(run.Loops(OutLine)[0]->toolPaths.empty());
    for (RoutLoop* g : grooves) {
        ASSERT_FALSE(g->toolPaths.empty());
        std::vector<AcGePoint2d> pts = g->points;
        for (const ToolPath* p : g->toolPaths) {
            EXPECT_TRUE(Listed(run.tp, p));
            for (const AcGePoint2d& q : p->points) EXPECT_TRUE(IsPointInPolygon(pts, q));
        }
    }
    // No cut enters a tab (shrunk a little for the shared edges).
    for (RoutLoop* t : tabs) {
        std::vector<AcGePoint2d> inner;
        if (OffsetClosedLoop(t->points, inner, -0.05) == -1) continue;
        for (const ToolPath* p : run.tp.toolPaths)
            for (size_t i = 0; i + 1 < p->points.size(); ++i) {
                const AcGePoint2d& a = p->points[i];
                const AcGePoint2d& b = p->points[i + 1];
                for (int k = 0; k <= 8; ++k) {
                    const AcGePoint2d q(a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8);
                    EXPECT_FALSE(IsPointInPolygon(inner, q)) << q.x << "," << q.y;
                }
            }
    }
    double length = 0;
    for (ZrEntity* e : run.tp.toolPathLayerref->GetAllEntity())
        if (e->GetEntityType() == ENTITY_ROUTING) length += RoutLength(static_cast<ZrRouting*>(e));
    EXPECT_NEAR(run.tp.GetRoutTravel(), length, 1e-3 * length);

    // The same run again gives the same paths.
    PanelRun again;
    EXPECT_EQ(again.tp.toolPaths.size(), run.tp.toolPaths.size());
    EXPECT_NEAR(again.tp.GetRoutTravel(), run.tp.GetRoutTravel(), 1e-9);
}

}  // namespace
