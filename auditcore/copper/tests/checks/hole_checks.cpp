/*
 * Runs the blind-drill overlap, non-plated hole and square-hole checks on small boards built in
 * memory and compares what they report with worked geometry. A board is filled with layers and
 * holes first, its step is then handed to the check, and the run leaves its findings in the
 * check's own containers or as attributes on the holes. The blind-drill and non-plated checks are
 * also started without a step, which must be harmless. Records of the overlap check are released
 * by the test itself, so they have to be freed before the map is cleared or filled again.
 */
#include <gtest/gtest.h>

#include "auditcore/copper/NpthCheck.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrBlindDrlCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

using pellora_test::kEps;

// The map holds plain pointers, so clearing it alone would drop the records without giving up
// their references.
void FreeRecords(CheckResultMap& map) {
    for (auto& entry : map)
        for (ResultBase* r : entry.second) r->Release();
    map.clear();
}

// A hole with no attribute table, or with a table lacking this key, counts as unmarked; only the
// stored value 1 counts as marked.
bool IsMarkedNpth(ZrEntity* entity) {
    const Attribute* table = entity->GetObjectAttribute();
    _variant_t value;
    return table && table->GetValue("bool_entity_npth", value) && value.GetInt32() == 1;
}

}  // namespace

TEST(ZrBlindDrlCheck, OverlapsBecomeMergedAreas) {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrLayerref* blind = board.AddDrill(L"drl1-2", 1, 2);
    // P, Q and R each touch a through hole; Q's box meets P's, R's only Q's.
    board.AddHole(drl, {5, 5}, 0.6);
    board.AddHole(drl, {5.8, 5}, 0.6);
    board.AddHole(drl, {6.6, 5}, 0.6);
    // With a radius of 0.2, P spans x 5.0 to 5.4, Q 5.35 to 5.75 and R 5.7 to 6.1. P and Q join
    // into 5.0 to 5.75, while R, which meets Q but not P, is expected as a record of its own.
    board.AddHole(blind, {5.2, 5}, 0.4);   // P
    board.AddHole(blind, {5.55, 5}, 0.4);  // Q
    board.AddHole(blind, {5.9, 5}, 0.4);   // R
    board.AddHole(drl, {20, 5}, 0.6);
    board.AddHole(blind, {21, 5}, 0.3);  // apart: no overlap
    board.AddHole(drl, {30, 5}, 0.6);
    board.AddHole(blind, {30, 5}, 0.3);  // within a through hole: its own box

    ZrBlindDrlCheck* check = ZrBlindDrlCheck::Create();
    check->startCheck();
    // Without a step not even the key is created, unlike a run on a board that has no blind layer.
    EXPECT_TRUE(check->mapResult.empty());
    check->setStep(board.step());
    check->startCheck();
    ASSERT_EQ(check->mapResult.count(kOverlapDrlKey), 1u);
    const std::vector<ResultBase*> records = check->mapResult[kOverlapDrlKey];
    ASSERT_EQ(records.size(), 3u);
    auto* pq = dynamic_cast<ResultShowBoundboxSpirit*>(records[0]);
    auto* r = dynamic_cast<ResultShowBoundboxSpirit*>(records[1]);
    auto* inner = dynamic_cast<ResultShowBoundboxSpirit*>(records[2]);
    ASSERT_TRUE(pq && r && inner);
    EXPECT_NEAR(pq->box.minx, 5.0, kEps);
    EXPECT_NEAR(pq->box.maxx, 5.75, kEps);
    EXPECT_NEAR(r->box.minx, 5.7, kEps);
    EXPECT_NEAR(r->box.maxx, 6.1, kEps);
    // The inner hole gives 30 - 0.15 to 30 + 0.15, its own extent and not that of the 0.6 hole
    // around it.
    EXPECT_NEAR(inner->box.minx, 29.85, kEps);
    EXPECT_NEAR(inner->box.maxx, 30.15, kEps);
    EXPECT_NEAR(inner->value, 0.3, kEps);
    EXPECT_EQ(pq->type, 3);
    EXPECT_EQ(pq->layers, (std::vector<ZrLayerref*>{drl, blind}));
    // A second run reports the same records, not twice as many.
    FreeRecords(check->mapResult);
    check->startCheck();
    EXPECT_EQ(check->mapResult[kOverlapDrlKey].size(), 3u);
    FreeRecords(check->mapResult);
    check->Release();
}

TEST(ZrBlindDrlCheck, NoBlindLayerGivesAnEmptyList) {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    board.AddHole(drl, {5, 5}, 0.6);
    ZrBlindDrlCheck check;
    check.setStep(board.step());
    check.startCheck();
    // The key is looked up with count first, because operator[] would insert it and hide its
    // absence.
    ASSERT_EQ(check.mapResult.count(kOverlapDrlKey), 1u);
    EXPECT_TRUE(check.mapResult[kOverlapDrlKey].empty());
}

TEST(NpthCheck, HolesWithoutASurroundingRingOfTheirNetAreMarked) {
    // The ring is half the difference of the diameters: 0.6254 around a 0.6 hole leaves 0.0127 all
    // round, which still passes. Shifting that pad by 0.001 leaves 0.0117 on one side, so the hole
    // is marked.
    struct Case {
        const char* name;
        double padDiameter;  // 0: no pad
        double padShiftX;
        bool onTop;  // pad on the top layer (else on the bottom, and no top layer)
        bool marked;
    };
    const double hole = 0.6;
    const Case cases[] = {
        {"ring wider than 0.0127", hole + 0.1, 0, true, false},
        {"ring exactly 0.0127", hole + 0.0254, 0, true, false},
        {"ring 0.001 narrower on one side", hole + 0.0254, 0.001, true, true},
        {"no pad", 0, 0, true, true},
        {"bottom decides without a top layer: ring", hole + 0.1, 0, false, false},
        {"bottom decides without a top layer: no ring", hole - 0.1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* signal = board.AddLayer(c.onTop ? L"gtl" : L"gbl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        if (c.padDiameter > 0) board.AddRoundPad(signal, {5 + c.padShiftX, 5}, c.padDiameter);
        ZrFlash* h = board.AddHole(drl, {5, 5}, hole, 4);
        NpthCheck check;
        check.StartAnalyze();  // no step: nothing
        check.pStep = board.step();
        check.StartAnalyze();
        EXPECT_EQ(IsMarkedNpth(h), c.marked);
    }
}

TEST(NpthCheck, CopperOfAnotherBoardNetDoesNotCount) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // A large plane around a clearance: the hole does not touch it.
    board.AddRegion(top, {RectPoints(BoundBox(0, 10, 0, 10)), RectPoints(BoundBox(4, 6, 4, 6))});
    ZrFlash* h = board.AddHole(drl, {5, 5}, 0.6, 4);
    NpthCheck check;
    check.pStep = board.step();
    check.StartAnalyze();
    EXPECT_TRUE(IsMarkedNpth(h));
}

TEST(SquareHoleCheck, ListsLayersMarkedTwo) {
    TestBoard board;
    ZrLayerref* a = board.AddDrill(L"drl");
    ZrLayerref* b = board.AddDrill(L"sq");
    ZrLayerref* c = board.AddDrill(L"sq2");
    // Layer a gets no attribute table and c gets the value 1, so the list must leave out both a
    // missing attribute and a different value.
    for (auto [layer, value] : {std::pair<ZrLayerref*, int>{b, 2}, {c, 1}}) {
        Attribute* table = Attribute::Create();
        table->SetValue("int_DrillLayer_Attri", ZrVariant::FromInt(value));
        layer->GetLayer()->SetObjectAttribute(table);
    }
    (void)a;
    SquareHoleCheck check;
    check.pStep = board.step();
    check.AnalyzeSquare();
    // The repeated call shows that the list does not collect the same layer twice.
    check.AnalyzeSquare();
    EXPECT_EQ(check.vecSquareLayer, std::vector<ZrLayerref*>{b});
}
