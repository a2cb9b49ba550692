// The hole-to-hole item: grading of pair tables per kind, the layers a pair
// record is shown on, and a run of the real analyser on a builder board.
#include "deskshell/audititems/tests/hole_distance_support.h"

#include <gtest/gtest.h>

#include "deskshell/audititems/ZrAuditHoleToHole.h"

using namespace padedge;
using namespace holedist;

namespace {

// Serves both as the key into context.kinds and as the item name that Filed looks records up by.
const QString kHoleToHole = QStringLiteral("Hole To Hole");
// The position in this array is the kind number used below: worstKind, kindsWithMessage and the
// order of GetMessages all count 0, 1, 2 in this order.
const QString kPairKinds[] = {"Hole To Hole (SameNetVia)", "Hole To Hole (DifNetVia)", "Hole To Hole (PlugNet)"};

// The board must stay declared ahead of drl, because members are initialised in declaration order
// and drl is built by a call on board.
struct PairTables {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    DistanceRecords<HoleHoleDistResult> records;
    // Turns plain distances in mm into pair records, in the given order. It is called once per
    // kind on the same object, so one `records` store backs the three tables of a case.
    ZrAuditHoleToHole::Pairs Make(const std::vector<double>& distances) {
        ZrAuditHoleToHole::Pairs pairs;
        for (double d : distances) {
            HoleHoleDistResult* r = records.Add(d);
            // The records share one drill layer, so the test can read them back with a single
            // Filed lookup on "drl" per kind.
            r->layer = drl;
            pairs.push_back(r);
        }
        return pairs;
    }
};

// Feeds made-up distances straight to GradePairs, so limits and tie rules are tested without the
// analyser. The cases sit on the limits on purpose: 0.19 fails as a same-net pair, yet the same
// 0.19 is only a warning as a different-net pair, because there the error starts below low.
TEST(HoleToHoleItem, GradesPairTables) {
    // Shipped: sameNetVia 0.19; difNetVia up 0.289999, low 0.19; plugNet
    // up and low 0.2; gen 0.3048.
    const struct {
        const char* name;
        // 0.0 leaves the shipped limits as they are. With 1.0 the plug and general limits rise, so
        // a plug pair at 0.24 fails although it is above the shipped 0.2, while the via limits
        // stay put.
        double copperFactor;
        std::vector<double> same, dif, plug;
        // 1 is a pass, 2 a warning and 3 an error.
        int state;
        // The kind holding the smallest distance, whether or not it fails. On a tie the higher
        // kind number wins: 0.21 in both via tables reports 1, and 0.3 in the three tables reports
        // 2. Without pairs it is 0.
        int worstKind;
        // The distance is given in mm but shown in mil with two decimals: 0.19 / 0.0254 = 7.48.
        const char* value;
        const char* compare;
        // Kinds that warn or fail, which can differ from worstKind: in the last case the same-net
        // 0.21 passes its 0.19 limit, so only kind 1 has a message.
        std::vector<int> kindsWithMessage;
        std::vector<bool> passes;  // same, then dif, then plug records
    } cases[] = {
        {"no pairs", 0.0, {}, {}, {}, 1, 0, ">12mil", ">", {}, {}},
        {"same-net pair at the limit is an error", 0.0, {0.19}, {}, {}, 3, 0, "7.48mil", "", {0}, {false}},
        {"same-net pair just above passes", 0.0, {0.1901}, {}, {}, 1, 0, "7.48mil", "", {}, {true}},
        {"different-net pair at up passes", 0.0, {}, {0.289999}, {}, 1, 1, "11.42mil", "", {}, {true}},
        {"different-net pair between is a warning", 0.0, {}, {0.25}, {}, 2, 1, "9.84mil", "", {1}, {false}},
        {"different-net pair at low is a warning", 0.0, {}, {0.19}, {}, 2, 1, "7.48mil", "", {1}, {false}},
        {"different-net pair below low is an error", 0.0, {}, {0.18}, {}, 3, 1, "7.09mil", "", {1}, {false}},
        {"plug pair below 0.2 is an error, never a warning", 0.0, {}, {}, {0.19}, 3, 2, "7.48mil", "", {2}, {false}},
        {"plug pair at 0.2 passes", 0.0, {}, {}, {0.2}, 1, 2, "7.87mil", "", {}, {true}},
        {"2 oz raises plug limits", 1.0, {}, {}, {0.24}, 3, 2, "9.45mil", "", {2}, {false}},
        {"2 oz leaves via limits", 1.0, {0.2}, {0.289999}, {}, 1, 0, "7.87mil", "", {}, {true, true}},
        // 0.32 would beat the 1 oz gen 0.3048 and be shown as ">12mil".
        {"2 oz raises gen", 1.0, {}, {}, {0.32}, 1, 2, "12.60mil", "", {}, {true}},
        {"tie of vias and plug reports plug", 0.0, {0.3}, {0.3}, {0.3}, 1, 2, "11.81mil", "", {}, {true, true, true}},
        {"tie of same and different net reports different", 0.0, {0.21}, {0.21}, {}, 2, 1, "8.27mil", "", {1},
         {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairTables tables;
        ZrAuditContext context;
        context.copperFactor = c.copperFactor;
        ZrAuditHoleToHole item(&context);
        item.SetJsonObject(ShippedRule("HoleToHole"));
        // Must come before GradePairs, which grades against the limits read here.
        item.Run();  // no step: no pairs; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradePairs(tables.Make(c.same), tables.Make(c.dif), tables.Make(c.plug));

        EXPECT_EQ(item.state, c.state);
        // A failing item scores its state, 2 for a warning and 3 for an error; it does not add up
        // over kinds or records.
        EXPECT_EQ(item.GetScore(), c.state == 1 ? 0 : c.state);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        // The three kinds are registered even when a case has no pairs for them.
        EXPECT_EQ(context.kinds[kHoleToHole], QStringList({kPairKinds[0], kPairKinds[1], kPairKinds[2]}));
        ASSERT_EQ(item.GetMessages().size(), 3);
        EXPECT_EQ(MessageKinds(item.GetMessages()), c.kindsWithMessage);
        // Flags are joined in kind order to match the layout of c.passes. A record filed under
        // another kind would change the order or the count.
        std::vector<bool> passes;
        for (const QString& kind : kPairKinds) {
            const std::vector<bool> flags = PassFlags(Filed(context, kHoleToHole, "drl", kind));
            passes.insert(passes.end(), flags.begin(), flags.end());
        }
        EXPECT_EQ(passes, c.passes);
    }
}

// One minimum per kind, each worded by its own limits: 0.127 is under 0.19 and red, 0.254 lies
// between 0.19 and 0.289999 and is yellow, 0.1524 is under 0.2 and red. The strings are compared
// exactly, spacing and commas included.
TEST(HoleToHoleItem, MessagesShowEachKindMinimum) {
    PairTables tables;
    ZrAuditContext context;
    ZrAuditHoleToHole item(&context);
    item.SetJsonObject(ShippedRule("HoleToHole"));
    item.Run();
    item.GradePairs(tables.Make({0.127}), tables.Make({0.254}), tables.Make({0.1524}));
    EXPECT_EQ(item.GetMessages(), QStringList({"Your same net via is red5.00milsame net via red",
                                               "Your different net via is yellow10.00mil, different net via yellow",
                                               "Your plug hole is red6.00mil, plug hole red"}));
    // The number stays in mm while the messages show mil: 0.127 here, 5.00mil above.
    EXPECT_FLOAT_EQ(item.resultNumber, 0.127f);
    EXPECT_EQ(item.GetWorstKind(), 0);
}

// Checks the layer matching on its own first, then its effect on the layers stored in filed
// records.
TEST(HoleToHoleItem, SpannedDrillMatchesInnerLayersByTheirEndingNumber) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* l2 = board.AddLayer(L"l2", LAYER_SIGNAL);
    ZrLayerref* l12 = board.AddLayer(L"l12", LAYER_SIGNAL);
    ZrLayerref* gnd3 = board.AddLayer(L"gnd3", LAYER_SIGNAL);
    board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* from2 = board.AddDrill(L"from2", 2, 3);
    ZrLayerref* from4 = board.AddDrill(L"from4", 4, 5);
    ZrLayerref* through = board.AddDrill(L"drl");
    // The outer layers gtl and gbl are left out, since the function is given inner layers only.
    const std::vector<ZrLayerref*> inner{l2, l12, gnd3};
    // The drill spans 2 to 3 and matches on its start number alone: l2 fits, l12 ends in 12 rather
    // than 2, and gnd3 carries the end of the span, which does not count.
    EXPECT_EQ(ZrAuditHoleToHole::MatchingInnerLayers(from2, inner), std::vector<ZrLayerref*>{l2});
    EXPECT_EQ(ZrAuditHoleToHole::MatchingInnerLayers(from4, inner), std::vector<ZrLayerref*>{});
    EXPECT_EQ(ZrAuditHoleToHole::MatchingInnerLayers(through, inner), std::vector<ZrLayerref*>{});
    board.Finish();

    ZrAuditContext context;
    // Unlike the grading test, this run needs the step: the layers expected below include l2 and
    // gtl, which the hand-made records do not carry.
    context.step = board.step();
    ZrAuditHoleToHole item(&context);
    item.SetJsonObject(ShippedRule("HoleToHole"));
    item.Run();
    DistanceRecords<HoleHoleDistResult> records;
    HoleHoleDistResult* spanned = records.Add(0.25);
    spanned->layer = from2;
    HoleHoleDistResult* unmatched = records.Add(0.25);
    unmatched->layer = from4;
    // Both records go in as different-net pairs, so they share kind 1 and differ only in their
    // drill layer.
    item.GradePairs({}, {spanned, unmatched}, {});
    const std::vector<ResultBase*> a = Filed(context, kHoleToHole, "from2", kPairKinds[1]);
    ASSERT_EQ(a.size(), 1u);
    // The drill layer comes first, then the matching inner layer.
    EXPECT_EQ(a[0]->layers, (std::vector<ZrLayerref*>{from2, l2}));
    const std::vector<ResultBase*> b = Filed(context, kHoleToHole, "from4", kPairKinds[1]);
    ASSERT_EQ(b.size(), 1u);
    // With no inner layer matching, the pair is shown on the top layer gtl instead.
    EXPECT_EQ(b[0]->layers, (std::vector<ZrLayerref*>{from4, gtl}));
}

// Vias and a component hole on a through drill layer: two vias joined by a
// track (edge gap 0.25 mm), two vias of different nets (gap 0.2 mm) and a
// via 0.19 mm from a component hole.
struct PairBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* drl;
    PairBoard() {
        board.SetProfile(BoundBox(0, 60, 0, 60));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        // The last argument is the hole type: 2 gives a via here and 0 a component hole. The gap
        // of this first pair is 0.55 - 0.15 - 0.15 = 0.25.
        board.AddHole(drl, {10, 10}, 0.3, 2);
        board.AddHole(drl, {10.55, 10}, 0.3, 2);
        board.AddRoundPad(gtl, {10, 10}, 0.5);
        board.AddRoundPad(gtl, {10.55, 10}, 0.5);
        // This track puts the two vias on one net; without it they would count as a different-net
        // pair.
        board.AddLine(gtl, {10, 10}, {10.55, 10}, 0.2);
        // No copper joins this pair, so its nets differ. The gap is 0.5 - 0.15 - 0.15 = 0.2. The
        // three groups lie over 9 mm apart, far beyond the search limit, so no pair forms between
        // them.
        board.AddHole(drl, {20, 10}, 0.3, 2);
        board.AddHole(drl, {20.5, 10}, 0.3, 2);
        board.AddHole(drl, {40, 10}, 0.8, 0);
        // The gap to the component hole is 0.74 - 0.4 - 0.15 = 0.19, just under the plug limit of
        // 0.2.
        board.AddHole(drl, {40, 10.74}, 0.3, 2);
        board.Finish();
    }
};

TEST(HoleToHoleItem, RealAnalyserClassifiesPairs) {
    PairBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditHoleToHole item(&context);
    item.SetJsonObject(ShippedRule("HoleToHole"));
    item.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    // The analyser searches up to the general limit of 0.3048 rather than the grading limits, so
    // passing pairs such as the 0.25 one are found too.
    EXPECT_NEAR(drill->viaHoleLimitS, 0.3048, 1e-9);
    EXPECT_NEAR(drill->plugHoleLimit, 0.3048, 1e-9);
    // Takes the smallest value so the test does not depend on how many records a pair yields. An
    // empty list returns 1e9, which fails the comparisons below.
    const auto minimum = [](const std::vector<ResultBase*>& records) {
        double m = 1e9;
        for (const ResultBase* r : records) m = std::min(m, r->value);
        return m;
    };
    EXPECT_NEAR(minimum(Filed(context, kHoleToHole, "drl", kPairKinds[0])), 0.25, 1e-6);
    EXPECT_NEAR(minimum(Filed(context, kHoleToHole, "drl", kPairKinds[1])), 0.2, 1e-6);
    EXPECT_NEAR(minimum(Filed(context, kHoleToHole, "drl", kPairKinds[2])), 0.19, 1e-6);
    EXPECT_EQ(item.state, 3);
    // The plug pair has both the smallest gap and the only error: 0.25 passes as same-net, 0.2 is
    // a different-net warning, 0.19 is below the plug limit.
    EXPECT_EQ(item.GetWorstKind(), 2);
    EXPECT_EQ(item.GetScore(), 3);
    // The log cells follow the kind order and are in mm with three decimals, not in mil.
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"0.250", "0.200", "0.190"}));
}

}  // namespace
