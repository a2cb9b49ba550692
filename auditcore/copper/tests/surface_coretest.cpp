#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "auditcore/copper/tests/pour_shapes.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

using pour_shapes::Loop;

struct SurfaceBoard {
    TestBoard board;
    ZrLayerref* gtl;
    MinLineWidth* w = nullptr;
    SurfaceBoard() { gtl = board.AddLayer(L"gtl", LAYER_SIGNAL); }
    ~SurfaceBoard() {
        if (w) w->Release();
    }
    MinLineWidth* Run(bool check = true) {
        TestBoard::Refresh(gtl);
        return RunPrepared(check);
    }
    // Runs on the layer's current shapes without rebuilding them.
    MinLineWidth* RunPrepared(bool check = true) {
        w = MinLineWidth::Create();
        w->pStep = board.step();
        w->bSurfaceCheck = check;
        w->AnalyzeAllLayers();
        return w;
    }
    ZrSymbol* Obround(double width, double height) {
        ZrSymbolObRound* ob = ZrSymbolObRound::Create();
        ob->SetWidth(width);
        ob->SetHeight(height);
        ob->SetSymbolIndex(gtl->GetMaxSymbolIndex() + 1);
        gtl->AppendSymbol(ob);
        return ob;
    }
};

using pour_shapes::Dumbbell;
using pour_shapes::Slotted;

TEST(SurfaceCheck, NecksOfAPourAreReportedWhenLongAndNarrow) {
    struct Case {
        double width, length;
        bool reported;
    } cases[] = {
        {0.1, 0.5, true},   // long narrow neck
        {0.1, 0.2, false},  // too short to count
        {0.2, 0.5, false},  // wider than the limit
        {0.15, 1.0, true},  // just under the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " length " << c.length);
        SurfaceBoard b;
        b.board.AddRegion(b.gtl, {Dumbbell(c.width, c.length)});
        MinLineWidth* w = b.Run();
        if (!c.reported) {
            EXPECT_TRUE(w->vecConductor.empty());
            continue;
        }
        // Found from both sides of the neck, reported once.
        ASSERT_EQ(w->vecConductor.size(), 1u);
        const DistResult* r = w->vecConductor[0];
        EXPECT_NEAR(r->distance, c.width, 1e-9);
        EXPECT_NEAR(r->firstPoint.distanceTo(r->secondPoint), c.width, 1e-9);
        ASSERT_EQ(r->layers.size(), 1u);
        EXPECT_EQ(r->layers[0], b.gtl);
        EXPECT_TRUE(MarksClear(b.gtl));
    }
}

TEST(SurfaceCheck, OffByDefaultAndIndexEmptiedPerRun) {
    SurfaceBoard b;
    b.board.AddRegion(b.gtl, {Dumbbell(0.1, 0.5)});
    MinLineWidth* w = b.Run(false);
    EXPECT_TRUE(w->vecConductor.empty());
    EXPECT_TRUE(w->vecSameNet.empty());
    // A second run reports the neck again: the conductor index starts empty,
    // while the findings accumulate.
    w->bSurfaceCheck = true;
    w->AnalyzeAllLayers();
    w->AnalyzeAllLayers();
    EXPECT_EQ(w->vecConductor.size(), 2u);
}

TEST(SurfaceCheck, HoleNearTheOutlineGivesOneFindingPerLoopPair) {
    struct Case {
        double clearance;
        std::size_t findings;
    } cases[] = {{0.1, 1}, {0.3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clearance);
        SurfaceBoard b;
        // A 2 mm long hole whose left side runs at the clearance from the
        // pour's left side.
        const double x = c.clearance;
        b.board.AddRegion(b.gtl, {RectPoints({0, 4, 0, 4}), RectPoints({x, x + 1, 1, 3})});
        MinLineWidth* w = b.Run();
        ASSERT_EQ(w->vecConductor.size(), c.findings);
        if (c.findings) {
            EXPECT_NEAR(w->vecConductor[0]->distance, c.clearance, 1e-9);
        }
        EXPECT_TRUE(w->vecSameNet.empty());
    }
}

TEST(SurfaceCheck, SlotGapsAreSameNetFindings) {
    struct Case {
        double gap;
        bool reported;
    } cases[] = {{0.2, true}, {0.02, false}, {0.3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        SurfaceBoard b;
        b.board.AddRegion(b.gtl, {Slotted(c.gap)});
        MinLineWidth* w = b.Run();
        EXPECT_TRUE(w->vecConductor.empty());
        if (!c.reported) {
            EXPECT_TRUE(w->vecSameNet.empty());
            continue;
        }
        ASSERT_EQ(w->vecSameNet.size(), 1u);
        const DistResult* r = w->vecSameNet[0];
        EXPECT_NEAR(r->distance, c.gap, 1e-9);
        EXPECT_GT(r->firstPoint.y, 2.5 - 1e-9);
        EXPECT_NEAR(std::fabs(r->firstPoint.x - r->secondPoint.x), c.gap, 1e-9);
    }
}

TEST(SurfaceCheck, CopperInTheGapFillsIt) {
    SurfaceBoard b;
    b.board.AddRegion(b.gtl, {Slotted(0.2)});
    // A track running down the middle of the slot.
    b.board.AddLine(b.gtl, {2, 2.3}, {2, 4.2}, 0.05);
    MinLineWidth* w = b.Run();
    EXPECT_TRUE(w->vecSameNet.empty());
}

TEST(SurfaceCheck, OutlinedTrackReportsNotchesButNotItsNominalWidth) {
    SurfaceBoard b;
    // A 0.12 wide obround track: its outline is its nominal width all along.
    ZrSeg* track = b.board.AddLine(b.gtl, {0, 0}, {4, 0}, b.Obround(0.3, 0.12));
    MinLineWidth* w = b.Run();
    EXPECT_TRUE(w->vecConductor.empty());
    w->Release();
    b.w = nullptr;

    // The same track with a 0.5 long notch 0.05 deep into its upper side.
    ZrGeoShape* shape = ShapeOf(b.gtl, track);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetGeoRef()->GetGeoType(), GEO_SURFACE);
    const double r = 0.06;
    Loop notched = {{-0.15, -r}, {4.15, -r}, {4.15, r}, {2.0, r}, {2.0, 0.01}, {1.5, 0.01}, {1.5, r}, {-0.15, r}};
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(PointListToLoop(notched));
    ZrGeo* old = shape->GetGeoRef();
    shape->SetGeoRef(surface);
    old->Release();
    surface->SynchSubShapeNetId(shape->GetNetId());
    b.gtl->UpdateGeoShapeIndex();
    w = b.RunPrepared();
    ASSERT_EQ(w->vecConductor.size(), 1u);
    EXPECT_NEAR(w->vecConductor[0]->distance, 0.07, 1e-9);
}

TEST(SurfaceCheck, SameNetCopperAcrossOneEndHidesTheNeck) {
    SurfaceBoard b;
    b.board.AddRegion(b.gtl, {Dumbbell(0.1, 0.5)});
    // A second pour of the same net under the neck's lower half: every
    // cross-line of the neck has one end on it.
    b.board.AddRectRegion(b.gtl, {-0.5, 1.0, -0.5, 0.05});
    MinLineWidth* w = b.Run();
    EXPECT_TRUE(w->vecConductor.empty());
}

}  // namespace
