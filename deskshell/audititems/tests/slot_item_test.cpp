// The slot item: grading of slot tables, the ratio compared with the ratio
// limits, and a run of the real analyser on a builder board.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrSeg.h"
#include "deskshell/audititems/ZrAuditSlot.h"

using namespace padedge;

namespace {

const QString kSlotItem = QStringLiteral("Slot");
// The position in this array is the kind number. GetWorstKind, the filed counts and the message
// list all go by it, so the order has to stay 0 min slot, 1 max metal slot, 2 ratio.
const QString kSlotKinds[] = {"Min Slot", "Max Metal Slot", "Slot Ratio"};

struct SlotSpec {
    double width;
    double ratio;
};

// Slot tables made for a grading table on the drill layer "drl", one slot
// feature each.
struct SlotTables {
    // Declared first because the initialiser of drl already calls board, and members are
    // initialised in declaration order.
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    // Owns the tables, while the list given to GradeSlots holds bare pointers to them, so this
    // struct must outlive the grading.
    std::vector<std::unique_ptr<SlotTable>> owned;
    ZrAuditSlot::Tables tables;
    explicit SlotTables(const std::vector<SlotSpec>& specs) {
        double y = 0.0;
        for (const SlotSpec& s : specs) {
            owned.push_back(std::make_unique<SlotTable>());
            SlotTable* t = owned.back().get();
            t->layer = drl;
            t->width = s.width;
            t->ratio = s.ratio;
            t->length = s.width * s.ratio;
            y += 10.0;
            t->slots.push_back(board.AddSlot(drl, {1.0, y}, {1.0 + t->length, y}, std::max(s.width, 0.01)));
            tables.push_back(t);
        }
    }
};

TEST(SlotItem, GradesSlotTables) {
    // Shipped: minSlot gen 0.800001, up 0.569999, low 0.449001;
    // maxMetalSlot 5.79999; slotRatio gen 2, up 1.98, low 1.49.
    const struct {
        const char* name;
        std::vector<SlotSpec> slots;
        int state;
        // When two kinds share the worst state, the lower number wins: slots of 0.5 mm and 6 mm
        // are both warnings and give 0. It is also 0 when nothing is wrong, so read it together
        // with state.
        int worstKind;
        // One point for each kind that has a message, an error counting no more than a warning:
        // the 0.4 mm slot scores 1, a narrow and a wide warning together score 2.
        int score;
        const char* value;
        const char* compare;
        // Records per kind, in kind order. Filing and complaining differ: a width of 0.7 lies
        // between up and gen, so it is filed but brings no message, while a width at gen or above
        // is not filed as a min slot.
        std::vector<std::size_t> filed;
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"no slots", {}, 1, 0, 0, ">0.80mm", ">", {0, 0, 0}, {}},
        {"width at up is a warning", {{0.569999, 3.0}}, 2, 0, 1, "0.57mm", "", {1, 0, 0}, {0}},
        {"width at low is a warning", {{0.449001, 3.0}}, 2, 0, 1, "0.45mm", "", {1, 0, 0}, {0}},
        {"width below low is an error", {{0.4, 3.0}}, 3, 0, 1, "0.40mm", "", {1, 0, 0}, {0}},
        {"width at gen is not reported", {{0.800001, 3.0}}, 1, 0, 0, ">0.80mm", ">", {0, 0, 0}, {}},
        {"width between up and gen passes", {{0.7, 3.0}}, 1, 0, 0, "0.70mm", "", {1, 0, 0}, {}},
        {"width at the metal limit is not reported", {{5.79999, 3.0}}, 1, 0, 0, ">0.80mm", ">", {0, 0, 0}, {}},
        {"wider than the metal limit is a warning", {{6.0, 3.0}}, 2, 1, 1, "6.00mm", "", {0, 1, 0}, {1}},
        {"1 mm slot of ratio 1.2 is an error", {{1.0, 1.2}}, 3, 2, 1, "1.20", "", {0, 0, 1}, {2}},
        {"2.5 mm slot of ratio 1.2 is rated too", {{2.5, 1.2}}, 3, 2, 1, "1.20", "", {0, 0, 1}, {2}},
        {"ratio 1.6 is a warning", {{1.0, 1.6}}, 2, 2, 1, "1.60", "", {0, 0, 1}, {2}},
        {"ratio at up is not reported", {{1.0, 1.98}}, 1, 0, 0, ">0.80mm", ">", {0, 0, 0}, {}},
        {"narrow and wide warnings tie: kind 0", {{0.5, 3.0}, {6.0, 3.0}}, 2, 0, 2, "0.50mm", "", {1, 1, 0},
         {0, 1}},
        {"wide and ratio warnings tie: kind 1", {{6.0, 3.0}, {1.0, 1.6}}, 2, 1, 2, "6.00mm", "", {0, 1, 1}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotTables slots(c.slots);
        ZrAuditContext context;
        ZrAuditSlot item(&context);
        item.SetJsonObject(ShippedRule("Slot"));
        item.Run();  // no step: the table stays empty; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradeSlots(slots.tables);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_EQ(context.kinds[kSlotItem], QStringList({kSlotKinds[0], kSlotKinds[1], kSlotKinds[2]}));
        ASSERT_EQ(item.GetMessages().size(), 3);
        EXPECT_EQ(MessageKinds(item.GetMessages()), c.kindsWithMessage);
        for (int k = 0; k < 3; ++k) {
            const std::vector<ResultBase*> filed = Filed(context, kSlotItem, "drl", kSlotKinds[k]);
            EXPECT_EQ(filed.size(), c.filed[k]) << k;
            for (const ResultBase* r : filed) {
                EXPECT_EQ(r->mark, 1);
                EXPECT_EQ(r->isLength, k != 2);
                // Kind 0 is left out because it alone files a slot that passes in this table (0.7
                // mm); the records of the other two kinds here are warnings or errors.
                if (k != 0) {
                    EXPECT_FALSE(r->overLimit);
                }
            }
        }
        // Every slot lowers the smallest ratio, reported or not.
        double smallest = 1000.0;
        // The search starts at 1000, so the case without slots expects that value, and the pair of
        // ratios 3.0 and 1.6 expects 1.6.
        for (const SlotSpec& s : c.slots) smallest = std::min(smallest, s.ratio);
        EXPECT_DOUBLE_EQ(item.smallestRatio, smallest);
    }
}

TEST(SlotItem, MessageTexts) {
    // Each slot trips one kind: 0.4 is below low 0.449001 (red), 6.0 is above 5.79999 (yellow),
    // and ratio 1.6 lies between 1.49 and 1.98 (yellow). The ratios of 3.0 and the width of 1.0
    // stay outside the limits.
    SlotTables slots({{0.4, 3.0}, {6.0, 3.0}, {1.0, 1.6}});
    ZrAuditContext context;
    ZrAuditSlot item(&context);
    item.SetJsonObject(ShippedRule("Slot"));
    item.Run();
    item.GradeSlots(slots.tables);
    EXPECT_EQ(item.GetMessages(), QStringList({"Your min slot is red0.40mm, min slot red",
                                               "Your max metal slot is yellow6.00mm, max metal slot yellow",
                                               "Your slot ratio is yellow1.60slot ratio yellow"}));
    EXPECT_EQ(item.GetScore(), 3);
}

// Two copper layers in a 50 mm square, and a drill layer "drl" when asked.
ZrLayerref* TwoLayerBoard(TestBoard& board, bool drill) {
    board.SetProfile(BoundBox(0, 50, 0, 50));
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddLayer(L"gbl", LAYER_SIGNAL);
    return drill ? board.AddDrill(L"drl") : nullptr;
}

// A run of the slot item with the shipped rule on the board's step.
struct SlotRun {
    ZrAuditContext context;
    std::unique_ptr<ZrAuditSlot> item;
    explicit SlotRun(TestBoard& board) {
        // The step must be set before Run, and the board finished before a SlotRun is made,
        // because this constructor already runs the whole item.
        context.step = board.step();
        item = std::make_unique<ZrAuditSlot>(&context);
        item->SetJsonObject(ShippedRule("Slot"));
        item->Run();
    }
};

TEST(SlotItem, RealAnalyserOnABuilderBoard) {
    TestBoard board;
    ZrLayerref* drl = TwoLayerBoard(board, true);
    board.AddHole(drl, {40, 40}, 0.5);
    // 1 mm wide, 1.2 mm long from end to end.
    board.AddSlot(drl, {10, 10}, {10.2, 10}, 1.0);
    board.Finish();

    SlotRun run(board);
    DrillAnalyze* drill = run.context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    ASSERT_EQ(drill->slotTables.size(), 1u);
    EXPECT_NEAR(drill->slotTables[0]->width, 1.0, 1e-6);
    const std::vector<ResultBase*> ratio = Filed(run.context, kSlotItem, "drl", kSlotKinds[2]);
    ASSERT_EQ(ratio.size(), 1u);
    // Centres 0.2 mm apart plus two half widths of 0.5 make 1.2 mm; divided by the width of 1.0
    // the ratio is 1.2, below low 1.49, hence state 3.
    EXPECT_NEAR(ratio[0]->value, 1.2, 1e-6);
    EXPECT_EQ(run.item->state, 3);
    EXPECT_EQ(run.item->GetWorstKind(), 2);
    // The log also carries widths that were not filed: 1.0 mm lies above gen, yet it fills both
    // width cells, as the only slot is at once the narrowest and the widest.
    EXPECT_EQ(LoggedValues(*run.item), (std::vector<std::string>{"1.000", "1.000", "1.200"}));
}

// Without a slot (no drill layer, or holes only) the log holds no ratio: the
// search's start value 1000 never shows, the cells read "none".
TEST(SlotItem, LogWithoutSlotsShowsNoStartValue) {
    for (const bool holes : {false, true}) {
        TestBoard board;
        ZrLayerref* drl = TwoLayerBoard(board, holes);
        if (drl) board.AddHole(drl, {40, 40}, 0.5);
        board.Finish();
        SlotRun run(board);
        EXPECT_EQ(run.item->state, 1) << holes;
        // Both boards give the same three cells, so a missing drill layer and one with round holes
        // only cannot be told apart in the log.
        EXPECT_EQ(LoggedValues(*run.item), (std::vector<std::string>{"100", "-1", "100"})) << holes;
    }
}

}  // namespace
