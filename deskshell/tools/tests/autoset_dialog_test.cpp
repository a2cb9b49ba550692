// The panel builder dialog over a document with the hand-made 40 x 30 mm
// board: the form, the note, the build into the set layer with its
// signals and usage record, the checks that come before any layer is
// touched, the utilisation and stamp-hole buttons, and a real outline.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "auditcore/outline/AutoSet.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/BoundBox.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/tools/ZrAutoSet.h"
#include "deskshell/tools/ZrAutoSetForm.h"
#include "deskshell/tools/tests/panel_fixture.h"

namespace {

using panel_fixture::PanelDocument;
using panel_fixture::UsageRecorder;

// The form's lengths and counts, as the user types them.
struct Form {
    // All fields are text because they go into line edits unchanged, so a case can hold input such
    // as "-1" or "-0.5". The defaults describe one bare board: one column, one row, no rails and
    // no gaps.
    QString left = "0", right = "0", top = "0", bottom = "0";
    QString gapX = "0", gapY = "0";
    QString columns = "1", rows = "1";
    QString railGapX = "0", railGapY = "0";
};

// The note that Example() must give, character for character. Lengths are printed with two
// decimals, and since Example() has no rail gap the text ends after the craft side widths.
const QString kExampleNote =
    "DFM Set Data:( general; 3X2; Set Gap: X2.00Y2.00; Craft side:Left0.00,Right0.00,Top5.00,Bottom5.00;)";

// The worked panel of most tests: 3 x 2 boards, 2 mm between them, and 5 mm rails at top and
// bottom. With the 40 x 30 mm board it measures 124 x 72 mm, so changing a number here means
// changing those expectations too.
Form Example() {
    Form f;
    f.top = f.bottom = "5";
    f.gapX = f.gapY = "2";
    f.columns = "3";
    f.rows = "2";
    return f;
}

// A panel builder attached to the document and filled from its job.
struct Builder {
    // The dialog keeps working on the document it is given, so the document must be declared
    // before the builder and outlive it. The message bridge is set before initSetData runs, and ok
    // holds that call's result for the tests to assert.
    explicit Builder(PanelDocument& doc) : dialog(new ZrAutoSet(&doc)) {
        dialog->winMsg = doc.bridge;
        ok = dialog->initSetData();
    }
    Ui_ZrAutoSet* ui() const { return dialog->Form(); }
    // Writes all ten lengths and counts, so nothing is left over from an earlier form. It leaves
    // the set name, the source layer and the mode alone; tests set those themselves. Anything a
    // test changes in these ten fields has to be changed after this call, or it is overwritten.
    void Fill(const Form& f) const {
        ui()->lineEdit_L->setText(f.left);
        ui()->lineEdit_R->setText(f.right);
        ui()->lineEdit_T->setText(f.top);
        ui()->lineEdit_B->setText(f.bottom);
        ui()->lineEdit_xgap->setText(f.gapX);
        ui()->lineEdit_ygap->setText(f.gapY);
        ui()->lineEdit_xcnt->setText(f.columns);
        ui()->lineEdit_ycnt->setText(f.rows);
        ui()->lineEdit_gyb_gap_x->setText(f.railGapX);
        ui()->lineEdit_gyb_gap_y->setText(f.railGapY);
    }
    // Clicks Apply; returns the texts of the message boxes it showed.
    QStringList Apply() const {
        // The answerer must exist before the click, because a modal box would hold up the click
        // until something closes it. An empty list returned from here means that no box came up,
        // which the tests take as a build that went through.
        ModalBoxAnswerer answers;
        QTest::mouseClick(ui()->btn_apply, Qt::LeftButton);
        return answers.texts;
    }
    // The same guarded click for the buttons other than Apply.
    QStringList Click(QPushButton* button) const {
        ModalBoxAnswerer answers;
        QTest::mouseClick(button, Qt::LeftButton);
        return answers.texts;
    }
    ZrAutoSet* dialog;
    bool ok = false;
};

// The entities of the layer that lie inside the box.
int EntitiesInside(ZrLayerref* layer, const BoundBox& box) {
    // Counts entities by their bounding box, edges included, and an entity that sticks out on any
    // side does not count. The bounding boxes take in the line width, which is why callers widen
    // the nominal board box by 0.2 mm: a 40 mm board at 0 is looked up from -0.2 to 40.2.
    int n = 0;
    for (ZrEntity* e : layer->GetAllEntity()) {
        const BoundBox b = e->GetBoundBox();
        if (b.minx >= box.minx && b.maxx <= box.maxx && b.miny >= box.miny && b.maxy <= box.maxy) ++n;
    }
    return n;
}

TEST(PanelBuilder, TheFormOpensOnTheOutlineWithTheBuildersDefaults) {
    PanelDocument doc;
    Builder b(doc);
    ASSERT_TRUE(b.ok);
    ZrLayerref* outline = doc.OfType(LAYER_ROUT);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(b.ui()->comboBox->itemText(0), "NULL");
    // The combo box items carry the layer pointer as their data, and the entry at index 0, "NULL",
    // stands for no source layer. Here the outline has been preselected.
    EXPECT_EQ(b.ui()->comboBox->currentData().value<ZrLayer*>(), outline->GetLayer());
    EXPECT_EQ(b.ui()->lineEdit_set->text(), "set");
    EXPECT_EQ(b.ui()->lineEdit_L->text(), "0.00");
    EXPECT_EQ(b.ui()->lineEdit_xcnt->text(), "1");
    EXPECT_EQ(b.ui()->lineEdit_gyb_gap_x->text(), "0");
    EXPECT_EQ(b.ui()->lineEdit_size->text(), "0.00X0.00");
    // The dialog has not been shown, so isVisible would be false for every widget in it; isHidden
    // tells whether this frame itself was hidden.
    EXPECT_TRUE(b.ui()->frame_rot_mir->isHidden());
    EXPECT_TRUE(b.ui()->checkBox_xDir->isChecked());
    EXPECT_FALSE(b.ui()->checkBox_yDir->isChecked());
    EXPECT_EQ(b.dialog->getSetCount(), 1);

    // Without the board size analysis no outline is known: "NULL" stays.
    PanelDocument plain(panel_fixture::kPanelFiles, panel_fixture::PanelDir(), false);
    Builder p(plain);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.ui()->comboBox->currentIndex(), 0);

    // No job, no form.
    tools_fixture::ToolDocument empty(false);
    // Built by hand because the Builder helper takes a PanelDocument. Even when initSetData fails,
    // the set count must still read as one board.
    auto* none = new ZrAutoSet(&empty);
    none->winMsg = empty.bridge;
    EXPECT_FALSE(none->initSetData());
    EXPECT_EQ(none->getSetCount(), 1);
}

// The note is read straight from the form; no build is needed first. A count below 1 gives an
// empty note, and so does a single board with every length at zero.
TEST(PanelBuilder, TheNoteDescribesTheFormOrIsEmptyForNoPanel) {
    PanelDocument doc;
    Builder b(doc);
    struct Case {
        const char* what;
        Form form;
        int mode;
        QString note;
    };
    Form zeroCount = Example();
    zeroCount.columns = "0";
    Form negative = Example();
    negative.rows = "-1";
    Form railGap = Example();
    railGap.railGapX = "1.5";
    // All four rails stay at zero, so the craft side part has to be missing from the note, while
    // the negative gap is printed as it stands: X-0.50.
    Form gapsOnly;
    gapsOnly.columns = "2";
    gapsOnly.gapX = "-0.5";
    const Case cases[] = {
        {"the worked example", Example(), 0, kExampleNote},
        {"no columns", zeroCount, 0, ""},
        {"negative rows", negative, 0, ""},
        {"one board, no lengths", Form(), 0, ""},
        {"a rail gap", railGap, 0,
         "DFM Set Data:( general; 3X2; Set Gap: X2.00Y2.00; "
         "Craft side:Left0.00,Right0.00,Top5.00,Bottom5.00; Craft side Gap:X1.50,Y0.00)"},
        {"a negative gap and no rails, rotated", gapsOnly, 1, "DFM Set Data:( rotate; 2X1; Set Gap: X-0.50Y0.00;)"},
    };
    // One dialog serves all the cases. That works because Fill replaces each length and count, and
    // the mode, which Fill does not touch, is set again for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.Fill(c.form);
        b.ui()->combobox_setmode->setCurrentIndex(c.mode);
        EXPECT_EQ(b.dialog->getSetNoteInfo(), c.note);
    }
}

TEST(PanelBuilder, ApplyDrawsThePanelReportsItAndRecordsTheUse) {
    PanelDocument doc;
    Builder b(doc);
    const int layersBefore = doc.LayerCount();
    b.Fill(Example());
    // A spy records only what is emitted after it is made, so the spies and the usage recorder
    // have to be in place before Apply. In the checks below, size[0][1] is the second argument of
    // the first emission.
    QSignalSpy size(b.dialog, &ZrAutoSet::UpdatePCBSize);
    QSignalSpy total(b.dialog, &ZrAutoSet::UpdateTotalSet);
    QSignalSpy note(b.dialog, &ZrAutoSet::UpdateSetInfo);
    QSignalSpy layers(doc.bridge, &ZrWinMsg::UpdateLayer);
    UsageRecorder usage;
    EXPECT_TRUE(b.Apply().isEmpty());

    // 3 x 40 + 2 x 2 wide, 2 x 30 + 2 + 2 x 5 high; the measured line
    // width of the outline carries the layer's integer resolution.
    ASSERT_EQ(size.count(), 1);
    EXPECT_NEAR(size[0][0].toDouble(), 124.0, 1e-5);
    EXPECT_NEAR(size[0][1].toDouble(), 72.0, 1e-5);
    EXPECT_EQ(size[0][2].toInt(), 2);
    ASSERT_EQ(total.count(), 1);
    // The total is columns times rows, 3 x 2 = 6, and getSetCount must report the same number
    // after the build.
    EXPECT_EQ(total[0][0].toInt(), 6);
    ASSERT_EQ(note.count(), 1);
    EXPECT_EQ(note[0][0].toString(), kExampleNote);
    EXPECT_EQ(layers.count(), 1);
    EXPECT_EQ(usage.ids, std::vector<int>{23});
    EXPECT_EQ(b.ui()->lineEdit_size->text(), "124.00X72.00");
    EXPECT_EQ(b.dialog->getSetCount(), 6);

    // A new layer "set", made by the builder, with six outlines of four
    // lines at the board pitch of 42 x 32.
    EXPECT_EQ(doc.LayerCount(), layersBefore + 1);
    ZrLayerref* set = doc.ByName("set");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(ZrAutoSet::IsSetLayer(set->GetLayer()));
    EXPECT_TRUE(b.dialog->hasSetLayer());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << "copy " << i << "," << j);
            // The first copy stays at the origin even though there is a 5 mm bottom rail. The last
            // copy, 2,1, starts at x = 84 and y = 32. The 0.2 mm margin is well below the 2 mm
            // gap, so lines of a neighbouring copy cannot be counted in.
            const double x = i * 42.0, y = j * 32.0;
            EXPECT_EQ(EntitiesInside(set, BoundBox(x - 0.2, x + 40.2, y - 0.2, y + 30.2)), 4);
        }
}

TEST(PanelBuilder, ANegativeGapBuildsOverlappingCopies) {
    PanelDocument doc;
    Builder b(doc);
    Form f;
    f.columns = "2";
    f.gapX = "-0.5";
    b.Fill(f);
    QSignalSpy size(b.dialog, &ZrAutoSet::UpdatePCBSize);
    QSignalSpy total(b.dialog, &ZrAutoSet::UpdateTotalSet);
    EXPECT_TRUE(b.Apply().isEmpty());
    // Two 40 mm boards at a pitch of 39.5 mm.
    ASSERT_EQ(size.count(), 1);
    EXPECT_NEAR(size[0][0].toDouble(), 79.5, 1e-5);
    EXPECT_NEAR(size[0][1].toDouble(), 30.0, 1e-5);
    ASSERT_EQ(total.count(), 1);
    EXPECT_EQ(total[0][0].toInt(), 2);
    ZrLayerref* set = doc.ByName("set");
    ASSERT_NE(set, nullptr);
    // Eight outline lines; the second copy's left edge at x = 39.5 lies
    // inside the first copy, whose right edge lies inside the second.
    EXPECT_EQ(set->GetAllEntity().size(), 8u);
    // Only the second copy's left edge fits into this narrow strip. The first copy's right edge at
    // x = 40 lies beyond 39.7, and the horizontal lines are far too long for it.
    EXPECT_EQ(EntitiesInside(set, BoundBox(39.3, 39.7, -0.2, 30.2)), 1);
    // Four lines of the first copy plus the left edge of the second. The next check mirrors this:
    // four lines of the second copy plus the right edge of the first.
    EXPECT_EQ(EntitiesInside(set, BoundBox(-0.2, 40.2, -0.2, 30.2)), 5);
    EXPECT_EQ(EntitiesInside(set, BoundBox(39.3, 79.7, -0.2, 30.2)), 5);
}

TEST(PanelBuilder, ApplyingAgainReplacesThePanelAndANewNameAddsALayer) {
    PanelDocument doc;
    Builder b(doc);
    b.Fill(Example());
    ASSERT_TRUE(b.Apply().isEmpty());
    ZrLayerref* set = doc.ByName("set");
    ASSERT_NE(set, nullptr);
    const std::size_t first = set->GetAllEntity().size();
    const int layers = doc.LayerCount();

    ASSERT_TRUE(b.Apply().isEmpty());
    // The pointer is compared, not just the name: a second build must refill the existing layer.
    // The checks further down go on using this pointer.
    EXPECT_EQ(doc.ByName("set"), set);
    EXPECT_EQ(set->GetAllEntity().size(), first);
    EXPECT_EQ(doc.LayerCount(), layers);

    // One board fewer: the old copies are gone.
    Form two = Example();
    two.columns = "2";
    b.Fill(two);
    ASSERT_TRUE(b.Apply().isEmpty());
    // The box of the former third column: x from 84 to 124, and y from 0 to 62 to cover both rows.
    EXPECT_EQ(EntitiesInside(set, BoundBox(83.8, 124.2, -0.2, 62.2)), 0);

    b.ui()->lineEdit_set->setText("set2");
    ASSERT_TRUE(b.Apply().isEmpty());
    ZrLayerref* set2 = doc.ByName("set2");
    ASSERT_NE(set2, nullptr);
    EXPECT_EQ(doc.LayerCount(), layers + 1);
    // Two set layers in one job must be told apart by colour, while their contents agree because
    // both come from the same form.
    EXPECT_NE(set2->GetLayer()->GetColor(), set->GetLayer()->GetColor());
    EXPECT_EQ(set->GetAllEntity().size(), set2->GetAllEntity().size());
}

TEST(PanelBuilder, ABuildThatCannotStartTouchesNoLayer) {
    struct Case {
        const char* what;
        std::function<void(Builder&, PanelDocument&)> change;
        // Compared with startsWith, as some texts here, such as "The layer ", are just the
        // beginning of the message.
        QString message;  // a prefix of it
    };
    const Case cases[] = {
        {"no set name", [](Builder& b, PanelDocument&) { b.ui()->lineEdit_set->clear(); }, "Set Name is NULL !"},
        {"the name of the copper layer",
         [](Builder& b, PanelDocument& d) {
             b.ui()->lineEdit_set->setText(QString::fromStdWString(d.OfType(LAYER_SIGNAL)->GetLayer()->GetName()));
         },
         "The layer "},
        {"no columns", [](Builder& b, PanelDocument&) { b.ui()->lineEdit_xcnt->setText("0"); },
         "The x count and the y count must be at least 1 !"},
        {"negative rows", [](Builder& b, PanelDocument&) { b.ui()->lineEdit_ycnt->setText("-1"); },
         "The x count and the y count must be at least 1 !"},
        {"a negative rail", [](Builder& b, PanelDocument&) { b.ui()->lineEdit_L->setText("-1"); },
         "The craft side widths must not be negative !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own document and dialog, so a layer made or a message shown by one
        // case cannot affect the next.
        PanelDocument doc;
        Builder b(doc);
        b.Fill(Example());
        ZrLayerref* copper = doc.OfType(LAYER_SIGNAL);
        ASSERT_NE(copper, nullptr);
        const std::size_t copperEntities = copper->GetAllEntity().size();
        const int layers = doc.LayerCount();
        // Runs after Fill, which would otherwise put the valid counts and rails back. Each case
        // therefore breaks one thing in a form that would build.
        c.change(b, doc);
        QSignalSpy size(b.dialog, &ZrAutoSet::UpdatePCBSize);
        UsageRecorder usage;
        const QStringList messages = b.Apply();
        // Exactly one message: the first failed check must end the build rather than let later
        // checks add boxes of their own.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        EXPECT_EQ(doc.LayerCount(), layers);
        EXPECT_EQ(doc.ByName("set"), nullptr);
        // This matters most for the case that names the copper layer as the target, where a build
        // that went ahead would change the copper's contents.
        EXPECT_EQ(copper->GetAllEntity().size(), copperEntities);
        EXPECT_EQ(size.count(), 0);
        EXPECT_TRUE(usage.ids.empty());
        // The counts the order takes are still one board.
        EXPECT_EQ(b.dialog->getSetCount(), 1);
    }
}

TEST(PanelBuilder, NeitherAnOutlineNorAProfileStopsTheBuild) {
    // The copper alone, without the board size analysis: no profile.
    PanelDocument doc({"panel.gtl"}, panel_fixture::PanelDir(), false);
    // Checks the precondition. With a profile in the document the build would have a source even
    // with "NULL" selected, and the message below would not come.
    ASSERT_TRUE(doc.step()->GetAllProfileGeoShape().empty());
    Builder b(doc);
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.ui()->comboBox->currentIndex(), 0);
    b.Fill(Example());
    const int layers = doc.LayerCount();
    EXPECT_EQ(b.Apply(), QStringList{"No Selected Layer, No Profile !"});
    EXPECT_EQ(doc.LayerCount(), layers);
}

TEST(PanelBuilder, ThePanelCannotBeBuiltFromItsOwnLayer) {
    PanelDocument doc;
    Builder b(doc);
    b.Fill(Example());
    ASSERT_TRUE(b.Apply().isEmpty());
    // Fills the form from the job again, now that the job holds the set layer, so that "set" can
    // be picked as the source. Source and target are then the same layer, and the build has to
    // refuse before it changes any entity in it.
    ASSERT_TRUE(b.dialog->initSetData());
    b.ui()->comboBox->setCurrentIndex(b.ui()->comboBox->findText("set"));
    ZrLayerref* set = doc.ByName("set");
    const std::size_t entities = set->GetAllEntity().size();
    const QStringList messages = b.Apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The set layer cannot be its own source"));
    EXPECT_EQ(set->GetAllEntity().size(), entities);
}

TEST(PanelBuilder, TheProfileStandsInForAMissingOutlineLayer) {
    PanelDocument doc;
    Builder b(doc);
    // Deselects the outline although the document has one, so the build has to fall back on the
    // profile.
    b.ui()->comboBox->setCurrentIndex(0);
    Form f;
    f.columns = "2";
    b.Fill(f);
    QSignalSpy size(b.dialog, &ZrAutoSet::UpdatePCBSize);
    ASSERT_TRUE(b.Apply().isEmpty());
    ASSERT_EQ(size.count(), 1);
    // The expected size comes from the document's own profile box rather than from 40 x 30. With
    // two columns, one row and no gaps or rails, it is twice the width and once the height.
    const BoundBox profile = doc.step()->GetProfBox();
    EXPECT_NEAR(size[0][0].toDouble(), 2 * profile.Width(), 1e-6);
    EXPECT_NEAR(size[0][1].toDouble(), profile.Height(), 1e-6);
}

TEST(PanelBuilder, RailWidthsShowTheMarkPointAndRailGapFields) {
    PanelDocument doc;
    Builder b(doc);
    Ui_ZrAutoSet* ui = b.ui();
    // Asks whether the widget would be visible if the dialog were shown, since this test does not
    // show it. It also reports a widget as hidden when a parent inside the dialog is hidden.
    auto hidden = [&](QWidget* w) { return !w->isVisibleTo(b.dialog); };
    EXPECT_TRUE(hidden(ui->widget_markpoint));
    EXPECT_TRUE(hidden(ui->lineEdit_gyb_gap_x));
    EXPECT_TRUE(hidden(ui->label_15_y_gyb_gap));

    ui->lineEdit_T->clear();
    // Typed as key events, so the line edit reports an edit by the user, which setText does not.
    // At 2.5 mm the rail gap fields appear but the mark point group stays hidden; at 3 mm, below,
    // both are there.
    QTest::keyClicks(ui->lineEdit_T, "2.5");
    EXPECT_TRUE(hidden(ui->widget_markpoint));
    EXPECT_FALSE(hidden(ui->lineEdit_gyb_gap_x));
    EXPECT_FALSE(hidden(ui->label_6_x_gyb_gap));

    ui->lineEdit_T->clear();
    QTest::keyClicks(ui->lineEdit_T, "3");
    EXPECT_FALSE(hidden(ui->widget_markpoint));
    EXPECT_FALSE(hidden(ui->widget_mark_point_param));
    // Unticking the mark point box hides its parameters; the group around them depends on the rail
    // width.
    ui->checkBox_markPoint->setChecked(false);
    EXPECT_TRUE(hidden(ui->widget_mark_point_param));

    // The old text is selected so that the typed 0 replaces it; otherwise the field would read
    // "30" and the rail would still be there.
    ui->lineEdit_T->selectAll();
    QTest::keyClicks(ui->lineEdit_T, "0");
    EXPECT_TRUE(hidden(ui->widget_markpoint));
    EXPECT_TRUE(hidden(ui->lineEdit_gyb_gap_y));

    ui->combobox_setmode->setCurrentIndex(2);
    EXPECT_FALSE(hidden(ui->frame_rot_mir));
    ui->combobox_setmode->setCurrentIndex(0);
    EXPECT_TRUE(hidden(ui->frame_rot_mir));
}

TEST(PanelBuilder, OneSetOfDirectionBoxesFeedsBothModes) {
    PanelDocument doc;
    Builder b(doc);
    b.Fill(Example());
    b.ui()->combobox_setmode->setCurrentIndex(2);
    // The form opens with x ticked and y not, so both are flipped here. Otherwise the checks could
    // pass on the default values.
    b.ui()->checkBox_xDir->setChecked(false);
    b.ui()->checkBox_yDir->setChecked(true);
    b.ui()->checkBox_fst->setChecked(true);
    ASSERT_TRUE(b.Apply().isEmpty());
    const AutoSet* s = b.dialog->Builder();
    // The builder's flags are read after Apply. The mode is 2, yet the rotate and the mirror flags
    // must both follow the boxes, so each box is checked against two flags.
    EXPECT_EQ(s->mode, 2);
    EXPECT_FALSE(s->rotateX);
    EXPECT_FALSE(s->mirrorX);
    EXPECT_TRUE(s->rotateY);
    EXPECT_TRUE(s->mirrorY);
    EXPECT_TRUE(s->rotateFirst);
    EXPECT_TRUE(s->mirrorFirst);
}

TEST(PanelBuilder, UtilizationOpensOnlyForThePanelLastBuilt) {
    PanelDocument doc;
    Builder b(doc);
    QSignalSpy open(b.dialog, &ZrAutoSet::OpenUtilization);
    // Nothing has been built yet, so the button must refuse and must not emit the signal; the
    // count of 1 further down relies on that.
    EXPECT_EQ(b.Click(b.ui()->btn_utilization), QStringList{"Please Calculate First !"});
    b.Fill(Example());
    ASSERT_TRUE(b.Apply().isEmpty());

    EXPECT_TRUE(b.Click(b.ui()->btn_utilization).isEmpty());
    ASSERT_EQ(open.count(), 1);
    EXPECT_NEAR(open[0][0].toDouble(), 124.0, 1e-5);
    EXPECT_NEAR(open[0][1].toDouble(), 72.0, 1e-5);

    // A rail gap is not part of the test; a board gap is.
    b.ui()->lineEdit_gyb_gap_x->setText("3");
    EXPECT_TRUE(b.Click(b.ui()->btn_utilization).isEmpty());
    EXPECT_EQ(open.count(), 2);
    b.ui()->lineEdit_xgap->setText("2.5");
    EXPECT_EQ(b.Click(b.ui()->btn_utilization), QStringList{"Please Calculate First !"});
    // The gap goes back to its built value, so that the changed row count alone is the reason for
    // the next refusal.
    b.ui()->lineEdit_xgap->setText("2");
    b.ui()->lineEdit_ycnt->setText("3");
    EXPECT_EQ(b.Click(b.ui()->btn_utilization), QStringList{"Please Calculate First !"});
    EXPECT_EQ(open.count(), 2);

    // Reset: nothing is built any more.
    b.ui()->lineEdit_ycnt->setText("2");
    b.dialog->resetAutoSet();
    EXPECT_EQ(b.dialog->getSetCount(), 1);
    EXPECT_EQ(b.Click(b.ui()->btn_utilization), QStringList{"Please Calculate First !"});
}

TEST(PanelBuilder, StampHoleGivesTheBoardPitchAndTheGapsAloneBeforeABuild) {
    PanelDocument doc;
    Builder b(doc);
    b.Fill(Example());
    // Makes the two gaps differ, 1.5 in x and 2 in y, so that swapped axes would show in the
    // signal.
    b.ui()->lineEdit_xgap->setText("1.5");
    QSignalSpy stamp(b.dialog, &ZrAutoSet::OpenStampHoleOperation);
    // Shown first so that the check after the click means something: opening the stamp hole
    // operation has to hide this dialog.
    b.dialog->show();
    QTest::mouseClick(b.ui()->pushButton_stampHole, Qt::LeftButton);
    ASSERT_EQ(stamp.count(), 1);
    EXPECT_EQ(stamp[0][0].toInt(), 1);
    EXPECT_NEAR(stamp[0][1].toDouble(), 1.5, 1e-9);
    EXPECT_EQ(stamp[0][2].toInt(), 1);
    EXPECT_NEAR(stamp[0][3].toDouble(), 2.0, 1e-9);
    EXPECT_FALSE(b.dialog->isVisible());

    b.ui()->lineEdit_xgap->setText("2");
    ASSERT_TRUE(b.Apply().isEmpty());
    QTest::mouseClick(b.ui()->pushButton_stampHole, Qt::LeftButton);
    ASSERT_EQ(stamp.count(), 2);
    // After a build the distances are pitches: 40 + 2 = 42 in x and 30 + 2 = 32 in y. Before it,
    // the same button gave the bare gaps.
    EXPECT_NEAR(stamp[1][1].toDouble(), 42.0, 1e-5);
    EXPECT_NEAR(stamp[1][3].toDouble(), 32.0, 1e-5);
    // The set layer must have become the work layer by the time the stamp hole operation is opened
    // on the built panel.
    EXPECT_EQ(doc.step()->GetWorkLayer(), doc.ByName("set"));
}

TEST(PanelBuilder, TheDialogAsAUserSeesIt) {
    PanelDocument doc;
    Builder b(doc);
    b.Fill(Example());
    b.ui()->lineEdit_T->clear();
    // Typed rather than set, as in the rail test, so that the fields that depend on a rail are
    // brought up as they would be for a user.
    QTest::keyClicks(b.ui()->lineEdit_T, "5");
    b.ui()->combobox_setmode->setCurrentIndex(1);
    b.dialog->show();
    // The widths checked below count once the window is on screen and its layout has run. The wait
    // is bounded, so a window that does not come up fails the test instead of hanging it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.dialog, eventwaits::kHangMs));
    panel_fixture::SaveShot(b.dialog, "panel_builder");
    for (QPushButton* button : {b.ui()->btn_apply, b.ui()->pushButton_stampHole, b.ui()->btn_utilization})
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
}

// The box of the outline file's strokes: every coordinate (inch, 2.4,
// modal) widened by the radius of the aperture that draws it.
BoundBox StrokeBox(const QString& path) {
    // Reads the file on its own, without the program's importer, so that the expected size is
    // independent of the code under test. A file that cannot be opened gives the box as
    // constructed, which the caller checks with IsValid.
    QFile file(path);
    BoundBox box;
    if (!file.open(QIODevice::ReadOnly)) return box;
    QMap<int, double> radii;
    double radius = 0.0, x = 0.0, y = 0.0;
    // Matches circular apertures only. The number is a diameter in inches, so half of it times
    // 25.4 is the radius in millimetres: 0.01 becomes 0.127.
    const QRegularExpression aperture(QStringLiteral("^%ADD(\\d+)C,([0-9.]+)\\*%"));
    const QRegularExpression select(QStringLiteral("^D(\\d+)\\*$"));
    // X and Y are both optional. D01 draws and D02 moves, and the end points of both are counted.
    const QRegularExpression coord(QStringLiteral("^(?:X(-?\\d+))?(?:Y(-?\\d+))?D0[12]\\*"));
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw.trimmed());
        QRegularExpressionMatch m = aperture.match(line);
        if (m.hasMatch()) radii[m.captured(1).toInt()] = m.captured(2).toDouble() * 25.4 / 2;
        m = select.match(line);
        // An aperture number without a definition gives radius 0.
        if (m.hasMatch()) radius = radii.value(m.captured(1).toInt());
        m = coord.match(line);
        if (!m.hasMatch()) continue;
        // Four decimals of an inch: X10000 is 1 inch, or 25.4 mm. When an axis is left out of the
        // line, its last value stays in force, which is why x and y live outside the loop.
        if (m.capturedLength(1)) x = m.captured(1).toDouble() / 1e4 * 25.4;
        if (m.capturedLength(2)) y = m.captured(2).toDouble() / 1e4 * 25.4;
        box.Combine(BoundBox(x - radius, x + radius, y - radius, y + radius));
    }
    return box;
}

TEST(PanelBuilder, ARealOutlineGivesTwiceItsBoxPlusGapAndRails) {
    const std::filesystem::path folder = std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    // The test is skipped, not failed, where the sample data is not installed.
    if (!std::filesystem::exists(folder / "board_outline.GKO")) GTEST_SKIP() << "no test data at " << folder;
    const QString dir = QString::fromStdString(folder.string());
    const BoundBox strokes = StrokeBox(dir + "/board_outline.GKO");
    ASSERT_TRUE(strokes.IsValid());

    PanelDocument doc({"board_outline.GKO"}, dir);
    Builder b(doc);
    ASSERT_TRUE(b.ok);
    ZrLayerref* outline = doc.step()->GetAllLayerref().front();
    // The source is chosen by its layer pointer instead of relying on what the form preselects for
    // this file.
    b.ui()->comboBox->setCurrentIndex(b.ui()->comboBox->findData(QVariant::fromValue(outline->GetLayer())));
    Form f;
    f.columns = f.rows = "2";
    // Gaps and rails differ between the axes, so a mix-up would show: the width gains 2 + 5 + 5 =
    // 12 mm and the height 3 + 7 + 7 = 17 mm.
    f.gapX = "2";
    f.gapY = "3";
    f.left = f.right = "5";
    f.top = f.bottom = "7";
    b.Fill(f);
    QSignalSpy size(b.dialog, &ZrAutoSet::UpdatePCBSize);
    ASSERT_TRUE(b.Apply().isEmpty());
    ASSERT_EQ(size.count(), 1);
    // The outline draws with a zero-size aperture, so its stroke box is the
    // board box.
    EXPECT_NEAR(size[0][0].toDouble(), 2 * strokes.Width() + 2 + 5 + 5, 1e-6);
    EXPECT_NEAR(size[0][1].toDouble(), 2 * strokes.Height() + 3 + 7 + 7, 1e-6);
    EXPECT_EQ(b.dialog->getSetCount(), 4);
}

}  // namespace
