// The copper audit of an order on small builder boards: working layers
// "gtl"/"gbl"/inner, originals beside them under "+1" names, a drill "drl"
// and an outline "gko". Comparisons and polarity tests render through
// OSMesa.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "auditcore/copper/SignalCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/outline/CheckNegLayer.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"

namespace {

namespace N = SignalResultName;

// Every check switched off.
SignalCheckParam Off() {
    // Starts from the default parameters and clears only the switches, so limits such as
    // compareSeg and shrinkCopper keep their default values.
    SignalCheckParam p;
    p.alonePad = p.compensate = p.compare = p.pthPad = p.linewidth = p.conductorWidth = false;
    p.lineSpace = p.holeToCopper = p.holeRing = p.minPad = p.routToCopper = p.netAnalyze = false;
    return p;
}

// Used in failure messages, where the layer may be null; that case gives a readable text instead
// of a crash.
std::wstring Name(ZrLayerref* l) { return l ? std::wstring(l->GetLayer()->GetName()) : L"(none)"; }

// A 20 x 20 mm board with both outer copper layers, the drill and (unless
// left out) the outline drawn along the profile.
struct SignalBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gbl;
    ZrLayerref* drl;
    // Stays null when the board is built without an outline.
    ZrLayerref* gko = nullptr;
    // Owned by this struct: released before a new run and in the destructor. It is null until the
    // first Run, so Group and Has may only be called after that.
    SignalCheck* check = nullptr;

    explicit SignalBoard(bool outline = true) {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        if (outline) {
            gko = board.AddLayer(L"gko", LAYER_ROUT);
            const AcGePoint2d c[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
            // The modulo closes the outline: for i = 3 the stroke runs from (0, 20) back to c[0]
            // at (0, 0).
            for (int i = 0; i < 4; ++i) board.AddLine(gko, c[i], c[(i + 1) % 4], 0.2);
        }
    }
    ~SignalBoard() {
        // The destructor body runs before the members are destroyed, so the check is released
        // while the board that its pStep points into still exists.
        if (check) check->Release();
    }
    // An original as received: a layer outside the board stack.
    ZrLayerref* Original(const std::wstring& name) { return board.AddLayer(name, LAYER_OTHER); }
    ZrLayerref* Inner(const std::wstring& name) { return board.AddLayer(name, LAYER_SIGNAL); }

    // Features must be added before this call, since Finish runs first and the check then works on
    // the step as it stands. The returned reference holds until the next Run or until the board
    // goes out of scope.
    SignalCheck& Run(const SignalCheckParam& param) {
        board.Finish();
        if (check) check->Release();
        check = SignalCheck::Create();
        check->pStep = board.step();
        check->param = param;
        check->StartCheck();
        return *check;
    }
    const std::vector<ResultBase*>& Group(const wchar_t* name) const {
        // An empty static list lets a missing group be returned by reference. Group therefore
        // can't tell a missing group from an empty one; tests that care compare the names in
        // mapShowResult or ask Has.
        static const std::vector<ResultBase*> none;
        auto it = check->mapShowResult.find(name);
        return it == check->mapShowResult.end() ? none : it->second;
    }
    bool Has(const wchar_t* name) const { return check->mapShowResult.count(name) != 0; }
};

// A row of round pads on the layer, 1 mm apart from x = 2.
void PadRow(TestBoard& b, ZrLayerref* l, int count, double diameter, double y = 10) {
    // Twelve pads end at x = 2 + 11 * 1.2 = 15.2, so the longest row used here stays inside the 20
    // mm board.
    for (int i = 0; i < count; ++i) b.AddRoundPad(l, {2.0 + i * 1.2, y}, diameter);
}

TEST(SignalCheck, WithEverySwitchOffOnlyTheTwoFixedGroupsRemain) {
    struct Case {
        const char* name;
        bool cut;
    };
    for (const Case c : {Case{"clean copper", false}, Case{"a clearance cut at the board edge", true}}) {
        SCOPED_TRACE(c.name);
        SignalBoard b;
        b.board.AddRectRegion(b.gtl, BoundBox(1, 19, 1, 19));
        b.board.AddRoundPad(b.gbl, {10, 10}, 1);
        b.board.AddHole(b.drl, {4, 4}, 0.5);  // no pad on either side
        // The negative stroke comes in from outside the board, crosses the edge at x = 0 and bites
        // into the pour, which starts at x = 1. The clean case leaves it out, so the cut is the
        // only difference between the two.
        if (c.cut) b.board.AddLine(b.gtl, {-3, 10}, {5, 10}, 1.0)->SetPositive(false);
        SignalCheck& s = b.Run(Off());
        std::set<std::wstring> names;
        for (const auto& g : s.mapShowResult) names.insert(g.first);
        // Comparing whole sets proves both that the two fixed groups are there and that no other
        // check left a group, not even an empty one.
        EXPECT_EQ(names, (std::set<std::wstring>{N::kAlonePad, N::kEntityCut}));
        // The group is shown although its switch is off, but nothing is put in it, even with a
        // lone pad on the bottom layer.
        EXPECT_TRUE(b.Group(N::kAlonePad).empty());
        EXPECT_EQ(b.Group(N::kEntityCut).size(), c.cut ? 1u : 0u);
        EXPECT_EQ(s.bPass, !c.cut);
        EXPECT_EQ(s.strReport, c.cut ? L"板边元素被削，拼set注意孔环够不够\r\n" : L"");
        if (c.cut) {
            // Safe to index only because the size check above passed in this branch; a missing
            // finding would otherwise be read past the end.
            ResultBase* r = b.Group(N::kEntityCut)[0];
            ASSERT_EQ(r->layers.size(), 1u);
            EXPECT_EQ(r->layers[0], b.gtl);
            EXPECT_EQ(r->type, 3);
            EXPECT_NEAR(r->value, 18.0, 1e-4);  // the pour's shorter side
        }
        EXPECT_FALSE(s.bShrinkOpenShort);
    }
}

// One switch is turned on at a time, and the names of the groups are compared with the two fixed
// ones plus those the switch should add. Only the presence of a group matters here, not what it
// holds. Two rows show a switch that adds nothing: conductors without track width, and copper to
// edge on a board without an outline.
TEST(SignalCheck, EachGroupFollowsItsSwitch) {
    enum Switch { kPth, kCompare, kWidth, kWidthConductor, kConductorOnly, kSpace, kHole, kRing, kPad, kEdge };
    struct Case {
        const char* name;
        Switch on;
        bool outline;
        // Groups expected beyond kAlonePad and kEntityCut.
        std::set<std::wstring> extra;
    };
    const Case cases[] = {
        {"plated holes", kPth, true, {N::kMissPthPad}},
        {"comparison", kCompare, true, {N::kCompareSeg, N::kCompareSurf}},
        {"track width", kWidth, true, {N::kWidMinWire}},
        {"track width with conductors", kWidthConductor, true, {N::kWidMinWire, N::kWidConductor, N::kDistSameNet}},
        {"conductors without track width", kConductorOnly, true, {}},
        {"spacing", kSpace, true, {N::kDistSegToSeg}},
        {"hole to copper",
         kHole,
         true,
         {N::kHoleToSegVia, N::kHoleToSegPth, N::kHoleToSegNPth, N::kHoleToSurfVia, N::kHoleToSurfPth,
          N::kHoleToSurfNPth}},
        {"rings", kRing, true, {N::kRingViaOut, N::kRingPthOut, N::kRingViaIn, N::kRingPthIn}},
        {"pads", kPad, true, {N::kMinPad, N::kMinBGA}},
        {"copper to edge", kEdge, true, {N::kCopperToEdge}},
        {"copper to edge without an outline", kEdge, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalBoard b(c.outline);
        b.board.AddRoundPad(b.gtl, {5, 5}, 1);
        b.board.AddHole(b.drl, {5, 5}, 0.5);
        SignalCheckParam p = Off();
        switch (c.on) {
            case kPth: p.pthPad = true; break;
            case kCompare: p.compare = true; break;
            case kWidth: p.linewidth = true; break;
            // The conductor switch adds its two groups only together with linewidth; the next case
            // sets it alone and expects no group from it.
            case kWidthConductor: p.linewidth = p.conductorWidth = true; break;
            case kConductorOnly: p.conductorWidth = true; break;
            case kSpace: p.lineSpace = true; break;
            case kHole: p.holeToCopper = true; break;
            case kRing: p.holeRing = true; break;
            case kPad: p.minPad = true; break;
            case kEdge: p.routToCopper = true; break;
        }
        b.Run(p);
        // The fixed pair is present whichever switch is on, so each row lists only its additions.
        std::set<std::wstring> want{N::kAlonePad, N::kEntityCut};
        want.insert(c.extra.begin(), c.extra.end());
        std::set<std::wstring> names;
        for (const auto& g : b.check->mapShowResult) names.insert(g.first);
        EXPECT_EQ(names, want);
    }
}

// Five round holes and one slot are tested against the top layer, which has a single pad at (3,
// 3). Three findings are expected: the plated hole, the via and the slot. The bottom layer has
// copper at every one of them, so it must contribute nothing.
TEST(SignalCheck, PlatedHolesWithoutPadsAndSlotsTestedOnce) {
    SignalBoard b;
    ZrLayerref* g = b.gtl;
    b.board.AddRoundPad(g, {3, 3}, 1.2);
    b.board.AddHole(b.drl, {3, 3}, 0.6);                         // has its pad
    ZrFlash* plated = b.board.AddHole(b.drl, {6, 3}, 0.5);       // plated, no pad
    ZrFlash* via = b.board.AddHole(b.drl, {9, 3}, 0.3, 2);       // via, no pad
    b.board.AddHole(b.drl, {12, 3}, 0.8, 1);                     // non-plated: never a finding
    ZrFlash* open = b.board.AddHole(b.drl, {15, 3}, 0.4, 4);     // kind left open: not counted
    // A slot drawn as two round ends and a stroke, without copper.
    b.board.AddHole(b.drl, {4, 12}, 0.9);
    // The round ends lie at the slot's own end points and have no top copper either, yet the
    // expected list below names only the slot. Three drill features for one opening must give one
    // finding.
    b.board.AddHole(b.drl, {8, 12}, 0.9);
    ZrSeg* slot = b.board.AddSlot(b.drl, {4, 12}, {8, 12}, 0.9);
    // The bottom carries copper on every hole.
    for (AcGePoint2d p : {AcGePoint2d(3, 3), AcGePoint2d(6, 3), AcGePoint2d(9, 3), AcGePoint2d(12, 3),
                          AcGePoint2d(15, 3)})
        b.board.AddRoundPad(b.gbl, p, 1.2);
    // The stroke is 1.4 wide over a 0.9 slot, which leaves 0.25 of copper on each side of it.
    b.board.AddLine(b.gbl, {4, 12}, {8, 12}, 1.4);
    (void)open;

    SignalCheckParam p = Off();
    p.pthPad = true;
    SignalCheck& s = b.Run(p);
    std::vector<ZrEntity*> holes;
    for (MissPthPadRecord* m : s.vecMissPthPad) {
        EXPECT_EQ(m->pSignal, b.gtl);
        EXPECT_EQ(m->pDrill, b.drl);
        holes.push_back(m->pHole);
    }
    // Both lists are sorted by pointer, so the test checks which holes are found and doesn't
    // depend on the order in which the check finds them.
    std::sort(holes.begin(), holes.end());
    std::vector<ZrEntity*> want{plated, via, slot};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(holes, want);

    const auto& group = b.Group(N::kMissPthPad);
    ASSERT_EQ(group.size(), 3u);
    std::vector<double> widths;
    for (ResultBase* r : group) {
        EXPECT_EQ(r->type, 1);
        ASSERT_EQ(r->layers.size(), 2u);
        // The layer order is part of the result: the copper layer comes first, the drill second.
        EXPECT_EQ(r->layers[0], b.gtl);
        EXPECT_EQ(r->layers[1], b.drl);
        // The value shown for a missing pad is the width of the hole. The widths are sorted
        // because pointer order says nothing about size: via 0.3, plated 0.5, slot 0.9.
        widths.push_back(r->value);
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_NEAR(widths[0], 0.3, 1e-9);
    EXPECT_NEAR(widths[1], 0.5, 1e-9);
    EXPECT_NEAR(widths[2], 0.9, 1e-9);
    // Three findings give a single report line; the text names the kind of fault and not its
    // count.
    EXPECT_EQ(s.strReport, L"漏金属孔焊盘;\r\n");
    EXPECT_FALSE(s.bPass);
}

TEST(SignalCheck, WithoutOriginalsOnlyTheOtherChecksFind) {
    SignalBoard b;
    // Two tracks of different nets 0.1 mm apart.
    b.board.AddRoundPad(b.gtl, {2, 5}, 1);
    b.board.AddRoundPad(b.gtl, {2, 5.4}, 0.2);
    b.board.AddLine(b.gtl, {2, 5}, {12, 5}, 0.2);
    // The centre lines are 0.3 apart and each track is 0.2 wide, so the gap is 0.3 - 0.1 - 0.1 =
    // 0.1, the value expected below.
    b.board.AddLine(b.gtl, {3, 5.3}, {12, 5.3}, 0.2);
    b.board.AddHole(b.drl, {2, 5}, 0.5);
    SignalCheckParam p = Off();
    // The first three checks compare with an original and have none here, so they must stay
    // silent. Spacing needs only the working layer and still finds the narrow gap.
    p.compare = p.compensate = p.netAnalyze = p.lineSpace = true;
    SignalCheck& s = b.Run(p);
    EXPECT_EQ(s.pOrigTop, nullptr);
    EXPECT_EQ(s.pOrigBot, nullptr);
    // Both groups are read as empty lists here; that they exist with the switch on is covered by
    // the switch test.
    EXPECT_TRUE(b.Group(N::kCompareSeg).empty());
    EXPECT_TRUE(b.Group(N::kCompareSurf).empty());
    EXPECT_FALSE(s.bShrinkOpenShort);
    EXPECT_EQ(s.strReport, L"");
    const auto& space = b.Group(N::kDistSegToSeg);
    ASSERT_FALSE(space.empty());
    EXPECT_EQ(space[0]->type, 2);
    EXPECT_EQ(space[0]->layers, std::vector<ZrLayerref*>{b.gtl});
    EXPECT_NEAR(space[0]->value, 0.1, 1e-6);
    EXPECT_FALSE(s.bPass);  // findings without report lines still fail
}

TEST(SignalCheck, DifferencesToTheOriginalShowTheReceivedLayer) {
    SignalBoard b;
    // The original is paired with its working layer by name: "gtl+1" belongs to "gtl".
    ZrLayerref* orig = b.Original(L"gtl+1");
    for (ZrLayerref* l : {b.gtl, orig}) {
        b.board.AddPad(l, {3, 3}, b.board.Rect(l, 1.5, 1.5));
        b.board.AddPad(l, {17, 17}, b.board.Rect(l, 1.5, 1.5));
    }
    // Two pads the working layer lost, far apart.
    b.board.AddPad(orig, {5, 15}, b.board.Rect(orig, 1.5, 1.5));
    // The lost pads are about 14 mm apart, from (5, 15) to (15, 5), so they must come out as two
    // findings and not be merged into one.
    b.board.AddPad(orig, {15, 5}, b.board.Rect(orig, 1.5, 1.5));
    SignalCheckParam p = Off();
    p.compare = true;
    SignalCheck& s = b.Run(p);
    // The comparison ran on the copy with the outline cut out.
    ASSERT_NE(s.pOrigTop, nullptr);
    EXPECT_NE(s.pOrigTop, orig);
    // The single layer owned by the check goes with the copy used for the comparison. Findings
    // must not point at it, which is why layers[1] is compared with the received layer below.
    ASSERT_EQ(s.vecOwnedLayer.size(), 1u);
    const auto& seg = b.Group(N::kCompareSeg);
    ASSERT_EQ(seg.size(), 2u);
    for (ResultBase* r : seg) {
        EXPECT_EQ(r->type, 4);
        ASSERT_EQ(r->layers.size(), 2u);
        EXPECT_EQ(r->layers[0], b.gtl);
        EXPECT_EQ(r->layers[1], orig) << Name(r->layers[1]);
        // The cast is unchecked. It relies on every result of this group being a
        // ResultShowBoundboxSpirits, so a change of the result class has to be followed here.
        auto* boxes = static_cast<ResultShowBoundboxSpirits*>(r);
        // For these findings the value is a count, the number of boxes, and not a distance.
        EXPECT_EQ(r->value, static_cast<double>(boxes->boxes.size()));
        ASSERT_FALSE(boxes->boxes.empty());
        // The boxes are cells of a fixed size: their width is compareSeg from the parameters,
        // whatever the size of the lost pad.
        EXPECT_NEAR(boxes->boxes[0].Width(), p.compareSeg, 1e-9);
    }
    EXPECT_TRUE(b.Group(N::kCompareSurf).empty());
    const std::wstring tail = L"线路层对比差异较大;\r\n";
    // Guards the subtraction below. With a shorter report the unsigned difference would wrap round
    // and substr would throw. Only the end is compared, so the report may carry text before it.
    ASSERT_GE(s.strReport.size(), tail.size());
    EXPECT_EQ(s.strReport.substr(s.strReport.size() - tail.size()), tail);
}

// Compares pads on working layers with those on the originals and checks the whole message. The
// working pads are either equal to the originals, a compensation of 0.000 mil, or 0.0254 mm
// larger, which is 1 mil and inside the range of 0.800 to 1.200.
TEST(SignalCheck, EtchCompensationMessages) {
    struct Case {
        const char* name;
        // Nine counterparts are too few for a verdict and give no message even though the pads are
        // uncompensated; the other rows use twelve.
        int pads;
        double topWorking;  // diameter of the working pads (originals 1.0)
        bool inner;         // an inner layer with uncompensated pads as well
        std::wstring report;
    };
    // The range is written once at the start of the message, followed by one entry for each layer
    // outside it, and a single line end closes the whole. A layer within the range gets no entry,
    // as the last row shows for gtl.
    const Case cases[] = {
        {"fewer than ten counterparts", 9, 1.0, false, L""},
        {"compensated within the range", 12, 1.0254, false, L""},
        {"not compensated", 12, 1.0, false, L"补偿范围0.800-1.200mil,gtl大部分补偿0.000mil;\r\n"},
        {"inner layer too", 12, 1.0, true, L"补偿范围0.800-1.200mil,gtl大部分补偿0.000mil;l2大部分补偿0.000mil;\r\n"},
        {"inner layer alone", 12, 1.0254, true, L"补偿范围0.800-1.200mil,l2大部分补偿0.000mil;\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalBoard b;
        ZrLayerref* orig = b.Original(L"gtl+1");
        PadRow(b.board, orig, c.pads, 1.0);
        PadRow(b.board, b.gtl, c.pads, c.topWorking);
        if (c.inner) {
            ZrLayerref* l2 = b.Inner(L"l2");
            ZrLayerref* l2orig = b.Original(L"l2+1");
            PadRow(b.board, l2orig, c.pads, 1.0);
            // The inner layer is uncompensated in both rows that use it, so its entry doesn't
            // depend on what the top layer does.
            PadRow(b.board, l2, c.pads, 1.0);
        }
        SignalCheckParam p = Off();
        p.compensate = true;
        SignalCheck& s = b.Run(p);
        EXPECT_EQ(s.strReport, c.report);
        EXPECT_EQ(s.bPass, c.report.empty());
    }
}

// An inner original may arrive drawn as the inverse of the working layer. The check then has to
// compare with an inverted copy, while the results go on naming the layer that was received. A tie
// in the polarity test must not count as negative.
TEST(SignalCheck, InnerOriginalsByPolarity) {
    enum Drawn { kLikeWorking, kNegative, kHalf };
    struct Case {
        const char* name;
        Drawn drawn;
        bool inverted;
    };
    const Case cases[] = {
        {"drawn like the working layer", kLikeWorking, false},
        {"drawn negative", kNegative, true},
        {"agreeing in exactly half of the picture", kHalf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalBoard b;
        ZrLayerref* l2 = b.Inner(L"l2");
        ZrLayerref* orig = b.Original(L"l2+1");
        const AcGePoint2d spots[] = {{5, 5}, {15, 5}, {5, 15}, {15, 15}};
        if (c.drawn == kHalf) {
            // The working copper covers the left half of the original's.
            b.board.AddRectRegion(l2, BoundBox(2, 10, 2, 18));
            // The working copper covers 8 x 16 = 128 and the original 16 x 16 = 256, so inside the
            // original's bounds the two agree on exactly one half.
            b.board.AddRectRegion(orig, BoundBox(2, 18, 2, 18));
        } else {
            // The working plane with four clearances.
            b.board.AddRectRegion(l2, BoundBox(1, 19, 1, 19));
            // Four negative pads of diameter 2 open the clearances in the plane. The negative
            // original below draws the same four spots as copper.
            for (AcGePoint2d q : spots) b.board.AddRoundPad(l2, q, 2)->SetPositive(false);
        }
        if (c.drawn == kNegative) {
            // The clearances drawn as copper: the inverse image.
            for (AcGePoint2d q : spots) b.board.AddRoundPad(orig, q, 2);
        } else if (c.drawn == kLikeWorking) {
            b.board.AddRectRegion(orig, BoundBox(1, 19, 1, 19));
            for (AcGePoint2d q : spots) b.board.AddRoundPad(orig, q, 2)->SetPositive(false);
        }
        SignalCheckParam p = Off();
        p.compensate = p.compare = true;
        SignalCheck& s = b.Run(p);
        if (c.drawn == kHalf) {
            // The polarity test itself calls it a tie, not a majority.
            CheckNegLayer polarity;
            // False alone doesn't tell a tie from a failed test or a clear verdict; Tied and
            // Failed have to be asked as well.
            EXPECT_FALSE(polarity.SetParam(l2, orig));
            EXPECT_TRUE(polarity.Tied());
            EXPECT_FALSE(polarity.Failed());
        }
        // Three lists work together: vecInnerSignal holds the working layers, vecOrigInnerFound
        // the originals as received, and vecOrigInner the ones used for comparing. The sizes are
        // asserted first because index 0 is read below.
        ASSERT_EQ(s.vecInnerSignal, std::vector<ZrLayerref*>{l2});
        ASSERT_EQ(s.vecOrigInnerFound, std::vector<ZrLayerref*>{orig});
        ASSERT_EQ(s.vecOrigInner.size(), 1u);
        if (c.inverted) {
            ASSERT_EQ(s.vecInvertedOrig.size(), 1u);
            // The layer compared with is the inverted one itself, not a second copy, and it
            // differs from the received layer.
            EXPECT_EQ(s.vecOrigInner[0], s.vecInvertedOrig[0]);
            EXPECT_NE(s.vecOrigInner[0], orig);
        } else {
            EXPECT_TRUE(s.vecInvertedOrig.empty());
            EXPECT_EQ(s.vecOrigInner[0], orig);
        }
        // Whatever the comparison finds is shown against the received layer.
        for (ResultBase* r : b.Group(N::kCompareSeg)) EXPECT_EQ(r->layers.at(1), orig);
        // Compensation is switched on as well, but none of the three drawings may lead to a
        // compensation message.
        EXPECT_EQ(s.strReport.find(L"补偿"), std::wstring::npos);
    }
}

// The original carries two separate rows, each a track between two pads, and the working layer
// repeats them with one change per case. The verdict must turn on connections alone: a cut, a
// bridge, or a joint that comes apart when the copper is shrunk.
TEST(SignalCheck, WorkingCopperThatOpensOrShortsANet) {
    struct Case {
        const char* name;
        int edit;  // 0 same copper, 1 working track cut, 2 working rows bridged, 3 a thin joint
        bool netAnalyze;
        bool openShort;
        // Zero unless a row gives a value, so most cases analyse the copper as drawn.
        double shrink = 0;
    };
    const Case cases[] = {
        {"same copper", 0, true, false},
        {"cut track", 1, true, true},
        {"bridged rows", 2, true, true},
        {"cut track, check off", 1, false, false},
        // Two halves whose round ends overlap by 0.01 mm: connected as drawn,
        // apart once the copper is 0.0254 mm narrower.
        {"thin joint", 3, true, false},
        {"thin joint, shrunk by 0.0254", 3, true, true, 0.0254},
        {"same copper, shrunk by 0.0254", 0, true, false, 0.0254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalBoard b;
        ZrLayerref* orig = b.Original(L"gtl+1");
        // Draws two pads and the track between them. The flag only says that this row is to be
        // altered; c.edit then decides between a thin joint and a gap.
        auto row = [&](ZrLayerref* l, double y, bool cut) {
            b.board.AddRoundPad(l, {3, y}, 1);
            b.board.AddRoundPad(l, {15, y}, 1);
            if (cut && c.edit == 3) {
                b.board.AddLine(l, {3, y}, {9, y}, 0.3);
                // The round ends have a radius of 0.15 each and meet over 0.3, while the centres
                // are 0.29 apart: an overlap of 0.01. At 0.0254 narrower they reach only 0.2746,
                // which leaves a gap of 0.0154.
                b.board.AddLine(l, {9, y + 0.29}, {15, y + 0.29}, 0.3);
            } else if (cut) {
                b.board.AddLine(l, {3, y}, {8, y}, 0.3);
                // The ends at x = 8 and x = 10 each reach 0.15 further, so a gap of 1.7 remains
                // and the two pads are no longer connected.
                b.board.AddLine(l, {10, y}, {15, y}, 0.3);
            } else {
                b.board.AddLine(l, {3, y}, {15, y}, 0.3);
            }
        };
        row(orig, 5, false);
        row(orig, 12, false);
        // Only the first working row is ever altered. The original stays whole in every case, so
        // it is the reference for which pads belong together.
        row(b.gtl, 5, c.edit == 1 || c.edit == 3);
        row(b.gtl, 12, false);
        // The stroke crosses from one row to the other at x = 12 and makes one net out of two.
        if (c.edit == 2) b.board.AddLine(b.gtl, {12, 5}, {12, 12}, 0.3);
        b.board.AddHole(b.drl, {3, 5}, 0.5);
        b.board.AddHole(b.drl, {3, 12}, 0.5);
        SignalCheckParam p = Off();
        p.netAnalyze = c.netAnalyze;
        p.shrinkCopper = c.shrink;
        SignalCheck& s = b.Run(p);
        EXPECT_EQ(s.bShrinkOpenShort, c.openShort);
        EXPECT_EQ(s.strReport, c.openShort ? L"开路或短路;\r\n" : L"");
        EXPECT_EQ(s.bPass, !c.openShort);
    }
}

TEST(SignalCheck, DefaultSwitchesRunEveryCheck) {
    SignalBoard b;
    ZrLayerref* orig = b.Original(L"gtl+1");
    ZrLayerref* gts = b.board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    // The working layer and its original get the same copper, including the cut at the edge, so
    // the net check has no open or short to report.
    for (ZrLayerref* l : {b.gtl, orig}) {
        b.board.AddRectRegion(l, BoundBox(1, 19, 12, 19));
        b.board.AddLine(l, {-3, 15}, {5, 15}, 1.0)->SetPositive(false);  // cut at the edge
        b.board.AddRoundPad(l, {4, 4}, 1.2);
        b.board.AddRoundPad(l, {14, 4}, 1.2);
        b.board.AddLine(l, {4, 4}, {14, 4}, 0.2);
    }
    // The openings are 1.3 over pads of 1.2, so the mask clears the copper by 0.05 all round.
    b.board.AddRoundOpening(gts, {4, 4}, 1.3);
    b.board.AddRoundOpening(gts, {14, 4}, 1.3);
    b.board.AddRoundPad(b.gbl, {4, 4}, 1.2);
    b.board.AddRoundPad(b.gbl, {14, 4}, 1.2);
    b.board.AddHole(b.drl, {4, 4}, 0.6);
    b.board.AddHole(b.drl, {14, 4}, 0.6);
    // The parameters are left as constructed, which makes this the test of the default switches.
    SignalCheck& s = b.Run(SignalCheckParam());
    for (const wchar_t* name :
         {N::kAlonePad, N::kMissPthPad, N::kEntityCut, N::kCompareSeg, N::kCompareSurf, N::kWidMinWire,
          N::kWidConductor, N::kDistSameNet, N::kDistSegToSeg, N::kHoleToSegVia, N::kHoleToSegPth, N::kHoleToSegNPth,
          N::kHoleToSurfVia, N::kHoleToSurfPth, N::kHoleToSurfNPth, N::kRingViaOut, N::kRingPthOut, N::kRingViaIn,
          N::kRingPthIn, N::kMinPad, N::kMinBGA, N::kCopperToEdge})
        EXPECT_TRUE(b.Has(name)) << std::string(name, name + 6);
    // The loop above names 22 groups, so the count shows that there is no further one. A new group
    // has to be added to the list and to this number.
    EXPECT_EQ(s.mapShowResult.size(), 22u);
    // The original has the same cut but must not give a second finding; the audit reports on the
    // working layer only.
    ASSERT_EQ(b.Group(N::kEntityCut).size(), 1u);
    EXPECT_EQ(b.Group(N::kEntityCut)[0]->layers[0], b.gtl);
    EXPECT_TRUE(b.Group(N::kMissPthPad).empty());
    EXPECT_FALSE(s.bShrinkOpenShort);
    EXPECT_NE(s.strReport.find(L"板边元素被削"), std::wstring::npos);
    EXPECT_FALSE(s.bPass);
}

// Without a step the check returns before it creates even the two fixed groups, and the verdict
// stays at pass. Callers can't read that pass as a clean board.
TEST(SignalCheck, NoStepNothingHappens) {
    SignalCheck* s = SignalCheck::Create();
    s->StartCheck();
    EXPECT_TRUE(s->mapShowResult.empty());
    EXPECT_TRUE(s->bPass);
    s->Release();
}

}  // namespace
