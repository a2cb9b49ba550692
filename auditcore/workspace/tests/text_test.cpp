/*
 * Checks how a text becomes stroke lines and how these reach the board. A ZrString reads its font
 * in Init, turns its characters into line segments for its position, size and rotation, and can
 * add them as tracks to several layers in one undo step. The layout tests compare single strokes
 * with hand-computed coordinates. The adding tests drive the placing tool through moves, clicks
 * and the space key, and the workspace calls that start and cancel it. The tool works on the
 * caller's own ZrString, so changes made by mouse events are visible in the test's variable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "auditcore/workspace/ZrString.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "edit_fixture.h"
#include "font_fixture.h"
#include "workspace_env.h"

namespace {

namespace fs = std::filesystem;

std::string FixtureFontPath() {
    const std::string path = workspace_env::Home() + "/fonts/fixture";
    // Written only when absent, so tests sharing the same home folder share one font file.
    if (!fs::exists(path)) workspace_env::WriteFile(path, kFixtureFont);
    return path;
}

// "AB" in cells of 1 x 2 at (10, 20), stroke width 0.2, the fixture font read.
ZrString FixtureText(const std::string& text = "AB") {
    ZrString s(FixtureFontPath(), text, AcGePoint2d(10, 20), 1.0, 2.0, 0.1, true, false, ROTATION_0);
    // The constructor does not read the font. Without this call the character table would be empty
    // and a layout would give no strokes.
    s.Init();
    return s;
}

void ExpectLine(const AcGeLineSeg2d& l, AcGePoint2d a, AcGePoint2d b) {
    EXPECT_NEAR(l.startPoint().x, a.x, 1e-9);
    EXPECT_NEAR(l.startPoint().y, a.y, 1e-9);
    EXPECT_NEAR(l.endPoint().x, b.x, 1e-9);
    EXPECT_NEAR(l.endPoint().y, b.y, 1e-9);
}

// Counts the click notifications sent through the workspace's subject. It attaches itself to the
// global workspace, so it must be created after the board and destroyed before it, which declaring
// it later in the same scope ensures.
struct DrawCounter : ZrObserver {
    int draws = 0;
    DrawCounter() { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->attach(this); }
    ~DrawCounter() override { ZrWorkspace::GetGlobalWorkspace()->GetSubject()->detach(this); }
    void updateUndoState() override {}
    void onUpdatemMouseClcked() override { ++draws; }
};

std::size_t OverlayCount(EditBoard& b) {
    std::vector<ZrGeo*> out;
    b.ws->GetSpirit()->GetGeoShps(out);
    return out.size();
}

// Keeps the layer's entity order, so back() is the stroke added last, which for the text "AB" is
// the single stroke of B.
std::vector<ZrSeg*> Segs(ZrLayerref* l) {
    std::vector<ZrSeg*> out;
    for (ZrEntity* e : l->GetAllEntity())
        if (auto* s = dynamic_cast<ZrSeg*>(e)) out.push_back(s);
    return out;
}

// ---- Layout ----

TEST(TextLayout, FixedPitchRotationMirrorAndCentre) {
    // B's one stroke runs over its whole cell: (0, 0)-(0.6, 1.0) in font units.
    struct Case {
        RotationAngle rotation;
        bool mirror;
        bool centre;
        AcGePoint2d start, end;  // relative to the position
    };
    const Case cases[] = {
        {ROTATION_0, false, false, {1, 0}, {2, 2}},
        {ROTATION_90, false, false, {0, -1}, {2, -2}},  // clockwise
        {ROTATION_180, false, false, {-1, 0}, {-2, -2}},
        {ROTATION_270, false, false, {0, 1}, {-2, 2}},
        {ROTATION_0, true, false, {-1, 0}, {-2, 2}},
        {ROTATION_90, true, false, {0, -1}, {-2, -2}},  // mirrored after turning
        {ROTATION_0, false, true, {0, -1}, {1, 1}},
        {ROTATION_90, false, true, {-1, 0}, {1, -1}},
    };
    for (const Case& c : cases) {
        // A fresh string for every case, so no rotation, mirror or centring carries over. B fills
        // cell 1, from (1, 0) to (2, 2) before turning. A quarter turn clockwise maps (x, y) to
        // (y, -x), giving (0, -1) and (2, -2). Mirroring then negates x. Centring first moves the
        // 2 x 2 text by (-1, -1).
        ZrString s = FixtureText();
        s.rotation = c.rotation;
        s.mirror = c.mirror;
        s.alignCenter = c.centre;
        s.UpdataLineCollection();
        ASSERT_EQ(s.GetLines().size(), 4u);  // A has three strokes, B one
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " mirror " << c.mirror << " centre "
                                        << c.centre);
        ExpectLine(s.GetLines()[3], AcGePoint2d(10 + c.start.x, 20 + c.start.y),
                   AcGePoint2d(10 + c.end.x, 20 + c.end.y));
    }
}

TEST(TextLayout, MissingCharactersAndProportionalPitch) {
    ZrString s = FixtureText("A?B");
    // Fixed pitch gives character k the cell that starts at k times the width, whether or not the
    // font knows the character.
    s.UpdataLineCollection();
    ASSERT_EQ(s.GetLines().size(), 4u);
    // The unknown "?" keeps its cell: B sits in cell 2.
    ExpectLine(s.GetLines()[3], AcGePoint2d(12, 20), AcGePoint2d(13, 22));

    // Proportional: A and B are each 1 wide plus the stroke on both sides;
    // "?" is skipped but counts in the spacing of the total.
    const double sp = static_cast<double>(0.03f);
    EXPECT_EQ(s.spacing, 0.029999999329447746);
    s.UpdataLineCollectionBySpaceBetween();
    ASSERT_EQ(s.GetLines().size(), 4u);
    // A starts after half a stroke width, at 10 + 0.1, and its cell ends at 11.2 with the other
    // half. The spacing and the next half stroke then put B at 11.3 + sp.
    ExpectLine(s.GetLines()[0], AcGePoint2d(10.1, 20), AcGePoint2d(10.6, 22));
    ExpectLine(s.GetLines()[3], AcGePoint2d(11.3 + sp, 20), AcGePoint2d(12.3 + sp, 22));
    s.alignCenter = true;
    s.UpdataLineCollectionBySpaceBetween();
    // Two characters of 1.2 make 2.4, and three characters have two gaps, although the unknown one
    // between them draws nothing. Centring moves x back by half this total and y by half the
    // height, from 20 to 19.
    const double total = 2 * sp + 2.4;
    ExpectLine(s.GetLines()[3], AcGePoint2d(11.3 + sp - total / 2, 19), AcGePoint2d(12.3 + sp - total / 2, 21));

    // An empty text must also drop the strokes left from the layout before.
    s.text.clear();
    s.UpdataLineCollectionBySpaceBetween();
    EXPECT_TRUE(s.GetLines().empty());
}

TEST(TextLayout, FontWithoutCellOrFileGivesNoStrokes) {
    // Without the size records the cell is 0: scaling by it would give
    // infinite coordinates, so nothing is laid out.
    const std::string noCell = workspace_env::Home() + "/fonts/nocell";
    workspace_env::WriteFile(noCell, "XSIZE 0.6\nYSIZE  1\nCHAR A\nLINE 0 0 1 1 P R 0.1\nECHAR\n");
    // The second path is never written, so this covers a font that cannot be opened as well as one
    // without a usable cell.
    for (const std::string& path : {noCell, workspace_env::Home() + "/fonts/absent"}) {
        ZrString s(path, "AAA", AcGePoint2d(0, 0), 1, 1, 0.1, true, false, ROTATION_0);
        s.Init();
        s.UpdataLineCollection();
        EXPECT_TRUE(s.GetLines().empty()) << path;
        s.UpdataLineCollectionBySpaceBetween();
        EXPECT_TRUE(s.GetLines().empty()) << path;
    }
}

TEST(TextLayout, SetFontFilePathReadsOnlyANewPath) {
    ZrString s(FixtureFontPath(), "A", AcGePoint2d(0, 0), 1, 1, 0.1, true, false, ROTATION_0);
    // The path equals the one given to the constructor, so the call returns without reading, even
    // though the font has not been loaded yet. Setting a path is therefore no substitute for Init.
    s.SetFontFilePath(FixtureFontPath());
    EXPECT_TRUE(s.GetFont().GetCharacters().empty());  // never read, and not now

    const std::string other = workspace_env::Home() + "/fonts/other";
    workspace_env::WriteFile(other, kFixtureFont);
    s.SetFontFilePath(other);
    EXPECT_EQ(s.GetFontPath(), other);
    EXPECT_EQ(s.GetFont().GetCharacters().size(), 5u);
}

TEST(TextLayout, FontsOfTheProgramFolderAndTheRealJobFont) {
    // The build lays the standard font out beside the programs.
    const std::string program = ZrWStringToUTF8(GetModuleDirW()) + "fonts/standard";
    ASSERT_TRUE(fs::exists(program)) << program;
    ZrString own(program, "AB1", AcGePoint2d(0, 0), 1, 1, 0.05, true, false, ROTATION_0);
    own.Init();
    own.UpdataLineCollection();
    EXPECT_FALSE(own.GetLines().empty());

    const fs::path real =
        fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/odbpp-kicad/samples/odb-output/fonts/standard";
    // Only the part below depends on the sample job. The checks on the program's own font have run
    // by then.
    if (!fs::exists(real)) GTEST_SKIP() << "no test data";
    ZrString s(real.string(), "PCB-1", AcGePoint2d(5, 5), 1.5, 2, 0.1, true, false, ROTATION_0);
    s.Init();
    s.UpdataLineCollection();
    std::size_t strokes = 0;
    // Adds up the strokes the font holds for the five characters. An equal line count shows that
    // layout neither drops nor doubles a stroke.
    for (char c : std::string("PCB-1")) strokes += s.GetFont().GetLineCollectionChar(c)->strokes.size();
    EXPECT_GT(strokes, 5u);
    EXPECT_EQ(s.GetLines().size(), strokes);
    // The "+" sits in the middle of the cell; every stroke stays in the row.
    for (const AcGeLineSeg2d& l : s.GetLines())
        for (AcGePoint2d p : {l.startPoint(), l.endPoint()}) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_GE(p.x, 5.0 - 1e-9);
            // Five cells of 1.5 make the row 7.5 long, so x must stay between 5 and 12.5.
            EXPECT_LE(p.x, 5.0 + 5 * 1.5 + 1e-9);
        }
}

// ---- Adding to layers ----

TEST(TextAdd, OneApertureEachLayerAndOneUndoStepForAll) {
    struct Case {
        int largest;
        int expected;
    };
    for (const Case& c : {Case{3, 11}, Case{25, 26}}) {
        EditBoard b;
        // Round uses nextSymbol as the index and then advances it, so it is set again to give both
        // layers the same largest index. New apertures get the next free index but not below 11: 3
        // leads to 11, and 25 to 26.
        b.nextSymbol = c.largest;
        b.Round(0.5);
        b.nextSymbol = c.largest;
        b.Round(0.5, b.affected);
        ZrString s = FixtureText();
        s.positive = false;
        s.UpdataLineCollection();
        s.AddToWorkLayerref(b.ws, {b.layer, b.affected});
        // Adding uses up the strokes. The string has to be laid out again before it can be added
        // once more.
        EXPECT_TRUE(s.GetLines().empty());
        for (ZrLayerref* l : {b.layer, b.affected}) {
            const std::vector<ZrSeg*> segs = Segs(l);
            ASSERT_EQ(segs.size(), 4u);
            auto* sym = dynamic_cast<ZrSymbolCircle*>(segs[0]->GetSymbol());
            ASSERT_NE(sym, nullptr);
            EXPECT_EQ(sym->GetSymbolIndex(), c.expected);
            // The aperture radius is half the stroke width, the 0.1 given to the constructor.
            EXPECT_DOUBLE_EQ(sym->GetRadius(), 0.1);
            EXPECT_TRUE(l->IsSymbolIn(sym));
            for (ZrSeg* seg : segs) {
                EXPECT_EQ(seg->GetSymbol(), sym);
                EXPECT_FALSE(seg->IsPositive());
            }
        }
        EXPECT_EQ(b.Undo()->count(), 1);
        // One undo must empty both layers, and the lookup at (11, 21), inside the area the text
        // covered, must no longer find a stroke either.
        b.Undo()->undo();
        EXPECT_TRUE(Segs(b.layer).empty());
        EXPECT_TRUE(Segs(b.affected).empty());
        EXPECT_TRUE(b.Found(b.affected, 11, 21).empty());
        b.Undo()->redo();
        EXPECT_EQ(Segs(b.layer).size(), 4u);
        EXPECT_EQ(Segs(b.affected).size(), 4u);
    }
}

TEST(TextAdd, OperationPreviewsClicksRepeatAndSpaceReuses) {
    EditBoard b;
    ZrString s = FixtureText();
    b.target.Clear();
    b.ws->SetAddStringOperation(&s, false);
    auto* op = dynamic_cast<ZrAddStringOperation*>(b.ws->getOperation());
    ASSERT_NE(op, nullptr);
    // The tool holds the pointer it was given and makes no copy, which is why s.position below
    // follows the mouse.
    EXPECT_EQ(op->getMainStringText(), &s);
    ASSERT_FALSE(b.target.Messages().empty());
    EXPECT_EQ(b.target.Messages().front().code, 1144u);
    EXPECT_EQ(*b.target.Messages().front().text, L"按ESC结束");

    op->OnMouseMove(AcGePoint2d(30, 40));
    // One preview shape for each stroke: three of A and one of B.
    EXPECT_EQ(OverlayCount(b), 4u);
    EXPECT_EQ(s.position, AcGePoint2d(30, 40));
    op->OnLButtonDown(AcGePoint2d(30, 40));
    op->OnMouseMove(AcGePoint2d(60, 40));
    op->OnLButtonDown(AcGePoint2d(60, 40));
    EXPECT_EQ(Segs(b.layer).size(), 8u);
    EXPECT_EQ(Segs(b.affected).size(), 8u);
    // Each click is its own undo step covering both layers, and the tool stays active for the next
    // one.
    EXPECT_EQ(b.Undo()->count(), 2);
    // Space adds at the last position, not at (0, 0).
    op->OnSpaceDown();
    ASSERT_EQ(Segs(b.layer).size(), 12u);
    // The last stroke is B's, which starts one cell to the right of the position, at 60 + 1.
    EXPECT_NEAR(Segs(b.layer).back()->GetStartPoint().x, 61, 1e-9);
    b.Undo()->undo();
    b.Undo()->undo();
    EXPECT_EQ(Segs(b.layer).size(), 4u);
    EXPECT_EQ(Segs(b.affected).size(), 4u);
}

TEST(TextAdd, WidthPickedFromAFeature) {
    EditBoard b;
    auto* rect = ZrSymbolRect::Create();
    rect->SetWidth(0.4);
    rect->SetHeight(1.0);
    rect->SetSymbolIndex(7);
    b.layer->AppendSymbol(rect);
    b.Pad(50, 50, rect);
    b.Pad(80, 50, b.Round(0.3));
    b.Update();
    ZrString s = FixtureText();
    b.ws->SetAddStringOperation(&s, false);
    auto* op = dynamic_cast<ZrAddStringOperation*>(b.ws->getOperation());
    ASSERT_NE(op, nullptr);
    // Created after the workspace is set up, so it counts only what happens during the picks.
    DrawCounter counter;
    // Switches the tool into picking. Until a feature is hit, moves draw no preview and clicks
    // place no text.
    op->AgainSnatchSymbol();
    op->OnMouseMove(AcGePoint2d(10, 10));  // no preview while picking
    EXPECT_EQ(OverlayCount(b), 0u);
    op->OnLButtonDown(AcGePoint2d(150, 10));  // nothing there: still picking
    EXPECT_EQ(op->snatching, 1);
    EXPECT_EQ(counter.draws, 0);
    op->OnLButtonDown(AcGePoint2d(50, 50));
    EXPECT_EQ(op->snatching, 0);
    // Half of the rectangle's 0.4 width. The string itself is changed, and the observers are told
    // once so that the new width can be shown.
    EXPECT_DOUBLE_EQ(s.halfLineWidth, 0.2);
    EXPECT_EQ(counter.draws, 1);
    // A successful pick ends picking, so the second one has to be started again. A round aperture
    // hands over its radius unchanged.
    op->AgainSnatchSymbol();
    op->OnLButtonDown(AcGePoint2d(80, 50));
    EXPECT_DOUBLE_EQ(s.halfLineWidth, 0.3);
    EXPECT_DOUBLE_EQ(op->snatchedRadius, 0.3);
    EXPECT_EQ(b.Undo()->count(), 0);  // picks add nothing
}

TEST(TextAdd, WorkspaceStartsAddsAtOnceAndCancels) {
    EditBoard b;
    ZrString s = FixtureText();
    s.position = AcGePoint2d(40, 40);
    // At once: added, back to single selection.
    b.ws->SetAddStringOperation(&s, true);
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    EXPECT_EQ(Segs(b.layer).size(), 4u);
    EXPECT_EQ(Segs(b.affected).size(), 4u);
    EXPECT_EQ(b.Undo()->count(), 1);

    // Cancel does nothing for another tool.
    b.target.Clear();
    b.ws->CancelAddStringOperation();
    EXPECT_TRUE(b.target.Messages().empty());

    b.ws->SetAddStringOperation(&s, false);
    ASSERT_EQ(b.ws->GetOperationType(), OPERATION_ADD_STRING);
    // A second text while placing: the current one is kept, prompted again.
    ZrString other = FixtureText("B");
    b.target.Clear();
    // The call would add at once from another tool. While a text is being placed it changes
    // nothing, so the layer still has four segments and the tool still points to s.
    b.ws->SetAddStringOperation(&other, true);
    auto* op = dynamic_cast<ZrAddStringOperation*>(b.ws->getOperation());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->getMainStringText(), &s);
    EXPECT_EQ(Segs(b.layer).size(), 4u);
    ASSERT_EQ(b.target.Messages().size(), 1u);
    EXPECT_EQ(*b.target.Messages()[0].text, L"按ESC结束");

    op->OnMouseMove(AcGePoint2d(20, 20));
    ASSERT_GT(OverlayCount(b), 0u);
    b.target.Clear();
    b.ws->CancelAddStringOperation();
    EXPECT_EQ(OverlayCount(b), 0u);
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    // The single selection tool that takes over must have the message window set, or it could not
    // report to the target.
    EXPECT_EQ(dynamic_cast<ZrSingleSelectOperation*>(b.ws->getOperation())->GetDisplayWnd(), &b.target);
    ASSERT_FALSE(b.target.Messages().empty());
    EXPECT_EQ(b.target.Messages().front().code, 1124u);
}

TEST(TextAdd, NothingWithoutAWorkLayer) {
    EditBoard b;
    // The affected layer is still there, but it takes text only together with a work layer.
    b.layer->SetWork(false);
    ZrString s = FixtureText();
    b.ws->SetAddStringOperation(&s, true);
    EXPECT_NE(b.ws->GetOperationType(), OPERATION_ADD_STRING);
    EXPECT_TRUE(Segs(b.layer).empty());
    EXPECT_TRUE(Segs(b.affected).empty());
    // Placing can still be started without a work layer. The move, click and space key are then
    // accepted but add nothing and push no undo step.
    b.ws->SetAddStringOperation(&s, false);
    auto* op = dynamic_cast<ZrAddStringOperation*>(b.ws->getOperation());
    ASSERT_NE(op, nullptr);
    op->OnMouseMove(AcGePoint2d(20, 20));
    op->OnLButtonDown(AcGePoint2d(20, 20));
    op->OnSpaceDown();
    EXPECT_TRUE(Segs(b.affected).empty());
    EXPECT_EQ(b.Undo()->count(), 0);
}

}  // namespace
