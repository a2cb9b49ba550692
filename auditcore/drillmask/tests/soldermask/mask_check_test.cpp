#include <gtest/gtest.h>

#include "auditcore/drillmask/MaskCheck.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "mask_board.h"

namespace {

struct PasteCase {
    const char* name;
    double openingSize;
    double shift;
    bool missing;
};

// The opening matches when either box lies inside the other grown by 0.254.
TEST(MaskCheckPaste, OpeningSizeAndShift) {
    const PasteCase cases[] = {
        {"larger, centred", 1.2, 0.0, false},  {"same size, shifted 0.2", 1.0, 0.2, false},
        {"same size, shifted 0.3", 1.0, 0.3, true}, {"larger, shifted 0.46", 1.2, 0.46, true},
        {"much larger", 3.0, 0.5, false},      {"smaller, inside the pad", 0.4, 0.0, false},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        b.board.AddRectOpening(b.gtp, AcGePoint2d(10, 10), 1.0, 1.0);
        b.board.AddRectOpening(b.gts, AcGePoint2d(10 + c.shift, 10), c.openingSize, c.openingSize);
        b.board.Finish();
        MaskCheck check;
        check.step = b.board.step();
        check.StartAnalyze();
        ASSERT_EQ(check.results.size(), c.missing ? 1u : 0u);
        if (c.missing) {
            EXPECT_EQ(check.results[0]->featureLayer, b.gtp);
            EXPECT_EQ(check.results[0]->maskLayer, b.gts);
        }
        EXPECT_EQ(check.holeFindCount, 0);
    }
}

TEST(MaskCheckPaste, LinesArcsAndFeaturesOutsideTheProfileAreIgnored) {
    MaskBoard b;
    b.board.AddLine(b.gtp, AcGePoint2d(10, 10), AcGePoint2d(12, 10), 0.3);
    b.board.AddArc(b.gtp, AcGePoint2d(20, 10), AcGePoint2d(22, 10), AcGePoint2d(21, 10), true, 0.3);
    b.board.AddRoundPad(b.gtp, AcGePoint2d(150, 10), 1.0);           // off the board
    b.board.AddRoundPad(b.gbp, AcGePoint2d(30, 30), 1.0);            // bottom paste, no bottom opening
    b.board.AddRoundOpening(b.gts, AcGePoint2d(60, 60), 1.0);         // the top mask holds something
    b.board.AddRoundOpening(b.gbs, AcGePoint2d(80, 80), 1.0);
    b.board.Finish();
    MaskCheck check;
    check.step = b.board.step();
    check.StartAnalyze();
    ASSERT_EQ(check.results.size(), 1u);
    EXPECT_EQ(check.results[0]->featureLayer, b.gbp);
    EXPECT_EQ(check.results[0]->maskLayer, b.gbs);
}

TEST(MaskCheckDrill, ComponentHolesAgainstBothMasks) {
    MaskBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.8, 0);  // opened on top only
    b.board.AddHole(b.drl, AcGePoint2d(20, 10), 3.0, 1);  // opened on both sides
    b.board.AddHole(b.drl, AcGePoint2d(30, 10), 0.3, 2);  // via: never examined
    b.board.AddHole(b.drl, AcGePoint2d(40, 10), 0.3, 4);  // unclassified: never examined
    b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), 1.0);
    b.board.AddRoundOpening(b.gts, AcGePoint2d(20, 10), 3.2);
    b.board.AddRoundOpening(b.gbs, AcGePoint2d(20, 10), 3.2);
    b.board.Finish();
    b.drl->GetAllEntity()[0]->SetSelected(true);
    MaskCheck check;
    check.step = b.board.step();
    check.StartAnalyze();
    ASSERT_EQ(check.results.size(), 1u);
    EXPECT_EQ(check.results[0]->featureLayer, b.drl);
    EXPECT_EQ(check.results[0]->maskLayer, b.gbs);
    EXPECT_EQ(check.holeFindCount, 1);

    // The user's selection on the shapes survives; a rerun appends and
    // restarts the count.
    b.drl->GetAllEntity()[0]->GetDerivedShapes()[0]->SetSelected(true);
    check.StartAnalyze();
    EXPECT_TRUE(b.drl->GetAllEntity()[0]->GetDerivedShapes()[0]->IsSelected());
    EXPECT_EQ(check.results.size(), 2u);
    EXPECT_EQ(check.holeFindCount, 1);
}

// A hole just outside a mask surface's straight edge is not opened by that
// edge; a hole inside the surface is.
TEST(MaskCheckDrill, SurfaceEdgesAreNoOpenings) {
    MaskBoard b;
    b.board.AddRectRegion(b.gts, BoundBox(10, 20, 10, 20));
    b.board.AddRectRegion(b.gbs, BoundBox(0, 100, 0, 100));
    b.board.AddHole(b.drl, AcGePoint2d(15, 20.25), 0.2, 0);  // 0.15 above the top edge
    b.board.AddHole(b.drl, AcGePoint2d(15, 15), 0.2, 0);
    b.board.Finish();
    MaskCheck check;
    check.step = b.board.step();
    check.StartAnalyze();
    ASSERT_EQ(check.results.size(), 1u);
    EXPECT_EQ(check.results[0]->maskLayer, b.gts);
    EXPECT_NEAR(check.results[0]->shape->GetBoundBox().Center().y, 20.25, 1e-9);
}

TEST(MaskCheck, NoStepOrNoLayersFindsNothing) {
    MaskCheck none;
    none.StartAnalyze();
    EXPECT_TRUE(none.results.empty());

    MaskBoard b(false);  // no profile: nothing lies inside it
    b.board.AddRoundPad(b.gtp, AcGePoint2d(10, 10), 1.0);
    b.board.AddRoundOpening(b.gts, AcGePoint2d(50, 50), 1.0);
    b.board.Finish();
    MaskCheck check;
    check.step = b.board.step();
    check.StartAnalyze();
    EXPECT_TRUE(check.results.empty());
}

}  // namespace
