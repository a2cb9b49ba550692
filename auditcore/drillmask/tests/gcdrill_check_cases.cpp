/*
 * Draws small boards in memory, runs the whole drill check on each and compares what it publishes:
 * the results map, the message text, the passed flag, the tool tables and the smallest-hole
 * figures. A board must be finished before its step and drill layer go to the analyzer, and flags
 * must be set before StartAnalyze. Findings land under fixed keys in the results map, while most
 * summary lines are looked up in the message.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrStringUtil.h"
#include "gcdrill_fixture.h"

namespace {

// These keys are expected even when the optional checks are off and nothing is wrong; the lists
// behind them are then empty. A clean board must give exactly these three and no others.
const wchar_t* const kAlways[] = {L"RoutHole（孔需锣）", L"RoutSlot（槽需锣）", L"RepeatHole（重孔）"};

// Switches off the four optional checks so that a test sees the general findings alone. It has to
// run before StartAnalyze, which reads the flags.
void GeneralOnly(GcDrillAnalyze& a) {
    a.attriCheck = false;
    a.compensate = false;
    a.splitTool = false;
    a.missHole = false;
}

TEST(GcDrillCheck, GeneralAloneOnACleanBoard) {
    GcBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
    // The centres are 2 apart and the width is 1.001, so the overall length is 3.001. That is the
    // length given to GetSlotPointCount below.
    b.board.AddSlot(b.drl, AcGePoint2d(30, 20), AcGePoint2d(32, 20), 1.001, 1);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    GeneralOnly(a);
    a.StartAnalyze();
    ASSERT_EQ(a.results.size(), 3u);
    for (const wchar_t* name : kAlways) {
        // The count comes first because indexing the map inserts a missing key, and the empty list
        // it creates would satisfy the next line.
        ASSERT_EQ(a.results.count(name), 1u);
        EXPECT_TRUE(a.results[name].empty());
    }
    EXPECT_TRUE(a.passed);
    EXPECT_TRUE(a.message.empty());
    EXPECT_EQ(a.drlHoleTable, (std::map<std::string, int>{{"1.000", 1}}));
    EXPECT_EQ(a.drlSlotTable.at("1.001"), GcDrillAnalyze::GetSlotPointCount(0.00635, 3.001, 1.001));
    EXPECT_EQ(a.holeCount, 1);
    EXPECT_EQ(a.slotCount, 1);
    // The ratio is 1.6 divided by the smallest hole, here 1.6 / 1.0.
    EXPECT_NEAR(a.aspect, 1.6, 1e-12);
}

TEST(GcDrillCheck, NoHolesAndNoStep) {
    GcBoard b;
    b.board.Finish();
    GcDrillAnalyze a;
    a.StartAnalyze();  // nothing set: nothing runs
    EXPECT_TRUE(a.results.empty());
    EXPECT_TRUE(a.passed);
    a.step = b.board.step();
    a.drillLayer = b.drl;
    a.StartAnalyze();
    // With no hole on the layer the smallest size stays at 100, so the ratio is 1.6 / 100 = 0.016
    // and the message carries no smallest-hole line.
    EXPECT_EQ(a.minHoleSize, 100);
    EXPECT_NEAR(a.aspect, 0.016, 1e-12);
    EXPECT_EQ(a.message.find(L"最小孔径"), std::wstring::npos);
}

TEST(GcDrillCheck, SingleSignalLayerMakesEveryHoleNonPlated) {
    // The bottom copper is left out, so gbl stays null and gtl is the one signal layer.
    GcBoard b(true, false, true);
    ZrFlash* h = b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    a.StartAnalyze();
    // The run rewrites the attribute on the board's own entity, from 0 to 1. It also clears
    // attriCheck, which is on by default, and that is why the three attribute keys are absent.
    EXPECT_EQ(h->GetDrillAttribute(), 1);
    EXPECT_FALSE(a.attriCheck);
    EXPECT_EQ(a.results.count(L"AttriErrorPth"), 0u);
    EXPECT_EQ(a.results.count(L"AttriErrorNpth"), 0u);
    EXPECT_EQ(a.results.count(L"AttriErrorVia"), 0u);
}

TEST(GcDrillCheck, HolesToRout) {
    struct Row {
        double size;
        int attr;
        bool rout;
    };
    // Attribute 1 is routed only above 5.5, with the bound itself still drilled. Attributes 0 and
    // 2 are routed from 6.35 on, bound included, so 6.349 passes.
    const Row rows[] = {{5.51, 1, true}, {5.5, 1, false}, {6.35, 0, true}, {6.349, 0, false}, {6.35, 2, true}};
    for (const Row& r : rows) {
        GcBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(50, 50), r.size, r.attr);
        b.board.Finish();
        GcDrillAnalyze a;
        a.step = b.board.step();
        a.drillLayer = b.drl;
        GeneralOnly(a);
        a.StartAnalyze();
        const auto& list = a.results[L"RoutHole（孔需锣）"];
        ASSERT_EQ(list.size(), r.rout ? 1u : 0u) << r.size;
        if (!r.rout) continue;
        EXPECT_EQ(list[0]->type, 1);
        EXPECT_EQ(list[0]->layers, (std::vector<ZrLayerref*>{b.drl, b.gko}));
        EXPECT_NEAR(list[0]->value, r.size, 1e-9);
        // Only 5.51 and 6.35 get this far, so the two literals cover every routed row. The tip is
        // in code page 936, hence the conversion.
        EXPECT_EQ(list[0]->tip, Gbk("当前孔" + std::string(r.size == 5.51 ? "5.510" : "6.350") + "X"));
        EXPECT_NE(a.message.find(L"大孔或大槽无法钻出;\r\n"), std::wstring::npos);
        EXPECT_FALSE(a.passed);
    }
}

TEST(GcDrillCheck, SlotsToRoutAndSplitSlots) {
    struct Row {
        double width, length;
        bool rout, split;
    };
    // The third decimal of the width settles the split column: 1.0, 0.9, 5.8 and 0.8 have a 0
    // there and are reported, while 0.801 and 2.001 have a 1 and are not. Routing is independent
    // of it, as the 2.001 row shows.
    const Row rows[] = {{1.0, 8.0, true, true},   {0.9, 9.0, false, true}, {5.8, 6.0, true, true},
                        {0.801, 3.0, false, false}, {0.8, 3.0, false, true}, {2.001, 7.0, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        GcBoard b;
        // Row lengths are overall lengths, so the centres lie length minus width apart. For 1.0 x
        // 8.0 the slot runs from x = 20 to x = 27, and the recorded value is 8.0 again.
        b.board.AddSlot(b.drl, AcGePoint2d(20, 20), AcGePoint2d(20 + r.length - r.width, 20), r.width, 1);
        b.board.Finish();
        GcDrillAnalyze a;
        a.step = b.board.step();
        a.drillLayer = b.drl;
        GeneralOnly(a);
        a.StartAnalyze();
        EXPECT_EQ(a.routSlots.size(), r.rout ? 1u : 0u);
        EXPECT_EQ(a.splitSlots.size(), r.split ? 1u : 0u);
        // Split slots are reported as undrilled tools even with the split check off.
        EXPECT_EQ(a.message.find(L"钻孔未分刀;\r\n") != std::wstring::npos, r.split);
        EXPECT_EQ(a.results.count(L"SplitSlot（槽孔）"), 0u);
        if (r.rout) {
            const auto& list = a.results[L"RoutSlot（槽需锣）"];
            ASSERT_EQ(list.size(), 1u);
            EXPECT_NEAR(list[0]->value, r.length, 1e-9);
        }
    }
}

// The 8.888 spacings of the first row need 9 steps and so 10 hits. A slot as long as it is wide
// has no travel and takes one hit. For widths 0.003 and 0.0 the term under the root is negative
// (0.0001524 - 0.00016129 for 0.003), and the answer must again be 1.
TEST(GcDrillCheck, SlotHits) {
    struct Row {
        double cusp, length, width;
        int hits;
    };
    // 1.0 x 3.0: p = sqrt(0.0508 - 0.00016129) = 0.22503, v = 8.888.
    const Row rows[] = {{0.00635, 3.0, 1.0, 10}, {0.00635, 1.0, 1.0, 1}, {0.00635, 2.0, 0.003, 1}, {0.00635, 2.0, 0.0, 1}};
    for (const Row& r : rows) EXPECT_EQ(GcDrillAnalyze::GetSlotPointCount(r.cusp, r.length, r.width), r.hits) << r.width;
    EXPECT_EQ(GcDrillAnalyze::GetThirdNumber(1.001), 1);
    EXPECT_EQ(GcDrillAnalyze::GetThirdNumber(0.8), 0);
    EXPECT_EQ(GcDrillAnalyze::GetThirdNumber(0.504), 4);
}

// No flag is touched here, so this also pins the default settings.
TEST(GcDrillCheck, EveryCheckPublishesItsKeysAndLines) {
    GcBoard b;
    ZrLayerref* customer = b.board.AddDrill(L"drl+1");
    // An attribute finding, a compensation finding, a small hole and a
    // repeated pair.
    b.board.AddRoundOpening(b.gts, AcGePoint2d(80, 80), 1.0);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(80, 80), 1.0);
    b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
    // The production hole is 0.05 larger than this one where 0.15 is expected, which yields the
    // single compensation finding.
    b.board.AddHole(customer, AcGePoint2d(20, 20), 0.95, 0);
    // The smallest hole on the board; it gives the 0.150 line and the ratio 1.6 / 0.15 = 10.667.
    b.board.AddHole(b.drl, AcGePoint2d(40, 40), 0.15, 2);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(40, 40), 0.5);
    b.board.AddHole(b.drl, AcGePoint2d(60, 60), 0.8, 2);
    b.board.AddHole(b.drl, AcGePoint2d(60, 60), 0.8, 2);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(60, 60), 1.2);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    a.StartAnalyze();
    for (const wchar_t* name : {L"AttriErrorPth", L"AttriErrorNpth", L"AttriErrorVia", L"CompensateError（补偿）",
                                L"SplitGuideHole（引孔）", L"SplitSlot（槽孔）", L"SplitNear(近孔)", L"SplitLink(连孔)",
                                L"RoutHole（孔需锣）", L"RoutSlot（槽需锣）", L"RepeatHole（重孔）"})
        EXPECT_EQ(a.results.count(name), 1u) << ZrWStringToString(name);
    ASSERT_EQ(a.results[L"AttriErrorPth"].size(), 1u);
    EXPECT_EQ(a.results[L"AttriErrorPth"][0]->tip, Gbk("孔径1.000,非金属孔识别为插件孔"));
    ASSERT_EQ(a.results[L"CompensateError（补偿）"].size(), 1u);
    ASSERT_EQ(a.results[L"RepeatHole（重孔）"].size(), 1u);
    // The coincident pair makes one record, whose value is the number of holes in it.
    EXPECT_EQ(a.results[L"RepeatHole（重孔）"][0]->value, 2);
    // The message is compared whole, so the order of the lines and their endings are part of the
    // expectation.
    EXPECT_EQ(a.message, std::wstring(L"孔属性识别错误;\r\n钻孔补偿错误;\r\n最小孔径为0.150;\r\n纵横比为10.667;\r\n"
                                      L"钻孔未分刀;\r\n"));
    EXPECT_FALSE(a.passed);
    EXPECT_FALSE(a.missHoleFound);
}

}  // namespace
