/*
 * Runs AutoSet on small boards and checks the set layer it fills with a grid of board copies and,
 * when a rail width is given, with rail frames, location holes and pads. Most tests take the board
 * from the step's profile through ProfileBoard; the others give an outline layer, whose entities
 * are copied and whose strokes decide the line width. After StartSet, Contents sorts the set layer
 * by kind, and the small point helpers look for expected positions in those lists. The last test
 * runs the same path on an imported board outline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/outline/AutoSet.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace fs = std::filesystem;

namespace {

// What a set layer holds, by kind.
struct SetContents {
    std::vector<ZrSeg*> lines;
    std::vector<ZrArc*> arcs;     // not full circles
    std::vector<ZrArc*> circles;  // location holes
    std::vector<ZrFlash*> pads;
};

// Each list keeps the layer's entity order. Tests that index into a list, such as the four corner
// arcs, therefore also check the order in which AutoSet adds its entities.
SetContents Contents(ZrLayerref* layer) {
    SetContents c;
    for (ZrEntity* e : layer->GetAllEntity()) {
        switch (e->GetEntityType()) {
            case ENTITY_SEG:
                c.lines.push_back(static_cast<ZrSeg*>(e));
                break;
            case ENTITY_ARC: {
                ZrArc* a = static_cast<ZrArc*>(e);
                (a->IsCircle() ? c.circles : c.arcs).push_back(a);
                break;
            }
            case ENTITY_FLASH:
                c.pads.push_back(static_cast<ZrFlash*>(e));
                break;
            default:
                break;
        }
    }
    return c;
}

// Compares each axis on its own and strictly, so a difference equal to the tolerance already
// counts as apart.
bool Near(AcGePoint2d a, AcGePoint2d b, double tol = 1e-9) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// Tells only that a point occurs, not how often. The tests therefore check the list sizes as well,
// or duplicates and strays would go unnoticed.
bool HasPoint(const std::vector<AcGePoint2d>& points, AcGePoint2d p) {
    return std::any_of(points.begin(), points.end(), [&](AcGePoint2d q) { return Near(p, q); });
}

std::vector<AcGePoint2d> Centres(const std::vector<ZrArc*>& circles) {
    std::vector<AcGePoint2d> out;
    for (ZrArc* a : circles) out.push_back(a->GetCenterPoint());
    return out;
}

std::vector<AcGePoint2d> Positions(const std::vector<ZrFlash*>& pads) {
    std::vector<AcGePoint2d> out;
    for (ZrFlash* p : pads) out.push_back(p->GetPosition());
    return out;
}

// Gives -1 for a null symbol or one that is not a circle, so a radius check then fails with a
// readable value instead of reading through a bad cast.
double Radius(ZrSymbol* symbol) {
    return symbol && symbol->GetSymbolType() == SYMBOL_CIRCLE ? static_cast<ZrSymbolCircle*>(symbol)->GetRadius()
                                                              : -1.0;
}

// A board whose step profile is the rectangle 0..60 x 0..40, and an empty
// set layer.
struct ProfileBoard {
    TestBoard board;
    ZrLayerref* set = nullptr;
    AutoSet autoSet;
    explicit ProfileBoard(const BoundBox& profile = BoundBox(0, 60, 0, 40)) {
        board.SetProfile(profile);
        set = board.AddLayer(L"set", LAYER_OTHER);
        // outlineLayer is not set here, so AutoSet has to take the board from the step's profile.
        autoSet.step = board.step();
        autoSet.setLayer = set;
    }
};

// An outline layer: a frame of the box in lines of the width, plus a short
// marker line near the lower-left corner that shows how a copy is turned.
ZrLayerref* OutlineWithMarker(TestBoard& board, const BoundBox& box, double width) {
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    const std::vector<AcGePoint2d> c = RectPoints(box);
    // The modulo joins the last corner to the first, which closes the frame.
    for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(gko, c[i], c[(i + 1) % c.size()], width);
    // The marker is 2 long. The pose test finds it by that length, so no side of the box may be 2
    // long as well.
    board.AddLine(gko, {box.minx + 1, box.miny + 1}, {box.minx + 3, box.miny + 1}, width);
    return gko;
}

// The expected size is count times board size plus one gap fewer than the count: 3 * 60 + 2 * 5 =
// 190 wide and 2 * 40 + 3 = 83 high. A gap of -2 makes two columns overlap, 120 - 2 = 118. The
// formula also holds for counts that place nothing, so -1 rows give a height of -40.
TEST(AutoSet, GridOfProfileCopiesWithoutRails) {
    struct Case {
        int countX, countY;
        double gapX, gapY;
        double width, height;  // expected set size
    } cases[] = {
        {3, 2, 0, 0, 180, 80}, {3, 2, 5, 3, 190, 83},   {2, 1, -2, 0, 118, 40},  // overlapping columns
        {0, 2, 0, 0, 0, 80},   {2, -1, 0, 0, 120, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.countX) + "x" + std::to_string(c.countY) + " gap " + std::to_string(c.gapX));
        ProfileBoard b;
        b.autoSet.countX = c.countX;
        b.autoSet.countY = c.countY;
        b.autoSet.gapX = c.gapX;
        b.autoSet.gapY = c.gapY;
        b.autoSet.StartSet();
        EXPECT_NEAR(b.autoSet.boardBox.minx, 0, 1e-12);
        EXPECT_NEAR(b.autoSet.boardBox.maxx, 60, 1e-12);
        EXPECT_NEAR(b.autoSet.boardBox.maxy, 40, 1e-12);
        EXPECT_NEAR(b.autoSet.setWidth, c.width, 1e-9);
        EXPECT_NEAR(b.autoSet.setHeight, c.height, 1e-9);

        const SetContents s = Contents(b.set);
        // A zero or negative count in either direction means no copies at all, hence the clamp: 3
        // x 2 gives 6 copies and 24 lines, 2 x -1 gives none.
        const int copies = std::max(c.countX, 0) * std::max(c.countY, 0);
        ASSERT_EQ(s.lines.size(), static_cast<std::size_t>(4 * copies));
        EXPECT_TRUE(s.arcs.empty());
        EXPECT_TRUE(s.circles.empty());
        EXPECT_TRUE(s.pads.empty());
        // Every copy's lower-left corner lies on the grid; the first stays put.
        std::vector<AcGePoint2d> starts;
        for (ZrSeg* l : s.lines) starts.push_back(l->GetStartPoint());
        for (int i = 0; i < c.countX; ++i)
            for (int j = 0; j < c.countY; ++j)
                EXPECT_TRUE(HasPoint(starts, {i * (60 + c.gapX), j * (40 + c.gapY)})) << i << "," << j;
        // The profile lines use the default 6 mil line symbol held by the set layer.
        for (ZrSeg* l : s.lines) {
            EXPECT_TRUE(b.set->IsSymbolIn(l->GetSymbol()));
            // 6 mil is 0.1524 mm, so the radius is half of that, 0.0762.
            EXPECT_NEAR(Radius(l->GetSymbol()), 0.0762, 1e-12);
            // On a set layer that holds no symbols yet, the line symbol gets index 10. Later tests
            // fetch it by this number.
            EXPECT_EQ(l->GetSymbol()->GetSymbolIndex(), 10);
        }
    }
}

TEST(AutoSet, NoOutlineAndNoProfileMakesNoCopies) {
    TestBoard board;
    ZrLayerref* set = board.AddLayer(L"set", LAYER_OTHER);
    AutoSet a;
    a.step = board.step();
    a.setLayer = set;
    // Two columns are asked for, but without an outline or a profile the board box has no size, so
    // the set width is 2 * 0 = 0.
    a.countX = 2;
    a.StartSet();
    EXPECT_TRUE(Contents(set).lines.empty());
    EXPECT_NEAR(a.boardBox.Width(), 0, 1e-12);
    EXPECT_NEAR(a.setWidth, 0, 1e-12);

    // Without a set layer nothing is touched.
    AutoSet none;
    // setLayer stays null here, and StartSet must return without computing a size.
    none.step = board.step();
    none.StartSet();
    EXPECT_NEAR(none.setWidth, 0, 1e-12);
}

TEST(AutoSet, FourRailsWithGapsMakeRoundedOuterAndPlainInnerFrame) {
    ProfileBoard b;
    // Four rails of 5 with a gap of 2 between rail and boards: 60 + 2 * 5 + 2 * 2 = 74 wide and 40
    // + 14 = 54 high.
    b.autoSet.craftLeft = b.autoSet.craftRight = b.autoSet.craftTop = b.autoSet.craftBottom = 5;
    b.autoSet.craftGapX = b.autoSet.craftGapY = 2;
    b.autoSet.StartSet();
    EXPECT_NEAR(b.autoSet.setWidth, 74, 1e-9);
    EXPECT_NEAR(b.autoSet.setHeight, 54, 1e-9);

    const SetContents s = Contents(b.set);
    // Board 4, outer frame 4, inner frame 4.
    ASSERT_EQ(s.lines.size(), 12u);
    ASSERT_EQ(s.arcs.size(), 4u);
    // Outer corners (-7, -7) .. (67, 47): quarter arcs centred 1 inside,
    // counter-clockwise, joining the shortened sides.
    const struct {
        AcGePoint2d centre, start, end;
    } corners[] = {
        {{-6, -6}, {-7, -6}, {-6, -7}},
        {{66, -6}, {66, -7}, {67, -6}},
        {{66, 46}, {67, 46}, {66, 47}},
        {{-6, 46}, {-6, 47}, {-7, 46}},
    };
    // Arcs are compared by index, so the table has to list the corners in the order they are
    // drawn: counter-clockwise from the lower left.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Near(s.arcs[k]->GetCenterPoint(), corners[k].centre));
        EXPECT_TRUE(Near(s.arcs[k]->GetStartPoint(), corners[k].start));
        EXPECT_TRUE(Near(s.arcs[k]->GetEndPoint(), corners[k].end));
        EXPECT_TRUE(s.arcs[k]->IsCCW());
    }
    // Both ends are collected, because the checks below should not depend on the direction in
    // which a side is drawn.
    std::vector<AcGePoint2d> ends;
    for (ZrSeg* l : s.lines) {
        ends.push_back(l->GetStartPoint());
        ends.push_back(l->GetEndPoint());
    }
    // Outer sides stop 1 short of the corners; the inner frame is plain.
    for (AcGePoint2d p : {AcGePoint2d(-6, -7), AcGePoint2d(66, -7), AcGePoint2d(67, 46), AcGePoint2d(-7, -6),
                          AcGePoint2d(-2, -2), AcGePoint2d(62, -2), AcGePoint2d(62, 42), AcGePoint2d(-2, 42)})
        EXPECT_TRUE(HasPoint(ends, p)) << p.x << "," << p.y;
    // A frame with square corners would have a line ending exactly here.
    EXPECT_FALSE(HasPoint(ends, {-7, -7}));

    // Two holes and two pads per rail; pads 1.5 off the middle line towards
    // the boards, the low end of the right and top rails 2 further in.
    ASSERT_EQ(s.circles.size(), 8u);
    ASSERT_EQ(s.pads.size(), 8u);
    const std::vector<AcGePoint2d> holes = Centres(s.circles);
    const std::vector<AcGePoint2d> pads = Positions(s.pads);
    // Along the rails, positions count from the inner frame, -2 to 42 and -2 to 62. Holes sit 5
    // from an end, so -2 + 5 = 3 and 42 - 5 = 37; the low end of the right and top rails uses 7,
    // so -2 + 7 = 5. Across, they lie on the rail's middle line, (-7 + -2) / 2 = -4.5.
    for (AcGePoint2d p : {AcGePoint2d(-4.5, 3), AcGePoint2d(-4.5, 37), AcGePoint2d(64.5, 5), AcGePoint2d(64.5, 37),
                          AcGePoint2d(5, 44.5), AcGePoint2d(57, 44.5), AcGePoint2d(3, -4.5), AcGePoint2d(57, -4.5)})
        EXPECT_TRUE(HasPoint(holes, p)) << p.x << "," << p.y;
    // Pads sit 10 from the ends, or 12 at the shifted low ends: -2 + 10 = 8, -2 + 12 = 10 and 42 -
    // 10 = 32. Across, the left rail gives -4.5 + 1.5 = -3 and the right one 64.5 - 1.5 = 63.
    for (AcGePoint2d p : {AcGePoint2d(-3, 8), AcGePoint2d(-3, 32), AcGePoint2d(63, 10), AcGePoint2d(63, 32),
                          AcGePoint2d(10, 43), AcGePoint2d(52, 43), AcGePoint2d(8, -3), AcGePoint2d(52, -3)})
        EXPECT_TRUE(HasPoint(pads, p)) << p.x << "," << p.y;
    for (ZrArc* h : s.circles) {
        EXPECT_NEAR(h->GetRadius(), 1.0, 1e-12);
        EXPECT_TRUE(Near(h->GetStartPoint(), {h->GetCenterPoint().x + 1, h->GetCenterPoint().y}));
    }
    for (ZrFlash* p : s.pads) EXPECT_NEAR(Radius(p->GetSymbol()), 0.5, 1e-12);
    // The same pointer for the first and the last pad shows that the rails share one pad symbol
    // instead of making one each.
    EXPECT_EQ(s.pads[0]->GetSymbol(), s.pads[7]->GetSymbol());
}

TEST(AutoSet, SingleRailsPlaceHolesAndPadsFromTheirEnds) {
    // Board 0..60 x 0..40; each rail alone, 5 wide, no craft gap. `low` is
    // measured from the low end (left or bottom) of the full strip.
    enum Side { Left, Right, Top, Bottom };
    struct Case {
        Side side;
        double lowHole, lowPad;
        int arcs;
    } cases[] = {{Left, 5, 10, 2}, {Right, 7, 12, 2}, {Top, 7, 12, 2}, {Bottom, 5, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        ProfileBoard b;
        // Indexed by Side, so the addresses must stay in the order of the enum.
        double* width[] = {&b.autoSet.craftLeft, &b.autoSet.craftRight, &b.autoSet.craftTop, &b.autoSet.craftBottom};
        *width[c.side] = 5;
        b.autoSet.StartSet();
        const SetContents s = Contents(b.set);
        ASSERT_EQ(s.arcs.size(), static_cast<std::size_t>(c.arcs));
        ASSERT_EQ(s.circles.size(), 2u);
        ASSERT_EQ(s.pads.size(), 2u);
        const bool vertical = c.side == Left || c.side == Right;
        const double length = vertical ? 40 : 60;
        // Middle line and the pads' offset towards the board.
        const double middle = c.side == Left ? -2.5 : c.side == Right ? 62.5 : c.side == Top ? 42.5 : -2.5;
        // The left and bottom rails lie below zero, so moving towards the board adds 1.5 (-2.5 +
        // 1.5 = -1); on the right and top it subtracts (62.5 - 1.5 = 61).
        const double padLine = c.side == Left || c.side == Bottom ? middle + 1.5 : middle - 1.5;
        // Turns a position along the rail and one across it into x and y, so that one set of
        // checks serves upright and level rails.
        auto at = [&](double along, double across) {
            return vertical ? AcGePoint2d(across, along) : AcGePoint2d(along, across);
        };
        const std::vector<AcGePoint2d> holes = Centres(s.circles);
        const std::vector<AcGePoint2d> pads = Positions(s.pads);
        EXPECT_TRUE(HasPoint(holes, at(c.lowHole, middle)));
        // The high end keeps the plain distances on all four rails, 5 for the hole and 10 for the
        // pad. Only the low end varies with the side.
        EXPECT_TRUE(HasPoint(holes, at(length - 5, middle)));
        EXPECT_TRUE(HasPoint(pads, at(c.lowPad, padLine)));
        EXPECT_TRUE(HasPoint(pads, at(length - 10, padLine)));
        // The arcs sit on the outer corners only.
        for (ZrArc* a : s.arcs) {
            const AcGePoint2d centre = a->GetCenterPoint();
            // The arc centre lies one radius of 1 inside the rail's outer edge: -5 + 1 = -4 on the
            // left, 65 - 1 = 64 on the right, 45 - 1 = 44 on top.
            const double outer = c.side == Left ? -4 : c.side == Right ? 64 : c.side == Top ? 44 : -4;
            EXPECT_NEAR(vertical ? centre.x : centre.y, outer, 1e-9);
        }
    }
}

// With rails on two opposite sides there is no frame around the set; each rail is a closed strip
// of its own. That gives 4 lines, 2 arcs, 2 holes and 2 pads per strip, next to the 4 lines of
// each of the two copies.
TEST(AutoSet, LeftAndRightRailsMakeTwoRoundedStripsWithMarks) {
    ProfileBoard b;
    b.autoSet.craftLeft = b.autoSet.craftRight = 5;
    b.autoSet.countY = 2;
    b.autoSet.StartSet();
    EXPECT_NEAR(b.autoSet.setWidth, 70, 1e-9);
    EXPECT_NEAR(b.autoSet.setHeight, 80, 1e-9);
    const SetContents s = Contents(b.set);
    EXPECT_EQ(s.lines.size(), 8u + 8u);
    EXPECT_EQ(s.arcs.size(), 4u);
    EXPECT_EQ(s.circles.size(), 4u);
    EXPECT_EQ(s.pads.size(), 4u);
}

// Pins the limits for placing marks. At a rail length of 22 the pads, 10 from each end, are still
// 2 apart; at 21.9 the whole rail stays bare, holes included. A rail 5 wide moves its pads off the
// middle, -2.5 + 1.5 = -1, while one 4 wide keeps them at -2.
TEST(AutoSet, MarksNeedLongEnoughRailsAndTheSwitch) {
    struct Case {
        const char* what;
        double rail;
        double boardHeight;
        bool markPoint;
        std::size_t marks;
        double padX;  // of a left rail's pads when placed
    } cases[] = {
        {"long enough", 5, 22, true, 2, -1.0},
        {"one short", 5, 21.9, true, 0, 0},
        {"switched off", 5, 40, false, 0, 0},
        {"rail under 3 wide", 2.9, 40, true, 0, 0},
        {"narrow rail keeps the pads central", 4, 40, true, 2, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileBoard b(BoundBox(0, 60, 0, c.boardHeight));
        b.autoSet.craftLeft = c.rail;
        b.autoSet.markPoint = c.markPoint;
        b.autoSet.StartSet();
        const SetContents s = Contents(b.set);
        EXPECT_EQ(s.circles.size(), c.marks);
        ASSERT_EQ(s.pads.size(), c.marks);
        // Checks nothing when no pads are expected, so padX is a mere filler in those rows.
        for (ZrFlash* p : s.pads) EXPECT_NEAR(p->GetPosition().x, c.padX, 1e-9);
    }
}

// The marker of a copy, found by the copy's cell; its start tells how the
// copy was turned or mirrored.
enum Pose { Plain, Turned, MirroredX, MirroredY };

// Works on a 20 x 10 board whose marker runs from (1, 1) to (3, 1). Taking off the cell's origin
// leaves a position inside the board, and the halves split at x = 10 and y = 5. A half turn puts
// the marker at x 17 to 19, y 9, so it is both right and upper; a mirror changes just one of the
// two. The smaller x is used because a turned or mirrored line may have its ends swapped.
Pose PoseOf(const ZrSeg* marker, double colStep, double rowStep, int i, int j) {
    const double x = std::min(marker->GetStartPoint().x, marker->GetEndPoint().x) - i * colStep;
    const double y = marker->GetStartPoint().y - j * rowStep;
    const bool right = x > 10, upper = y > 5;
    if (!right && !upper) return Plain;
    if (right && upper) return Turned;
    return right ? MirroredX : MirroredY;
}

// The first flag selects columns or rows 0, 2 and so on; without it the odd ones are changed. When
// both directions apply to a cell, the effects combine: two half turns cancel, so cell (0, 0) of
// "turn X and Y, first" is plain, while a mirror in X and one in Y together equal a half turn, so
// the same cell in the mirror case is Turned.
TEST(AutoSet, AlternateColumnsAndRowsTurnOrMirror) {
    struct Case {
        const char* what;
        int mode;
        bool x, y, first;
        // Poses of the cells (i, j), i = 0..2, j = 0..1, in order (0,0), (0,1), (1,0), ...
        Pose poses[6];
    } cases[] = {
        {"turn X, first", 1, true, false, true, {Turned, Turned, Plain, Plain, Turned, Turned}},
        {"turn X, odd", 1, true, false, false, {Plain, Plain, Turned, Turned, Plain, Plain}},
        {"turn X and Y, first", 1, true, true, true, {Plain, Turned, Turned, Plain, Plain, Turned}},
        {"mirror X, first", 2, true, false, true, {MirroredX, MirroredX, Plain, Plain, MirroredX, MirroredX}},
        {"mirror Y, odd", 2, false, true, false, {Plain, MirroredY, Plain, MirroredY, Plain, MirroredY}},
        {"mirror X and Y, first", 2, true, true, true, {Turned, MirroredX, MirroredY, Plain, Turned, MirroredX}},
        {"general ignores switches", 0, true, true, true, {Plain, Plain, Plain, Plain, Plain, Plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        ZrLayerref* gko = OutlineWithMarker(board, BoundBox(0, 20, 0, 10), 0.2);
        ZrLayerref* set = board.AddLayer(L"set", LAYER_OTHER);
        AutoSet a;
        a.step = board.step();
        a.outlineLayer = gko;
        a.setLayer = set;
        a.mode = c.mode;
        // Turn and mirror switches are set alike, so it is the mode alone that decides which pair
        // takes effect: 1 turns, 2 mirrors and 0 ignores both.
        a.rotateX = a.mirrorX = c.x;
        a.rotateY = a.mirrorY = c.y;
        a.rotateFirst = a.mirrorFirst = c.first;
        a.countX = 3;
        a.countY = 2;
        a.gapX = 4;
        a.gapY = 6;
        a.StartSet();
        // Board size plus gap: 20 + 4 and 10 + 6.
        const double colStep = 24, rowStep = 16;
        int seen = 0;
        for (ZrSeg* l : Contents(set).lines) {
            // Keeps the markers and drops the frame sides, which are 20 and 10 long.
            if (std::fabs(l->GetLength() - 2) > 1e-9) continue;
            const AcGePoint2d mid((l->GetStartPoint().x + l->GetEndPoint().x) / 2, l->GetStartPoint().y);
            // The marker's middle stays inside its own cell in every pose, so rounding down gives
            // the column. A turned marker in column 1 spans 41 to 43, and 42 / 24 rounds down to
            // 1.
            const int i = static_cast<int>(std::floor(mid.x / colStep));
            const int j = static_cast<int>(std::floor(mid.y / rowStep));
            ASSERT_TRUE(i >= 0 && i < 3 && j >= 0 && j < 2);
            EXPECT_EQ(PoseOf(l, colStep, rowStep, i, j), c.poses[i * 2 + j]) << i << "," << j;
            ++seen;
        }
        // One marker for each of the 3 x 2 cells. Without this count the test would pass if the
        // loop found no marker.
        EXPECT_EQ(seen, 6);
        // The outline's own symbol is held by the set layer after the run.
        for (ZrEntity* e : set->GetAllEntity()) EXPECT_TRUE(set->IsSymbolIn(e->GetSymbol()));
        // Four frame lines and the marker: the outline layer itself must come out of the run
        // unchanged.
        EXPECT_EQ(gko->GetAllEntity().size(), 5u);
    }
}

// The width used most among the frame's lines wins. With two lines each of 0.3 and 0.1 the smaller
// one is taken, and a frame of zero width falls back to a line of 0.0254.
TEST(AutoSet, LineWidthFromTheOutlineLayer) {
    struct Case {
        const char* what;
        std::vector<double> frameWidths;  // bottom, right, top, left
        double want;
    } cases[] = {
        {"all 0.2", {0.2, 0.2, 0.2, 0.2}, 0.2},
        {"most frequent", {0.3, 0.3, 0.3, 0.1}, 0.3},
        {"tie takes the smaller", {0.3, 0.1, 0.3, 0.1}, 0.1},
        {"zero width", {0, 0, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        const std::vector<AcGePoint2d> p = RectPoints(BoundBox(0, 30, 0, 20));
        for (int k = 0; k < 4; ++k) board.AddLine(gko, p[k], p[(k + 1) % 4], c.frameWidths[k]);
        // A small separate net of thick lines does not decide.
        board.AddLine(gko, {10, 10}, {12, 10}, 0.8);
        // Five of these lines stand against four in the frame, so a plain count over the whole
        // layer would choose 0.8.
        board.AddLine(gko, {10, 12}, {12, 12}, 0.8);
        board.AddLine(gko, {10, 14}, {12, 14}, 0.8);
        board.AddLine(gko, {10, 16}, {12, 16}, 0.8);
        board.AddLine(gko, {10, 18}, {12, 18}, 0.8);
        ZrLayerref* set = board.AddLayer(L"set", LAYER_OTHER);
        AutoSet a;
        a.step = board.step();
        a.outlineLayer = gko;
        a.setLayer = set;
        a.StartSet();
        // The set layer starts without symbols, so index 10 is the line symbol made by this run.
        ZrSymbol* line = set->GetSymbol(10);
        ASSERT_NE(line, nullptr);
        // A zero width gives a line of 0.0254 and so a radius of 0.0127; a width of 0.3 gives
        // 0.15.
        const double w = c.want < 1e-8 ? 0.0254 : c.want;
        EXPECT_NEAR(Radius(line), w / 2, 2e-5);
        // The board box is the frame's centre line when the widest side is
        // the chosen width; the zero-width frame is taken as it is.
        if (c.frameWidths[0] == c.frameWidths[1]) {
            // The tie case does not get here: its bottom line is 0.3 wide but the chosen width is
            // 0.1, so the box would not fall on the centre line.
            EXPECT_NEAR(a.boardBox.minx, 0, 2e-5);
            EXPECT_NEAR(a.boardBox.maxx, 30, 2e-5);
        }
    }
}

// Covers an outline made of a filled region and one with nothing in it. Neither has a stroke to
// measure, so the line symbol falls back to 6 mil.
TEST(AutoSet, OutlineWithoutStrokesOrEntitiesUsesSixMil) {
    for (bool region : {true, false}) {
        SCOPED_TRACE(region);
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        if (region) board.AddRectRegion(gko, BoundBox(0, 30, 0, 20));
        ZrLayerref* set = board.AddLayer(L"set", LAYER_OTHER);
        AutoSet a;
        a.step = board.step();
        a.outlineLayer = gko;
        a.setLayer = set;
        a.countX = 2;
        a.StartSet();
        EXPECT_NEAR(Radius(set->GetSymbol(10)), 0.0762, 1e-12);
        // An empty outline layer gives the zero box, not an empty one.
        const double boardWidth = region ? 30 - 0.1524 : 0;
        EXPECT_NEAR(a.boardBox.Width(), boardWidth, 1e-9);
        EXPECT_NEAR(a.setWidth, 2 * boardWidth, 1e-9);
        // Guards against the limits of an empty box getting into the size calculation.
        EXPECT_TRUE(std::isfinite(a.setHeight));
        EXPECT_EQ(Contents(set).lines.size(), 0u);
    }
}

// New indexes continue after the highest one already on the set layer. With 15 taken, the line
// symbol gets 16 and the pad symbol 17, so the line symbol is numbered first.
TEST(AutoSet, NewSymbolsFollowTheSetLayersIndexes) {
    ProfileBoard b;
    ZrSymbolCircle* held = ZrSymbolCircle::Create();
    held->SetRadius(0.3);
    held->SetSymbolIndex(15);
    b.set->AppendSymbol(held);
    // A rail is needed here, since pads are only placed on rails.
    b.autoSet.craftLeft = 5;
    b.autoSet.StartSet();
    const SetContents s = Contents(b.set);
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines[0]->GetSymbol()->GetSymbolIndex(), 16);
    ASSERT_FALSE(s.pads.empty());
    EXPECT_EQ(s.pads[0]->GetSymbol()->GetSymbolIndex(), 17);
}

TEST(AutoSet, RealOutlineProfileSetSize) {
    // The outline with the bottom copper of the same board, so that the
    // outline finder sees the copper it must enclose.
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    const fs::path file = dir / "board_outline.GKO";
    const fs::path copper = dir / "bottom_copper.GBL";
    // Skips rather than fails where the sample files are not installed.
    if (!fs::exists(file) || !fs::exists(copper)) GTEST_SKIP() << "board_outline.GKO not present";
    TestBoard board;
    board.ImportFiles({file.wstring(), copper.wstring()});
    board.Finish();
    // The import leaves the layer kinds open; give them as the layer
    // recognition would.
    for (ZrLayerref* l : board.step()->GetAllLayerref()) {
        const std::wstring name = l->GetLayer()->GetName();
        if (name == L"board_outline.GKO") {
            l->GetLayer()->SetLayerType(LAYER_ROUT);
            l->GetLayer()->SetName(L"gko");
        } else if (name == L"bottom_copper.GBL") {
            l->GetLayer()->SetLayerType(LAYER_SIGNAL);
            l->GetLayer()->SetName(L"gbl");
        }
    }
    // The finder must run after the layer kinds are set above and before StartSet, because the
    // profile it leaves in the step is what AutoSet uses as the board here.
    AutoPCBSize finder;
    ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
    const BoundBox profile = board.step()->GetProfBox();
    ASSERT_TRUE(profile.IsValid());
    // 2.25 x 1.5 inch.
    EXPECT_NEAR(profile.Width(), 57.15, 0.01);
    EXPECT_NEAR(profile.Height(), 38.1, 0.01);

    ZrLayerref* set = board.AddLayer(L"set", LAYER_OTHER);
    AutoSet a;
    a.step = board.step();
    a.setLayer = set;
    a.countX = a.countY = 2;
    a.gapX = 3;
    a.gapY = 4;
    a.craftLeft = a.craftRight = 6;
    a.craftTop = a.craftBottom = 5;
    a.craftGapX = a.craftGapY = 1;
    a.StartSet();
    // Two boards, one gap of 3, two rails of 6 and two craft gaps of 1.
    EXPECT_NEAR(a.setWidth, 2 * profile.Width() + 3 + 12 + 2, 1e-6);
    EXPECT_NEAR(a.setHeight, 2 * profile.Height() + 4 + 10 + 2, 1e-6);
    const SetContents s = Contents(set);
    // Each of the four copies has one line per profile point, since each point starts one side of
    // the closed outline. The other 8 are the outer and the inner frame.
    EXPECT_EQ(s.lines.size(), 4 * finder.profilePoints.size() + 8);
    EXPECT_EQ(s.circles.size(), 8u);
    EXPECT_EQ(s.pads.size(), 8u);
    // Every rail feature lies on the set outline.
    const BoundBox setBox = set->GetBoundBox();
    // The layer's box includes the stroke, which reaches half of 0.1524 beyond the set outline on
    // each side. A hole or pad outside the outline would make the box larger.
    EXPECT_NEAR(setBox.Width(), a.setWidth + 0.1524, 1e-6);
    EXPECT_NEAR(setBox.Height(), a.setHeight + 0.1524, 1e-6);
}

}  // namespace
