/*
 * Drives a workspace through its window messages and public calls and checks the view, the snapped
 * click points and the redraw requests that result. Most tests build a fresh ViewBoard, size it
 * and set a view before they click, because the scale decides what a click can reach. Snapping is
 * observed from the receiving end: a recording operation put into the workspace keeps the points
 * its click handler is given. The last tests cover lifetime and threads: an operation that
 * replaces itself, redraws asked for on another thread, and input during an import.
 */
#include <gtest/gtest.h>

#include <thread>

#include "boardkit/model/ZrSpirit.h"
#include "view_fixture.h"
#include "workspace_env.h"

namespace {

// Keeps the points as the handler receives them, so after snapping.
struct ClickRecorder : ZrOperation {
    std::vector<AcGePoint2d> clicks;
    OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
    void OnLButtonDown(AcGePoint2d p) override { clicks.push_back(p); }
};

ClickRecorder* InstallClickRecorder(ZrWorkspace* ws) {
    // The workspace holds its operation by a raw pointer and deletes it when it is replaced, so
    // the old one is deleted here by hand. The returned recorder belongs to the workspace and is
    // valid only until the next replacement.
    delete ws->operation;
    auto* r = new ClickRecorder;
    ws->operation = r;
    return r;
}

// Where a click at the board point lands with the snap type.
AcGePoint2d SnappedClick(ViewBoard& b, SnapType type, double x, double y) {
    // A new recorder for each call makes at(0) this click; if no click arrives, at() throws.
    ClickRecorder* r = InstallClickRecorder(b.ws);
    b.ws->SetSnapType(type);
    b.ws->MyMsgLButtonDown(b.ToWindow(x, y));
    return r->clicks.at(0);
}

}  // namespace

TEST(ViewControl, ZoomHomeFitsShownLayersWithAFiftiethMargin) {
    ViewBoard b;  // 200 x 100 pixels
    // The track is practically without width, so the box to fit is 100 x 50 and the margin of 3 is
    // (100 + 50) / 50.
    b.Track(0, 0, 100, 50, b.Round(1e-9));
    b.Size();
    b.ws->ZoomHome();
    const BoundBox v = b.Ctx()->GetViewMatrix();
    // -3..103 x -3..53 widened along x to the window's 2:1 aspect.
    EXPECT_NEAR(v.miny, -3, 1e-6);
    EXPECT_NEAR(v.maxy, 53, 1e-6);
    EXPECT_NEAR((v.minx + v.maxx) / 2, 50, 1e-6);
    // The height with margins is 56, so the 2:1 window needs a width of 112, which is -6..106
    // around the centre 50.
    EXPECT_NEAR(v.maxx - v.minx, 112, 1e-6);
}

TEST(ViewControl, ZoomHomeWithoutShownLayersOrProfileKeepsTheView) {
    ViewBoard b;
    b.layer->SetShow(false);
    b.Size();
    b.View(10, 5);
    const BoundBox before = b.Ctx()->GetViewMatrix();
    b.ws->ZoomHome();
    const BoundBox after = b.Ctx()->GetViewMatrix();
    EXPECT_EQ(after.minx, before.minx);
    EXPECT_EQ(after.maxy, before.maxy);
}

TEST(ViewControl, ZoomLimitsAndPointsOutsideTheView) {
    struct Case {
        double pixelWidth;
        double factor;
        platform::Point at;
        bool zooms;
    };
    // The limit applies to the pixel width before the zoom, not to the result: 0.00011 * 0.9 =
    // 0.000099 and 1.9 * 1.1 = 2.09 both go through, while starting from 0.00009 or 2.1 is
    // refused. A point exactly on the window's far corner (200, 100) still counts as inside.
    const Case cases[] = {
        {0.00009, 0.9, {100, 50}, false}, {0.00011, 0.9, {100, 50}, true}, {2.1, 1.1, {100, 50}, false},
        {1.9, 1.1, {100, 50}, true},      {1.0, 0.9, {-5, 50}, false},     {1.0, 0.9, {200, 100}, true},
    };
    for (const Case& c : cases) {
        ViewBoard b;  // 200 x 100
        b.Size();
        b.View(200 * c.pixelWidth, 100 * c.pixelWidth);
        ASSERT_NEAR(b.Ctx()->GetPixelWidth(), c.pixelWidth, 1e-12);
        b.ws->Zoom(c.at, c.factor);
        EXPECT_EQ(std::abs(b.Ctx()->GetPixelWidth() - c.pixelWidth) > 1e-15, c.zooms) << c.pixelWidth;
    }
}

TEST(ViewControl, SwitchingLayersAndNegativeView) {
    ViewBoard b;
    ZrLayerref* other = b.AddLayer(L"bot");
    b.Size();
    b.ws->Switchworklayers();
    EXPECT_TRUE(other->IsWorkLayer());
    b.ws->Switchgrablayer();
    EXPECT_TRUE(other->IsSnapLayer());
    EXPECT_EQ(b.target.Codes(), (Codes{1185, 1185}));
    b.ws->SwitchNegViewState();
    EXPECT_TRUE(b.Ctx()->GetNegViewState());
    b.ws->switchAlignmentline();
    EXPECT_EQ(b.ws->GetSpiritMouse()->GetSpiritType(), 1);
    // Drops what the calls above recorded, so that only ViewPortRedraw's invalidation is compared.
    b.host.ClearRecords();
    b.ws->ViewPortRedraw();
    EXPECT_EQ(b.host.Invalidates(), std::vector<bool>{true});
}

TEST(ViewControl, WorldRedrawWithoutAJobStepStillInvalidates) {
    platform::OsMesaViewHost host(50, 50);
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->AttachClientWindow(&host);
    ws->WorldRedraw();
    EXPECT_EQ(host.Invalidates(), std::vector<bool>{false});
    ws->Switchworklayers();  // no work step: nothing
    ws->Release();
}

TEST(Snapping, PicksTheSmallestBoxThenTheSnapTypesPoint) {
    ViewBoard b;
    b.Track(0, 50, 200, 50, b.Round(0.5));  // long track
    b.Pad(100.3, 50, b.Round(0.5));         // 1 mm pad on it
    b.Size();
    // One millimetre per pixel, so a click at 102 is near enough to the pad at 100.3 and one at 30
    // is not.
    b.View(200, 100);
    struct Case {
        SnapType type;
        double x, y;
        double ex, ey;
    };
    const Case cases[] = {
        {SNAP_CENTER, 102, 50.5, 100.3, 50},    // the pad's centre
        {SNAP_GRID, 102, 50.5, 102, 50.5},      // unchanged
        {SNAP_SKELETON, 102, 50.5, 102, 50.5},  // a pad: unchanged
        {SNAP_MIDPOINT, 102, 50.5, 102, 50.5},
    };
    for (const Case& c : cases) {
        const AcGePoint2d p = SnappedClick(b, c.type, c.x, c.y);
        const AcGePoint2d raw = b.Ctx()->Window2View(AcGePoint2d(b.ToWindow(c.x, c.y).x, b.ToWindow(c.x, c.y).y));
        // An expected point equal to the clicked one means no snapping. It is then compared with
        // the click converted to the window and back, as the conversion alone can shift it.
        const bool moved = c.ex != c.x || c.ey != c.y;
        EXPECT_NEAR(p.x, moved ? c.ex : raw.x, 1e-9) << c.type;
        EXPECT_NEAR(p.y, moved ? c.ey : raw.y, 1e-9) << c.type;
    }
    // Far from the pad only the track is found.
    const AcGePoint2d mid = SnappedClick(b, SNAP_MIDPOINT, 30, 50);
    // The middle of the track from 0 to 200.
    EXPECT_NEAR(mid.x, 100, 1e-9);
    const AcGePoint2d end = SnappedClick(b, SNAP_CENTER, 30, 50);
    EXPECT_NEAR(end.x, 0, 1e-9);
    const AcGePoint2d onLine = SnappedClick(b, SNAP_SKELETON, 30, 53);
    EXPECT_NEAR(onLine.y, 50, 1e-9);
}

TEST(Snapping, FiltersEqualBoxesAndMissingLayers) {
    ViewBoard b;
    ZrFlash* first = b.Pad(50.3, 50, b.Round(1));
    b.Pad(51.3, 50, b.Round(1));
    b.Size();
    b.View(200, 100);
    // Both pads are in reach and their boxes are equally large, so size cannot decide; the pad
    // added first is expected.
    EXPECT_NEAR(SnappedClick(b, SNAP_CENTER, 50.5, 50).x, first->GetPosition().x, 1e-9);
    b.ws->snap.snapPad = false;
    const AcGePoint2d off = SnappedClick(b, SNAP_CENTER, 50.5, 50);
    EXPECT_NEAR(off.x, b.Ctx()->Window2View(AcGePoint2d(b.ToWindow(50.5, 50).x, 0)).x, 1e-9);
    b.ws->snap.snapPad = true;
    b.layer->SetSnap(false);
    EXPECT_NEAR(SnappedClick(b, SNAP_CENTER, 50.5, 50).x, off.x, 1e-9);  // no snap layer: unchanged
    // Makes sure the unsnapped point differs from the pad's centre, or the two checks before it
    // would prove nothing.
    EXPECT_NE(off.x, first->GetPosition().x);
}

TEST(Snapping, WithoutAWorkStepEverySnappedPointIsTheOrigin) {
    platform::OsMesaViewHost host(100, 100);
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->AttachClientWindow(&host);
    ws->MsgWndProc(platform::ViewEvent::Sized(100, 100));
    ClickRecorder* r = InstallClickRecorder(ws);
    ws->SetSnapType(SNAP_CENTER);
    // The click still reaches the operation without a work step, but at (0, 0) instead of the
    // board point under the pixel.
    ws->MyMsgLButtonDown({30, 30});
    ASSERT_EQ(r->clicks.size(), 1u);
    EXPECT_EQ(r->clicks[0].x, 0);
    EXPECT_EQ(r->clicks[0].y, 0);
    ws->Release();
}

TEST(Snapping, SearchRadiusIsTheSnapBoxInPixels) {
    ViewBoard b;
    ZrFlash* pad = b.Pad(1.0, 0.5, b.Round(0.001));
    b.Size();
    b.View(2, 1);  // 0.01 mm per pixel
    ASSERT_NEAR(b.Ctx()->GetPixelWidth(), 0.01, 1e-12);
    EXPECT_NEAR(SnappedClick(b, SNAP_CENTER, 1.07, 0.5).x, pad->GetPosition().x, 1e-9);  // within 0.08
    // The click is 10 pixels from the pad, against 7 in the line before. The bound of 1.05 leaves
    // room for pixel rounding and still rules out a snap to 1.0.
    EXPECT_GT(SnappedClick(b, SNAP_CENTER, 1.1, 0.5).x, 1.05);                           // beyond it
}

// ---- Operations replaced from their own handler, and threads ----

namespace {

// Replaces itself on a click, then writes its own field.
struct SelfReplacing : ZrOperation {
    // Points to a counter in the test, which must outlive the operation because the destructor
    // writes to it.
    int* destroyed;
    int clicks = 0;
    explicit SelfReplacing(int* d) : destroyed(d) {}
    ~SelfReplacing() override { ++*destroyed; }
    // Differs from the single select type, so the type read after the click shows that the
    // replacement took place.
    OperationType GetOperationType() override { return OPERATION_MOVE; }
    void OnLButtonDown(AcGePoint2d) override {
        workspace->SetSingleSelectOperation();
        // Writes to a member after the replacement; deleting the operation inside the setter would
        // make this a use of freed memory.
        ++clicks;  // still alive here
        EXPECT_EQ(*destroyed, 0);
    }
};

}  // namespace

TEST(Operations, AnOperationReplacingItselfIsDestroyedAfterTheHandlerReturns) {
    ViewBoard b;
    b.Size();
    b.ws->SetRectSelectOperation();
    int destroyed = 0;
    delete b.ws->operation;
    b.ws->operation = new SelfReplacing(&destroyed);
    // The handler calls through its workspace pointer, which assigning the field directly does not
    // set.
    b.ws->operation->SetWorkspace(b.ws);
    b.ws->MyMsgLButtonDown({5, 5});
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
}

TEST(Threads, RedrawsFromAnotherThreadArePostedToTheWindowThread) {
    ViewBoard b;
    b.Size();
    b.host.ClearRecords();
    std::thread([&] {
        b.ws->ZoomHome();
        b.ws->WorldRedraw();
        b.ws->ReDraw();
    }).join();
    // The join has ended the thread, so all three requests are in the queue, and none has touched
    // the window yet.
    EXPECT_TRUE(b.host.Invalidates().empty());
    EXPECT_EQ(b.host.PendingGuiTasks(), 3u);
    EXPECT_EQ(b.host.PumpGui(), 3);
    EXPECT_EQ(b.host.Invalidates().size(), 1u);  // the empty board has nothing to fit; ReDraw only paints
}

TEST(Threads, ImportGuardBlocksInputAndPostsItsLastRedrawAfterwards) {
    ViewBoard b;
    b.Size();
    b.View(200, 100);
    // Shows whether a click gets through to an operation while the guard is held.
    ClickRecorder* r = InstallClickRecorder(b.ws);
    b.host.ClearRecords();
    {
        ZrWorkspace::ImportGuard guard(b.ws);
        b.ws->MyMsgLButtonDown({5, 5});
        b.ws->MyProcMsgMButtonDown({5, 5});
        b.ws->MouseOperatorFun("right", {5, 5});
        b.Key(platform::vk::kEscape);
        EXPECT_TRUE(r->clicks.empty());
        EXPECT_TRUE(b.target.Codes().empty());
        EXPECT_FALSE(b.ws->GetIsZoom() || b.ws->GetIsPan());
        std::thread([&] { b.ws->WorldRedraw(); }).join();
        b.ws->WorldRedraw();
        // Neither redraw, from the other thread or from this one, has even been posted while the
        // guard lives.
        EXPECT_EQ(b.host.PumpGui(), 0);
        EXPECT_TRUE(b.host.Invalidates().empty());
        // A paint is still answered during the import, by validating the window.
        b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::Paint));
        EXPECT_EQ(b.host.Validates(), 1);
    }
    EXPECT_EQ(b.host.Invalidates().size(), 1u);  // the one redraw, after the guard
}
