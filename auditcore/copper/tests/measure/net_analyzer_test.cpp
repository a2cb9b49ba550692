// Opens, shorts and unmatched pads between a layer and its changed copy.

#include <gtest/gtest.h>

#include "auditcore/copper/NetAnalyzer.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// Rows of two pads 8 mm apart joined by a track, on the source layer and on
// a target copy that each case edits.
struct PairBoard {
    TestBoard board;
    ZrLayerref* src;
    ZrLayerref* tgt;
    PairBoard() {
        src = board.AddLayer(L"gtl", LAYER_SIGNAL);
        tgt = board.AddLayer(L"gtl_new", LAYER_SIGNAL);
    }
    // Both pads are 1 mm across and the track ends at their centres, so an uncut row is one net.
    // With cut set, the track stops at x 4 and starts again at x 6; each half stays on its own pad
    // and the row becomes two nets.
    void Row(ZrLayerref* l, double y, bool leftPad = true, bool rightPad = true, bool cut = false) {
        if (leftPad) board.AddRoundPad(l, {1, y}, 1);
        if (rightPad) board.AddRoundPad(l, {9, y}, 1);
        if (cut) {
            board.AddLine(l, {1, y}, {4, y}, 0.2);
            board.AddLine(l, {6, y}, {9, y}, 0.2);
        } else {
            board.AddLine(l, {1, y}, {9, y}, 0.2);
        }
    }
    // The layers are refreshed and the nets extracted here, after the case has placed its copper,
    // because the comparison rests on those nets. Each call uses a new analyzer, so two runs on
    // one board don't add up their findings.
    NetAnalyzer Run(bool details) {
        TestBoard::Refresh(src);
        TestBoard::Refresh(tgt);
        board.step()->ExtractBoardNet(2.54e-4);
        NetAnalyzer a;
        a.bDetail = details;
        a.SetParam({src}, {tgt});
        a.StartAnalyze();
        return a;
    }
};

// A layer without findings may have no key, which reads as 0.
std::size_t Count(const std::map<ZrLayerref*, std::vector<int>>& m, ZrLayerref* l) {
    auto it = m.find(l);
    return it == m.end() ? 0 : it->second.size();
}

TEST(NetAnalyzer, OpensShortsAndUnmatchedPads) {
    struct Case {
        const char* name;
        int edit;  // 0 same, 1 cut row, 2 bridge rows, 3 delete a pad
        std::size_t opens, shorts, unmatched;
    };
    const Case cases[] = {
        {"identical", 0, 0, 0, 0},
        {"cut track", 1, 1, 0, 0},
        {"bridged nets", 2, 0, 1, 0},
        {"deleted pad", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairBoard b;
        b.Row(b.src, 1);
        b.Row(b.src, 5);
        // Deleting the right pad leaves its track in place, so the left pad keeps its net and
        // nothing but the pad itself is missing.
        b.Row(b.tgt, 1, true, c.edit != 3, c.edit == 1);
        b.Row(b.tgt, 5);
        // The line at x 5 crosses the tracks at y 1 and y 5 halfway along, which merges the two
        // target nets without breaking either.
        if (c.edit == 2) b.board.AddLine(b.tgt, {5, 1}, {5, 5}, 0.2);
        const NetAnalyzer a = b.Run(true);
        EXPECT_EQ(Count(a.mapOpen, b.tgt), c.opens);
        EXPECT_EQ(Count(a.mapShort, b.tgt), c.shorts);
        // Unmatched pads are filed under the source layer, opens and shorts under the target.
        auto it = a.mapUnmatchedPad.find(b.src);
        EXPECT_EQ(it == a.mapUnmatchedPad.end() ? 0u : it->second.size(), c.unmatched);
        if (c.opens) {
            ASSERT_EQ(a.mapOpenDetail.at(b.tgt).size(), 1u);
            const NetAnalyzer::Detail& d = a.mapOpenDetail.at(b.tgt)[0];
            EXPECT_EQ(d.pSource, b.src);
            ASSERT_EQ(d.vecNet.size(), 2u);
            // The pieces come smallest first. Here both are a pad with 3 mm of track, so equal
            // areas must pass.
            EXPECT_LE(d.vecNet[0].first.Area(), d.vecNet[1].first.Area());
        }
        if (c.shorts) {
            EXPECT_EQ(a.mapShortDetail.at(b.tgt)[0].vecNet.size(), 2u);
        }
    }
}

TEST(NetAnalyzer, WithoutDetailsTheRunStopsAtTheFirstFinding) {
    PairBoard b;
    for (double y : {1.0, 5.0, 9.0}) {
        b.Row(b.src, y);
        b.Row(b.tgt, y, true, true, true);
    }
    const NetAnalyzer quick = b.Run(false);
    EXPECT_EQ(Count(quick.mapOpen, b.tgt), 1u);
    EXPECT_TRUE(quick.mapOpenDetail.empty());
    const NetAnalyzer full = b.Run(true);
    EXPECT_EQ(Count(full.mapOpen, b.tgt), 3u);
    EXPECT_EQ(full.mapOpenDetail.at(b.tgt).size(), 3u);
}

TEST(NetAnalyzer, SizeMustChangeUniformlyAndPadsOutsideTheProfileDoNotCount) {
    PairBoard b;
    b.board.AddPad(b.src, {1, 1}, b.board.Rect(b.src, 1, 1));
    // The width grows by 1.2 and the height by 1, so this pad has no match; the one at x 5 grows
    // by 1.1 both ways and keeps its match.
    b.board.AddPad(b.tgt, {1, 1}, b.board.Rect(b.tgt, 1.2, 1));  // grown in x only
    b.board.AddPad(b.src, {5, 1}, b.board.Rect(b.src, 1, 1));
    b.board.AddPad(b.tgt, {5, 1}, b.board.Rect(b.tgt, 1.1, 1.1));
    const NetAnalyzer a = b.Run(true);
    ASSERT_EQ(a.mapUnmatchedPad.at(b.src).size(), 1u);
    EXPECT_EQ(a.mapUnmatchedPad.at(b.src)[0]->GetCenterPoint().x, 1);

    // Without SetParam there are no layers to compare, and the run must still return with no
    // opens.
    NetAnalyzer none;
    none.StartAnalyze();
    EXPECT_TRUE(none.mapOpen.empty());
}

}  // namespace
