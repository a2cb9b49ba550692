// Selection, entity descriptions and the selection message protocol, clicked
// through the board window of a workspace on an OSMesa host.
#include <clocale>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/tests/view_fixture.h"
#include "boardkit/model/Attribute.h"
#include "platform/ViewHost.h"

namespace {

// A 200 x 100 window over the board box 0..20 x 0..10: 0.1 mm per pixel, so
// the pick radius is 0.4 mm.
struct SelectBoard : ViewBoard {
    SelectBoard() {
        Size();
        View(20, 10);
    }
    void Click(double x, double y) { ws->MyMsgLButtonDown(ToWindow(x, y)); }
    void Move(double x, double y) { ws->MyProcMsgMouseMove(ToWindow(x, y)); }
    // The codes the operations send; the workspace's own 1184 is left out.
    Codes OpCodes() {
        Codes out;
        for (std::uint32_t c : target.Codes())
            if (c != zrmsg::kSelectionChanged) out.push_back(c);
        return out;
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> out;
        for (const auto& m : target.Messages())
            if (m.code == zrmsg::kStatusText) out.push_back(m.text ? *m.text : L"<none>");
        return out;
    }
};

std::vector<ZrEntity*> Selected(ZrLayerref* l) {
    std::vector<ZrEntity*> out;
    l->GetSelectedEntity(out);
    return out;
}

TEST(EntityDescribe, TextsByKindAndUnit) {
    ViewBoard b;
    auto* op = ZrSingleSelectOperation::Create();
    op->SetWorkspace(b.ws);
    for (int i = 0; i < 6; ++i) b.Pad(50, 50, b.Round(0.1));  // serial numbers 1..6
    ZrSeg* seg = b.Track(1, 2, 3, 2, b.Round(0.1));            // #7
    ZrFlash* pad = b.Pad(10, 5, b.Round(0.5));
    pad->SetDrillAttribute(0);
    // "%g" must not follow a locale with a decimal comma.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        ZRUnitType unit;
        ZrEntity* e;
        std::wstring text;
    };
    const std::wstring padId = L"#" + std::to_wstring(pad->GetObjectId());
    const Case cases[] = {
        {ZR_UNIT_MM, seg, L"#7, seg, sp(1, 2), ep(3, 2), r0.2mm"},
        {ZR_UNIT_INCH, seg, L"#7, seg, sp(0.0393701, 0.0787402), ep(0.11811, 0.0787402), r7.87402mil"},
        {ZR_UNIT_MM, pad, padId + L", pad ,drl type:pth, cp(10, 5), d1mm, size:(1X1mm)"},
        {ZR_UNIT_INCH, pad,
         padId + L", pad ,drl type:pth, cp(0.393701, 0.19685), d39.3701mil, size:(39.3701X39.3701mil)"},
    };
    for (const Case& c : cases) {
        b.ws->SetCurUnitMode(c.unit);
        EXPECT_EQ(op->GetEntityDescribe(c.e), c.text);
    }
    // The attribute part: the drill attribute alone, then after the table.
    b.ws->SetCurUnitMode(ZR_UNIT_MM);
    seg->SetDrillAttribute(2);
    EXPECT_EQ(op->GetEntityDescribe(seg), L"#7, seg(drill=2), sp(1, 2), ep(3, 2), r0.2mm");
    Attribute* attr = Attribute::Create();
    attr->SetValue("net", ZrVariant::FromInt(5));
    seg->SetObjectAttribute(attr);
    EXPECT_EQ(op->GetEntityDescribe(seg), L"#7, seg(net=5,drill=2), sp(1, 2), ep(3, 2), r0.2mm");
    seg->SetObjectAttribute(nullptr);
    attr->Release();
    if (old) std::setlocale(LC_NUMERIC, "C");
    op->Release();
    delete op;
}

TEST(SingleSelect, CyclesStackedPadsAndDescribesThePick) {
    SelectBoard b;
    ZrSymbolCircle* s = b.Round(0.5);
    ZrFlash* p[3] = {b.Pad(5, 5, s), b.Pad(5, 5, s), b.Pad(5, 5, s)};
    b.ws->SetCurUnitMode(ZR_UNIT_MM);
    b.ws->SetSingleSelectOperation();
    b.layer->Update();
    const ZrFlash* expected[] = {p[0], p[1], p[2], p[0]};
    for (const ZrFlash* e : expected) {
        b.target.Clear();
        b.Click(5, 5);
        ASSERT_EQ(Selected(b.layer), std::vector<ZrEntity*>{const_cast<ZrFlash*>(e)});
        const auto texts = b.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], L"<none>");
        EXPECT_EQ(texts[1].substr(0, 3), L"#" + std::to_wstring(e->GetObjectId()) + L",");
    }
    // Shift adds every hit and describes nothing.
    b.host.SetKeyDown(platform::vk::kShift, true);
    b.target.Clear();
    b.Click(5, 5);
    EXPECT_EQ(Selected(b.layer).size(), 3u);
    EXPECT_EQ(b.Texts(), std::vector<std::wstring>{L"<none>"});
    // With Shift an empty click keeps the selection; without it clears.
    b.Click(15, 8);
    EXPECT_EQ(Selected(b.layer).size(), 3u);
    b.host.SetKeyDown(platform::vk::kShift, false);
    b.host.SetKeyDown(platform::vk::kControl, true);
    b.Click(5, 5);  // toggles all three off
    EXPECT_TRUE(Selected(b.layer).empty());
    b.host.SetKeyDown(platform::vk::kControl, false);
    b.Click(5, 5);
    b.Click(15, 8);
    EXPECT_TRUE(Selected(b.layer).empty());
}

TEST(RectSelect, TouchUpwardsInsideDownwards) {
    SelectBoard b;
    ZrSymbolRect* sq = ZrSymbolRect::Create();
    sq->SetWidth(2);
    sq->SetHeight(2);
    sq->SetSymbolIndex(b.nextSymbol++);
    b.layer->AppendSymbol(sq);
    ZrFlash* inside = b.Pad(5, 5, sq);    // 4..6
    ZrFlash* edge = b.Pad(7, 5, sq);      // 6..8: its box equals the rectangle's x range end
    ZrFlash* touching = b.Pad(9, 5, sq);  // 8..10 touches x = 8
    b.layer->Update();
    b.ws->SetRectSelectOperation();
    struct Case {
        double x0, y0, x1, y1;
        std::vector<ZrEntity*> want;
    };
    const Case cases[] = {
        {4, 4, 8, 6, {inside, edge, touching}},  // upwards: touching counts
        {4, 6, 8, 4, {inside, edge}},            // downwards: wholly inside, equal edges count
    };
    for (const Case& c : cases) {
        b.target.Clear();
        b.Click(c.x0, c.y0);
        b.Move(c.x1, c.y1);
        b.Click(c.x1, c.y1);
        EXPECT_EQ(Selected(b.layer), c.want);
        EXPECT_EQ(b.OpCodes(), (Codes{zrmsg::kSecondCorner, zrmsg::kClearStatus}));
    }
    b.target.Clear();
    b.Click(1, 1);
    b.ws->getOperation()->OnRButtonDown(AcGePoint2d(2, 2));
    EXPECT_EQ(b.OpCodes(), (Codes{zrmsg::kSecondCorner, zrmsg::kClearStatus}));
}

TEST(NetSelect, SelectsTheNetOfTheFirstWorkLayer) {
    SelectBoard b;
    ZrSymbolCircle* s = b.Round(0.2);
    b.Track(1, 1, 5, 1, s);
    b.Track(5, 1, 5, 5, s);
    b.Track(10, 1, 14, 1, s);  // another net
    b.ws->SetNetSelectOperation();
    b.Click(3, 1);
    std::vector<ZrGeoShape*> sel;
    b.layer->GetSelectedGeoshape(sel);
    ASSERT_EQ(sel.size(), 2u);
    for (ZrGeoShape* g : sel) EXPECT_LT(g->GetBoundBox().maxx, 6.0);
    b.Click(15, 8);  // empty board clears
    sel.clear();
    b.layer->GetSelectedGeoshape(sel);
    EXPECT_TRUE(sel.empty());
}

TEST(BoardNetSelect, SelectsTheHitNetOnly) {
    SelectBoard b;
    b.layer->GetLayer()->SetLayerType(LAYER_SIGNAL);
    ZrSymbolCircle* s = b.Round(0.2);
    b.Track(1, 1, 5, 1, s);
    b.Track(10, 1, 14, 1, s);
    b.ws->SetBoardNetSelectOperation();
    b.Click(3, 1);
    std::vector<ZrGeoShape*> sel;
    b.layer->GetSelectedGeoshape(sel);
    ASSERT_EQ(sel.size(), 1u);  // whatever its board net id, the other track stays unselected
    EXPECT_LT(sel[0]->GetBoundBox().maxx, 6.0);
    b.Click(17, 8);
    sel.clear();
    b.layer->GetSelectedGeoshape(sel);
    EXPECT_TRUE(sel.empty());
}

TEST(ChainSelect, FollowsJoinedStrokesAndStopsAtAPad) {
    SelectBoard b;
    ZrSymbolCircle* s = b.Round(0.1);
    b.Track(1, 1, 4, 1, s);
    b.Track(4, 1, 4, 4, s);
    b.Track(4, 4, 8, 4, s);
    b.Track(12, 1, 16, 1, s);  // apart
    b.ws->SetPolylineSelectOperation();
    b.Click(2, 1);
    std::vector<ZrGeoShape*> sel;
    b.layer->GetSelectedGeoshape(sel);
    EXPECT_EQ(sel.size(), 3u);
    // A pad hit on the first work layer ends the walk before the second.
    ZrLayerref* second = b.AddLayer(L"bot");
    second->SetWork(true);
    b.Track(17, 8, 19, 8, b.Round(0.1, second), second);
    b.Pad(18, 8, b.Round(0.5));
    b.Click(18, 8);
    sel.clear();
    second->GetSelectedGeoshape(sel);
    EXPECT_TRUE(sel.empty());
}

TEST(SelectionProtocol, NoJobChangesNothingButDisarmsTheRectangle) {
    SelectBoard b;
    ZrFlash* p = b.Pad(5, 5, b.Round(0.5));
    b.layer->Update();
    b.ws->SetRectSelectOperation();
    auto* op = static_cast<ZrRectSelectOperation*>(b.ws->getOperation());
    b.Click(1, 1);
    b.step->SetWork(false);
    b.Click(9, 9);
    EXPECT_FALSE(op->firstPlaced);
    EXPECT_FALSE(p->IsSelected());
}

TEST(InverseSelect, FlipsEverySelectableLayer) {
    SelectBoard b;
    ZrFlash* a = b.Pad(5, 5, b.Round(0.5));
    ZrFlash* c = b.Pad(8, 5, b.Round(0.5));
    a->SetSelected(true);
    b.ws->SetInverseSelectOperation();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
}

std::vector<ZrGeoShape*> SelectedShapes(ZrLayerref* l) {
    std::vector<ZrGeoShape*> out;
    l->GetSelectedGeoshape(out);
    return out;
}

// One run through the board window, every message recorded: Esc, a
// rectangle selection, a point-to-point measure and a click on a known
// segment, with the tool changes between them.
TEST(SelectionProtocol, RecordedRunOfEscRectangleMeasureAndClick) {
    SelectBoard b;
    ZrSeg* seg = b.Track(1, 2, 3, 2, b.Round(0.1));
    ZrFlash* pad = b.Pad(15, 5, b.Round(0.5));
    b.layer->Update();
    b.ws->SetCurUnitMode(ZR_UNIT_MM);
    b.ws->SetDirFont({}, "standard");
    pad->SetSelected(true);
    b.target.Clear();

    b.Key(platform::vk::kEscape);  // single select is already current
    EXPECT_FALSE(pad->IsSelected());
    b.ws->SetRectSelectOperation();
    b.Click(0.5, 0.5);
    b.Move(4, 3);
    b.Click(4, 3);
    EXPECT_EQ(Selected(b.layer), std::vector<ZrEntity*>{seg});
    b.ws->SetMeasureOperation(nullptr);
    b.Click(6, 5);
    b.Move(7, 7);
    b.Move(9, 9);
    b.Click(9, 9);
    b.ws->SetSingleSelectOperation();
    b.Click(2, 2);

    using namespace zrmsg;
    const Codes want = {
        kOperationReplaced, kOperationAttached, kLayersChanged,  // Esc
        kOperationAttached, kOperationReplaced,                  // rectangle tool
        kSecondCorner, kSelectionChanged,                        // first corner
        kClearStatus, kSelectionChanged,                         // second corner
        kClearStatus, kOperationAttached,                        // the rectangle goes, the measure comes
        kSelectionChanged,                                       // first point
        kMeasureLive, kMeasureLive,                              // two moves
        kMeasureDone, kSelectionChanged,                         // second point
        kClearStatus, kOperationAttached, kOperationReplaced,    // the measure goes, single select comes
        kStatusText, kStatusText, kSelectionChanged,             // the click on the segment
    };
    EXPECT_EQ(b.target.Codes(), want);
    platform::Message done;
    std::vector<std::wstring> texts;
    for (const auto& m : b.target.Messages()) {
        if (m.code == kMeasureDone) done = m;
        if (m.code == kStatusText) texts.push_back(m.text ? *m.text : L"<none>");
    }
    ASSERT_TRUE(done.points);
    EXPECT_NEAR((*done.points)[0].x, 6, 1e-9);
    EXPECT_NEAR((*done.points)[0].y, 5, 1e-9);
    EXPECT_NEAR((*done.points)[1].x, 9, 1e-9);
    EXPECT_NEAR((*done.points)[1].y, 9, 1e-9);
    const std::vector<std::wstring> wantTexts = {
        L"<none>", L"#" + std::to_wstring(seg->GetObjectId()) + L", seg, sp(1, 2), ep(3, 2), r0.2mm"};
    EXPECT_EQ(texts, wantTexts);
}

TEST(ZoomArea, SpannedBoxBecomesTheViewAndTheToolStays) {
    SelectBoard b;
    b.ws->SetZoomAreaOperation();
    auto* op = static_cast<ZrZoomAreaOperation*>(b.ws->getOperation());
    b.target.Clear();
    b.Click(2, 4);
    // A right click changes nothing: the first corner stays placed.
    op->OnRButtonDown(AcGePoint2d(3, 3));
    EXPECT_TRUE(op->firstPlaced);
    b.Move(8, 2);
    b.Click(8, 2);
    EXPECT_FALSE(op->firstPlaced);
    EXPECT_EQ(b.OpCodes(), (Codes{zrmsg::kSecondCorner, zrmsg::kClearStatus}));
    // 6 x 2 in a 2:1 window: the width fills it, the height grows to 3
    // about the same centre.
    const BoundBox v = b.Ctx()->GetViewMatrix();
    EXPECT_NEAR(v.minx, 2, 0.05);
    EXPECT_NEAR(v.maxx, 8, 0.05);
    EXPECT_NEAR((v.miny + v.maxy) / 2, 3, 0.05);
    EXPECT_NEAR(v.maxy - v.miny, 3, 0.05);
    EXPECT_EQ(b.ws->getOperation(), op);
    EXPECT_EQ(op->GetOperationType(), OPERATION_ZOOM_AREA);
}

TEST(NetSelect, ShiftAddsAndCtrlTogglesWholeNets) {
    SelectBoard b;
    ZrSymbolCircle* s = b.Round(0.2);
    b.Track(1, 1, 5, 1, s);
    b.Track(5, 1, 5, 5, s);    // net A: x < 6
    b.Track(10, 1, 14, 1, s);  // net B: x > 9
    b.ws->SetNetSelectOperation();
    struct Step {
        int key;  // held modifier, 0 for none
        double x, y;
        std::size_t netA, netB;  // selected shapes of each net afterwards
    };
    const Step steps[] = {
        {platform::vk::kControl, 3, 1, 2, 0},   // toggles A on
        {platform::vk::kControl, 12, 1, 2, 1},  // toggles B on, A stays
        {platform::vk::kControl, 5, 3, 0, 1},   // toggles A off
        {platform::vk::kControl, 17, 8, 0, 1},  // no hit keeps everything
        {platform::vk::kShift, 3, 1, 2, 1},     // adds A
        {platform::vk::kShift, 3, 1, 2, 1},     // adding again changes nothing
        {0, 12, 1, 0, 1},                       // a plain click selects B only
        {0, 17, 8, 0, 0},                       // a plain miss clears
    };
    for (const Step& st : steps) {
        if (st.key) b.host.SetKeyDown(st.key, true);
        b.Click(st.x, st.y);
        if (st.key) b.host.SetKeyDown(st.key, false);
        std::size_t a = 0, n = 0;
        for (ZrGeoShape* g : SelectedShapes(b.layer)) (g->GetBoundBox().maxx < 6.0 ? a : n)++;
        EXPECT_EQ(a, st.netA) << st.x << "," << st.y;
        EXPECT_EQ(n, st.netB) << st.x << "," << st.y;
    }
}

// Board nets run through the holes onto layers that are not selectable; a
// shape in no board net (id 0) selects only itself, and the click replaces
// whatever was selected before.
TEST(BoardNetSelect, NetsAcrossLayersAndShapesOutsideEveryNet) {
    SelectBoard b;
    b.layer->GetLayer()->SetLayerType(LAYER_SIGNAL);
    ZrLayerref* silk = b.AddLayer(L"gto");
    silk->GetLayer()->SetLayerType(LAYER_SILK_SCREEN);
    silk->SetAffect(true);
    ZrLayerref* bot = b.AddLayer(L"bot");
    bot->GetLayer()->SetLayerType(LAYER_SIGNAL);
    ZrLayerref* drl = b.AddLayer(L"drl");
    drl->GetLayer()->SetLayerType(LAYER_DRILL);
    b.Track(1, 1, 5, 1, b.Round(0.1));                             // top, joined through the hole
    b.Pad(5, 1, b.Round(0.15, drl), drl);                          // the hole
    b.Track(5, 1, 5, 6, b.Round(0.1, bot), bot);                   // bottom, same board net
    b.Track(10, 5, 14, 5, b.Round(0.1, bot), bot);                 // bottom, another net
    ZrSymbolCircle* pen = b.Round(0.05, silk);
    b.Track(1, 8, 4, 8, pen, silk);   // silk strokes: no board net
    b.Track(10, 8, 14, 8, pen, silk);
    for (ZrLayerref* l : b.step->GetAllLayerref()) l->Update();
    // Board-net extraction builds the shapes of signal and drill layers
    // only; the silk strokes get theirs from their own layer nets.
    silk->NetExtract(2.54e-4);
    b.ws->SetBoardNetSelectOperation();

    b.Click(3, 1);
    ASSERT_EQ(SelectedShapes(b.layer).size(), 1u);
    const std::vector<ZrGeoShape*> onBot = SelectedShapes(bot);
    ASSERT_EQ(onBot.size(), 1u);
    EXPECT_LT(onBot[0]->GetBoundBox().maxx, 6.0);
    EXPECT_EQ(SelectedShapes(drl).size(), 1u);
    EXPECT_TRUE(SelectedShapes(silk).empty());
    const int net = onBot[0]->GetBoardNetId();
    EXPECT_GT(net, 0);

    b.Click(2, 8);  // a silk stroke, board net id 0
    const std::vector<ZrGeoShape*> onSilk = SelectedShapes(silk);
    ASSERT_EQ(onSilk.size(), 1u);
    EXPECT_EQ(onSilk[0]->GetBoardNetId(), 0);
    EXPECT_LT(onSilk[0]->GetBoundBox().maxx, 5.0);
    EXPECT_TRUE(SelectedShapes(b.layer).empty());
    EXPECT_TRUE(SelectedShapes(bot).empty());
    EXPECT_TRUE(SelectedShapes(drl).empty());

    b.Click(17, 2);  // empty board clears every layer of the step
    for (ZrLayerref* l : b.step->GetAllLayerref()) EXPECT_TRUE(SelectedShapes(l).empty());
}

}  // namespace
