// The board-size and fiducial-mark items on builder boards, headless and
// under a fake audit window, with their audit-log lines.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <string>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditMarkerPoints.h"
#include "deskshell/audititems/ZrAuditPCBSize.h"
#include "deskshell/audititems/tests/fake_audit_host.h"
#include "deskshell/audititems/tests/log_test_support.h"

namespace {

void OutlineRect(TestBoard& board, ZrLayerref* layer, const BoundBox& box) {
    // The modulo joins the last corner back to the first; without it the outline would stay open.
    const std::vector<AcGePoint2d> p = RectPoints(box);
    for (std::size_t i = 0; i < p.size(); ++i) board.AddLine(layer, p[i], p[(i + 1) % p.size()], 0.1);
}

TEST(BoardSizeItem, HeadlessTakesTheOutlineFindersBox) {
    // The rout layer exists in both rounds but stays empty in the second, so that round covers a
    // board with copper and no outline.
    for (const bool outline : {true, false}) {
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        // The copper is 30 x 20 and lies inside the 40 x 30 outline, so a size taken from the
        // copper would fail the checks below.
        board.AddRectRegion(gtl, BoundBox(5, 35, 5, 25));
        if (outline) OutlineRect(board, gko, BoundBox(0, 40, 0, 30));
        board.Finish();
        ZrAuditContext context;
        context.step = board.step();
        ZrAuditPCBSize item(&context);
        item.Run();
        // Graded as under the window, the size found as the text.
        EXPECT_EQ(item.state, outline ? 1 : 2);
        EXPECT_EQ(item.compareText, outline ? "40.00 x 30.00 mm" : "No outline found");
        EXPECT_EQ(item.resultValue.toString(), item.compareText);
        // The size is reported through the item's own texts; no kind is registered and no record
        // filed.
        EXPECT_TRUE(context.kinds.isEmpty());
        EXPECT_TRUE(context.results.isEmpty());
        LogFolder log;
        const std::vector<std::string> lines = ItemLogLines(item, log);
        ASSERT_EQ(lines.size(), 1u);  // no header
        const std::vector<std::string> cells = SplitCsv(lines[0]);
        ASSERT_EQ(cells.size(), 4u);
        if (outline) {
            // The box is checked within a tolerance, while the log cells are compared with the
            // item's own box, so they must match it to three decimals.
            EXPECT_NEAR(item.box.Width(), 40, 0.2);
            EXPECT_NEAR(item.box.Height(), 30, 0.2);
            EXPECT_EQ(item.GetScore(), 0);
            EXPECT_EQ(cells[1], auditlog::Fixed3(item.box.Width()));
            EXPECT_EQ(cells[2], auditlog::Fixed3(item.box.Height()));
        } else {
            EXPECT_FALSE(item.box.IsValid());
            EXPECT_EQ(item.GetScore(), 3);
            // A missing outline still fills both size cells, with these negative numbers, so the
            // line keeps its four cells.
            EXPECT_EQ(cells[1], "-2.000");
            EXPECT_EQ(cells[2], "-1.000");
        }
    }
}

TEST(BoardSizeItem, UnderTheWindowAsksItForTheSize) {
    const struct {
        bool found;
        BoundBox box;
        int state;
        int score;
    } cases[] = {
        {true, BoundBox(0, 50, 0, 20), 1, 0},
        {false, BoundBox(), 2, 3},
        // A box of no height is unusable even when the window says found.
        {true, BoundBox(0, 50, 3, 3), 1, 3},
        {true, BoundBox(0, 1e-9, 0, 20), 1, 3},
    };
    // The context gets no step here, so the size can come from the host alone. State and score are
    // judged apart: the state follows the host's found flag, the score follows the box. The last
    // two rows therefore pass with state 1 yet cost 3 points, and a width of 1e-9 counts as no
    // width.
    for (const auto& c : cases) {
        FakeAuditHost host;
        host.sizeFound = c.found;
        host.box = c.box;
        ZrAuditContext context;
        context.setAuditHost(&host);
        ZrAuditPCBSize item(&context);
        item.Run();
        // The calculation has to be requested before the size is fetched, and the fetch happens
        // even when nothing is found.
        EXPECT_EQ(host.calls, (QStringList{"OnPCBSizeCal(0,1)", "GetPCBSize"}));
        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_TRUE(context.kinds.isEmpty());
    }
}

// Outer layers with a mask each and a drill layer with one far hole.
struct MarkItemBoard {
    // Must stay the first member: the layer members are initialised by calls on board, and members
    // are initialised in declaration order.
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* topMask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* botMask = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrAuditContext context;
    MarkItemBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddHole(drl, {45, 45}, 0.3);
        // The step is handed over before the marks exist; each test adds its pads and calls Finish
        // on the board before it runs the item.
        context.step = board.step();
    }
    // A fiducial: a lone copper pad under a slightly larger mask opening.
    void Mark(ZrLayerref* copper, ZrLayerref* mask, AcGePoint2d p, double d) {
        board.AddRoundPad(copper, p, d);
        // A pad of 1.0 gets an opening of 1.1, which leaves 0.05 clear all round.
        board.AddRoundOpening(mask, p, d + 0.1);
    }
};

TEST(MarkerItem, GroupsByLayerAndDiameter) {
    MarkItemBoard b;
    for (double x : {5.0, 25.0, 40.0}) b.Mark(b.top, b.topMask, {x, 5}, 1.0);
    b.board.Finish();
    {
        ZrAuditMarkerPoints item(&b.context);
        // The marks of 1.0 lie below this size of 2, so they qualify; the last test covers a pad
        // that does not.
        item.SetJsonObject(QJsonObject{{"marker_value", 2}});
        item.Run();
        EXPECT_DOUBLE_EQ(item.markSize, 2.0);
        EXPECT_EQ(item.groupCount, 1);
        EXPECT_EQ(item.state, 2);  // one group only
        EXPECT_EQ(item.resultValue.toString(), "Has");
        EXPECT_EQ(item.compareText, "Has");
        EXPECT_EQ(item.messages, QStringList{QString()});
        // The text counts marks, three here, whereas groupCount counts groups, one here.
        EXPECT_EQ(item.resultText, "Your mark points size is3");
        EXPECT_DOUBLE_EQ(item.smallestMark, 1.0);
        EXPECT_EQ(item.GetScore(), 0);
        const QString name = item.GetName();
        EXPECT_EQ(b.context.kinds[name], QStringList{name});
        const auto& records = b.context.results[name]["gtl"][name];
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->mark, 1);
        EXPECT_DOUBLE_EQ(records[0]->value, 1.0);
        // The three marks share one record: its value is their common diameter and its entities
        // are the single pads.
        EXPECT_EQ(static_cast<ResultShowEntities*>(records[0])->entities.size(), 3u);
        // The key is the diameter as short text, "1" and not "1.00", with one list entry per mark.
        EXPECT_EQ(item.sizeMap.keys(), QStringList{"1"});
        EXPECT_EQ(item.sizeMap.value("1").size(), 3);
    }
}

TEST(MarkerItem, TwoDiametersMakeTwoGroupsAndTwoLogLines) {
    MarkItemBoard b;
    for (double x : {5.0, 25.0, 40.0}) b.Mark(b.top, b.topMask, {x, 5}, 1.0);
    // This mark differs from the other three in both layer and diameter. The second group lifts
    // the state to 1, and the text now counts 3 + 1 = 4 marks.
    b.Mark(b.bot, b.botMask, {10, 30}, 1.5);
    b.board.Finish();
    ZrAuditMarkerPoints item(&b.context);
    item.SetJsonObject(QJsonObject{{"marker_value", 2}});
    item.Run();
    EXPECT_EQ(item.groupCount, 2);
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.resultText, "Your mark points size is4");
    EXPECT_EQ(b.context.results[item.GetName()].size(), 2);  // gtl and gbl

    LogFolder log;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    // Header, record and one line for each of the two diameters.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(SplitCsv(lines[0]), (std::vector<std::string>{"", "marker count", "min marker", "time"}));
    const std::vector<std::string> record = SplitCsv(lines[1]);
    ASSERT_EQ(record.size(), 4u);
    // The "marker count" cell holds the number of groups, 2, not the 4 marks.
    EXPECT_EQ(record[1], "2");
    EXPECT_EQ(record[2], "1.00");
    // An empty first cell, the diameter, then its number of marks: three of 1.0 and, on the next
    // line, one of 1.5.
    EXPECT_EQ(lines[2], ",1,3");
    EXPECT_EQ(lines[3], ",1.5,1");
}

TEST(MarkerItem, WithoutMarksNoneAndAWarning) {
    const struct {
        bool opened;
        double markValue;
        const char* what;
    } cases[] = {{false, 2.0, "pad covered by mask"}, {true, 0.9, "pad not below the rule's size"}};
    // Each row breaks one condition. The first pad has no mask opening at all; the second is
    // opened, but its 1.0 is not below the rule's 0.9.
    for (const auto& c : cases) {
        MarkItemBoard b;
        if (c.opened)
            b.Mark(b.top, b.topMask, {5, 5}, 1.0);
        else
            b.board.AddRoundPad(b.top, {5, 5}, 1.0);
        b.board.Finish();
        ZrAuditMarkerPoints item(&b.context);
        item.SetJsonObject(QJsonObject{{"marker_value", c.markValue}});
        item.Run();
        EXPECT_EQ(item.groupCount, 0) << c.what;
        EXPECT_EQ(item.state, 2);
        EXPECT_EQ(item.resultValue.toString(), "None");
        EXPECT_EQ(item.compareText, "None");
        EXPECT_TRUE(item.messages.isEmpty());
        EXPECT_TRUE(b.context.results.isEmpty());
        EXPECT_EQ(item.resultText, "Your mark points size is0");

        LogFolder log;
        const std::vector<std::string> lines = ItemLogLines(item, log);
        ASSERT_EQ(lines.size(), 2u);  // no diameter lines
        EXPECT_EQ(SplitCsv(lines[1])[1], "0");
        // With no mark to lower it, the smallest diameter is still infinite and is written as
        // "inf", so a reader of the log must accept that cell as well as a number.
        EXPECT_EQ(SplitCsv(lines[1])[2], "inf");
    }
}

}  // namespace
