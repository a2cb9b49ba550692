/*
 * Runs the complete solder mask check on small boards and compares its named result lists, summary
 * message and pass flag. A test draws and finishes a board, sets the parameters, hands over the
 * step and calls StartCheck; the outputs are then read from the check object. Most tests switch
 * off the passes they do not study, because findings of other passes would change the message and
 * flag. The rest cover repeated runs, a configuration with one pass enabled and a check without a
 * step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "auditcore/drillmask/SoldMaskCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "mask_board.h"
#include "platform/CodePage936.h"

namespace {

// The keys of the results map. The check must create exactly these lists, including those of
// passes that are switched off or find nothing.
const wchar_t* const kNames[] = {
    L"MissSMDPad（漏开窗）", L"MissDrlPad（漏孔开窗）", L"AddViaPad（过孔多开窗）", L"MissProfile（漏外形）",
    L"MaskRing（阻焊环）",   L"Coverage（盖线）",       L"NoBridge（漏桥）",         L"NoBridgeSameNet（漏桥）",
    L"BridgeSpace（桥）",    L"BridgeSpaceSameNet（桥）",
};

// Uses at() so that a wrong name throws; operator[] would quietly add an empty list and upset the
// count of ten.
std::vector<ResultBase*>& Results(SoldMaskCheck& c, const wchar_t* name) { return c.results.at(name); }

// The tips of a result list as UTF-8.
std::vector<std::string> Tips(SoldMaskCheck& c, const wchar_t* name) {
    // The tips are stored in code page 936, while the expected texts here are UTF-8 literals, so
    // they are converted before comparison.
    std::vector<std::string> out;
    for (ResultBase* r : Results(c, name)) out.push_back(platform::Cp936ToUtf8(r->tip));
    return out;
}

// The size and the ten lookups together rule out both a missing and an additional list.
void ExpectAllNames(SoldMaskCheck& c) {
    EXPECT_EQ(c.results.size(), 10u);
    for (const wchar_t* n : kNames) EXPECT_EQ(c.results.count(n), 1u);
}

// Only the missing-opening pass.
void OnlyOpenings(SoldMaskCheck& c) {
    c.param.missRoutCheck = false;
    c.param.maskRingCheck = false;
    c.param.coverageCheck = false;
    c.param.bridgeCheck = false;
}

// A single-sided board: top copper only, a top mask, one plated hole opened
// on top and nothing on the bottom.
struct SingleSided {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    ZrLayerref* drl;
    // The hole sits near the corner at (99, 99) and is opened on top, so findings can come only
    // from the bottom side. The profile area is 100 x 100 = 10000, against which the bottom
    // opening is measured.
    SingleSided() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 100, 0, 100));
        board.AddHole(drl, AcGePoint2d(99, 99), 1.0, 0);
        board.AddRoundOpening(gts, AcGePoint2d(99, 99), 1.2);
    }
};

TEST(SoldMaskCheckOrder, SingleSidedBoardBottomMask) {
    struct Case {
        const char* name;
        int bottomMask;  // 0 none, 1 a small opening, 2 an opening over 95 % of the profile
        std::wstring message;
        size_t bottomHoles;
    };
    // A region of 97.5 x 97.5 covers 9506.25 of 10000, about 95.06 %. It stops short of the hole
    // at (99, 99), yet no bottom hole is expected: a mask that counts as fully open is not
    // examined hole by hole. With the small opening the hole is listed, and its message comes
    // before the one about the single-sided board.
    const Case cases[] = {
        {"no bottom mask", 0, L"单层板漏GBS层;\r\n", 0},
        {"bottom mask not open", 1, L"漏开窗;\r\n单层板GBS层没有开通窗;\r\n", 1},
        {"bottom mask fully open", 2, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleSided b;
        if (c.bottomMask) {
            ZrLayerref* gbs = b.board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
            if (c.bottomMask == 1)
                b.board.AddRoundOpening(gbs, AcGePoint2d(50, 50), 1.0);
            else
                b.board.AddRectRegion(gbs, BoundBox(0, 97.5, 0, 97.5));
        }
        b.board.Finish();
        SoldMaskCheck check;
        OnlyOpenings(check);
        check.step = b.board.step();
        check.StartCheck();
        ExpectAllNames(check);
        EXPECT_TRUE(check.singleSignal);
        EXPECT_EQ(check.message, c.message);
        // The hole maps are filled per side, so the opened top must stay empty while the bottom
        // count follows the case.
        EXPECT_EQ(check.botHoleMap.size(), c.bottomHoles);
        EXPECT_TRUE(check.topHoleMap.empty());
        EXPECT_EQ(check.passed, c.message.empty() ? 1 : 0);
    }
}

// One hole and its expected treatment. A null list means that neither of the two hole lists may
// have an entry, and tip is then not read.
struct HoleCase {
    const char* name;
    bool viasCovered;
    double size;
    int attribute;
    double opening;  // 0: none; negative: a dot of that diameter inside the hole
    const wchar_t* list;
    const char* tip;
};

TEST(SoldMaskCheckOrder, HoleTreatment) {
    const wchar_t* const kMissDrl = L"MissDrlPad（漏孔开窗）";
    const wchar_t* const kAddVia = L"AddViaPad（过孔多开窗）";
    // With vias covered, an opened 0.3 via is an error, while a 0.6 via needs a dot. Attribute 4
    // at 0.3 is treated like a via, and a component hole without an opening is reported at 0.6 but
    // not at 0.5. With vias opened, a closed 0.3 via or 0.4 hole is reported, and a dot inside the
    // hole is enough to satisfy the check.
    const HoleCase cases[] = {
        {"covered: small via opened", true, 0.3, 2, 0.5, kAddVia, "过孔0.300，盖油做成开窗"},
        {"covered: small via covered", true, 0.3, 2, 0, nullptr, nullptr},
        {"covered: large via without dot", true, 0.6, 2, 0, kMissDrl, "大过孔0.600，未加挡油点"},
        {"covered: large via with dot", true, 0.6, 2, -0.4, nullptr, nullptr},
        {"covered: unclassified small hole opened", true, 0.3, 4, 0.5, kAddVia, "过孔0.300，盖油做成开窗"},
        {"covered: 0.5 component hole", true, 0.5, 0, 0, nullptr, nullptr},
        {"covered: 0.6 component hole", true, 0.6, 0, 0, kMissDrl, "孔0.600，钻孔漏开窗"},
        {"covered: 0.6 component hole opened", true, 0.6, 0, 0.8, nullptr, nullptr},
        {"opened: via covered", false, 0.3, 2, 0, kMissDrl, "过孔0.300，开窗做成盖油"},
        {"opened: via opened", false, 0.3, 2, 0.5, nullptr, nullptr},
        {"opened: hole covered", false, 0.4, 0, 0, kMissDrl, "钻孔0.400，漏开窗"},
        {"opened: hole with a dot", false, 0.4, 0, -0.3, nullptr, nullptr},
    };
    for (const HoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 100, 0, 100));
        board.AddHole(drl, AcGePoint2d(10, 10), c.size, c.attribute);
        // The sign only marks a dot for the reader of the table; -0.4 draws an opening of 0.4,
        // smaller than the 0.6 hole.
        if (c.opening != 0) board.AddRoundOpening(gts, AcGePoint2d(10, 10), std::abs(c.opening));
        board.AddRoundOpening(gts, AcGePoint2d(60, 60), 1.0);  // the mask is never empty
        board.Finish();
        SoldMaskCheck check;
        OnlyOpenings(check);
        check.param.viasCovered = c.viasCovered;
        check.step = board.step();
        check.StartCheck();
        ExpectAllNames(check);
        for (const wchar_t* list : {kMissDrl, kAddVia}) {
            // Compares pointers, not text. This works because the table rows hold the very same
            // kMissDrl and kAddVia pointers; a row with its own literal might not match.
            if (list == c.list) {
                ASSERT_EQ(Tips(check, list), std::vector<std::string>{c.tip});
                // The width of the first listed entity: the hole, or the opening.
                EXPECT_NEAR(Results(check, list)[0]->value, list == kAddVia ? c.opening : c.size, 1e-9);
            } else {
                EXPECT_TRUE(Results(check, list).empty());
            }
        }
        std::wstring summary;
        // A closed via under the opened setting gives two lines, the via text first and the
        // general one second. A large via without a dot gives the general line alone.
        if (c.list == kAddVia) summary = L"盖油做成开窗;\r\n";
        if (c.list == kMissDrl && !c.viasCovered && c.attribute == 2) summary = L"开窗做成盖油;\r\n";
        if (c.list == kMissDrl) summary += L"漏开窗;\r\n";
        EXPECT_EQ(check.message, summary);
    }
}

TEST(SoldMaskCheckOrder, SampleOrderPrefixAndHoleGrouping) {
    MaskBoard b;
    for (double x : {10.0, 20.0, 30.0}) {
        b.board.AddHole(b.drl, AcGePoint2d(x, 10), 0.3, 2);
        b.board.AddRoundOpening(b.gts, AcGePoint2d(x, 10), 0.5);
    }
    // The tip contains the diameter, so this 0.35 via gets its own text and map entry, although
    // its opening has the same 0.5 as the three others.
    b.board.AddHole(b.drl, AcGePoint2d(40, 10), 0.35, 2);
    b.board.AddRoundOpening(b.gts, AcGePoint2d(40, 10), 0.5);
    b.board.Finish();
    SoldMaskCheck check;
    OnlyOpenings(check);
    // Makes the check put the sample-order prefix in front of the summary, which the message
    // comparison at the end expects.
    check.param.notSampleGerber = false;
    check.step = b.board.step();
    check.StartCheck();
    // One entry per text, holding every opening of that size.
    ASSERT_EQ(check.topViaMap.size(), 2u);
    EXPECT_EQ(check.topViaMap.at("过孔0.300，盖油做成开窗").size(), 3u);
    const auto& records = Results(check, L"AddViaPad（过孔多开窗）");
    ASSERT_EQ(records.size(), 2u);
    // The cast relies on this list holding box records. The first one gathers the three 0.300
    // openings in a single result.
    EXPECT_EQ(static_cast<ResultShowBoundboxSpirits*>(records[0])->boxes.size(), 3u);
    EXPECT_EQ(check.message, L"样板，且客户原稿为gerber，盖油做成开窗;\r\n");
}

TEST(SoldMaskCheckOrder, ViaPadFlag) {
    struct Case {
        const char* name;
        int vias;
        bool viaPad;
    };
    for (const Case& c : {Case{"one via", 1, true}, Case{"two vias", 2, false}}) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), 2.0);
        // The opening reaches from 9 to 11 in x. Vias at 9.6 and 10.4 both lie inside it, and a
        // second one is enough to keep the flag off.
        for (int i = 0; i < c.vias; ++i) b.board.AddHole(b.drl, AcGePoint2d(9.6 + 0.8 * i, 10), 0.3, 2);
        b.board.Finish();
        SoldMaskCheck check;
        OnlyOpenings(check);
        check.step = b.board.step();
        check.StartCheck();
        // The flag is written by the check on the opening's shape, so it has to be read after
        // StartCheck.
        EXPECT_EQ(b.gts->GetAllEntity()[0]->GetDerivedShapes()[0]->IsViaPad(), c.viaPad);
    }
}

TEST(SoldMaskCheckOrder, PasteOpenings) {
    struct Case {
        const char* name;
        double shift;
        double opening;
        size_t missing;
    };
    // The paste pad spans 9.5 to 10.5. An opening shifted by 0.2 starts at 9.7 and leaves a strip
    // of 0.2 uncovered, which is accepted; a shift of 0.3 is not. The 4.0 opening spans 8.5 to
    // 12.5 and holds the pad entirely.
    const Case cases[] = {
        {"shifted 0.2", 0.2, 1.0, 0}, {"shifted 0.3", 0.3, 1.0, 1}, {"much larger", 0.5, 4.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        b.board.AddRectOpening(b.gtp, AcGePoint2d(10, 10), 1.0, 1.0);
        b.board.AddLine(b.gtp, AcGePoint2d(30, 10), AcGePoint2d(32, 10), 0.3);  // opened
        // The length 2.3 is the line's 2.0 plus its width of 0.3, so the opening covers the stroke
        // to its ends.
        b.board.AddRectOpening(b.gts, AcGePoint2d(31, 10), 2.3, 0.6);
        b.board.AddRectOpening(b.gts, AcGePoint2d(10 + c.shift, 10), c.opening, c.opening);
        b.board.Finish();
        SoldMaskCheck check;
        OnlyOpenings(check);
        check.step = b.board.step();
        check.StartCheck();
        ASSERT_EQ(Results(check, L"MissSMDPad（漏开窗）").size(), c.missing);
        EXPECT_EQ(check.message, c.missing ? L"漏开窗;\r\n" : L"");
        if (c.missing) {
            // The mask layer comes first and the paste layer second; the comparison is sensitive
            // to that order.
            EXPECT_EQ(Results(check, L"MissSMDPad（漏开窗）")[0]->layers,
                      (std::vector<ZrLayerref*>{b.gts, b.gtp}));
        }
    }
}

// A board where every pass finds something: a missing paste opening, a
// covered-made-open via, a tight mask ring, and a trace near an opening.
struct BusyBoard : MaskBoard {
    // The shapes stand far apart so that each spoils one pass. The opening at (40, 40) leaves a
    // ring of 0.025. The one at (60, 60) leaves 0.1 and adds no ring finding, but its edge at 60.5
    // is close to the trace edge at 60.53.
    BusyBoard() {
        board.AddRoundPad(gtp, AcGePoint2d(5, 5), 1.0);
        board.AddHole(drl, AcGePoint2d(20, 20), 0.3, 2);
        board.AddRoundOpening(gts, AcGePoint2d(20, 20), 0.5);
        board.AddRoundOpening(gts, AcGePoint2d(40, 40), 1.05);
        board.AddRoundPad(gtl, AcGePoint2d(40, 40), 1.0);
        board.AddRoundOpening(gts, AcGePoint2d(60, 60), 1.0);
        board.AddRoundPad(gtl, AcGePoint2d(60, 60), 0.8);
        board.AddLine(gtl, AcGePoint2d(60.58, 55), AcGePoint2d(60.58, 65), 0.1);  // 0.03 from the opening
        board.Finish();
    }
};

TEST(SoldMaskCheckOrder, RerunsGiveTheSameOutputs) {
    BusyBoard b;
    SoldMaskCheck* check = SoldMaskCheck::Create();
    check->step = b.board.step();
    check->StartCheck();
    ExpectAllNames(*check);
    std::map<std::wstring, size_t> counts;
    for (auto& e : check->results) counts[e.first] = e.second.size();
    const std::wstring message = check->message;
    // A copy, as are the message and the counts, because the second run rewrites the members they
    // came from.
    const auto vias = check->topViaMap;
    EXPECT_EQ(counts.at(L"MissSMDPad（漏开窗）"), 1u);
    EXPECT_EQ(counts.at(L"AddViaPad（过孔多开窗）"), 1u);
    EXPECT_EQ(counts.at(L"MaskRing（阻焊环）"), 1u);
    EXPECT_EQ(counts.at(L"Coverage（盖线）"), 1u);
    EXPECT_EQ(check->passed, 0);

    // The same object runs again without any reset by the caller. StartCheck has to drop the
    // earlier findings itself, or the counts would double.
    check->StartCheck();
    std::map<std::wstring, size_t> again;
    for (auto& e : check->results) again[e.first] = e.second.size();
    EXPECT_EQ(again, counts);
    EXPECT_EQ(check->message, message);
    EXPECT_EQ(check->topViaMap, vias);
    EXPECT_EQ(check->missPads.size(), 1u);
    EXPECT_EQ(check->maskRings.size(), 1u);
    check->Release();
}

// Coverage is the one pass left on, and its limit of 0.0508 is above the trace's gap of 0.03. The
// finding clears the pass flag but adds no text, so an empty message does not mean that the board
// passed.
TEST(SoldMaskCheckOrder, UserInterfaceConfiguration) {
    BusyBoard b;
    SoldMaskCheck check;
    check.param.missMaskCheck = false;
    check.param.missRoutCheck = false;
    check.param.maskRingCheck = false;
    check.param.bridgeCheck = false;
    check.param.coverageCheck = true;
    check.param.coverageLimit = 0.0508;
    check.param.bridgeSpaceLimit = 0.1016;
    check.param.missBridgeLowLimit = 0.14986;
    check.param.missBridgeUpLimit = 0;
    check.param.notSampleGerber = false;
    check.param.viasCovered = false;
    check.gcLayerAnalyze = false;
    check.step = b.board.step();
    check.StartCheck();
    ExpectAllNames(check);
    for (const wchar_t* n : kNames)
        EXPECT_EQ(check.results.at(n).size(), std::wstring(n) == L"Coverage（盖线）" ? 1u : 0u);
    EXPECT_EQ(check.passed, 0);
    EXPECT_TRUE(check.message.empty());
}

// Without a step StartCheck returns before it creates the ten lists, and passed keeps its initial
// 1. A caller can tell this from a real pass by the empty results map.
TEST(SoldMaskCheckOrder, NoStepDoesNothing) {
    SoldMaskCheck check;
    check.StartCheck();
    EXPECT_TRUE(check.results.empty());
    EXPECT_EQ(check.passed, 1);
}

}  // namespace
