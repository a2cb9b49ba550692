// The annular ring item: grading of ring tables, the analyser's ring limit
// raised to the widest warning limit, and a run of the real analyser on a
// builder board.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/ZrRingHole.h"

using namespace padedge;

namespace {

const QString kRing = QStringLiteral("RingHole");
const QString kViaRing = QStringLiteral("Via Ring Hole");
const QString kPthRing = QStringLiteral("Pth Ring Hole");

// Ring records made for a grading table on a drill layer "drl" measured on
// the signal layer "gtl": one record per width, its two points that far apart.
struct RingRecords {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    std::vector<std::unique_ptr<HoleSegDistResult>> owned;
    ZrRingHole::Rings Make(const std::vector<double>& widths) {
        ZrRingHole::Rings rings;
        double y = 0.0;
        for (double w : widths) {
            owned.push_back(std::make_unique<HoleSegDistResult>());
            HoleSegDistResult* r = owned.back().get();
            r->dist = w;
            r->drlLayer = drl;
            r->signLayer = gtl;
            // From x = 0, so that the points' distance is w exactly.
            r->fst = AcGePoint2d(0.0, y += 5.0);
            r->snd = AcGePoint2d(w, y);
            rings.push_back(r);
        }
        return rings;
    }
};

TEST(RingHoleItem, GradesRingTables) {
    // Shipped: via up 0.15, low 0.0950001; component up 0.2, low 0.15.
    const struct {
        const char* name;
        double copperFactor;
        std::vector<double> component;
        std::vector<double> via;
        int state;
        std::vector<int> kindsWithMessage;  // 0 via, 1 component
        std::vector<bool> componentPass;
        std::vector<bool> viaPass;
    } cases[] = {
        {"no rings", 0.0, {}, {}, 1, {}, {}, {}},
        {"wide rings pass", 0.0, {0.25}, {0.2}, 1, {}, {true}, {true}},
        {"via ring at up is a warning", 0.0, {}, {0.15}, 2, {0}, {}, {false}},
        {"via ring at low is a warning", 0.0, {}, {0.0950001}, 2, {0}, {}, {false}},
        {"ring of width 0 is an error", 0.0, {}, {0.0}, 3, {0}, {}, {false}},
        {"1 oz component ring 0.2 is a warning", 0.0, {0.2}, {}, 2, {1}, {false}, {}},
        {"2 oz component ring 0.2 is an error", 1.0, {0.2}, {}, 3, {1}, {false}, {}},
        {"2 oz via ring 0.16 no longer passes", 1.0, {}, {0.16, 0.25}, 2, {0}, {}, {false, true}},
        {"only component holes bad", 0.0, {0.1}, {0.3}, 3, {1}, {false}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RingRecords records;
        ZrAuditContext context;
        context.copperFactor = c.copperFactor;
        ZrRingHole item(&context);
        item.SetJsonObject(ShippedRule("RingHole"));
        item.Run();  // no step: nothing listed; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradeRings(records.Make(c.component), records.Make(c.via));

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), 0);
        EXPECT_EQ(context.kinds[kRing], QStringList({kViaRing, kPthRing}));
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(MessageKinds(messages), c.kindsWithMessage);
        EXPECT_EQ(PassFlags(Filed(context, kRing, "drl", kPthRing)), c.componentPass);
        EXPECT_EQ(PassFlags(Filed(context, kRing, "drl", kViaRing)), c.viaPass);
        const bool has = c.state != 1;
        EXPECT_EQ(item.resultValue.toString(), has ? "Has" : "None");
        EXPECT_EQ(item.compareText, has ? "Has" : "None");
        EXPECT_EQ(item.GetResultText(), has ? "There are Ring holes" : "");
        // The summary number and kind are never set by this item.
        EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);
        EXPECT_EQ(item.GetWorstKind(), 0);
    }
}

TEST(RingHoleItem, RecordsAndMessagesShowEachClassNarrowestRing) {
    RingRecords records;
    ZrAuditContext context;
    ZrRingHole item(&context);
    item.SetJsonObject(ShippedRule("RingHole"));
    item.Run();
    item.GradeRings(records.Make({0.1778, 0.16}), records.Make({0.0508, 0.127}));
    const std::vector<ResultBase*> vias = Filed(context, kRing, "drl", kViaRing);
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_NEAR(vias[0]->value, 0.0508, 1e-9);
    EXPECT_EQ(vias[0]->layers.size(), 2u);
    EXPECT_EQ(item.GetMessages(),
              QStringList({"Your through hole ring is2.00,which will affect production efficiency and electrical "
                           "reliability. It is suggested that the minimum ring of through hole ring is >= 5 mil",
                           "Your minimum plug-in hole welding ring is 6.30mil, which will affect the reliability of "
                           "the product. It is recommended that the minimum plug-in hole welding ring be >= 8 mil"}));
}

// Plated holes on one drill layer with pads on the top signal layer: a
// component hole with a 0.1 mm ring, a via with a 0.14 mm ring (wider than
// the analyser's own 0.127 mm limit, narrower than the via warning limit)
// and a via with a wide ring.
struct RingBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* drl;
    RingBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        board.AddRoundPad(gtl, {10, 10}, 1.0);
        board.AddHole(drl, {10, 10}, 0.8, 0);
        board.AddRoundPad(gtl, {20, 10}, 0.6);
        board.AddHole(drl, {20, 10}, 0.32, 2);
        board.AddRoundPad(gtl, {30, 10}, 1.0);
        board.AddHole(drl, {30, 10}, 0.3, 2);
        board.Finish();
    }
};

TEST(RingHoleItem, RealAnalyserListsRingsUpToTheWarningLimit) {
    RingBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrRingHole item(&context);
    item.SetJsonObject(ShippedRule("RingHole"));
    item.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    EXPECT_NEAR(drill->ringLimit, 0.2, 1e-9);
    EXPECT_FALSE(drill->drlTables.empty());

    const std::vector<ResultBase*> component = Filed(context, kRing, "drl", kPthRing);
    ASSERT_EQ(component.size(), 1u);
    EXPECT_NEAR(component[0]->value, 0.1, 1e-6);
    const std::vector<ResultBase*> vias = Filed(context, kRing, "drl", kViaRing);
    ASSERT_EQ(vias.size(), 1u);
    EXPECT_NEAR(vias[0]->value, 0.14, 1e-6);
    EXPECT_FALSE(vias[0]->overLimit);
    EXPECT_EQ(item.state, 3);
    EXPECT_EQ(MessageKinds(item.GetMessages()), (std::vector<int>{0, 1}));
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"0.100", "0.140"}));
}

// Component holes in 1 mm pads on a board with and without its drill layer.
// Rings found in an order other than their size: the log gives the narrowest
// whatever the order. Without a drill layer there are no rings to list.
TEST(RingHoleItem, LogHoldsTheNarrowestRingOfTheBoard) {
    // Hole diameters 0.64, 0.7 and 0.8 give rings of 0.18, 0.15 and 0.1 mm.
    const struct {
        const char* name;
        bool drillLayer;
        std::vector<double> holes;
        size_t rings;
        int state;
        std::vector<int> kindsWithMessage;  // 0 via, 1 component
        std::vector<std::string> log;
    } cases[] = {
        {"ascending", true, {0.64, 0.7, 0.8}, 3, 3, {1}, {"0.100", "100"}},
        {"narrowest first", true, {0.8, 0.64, 0.7}, 3, 3, {1}, {"0.100", "100"}},
        {"narrowest between", true, {0.7, 0.8, 0.64}, 3, 3, {1}, {"0.100", "100"}},
        {"no drill layer", false, {}, 0, 1, {}, {"100", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 50));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        if (c.drillLayer) {
            board.AddLayer(L"gbl", LAYER_SIGNAL);
            ZrLayerref* drl = board.AddDrill(L"drl");
            double x = 0.0;
            for (double d : c.holes) {
                board.AddRoundPad(gtl, {x += 10.0, 10}, 1.0);
                board.AddHole(drl, {x, 10}, d, 0);
            }
        } else {
            board.AddRoundPad(gtl, {10, 10}, 1.0);
        }
        board.Finish();
        ZrAuditContext context;
        context.step = board.step();
        ZrRingHole item(&context);
        item.SetJsonObject(ShippedRule("RingHole"));
        item.Run();
        EXPECT_EQ(Filed(context, kRing, "drl", kPthRing).size(), c.rings);
        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(MessageKinds(item.GetMessages()), c.kindsWithMessage);
        EXPECT_EQ(item.resultValue.toString(), c.rings ? "Has" : "None");
        EXPECT_EQ(LoggedValues(item), c.log);
        if (!c.drillLayer) {
            EXPECT_TRUE(context.results.value(kRing).isEmpty());
            EXPECT_EQ(item.GetMessages(), QStringList({"", ""}));
        }
    }
}

}  // namespace
