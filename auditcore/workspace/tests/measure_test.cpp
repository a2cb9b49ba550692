// The measure operation clicked through the board window.
#include <cmath>
#include <random>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/tests/view_fixture.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "jobarchive/OdbSymbolShapes.h"
#include "platform/ViewHost.h"

namespace {

// Sends pointer input through the workspace's own message handlers in window coordinates, so the
// tests also cover the mapping back to board coordinates. Whatever the tool reports is recorded in
// target, while picks are read straight from the operation.
struct MeasureBoard : ViewBoard {
    MeasureBoard() {
        Size();
        View(20, 10);
        ws->SetDirFont({}, "standard");
        ws->SetMeasureOperation(nullptr);
    }
    // The cast is unchecked: it holds only while measuring is the current operation, which the
    // constructor sets up.
    ZrMeasureOperation* Op() { return static_cast<ZrMeasureOperation*>(ws->getOperation()); }
    // Every layer of the step is updated before the press is sent, so a test can place entities
    // and click without an update step of its own.
    void Click(double x, double y) {
        for (ZrLayerref* l : step->GetAllLayerref()) l->Update();
        ws->MyMsgLButtonDown(ToWindow(x, y));
    }
    void Move(double x, double y) { ws->MyProcMsgMouseMove(ToWindow(x, y)); }
    // Walks all recorded messages and lets later matches overwrite earlier ones. When nothing
    // matches, the default message comes back, which is why tests compare its code with 0 to prove
    // that nothing was sent.
    platform::Message Last(std::uint32_t code) {
        platform::Message found;
        for (const auto& m : target.Messages())
            if (m.code == code) found = m;
        return found;
    }
};

TEST(MeasurePoints, LabelOffsetsAndResult) {
    MeasureBoard b;
    struct Case {
        ZRUnitType unit;
        std::string label;
    };
    // From (5, 5) to (8, 9) the offsets are 3 and 4 and the distance is 5. The inch mode shows
    // mils: 3 / 0.0254 = 118.110, 4 / 0.0254 = 157.480 and 5 / 0.0254 = 196.850.
    const Case cases[] = {{ZR_UNIT_MM, "DX= 3.000 mm,DY= 4.000 mm,D= 5.000 mm"},
                          {ZR_UNIT_INCH, "DX= 118.110 mil,DY= 157.480 mil,D= 196.850 mil"}};
    for (const Case& c : cases) {
        b.ws->SetCurUnitMode(c.unit);
        // Cleared in each pass so that a message of the previous unit can't satisfy the checks.
        b.target.Clear();
        b.Click(5, 5);
        b.Move(8, 9);
        EXPECT_EQ(b.ws->GetSpiritMeasure()->GetLabel()->GetText(), c.label);
        EXPECT_EQ(b.target.Codes().back(), zrmsg::kMeasureLive);
        b.Click(8, 9);
        // The second click ends the measurement: it reports both points, empties the label and
        // leaves no preview shapes, so the next pass starts with a first click again.
        const platform::Message done = b.Last(zrmsg::kMeasureDone);
        ASSERT_TRUE(done.points);
        EXPECT_NEAR((*done.points)[0].x, 5, 1e-9);
        EXPECT_NEAR((*done.points)[1].y, 9, 1e-9);
        EXPECT_EQ(b.ws->GetSpiritMeasure()->GetLabel()->GetText(), "");
        std::vector<ZrGeo*> preview;
        b.ws->GetSpirit()->GetGeoShps(preview);
        EXPECT_TRUE(preview.empty());
    }
    // The label offset by the cursor's quadrant about the first point.
    b.Click(10, 5);
    // For a wide case the horizontal offset depends on the label's length and ox is not used;
    // otherwise ox is the expected value itself.
    struct Q {
        double x, y;
        bool wide;
        int oy;
        int ox;
    };
    // The first point is (10, 5), so x of 9 or 11 puts the cursor left or right of it and y of 6
    // or 4 above or below. To the right, a label of 40 characters would be shifted by -10 * 40 - 3
    // = -403.
    const Q quads[] = {{9, 6, false, 8, 0}, {9, 4, false, -18, 13}, {11, 6, true, 8, 0}, {11, 4, true, -18, 0}};
    for (const Q& q : quads) {
        b.Move(q.x, q.y);
        ZrSpiritMeasure* m = b.ws->GetSpiritMeasure();
        // Read again after each move, because the text changes with the cursor and its length
        // enters the expected offset.
        const int len = static_cast<int>(m->GetLabel()->GetText().size());
        EXPECT_EQ(m->GetLabelOffsetX(), q.wide ? -10 * len - 3 : q.ox);
        EXPECT_EQ(m->GetLabelOffsetY(), q.oy);
    }
    // A right click takes back the first point; a second changes nothing.
    b.Op()->OnRButtonDown(AcGePoint2d(1, 1));
    EXPECT_EQ(b.Op()->pickState, 0);
    b.Op()->OnRButtonDown(AcGePoint2d(1, 1));
    EXPECT_EQ(b.Op()->pickState, 0);
}

TEST(MeasureContours, SmallestBoxWinsAndTheFirstPickIsSkipped) {
    MeasureBoard b;
    // The large rectangle and the small round pad share the centre (5, 5), so one click point hits
    // both and the choice between them rests on size alone.
    ZrSymbolRect* big = ZrSymbolRect::Create();
    big->SetWidth(8);
    big->SetHeight(8);
    big->SetSymbolIndex(b.nextSymbol++);
    b.layer->AppendSymbol(big);
    ZrFlash* plane = b.Pad(5, 5, big);
    ZrFlash* pad = b.Pad(5, 5, b.Round(0.3));
    b.ws->SetMeasureType(MEASURE_CONTOURS);
    b.Click(5, 5);
    EXPECT_EQ(b.Op()->firstEntity, pad);
    // The same point again: the pad is already the first pick and is passed over, which leaves the
    // plane as the second.
    b.Click(5, 5);
    EXPECT_EQ(b.Op()->secondEntity, plane);
    EXPECT_NE(b.Last(zrmsg::kMeasureDone).code, 0u);
    // A miss resets contour measuring.
    b.Click(5, 5);
    // Nothing lies at (18, 9), and the first pick made just before is lost. Centre and net
    // measuring keep theirs in the same situation.
    b.Click(18, 9);
    EXPECT_EQ(b.Op()->pickState, 0);
}

TEST(MeasureNets, PrunedDistanceEqualsEveryPair) {
    // The fixed seed gives the same segments on each run of a build, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 30), len(-2, 2);
    for (int round = 0; round < 20; ++round) {
        std::vector<ZrGeoShape*> a, b;
        // Odd indices fill a and even ones fill b, 20 segments each. The last segment argument
        // cycles through 0.05, 0.15 and 0.25 with the round.
        for (int i = 0; i < 40; ++i) {
            const double x = at(rng), y = at(rng);
            (i % 2 ? a : b)
                .push_back(ZrGeoShape::Create(new ZrGeoSeg(AcGePoint2d(x, y), AcGePoint2d(x + len(rng), y + len(rng)),
                                                           0.05 + 0.1 * (round % 3))));
        }
        AcGePoint2d p1, p2, q1, q2;
        ZrMeasureOperation::GetNetDistance(a, b, p1, p2);
        ZrMeasureOperation::GetNetDistanceAllPairs(a, b, q1, q2);
        // The points are compared, not just the distance, so the pruned search must also settle on
        // the same pair as the full one.
        EXPECT_TRUE(p1 == q1 && p2 == q2) << "round " << round;
        // The shapes were created by this test and are released here, once the points have been
        // compared.
        for (ZrGeoShape* s : a) s->Release();
        for (ZrGeoShape* s : b) s->Release();
    }
}

TEST(MeasureNets, TouchingNetsAndAChangedLayerDropsThePick) {
    MeasureBoard b;
    ZrSymbolCircle* s = b.Round(0.2);
    b.Track(1, 1, 5, 1, s);
    ZrSeg* moved = b.Track(10, 1, 14, 1, s);
    b.ws->SetMeasureType(MEASURE_NETS);
    b.Click(3, 1);
    b.Click(12, 1);
    const platform::Message done = b.Last(zrmsg::kMeasureDone);
    ASSERT_TRUE(done.points);
    // The tracks end at x = 5 and begin at x = 10. Their round ends reach 0.2 further, so the
    // nearest points are 5 + 0.2 = 5.2 and 10 - 0.2 = 9.8.
    EXPECT_NEAR((*done.points)[0].x, 5.2, 1e-6);
    EXPECT_NEAR((*done.points)[1].x, 9.8, 1e-6);
    // Pick a net, change the layer under it, click again: the old shapes are
    // gone, the pick is dropped and this click is a new first pick.
    b.target.Clear();
    b.Click(3, 1);
    // The track goes from y = 1 to y = 4, which is why the next click is at (12, 4).
    moved->Offset(0, 3);
    b.layer->SetDirty(true);
    b.ws->WorldRedraw();
    b.Click(12, 4);
    // A state of 1 alone could also mean that the click was ignored; the absence of a done message
    // shows that no measurement was completed from the old pick.
    EXPECT_EQ(b.Op()->pickState, 1);
    EXPECT_EQ(b.Last(zrmsg::kMeasureDone).code, 0u);
    b.ws->NotifyModelChanged();
    EXPECT_EQ(b.Op()->pickState, 0);
    EXPECT_FALSE(b.Op()->firstNet.IsSet());
}

TEST(MeasureRing, OneEntryPerShownCopperLayer) {
    MeasureBoard b;
    ZrLayerref* bot = b.AddLayer(L"bot");
    ZrLayerref* drill = b.AddLayer(L"drl");
    drill->GetLayer()->SetLayerType(LAYER_DRILL);
    b.Pad(5, 5, b.Round(0.5));
    b.Pad(5, 5, b.Round(0.45, bot), bot);
    b.Pad(5, 5, b.Round(0.4, drill), drill);
    b.ws->SetCurUnitMode(ZR_UNIT_INCH);
    b.ws->SetMeasureType(MEASURE_ANNULAR_RING);
    b.target.Clear();
    b.Click(5, 5);
    const platform::Message m = b.Last(zrmsg::kStatusText);
    ASSERT_TRUE(m.text);
    // Each ring is the copper radius less the drill radius: 0.5 - 0.4 = 0.1 mm is 3.93701 mil on
    // top, and 0.45 - 0.4 = 0.05 mm is 1.96850 mil on bot.
    EXPECT_EQ(*m.text, L"drl -> top : 3.93701mil drl -> bot : 1.96850mil ");
    // Only the drill layer shown: nothing is sent.
    b.layer->SetShow(false);
    bot->SetShow(false);
    b.target.Clear();
    b.Click(5, 5);
    EXPECT_EQ(b.Last(zrmsg::kStatusText).code, 0u);
}

// A 0.75 mm hole in a 2.0 mm rounded-rectangle pad (a custom symbol) whose
// own ring, 0.625, lies beyond the tool's 0.381 search: the pad's ring is
// shown, not the 0.133 of a 1.016 mm track ending at the pad's centre.
TEST(MeasureRing, TrackEndingOnAWidePadShowsThePadsRing) {
    MeasureBoard b;
    ZrLayerref* drill = b.AddLayer(L"drl");
    drill->GetLayer()->SetLayerType(LAYER_DRILL);
    ZrSymbol* pad = CreateSymbolRoundRect(2.0, 2.0, 0.2, true, 0);
    pad->SetSymbolIndex(b.nextSymbol++);
    b.layer->AppendSymbol(pad);
    b.Pad(5, 5, pad);
    b.Track(5, 5, 9, 5, b.Round(0.508));
    // The radius 0.375 is half of the 0.75 hole, so the pad's ring is 2.0 / 2 - 0.375 = 0.625 and
    // the track's would be 0.508 - 0.375 = 0.133.
    b.Pad(5, 5, b.Round(0.375, drill), drill);
    b.ws->SetCurUnitMode(ZR_UNIT_MM);
    b.ws->SetMeasureType(MEASURE_ANNULAR_RING);
    b.target.Clear();
    b.Click(5, 5);
    const platform::Message m = b.Last(zrmsg::kStatusText);
    ASSERT_TRUE(m.text);
    EXPECT_EQ(*m.text, L"drl -> top : 0.62500mm ");
}

// Centre measuring takes the smallest entity under each click and measures
// between the entities' centres; a click on empty board keeps the first
// pick, as it does for net measuring.
TEST(MeasureCenters, SmallestEntitiesCentresAndMissesKeepTheFirstPick) {
    for (MeasureType type : {MEASURE_CENTERS, MEASURE_NETS}) {
        MeasureBoard b;
        ZrSymbolRect* plane = ZrSymbolRect::Create();
        plane->SetWidth(14);
        plane->SetHeight(6);
        plane->SetSymbolIndex(b.nextSymbol++);
        b.layer->AppendSymbol(plane);
        // The plane competes with the pads for each centre click. It is left out for nets, where
        // copper touching both pads would join them into one net.
        if (type == MEASURE_CENTERS) b.Pad(8, 5, plane);  // under both pads
        ZrFlash* first = b.Pad(3, 3, b.Round(0.3));
        ZrFlash* second = b.Pad(12, 7, b.Round(0.5));
        b.ws->SetMeasureType(type);
        b.target.Clear();
        // The click is 0.1 off the pad's centre, yet the reported point must be exactly (3, 3):
        // the result comes from the entity, not from the cursor.
        b.Click(3.1, 3);
        EXPECT_EQ(b.Op()->pickState, 1) << type;
        if (type == MEASURE_CENTERS) {
            EXPECT_EQ(b.Op()->firstEntity, first);
            EXPECT_TRUE(first->IsSelected());
        }
        b.Click(18, 9.5);  // nothing there
        EXPECT_EQ(b.Op()->pickState, 1) << type;
        b.Click(12.2, 7);
        EXPECT_EQ(b.Op()->pickState, 0) << type;
        const platform::Message done = b.Last(zrmsg::kMeasureDone);
        ASSERT_TRUE(done.points) << type;
        if (type == MEASURE_CENTERS) {
            EXPECT_EQ(b.Op()->secondEntity, second);
            EXPECT_EQ((*done.points)[0].x, 3);
            EXPECT_EQ((*done.points)[0].y, 3);
            EXPECT_EQ((*done.points)[1].x, 12);
            EXPECT_EQ((*done.points)[1].y, 7);
        } else {
            // Closest points of the two round pads.
            const auto& p = *done.points;
            // Each reported point must lie on its pad's rim, so its distance from the centre
            // equals the radius, 0.3 or 0.5.
            EXPECT_NEAR(std::hypot(p[0].x - 3, p[0].y - 3), 0.3, 1e-6);
            EXPECT_NEAR(std::hypot(p[1].x - 12, p[1].y - 7), 0.5, 1e-6);
        }
    }
}

}  // namespace
