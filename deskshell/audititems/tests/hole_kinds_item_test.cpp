// The special-hole item: half, blind and laser hole grading from tables, the
// blind-hole spacing with its measured value, square-hole layers and the
// interrupt on builder boards.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "auditcore/outline/HalfHoleAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/audititems/ZrAuditHoleKinds.h"

using namespace padedge;

namespace {

const QString kSpecial = QStringLiteral("SpecialHole");
// The position is the kind index shared by the grades vector, kindStates, the messages and the
// kind argument of GradeDrlTables. Reordering the names would break all of them.
const QString kSpecialKinds[] = {"Half Hole", "Blind/buride via", "blind drl distance", "Laser Hole",
                                 "Squared / Rectangle-shaped Hole"};

// An item that has read the shipped limits (no step: nothing found).
struct SpecialItem {
    // Declared before the item, which takes its address, and so also destroyed after it.
    ZrAuditContext context;
    ZrAuditSpecialHole item{&context};
    explicit SpecialItem(const QJsonObject& changes = {}) {
        // The changes replace single entries of the shipped rule. The rule has to be set before
        // Run, and Run has to come before the Grade calls, which compare with the limits it read.
        item.SetJsonObject(RuleWith("SpecialHole", changes));
        item.Run();
    }
};

// Half-hole groups and hole tables on two drill layers, one hole each.
struct SpecialTables {
    // Declared first because the layers below are made from it; groups and tables own what the
    // returned lists only point to.
    TestBoard board;
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrLayerref* blind = board.AddDrill(L"blind", 1, 2);
    std::vector<std::unique_ptr<HalfHoleGroup>> groups;
    std::vector<std::unique_ptr<DrlTable>> tables;
    double x = 0.0;
    // Makes one group with one hole for each size, all on "drl". The groups keep the order of the
    // sizes, so the pass flags can be compared by position.
    std::vector<HalfHoleGroup*> Half(const std::vector<double>& sizes) {
        std::vector<HalfHoleGroup*> list;
        for (double d : sizes) {
            groups.push_back(std::make_unique<HalfHoleGroup>());
            HalfHoleGroup* g = groups.back().get();
            g->drlLayer = drl;
            g->signLayer = gbl;
            g->dia = d;
            g->holes.push_back(board.AddHole(drl, {x += 5.0, 1.0}, d));
            list.push_back(g);
        }
        return list;
    }
    // Serves both blind and laser cases: the tables carry nothing that tells the two apart, so the
    // kind index passed to GradeDrlTables decides.
    std::vector<DrlTable*> Holes(const std::vector<double>& sizes) {
        std::vector<DrlTable*> list;
        for (double d : sizes) {
            tables.push_back(std::make_unique<DrlTable>());
            DrlTable* t = tables.back().get();
            t->layer = blind;
            t->dia = d;
            t->holes.push_back(board.AddHole(blind, {x += 5.0, 1.0}, d));
            list.push_back(t);
        }
        return list;
    }
};

// The two rules run in opposite directions. Small half holes are bad: 0.4 is below 0.499999 and
// gives 3, while 0.8 and even 1.2 give 2, since any half hole warns. Large blind or laser holes
// are bad: 0.2 is above 0.118999 and gives 3, while a hole exactly at the limit gives 2. A kind
// without holes stays at 1.
TEST(SpecialHoleItem, GradesHalfBlindAndLaserHoles) {
    // Shipped: halfhole 0.499999, halfhole_gen 1, blindhole 0.118999.
    const struct {
        const char* name;
        std::vector<double> half, blind, laser;
        std::vector<int> states;  // per kind
        std::vector<bool> halfPasses;
    } cases[] = {
        {"nothing", {}, {}, {}, {1, 1, 1, 1, 1}, {}},
        {"half hole above gen passes yet warns", {1.2}, {}, {}, {2, 1, 1, 1, 1}, {true}},
        {"half hole between limits warns", {0.8}, {}, {}, {2, 1, 1, 1, 1}, {false}},
        {"half hole below halfhole is an error", {1.2, 0.4}, {}, {}, {3, 1, 1, 1, 1}, {true, false}},
        {"blind via above blindhole is an error", {}, {0.2}, {}, {1, 3, 1, 1, 1}, {}},
        {"blind via at blindhole warns", {}, {0.118999}, {}, {1, 2, 1, 1, 1}, {}},
        {"laser holes the same way", {}, {}, {0.1, 0.15}, {1, 1, 1, 3, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpecialTables t;
        SpecialItem s;
        std::vector<KindGrade> grades(5);
        s.item.GradeHalfHoles(t.Half(c.half), nullptr, grades[0]);
        // The index picks the kind name the records are filed under and must match the slot of the
        // grade passed with it.
        s.item.GradeDrlTables(t.Holes(c.blind), 1, grades[1]);
        s.item.GradeDrlTables(t.Holes(c.laser), 3, grades[3]);
        s.item.Finish(grades);
        std::vector<int> states;
        for (const KindGrade& g : grades) states.push_back(g.state);
        EXPECT_EQ(states, c.states);
        // The order reads the half and blind kinds of the finished run.
        EXPECT_EQ(s.item.kindStates, c.states);
        // Found means a state above 1, not a failed record: the 1.2 mm half hole passes its limit
        // and is still found.
        EXPECT_EQ(s.item.FoundHalfHoles(), c.states[0] > 1);
        EXPECT_EQ(s.item.FoundBlindHoles(), c.states[1] > 1);
        const int worst = *std::max_element(c.states.begin(), c.states.end());
        EXPECT_EQ(s.item.state, worst);
        EXPECT_EQ(s.item.resultValue.toString(), worst == 1 ? "None" : "Has");
        EXPECT_EQ(s.item.compareText, worst == 1 ? "None" : "Has");
        // The score is 1 for every finished run, from "nothing" to an error, so it says nothing
        // about the outcome.
        EXPECT_EQ(s.item.GetScore(), 1);
        EXPECT_EQ(PassFlags(Filed(s.context, kSpecial, "drl", kSpecialKinds[0])), c.halfPasses);
        EXPECT_EQ(Filed(s.context, kSpecial, "blind", kSpecialKinds[1]).size(), c.blind.size());
        EXPECT_EQ(Filed(s.context, kSpecial, "blind", kSpecialKinds[3]).size(), c.laser.size());
        std::vector<int> withMessage;
        for (int k = 0; k < 5; ++k)
            if (c.states[k] > 1) withMessage.push_back(k);
        EXPECT_EQ(MessageKinds(s.item.GetMessages()), withMessage);
    }
}

// The layers come in the order drill, the group's signal layer, outline, and the record is filed
// under the first. The message gives the size in millimetres with two decimals, unlike the blind
// spacing messages, which use mil.
TEST(SpecialHoleItem, HalfHoleRecordsShowTheOutline) {
    SpecialTables t;
    ZrLayerref* outline = t.board.AddLayer(L"gko", LAYER_ROUT);
    SpecialItem s;
    std::vector<KindGrade> grades(5);
    s.item.GradeHalfHoles(t.Half({0.4}), outline, grades[0]);
    s.item.Finish(grades);
    const std::vector<ResultBase*> filed = Filed(s.context, kSpecial, "drl", kSpecialKinds[0]);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0]->layers, (std::vector<ZrLayerref*>{t.drl, t.gbl, outline}));
    EXPECT_EQ(filed[0]->mark, 1);
    EXPECT_EQ(s.item.GetMessages()[0], "Your half min metal hole is 0.40mm, half min metal hole red");
}

// The shipped limits leave little room for a warning: 0.15 is already an error and 0.16 passes.
// The second case therefore raises blind_distance_up to 0.2, so that 0.1778 mm falls between the
// limits. The messages show the spacing in mil: 0.15 / 0.0254 = 5.91 and 0.1778 / 0.0254 = 7.00.
TEST(SpecialHoleItem, BlindSpacingShowsTheMeasuredSpacing) {
    const struct {
        const char* name;
        QJsonObject changes;
        double spacing;
        int state;
        const char* message;
    } cases[] = {
        {"at blind_distance_low is an error", {}, 0.15, 3,
         "The minimum limit of the original factory is 6~8 mil, less than 8 mil will affect the reliability of the "
         "product; your \"blind hole\" minimum spacing is 5.91mil, it is recommended that the minimum spacing of "
         "\"blind holes\" >= 8 mil"},
        {"between low and up is a warning", {{"blind_distance_up", 0.2}}, 0.1778, 2,
         "The minimum spacing of your \"blind and buried vias\" of 7.00 mil will affect production efficiency and "
         "quality yield. It is recommended that the minimum spacing of \"blind and buried vias\" is >= 8mil"},
        {"above up passes", {}, 0.16, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpecialTables t;
        SpecialItem s(c.changes);
        std::vector<ZrLayerref*> layers{t.blind, t.drl};
        // The first record is as long as the spacing passed to GradeBlindSpacing and the second is
        // 0.3 mm, so the measured spacing is also the smallest of the two.
        std::vector<ResultBase*> records{
            TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(c.spacing, 0), layers, 0.0508),
            TransToResultSegSpirit(AcGePoint2d(0, 5), AcGePoint2d(0.3, 5), layers, 0.0508)};
        std::vector<KindGrade> grades(5);
        s.item.GradeBlindSpacing(records, c.spacing, grades[2]);
        s.item.Finish(grades);
        EXPECT_EQ(grades[2].state, c.state);
        EXPECT_EQ(s.item.GetMessages()[2], c.message);
        // Filed under the second layer of each record; the item counts them.
        EXPECT_EQ(Filed(s.context, kSpecial, "drl", kSpecialKinds[2]).size(), 2u);
        // Both records are counted and filed whatever the state, including the case that passes.
        EXPECT_EQ(s.item.blindDistanceCount, 2);
        EXPECT_DOUBLE_EQ(s.item.smallestBlindDistance, c.spacing);
        // A passing spacing is left out, as the result number is only expected to show the spacing
        // once the kind warns or fails.
        if (c.state > 1) {
            EXPECT_FLOAT_EQ(s.item.resultNumber, static_cast<float>(c.spacing));
        }
    }
}

// Three drill layers marked as square-hole layers beside a through layer.
struct SquareBoard {
    TestBoard board;
    SquareBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.AddHole(drl, {5, 5}, 0.5);
        for (const wchar_t* name : {L"sq1", L"sq2", L"sq3"}) {
            ZrLayerref* square = board.AddDrill(name, 2, -1, -1);
            board.AddHole(square, {20, 20}, 1.0);
        }
        // Called after the last layer and hole have been added and before a test hands the step to
        // an item.
        board.Finish();
    }
};

// Each square-hole layer gives one record whose value is a running number, 0, 1, 2 in layer order,
// and not a size: the holes are all 1.0 mm. That is why isLength is false.
TEST(SpecialHoleItem, SquareHoleLayersOnABuilderBoard) {
    SquareBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditSpecialHole item(&context);
    item.SetJsonObject(ShippedRule("SpecialHole"));
    item.Run();
    std::vector<double> values;
    for (const wchar_t* name : {L"sq1", L"sq2", L"sq3"}) {
        const std::vector<ResultBase*> filed =
            Filed(context, kSpecial, QString::fromWCharArray(name), kSpecialKinds[4]);
        ASSERT_EQ(filed.size(), 1u);
        EXPECT_FALSE(filed[0]->isLength);
        values.push_back(filed[0]->value);
    }
    EXPECT_EQ(values, (std::vector<double>{0.0, 1.0, 2.0}));
    // A lower bound only, as the square holes bring a warning and another kind could raise the
    // state further.
    EXPECT_GE(item.state, 2);
    EXPECT_EQ(item.GetMessages()[4], "There are square holes yellow");
    EXPECT_EQ(item.resultValue.toString(), "Has");
    const std::vector<std::string> cells = LoggedValues(item);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], "100");
    // One for each of the three square-hole layers.
    EXPECT_EQ(cells[3], "3");
}

// Blind holes found both ways: a drill layer marked blind, and a span drill
// whose holes meet only the top and inner copper. Holes of 0.1 to 0.3 mm, so
// that some are laser holes.
struct BlindBoard {
    TestBoard board;
    BlindBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        std::vector<ZrLayerref*> copper;
        for (const wchar_t* name : {L"gtl", L"l2", L"l3", L"gbl"}) copper.push_back(board.AddLayer(name, LAYER_SIGNAL));
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.AddHole(drl, {5, 5}, 0.5, 2);
        ZrLayerref* marked = board.AddDrill(L"marked", 3, 1, 2);
        ZrLayerref* span = board.AddDrill(L"span", 1, 3);
        // Both layers get all five sizes, "marked" in rising and "span" in falling order through
        // sizes[4 - i], so the results can't depend on where a size sits.
        const double sizes[] = {0.1, 0.15, 0.168, 0.17, 0.3};
        for (int i = 0; i < 5; ++i) {
            board.AddHole(marked, {10.0 + 3 * i, 10}, sizes[i], 2);
            const AcGePoint2d at(10.0 + 3 * i, 30);
            board.AddHole(span, at, sizes[4 - i], 2);
            // Pads on gtl, l2 and l3 but not on gbl, so the holes of "span" don't reach the bottom
            // copper. At 0.45 mm each pad is wider than the largest hole, 0.3 mm.
            for (int l = 0; l < 3; ++l) board.AddRoundPad(copper[l], at, 0.45);
        }
        board.Finish();
    }
};

TEST(SpecialHoleItem, BlindAndLaserRecordsFollowTheAnalyserTables) {
    BlindBoard b;
    // A second analyser on the same step, separate from the one the item gets through its context,
    // so that the filed records are compared with tables read directly.
    DrillAnalyze reference;
    reference.step = b.board.step();
    // Must run before blindTables and laserTables are read below.
    ASSERT_TRUE(reference.IslaserHole());
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditSpecialHole item(&context);
    item.SetJsonObject(ShippedRule("SpecialHole"));
    item.Run();
    for (const char* layer : {"marked", "span"}) {
        SCOPED_TRACE(layer);
        // Counts holes, not tables, because a table can hold several holes and the item files one
        // record per hole.
        std::size_t blind = 0, laser = 0;
        const std::wstring name = QString(layer).toStdWString();
        for (const DrlTable* t : reference.blindTables)
            if (t->layer->GetLayer()->GetName() == name) blind += t->holes.size();
        for (const DrlTable* t : reference.laserTables)
            if (t->layer->GetLayer()->GetName() == name) laser += t->holes.size();
        // The fixed numbers keep the comparison from passing with nothing found on either side.
        // The laser holes are among the blind ones as well: all 5 count as blind, and 3 of them,
        // matching the sizes 0.1, 0.15 and 0.168, also as laser.
        EXPECT_EQ(blind, 5u);
        EXPECT_EQ(laser, 3u);
        EXPECT_EQ(Filed(context, kSpecial, layer, kSpecialKinds[1]).size(), blind);
        EXPECT_EQ(Filed(context, kSpecial, layer, kSpecialKinds[3]).size(), laser);
    }
    // The through layer must stay out of the blind records.
    EXPECT_TRUE(Filed(context, kSpecial, "drl", kSpecialKinds[1]).empty());
}

// State 0 is kept for a run that did not finish, apart from the 1 of a run that found nothing. The
// square-hole layers would give records in a full run, so the empty lists show that the interrupt
// took effect.
TEST(SpecialHoleItem, InterruptedRunEndsInStateZero) {
    SquareBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditSpecialHole item(&context);
    item.SetJsonObject(ShippedRule("SpecialHole"));
    RunInterrupted(item);
    EXPECT_EQ(item.state, 0);
    EXPECT_TRUE(item.kindStates.empty());
    // Has to answer false with kindStates empty, so it can't index the list unchecked.
    EXPECT_FALSE(item.FoundHalfHoles());
    EXPECT_EQ(item.GetScore(), 0);
    EXPECT_TRUE(item.GetMessages().isEmpty());
    EXPECT_TRUE(Filed(context, kSpecial, "sq1", kSpecialKinds[4]).empty());
    // A later run that is not interrupted finishes normally.
    item.Run();
    // The same item and context are used again, so nothing of the interrupted run may linger.
    EXPECT_GE(item.state, 2);
    EXPECT_EQ(item.GetScore(), 1);
}

}  // namespace
