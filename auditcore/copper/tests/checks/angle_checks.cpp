/*
 * Runs ZrWiringAngleCheck on boards with two tracks that meet at (5, 5) and compares the reported
 * pair. The first test varies one property of the corner at a time on the top layer; the second
 * uses the bottom layer, reverses a track and runs twice on the same check object. Pairs are
 * compared in order, neighbour first and probed track second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "auditcore/copper/ZrWiringAngleCheck.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using pellora_test::kPi;

// Returns the track it marks, so that a call can wrap AddLine.
ZrSeg* Alone(ZrSeg* seg) {
    Attribute* table = Attribute::Create();
    table->SetValue("bool_aloneWire", ZrVariant::FromInt(0));  // presence counts, not the value
    seg->SetObjectAttribute(table);
    return seg;
}

struct CornerCase {
    const char* name;
    double degrees;         // direction of the neighbour from the joint
    double neighbourLen;    // mm
    double neighbourWidth;  // mm
    bool aloneMarks;
    bool padAtJoint;
    bool acute;
};

}  // namespace

TEST(ZrWiringAngleCheck, CornersOverTableOfAnglesWidthsAndPads) {
    const CornerCase cases[] = {
        {"45 degrees", 45, 3, 0.2, true, false, true},
        {"30 degrees", 30, 3, 0.2, true, false, true},
        {"90 degrees", 90, 3, 0.2, true, false, false},
        {"15 degrees: cosine above the upper bound", 15, 3, 0.2, true, false, false},
        {"135 degrees: obtuse", 135, 3, 0.2, true, false, false},
        {"45 degrees inside a pad box", 45, 3, 0.2, true, true, false},
        {"45 degrees without the alone-wire mark", 45, 3, 0.2, false, false, false},
        {"neighbour shorter than two widths", 45, 0.35, 0.2, true, false, false},
        {"neighbour of another width", 45, 3, 0.25, true, false, false},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        // The probed track starts at the joint and points along +x, so the neighbour's direction
        // is also the angle between the two.
        ZrSeg* own = board.AddLine(top, {5, 5}, {8, 5}, 0.2);
        const double a = c.degrees * kPi / 180.0;
        ZrSeg* other = board.AddLine(top, {5, 5}, {5 + c.neighbourLen * std::cos(a), 5 + c.neighbourLen * std::sin(a)},
                                     c.neighbourWidth);
        if (c.aloneMarks) {
            Alone(own);
            Alone(other);
        }
        // The pad's box spans 4.7 to 5.3 and holds the start of both tracks, which is enough to
        // excuse the corner.
        if (c.padAtJoint) board.AddRoundPad(top, {5, 5}, 0.6);
        ZrWiringAngleCheck check;
        check.setStep(board.step());
        check.startCheck();
        if (!c.acute) {
            EXPECT_TRUE(check.mapResult.empty());
            continue;
        }
        ASSERT_EQ(check.mapResult.size(), 1u);
        // Both tracks are marked and start at the joint, yet one pair is expected: probing the
        // first flags the other.
        EXPECT_EQ(check.mapResult.begin()->second, (std::vector<ZrEntity*>{other, own}));
    }
}

TEST(ZrWiringAngleCheck, BottomSideIsExaminedAndASecondRunFindsTheCornerAgain) {
    TestBoard board;
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    // Drawn towards the joint: the neighbour is probed from its own start.
    ZrSeg* own = Alone(board.AddLine(bot, {8, 5}, {5, 5}, 0.2));
    ZrSeg* other = Alone(board.AddLine(bot, {5, 5}, {7, 7}, 0.2));
    ZrWiringAngleCheck check;
    check.setStep(board.step());
    check.startCheck();
    ASSERT_EQ(check.mapResult.size(), 1u);
    EXPECT_EQ(check.mapResult.begin()->second, (std::vector<ZrEntity*>{own, other}));
    const int firstKey = check.mapResult.begin()->first;
    // The map is kept between runs and the flags are cleared at the start of each, so the same
    // corner arrives again under a higher key.
    check.startCheck();
    ASSERT_EQ(check.mapResult.size(), 2u);
    EXPECT_GT(check.mapResult.rbegin()->first, firstKey);
    EXPECT_EQ(check.mapResult.rbegin()->second, check.mapResult.begin()->second);
}
