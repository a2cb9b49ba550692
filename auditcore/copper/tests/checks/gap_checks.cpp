// Hole gap checks: blind and buried holes to their neighbours, non-plated
// holes to copper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrHoleGapChecks.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"

namespace {

using pellora_test::kEps;

// The gaps of the records, freed with them.
std::vector<double> TakeGaps(CheckResultMap& map, const wchar_t* key) {
    // Indexing the map creates an empty list for a missing key, so the result is then empty too. A
    // test that must tell a missing key from an empty list has to count the key first.
    std::vector<double> out;
    for (ResultBase* r : map[key]) {
        auto* seg = dynamic_cast<ResultShowSegSpirit*>(r);
        EXPECT_NE(seg, nullptr);
        if (seg) {
            EXPECT_EQ(seg->type, 2);
            // The stored value has to agree with the distance between the two end points of the
            // record.
            EXPECT_NEAR(seg->value, seg->firstPoint.distanceTo(seg->secondPoint), kEps);
            out.push_back(seg->value);
        }
    }
    // Releases the records under all keys, not just the one asked for, and empties the map.
    // Anything a test wants from a record must be read before this helper is called.
    for (auto& entry : map)
        for (ResultBase* r : entry.second) r->Release();
    map.clear();
    return out;
}

// Adds a track and marks it as a wire segment; the copper tests below build all their tracks with
// it.
ZrSeg* AloneTrack(TestBoard& board, ZrLayerref* layer, AcGePoint2d a, AcGePoint2d b, double width) {
    ZrSeg* seg = board.AddLine(layer, a, b, width);
    seg->SetWireSeg(true);
    return seg;
}

}  // namespace

TEST(ZrBlindDrlDistanceCheck, SpansDecideWhichLayersAreCompared) {
    struct Case {
        int sA, eA, sB, eB;
        bool compared;
    };
    // Two spans are compared when they share at least one layer, ends included: 1-2 and 2-3 meet
    // on layer 2, while 1-2 and 3-4 have none in common. Most pairs appear in both orders to show
    // that the order does not matter.
    const Case cases[] = {
        {1, 2, 3, 4, false}, {3, 4, 1, 2, false}, {1, 3, 2, 4, true}, {2, 4, 1, 3, true},
        {1, 4, 2, 3, true},  {2, 3, 1, 4, true},  {1, 2, 2, 3, true}, {1, 2, 5, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sA) + "-" + std::to_string(c.eA) + " / " + std::to_string(c.sB) + "-" +
                     std::to_string(c.eB));
        TestBoard board;
        ZrLayerref* a = board.AddDrill(L"drla", c.sA, c.eA);
        ZrLayerref* b = board.AddDrill(L"drlb", c.sB, c.eB);
        ZrBlindDrlDistanceCheck check;
        EXPECT_EQ(check.isNeedCheck(a, b), c.compared);
        // On a board: two holes 0.1 mm apart, one on each layer.
        board.AddHole(a, {5, 5}, 0.3);
        board.AddHole(b, {5.4, 5}, 0.3);
        board.Finish();
        check.setStep(board.step());
        check.startCheck();
        EXPECT_EQ(TakeGaps(check.mapResult, kBlindDrlDistanceKey).size(), c.compared ? 1u : 0u);
    }
}

TEST(ZrBlindDrlDistanceCheck, GapsToTheMainDrillBelowTheLimit) {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrLayerref* blind = board.AddDrill(L"drl1-2", 1, 2);
    board.AddHole(drl, {5, 5}, 0.4);
    board.AddHole(blind, {5.4, 5}, 0.2);  // 0.1 mm: the boxes stay apart
    board.AddHole(drl, {10, 5}, 0.4);
    board.AddHole(blind, {10.3, 5}, 0.2);  // touching: 0
    board.AddHole(drl, {20, 5}, 0.4);
    board.AddHole(blind, {20.55, 5}, 0.2);  // 0.25 mm: above the limit
    board.Finish();
    ZrBlindDrlDistanceCheck check;
    // Without a step not even the result key is created, unlike a run that has a step but finds
    // nothing.
    check.startCheck();  // no step
    EXPECT_TRUE(check.mapResult.empty());
    check.setStep(board.step());
    // TakeGaps empties only the result map between the runs. The unchanged sizes of the gap map
    // and the result vector therefore show that the check rebuilds them itself.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        check.startCheck();
        // One gap-map entry per blind hole, measured or not.
        EXPECT_EQ(check.mapGap.size(), 3u);
        ASSERT_EQ(check.vecResult.size(), 2u);
        // Read before TakeGaps releases the records. The blind layer comes first, the main drill
        // second.
        EXPECT_EQ(check.vecResult[0]->layers, (std::vector<ZrLayerref*>{blind, drl}));
        std::vector<double> gaps = TakeGaps(check.mapResult, kBlindDrlDistanceKey);
        // Sorted so that the expectations do not depend on the order of the records.
        std::sort(gaps.begin(), gaps.end());
        ASSERT_EQ(gaps.size(), 2u);
        EXPECT_NEAR(gaps[0], 0.0, kEps);
        EXPECT_NEAR(gaps[1], 0.1, kEps);
        EXPECT_NEAR(check.dMinDist, 0.0, kEps);
    }
    // A larger limit reaches the third pair.
    check.dLimit = 0.3;
    check.startCheck();
    EXPECT_EQ(TakeGaps(check.mapResult, kBlindDrlDistanceKey).size(), 3u);
}

TEST(ZrBlindDrlDistanceCheck, NoBlindLayerGivesAnEmptyList) {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    board.AddHole(drl, {5, 5}, 0.4);
    // Only 0.1 mm from the first hole, so the pair would be close enough; it is left out because
    // both holes belong to the main drill.
    board.AddHole(drl, {5.5, 5}, 0.4);
    board.Finish();
    ZrBlindDrlDistanceCheck check;
    check.setStep(board.step());
    check.startCheck();
    // The key is counted before it is indexed, since indexing would create the very entry the test
    // looks for.
    ASSERT_EQ(check.mapResult.count(kBlindDrlDistanceKey), 1u);
    EXPECT_TRUE(check.mapResult[kBlindDrlDistanceKey].empty());
}

TEST(ZrNonMetaltoCopperDistance, NonPlatedHolesNearCopperOfOtherNets) {
    struct Case {
        const char* name;
        int holeKind;   // 1 non-plated, 0 plated
        double trackY;  // the track's centre line; half width 0.1
        double limit;
        bool inside;  // hole inside the profile
        std::size_t records;
    };
    // The centre line is the hole centre 5, plus the hole radius 0.3, the wanted gap and half the
    // track width 0.1. For 0.15 this gives 5.55. Apart from the second case the gap stays at 0.15,
    // so the plating, the limit or the profile decides.
    const Case cases[] = {
        {"0.15 mm below the limit", 1, 5 + 0.3 + 0.15 + 0.1, 0.2, true, 1},
        {"0.25 mm above the limit", 1, 5 + 0.3 + 0.25 + 0.1, 0.2, true, 0},
        {"plated hole", 0, 5 + 0.3 + 0.15 + 0.1, 0.2, true, 0},
        {"limit 0", 1, 5 + 0.3 + 0.15 + 0.1, 0.0, true, 0},
        {"outside the profile", 1, 5 + 0.3 + 0.15 + 0.1, 0.2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        board.SetProfile(c.inside ? BoundBox(0, 20, 0, 20) : BoundBox(10, 20, 10, 20));
        ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.AddHole(drl, {5, 5}, 0.6, c.holeKind);
        AloneTrack(board, top, {3, c.trackY}, {7, c.trackY}, 0.2);
        // Its lower edge at 7.9 is 2.6 from the hole, so a record that names this layer would be
        // wrong.
        AloneTrack(board, in1, {3, 8}, {7, 8}, 0.2);  // far on the second layer
        board.Finish();
        ZrNonMetaltoCopperDistance* check = ZrNonMetaltoCopperDistance::Create();
        check->dLimit = c.limit;
        check->setStep(board.step());
        // The second run must give the same number of gap records, not add to those of the first.
        for (int run = 0; run < 2; ++run) {
            check->startCheck();
            ASSERT_EQ(check->vecDistResult.size(), c.records);
            if (c.records) {
                EXPECT_NEAR(check->vecDistResult[0]->dist, 0.15, 1e-6);
                EXPECT_EQ(check->vecDistResult[0]->signLayer, top);
                // The drill layer comes first and the copper layer second; read here because
                // TakeGaps releases the record.
                EXPECT_EQ(check->mapResult[kNonMetalToCopperKey][0]->layers, (std::vector<ZrLayerref*>{drl, top}));
            }
            EXPECT_EQ(TakeGaps(check->mapResult, kNonMetalToCopperKey).size(), c.records);
        }
        // Counterpart of Create for the object made on the heap.
        ZrNonMetaltoCopperDistance::Release(check);
    }
}

TEST(ZrNonMetaltoCopperDistance, BlindLayersAndNegativeLayersTakeNoPart) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* plane = board.AddLayer(L"in1", LAYER_SIGNAL);
    plane->SetNegtiveLayer(true);
    ZrLayerref* blind = board.AddDrill(L"drl1-2", 1, 2);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // A non-plated hole of the through drill near copper of the negative
    // layer only; one of a blind layer near top copper.
    board.AddHole(drl, {15, 15}, 0.6, 1);
    AloneTrack(board, plane, {13, 15.45}, {17, 15.45}, 0.2);
    board.AddHole(blind, {5, 5}, 0.6, 1);
    AloneTrack(board, top, {3, 5.45}, {7, 5.45}, 0.2);
    board.Finish();
    ZrNonMetaltoCopperDistance check;
    check.dLimit = 0.2;
    check.startCheck();  // no step
    EXPECT_TRUE(check.mapResult.empty());
    check.setStep(board.step());
    check.startCheck();
    // The run did take place: the key exists and its list is empty.
    ASSERT_EQ(check.mapResult.count(kNonMetalToCopperKey), 1u);
    EXPECT_TRUE(check.mapResult[kNonMetalToCopperKey].empty());
    // A copy owns copies of the gap records.
    ZrNonMetaltoCopperDistance copy(check);
    EXPECT_EQ(copy.vecDistResult.size(), check.vecDistResult.size());
}
