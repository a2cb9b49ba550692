/*
 * Compares hole marks on a drill drawing with the drilled holes and checks which marks are left
 * over. DrillLoseCheck works on a copy of the drawing layer, and whatever remains in that copy
 * stands for a hole that may be missing. The same finding is then checked through GcDrillAnalyze,
 * and the text remover is tried alone.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/DrillLoseCheck.h"
#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "gcdrill_fixture.h"

namespace {

struct DrawingBoard : GcBoard {
    ZrLayerref* gdd = nullptr;
    DrawingBoard() { gdd = board.AddLayer(L"gdd+1", LAYER_OTHER); }
    // A cross is two separate lines, so one undrilled mark leaves two entities in the copy.
    void Cross(AcGePoint2d c) {
        board.AddLine(gdd, AcGePoint2d(c.x - 0.5, c.y), AcGePoint2d(c.x + 0.5, c.y), 0.1);
        board.AddLine(gdd, AcGePoint2d(c.x, c.y - 0.5), AcGePoint2d(c.x, c.y + 0.5), 0.1);
    }
    // Finishes the board, runs the check and returns the number of entities left. Zero can mean an
    // empty copy or no copy at all, so callers that expect zero also test the copy pointer.
    std::size_t Run() {
        board.Finish();
        DrillLoseCheck check;
        check.drawingLayer = gdd;
        check.drillLayer = drl;
        check.outlineLayer = gko;
        check.step = board.step();
        check.StartAnalyze();
        copy = check.workLayer;
        return copy ? copy->GetAllEntity().size() : 0;
    }
    ZrLayerref* copy = nullptr;
};

TEST(MissingHoles, MarksAgainstHoles) {
    struct Row {
        const char* name;
        bool drilled, outside, redrawOutline, square;
        std::size_t left;
    };
    const Row rows[] = {{"every cross drilled", true, false, false, false, 0},
                        {"an undrilled cross stays", false, false, false, false, 2},
                        {"a mark outside the board is deleted", false, true, false, false, 0},
                        {"the redrawn outline is removed", false, false, true, false, 2},
                        {"a square around a hole", true, false, false, true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DrawingBoard b;
        // The first position puts the cross across the left outline, from x = -0.35 to 0.65; the
        // other is well inside the board.
        const AcGePoint2d at = r.outside ? AcGePoint2d(0.15, 50) : AcGePoint2d(30, 30);
        if (r.square) {
            // A square with sides of 3 centred on (30, 30), where the 1.0 hole is drilled.
            const std::vector<AcGePoint2d> c = {{28.5, 28.5}, {31.5, 28.5}, {31.5, 31.5}, {28.5, 31.5}};
            for (int i = 0; i < 4; ++i) b.board.AddLine(b.gdd, c[i], c[(i + 1) % 4], 0.1);
        } else {
            b.Cross(at);
        }
        if (r.drilled) b.board.AddHole(b.drl, at, r.square ? 1.0 : 0.8, 0);
        b.board.AddHole(b.drl, AcGePoint2d(70, 70), 0.8, 0);
        // This second mark is drilled in every row and must vanish, so the expected count depends
        // on the row's own mark alone.
        b.Cross(AcGePoint2d(70, 70));
        if (r.redrawOutline) {
            const std::vector<AcGePoint2d> c = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
            // Drawn 0.3 wide against 0.2 on the outline layer, so the widths need not agree for
            // the lines to be removed. The two entities left are the undrilled cross.
            for (int i = 0; i < 4; ++i) b.board.AddLine(b.gdd, c[i], c[(i + 1) % 4], 0.3);
        }
        EXPECT_EQ(b.Run(), r.left);
        ASSERT_NE(b.copy, nullptr);
        EXPECT_STREQ(b.copy->GetLayer()->GetName(), L"gdd+1_cpy");
    }
}

TEST(MissingHoles, RerunReplacesTheEarlierCopy) {
    DrawingBoard b;
    b.Cross(AcGePoint2d(30, 30));
    b.Run();
    // The first copy is already in the step now; the second run must replace it instead of adding
    // another or copying the copy.
    b.Run();
    int copies = 0;
    for (ZrLayerref* l : b.board.step()->GetAllLayerref())
        if (std::wstring(l->GetLayer()->GetName()) == L"gdd+1_cpy") ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(b.copy->GetAllEntity().size(), 2u);
}

TEST(MissingHoles, DrillCheckReportsThem) {
    for (bool drilled : {true, false}) {
        SCOPED_TRACE(drilled);
        DrawingBoard b;
        b.Cross(AcGePoint2d(30, 30));
        if (drilled) b.board.AddHole(b.drl, AcGePoint2d(30, 30), 0.8, 0);
        b.board.AddHole(b.drl, AcGePoint2d(60, 60), 0.8, 0);
        b.board.Finish();
        GcDrillAnalyze a;
        // Only the step and the drill layer are handed over, so the analyzer has to find the
        // drawing layer in the step itself.
        a.step = b.board.step();
        a.drillLayer = b.drl;
        a.attriCheck = false;
        a.missHole = true;
        a.StartAnalyze();
        EXPECT_EQ(a.missHoleFound, !drilled);
        EXPECT_EQ(a.message.find(L"可能漏孔，请查看;\r\n") != std::wstring::npos, !drilled);
    }
}

TEST(MissingHoles, TextRemoverReportsNoText) {
    DrawingBoard b;
    b.board.AddText(b.gdd, AcGePoint2d(40, 40), "A1", 1.0, 1.0);
    b.board.Finish();
    LayerTextRemover remover(30, std::string(), BoundBox());
    // The stale entry shows that RemoveText empties the list it is given; with a fresh list the
    // expectation would hold even if nothing were touched.
    std::vector<LayerTextRecord> texts = {LayerTextRecord{"stale", BoundBox()}};
    remover.RemoveText(b.gdd, texts);
    EXPECT_TRUE(texts.empty());
}

}  // namespace
