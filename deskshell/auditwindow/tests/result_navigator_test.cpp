// The result navigator on a board view: its three lists and their modes,
// the texts, the step buttons, and what it shows on the board.
#include "deskshell/auditwindow/tests/result_navigator_fixture.h"

namespace navfix {
namespace {

// The entry list follows this order. The last argument of ShowResults is an index into it, naming
// the worst kind.
const QStringList kKinds{QStringLiteral("SegToSeg"), QStringLiteral("SegToPad"), QStringLiteral("PadToPad")};

TEST_F(NavigatorTest, AnEmptyResultMapShowsThreeEmptyListsAndNoHelp) {
    // Help is set although no entry will exist, so the empty tip below shows that a tip needs an
    // entry, not just a help list.
    nav->SetEntryHelp({QStringLiteral(":/no-such.png")}, {}, {QStringLiteral("tip")}, {});
    nav->ShowResults({}, kKinds, Order(), 0);
    EXPECT_TRUE(nav->isVisible());
    EXPECT_EQ(nav->LayerList()->count(), 0);
    EXPECT_EQ(nav->EntryList()->count(), 0);
    EXPECT_EQ(nav->ResultList()->model()->rowCount(), 0);
    EXPECT_TRUE(nav->TipView()->toPlainText().isEmpty());
    // Either form of "no picture" is accepted: a label without a pixmap, or one holding a null
    // pixmap.
    EXPECT_TRUE(nav->PictureView()->pixmap() == nullptr || nav->PictureView()->pixmap()->isNull());
}

TEST_F(NavigatorTest, AnEntryShowsItsPictureAndTipAndARecordWithATipShowsItsOwn) {
    // Two pictures and tips for three entries: the third has none.
    const QString first = m_work.path() + QStringLiteral("/first.png");
    const QString second = m_work.path() + QStringLiteral("/second.png");
    // The pictures differ in size, 8 by 6 and 12 by 10, so the size alone tells which one is
    // shown.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(first));
    ASSERT_TRUE(picture.scaled(12, 10).save(second));
    nav->SetEntryHelp({first, second}, {QStringLiteral("https://help.invalid/1")},
                      {QStringLiteral("tip one"), QStringLiteral("tip two")}, {});
    ZrAuditSol::ResultMap map;
    ResultBase* noted = Gap(top, 0.2, false);
    noted->tip = "record tip";
    map[Name(top)][kKinds[0]] = {Gap(top, 0.1, false), noted};
    map[Name(top)][kKinds[1]] = {Gap(top, 0.3, false)};
    map[Name(top)][kKinds[2]] = {Gap(top, 0.4, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    ASSERT_EQ(nav->EntryList()->count(), 3);
    // Entry 0 is already current after ShowResults, so the cases start at 1 to make each step a
    // real change. Entry 2 follows an entry with help and must clear it; ending on 0 prepares the
    // record check below.
    const struct {
        int entry;
        QSize picture;
        QString tip;
    } cases[] = {{1, QSize(12, 10), "tip two"}, {2, QSize(), ""}, {0, QSize(8, 6), "tip one"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        nav->EntryList()->setCurrentRow(c.entry);
        const QPixmap shown = nav->PictureView()->pixmap(Qt::ReturnByValue);
        // A null pixmap has size 0 by 0 while QSize() is -1 by -1, hence the mapping before the
        // comparison.
        EXPECT_EQ(shown.isNull() ? QSize() : shown.size(), c.picture);
        EXPECT_EQ(nav->TipView()->toPlainText(), c.tip);
    }
    // Entry 0 lists 0.1, then the noted 0.2: showing that record puts its
    // own tip in place of the entry's.
    SelectResultRows({1});
    // Row 1 must be the noted record, or the tip check would look at the wrong one.
    ASSERT_EQ(nav->ListedResults()[1], noted);
    EXPECT_EQ(nav->TipView()->toPlainText(), QStringLiteral("record tip"));
}

// Top: SegToSeg one failing 0.1 and one passing 0.05 (the smallest);
// SegToPad only passing. Drill: PadToPad only passing.
class ListModes : public NavigatorTest {
protected:
    // The smallest SegToSeg value sits in the passing record, which separates how an entry is
    // counted from how its value is chosen.
    ZrAuditSol::ResultMap Map() {
        ZrAuditSol::ResultMap map;
        map[Name(top)][kKinds[0]] = {Gap(top, 0.1, false), Gap(top, 0.05, true)};
        map[Name(top)][kKinds[1]] = {Gap(top, 0.3, true)};
        map[Name(drill)][kKinds[2]] = {Gap(drill, 0.4, true)};
        return map;
    }
};

TEST_F(ListModes, EachModeListsItsLayersEntriesAndCounts) {
    ws->SetCurUnitMode(ZR_UNIT_MM);
    struct Case {
        int mode;
        QStringList layers;
        QStringList entries;
    };
    // Layers follow the job order.
    const QStringList both = InJobOrder({Name(top), Name(drill)});
    // Should a layer be missing from the job order, the expected lists would silently shrink; this
    // stops the test instead.
    ASSERT_EQ(both.size(), 2);
    // Mode 2 keeps only layers and entries with a failing record, so the drill layer and SegToPad
    // vanish. SegToSeg then counts its one failing record but still shows 0.05, the smallest of
    // both. Modes 1 and 0 count passing records too, giving 2p, and agree here because each kind
    // has a record; the next test tells them apart.
    const Case cases[] = {
        {2, {Name(top)}, {"SegToSeg(1p,0.05mm)"}},
        {1, both, {"SegToSeg(2p,0.05mm)", "SegToPad(1p,0.30mm)", "PadToPad(1p,0.40mm)"}},
        {0, both, {"SegToSeg(2p,0.05mm)", "SegToPad(1p,0.30mm)", "PadToPad(1p,0.40mm)"}},
    };
    const ZrAuditSol::ResultMap map = Map();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        nav->ListModeBox()->setCurrentIndex(c.mode);
        nav->ShowResults(map, kKinds, Order(), 0);
        EXPECT_EQ(Texts(nav->LayerList()), c.layers);
        EXPECT_EQ(Texts(nav->EntryList()), c.entries);
        // All listed layers start selected, which is why PadToPad, found only on the drill layer,
        // appears among the entries.
        EXPECT_EQ(nav->LayerList()->selectedItems().size(), c.layers.size());
    }
}

TEST_F(ListModes, ModeZeroListsMissingEntriesWithoutValueAndModeOneLeavesThemOut) {
    // Values are stored in millimetres and converted for display: 0.1 / 0.0254 = 3.937, shown as
    // 3.94mil.
    ws->SetCurUnitMode(ZR_UNIT_INCH);
    ZrAuditSol::ResultMap map;
    map[Name(top)][kKinds[1]] = {Gap(top, 0.1, false), Gap(top, 0.2, false), Gap(top, 0.3, false)};
    nav->ListModeBox()->setCurrentIndex(0);
    // The index 1 names SegToPad as the worst kind, the only one with records.
    nav->ShowResults(map, kKinds, Order(), 1);
    EXPECT_EQ(Texts(nav->EntryList()), (QStringList{"SegToSeg(0p)", "SegToPad(3p,3.94mil)", "PadToPad(0p)"}));
    // The worst kind is the current entry.
    EXPECT_EQ(nav->EntryList()->currentRow(), 1);
    nav->ListModeBox()->setCurrentIndex(1);
    EXPECT_EQ(Texts(nav->EntryList()), QStringList{"SegToPad(3p,3.94mil)"});
}

TEST_F(ListModes, BoxAndLayerRecordsCountWithoutAValuePart) {
    ws->SetCurUnitMode(ZR_UNIT_MM);
    ZrAuditSol::ResultMap map;
    map[Name(top)][kKinds[0]] = {Box(top, 0.2, false, BoundBox(1, 2, 1, 2))};
    // A box record of value 0.0 together with a gap of 0.5: the entry counts both, yet shows no
    // value.
    map[Name(top)][kKinds[1]] = {Boxes(top, 0.0, false), Gap(top, 0.5, false)};
    map[Name(top)][kKinds[2]] = {WholeLayer(top, 0.1, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    EXPECT_EQ(Texts(nav->EntryList()), (QStringList{"SegToSeg(1p)", "SegToPad(2p)", "PadToPad(1p)"}));
}

TEST_F(ListModes, ResultsAreSortedAndNumberedAndTheSelectionSurvivesOnlyTheSameList) {
    ws->SetCurUnitMode(ZR_UNIT_MM);
    ZrAuditSol::ResultMap map;
    // Neither layer's records arrive in the final order, and the drill's 0.15 belongs between two
    // top values, so the list must merge the layers before sorting and numbering.
    map[Name(top)][kKinds[0]] = {Gap(top, 0.3, false), Gap(top, 0.1, false), Gap(top, 0.2, false)};
    map[Name(drill)][kKinds[0]] = {Gap(drill, 0.15, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    EXPECT_EQ(ResultTexts(), (QStringList{"1, 0.10mm", "2, 0.15mm", "3, 0.20mm", "4, 0.30mm"}));
    SelectResultRows({1, 2});
    // The same layers and entry again: the same rows stay selected.
    nav->EntryChange();
    EXPECT_EQ(SelectedResultRows(), (QList<int>{1, 2}));
    // Only the top layer: another list, nothing selected.
    nav->LayerList()->setCurrentRow(Texts(nav->LayerList()).indexOf(Name(top)));
    EXPECT_EQ(ResultTexts(), (QStringList{"1, 0.10mm", "2, 0.20mm", "3, 0.30mm"}));
    EXPECT_TRUE(SelectedResultRows().isEmpty());
    EXPECT_EQ(nav->ResultList()->verticalScrollBar()->value(), 0);
}

TEST_F(NavigatorTest, StepButtonsMoveTheSelectionAndStopAtTheEnds) {
    ZrAuditSol::ResultMap map;
    map[Name(top)][kKinds[0]] = {Gap(top, 0.1, false), Gap(top, 0.2, false), Gap(top, 0.3, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    struct Case {
        const char* what;
        QList<int> before;
        // The slots are called through member pointers, so one loop covers all four buttons
        // without mouse events.
        void (ZrAuditSol::*press)();
        QList<int> after;
    };
    // The list has rows 0 to 2. Next steps on from the last selected row and previous back from
    // the first, so {0, 1} leads to 2 and {1, 2} to 0. With nothing selected, next starts at the
    // top and previous at the bottom.
    const Case cases[] = {
        {"next, nothing selected", {}, &ZrAuditSol::on_btn_next_clicked, {0}},
        {"previous, nothing selected", {}, &ZrAuditSol::on_btn_pre_clicked, {2}},
        {"next on the last", {2}, &ZrAuditSol::on_btn_next_clicked, {2}},
        {"previous on the first", {0}, &ZrAuditSol::on_btn_pre_clicked, {0}},
        {"next after a range", {0, 1}, &ZrAuditSol::on_btn_next_clicked, {2}},
        {"previous after a range", {1, 2}, &ZrAuditSol::on_btn_pre_clicked, {0}},
        {"first", {2}, &ZrAuditSol::on_btn_first_clicked, {0}},
        {"last", {0}, &ZrAuditSol::on_btn_last_clicked, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectResultRows(c.before);
        (nav->*c.press)();
        // Compares the whole selection, so a step that added a row without dropping the old ones
        // would fail.
        EXPECT_EQ(SelectedResultRows(), c.after);
    }
}

TEST_F(NavigatorTest, KeepLayerDecidesWhetherOtherLayersStayOn) {
    ZrAuditSol::ResultMap map;
    map[Name(drill)][kKinds[0]] = {Gap(drill, 0.1, false)};
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // Each round starts with the outline as the only layer on; its state afterwards then
        // depends on the box alone.
        Step()->SetAllLayerOff();
        Step()->SetShowLayerref(outline, true);
        // A click toggles the box and runs its handlers as for a user, so it is sent only when the
        // state differs.
        if (nav->KeepLayerBox()->isChecked() != keep) nav->KeepLayerBox()->click();
        nav->ShowResults(map, kKinds, Order(), 0);
        nav->on_btn_first_clicked();
        EXPECT_TRUE(drill->IsShow());
        EXPECT_EQ(outline->IsShow(), keep);
        // Keeping layers means leaving them as they were: the top layer was off and stays off in
        // both rounds.
        EXPECT_FALSE(top->IsShow());
    }
}

TEST_F(NavigatorTest, AutoZoomFramesTheResultsAndPanOnlyKeepsTheZoom) {
    // The arguments are minx, maxx, miny, maxy: a 1 by 1 box centred on 10.5, 5.5.
    const BoundBox unit(10, 11, 5, 6);
    ZrAuditSol::ResultMap map;
    map[Name(top)][kKinds[0]] = {Box(top, 0.2, false, unit)};
    map[Name(top)][kKinds[1]] = {Features(top, 0.1, {})};
    nav->ShowResults(map, kKinds, Order(), 0);
    nav->on_btn_first_clicked();
    BoundBox view = ViewBox();
    // The box plus a margin of 2.54 on both sides: 1 + 2 * 2.54 = 6.08. Only a lower bound is
    // checked, because the view may be larger in one direction to fit its own proportions.
    EXPECT_GE(view.Width(), 6.08 - 1e-9);
    EXPECT_GE(view.Height(), 6.08 - 1e-9);
    BoundBox wanted = unit;
    wanted.Extend(2.54);
    EXPECT_TRUE(view.Contain(wanted));

    // A record without any box leaves the view as it is.
    SelectEntry(kKinds[1]);
    nav->on_btn_first_clicked();
    EXPECT_TRUE(ViewBox().isEqual(view, 1e-9));
    EXPECT_TRUE(std::isfinite(ViewBox().minx));

    // Pan only: the size stays, the centre moves to the box's centre.
    ws->GetActiveContext()->SetViewMatrix(BoundBox(0, 25, 0, 15));
    const BoundBox before = ViewBox();
    // Index 1 is the pan-only mode; it is set before the record is shown again, since showing is
    // what moves the view.
    nav->ViewModeBox()->setCurrentIndex(1);
    SelectEntry(kKinds[0]);
    nav->on_btn_first_clicked();
    const BoundBox after = ViewBox();
    EXPECT_NEAR(after.Width(), before.Width(), 1e-6);
    EXPECT_NEAR(after.Height(), before.Height(), 1e-6);
    EXPECT_NEAR(after.Center().x, 10.5, 1e-6);
    EXPECT_NEAR(after.Center().y, 5.5, 1e-6);
}

TEST_F(NavigatorTest, FeatureRecordsMarkFeaturesAndOtherRecordsOrClosingUnmarkThem) {
    const std::vector<ZrEntity*> features = TopFeatures();
    ASSERT_GE(features.size(), 3u);
    ZrAuditSol::ResultMap map;
    // The values rise in the order written, so after sorting, first and next visit the pair, the
    // single feature and then the gap.
    map[Name(top)][kKinds[0]] = {Features(top, 0.1, {features[0], features[1]}), Feature(top, 0.2, features[2]),
                                 Gap(top, 0.3, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    nav->on_btn_first_clicked();
    EXPECT_TRUE(features[0]->IsSelected() && features[1]->IsSelected());
    EXPECT_FALSE(features[2]->IsSelected());
    nav->on_btn_next_clicked();
    EXPECT_FALSE(features[0]->IsSelected() || features[1]->IsSelected());
    EXPECT_TRUE(features[2]->IsSelected());
    // The gap: no mark, one stroke of the overlay, twice the limit wide.
    nav->on_btn_next_clicked();
    EXPECT_FALSE(features[2]->IsSelected());
    ASSERT_EQ(ws->GetSharedSpirits().size(), 1u);
    std::vector<ZrGeo*> shapes;
    ws->GetSharedSpirits().front()->GetGeoShps(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    // Half of the stroke's width, which is therefore 0.1016.
    EXPECT_NEAR(static_cast<ZrGeoSeg*>(shapes[0])->GetHalfWidth(), 0.0508, 1e-12);
    EXPECT_TRUE(Step()->IsProfileShow());

    // Marks features again, so that closing has something to undo; the gap shown before had left
    // none marked.
    nav->on_btn_first_clicked();
    EXPECT_TRUE(features[0]->IsSelected());
    nav->close();
    EXPECT_FALSE(features[0]->IsSelected());
    // Closing must also empty the navigator's own list of marked features, not just reset their
    // flags.
    EXPECT_TRUE(nav->MarkedEntities().empty());
    EXPECT_EQ(nav->LayerList()->count(), 0);
    EXPECT_FALSE(Step()->IsProfileShow());
}

TEST_F(NavigatorTest, BoxRecordsDrawFourEdgesPerBox) {
    ZrAuditSol::ResultMap map;
    map[Name(top)][kKinds[0]] = {Box(top, 0.2, false, BoundBox(1, 2, 1, 2)), Boxes(top, 0.1, false)};
    nav->ShowResults(map, kKinds, Order(), 0);
    // Both records are shown together in one overlay: two boxes of four edges make the 8 shapes
    // expected below.
    SelectResultRows({0, 1});
    std::vector<ZrGeo*> shapes;
    ws->GetSharedSpirits().front()->GetGeoShps(shapes);
    EXPECT_EQ(shapes.size(), 8u);
    // Clearing removes the drawing from the board but leaves the lists filled, unlike closing the
    // navigator.
    nav->ClearResultShow();
    EXPECT_TRUE(ws->GetSharedSpirits().empty());
    EXPECT_EQ(nav->EntryList()->count(), 1);
}

}  // namespace
}  // namespace navfix
