// The "signal" action of the order audit: its settings from the
// configuration and the order, and its result on small builder boards.

#include <gtest/gtest.h>

#include <string>

#include "auditcore/copper/SignalCheck.h"
#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcSignalAuditAction.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace order_signal_action {

namespace {

// A parse failure is recorded with its text but does not stop the test, so later expectations may
// fail along with it.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(JsonFromText(text, value)) << text;
    return value;
}

// A section whose limits differ by copper class, layer count and edge kind.
const char* const kItem = R"({
  "linewidth": {"action": 1, "limit": {"1oz": "4mil", "2oz": "5mil"}},
  "LineSpace": {"action": true, "limit": {"1oz": "0.11", "2oz": "0.12"}},
  "compensate": {"action": 1, "limit": {"1oz": {"low": "0.5mil", "up": "1mil"},
                                       "2oz": {"low": "1.5mil", "up": "2mil"}}},
  "holeToCopper": {"action": 1, "pth": {"1oz": "0.15", "2oz": "0.16"}, "npth": {"1oz": "0.2", "2oz": "0.21"},
                   "pthIn": {"4layer": "0.2", "increase": "0.05"},
                   "npthIn": {"4layer": "0.25", "increase": "2mil"}},
  "routToCopper": {"action": 1, "limit": {"VCut": {"1.6": "0.3", "2.0": "0.4"}, "rout": "0.2"}},
  "netAnalyze": {"action": 0, "shrinkCopper": "-1mil"}
})";

// The defaults select the 1oz limits, the "4layer" base values without any increase, and the
// "rout" edge limit. A test changes just the fields it is about.
struct Order {
    double copperThick = 1.0;
    int layers = 4;
    const char* setType = "2X2";
    const char* processEdge = "5";
    double slab = 1.6;
};

// Calls the conversion directly, with the bare item and without SetConfig or StartAction, so no
// board is needed. The action borrows the address of the local order record; both end with this
// call, and the parameters are returned by value.
SignalCheckParam Param(const Order& o, const std::string& item = kItem) {
    GcOrderInfo info;
    info.copperThick = o.copperThick;
    info.signLayerCount = o.layers;
    info.setType = o.setType;
    info.processEdge = o.processEdge;
    info.SlabThick = o.slab;
    GcSignalAuditAction action;
    action.m_pOrderInfo = &info;
    return action.ConfigTransToParam(Parse(item));
}

TEST(GcSignalAuditAction, CopperClassSelectsTheLimits) {
    // The two thicknesses sit on either side of the switch between the classes: 1.8 still takes
    // "1oz" and 1.9 takes "2oz". The texts are in mil and the results in millimetres: 4mil is 4 *
    // 0.0254 = 0.1016, 5mil is 0.127, and the low ends 0.5mil and 1.5mil are 0.0127 and 0.0381.
    struct Case {
        double thick;
        double width, space, compLow, compInnerLow;
    };
    const Case cases[] = {
        {1.8, 0.1016, 0.11, 0.0127, 0.0127},
        {1.9, 0.127, 0.12, 0.0381, 0.0127},  // inner layers keep the one-ounce range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thick);
        Order o;
        o.copperThick = c.thick;
        const SignalCheckParam p = Param(o);
        EXPECT_NEAR(p.linewidthLimit, c.width, 1e-12);
        EXPECT_NEAR(p.lineSpaceLimit, c.space, 1e-12);
        EXPECT_NEAR(p.compensateLow, c.compLow, 1e-12);
        EXPECT_NEAR(p.compensateInnerLow, c.compInnerLow, 1e-12);
    }
}

TEST(GcSignalAuditAction, InnerClearancesGrowWithTheLayerCount) {
    struct Case {
        int layers;
        double pthIn, npthIn;
    };
    // The clearance is the "4layer" value plus (layers - 4) times "increase", and below four
    // layers it shrinks. For plated holes 6 layers give 0.2 + 2 * 0.05 = 0.3 and 2 layers give 0.2
    // - 2 * 0.05 = 0.1. The unplated increase is written as 2mil, which is 0.0508 mm, so a text in
    // mil is added to one in millimetres.
    for (const Case c : {Case{6, 0.3, 0.25 + 2 * 0.0508}, Case{4, 0.2, 0.25}, Case{2, 0.1, 0.25 - 2 * 0.0508}}) {
        SCOPED_TRACE(c.layers);
        Order o;
        o.layers = c.layers;
        const SignalCheckParam p = Param(o);
        EXPECT_NEAR(p.holeToCopperPthIn, c.pthIn, 1e-12);
        EXPECT_NEAR(p.holeToCopperNpthIn, c.npthIn, 1e-12);
        // The outer clearance stays at its 1oz value whatever the layer count.
        EXPECT_NEAR(p.holeToCopperPth, 0.15, 1e-12);
    }
}

TEST(GcSignalAuditAction, EdgeLimitByPanelKind) {
    struct Case {
        const char* name;
        const char* setType;
        const char* processEdge;
        double slab;
        double limit;
    };
    // A "1X1" order with process edge "0" takes its limit from the VCut table by board thickness;
    // a process edge or a panel leads to the "rout" limit of 0.2. The thickness 1.61 has no key of
    // its own and gets the 1.6 entry.
    const Case cases[] = {
        {"single board, 1.6 mm", "1X1", "0", 1.6, 0.3},
        {"single board, 1.61 mm", "1X1", "0", 1.61, 0.3},
        {"single board, 2.0 mm", "1X1", "0", 2.0, 0.4},
        {"single board with process edge", "1X1", "5", 1.6, 0.2},
        {"panel", "2X2", "0", 1.6, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Order o;
        o.setType = c.setType;
        o.processEdge = c.processEdge;
        o.slab = c.slab;
        EXPECT_NEAR(Param(o).routToCopperLimit, c.limit, 1e-12);
    }
    // The limit is read whatever the switch says.
    Order o;
    // The default order is a 2X2 panel, so "rout" is the limit that applies and the section needs
    // no VCut table.
    const SignalCheckParam off = Param(o, R"({"routToCopper": {"action": 0, "limit": {"rout": "0.25"}}})");
    EXPECT_FALSE(off.routToCopper);
    EXPECT_NEAR(off.routToCopperLimit, 0.25, 1e-12);
}

TEST(GcSignalAuditAction, LimitsOfSwitchedOffChecksKeepTheirDefaults) {
    // A freshly made record supplies the expected defaults, so this test need not repeat their
    // values.
    const SignalCheckParam defaults;
    const SignalCheckParam p = Param(Order(), R"({
      "linewidth": {"action": false, "limit": {"1oz": "9mil"}},
      "minPad": {"action": 0, "limit": {"1oz": {"trip": "1", "normal": "1", "BGA": "1"}}},
      "sameNetSpace": {"action": 0, "limit": {"1oz": "1"}},
      "conductorWidth": {"action": 1, "limit": {"1oz": "0.09"}},
      "netAnalyze": {"action": 1, "shrinkCopper": "-1mil"}
    })");
    EXPECT_FALSE(p.linewidth);
    // Exact comparison fits here because the field must be untouched; had 9mil been read, it would
    // be 0.2286.
    EXPECT_EQ(p.linewidthLimit, defaults.linewidthLimit);
    EXPECT_FALSE(p.minPad);
    EXPECT_EQ(p.minPadTrip, defaults.minPadTrip);
    EXPECT_EQ(p.minPadBGA, defaults.minPadBGA);
    EXPECT_EQ(p.sameNetSpaceLimit, defaults.sameNetSpaceLimit);
    // A check that is switched on in the same section shows that limits are read at all, so the
    // unchanged values above come from the switches.
    EXPECT_TRUE(p.conductorWidth);
    EXPECT_NEAR(p.conductorWidthLimit, 0.09, 1e-12);
    EXPECT_TRUE(p.pthPad);  // never configured
    EXPECT_TRUE(p.netAnalyze);
    // The sign survives the conversion from mil: -1mil becomes -0.0254 mm.
    EXPECT_NEAR(p.shrinkCopper, -0.0254, 1e-12);
    // Switches absent from the section read off.
    EXPECT_FALSE(p.alonePad);
    EXPECT_FALSE(p.compare);
    EXPECT_FALSE(p.holeRing);
}

// A board with the outer and one inner layer, a via and a plated hole.
struct RingBoard {
    // Use it in this order: construct, call Hole for the holes wanted, then Run. The layer
    // pointers come from the board and are not released here.
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* l2;
    ZrLayerref* gbl;
    ZrLayerref* drl;
    GcOrderInfo order;
    // Made by Create and given back through Release in the destructor, unlike the local action in
    // Param.
    GcSignalAuditAction* action = GcSignalAuditAction::Create();
    RingBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        l2 = board.AddLayer(L"l2", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
    }
    // The destructor body runs before the members are destroyed, so the action is released while
    // the board and the order it points to still exist.
    ~RingBoard() { action->Release(); }
    // A hole with a pad of the diameter on each layer.
    void Hole(AcGePoint2d at, double hole, int kind, double outerPad, double innerPad) {
        // The ring on a layer is (pad - hole) / 2, so a 0.4 pad on a 0.3 hole leaves 0.05 mm.
        board.AddHole(drl, at, hole, kind);
        board.AddRoundPad(gtl, at, outerPad);
        board.AddRoundPad(gbl, at, outerPad);
        board.AddRoundPad(l2, at, innerPad);
    }
    void Run(const std::string& item) {
        // The board is finished before its step is handed over, so all holes have to be added by
        // then.
        board.Finish();
        action->m_pEditStep = board.step();
        action->m_pOrderInfo = &order;
        // SetConfig takes the whole section, so the item is wrapped with its "action" switch;
        // Param passes the bare item instead.
        action->SetConfig(Parse(std::string(R"({"action": 1, "item": )") + item + "}"));
        EXPECT_TRUE(action->StartAction());
    }
};

// The other checks are absent and therefore off, so a problem in these tests can come from the
// rings alone. The limit for all four kinds is 4mil, 0.1016 mm.
const char* const kRingsOnly = R"({"holeRing": {"action": 1, "viaOut": {"1oz": "4mil"}, "pthOut": {"1oz": "4mil"},
                                               "viaIn": {"1oz": "4mil"}, "pthIn": {"1oz": "4mil"}}})";

TEST(GcSignalAuditAction, SmallOuterRingsRaiseTheProblem) {
    struct Case {
        const char* name;
        int kind;  // 2 via, 0 plated
        double outerPad, innerPad;
        bool problem;
    };
    // The small rings are all 0.05 mm: (0.4 - 0.3) / 2 for the vias and (0.9 - 0.8) / 2 for the
    // plated hole. The others are at least 0.3 mm, well above the limit. The third case has a
    // small ring on the inner layer alone, which must not raise the problem.
    const Case cases[] = {
        {"outer via ring", 2, 0.4, 1.0, true},
        {"outer plated ring", 0, 0.9, 1.4, true},
        {"inner rings only", 2, 1.0, 0.4, false},
        {"rings large enough", 2, 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingBoard b;
        b.Hole({10, 10}, c.kind == 2 ? 0.3 : 0.8, c.kind, c.outerPad, c.innerPad);
        b.Run(kRingsOnly);
        EXPECT_EQ(b.action->m_bProblem, c.problem);
        EXPECT_EQ(b.action->m_strProblem, c.problem ? "孔环小于4mil," : "");
        const SignalCheck* s = b.action->m_pCheck;
        // If this stops the test, the destructor of RingBoard still releases the action.
        ASSERT_NE(s, nullptr);
        const std::size_t inner = s->pDrillCopper->ringViaIn.size() + s->pDrillCopper->ringPthIn.size();
        // Inner rings are listed as findings even though they raise no problem; 0.4 is the one
        // inner pad below 0.5.
        EXPECT_EQ(inner > 0, c.innerPad < 0.5);
        // The smallest ring of any kind is the "RingSize" summary.
        const std::string ring = b.action->m_result["gen"]["RingSize"].asString();
        // "1000.000" stands for no finding. The inner case must show another value here although
        // its problem flag is clear.
        EXPECT_EQ(ring == "1000.000", c.outerPad >= 1.0 && c.innerPad >= 1.0) << ring;
    }
}

TEST(GcSignalAuditAction, ResultWithoutFindings) {
    RingBoard b;
    b.Hole({10, 10}, 0.3, 2, 1.0, 1.0);
    b.Run(kRingsOnly);
    const Json::Value& r = b.action->m_result;
    ASSERT_TRUE(r.isObject());
    EXPECT_EQ(r["comment"].asString(), "");
    const char* keys[] = {"WidMinWire", "WidConductor", "DistSegToSeg", "DistSameNet", "HoleToSeg",
                          "RingSize",   "MinPad",       "MinBGA",       "CopperToEdge"};
    // The size together with the nine names shows that no further key exists. As r is const,
    // looking up an absent key adds nothing and reads as an empty text, which would fail the
    // comparison.
    EXPECT_EQ(r["gen"].size(), 9u);
    for (const char* k : keys) EXPECT_EQ(r["gen"][k].asString(), "1000.000") << k;
    EXPECT_EQ(std::string(b.action->GetActionKey()), "signal");
    // A second start replaces the checker and the result.
    EXPECT_TRUE(b.action->StartAction());
    // The pointer is read again because the earlier checker was replaced by the second start.
    ASSERT_NE(b.action->m_pCheck, nullptr);
    EXPECT_EQ(b.action->m_result["gen"]["RingSize"].asString(), "1000.000");
}

}  // namespace

}  // namespace order_signal_action
