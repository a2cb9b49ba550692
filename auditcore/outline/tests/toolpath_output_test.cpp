/*
 * Checks what RoutingToolPath writes out: the tool path layer and its name, the location holes
 * copied onto it, the rout entities made from recorded paths, and the travel figures. The tests
 * build a rout data layer through RoutDataFixture and hand it over as routLayerref. Layer and hole
 * tests then run CreateToolPath as a whole. The others call InitData, record paths by hand and
 * finish with SaveToolPath or TempWriteLog, so the expected numbers depend only on the points
 * given in the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "platform/Variant.h"

namespace {

// A null symbol or one that is not a circle gives -1, which matches no expected radius, so the
// comparison fails instead of dereferencing null.
double CircleRadius(ZrSymbol* s) {
    auto* c = dynamic_cast<ZrSymbolCircle*>(s);
    return c ? c->GetRadius() : -1;
}

// Counts through the job, because a lookup by name on the step returns a single layerref and could
// not reveal a duplicate layer.
int CountLayersNamed(ZrJob* job, const std::wstring& name) {
    int n = 0;
    for (ZrLayer* l : job->GetLayers())
        if (std::wstring(l->GetName()) == name) ++n;
    return n;
}

TEST(ToolPathLayer, NameFollowsTheDataLayerAndARerunReplacesIt) {
    // A trailing ".data" becomes ".rou"; "a.b.data" shows that earlier dots stay. A name without
    // that suffix does not keep its own stem but falls back to "Defaultrou".
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"board.data", L"board.rou"}, {L"outline", L"Defaultrou"}, {L"a.b.data", L"a.b.rou"}};
    for (const auto& [dataName, rouName] : cases) {
        RoutDataFixture f(dataName);
        // A connecting tab alone gives the run a net to work on but nothing to cut, so the layer
        // is created and stays empty.
        f.AddLoop(f.AddNet(), RectPoints(0, 0, 10, 10), ConnectTab);
        RoutingToolPath first;
        first.routLayerref = f.data;
        first.CreateToolPath();
        ASSERT_NE(first.toolPathLayerref, nullptr);
        EXPECT_EQ(std::wstring(first.toolPathLayerref->GetLayer()->GetName()), rouName);
        EXPECT_EQ(f.b.step()->GetLayerrefByName(rouName.c_str()), first.toolPathLayerref);

        // A second object on the same data layer finds the first run's output in place. From here
        // on only the second object's layerref is read, as the first one's layer has been
        // replaced.
        RoutingToolPath second;
        second.routLayerref = f.data;
        second.CreateToolPath();
        EXPECT_EQ(CountLayersNamed(f.b.job(), rouName), 1);
        EXPECT_EQ(f.b.step()->GetLayerrefByName(rouName.c_str()), second.toolPathLayerref);
        // No outline or groove: the layer holds nothing.
        EXPECT_TRUE(second.toolPathLayerref->GetAllEntity().empty());
    }
}

TEST(ToolPathLayer, NothingWithoutRoutNets) {
    RoutDataFixture f(L"empty.data");
    RoutingToolPath tp;
    tp.routLayerref = f.data;  // the hand-over list is empty
    tp.CreateToolPath();
    EXPECT_EQ(tp.toolPathLayerref, nullptr);
    EXPECT_FALSE(tp.TempWriteLog());
    // The name is the one "empty.data" would lead to, so this shows that the early exit leaves no
    // layer behind on the step.
    EXPECT_EQ(f.b.step()->GetLayerrefByName(L"empty.rou"), nullptr);

    RoutingToolPath none;
    none.CreateToolPath();
    EXPECT_EQ(none.toolPathLayerref, nullptr);

    // A layer without the hand-over attribute.
    RoutingToolPath plain;
    plain.routLayerref = f.b.AddLayer(L"plain.data", LAYER_ROUT);
    plain.CreateToolPath();
    EXPECT_EQ(plain.toolPathLayerref, nullptr);
}

// Location holes: the two exact sizes only; outside the rout data's box
// always, inside only on a connecting tab.
TEST(ToolPathLayer, LocationHolesAreCopiedByTheTabRule) {
    RoutDataFixture f(L"panel.data");
    RoutNet* net = f.AddNet();
    // This loop sets the box that decides inside or outside: x from 0 to 100 and y from 0 to 80.
    f.AddLoop(net, RectPoints(0, 0, 100, 80), OutLine, /*surface=*/false);
    RoutLoop* tab = f.AddLoop(net, RectPoints(40, 0, 50, 4), ConnectTab);
    f.AddLoop(net, RectPoints(60, 10, 70, 14), BoardRegion);
    (void)tab;
    ZrLayerref* drill = f.b.AddDrill(L"drl");
    struct Hole {
        AcGePoint2d at;
        double d;
        bool copied;
    };
    // The accepted diameters are 2.101 and 2.05. The last two holes lie outside the box, where
    // position would admit them, so size alone rejects them: 2.1009 is 0.0001 off, far more than
    // 1e-8.
    const std::vector<Hole> holes = {
        {{-5, 40}, 2.101, true},    // outside, large
        {{105, 40}, 2.101, true},   // outside, large again: same symbol
        {{45, 2}, 2.05, true},      // inside, on the tab
        {{65, 12}, 2.05, false},    // inside, on a board region
        {{20, 20}, 2.05, false},    // inside, on nothing
        {{-5, 10}, 2.1, false},     // never
        {{-5, 20}, 2.1009, false},  // not within 1e-8
    };
    for (const Hole& h : holes) f.b.AddHole(drill, h.at, h.d);
    TestBoard::Refresh(drill);

    RoutingToolPath tp;
    tp.routLayerref = f.data;
    tp.drillLayerref = drill;
    tp.CreateToolPath();
    ASSERT_NE(tp.toolPathLayerref, nullptr);
    std::vector<AcGePoint2d> copied;
    for (ZrEntity* e : tp.toolPathLayerref->GetAllEntity())
        if (e->GetEntityType() == ENTITY_FLASH) copied.push_back(e->GetCenterPoint());
    std::vector<AcGePoint2d> expected;
    for (const Hole& h : holes)
        if (h.copied) expected.push_back(h.at);
    // The sizes must agree before the loop indexes both lists. Comparing by position also requires
    // the copies to keep the order of the drill holes.
    ASSERT_EQ(copied.size(), expected.size());
    for (size_t i = 0; i < copied.size(); ++i) EXPECT_TRUE(copied[i].isEqualTo(expected[i])) << i;

    ASSERT_NE(tp.largeLocationSymbol, nullptr);
    ASSERT_NE(tp.smallLocationSymbol, nullptr);
    // Symbols hold radii, so the expected values are half the hole diameters: 2.101 / 2 = 1.0505
    // and 2.05 / 2 = 1.025.
    EXPECT_DOUBLE_EQ(CircleRadius(tp.largeLocationSymbol), 1.0505);
    EXPECT_DOUBLE_EQ(CircleRadius(tp.smallLocationSymbol), 1.025);
    EXPECT_EQ(tp.largeLocationSymbol->GetSymbolIndex(), 1);
    EXPECT_EQ(tp.smallLocationSymbol->GetSymbolIndex(), 2);
    for (ZrEntity* e : tp.toolPathLayerref->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_FLASH) continue;
        // Position can stand in for size here: the copied large holes are at x = -5 and 105, the
        // only copied small one at x = 45.
        const bool large = e->GetCenterPoint().x < 0 || e->GetCenterPoint().x > 100;
        EXPECT_EQ(e->GetSymbol(), large ? tp.largeLocationSymbol : tp.smallLocationSymbol);
    }
    // The outline's tool symbols continue the numbering.
    ASSERT_NE(tp.toolSymbols[4], nullptr);
    // The hole symbols hold 1 and 2, so 3 is the lowest number left. The lower bound leaves open
    // which tool symbol is numbered first.
    EXPECT_GE(tp.toolSymbols[4]->GetSymbolIndex(), 3);
}

// The rout entities of hand-made paths: groups by tool index, rout numbers,
// symbols, colours and the "ptr_entity_routing" mark.
TEST(ToolPathLayer, PathsBecomeRoutEntitiesByToolIndex) {
    RoutDataFixture f(L"board.data");
    RoutNet* net = f.AddNet();
    RoutLoop* outline = f.AddLoop(net, RectPoints(0, 0, 100, 50), OutLine, false);
    RoutingToolPath tp;
    tp.routLayerref = f.data;
    tp.firstToolDiameter = 1.6;
    tp.secondToolDiameter = 1.0;
    tp.thirdToolDiameter = 0.8;
    ASSERT_TRUE(tp.InitData());
    // Made out of index order; the layer is written 0, 1, 2, 3, 4.
    tp.RecordToolPath(outline, RectPoints(-1, -1, 101, 51), OutLine, 1.6, 4, true);
    tp.RecordToolPath(nullptr, RectPoints(10, 10, 20, 20), Groove, 1.0, 2, true);
    tp.RecordToolPath(nullptr, {}, Groove, 1.0, 2, true);  // no points: skipped, no number
    tp.RecordToolPath(nullptr, RectPoints(30, 10, 40, 20), Groove, 1.0, 2, true);
    tp.RecordToolPath(nullptr, {{50, 10}, {55, 10}, {55, 15}}, Groove, 0.8, 3, false);
    tp.RecordToolPath(nullptr, RectPoints(60, 10, 70, 20), Groove, 1.6, 1, true);
    tp.SaveToolPath();

    struct Expect {
        int number;
        int index;
        double radius;
        std::uint32_t colour;
    };
    // Numbers follow the order of writing, not of recording: the index 1 path is recorded last and
    // gets 1, the outline is recorded first and gets 5. Radii are half the bit diameter, except
    // that index 4 gets 0.8005 where index 1 gets 0.8 for the same 1.6 bit.
    const std::vector<Expect> expected = {{1, 1, 0.8, 225},       {2, 2, 0.5, 15736992}, {3, 2, 0.5, 15736992},
                                          {4, 3, 0.4, 65535},     {5, 4, 0.8005, 225}};
    std::vector<ZrRouting*> routs;
    for (ZrEntity* e : tp.toolPathLayerref->GetAllEntity())
        if (e->GetEntityType() == ENTITY_ROUTING) routs.push_back(static_cast<ZrRouting*>(e));
    ASSERT_EQ(routs.size(), expected.size());
    for (size_t i = 0; i < routs.size(); ++i) {
        const auto members = RoutMembers(routs[i]);
        // Without this an entity with no members would skip the inner loop and pass unchecked.
        ASSERT_FALSE(members.empty()) << i;
        for (ZrEntity* m : members) {
            _variant_t v;
            ASSERT_TRUE(m->GetObjectAttribute() && m->GetObjectAttribute()->GetValue("ptr_entity_routing", v));
            EXPECT_EQ(v.GetType(), 22);
            EXPECT_EQ(v.GetInt32(), expected[i].number);
            // Compares pointers: paths with the same tool index share one symbol object, as
            // entities 2 and 3 do.
            EXPECT_EQ(m->GetSymbol(), tp.toolSymbols[expected[i].index]);
            EXPECT_NEAR(CircleRadius(m->GetSymbol()), expected[i].radius, 1e-12);
            EXPECT_EQ(m->GetEntColor(), expected[i].colour);
        }
        EXPECT_EQ(routs[i]->GetEntColor(), expected[i].colour);
    }
    // One symbol per index used, numbered in the order first needed.
    EXPECT_EQ(tp.toolSymbols[0], nullptr);
    // Number and index agree only because index 0 is unused and the groups are written in rising
    // order.
    EXPECT_EQ(tp.toolSymbols[1]->GetSymbolIndex(), 1);
    EXPECT_EQ(tp.toolSymbols[2]->GetSymbolIndex(), 2);
    EXPECT_EQ(tp.toolSymbols[3]->GetSymbolIndex(), 3);
    EXPECT_EQ(tp.toolSymbols[4]->GetSymbolIndex(), 4);
    // A closed rectangle is fitted back into its four sides.
    EXPECT_NEAR(RoutLength(routs[1]), 40, 1e-9);
    // Two legs of 5 make 10; a closing chord would add about 7.07.
    EXPECT_NEAR(RoutLength(routs[3]), 10, 1e-9);  // open: no closing chord
    // Only the outline was recorded with a loop, so it alone is linked back. It is still first in
    // tp.toolPaths, so saving by tool index does not reorder that list.
    ASSERT_EQ(outline->toolPaths.size(), 1u);
    EXPECT_EQ(outline->toolPaths[0], tp.toolPaths[0]);
}

// Travel figures: the closing edge counts for closed paths only, so both
// figures agree; per square metre of the outline loops' box.
TEST(RoutTravel, LengthsAndPerSquareMetre) {
    struct Case {
        std::vector<AcGePoint2d> box;  // outline loop
        std::vector<std::pair<std::vector<AcGePoint2d>, bool>> paths;
        double mm;
        double perSquareMetre;
    };
    const auto square = RectPoints(0, 0, 10, 10);
    // The box of 100 x 50 mm is 0.005 square metres, so 300 mm gives 0.3 / 0.005 = 60. The open
    // square counts three sides, 30 mm; the closed one counts four, and with the 10 mm line makes
    // 50 mm.
    const std::vector<Case> cases = {
        {RectPoints(0, 0, 100, 50), {{{{0, 0}, {300, 0}}, false}}, 300, 60},
        {RectPoints(0, 0, 100, 50), {{square, false}}, 30, 0.03 / 0.005},
        {RectPoints(0, 0, 100, 50), {{square, true}, {{{0, 0}, {0, 10}}, false}}, 50, 0.05 / 0.005},
    };
    for (const Case& c : cases) {
        RoutDataFixture f(L"t.data");
        f.AddLoop(f.AddNet(), c.box, OutLine, false);
        RoutingToolPath tp;
        tp.routLayerref = f.data;
        ASSERT_TRUE(tp.InitData());
        for (const auto& [pts, closed] : c.paths) tp.RecordToolPath(nullptr, pts, Groove, 1, 3, closed);
        EXPECT_NEAR(tp.GetRoutTravel(), c.mm, 1e-9);
        ASSERT_TRUE(tp.TempWriteLog());
        // GetRoutTravel returns millimetres, while TempWriteLog stores metres.
        EXPECT_NEAR(tp.routTravel, c.mm / 1000, 1e-12);
        EXPECT_NEAR(tp.routTravelPerSquareMetre, c.perSquareMetre, 1e-9);
    }
}

// The groove comes first in its net, so "first" means the first loop with the OutLine attribute.
// The two boxes join to 100 x 50 mm, which gives 60 for 300 mm; counting the 500 x 500 loop would
// give 1.2.
TEST(RoutTravel, OutlineBoxIsTheUnionOfEachNetsFirstOutline) {
    RoutDataFixture f(L"t.data");
    RoutNet* a = f.AddNet();
    f.AddLoop(a, RectPoints(0, 0, 10, 10), Groove);
    f.AddLoop(a, RectPoints(0, 0, 50, 50), OutLine, false);
    f.AddLoop(a, RectPoints(0, 0, 500, 500), OutLine, false);  // not the first outline: ignored
    f.AddLoop(f.AddNet(), RectPoints(50, 0, 100, 50), OutLine, false);
    RoutingToolPath tp;
    tp.routLayerref = f.data;
    ASSERT_TRUE(tp.InitData());
    tp.RecordToolPath(nullptr, {{0, 0}, {300, 0}}, Groove, 1, 3, false);
    ASSERT_TRUE(tp.TempWriteLog());
    EXPECT_NEAR(tp.routTravelPerSquareMetre, 60, 1e-9);
}

TEST(RoutTravel, NoOutlineOrNoAreaIsReportedFalse) {
    RoutDataFixture f(L"t.data");
    RoutNet* net = f.AddNet();
    f.AddLoop(net, RectPoints(0, 0, 10, 10), Groove);
    RoutingToolPath tp;
    tp.routLayerref = f.data;
    ASSERT_TRUE(tp.InitData());
    // With 10 mm of path recorded, the zero figures below come from the missing outline and not
    // from a lack of travel.
    tp.RecordToolPath(nullptr, {{0, 0}, {10, 0}}, Groove, 1, 3, false);
    EXPECT_FALSE(tp.TempWriteLog());
    EXPECT_EQ(tp.routTravel, 0);
    EXPECT_EQ(tp.routTravelPerSquareMetre, 0);

    // A degenerate outline (a line) has no area: no division by zero.
    f.AddLoop(net, {{0, 0}, {10, 0}, {5, 0}}, OutLine, false);
    EXPECT_FALSE(tp.TempWriteLog());
    EXPECT_EQ(tp.routTravelPerSquareMetre, 0);
}

}  // namespace
