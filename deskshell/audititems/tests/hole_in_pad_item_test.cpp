// The hole-in-pad item: the score by count, the summary and messages per
// kind, the pad's box as the record, and a run of the real analyser on a
// builder board.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include "auditcore/drillmask/HoleInPad.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "deskshell/audititems/ZrAuditHoleInPad.h"

using namespace padedge;

namespace {

const QString kInPad = QStringLiteral("Hole In Pad");
// The position in this array is the kind index used for the findings lists, the counts and the
// messages below.
const QString kInPadKinds[] = {"Hole In Pad (BGA)", "PTH Hole In Pad (BGA)", "VIA Hole In Pad (BGA)",
                               "NPTH Hole In Pad (BGA)"};
const QString kBgaText = QStringLiteral("Your design exist hole in BGA pad, this may extra cost");
const QString kSmdText = QStringLiteral("Your design exist hole in SMD pad, this will may affect the pad when SMT");

// The expected scores fit 1 + count / 5 in whole numbers with a floor of 2 for any finding: 14
// gives 1 + 2 = 3, 15 gives 4 and 30 gives 7, while a single hole is lifted from 1 to 2. No
// findings score 0.
TEST(HoleInPadItem, ScoreByCount) {
    const struct {
        int count;
        int score;
    } cases[] = {{0, 0}, {1, 2}, {5, 2}, {7, 2}, {9, 2}, {10, 3}, {14, 3}, {15, 4}, {30, 7}};
    for (const auto& c : cases) EXPECT_EQ(ZrAuditHoleInPad::ScoreForCount(c.count), c.score) << c.count;
}

// Findings on a paste layer "gtp" over the drill layer "drl": each with a
// 0.5 mm round pad and a 0.3 mm hole, or the hole alone.
struct InPadFindings {
    // Must stay the first member, because the two layers below are created from it during
    // initialisation.
    TestBoard board;
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // Keeps the findings alive for the fixture's lifetime; the lists that Make returns hold only
    // raw pointers into it.
    std::vector<std::unique_ptr<HoleInPadStruct>> owned;
    double x = 0.0;
    ZrAuditHoleInPad::Findings Make(int count, bool withPad = true) {
        ZrAuditHoleInPad::Findings list;
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<HoleInPadStruct>());
            HoleInPadStruct* f = owned.back().get();
            f->padLayer = gtp;
            f->drlLayer = drl;
            // Runs on across calls of Make, so the holes of different kinds never share a place
            // and stay 5 mm apart.
            x += 5.0;
            f->hole = board.AddHole(drl, {x, 5.0}, 0.3);
            if (withPad) f->pad = board.AddRoundPad(gtp, {x, 5.0}, 0.5);
            list.push_back(f);
        }
        return list;
    }
};

// The score follows the total over the four kinds: 5 + 5 + 3 + 2 = 15 gives 4, as 15 in one kind
// would. The value names the BGA kind as soon as kind 0 has a finding and is a bare "Has" when
// only the other kinds do.
TEST(HoleInPadItem, SummaryMessagesAndScorePerKind) {
    const struct {
        const char* name;
        std::vector<int> counts;  // per kind
        int state;
        const char* value;
        QStringList messages;
        int score;
    } cases[] = {
        {"none", {0, 0, 0, 0}, 1, "None", {"", "", "", ""}, 0},
        {"7 in BGA pads only", {7, 0, 0, 0}, 2, "Has Hole In Pad (BGA)", {kBgaText, "", "", ""}, 2},
        {"10 in BGA pads", {10, 0, 0, 0}, 2, "Has Hole In Pad (BGA)", {kBgaText, "", "", ""}, 3},
        {"15 over the kinds", {5, 5, 3, 2}, 2, "Has Hole In Pad (BGA)", {kBgaText, kSmdText, kSmdText, kSmdText}, 4},
        {"in SMD pads only", {0, 1, 0, 1}, 2, "Has", {"", kSmdText, "", kSmdText}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InPadFindings f;
        ZrAuditContext context;
        ZrAuditHoleInPad item(&context);
        item.SetJsonObject(ShippedRule("HoleInPad"));
        item.Run();  // no step: nothing found
        std::vector<ZrAuditHoleInPad::Findings> kinds;
        for (int n : c.counts) kinds.push_back(f.Make(n));
        item.GradeFindings(kinds);
        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.value);
        // Stays 0 even in the last case, where only kinds 1 and 3 have findings, so it can't be
        // used to tell which kind was hit.
        EXPECT_EQ(item.GetWorstKind(), 0);
        EXPECT_EQ(item.GetMessages(), c.messages);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(context.kinds[kInPad].size(), 4);
        for (int k = 0; k < 4; ++k) {
            // The records are filed under the paste layer of the pad, not under the drill layer.
            const std::vector<ResultBase*> filed = Filed(context, kInPad, "gtp", kInPadKinds[k]);
            EXPECT_EQ(static_cast<int>(filed.size()), c.counts[k]) << k;
            for (const ResultBase* r : filed) {
                EXPECT_EQ(r->mark, 1);
                // No finding counts as passed here: a hole in a pad is reported at least as a
                // warning, whatever its size.
                EXPECT_FALSE(r->overLimit);
            }
        }
    }
}

TEST(HoleInPadItem, RecordShowsThePadOrElseTheHole) {
    InPadFindings f;
    ZrAuditContext context;
    ZrAuditHoleInPad item(&context);
    item.SetJsonObject(ShippedRule("HoleInPad"));
    item.Run();
    // The second finding has no pad but still names its pad layer, which is why it is filed under
    // "gtp" too. Its record then takes the size of the hole, 0.3 mm, in place of the 0.5 mm of a
    // pad.
    item.GradeFindings({f.Make(1), f.Make(1, false), {}, {}});
    const std::vector<ResultBase*> withPad = Filed(context, kInPad, "gtp", kInPadKinds[0]);
    ASSERT_EQ(withPad.size(), 1u);
    EXPECT_NEAR(withPad[0]->value, 0.5, 1e-9);
    EXPECT_EQ(withPad[0]->layers, (std::vector<ZrLayerref*>{f.gtp, f.drl}));
    const std::vector<ResultBase*> holeOnly = Filed(context, kInPad, "gtp", kInPadKinds[1]);
    ASSERT_EQ(holeOnly.size(), 1u);
    EXPECT_NEAR(holeOnly[0]->value, 0.3, 1e-9);
}

// Covers the path that GradeFindings skips when called directly: Run has the drill analyser search
// the board in context.step and grades what it finds. The step must be set before Run, and the
// board finished before that.
TEST(HoleInPadItem, RealAnalyserFindsAViaCentredInABgaPad) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 50, 0, 50));
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrFlash* pad = board.AddRoundPad(gtp, {10, 10}, 0.5);
    board.AddHole(drl, {10, 10}, 0.2, 2);
    board.Finish();

    ZrAuditContext context;
    context.step = board.step();
    ZrAuditHoleInPad item(&context);
    item.SetJsonObject(ShippedRule("HoleInPad"));
    item.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    // Stops the test here if the list is empty, as the next line reads its first element.
    ASSERT_EQ(drill->holeInPad.centredPadHoles.size(), 1u);
    // The same object, not an equal one: the finding points at the board's own flash.
    EXPECT_EQ(drill->holeInPad.centredPadHoles[0]->pad, pad);
    const std::vector<ResultBase*> filed = Filed(context, kInPad, "gtp", kInPadKinds[0]);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_NEAR(filed[0]->value, 0.5, 1e-6);
    EXPECT_EQ(item.resultValue.toString(), "Has Hole In Pad (BGA)");
    EXPECT_EQ(item.GetScore(), 2);
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"1", "0", "0", "1"}));
}

}  // namespace
