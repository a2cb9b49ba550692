/*
 * Drives the line, pad, arc and polygon tools and the aperture picking through the calls the
 * window would make: clicks, pointer moves, the space key and the middle and right buttons. A
 * typical test sets a tool on the EditBoard's workspace, fetches it with Current, feeds it board
 * points and then looks at the features, preview shapes, messages and undo count. The fixture has
 * a working layer and an affected layer, and a commit is expected to draw on both and to be undone
 * in one step. Setting another tool replaces the current one, so its pointer has to be fetched
 * again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/model/ZrSymbolDiy.h"
#include "edit_fixture.h"
#include "workspace_env.h"

namespace {

// Counts mouse click notifications of the global workspace while it is in scope. It has to be
// declared after the board, so that it detaches before the board is torn down.
struct DrawCounter : ZrObserver {
    int draws = 0;
    DrawCounter() { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->attach(this); }
    ~DrawCounter() override { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->detach(this); }
    void updateUndoState() override {}
    void onUpdatemMouseClcked() override { ++draws; }
};

// Collects the texts of messages with code 1144 in the order sent, so comparing the list also
// checks the sequence. A message without text counts as an empty string.
std::vector<std::wstring> StatusTexts(EditBoard& b) {
    std::vector<std::wstring> out;
    for (const platform::Message& m : b.target.Messages())
        if (m.code == 1144) out.push_back(m.text ? *m.text : L"");
    return out;
}

// Gives null when the active tool is of another type, which lets a test assert that the right tool
// was set.
template <class Op>
Op* Current(EditBoard& b) {
    return dynamic_cast<Op*>(b.ws->getOperation());
}

// The tolerance is absolute and tiny, so it forgives rounding only, not a wrong constraint or
// snap.
bool Same(AcGePoint2d a, AcGePoint2d b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// ---- Lines ----

TEST(AddSegOperation, PromptsPickAndCommitAcrossWorkAndAffectedLayers) {
    EditBoard b;
    ZrLayerref* third = b.AddLayer(L"inner");
    // With a third layer marked as affected, the commit has to reach every affected layer and not
    // just the fixture's own.
    third->SetAffect(true);
    ZrSymbol* r = b.Round(0.25);
    b.Pad(50, 50, r);
    b.Update();
    DrawCounter counter;
    // Earlier messages are dropped so that the status texts compared below come from this tool
    // alone.
    b.target.Clear();
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    ASSERT_NE(op, nullptr);
    // Puts the tool into picking, so the next clicks look for an aperture instead of placing
    // points.
    op->AgainSnatchSymbol();
    op->OnLButtonDown(AcGePoint2d(150, 10));  // nothing there
    op->OnLButtonDown(AcGePoint2d(50, 50));
    EXPECT_EQ(op->GetSymBol(), r);
    // The missed and the successful pick have each notified once.
    EXPECT_EQ(counter.draws, 2);
    op->OnLButtonDown(AcGePoint2d(0, 0));
    op->OnLButtonDown(AcGePoint2d(10, 0));
    op->OnSpaceDown();  // no move since the click: nothing
    EXPECT_EQ(b.Undo()->count(), 0);
    // The pointer now stands away from the last click, so the preview holds the placed line and a
    // second one from (10, 0) to (10, 10), which the space key also commits.
    op->OnMouseMove(AcGePoint2d(10, 10));
    EXPECT_EQ(OverlayShapes(b).size(), 2u);
    op->OnSpaceDown();
    // In order: how to leave, the request for an aperture, the failed pick, the drawing help, the
    // request for a second point and, after the commit, the one for a first point again.
    EXPECT_EQ(StatusTexts(b), (std::vector<std::wstring>{L"按ESC结束", L"请拾取光圈", L"没有拾取到光圈，请重新拾取",
                                                         L"按ESC结束画线,鼠标中间撤销上一点",
                                                         L"请选择第二个点,按ESC结束画线", L"请选择第一个点"}));
    EXPECT_EQ(EditBoard::Count(b.layer), 3u);  // the pad and two lines
    EXPECT_EQ(EditBoard::Count(b.affected), 2u);
    EXPECT_EQ(EditBoard::Count(third), 2u);
    // Six lines on three layers make a single undo step.
    EXPECT_EQ(b.Undo()->count(), 1);
    b.Undo()->undo();
    EXPECT_EQ(EditBoard::Count(b.layer), 1u);
    EXPECT_EQ(EditBoard::Count(b.affected), 0u);
    EXPECT_EQ(EditBoard::Count(third), 0u);

    b.target.Clear();
    b.ws->SetSingleSelectOperation();
    // Leaving the tool sends 1124 ahead of any other message.
    EXPECT_EQ(b.target.Codes().front(), 1124u);
}

TEST(AddSegOperation, SecondPointConstraints) {
    struct Case {
        const char* name;
        AddSegMode mode;
        double angle;
        AcGePoint2d pointer;
        AcGePoint2d expected;
    };
    // The pointers for the diagonal cases lie 10 units from the last point, at 10, 30 and 70
    // degrees.
    const double c10 = 10 * std::cos(10 * M_PI / 180), s10 = 10 * std::sin(10 * M_PI / 180);
    const double c30 = 10 * std::cos(30 * M_PI / 180), s30 = 10 * std::sin(30 * M_PI / 180);
    const double c70 = 10 * std::cos(70 * M_PI / 180), s70 = 10 * std::sin(70 * M_PI / 180);
    // The pointer at 30 degrees is (8.660, 5), and its foot on the 45 degree line has both
    // coordinates at their mean, 6.830.
    const double q = (c30 + s30) / 2;  // foot on the rising diagonal
    // The diagonal mode picks the nearest kind of direction: 10 degrees falls to the horizontal,
    // 70 to the vertical and 30 to the diagonal. An appointed angle keeps the pointer's x and
    // works out y, so 30 degrees at x = 10 gives 5.774. Ninety degrees keeps y instead, and 0 and
    // 400 leave the pointer free.
    const std::vector<Case> cases = {
        {"free", ADD_SEG_FREE, 30, {3, 4}, {3, 4}},
        {"horizontal", ADD_SEG_HORIZONTAL, 30, {3, 4}, {3, 0}},
        {"vertical", ADD_SEG_VERTICAL, 30, {3, 4}, {0, 4}},
        {"diagonal 10 deg", ADD_SEG_DIAGONAL, 30, {c10, s10}, {c10, 0}},
        {"diagonal 30 deg", ADD_SEG_DIAGONAL, 30, {c30, s30}, {q, q}},
        {"diagonal 70 deg", ADD_SEG_DIAGONAL, 30, {c70, s70}, {0, s70}},
        // Level with or right above the last point: the falling diagonal's foot.
        {"diagonal level", ADD_SEG_DIAGONAL, 30, {10, 0}, {5, -5}},
        {"diagonal above", ADD_SEG_DIAGONAL, 30, {0, 10}, {-5, 5}},
        {"angle 135 left", ADD_SEG_APPOINTED, 135, {-10, 0}, {-10, 10}},
        {"angle 30", ADD_SEG_APPOINTED, 30, {10, 3}, {10, 10 * std::tan(M_PI / 6)}},
        {"angle 200", ADD_SEG_APPOINTED, 200, {10, 3}, {10, -10 * std::tan(200 * M_PI / 180)}},
        {"angle 0 free", ADD_SEG_APPOINTED, 0, {3, 4}, {3, 4}},
        {"angle 90 vertical", ADD_SEG_APPOINTED, 90, {3, 4}, {0, 4}},
        {"angle 400 free", ADD_SEG_APPOINTED, 400, {3, 4}, {3, 4}},
    };
    // This tool belongs to no workspace and has had no click, so the constraints are measured from
    // (0, 0).
    std::unique_ptr<ZrAddSegOperation> op(ZrAddSegOperation::Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op->setMode(c.mode);
        op->setAppointAngle(c.angle);
        const AcGePoint2d got = op->GetSecondPointPosition(c.pointer);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3);
    }
    op->setLineType(false);
    EXPECT_TRUE(Same(op->GetSecondPointPosition(AcGePoint2d(3, 4)), AcGePoint2d(3, 4)));
    // The switch goes round from the diagonal to free, and from an appointed angle to horizontal.
    op->setMode(ADD_SEG_DIAGONAL);
    op->SwitchMode();
    EXPECT_EQ(op->mode, ADD_SEG_FREE);
    op->setMode(ADD_SEG_APPOINTED);
    op->SwitchMode();
    EXPECT_EQ(op->mode, ADD_SEG_HORIZONTAL);
}

TEST(AddSegOperation, MiddleButtonTakesBackAndRightClickEndsBeforeSpace) {
    EditBoard b;
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    op->setDefaultSymbol(0.1);
    op->OnLButtonDown(AcGePoint2d(0, 0));
    op->OnLButtonDown(AcGePoint2d(10, 0));
    op->OnLButtonDown(AcGePoint2d(10, 10));
    // Takes back (10, 10); lastPoint has to step back with the list, or the next line would start
    // at the removed point.
    op->onMiddleButton(AcGePoint2d());
    EXPECT_EQ(op->points.size(), 2u);
    EXPECT_TRUE(Same(op->lastPoint, AcGePoint2d(10, 0)));
    // The right click places (20, 0) as the final point and ends the drawing, so the space key
    // afterwards adds no further line from the pointer.
    op->OnRButtonDown(AcGePoint2d(20, 0));
    EXPECT_FALSE(op->drawing);
    op->OnSpaceDown();
    ASSERT_EQ(EditBoard::Count(b.layer), 2u);
    auto* last = static_cast<ZrSeg*>(b.layer->GetAllEntity()[1]);
    EXPECT_TRUE(Same(last->GetStartPoint(), AcGePoint2d(10, 0)));
    EXPECT_TRUE(Same(last->GetEndPoint(), AcGePoint2d(20, 0)));
}

TEST(AddSegOperation, RectangleGivesFourSides) {
    EditBoard b;
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    // A line type of false makes the tool draw rectangles from two opposite corners.
    op->setLineType(false);
    op->setDefaultSymbol(0.1);
    op->OnLButtonDown(AcGePoint2d(0, 0));
    op->OnMouseMove(AcGePoint2d(4, 2));
    // All four sides are previewed after a single click, with the pointer as the opposite corner.
    EXPECT_EQ(OverlayShapes(b).size(), 4u);
    op->OnLButtonDown(AcGePoint2d(10, 5));
    op->OnSpaceDown();
    EXPECT_EQ(EditBoard::Count(b.layer), 4u);
    EXPECT_EQ(EditBoard::Count(b.affected), 4u);
}

TEST(SnatchSymbol, NegativeSmallestFeatureMovesOnToTheNextLayer) {
    EditBoard b;
    b.Pad(50, 50, b.Round(2.0));
    ZrFlash* neg = b.Pad(50, 50, b.Round(0.5));
    // The smaller pad is the one chosen on the working layer. Being negative, it ends the search
    // there, so the pick does not fall back to the larger pad but goes on to the affected layer.
    neg->SetPositive(false);
    ZrSymbol* other = b.Round(1.0, b.affected);
    b.Pad(50, 50, other, b.affected);
    b.Update();
    EXPECT_EQ(zredit::SnatchSymbol(b.ws, b.ws->GetCurJob(), AcGePoint2d(50, 50)), other);
    neg->SetPositive(true);
    // Once positive, the same small pad wins on the working layer and the affected layer is not
    // needed.
    EXPECT_EQ(zredit::SnatchSymbol(b.ws, b.ws->GetCurJob(), AcGePoint2d(50, 50)), neg->GetSymbol());
    EXPECT_EQ(zredit::SnatchSymbol(b.ws, b.ws->GetCurJob(), AcGePoint2d(150, 50)), nullptr);
}

TEST(AddSegOperation, DefaultSymbolReusesRadiusOrAppendsRoundAboveTen) {
    EditBoard b;
    ZrSymbol* known = b.Round(0.2);
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    // The working layer already has a round aperture of this radius, so none is made.
    op->setDefaultSymbol(0.2);
    EXPECT_EQ(op->GetSymBol(), known);
    op->setDefaultSymbol(0.3);
    ZrSymbol* made = op->GetSymBol();
    // Apertures made by the tool are numbered above ten, so the first gets 11 and the next new
    // radius 12. Asking for 0.3 again in between reuses the first.
    EXPECT_EQ(made->GetSymbolIndex(), 11);
    EXPECT_EQ(std::wstring(made->GetName()), L"r");
    op->setDefaultSymbol(0.3);
    EXPECT_EQ(op->GetSymBol(), made);
    op->setDefaultSymbol(0.4);
    EXPECT_EQ(op->GetSymBol()->GetSymbolIndex(), 12);
}

TEST(AddSegOperation, AffectedLayersDrawWithApertureOfTheirOwn) {
    EditBoard b;
    // Same radius as the tool's aperture, but held by the affected layer, which must draw with it
    // and not with the working layer's.
    ZrSymbol* existing = b.Round(0.1, b.affected);
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    op->setDefaultSymbol(0.1);
    // The second pass shows that a later commit finds the same apertures again.
    for (int pass = 0; pass < 2; ++pass) {
        op->OnLButtonDown(AcGePoint2d(0, pass));
        op->OnMouseMove(AcGePoint2d(10, pass));
        op->OnSpaceDown();
    }
    for (ZrEntity* e : b.affected->GetAllEntity()) EXPECT_EQ(e->GetSymbol(), existing);
    for (ZrEntity* e : b.layer->GetAllEntity()) EXPECT_EQ(e->GetSymbol(), op->GetSymBol());

    // A shape the affected layer lacks is copied into it once.
    op->setDefaultSymbol(0.7);
    op->OnLButtonDown(AcGePoint2d(0, 5));
    op->OnMouseMove(AcGePoint2d(10, 5));
    op->OnSpaceDown();
    ZrSymbol* copied = b.affected->GetAllEntity().back()->GetSymbol();
    EXPECT_TRUE(b.affected->IsSymbolIn(copied));
    // Each layer draws with its own symbol object, so the copy has the same radius but is not the
    // tool's aperture.
    EXPECT_NE(copied, op->GetSymBol());
    EXPECT_GE(copied->GetSymbolIndex(), 11);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolCircle*>(copied)->GetRadius(), 0.7);
}

TEST(AddSegOperation, ModelChangeDropsAnApertureNoLayerHolds) {
    EditBoard b;
    b.ws->SetAddSegOperation();
    auto* op = Current<ZrAddSegOperation>(b);
    op->setDefaultSymbol(0.3);
    ASSERT_NE(op->GetSymBol(), nullptr);
    // The aperture is still held by the working layer, so a change of the model alone does not
    // make the tool forget it.
    b.ws->NotifyModelChanged();
    EXPECT_NE(op->GetSymBol(), nullptr);
    // With its symbols cleared, no layer holds the aperture any more, and the tool must not go on
    // pointing to it.
    b.layer->ClearAllSymbol();
    b.ws->NotifyModelChanged();
    EXPECT_EQ(op->GetSymBol(), nullptr);
}

// ---- Pads ----

TEST(AddPadOperation, GridRunsRowsDownColumnsRightAndUndoesInOneStep) {
    EditBoard b;
    b.ws->SetAddPadSegOperation();
    auto* op = Current<ZrAddPadOperation>(b);
    op->OnSpaceDown();  // no aperture, no click: nothing
    EXPECT_EQ(b.Undo()->count(), 0);
    // Two rows and three columns, spaced by 1.0 both ways.
    op->setRowAndColum(2, 3, 1.0, 1.0);
    op->OnLButtonDown(AcGePoint2d(10, 10));
    // The click sets the top left pad; columns run to larger x and rows to smaller y, so the fifth
    // pad, second row and second column, is at (11, 9).
    const std::vector<AcGePoint2d> expected = {{10, 10}, {11, 10}, {12, 10}, {10, 9}, {11, 9}, {12, 9}};
    ASSERT_EQ(EditBoard::Count(b.layer), 6u);
    ASSERT_EQ(EditBoard::Count(b.affected), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(Same(static_cast<ZrFlash*>(b.layer->GetAllEntity()[i])->GetPosition(), expected[i]));
        EXPECT_TRUE(Same(static_cast<ZrFlash*>(b.affected->GetAllEntity()[i])->GetPosition(), expected[i]));
    }
    // The click commits by itself, and its twelve pads on two layers are one undo step.
    EXPECT_EQ(b.Undo()->count(), 1);
    b.Undo()->undo();
    EXPECT_EQ(EditBoard::Count(b.layer), 0u);
    EXPECT_EQ(EditBoard::Count(b.affected), 0u);
}

TEST(AddPadOperation, ApertureMaking) {
    EditBoard b;
    ZrSymbol* knownRound = b.Round(0.3);
    b.ws->SetAddPadSegOperation();
    auto* op = Current<ZrAddPadOperation>(b);
    // The setters only store the shape and size; the aperture is looked up or made at the next
    // click. Here the known round one fits and is reused.
    op->setWidthAndHeigh(0.3, 0.3);
    op->OnLButtonDown(AcGePoint2d(1, 1));
    EXPECT_EQ(op->GetSymBol(), knownRound);

    op->setShapType(SHAPE_SQUARE);
    op->setWidthAndHeigh(0.6, 0.6);
    op->OnLButtonDown(AcGePoint2d(2, 2));
    ZrSymbol* square = op->GetSymBol();
    ASSERT_EQ(square->GetSymbolType(), SYMBOL_RECT);
    EXPECT_EQ(std::wstring(square->GetName()), L"rect");
    // Unlike round ones, a square is not looked up among the existing apertures, so a new one with
    // a higher index is expected.
    op->setShapType(SHAPE_SQUARE);  // the same size again: a new aperture
    op->OnLButtonDown(AcGePoint2d(3, 3));
    EXPECT_NE(op->GetSymBol(), square);
    EXPECT_GT(op->GetSymBol()->GetSymbolIndex(), square->GetSymbolIndex());
}

TEST(AddPadOperation, PreviewShapesAndRotation) {
    EditBoard b;
    b.ws->SetAddPadSegOperation();
    auto* op = Current<ZrAddPadOperation>(b);
    op->setShapType(SHAPE_OBROUND);
    // An upright obround is previewed as a thick line: half the width is 0.5, and the ends lie (3
    // - 1) / 2 = 1 above and below the centre.
    op->setWidthAndHeigh(1.0, 3.0);
    op->OnMouseMove(AcGePoint2d(5, 5));
    ASSERT_EQ(OverlayShapes(b).size(), 1u);
    auto* seg = dynamic_cast<ZrGeoSeg*>(OverlayShapes(b)[0]);
    ASSERT_NE(seg, nullptr);
    EXPECT_TRUE(Same(seg->GetStartPoint(), AcGePoint2d(5, 6)));
    EXPECT_TRUE(Same(seg->GetEndPoint(), AcGePoint2d(5, 4)));
    EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), 0.5);

    op->setShapType(SHAPE_RECTANGLE);
    op->setWidthAndHeigh(2.0, 1.0);
    // A quarter turn swaps the sides, so the 2 by 1 rectangle has a box 1 wide and 2 high.
    op->setAngle(90);
    op->OnMouseMove(AcGePoint2d(5, 5));
    auto* quad = dynamic_cast<ZrGeoQuad*>(OverlayShapes(b)[0]);
    ASSERT_NE(quad, nullptr);
    const BoundBox box = quad->GetBoundBox();
    EXPECT_NEAR(box.Width(), 1.0, 1e-9);
    EXPECT_NEAR(box.Height(), 2.0, 1e-9);

    // While an aperture is being picked there is nothing to place, so the preview has to be empty.
    op->AgainSnatchSymbol();
    op->OnMouseMove(AcGePoint2d(5, 5));
    EXPECT_TRUE(OverlayShapes(b).empty());
}

TEST(AddPadOperation, PickedCustomApertureKeepsShapeAndSizes) {
    EditBoard b;
    ZrSymbolDiy* diy = ZrSymbolDiy::Create();
    ZrGeoSurface* outline = ZrGeoSurface::Create();
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    // The outline is a triangle, a shape that none of the tool's own shape types could stand for.
    for (AcGePoint2d p : {AcGePoint2d(-1, -1), AcGePoint2d(1, -1), AcGePoint2d(0, 1)}) {
        ZrGeoVertex* v = ZrGeoVertex::Create();
        v->SetPositon(p);
        loop->AppendGeoVertex(v);
    }
    outline->AppendLoop(loop);
    diy->AppendSurface(outline);
    diy->SetSymbolIndex(20);
    b.layer->AppendSymbol(diy);
    b.Pad(50, 50, diy);
    b.Update();
    b.ws->SetAddPadSegOperation();
    auto* op = Current<ZrAddPadOperation>(b);
    // Set before the pick to show that picking a custom aperture leaves the tool's own shape and
    // size as they were.
    op->setShapType(SHAPE_SQUARE);
    op->setWidthAndHeigh(0.7, 0.7);
    op->AgainSnatchSymbol();
    op->OnLButtonDown(AcGePoint2d(50, 50));
    EXPECT_EQ(op->GetSymBol(), diy);
    EXPECT_EQ(op->shapeType, SHAPE_SQUARE);
    EXPECT_DOUBLE_EQ(op->width, 0.7);
    EXPECT_EQ(b.Undo()->count(), 0);  // a pick places nothing
    op->OnLButtonDown(AcGePoint2d(10, 10));
    // The next click places the picked aperture itself, not a square made from the stored size.
    EXPECT_EQ(b.layer->GetAllEntity().back()->GetSymbol(), diy);
    EXPECT_EQ(b.Undo()->count(), 1);
}

// ---- Arcs ----

struct ArcCase {
    // The clicks come first, then the pointer is moved to its place and clicked there as the
    // closing point; the last three points are the arc expected.
    const char* name;
    ZrAddArcOperation::DrawArcShapType type;
    std::vector<AcGePoint2d> clicks;
    AcGePoint2d pointer;
    AcGePoint2d start, end, centre;
};

TEST(AddArcOperation, PreviewsOfTheDrawTypes) {
    // The arcs run counterclockwise, so the clicked ends are swapped where needed to pass through
    // the pointer: above the chord the arc starts at (10, 0), below it at (0, 0). With start and
    // centre given, the pointer only sets the direction, so (0, 3) still ends the arc at radius
    // 10. The fixed radius is 7.62, which from centre (1, 1) gives 8.62.
    const std::vector<ArcCase> cases = {
        {"through above", ZrAddArcOperation::ANY_TWO_POINTS, {{0, 0}, {10, 0}}, {5, 5}, {10, 0}, {0, 0}, {5, 0}},
        {"through below", ZrAddArcOperation::ANY_TWO_POINTS, {{0, 0}, {10, 0}}, {5, -5}, {0, 0}, {10, 0}, {5, 0}},
        {"through right of vertical chord",
         ZrAddArcOperation::ANY_TWO_POINTS,
         {{0, 10}, {0, 0}},
         {5, 5},
         {0, 0},
         {0, 10},
         {0, 5}},
        {"start and centre", ZrAddArcOperation::START_CENTER, {{10, 0}, {0, 0}}, {0, 3}, {10, 0}, {0, 10}, {0, 0}},
        {"fixed radius", ZrAddArcOperation::FIXED_RADIUS, {{1, 1}}, {1, 9}, {8.62, 1}, {1, 8.62}, {1, 1}},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoard b;
        b.ws->SetAddArcOperation();
        auto* op = Current<ZrAddArcOperation>(b);
        op->setCCW(true);
        op->setDrawArcShapType(c.type);
        op->OnSpaceDown();  // no preview yet: nothing
        EXPECT_EQ(b.Undo()->count(), 0);
        for (AcGePoint2d p : c.clicks) op->OnLButtonDown(p);
        op->OnMouseMove(c.pointer);
        op->OnLButtonDown(c.pointer);
        EXPECT_FALSE(op->drawing);
        // The counter ends at 3 for each of these draw types, also for the fixed radius, which
        // gets only two clicks.
        EXPECT_EQ(op->clickCount, 3);
        op->OnSpaceDown();
        ASSERT_EQ(EditBoard::Count(b.layer), 1u);
        auto* arc = static_cast<ZrArc*>(b.layer->GetAllEntity()[0]);
        EXPECT_TRUE(Same(arc->GetStartPoint(), c.start));
        EXPECT_TRUE(Same(arc->GetEndPoint(), c.end));
        EXPECT_TRUE(Same(arc->GetCenterPoint(), c.centre));
        EXPECT_TRUE(arc->IsCCW());
        EXPECT_EQ(EditBoard::Count(b.affected), 1u);
        b.Undo()->undo();
        EXPECT_EQ(EditBoard::Count(b.layer) + EditBoard::Count(b.affected), 0u);
    }
}

TEST(AddArcOperation, CircleTakesTwoClicksAndUsesTheSizeAperture) {
    EditBoard b;
    b.ws->SetAddArcOperation();
    auto* op = Current<ZrAddArcOperation>(b);
    op->setShapType(ZrAddArcOperation::CIRCLE);
    op->setSize(0.15);
    op->OnLButtonDown(AcGePoint2d(0, 0));
    // A circle needs only two clicks, so the first one already moves the counter on to 2 and the
    // second completes the drawing.
    EXPECT_EQ(op->clickCount, 2);
    // The pointer is 5 away from the centre at (0, 0), the 3-4-5 triangle, which gives the radius
    // checked below.
    op->OnMouseMove(AcGePoint2d(3, 4));
    op->OnLButtonDown(AcGePoint2d(3, 4));
    EXPECT_FALSE(op->drawing);
    op->OnSpaceDown();
    ASSERT_EQ(EditBoard::Count(b.layer), 1u);
    auto* arc = static_cast<ZrArc*>(b.layer->GetAllEntity()[0]);
    EXPECT_TRUE(arc->IsCircle());
    EXPECT_NEAR(arc->GetRadius(), 5, 1e-9);
    // The size is taken as the aperture's radius, not its diameter.
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolCircle*>(arc->GetSymbol())->GetRadius(), 0.15);
}

// ---- Polygons ----

TEST(AddPolygonOperation, RectangleOutlineFollowsTheDrag) {
    struct Case {
        AcGePoint2d a, b;
        std::vector<AcGePoint2d> outline;
    };
    // The outline starts at the first corner clicked and first runs along x, so a drag from (10,
    // 5) to (0, 0) goes on to (0, 5).
    const std::vector<Case> cases = {
        {{0, 0}, {10, 5}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {{10, 5}, {0, 0}, {{10, 5}, {0, 5}, {0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        EditBoard b;
        b.ws->SetAddPolygonOperation();
        auto* op = Current<ZrAddPolygonOperation>(b);
        op->setShapType(ZrAddPolygonOperation::RECTANGLE);
        op->OnLButtonDown(c.a);
        op->OnMouseMove(AcGePoint2d(3, 3));
        op->OnSpaceDown();  // one corner only: nothing
        EXPECT_EQ(b.Undo()->count(), 0);
        op->OnLButtonDown(c.b);
        op->OnSpaceDown();
        ASSERT_EQ(EditBoard::Count(b.layer), 1u);
        ASSERT_EQ(EditBoard::Count(b.affected), 1u);
        const std::vector<AcGePoint2d> got = LoopPoints(static_cast<ZrSurface*>(b.layer->GetAllEntity()[0]));
        ASSERT_EQ(got.size(), 4u);
        // The points are compared by index, so both the starting corner and the direction round
        // the outline are checked.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Same(got[i], c.outline[i]));
        b.Undo()->undo();
        EXPECT_EQ(EditBoard::Count(b.layer) + EditBoard::Count(b.affected), 0u);
    }
}

TEST(AddPolygonOperation, GuideThenFilledPreviewAndDegenerateCommitsIgnored) {
    EditBoard b;
    b.ws->SetAddPolygonOperation();
    auto* op = Current<ZrAddPolygonOperation>(b);
    op->OnSpaceDown();
    op->OnLButtonDown(AcGePoint2d(0, 0));
    op->OnMouseMove(AcGePoint2d(5, 0));
    ASSERT_EQ(OverlayShapes(b).size(), 1u);
    // One point and the pointer enclose no area yet, so a thin guide line is shown instead of a
    // filled shape.
    auto* guide = dynamic_cast<ZrGeoSeg*>(OverlayShapes(b)[0]);
    ASSERT_NE(guide, nullptr);
    EXPECT_DOUBLE_EQ(guide->GetHalfWidth(), 0.01);
    op->OnSpaceDown();  // one point
    op->OnLButtonDown(AcGePoint2d(5, 0));
    op->OnLButtonDown(AcGePoint2d(5, 0));  // repeated
    op->OnMouseMove(AcGePoint2d(5, 5));
    // Two different points and a pointer off their line enclose an area, so the preview becomes a
    // filled surface; the repeated click does not get in the way.
    EXPECT_NE(dynamic_cast<ZrGeoSurface*>(OverlayShapes(b)[0]), nullptr);
    op->OnLButtonDown(AcGePoint2d(10, 0));  // collinear: no area
    op->OnSpaceDown();
    // None of the three attempts, with no point, one point and points on one line, may leave a
    // feature or an undo step.
    EXPECT_EQ(b.Undo()->count(), 0);
    EXPECT_EQ(EditBoard::Count(b.layer), 0u);
    // An ignored commit keeps the drawing; start over.
    b.ws->SetSingleSelectOperation();
    b.ws->SetAddPolygonOperation();
    // The tool was replaced, so the pointer fetched earlier no longer stands for the active one.
    op = Current<ZrAddPolygonOperation>(b);

    op->OnLButtonDown(AcGePoint2d(0, 0));
    op->OnLButtonDown(AcGePoint2d(4, 0));
    op->OnLButtonDown(AcGePoint2d(4, 4));
    op->OnDoubleButtonDown(AcGePoint2d(4, 4));  // the double click repeats the last point
    ASSERT_EQ(EditBoard::Count(b.layer), 1u);
    // The double click commits the polygon, and the repeated corner must not appear as a fourth
    // point.
    EXPECT_EQ(LoopPoints(static_cast<ZrSurface*>(b.layer->GetAllEntity()[0])).size(), 3u);
    EXPECT_FALSE(op->drawing);
}

}  // namespace
