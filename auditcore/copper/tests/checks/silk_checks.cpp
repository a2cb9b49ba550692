/*
 * Tests where silk strokes meet solder mask openings and how the hits are grouped into areas per
 * side. The check is given a step and a workspace, fills a top and a bottom list and draws an
 * overlay that is read back as boxes. Its return value tells whether both sides could be examined.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/ZrSilkCheck.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrLayerref.h"
#include "overlay_workspace.h"

namespace {

using pellora_test::kEps;

// The bottom silk layer is left null, so a board lacks it until a test adds one.
struct SilkBoard {
    TestBoard board;
    ZrLayerref* topMask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* topSilk = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* botSilk = nullptr;
};

}  // namespace

TEST(ZrSilkCheck, SilkCrossingAnOpeningIsOneArea) {
    struct Case {
        const char* name;
        double y;  // of a 0.1 mm silk stroke above a 1 mm opening centred at y = 5
        std::size_t areas;
    };
    // The opening ends at y = 5.5 and the stroke has a half width of 0.05. At 5.55 its lower edge
    // is exactly 5.5 and counts as a hit; at 5.56 it is 5.51 and does not.
    const Case cases[] = {
        {"stroke across the opening", 5.0, 1},
        {"stroke touching the opening's edge", 5.55, 1},
        {"stroke 0.01 mm away", 5.56, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilkBoard b;
        b.board.AddRoundPad(b.topMask, {5, 5}, 1.0);
        b.board.AddLine(b.topSilk, {4, c.y}, {6, c.y}, 0.1);
        OverlayWorkspace view;
        ZrSilkCheck* check = ZrSilkCheck::Create();
        EXPECT_EQ(check->startCheck(), 1);  // no step
        check->setWorkspace(view.ws);
        check->setStep(b.board.step());
        EXPECT_EQ(check->startCheck(), 1);  // no bottom silk: 1, top examined
        EXPECT_EQ(check->vecTopArea.size(), c.areas);
        EXPECT_EQ(view.Outlines().size(), c.areas);
        check->Release();
    }
}

TEST(ZrSilkCheck, BothSidesFilledOverlayShowsTheBottom) {
    SilkBoard b;
    b.botSilk = b.board.AddLayer(L"gbo", LAYER_SILK_SCREEN);
    b.board.AddRoundPad(b.topMask, {5, 5}, 1.0);
    // Two strokes over the opening whose boxes meet, a third whose box meets
    // only the second: two areas.
    b.board.AddLine(b.topSilk, {4, 5}, {5.2, 5}, 0.1);
    b.board.AddLine(b.topSilk, {5.1, 5}, {5.3, 4.6}, 0.1);
    // The boxes span x 3.95 to 5.25, 5.05 to 5.35 and 5.35 to 5.45. The third touches only the
    // second, so it stays an area of its own.
    b.board.AddLine(b.topSilk, {5.4, 4.4}, {5.4, 5.0}, 0.1);
    b.board.AddRoundPad(b.botMask, {20, 5}, 1.0);
    b.board.AddLine(b.botSilk, {19, 5}, {21, 5}, 0.1);
    OverlayWorkspace view;
    ZrSilkCheck check;
    check.setWorkspace(view.ws);
    check.setStep(b.board.step());
    EXPECT_EQ(check.startCheck(), 0);
    EXPECT_EQ(check.vecTopArea.size(), 2u);
    ASSERT_EQ(check.vecBotArea.size(), 1u);
    const std::vector<BoundBox> boxes = view.Outlines();
    // The two top areas are missing from the overlay, which shows only the bottom one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].minx, 18.95, kEps);
    EXPECT_NEAR(boxes[0].maxx, 21.05, kEps);
    // A second run replaces the lists.
    check.startCheck();
    EXPECT_EQ(check.vecTopArea.size(), 2u);
    // The overlay is redrawn and not added to, so it still holds a single outline.
    EXPECT_EQ(view.Outlines().size(), 1u);
}
