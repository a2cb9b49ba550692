/*
 * Checks the tool that joins two parallel board lines with a perforated bridge: a row of holes on
 * each line, and a rectangle drawn between the row ends. The tests draw lines on the work layer,
 * start the tool through the workspace, then feed it mouse moves and clicks directly. A move
 * should only fill the overlay, while a click should empty it, add tracks and pads to the layer
 * and push one undo step. Results are read back from the layer's entities, its apertures and the
 * messages sent to the recording target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "edit_fixture.h"
#include "workspace_env.h"

namespace {

// Outline lines drawn with a thin round aperture (index 1), on the work layer.
struct StampBoard : EditBoard {
    // Initialised after the EditBoard base, so the layer that Round appends to already exists. As
    // the first aperture it takes index 1, and the tests use this pointer to tell drawn lines from
    // the sides the tool adds.
    ZrSymbol* outline = Round(0.05);

    ZrSeg* Line(double x0, double y0, double x1, double y1) { return Track(x0, y0, x1, y1, outline); }
    // Goes through the workspace as the program does, then casts the current operation. The result
    // is null if the workspace did not install this tool, so most tests assert it before use.
    ZrAddStampHoleOperation* Start(const StampHoleParam* param = nullptr) {
        ws->SetAddStampHoleOperation(param ? *param : StampHoleParam());
        auto* op = dynamic_cast<ZrAddStampHoleOperation*>(ws->getOperation());
        // The dialog's parameters go in; without them the operation's own.
        if (op && !param) op->param = ZrAddStampHoleOperation().param;
        return op;
    }
    // Pads are the only flashes on these boards, because the outlines are segments or an arc.
    // Counting flashes therefore counts the holes that were added.
    std::vector<ZrFlash*> Holes() {
        std::vector<ZrFlash*> out;
        for (ZrEntity* e : layer->GetAllEntity())
            if (auto* f = dynamic_cast<ZrFlash*>(e)) out.push_back(f);
        return out;
    }
    // Preview shapes live in the workspace's spirit and not in the layer, so this number can
    // change while the layer's entity count stays the same.
    std::size_t Overlay() {
        std::vector<ZrGeo*> out;
        ws->GetSpirit()->GetGeoShps(out);
        return out.size();
    }
};

bool Near(AcGePoint2d a, AcGePoint2d b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

// The hole centres of the first copy, sorted.
std::vector<AcGePoint2d> FirstCopyHoles(StampBoard& b) {
    std::vector<AcGePoint2d> out;
    for (ZrFlash* f : b.Holes()) {
        const AcGePoint2d p = f->GetPosition();
        // The other copies lie at x + 70, x + 140 or y + 200, so for clicks near (10, 11) these
        // limits keep just the copy at the click.
        if (p.x < 50 && p.y < 100) out.push_back(p);
    }
    // The y value is rounded to a millionth before comparing. Without that, tiny floating point
    // differences inside one row would decide the order before x is looked at, and holes[k] would
    // no longer step along the row.
    std::sort(out.begin(), out.end(), [](AcGePoint2d a, AcGePoint2d c) {
        return std::make_pair(std::round(a.y * 1e6), a.x) < std::make_pair(std::round(c.y * 1e6), c.x);
    });
    return out;
}

TEST(StampHole, ClickBetweenTwoLinesAddsThePatternOverTheArray) {
    StampBoard b;
    b.Line(0, 10, 20, 10);
    b.Line(20, 12, 0, 12);  // the other way round
    auto* op = b.Start();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->param.holeCount, 5);

    op->OnMouseMove(AcGePoint2d(10, 11));
    // A move previews the whole array: 3 x 2 copies of 14 shapes make 84, the same number a click
    // later adds to the layer.
    EXPECT_EQ(b.Overlay(), 6u * (4 + 10));  // four sides and ten holes per copy
    op->OnLButtonDown(AcGePoint2d(10, 11));
    EXPECT_EQ(b.Overlay(), 0u);
    // Both tests fit a minimum width of the diameter plus half the gap: 0.5 + 0.15 = 0.65 here,
    // and 0.6 + 0.2 = 0.8 with the other parameters.
    EXPECT_DOUBLE_EQ(op->minWidth, 0.65);
    // Five holes have four steps between them, so the row is 4 * 0.8 = 3.2 long from first to last
    // centre.
    EXPECT_DOUBLE_EQ(op->rowLength, 3.2);

    // Each line gets five holes 0.8 apart, centred on the click.
    const std::vector<AcGePoint2d> holes = FirstCopyHoles(b);
    ASSERT_EQ(holes.size(), 10u);
    // The row starts half its length before the click, at 10 - 1.6 = 8.4, and ends at 11.6. The
    // second line was drawn from right to left, which must not turn or shift its row.
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(Near(holes[k], AcGePoint2d(8.4 + 0.8 * k, 10))) << k;
        EXPECT_TRUE(Near(holes[5 + k], AcGePoint2d(8.4 + 0.8 * k, 12))) << k;
    }
    // The 3 x 2 array: at x + 70, x + 140 and y + 200.
    const std::vector<ZrFlash*> pads = b.Holes();
    for (AcGePoint2d p :
         {AcGePoint2d(78.4, 10), AcGePoint2d(151.6, 12), AcGePoint2d(8.4, 210), AcGePoint2d(151.6, 212)})
        EXPECT_EQ(std::count_if(pads.begin(), pads.end(), [&](ZrFlash* f) { return Near(f->GetPosition(), p); }), 1)
            << p.x << "," << p.y;
    EXPECT_EQ(pads.size(), 60u);

    // The rectangle joins the row ends with lines of a new 0.08 aperture;
    // the holes use a new one of radius 0.25. Neither has a name.
    std::vector<ZrSeg*> sides;
    for (ZrEntity* e : b.layer->GetAllEntity())
        if (auto* s = dynamic_cast<ZrSeg*>(e); s && s->GetSymbol() != b.outline) sides.push_back(s);
    // Four sides for each of the six copies.
    ASSERT_EQ(sides.size(), 24u);
    auto* sideSym = dynamic_cast<ZrSymbolCircle*>(sides[0]->GetSymbol());
    auto* holeSym = dynamic_cast<ZrSymbolCircle*>(b.Holes()[0]->GetSymbol());
    ASSERT_TRUE(sideSym && holeSym);
    EXPECT_DOUBLE_EQ(sideSym->GetRadius(), 0.08);
    EXPECT_DOUBLE_EQ(holeSym->GetRadius(), 0.25);
    // The largest index in use is 1, yet new apertures start at 11, and the next one follows at
    // 12.
    EXPECT_EQ(sideSym->GetSymbolIndex(), 11);
    EXPECT_EQ(holeSym->GetSymbolIndex(), 12);
    EXPECT_EQ(std::wstring(sideSym->GetName()), L"");
    std::vector<AcGePoint2d> corners;
    for (int k = 0; k < 4; ++k) {
        // The first four sides form a closed loop in drawing order: side k ends where the next
        // begins, and the modulo leads side 3 back to side 0.
        EXPECT_TRUE(Near(sides[k]->GetEndPoint(), sides[(k + 1) % 4]->GetStartPoint()));
        corners.push_back(sides[k]->GetStartPoint());
    }
    for (AcGePoint2d c : {AcGePoint2d(8.4, 10), AcGePoint2d(11.6, 10), AcGePoint2d(11.6, 12), AcGePoint2d(8.4, 12)})
        EXPECT_EQ(std::count_if(corners.begin(), corners.end(), [&](AcGePoint2d q) { return Near(q, c); }), 1);

    // One undo step; a second click adds a second, identical pattern with the
    // same apertures.
    ASSERT_EQ(b.Undo()->count(), 1);
    const std::size_t before = b.layer->GetAllEntity().size();
    op->OnLButtonDown(AcGePoint2d(10, 11));
    EXPECT_EQ(b.Undo()->count(), 2);
    // Another 60 holes and 24 sides. The symbol count below stays at 3, the outline plus the two
    // created by the first click, so the second click looked its apertures up.
    EXPECT_EQ(b.layer->GetAllEntity().size(), before + 84);
    EXPECT_EQ(b.layer->GetAllSymbol().size(), 3u);
    std::vector<AcGePoint2d> all = FirstCopyHoles(b);
    ASSERT_EQ(all.size(), 20u);
    // Two identical patterns sort into neighbouring pairs, so entries 0 and 1 are the same hole,
    // then 2 and 3, up to 18 and 19.
    for (std::size_t k = 0; k < 20; k += 2) EXPECT_TRUE(Near(all[k], all[k + 1]));
    // Two clicks need two undos, which leave just the two drawn lines.
    b.Undo()->undo();
    b.Undo()->undo();
    EXPECT_EQ(b.layer->GetAllEntity().size(), 2u);

    // Another tool replaces it: the status text is emptied.
    b.target.Clear();
    b.ws->SetSingleSelectOperation();
    ASSERT_FALSE(b.target.Messages().empty());
    EXPECT_EQ(b.target.Messages()[0].code, 1144u);
    EXPECT_EQ(*b.target.Messages()[0].text, L"");
}

TEST(StampHole, ParametersSetTheRowsAtEveryClick) {
    StampBoard b;
    b.Line(5, 0, 5, 30);  // vertical lines 3 apart
    b.Line(8, 0, 8, 30);
    ZrSymbolCircle* existing = b.Round(0.08);
    StampHoleParam p;
    p.holeCount = 3;
    p.holeDiameter = 0.6;
    p.holeGap = 0.4;
    p.countX = 1;
    p.countY = 1;
    auto* op = b.Start(&p);
    ASSERT_NE(op, nullptr);
    // The click is not midway between the lines at 5 and 8. Its x only selects the pair, and its y
    // of 15 sets the middle of the rows.
    op->OnLButtonDown(AcGePoint2d(6, 15));
    EXPECT_DOUBLE_EQ(op->rowLength, 2.0);
    EXPECT_DOUBLE_EQ(op->minWidth, 0.8);
    std::vector<double> ys;
    for (ZrFlash* f : b.Holes()) {
        EXPECT_TRUE(std::fabs(f->GetPosition().x - 5) < 1e-9 || std::fabs(f->GetPosition().x - 8) < 1e-9);
        ys.push_back(f->GetPosition().y);
    }
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 6u);
    // Diameter 0.6 plus gap 0.4 gives a step of 1, so the three holes sit at y 14, 15 and 16. Both
    // lines have a hole at each height, hence equal neighbours after sorting.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ys[2 * k], 14 + k, 1e-9);
        EXPECT_NEAR(ys[2 * k + 1], 14 + k, 1e-9);
    }
    // The layer's own 0.08 aperture is reused.
    for (ZrEntity* e : b.layer->GetAllEntity()) {
        auto* s = dynamic_cast<ZrSeg*>(e);
        if (s && s->GetSymbol() != b.outline) {
            EXPECT_EQ(s->GetSymbol(), existing);
        }
    }
}

TEST(StampHole, NothingWithoutASuitablePair) {
    struct Case {
        const char* name;
        std::function<void(StampBoard&)> build;
        AcGePoint2d click;
        int holeCount;
    };
    const Case cases[] = {
        {"lines 0.5 apart", [](StampBoard& b) { b.Line(0, 10, 20, 10), b.Line(0, 10.5, 20, 10.5); }, {10, 10.25}, 5},
        {"click outside the gap", [](StampBoard& b) { b.Line(0, 10, 20, 10), b.Line(0, 12, 20, 12); }, {10, 13}, 5},
        {"short segments",
         [](StampBoard& b) {
             // The pairs are 2 apart as in the working case, but a segment is 0.9 long and cannot
             // hold a row of 3.2.
             for (double x = 5; x < 15; x += 1.0) b.Line(x, 10, x + 0.9, 10), b.Line(x, 12, x + 0.9, 12);
         },
         {10.4, 11},
         5},
        {"an arc",
         [](StampBoard& b) {
             b.Line(0, 10, 20, 10);
             ZrArc* arc = ZrArc::Create();
             arc->SetStartPoint(AcGePoint2d(0, 12));
             arc->SetEndPoint(AcGePoint2d(20, 12));
             arc->SetCenterPoint(AcGePoint2d(10, -88));
             arc->SetCCW(true);
             arc->SetSymbol(b.outline);
             b.layer->AppendEntity(arc);
         },
         {10, 11},
         5},
        {"across the lines", [](StampBoard& b) { b.Line(0, 10, 20, 10), b.Line(10, 0, 10, 20); }, {11, 11}, 5},
        {"no hole", [](StampBoard& b) { b.Line(0, 10, 20, 10), b.Line(0, 12, 20, 12); }, {10, 11}, 0},
        {"negative hole count", [](StampBoard& b) { b.Line(0, 10, 20, 10), b.Line(0, 12, 20, 12); }, {10, 11}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampBoard b;
        c.build(b);
        const std::size_t before = b.layer->GetAllEntity().size();
        auto* op = b.Start();
        ASSERT_NE(op, nullptr);
        // Set after the tool has started, so the count must be read at the move and the click and
        // not once at the start.
        op->param.holeCount = c.holeCount;
        op->OnMouseMove(c.click);
        EXPECT_EQ(b.Overlay(), 0u);
        op->OnLButtonDown(c.click);
        EXPECT_EQ(b.layer->GetAllEntity().size(), before);
        EXPECT_EQ(b.Undo()->count(), 0);
    }
}

TEST(StampHole, OfThreeLinesTheNearerPairWithTheLineNearestTheClick) {
    // Click 0.5 from the line at 12; the lines at 10 and 9 lie across the
    // gap, at 14 on the same side. Either order of the lines gives 10-12.
    for (bool reversed : {false, true}) {
        StampBoard b;
        const double ys[] = {9, 10, 12, 14};
        for (int k = 0; k < 4; ++k) {
            // Reversing the drawing order makes sure that the choice comes from distance and not
            // from which line is met first.
            const double y = ys[reversed ? 3 - k : k];
            b.Line(0, y, 20, y);
        }
        auto* op = b.Start();
        op->quad.clear();
        // Called directly to look at the chosen corners without adding anything. From the click
        // the lines are 2.5, 1.5, 0.5 and 2.5 away, so 12 is the nearest and 10 is the closer
        // partner across the gap.
        op->CalculateStampHole(b.layer, AcGePoint2d(10, 11.5));
        ASSERT_EQ(op->quad.size(), 4u);
        for (AcGePoint2d q : op->quad) EXPECT_TRUE(std::fabs(q.y - 10) < 1e-9 || std::fabs(q.y - 12) < 1e-9);
        // Corner 0 to 1 runs along the second line, 2 to 3 along the nearest.
        EXPECT_NEAR(op->quad[2].y, 12, 1e-9);
        EXPECT_NEAR(op->quad[0].y, 10, 1e-9);
    }
}

TEST(StampHole, NoWorkLayerIsReported) {
    StampBoard b;
    b.Line(0, 10, 20, 10);
    b.Line(0, 12, 20, 12);
    auto* op = b.Start();
    b.layer->SetWork(false);
    // Starting the tool has already sent its own status text, so the target is emptied to leave
    // just the message caused by the click.
    b.target.Clear();
    op->OnLButtonDown(AcGePoint2d(10, 11));
    ASSERT_EQ(b.target.Messages().size(), 1u);
    EXPECT_EQ(*b.target.Messages()[0].text, L"No work layer, please define work layer first");
    op->OnMouseMove(AcGePoint2d(10, 11));
    EXPECT_EQ(b.Overlay(), 0u);
    EXPECT_EQ(b.layer->GetAllEntity().size(), 2u);
}

}  // namespace
