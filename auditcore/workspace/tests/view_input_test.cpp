/*
 * Checks how the workspace turns window events into view changes, tool calls and messages. Most
 * tests build a ViewBoard, send a first size event to create the context and overlays, then send
 * keys, wheel steps or mouse events and compare the view box, pixel width, cursor calls or message
 * codes. Modifier keys are not part of an event: the workspace asks the host which keys are down,
 * so a test sets them before the event. A recording operation takes the tool's place where a test
 * needs to see what was passed on, and the last test adds a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrText.h"
#include "auditcore/workspace/tests/counting_command.h"
#include "view_fixture.h"
#include "workspace_env.h"

namespace vk = platform::vk;

namespace {

// An operation that records the points it is given.
struct Recorder : ZrOperation {
    std::vector<AcGePoint2d> moves, clicks, doubles;
    bool highlight = true;
    // Reports itself as single selection, so the workspace sees its ordinary idle tool.
    OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
    void OnMouseMove(AcGePoint2d p) override { moves.push_back(p); }
    void OnLButtonDown(AcGePoint2d p) override { clicks.push_back(p); }
    void OnDoubleButtonDown(AcGePoint2d p) override { doubles.push_back(p); }
    // Decides whether a double click highlights on the board or is handed to OnDoubleButtonDown.
    bool getIsDoubleClickHighlight() override { return highlight; }
};

Recorder* InstallRecorder(ZrWorkspace* ws) {
    // The workspace owns its operation, so the old one is deleted before the pointer is replaced.
    // The returned pointer is valid only until the workspace changes tools.
    delete ws->operation;
    auto* r = new Recorder;
    ws->operation = r;
    return r;
}


}  // namespace

TEST(ViewInput, FirstSizeMakesTheContextAndOverlaysAndPaintShowsTheBoard) {
    ViewBoard b;
    b.Track(10, 50, 190, 50, b.Round(2));
    b.Keys({vk::kEscape, 'S', 'C'});  // nothing before the first Size
    EXPECT_EQ(b.ws->GetSnapType(), SNAP_OFF);
    EXPECT_TRUE(b.target.Codes().empty());
    EXPECT_EQ(b.ws->GetActiveContext(), nullptr);
    b.Size();
    ASSERT_NE(b.Ctx(), nullptr);
    EXPECT_NE(b.ws->GetSpirit(), nullptr);
    EXPECT_NE(b.ws->GetSpiritMouse(), nullptr);
    EXPECT_NE(b.ws->GetSpiritOrigin(), nullptr);
    EXPECT_NE(b.ws->GetSpiritPoint(), nullptr);
    EXPECT_EQ(b.ws->GetSpiritMouse()->GetSelectWidth(), 8);
    EXPECT_EQ(b.Ctx()->GetWindowWidth(), 200);
    // The size event asks for exactly one repaint, without erasing the background.
    EXPECT_EQ(b.host.Invalidates(), std::vector<bool>{false});
    ZrContext* first = b.Ctx();
    b.Event(b.host.Resize(300, 150));
    // A later size event resizes the existing context. Pointers to it stay valid.
    EXPECT_EQ(b.Ctx(), first);
    EXPECT_EQ(b.Ctx()->GetWindowWidth(), 300);
    b.ws->ZoomHome();
    EXPECT_TRUE(b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::EraseBackground)));
    EXPECT_FALSE(b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::Paint)));
    EXPECT_EQ(b.host.Validates(), 1);
    const platform::Point mid = b.ToWindow(100, 50);
    // Picture rows count from the bottom and window rows from the top, so the row is turned round.
    // The track passes through the middle of the view, while row 2 near the bottom edge stays
    // empty.
    EXPECT_NE(b.host.Picture().GetPixel(mid.x, b.host.Picture().Height() - 1 - mid.y), 0u);
    EXPECT_EQ(b.host.Picture().GetPixel(mid.x, 2), 0u);
}

TEST(ViewInput, EscapeClearsAndSendsItsThreeMessagesAlsoInSingleSelect) {
    ViewBoard b;
    ZrSeg* t = b.Track(0, 0, 10, 0, b.Round(1));
    b.Size();
    for (int round = 0; round < 2; ++round) {
        // The second round starts from another tool. Leaving it sends three more codes before the
        // three that Esc always sends here, and the messages of entering it are cleared below.
        if (round == 1) b.ws->SetRectSelectOperation();
        t->SetSelected(true);
        b.target.Clear();
        b.Key(vk::kEscape);
        const Codes expected = round == 0 ? Codes{1186, 1189, 1185} : Codes{1124, 1189, 1186, 1186, 1189, 1185};
        EXPECT_EQ(b.target.Codes(), expected) << round;
        EXPECT_FALSE(t->IsSelected());
        EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    }
}

// The measure label is made with the other overlays, drawn by every repaint
// and emptied by Esc.
TEST(ViewInput, MeasureLabelIsRepaintedAndEmptiedByEscape) {
    ZrFontParse font;
    ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
    ViewBoard b;
    EXPECT_EQ(b.ws->GetSpiritMeasure(), nullptr);
    b.Size();
    ZrSpiritMeasure* m = b.ws->GetSpiritMeasure();
    ASSERT_NE(m, nullptr);
    b.View(200, 100);
    ZrText* label = m->GetLabel();
    label->SetFontParse(&font);
    label->SetFont("standard");
    label->SetPosition(AcGePoint2d(100, 50));
    label->SetText("88");
    // Lit pixels in the 40 x 30 block above and right of the anchor, after
    // a repaint.
    const auto litNearLabel = [&] {
        // Paints first, so the count shows what a repaint draws and not what was left from before.
        b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::Paint));
        const platform::Bitmap& pic = b.host.Picture();
        // The two corners swap their vertical order in the window: y 45 becomes row 55 and y 75
        // becomes row 25. That is why the inner loop runs from hi.y to lo.y.
        const platform::Point lo = b.ToWindow(95, 45), hi = b.ToWindow(135, 75);
        int lit = 0;
        for (int x = lo.x; x <= hi.x; ++x)
            for (int y = hi.y; y <= lo.y; ++y) lit += pic.GetPixel(x, pic.Height() - 1 - y) != 0;
        return lit;
    };
    EXPECT_GT(litNearLabel(), 20);
    b.Key(vk::kEscape);
    EXPECT_TRUE(label->GetText().empty());
    EXPECT_EQ(litNearLabel(), 0);
    // A later Size keeps the overlays it made.
    b.Event(b.host.Resize(220, 110));
    EXPECT_EQ(b.ws->GetSpiritMeasure(), m);
}

// A board redraw rebuilds the index of a layer whose entities changed and
// leaves the others as they are.
TEST(ViewInput, WorldRedrawRebuildsOnlyAChangedLayer) {
    ViewBoard b;
    ZrLayerref* other = b.AddLayer(L"bottom");
    b.Track(0, 0, 10, 0, b.Round(1));
    ZrSymbol* round = b.Round(1, other);
    b.Pad(5, 5, round, other);
    b.Size();
    // The first size event has built each index once, so the counts below start from 1.
    ASSERT_EQ(b.layer->GetIndexBuildCount(), 1u);
    ASSERT_EQ(other->GetIndexBuildCount(), 1u);
    b.ws->WorldRedraw();
    EXPECT_EQ(b.layer->GetIndexBuildCount(), 1u);
    EXPECT_EQ(other->GetIndexBuildCount(), 1u);
    // Appending alone does not rebuild the index. The new pad can be found through it after the
    // redraw.
    b.Pad(7, 7, round, other);
    b.ws->WorldRedraw();
    EXPECT_EQ(b.layer->GetIndexBuildCount(), 1u);
    EXPECT_EQ(other->GetIndexBuildCount(), 2u);
    std::vector<ZrEntity*> found;
    other->PointSearchEntity(AcGePoint2d(7, 7), 0.1, found);
    EXPECT_EQ(found.size(), 1u) << "the rebuilt index holds the new pad";
}

TEST(ViewInput, TwoKeySequencesSetTheSnapType) {
    struct Case {
        std::vector<int> keys;
        SnapType expected;
    };
    const Case cases[] = {
        {{'S', 'C'}, SNAP_CENTER},   {{'S', 'X', 'C'}, SNAP_CENTER},  // X never reaches the sequence
        {{'S', 'T', 'C'}, SNAP_OFF}, {{'S', 'M'}, SNAP_MIDPOINT},    {{'C', 'S'}, SNAP_OFF},
    };
    // S and then C selects centre snapping. A key in between that the sequence knows, such as T,
    // breaks it, and the reverse order does nothing. The mouse overlay shows its selection box
    // exactly when a snap type is set.
    for (const Case& c : cases) {
        ViewBoard b;
        b.Size();
        b.Keys(c.keys);
        EXPECT_EQ(b.ws->GetSnapType(), c.expected);
        EXPECT_EQ(b.ws->GetSpiritMouse()->GetSelectEntity(), c.expected != SNAP_OFF);
    }
}

TEST(ViewInput, ShiftPageKeysChangeTheSnapBoxOnlyWhileSnapping) {
    struct Case {
        SnapType type;
        std::vector<int> keys;
        // The box starts at 8 and is held between 4 and 10. Five presses down pass 7, 6, 5 and 4,
        // and the fifth changes nothing.
        int expected;
    };
    const Case cases[] = {
        {SNAP_OFF, {vk::kPageUp}, 8},
        {SNAP_CENTER, {vk::kPageUp, vk::kPageUp, vk::kPageUp}, 10},  // 9, 10, stays 10
        {SNAP_CENTER, {vk::kPageDown, vk::kPageDown, vk::kPageDown, vk::kPageDown, vk::kPageDown}, 4},
    };
    for (const Case& c : cases) {
        ViewBoard b;
        b.Size();
        b.ws->SetSnapType(c.type);
        b.host.SetKeyDown(vk::kShift, true);
        // The page keys must not zoom while Shift is held, so the pixel width is kept for
        // comparison.
        const double pw = b.Ctx()->GetPixelWidth();
        b.Keys(c.keys);
        EXPECT_EQ(b.ws->GetSnapSize(), c.expected);
        EXPECT_EQ(b.ws->GetSpiritMouse()->GetSelectWidth(), c.expected);
        EXPECT_EQ(b.Ctx()->GetPixelWidth(), pw);  // no zoom with Shift
    }
}

TEST(ViewInput, UndoKeysNeedCtrl) {
    ViewBoard b;
    b.Size();
    int undos = 0, redos = 0;
    b.ws->GetUndoStack()->push(new CountingCommand(&undos, &redos));
    b.host.SetKeyDown('Y', true);
    b.host.SetKeyDown(vk::kControl, true);
    // Ctrl and Y is not a redo here. The redo is Ctrl, Shift and Z, as the press further down
    // shows.
    b.Key('Y');
    EXPECT_EQ(undos + redos, 0);
    b.Key('Z');
    EXPECT_EQ(undos, 1);
    b.Key('Z');  // nothing left to undo
    EXPECT_EQ(undos, 1);
    b.host.SetKeyDown(vk::kShift, true);
    b.Key('Z');
    EXPECT_EQ(redos, 1);
    b.host.SetKeyDown(vk::kControl, false);
    b.Key('Z');
    // Shift and Z without Ctrl does nothing, so the sum stays at the one undo and the one redo.
    EXPECT_EQ(undos + redos, 2);
}

TEST(ViewInput, ArrowKeysPanByATenthLessTenPixels) {
    struct Case {
        int key;
        bool shift;
        double dxPixels, dyPixels;  // view movement in pixels, right and up positive
    };
    // Window 95 x 60: a tenth is 9 and 6 pixels.
    const Case cases[] = {
        {vk::kLeft, false, 1, 0}, {vk::kRight, false, -1, 0}, {vk::kUp, false, 0, -4},
        {vk::kDown, false, 0, 4}, {vk::kLeft, true, -85, 0},  {vk::kUp, true, 0, 50},
    };
    // The step is a tenth of the window less ten pixels, which is negative in a window this small:
    // 9 - 10 = -1 makes Left move the view right by 1, and 6 - 10 = -4 makes Up move it down by 4.
    // With Shift the step is the whole window less ten, so 95 gives 85 and 60 gives 50.
    for (const Case& c : cases) {
        ViewBoard b(95, 60);
        b.Size();
        b.host.SetKeyDown(vk::kShift, c.shift);
        const BoundBox before = b.Ctx()->GetViewMatrix();
        // Differences are divided by the pixel width, so the expected values hold at whatever zoom
        // the first size event chose.
        const double pw = b.Ctx()->GetPixelWidth();
        b.Key(c.key);
        const BoundBox after = b.Ctx()->GetViewMatrix();
        EXPECT_NEAR((after.minx - before.minx) / pw, c.dxPixels, 1e-6) << c.key << c.shift;
        EXPECT_NEAR((after.miny - before.miny) / pw, c.dyPixels, 1e-6) << c.key << c.shift;
    }
}

TEST(ViewInput, RWithAHeldAffectsEveryLayerAndDThenRAddsLines) {
    ViewBoard b;
    ZrLayerref* other = b.AddLayer(L"bot");
    b.Size();
    // A is a held key here and R the event. Below, D and R are two events in a row, and A has to
    // be released first or R would again affect the layers.
    b.host.SetKeyDown('A', true);
    b.Key('R');
    EXPECT_TRUE(b.layer->IsAffectLayer() && other->IsAffectLayer());
    EXPECT_EQ(b.target.Codes(), Codes{1185});
    b.host.SetKeyDown('A', false);
    b.target.Clear();
    b.Keys({'D', 'R'});
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_ADD_SEG);
    EXPECT_EQ(b.target.Codes(), (Codes{1144, 1189}));
}

TEST(ViewInput, TCyclesTheRoutLoopKindsOfSelectedSurfaces) {
    ViewBoard b;
    RoutLoop loop;
    loop.attribute = Groove;
    ZrSurface* s = ZrSurface::Create();
    b.layer->AppendEntity(s);
    Attribute* table = Attribute::Create();
    // The key handler reaches the rout loop through this pointer in the surface's attribute table,
    // so its change shows directly in the local variable.
    table->SetValue("ptr_routLoop", _variant_t::FromPointer(&loop));
    s->SetObjectAttribute(table);
    s->SetSelected(true);
    b.Size();
    // One turn of the cycle, starting from Groove and ending there again. Each step also gives the
    // surface a colour of its own.
    const std::pair<BoardAttribute, std::uint32_t> steps[] = {
        {ConnectTab, 0x6B0000}, {BoardRegion, 0x007F00}, {Groove, 0x6B6B6B}};
    for (const auto& st : steps) {
        b.Key('T');
        EXPECT_EQ(loop.attribute, st.first);
        EXPECT_EQ(s->GetEntColor(), st.second);
        EXPECT_TRUE(s->HaveOwnColor());
    }
    // An outline is not part of the cycle, so the key must leave it alone.
    loop.attribute = OutLine;
    b.Key('T');
    EXPECT_EQ(loop.attribute, OutLine);
}

TEST(ViewInput, BracketsChangeTheColourRateOnlyInBoardNetSelect) {
    ViewBoard b;
    b.Size();
    b.Key(vk::kOpenBracket);
    b.step->SetNetBoardMode(true);
    EXPECT_EQ(b.step->GetColorRate(), 1.0);  // not in board-net select: untouched
    b.ws->SetBoardNetSelectOperation();
    b.Keys({vk::kCloseBracket, vk::kCloseBracket});
    // Each press takes off 0.2, so two lead from 1.0 to 0.6.
    EXPECT_NEAR(b.step->GetColorRate(), 0.6, 1e-12);
    // Three presses reach the lower end and the other two must not go below it. On the way back
    // five of the seven are enough, so the rate is held at exactly 0 and exactly 1.
    for (int i = 0; i < 5; ++i) b.Key(vk::kCloseBracket);
    EXPECT_EQ(b.step->GetColorRate(), 0.0);
    for (int i = 0; i < 7; ++i) b.Key(vk::kOpenBracket);
    EXPECT_EQ(b.step->GetColorRate(), 1.0);
}

TEST(ViewInput, BanMsgBlocksSizeKeysMovesWheelAndRightButtonOnly) {
    ViewBoard b;
    b.Size();
    Recorder* op = InstallRecorder(b.ws);
    b.ws->SetBanMsg(true);
    const double pw = b.Ctx()->GetPixelWidth();
    b.Event(b.host.Resize(300, 300));
    EXPECT_EQ(b.Ctx()->GetWindowWidth(), 200);
    b.Keys({'S', 'C'});
    EXPECT_EQ(b.ws->GetSnapType(), SNAP_OFF);
    b.Event(platform::ViewEvent::Move(5, 5));
    // With Ctrl held the wheel would zoom, so an unchanged pixel width shows that the event was
    // dropped.
    b.host.SetKeyDown(vk::kControl, true);
    b.Event(platform::ViewEvent::Wheel(120, 100, 50));
    EXPECT_EQ(b.Ctx()->GetPixelWidth(), pw);
    b.ws->MyProcMsgRButtonDown({3, 3});
    // A right press normally sets the panning cursor, so an empty list means that the press was
    // ignored.
    EXPECT_TRUE(b.host.Cursors().empty());
    EXPECT_TRUE(op->moves.empty());
    // The left and middle buttons still work while messages are banned: the click reaches the
    // operation and the middle press starts zooming.
    b.ws->MyMsgLButtonDown({10, 10});
    EXPECT_EQ(op->clicks.size(), 1u);
    b.ws->MyProcMsgMButtonDown({10, 10});
    EXPECT_TRUE(b.ws->GetIsZoom());
}

TEST(ViewInput, WheelZoomsWithCtrlOrMouseModeAndPansOtherwise) {
    struct Case {
        bool ctrl, mouseMode, shift;
        int delta;
        double scale;   // pixel width after / before
        double dx, dy;  // view movement in pixels when panning
    };
    const Case cases[] = {
        {true, false, false, 120, 0.9, 0, 0}, {true, false, false, -120, 1.1, 0, 0}, {false, true, false, 0, 1.1, 0, 0},
        {false, false, false, 120, 1, 0, -0}, {false, false, false, -120, 1, 0, 0},  {false, false, true, 120, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ViewBoard b;
        b.Size();
        b.View(200, 100);
        b.host.SetKeyDown(vk::kControl, c.ctrl);
        b.host.SetKeyDown(vk::kShift, c.shift);
        // The second argument makes the wheel zoom without Ctrl. In that mode a delta of 0 counts
        // as not positive and zooms out by 1.1.
        b.ws->SetMidMouse(false, c.mouseMode);
        const double pw = b.Ctx()->GetPixelWidth();
        const BoundBox before = b.Ctx()->GetViewMatrix();
        b.Event(platform::ViewEvent::Wheel(c.delta, 100, 50));
        EXPECT_NEAR(b.Ctx()->GetPixelWidth() / pw, c.scale, 1e-9) << c.delta << c.ctrl << c.mouseMode;
        // A scale of 1 marks the panning cases. Without Shift the step comes from the window
        // height, with Shift from its width.
        if (c.scale == 1) {
            const BoundBox after = b.Ctx()->GetViewMatrix();
            // Height 100: a tenth less ten is 0 pixels; width 200: 10 pixels.
            const double moved = std::hypot(after.minx - before.minx, after.miny - before.miny) / pw;
            EXPECT_NEAR(moved, c.shift ? 10 : 0, 1e-6);
        }
    }
}

TEST(ViewInput, ButtonsPanAndDragZoomWithTheCursorPutBack) {
    ViewBoard b;
    b.Size();
    b.View(200, 100);
    // Left click sends 1184 also without an operation.
    delete b.ws->operation;
    b.ws->operation = nullptr;
    b.ws->MyMsgLButtonDown({1, 1});
    EXPECT_EQ(b.target.Codes(), Codes{1184});

    // Right held: pan by (lastX - x, y - lastY).
    b.ws->MyProcMsgRButtonDown({50, 50});
    const BoundBox before = b.Ctx()->GetViewMatrix();
    b.ws->MouseOperatorFun("right", {40, 57});
    EXPECT_TRUE(b.ws->GetIsPan());
    const BoundBox after = b.Ctx()->GetViewMatrix();
    // One pixel is one unit here. Moving left by 10 shifts the view right by 50 - 40 = 10, and
    // moving down by 7 shifts it up by 57 - 50 = 7, so the board follows the mouse.
    EXPECT_NEAR(after.minx - before.minx, 10, 1e-9);
    EXPECT_NEAR(after.miny - before.miny, 7, 1e-9);
    b.ws->MyProcMsgRButtonUp({40, 57});
    EXPECT_FALSE(b.ws->GetIsPan());
    EXPECT_EQ(b.host.Cursors(),
              (std::vector<platform::CursorShape>{platform::CursorShape::SizeAll, platform::CursorShape::SizeAll,
                                                  platform::CursorShape::Arrow}));

    // Middle drag zoom about the anchor.
    b.host.PlaceCursor({300, 200});
    b.ws->MyProcMsgMButtonDown({100, 50});
    EXPECT_TRUE(b.ws->GetIsZoom());
    EXPECT_TRUE(b.ws->GetSpiritPoint()->IsShow());
    const double pw = b.Ctx()->GetPixelWidth();
    b.ws->MyProcMsgMouseMove({100, 50});  // level with the anchor: only put back
    EXPECT_EQ(b.Ctx()->GetPixelWidth(), pw);
    b.ws->MyProcMsgMouseMove({100, 60});  // below: zoom out
    EXPECT_NEAR(b.Ctx()->GetPixelWidth(), pw * 1.1, 1e-12);
    b.host.PlaceCursor({310, 190});
    // Rows are compared with the anchor at 50 and not with the previous move. 40 lies above it, so
    // this zooms in by 0.9 on top of the earlier 1.1.
    b.ws->MyProcMsgMouseMove({100, 40});  // above: zoom in
    EXPECT_NEAR(b.Ctx()->GetPixelWidth(), pw * 1.1 * 0.9, 1e-12);
    b.ws->MyProcMsgMButtonUp({100, 40});
    EXPECT_FALSE(b.ws->GetIsZoom());
    EXPECT_FALSE(b.ws->GetSpiritPoint()->IsShow());
    // The cursor is hidden for the length of the drag and shown again at the release.
    EXPECT_EQ(b.host.CursorShows(), (std::vector<bool>{false, true}));
    const platform::Point back{300, 200};
    // Three moves and the release put the cursor back, four times in all.
    EXPECT_EQ(b.host.CursorPutBacks(), (std::vector<platform::Point>{back, back, back, back}));
}

TEST(ViewInput, MouseShortcutsPickTheFirstOperatorNamed) {
    ViewBoard b;
    b.Size();
    b.ws->MouseOperatorFun("Right", {1, 1});  // exact names only
    EXPECT_FALSE(b.ws->GetIsPan() || b.ws->GetIsZoom());
    b.ws->setMouseShortcut("mid", MOUSE_PAN);
    // The middle button zooms unless its shortcut is changed. Now it must pan and no longer zoom.
    b.ws->MouseOperatorFun("mid", {1, 1});
    EXPECT_TRUE(b.ws->GetIsPan());
    EXPECT_FALSE(b.ws->GetIsZoom());
    b.ws->MouseOperatorFun("right", {1, 1});
    // Panning is already on from the call before, so only the absence of zooming says something
    // here.
    EXPECT_FALSE(b.ws->GetIsZoom());
}

TEST(ViewInput, DoubleClickDescriptions) {
    struct Case {
        ZRUnitType unit;
        // Selects the feature under the click. The text gives a track the full width, so radius
        // 0.25 prints as 0.5 mm, or 0.5 / 0.0254 = 19.685 mil. A round pad prints its diameter and
        // a rectangle both sides.
        int kind;  // 0 track, 1 round pad, 2 rect pad
        std::wstring text;
    };
    const Case cases[] = {
        {ZR_UNIT_MM, 0, L"#1, seg(drill=3), r0.5mm"},
        {ZR_UNIT_INCH, 0, L"#1, seg(drill=3), r19.685mil"},
        {ZR_UNIT_MM, 1, L"#1, pad ,drl type:unknown, cp(50, 25), d1mm, size:(1X1mm)"},
        {ZR_UNIT_MM, 2, L"#1, pad ,drl type:unknown, cp(50, 25), rect(2x1)mm, size:(2X1mm)"},
    };
    for (const Case& c : cases) {
        ViewBoard b;
        ZrEntity* e = nullptr;
        if (c.kind == 0) e = b.Track(40, 25, 60, 25, b.Round(0.25));
        if (c.kind == 1) e = b.Pad(50, 25, b.Round(0.5));
        if (c.kind == 2) {
            auto* r = ZrSymbolRect::Create();
            r->SetWidth(2);
            r->SetHeight(1);
            r->SetName(L"rect");
            r->SetSymbolIndex(b.nextSymbol++);
            b.layer->AppendSymbol(r);
            e = b.Pad(50, 25, r);
        }
        e->SetDrillAttribute(3);
        // Shares the aperture of the clicked feature and must be selected with it, far away as it
        // is. The next track has its own aperture and must stay unselected.
        ZrSeg* same = b.Track(0, 0, 1, 1, e->GetSymbol());
        ZrSeg* other = b.Track(0, 5, 1, 5, b.Round(0.1));
        b.Size();
        b.View(100, 50);
        b.ws->SetCurUnitMode(c.unit);
        // A view of 100 x 50 units puts the feature at the centre of the window.
        b.ws->MyMsgLButtonDbClick(b.ToWindow(50, 25));
        const auto m = b.target.Messages();
        ASSERT_EQ(b.target.Codes(), (Codes{1144, 1184}));
        EXPECT_EQ(*m[0].text, c.text);
        EXPECT_TRUE(e->IsSelected() && same->IsSelected());
        EXPECT_FALSE(other->IsSelected());
    }
}

TEST(ViewInput, DoubleClickOnEmptyBoardOrPassedToTheOperation) {
    ViewBoard b;
    ZrSeg* t = b.Track(40, 25, 60, 25, b.Round(0.25));
    b.Size();
    b.View(100, 50);
    // The track lies 20 units below this point. A miss sends no code at all, not even the 1184
    // that follows a hit.
    b.ws->MyMsgLButtonDbClick(b.ToWindow(50, 45));
    EXPECT_TRUE(b.target.Codes().empty());
    Recorder* op = InstallRecorder(b.ws);
    // The operation now refuses the highlight, so the same click that would select the track goes
    // to the operation instead.
    op->highlight = false;
    b.ws->MyMsgLButtonDbClick(b.ToWindow(50, 25));
    EXPECT_EQ(op->doubles.size(), 1u);
    EXPECT_FALSE(t->IsSelected());
}

// A job dropped on another thread (as a board view's load does) while the
// view's thread is inside an input handler waits for the handler to return:
// otherwise both retire and destroy the same operation.
TEST(ViewInput, AnImportOnAnotherThreadWaitsForTheRunningInputHandler) {
    ViewBoard b;
    b.Track(40, 25, 60, 25, b.Round(0.25));
    b.Size();
    // What the handler saw; kept outside the operation, which the drop
    // destroys.
    struct Seen {
        std::thread worker;
        std::atomic<bool> started{false}, dropped{false};
        bool jobKept = true;
        int destroyed = 0;
    } seen;
    struct Holder : ZrOperation {
        ViewBoard* board = nullptr;
        Seen* seen = nullptr;
        ~Holder() override { ++seen->destroyed; }
        OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
        void OnMouseMove(AcGePoint2d) override {
            // The thread is started by the first move only. Assigning to a std::thread that is
            // still joinable would end the program.
            if (seen->worker.joinable()) return;
            const std::uint64_t job = board->ws->GetJobSerial();
            // The thread gets copies of the two pointers and not this, because the drop it runs
            // destroys the Holder.
            Seen* s = seen;
            ZrWorkspace* ws = board->ws;
            s->worker = std::thread([s, ws] {
                s->started = true;
                ws->CloseOldJob();
                s->dropped = true;
            });
            while (!s->started) std::this_thread::yield();
            // Long enough for a drop that did not wait to happen in the
            // handler; a drop that waits leaves the job however long this is.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < end)
                if (s->dropped || ws->GetJobSerial() != job) s->jobKept = false;
        }
    };
    delete b.ws->operation;
    auto* holder = new Holder;
    holder->board = &b;
    holder->seen = &seen;
    b.ws->operation = holder;
    const std::uint64_t before = b.ws->GetJobSerial();

    b.ws->MyProcMsgMouseMove(b.ToWindow(50, 25));
    // Without a started thread the join below would throw, so the test stops here in that case.
    ASSERT_TRUE(seen.worker.joinable());
    seen.worker.join();
    EXPECT_TRUE(seen.jobKept);
    // The drop ran once the handler had returned, and replaced the operation.
    EXPECT_NE(b.ws->GetJobSerial(), before);
    // Exactly one destruction: the input thread and the dropping thread did not both delete the
    // operation.
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    EXPECT_FALSE(b.ws->IsImporting());
    // Runs what the drop has queued for the view's thread. The paint after it must still be
    // handled normally, with the job gone.
    b.host.PumpGui();
    EXPECT_FALSE(b.Event(platform::ViewEvent::Of(platform::ViewEvent::Type::Paint)));
}
