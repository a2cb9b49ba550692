// The layer editor on a loaded board of five layers: live edits of the
// current layer, the drill span fields, the order applied on OK only, the
// Delete key with its confirmation, and the rows' painted colours.
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "deskshell/boardview/ZrLayerSort.h"
#include "deskshell/boardview/ZrLayerSortItem.h"
#include "deskshell/boardview/tests/layer_fixture.h"
#include "deskshell/testsupport/HangDeadline.h"

using namespace layerfix;

namespace {

// The editor of the rig's document, rows made.
ZrLayerSort* Editor(LayerRig& rig) {
    auto* d = editfix::Attached<ZrLayerSort>(rig);
    // A function that returns a value cannot use ASSERT, so a failed row build is only recorded
    // here and the calling test runs on with the editor it gets.
    EXPECT_TRUE(d->InitLayerList());
    return d;
}

// Compares layer pointers, not names, so the answer holds after a rename, a move or a deletion. It
// is -1 when no row shows the layer.
int RowOf(ZrLayerSort* d, const ZrLayer* layer) {
    for (int i = 0; i < d->listWidget->count(); ++i)
        if (d->Row(i)->GetLayer() == layer) return i;
    return -1;
}

// Selects through a press on the row's label, so the editor's own mouse handling runs. A failed
// ASSERT leaves only this helper; the calling test goes on.
void Select(ZrLayerSort* d, const ZrLayer* layer) {
    const int i = RowOf(d, layer);
    ASSERT_GE(i, 0);
    QTest::mousePress(d->Row(i)->label, Qt::LeftButton);
    ASSERT_EQ(d->CurrentLayer(), layer);
}

// The key goes to the editor itself, whichever field has the focus. Where a confirmation is
// expected, a BoxButton must already be alive to answer it.
void PressDelete(ZrLayerSort* d) { QTest::keyClick(d, Qt::Key_Delete); }

}  // namespace

TEST(LayerSort, RowsFollowTheJobAndTheFirstLayerIsCurrent) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    // A copy of the job's list, because the loop near the end deletes layers from the job while it
    // walks these pointers.
    const std::vector<ZrLayer*> layers = rig.ws()->GetCurJob()->GetLayers();
    // Fatal, since the loop below reads rows 0 to 4 by index.
    ASSERT_EQ(d->listWidget->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d->Row(i)->GetLayer(), layers[i]);
        EXPECT_EQ(d->Row(i)->label->text(), QString::fromWCharArray(layers[i]->GetName()));
        EXPECT_EQ(d->Row(i)->IsSelected(), i == 0);
    }
    EXPECT_EQ(d->CurrentLayer(), layers[0]);
    EXPECT_EQ(d->CurrentRow(), d->Row(0));
    EXPECT_EQ(d->lineEdit_layername->text(), QString::fromWCharArray(layers[0]->GetName()));
    EXPECT_TRUE(d->lineEdit_layerorigname->isReadOnly());
    EXPECT_EQ(d->comboBox_type->count(), 10);
    EXPECT_EQ(d->comboBox_attribute->count(), 2);
    // Rebuilding keeps one row per layer.
    EXPECT_TRUE(d->InitLayerList());
    EXPECT_EQ(d->listWidget->count(), 5);
    // A job without layers gives no rows.
    for (ZrLayer* l : layers) rig.ws()->GetCurJob()->DeleteLayer(l);
    // For an empty job the call returns false and also drops the current layer, which would
    // otherwise still name a layer the job no longer has.
    EXPECT_FALSE(d->InitLayerList());
    EXPECT_EQ(d->listWidget->count(), 0);
    EXPECT_EQ(d->CurrentLayer(), nullptr);
}

TEST(LayerSort, EditsChangeTheCurrentLayerAtOnce) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    ZrLayer* silk = rig.Layer("top.gto")->GetLayer();
    Select(d, silk);
    QSignalSpy panel(rig.bridge(), &ZrWinMsg::UpdateLP);

    // The type decides the attribute; the attribute combo is left alone.
    const struct {
        int index;
        LayerAttr attr;
    } types[] = {{8, LAYER_ATTR_MISC}, {7, LAYER_ATTR_BOARD}, {9, LAYER_ATTR_MISC}, {0, LAYER_ATTR_BOARD}};
    // The expected attributes alternate MISC, BOARD, MISC, BOARD, so each step must flip the value
    // and an attribute left over from the step before would fail.
    for (const auto& t : types) {
        d->comboBox_type->setCurrentIndex(t.index);
        // The combo index is stored as the layer type unchanged, so the order of the entries has
        // to match the type values: moving an entry would give layers another type.
        EXPECT_EQ(silk->GetLayerType(), t.index) << d->comboBox_type->itemText(t.index).toStdString();
        EXPECT_EQ(silk->GetLayerAttr(), t.attr) << t.index;
    }
    EXPECT_EQ(d->comboBox_type->itemText(8), "other");
    EXPECT_EQ(d->comboBox_type->itemText(7), "drill_Mark");
    // The last table entry left the attribute at BOARD, so MISC can only come from this combo.
    d->comboBox_attribute->setCurrentIndex(1);
    EXPECT_EQ(silk->GetLayerAttr(), LAYER_ATTR_MISC);
    d->comboBox_polarity->setCurrentIndex(1);
    EXPECT_TRUE(silk->IsNegtive());
    d->comboBox_polarity->setCurrentIndex(0);
    EXPECT_FALSE(silk->IsNegtive());
    // One panel update per edit: four types, one attribute and two polarity changes make 7.
    EXPECT_EQ(panel.count(), 7);

    // Typed keys are added to the text already in the field, so the old name has to go first.
    d->lineEdit_layername->clear();
    QTest::keyClicks(d->lineEdit_layername, "silk");
    EXPECT_STREQ(silk->GetName(), L"silk");
    EXPECT_EQ(d->CurrentRow()->label->text(), "silk");
    // The field of the original name follows GetOldName, not the name just typed.
    EXPECT_EQ(d->lineEdit_layerorigname->text(), QString::fromWCharArray(silk->GetOldName()));

    // Showing another layer sets the combos without editing either layer.
    ZrLayer* top = rig.Layer("top.gtl")->GetLayer();
    // Type and signal count are taken before the selection. Filling the combos changes their index
    // just as a user would, and a change passed on to a layer would show up in either value.
    const LayerType topType = top->GetLayerType();
    const int before = panel.count();
    Select(d, top);
    EXPECT_EQ(d->comboBox_type->currentIndex(), topType);
    EXPECT_EQ(top->GetLayerType(), topType);
    // Index 0, the last entry of the table, left this layer a signal layer. The type loaded for
    // the other layer must not be written to it.
    EXPECT_EQ(silk->GetLayerType(), LAYER_SIGNAL);
    EXPECT_EQ(panel.count(), before);
}

TEST(LayerSort, TheSpanFieldsShowOnlyForADrillLayerAndTakeWholeNumbers) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    // isVisible is true only when the parents are shown too, so without this the checks on the
    // span fields would fail for a drill layer as well.
    d->show();
    ZrLayer* drill = rig.Layer("d.drl")->GetLayer();
    ASSERT_EQ(drill->GetLayerType(), LAYER_DRILL);
    // Set before the selection, because the fields are filled from the layer when it becomes
    // current.
    drill->SetStartPos(1);
    drill->SetEndPos(2);
    Select(d, drill);
    EXPECT_TRUE(d->lineEdit_s->isVisible());
    EXPECT_TRUE(d->lineEdit_e->isVisible());
    EXPECT_EQ(d->label->text(), "HoleStack");
    EXPECT_EQ(d->label_2->text(), "-");
    EXPECT_EQ(d->lineEdit_s->text(), "1");
    EXPECT_EQ(d->lineEdit_e->text(), "2");

    d->lineEdit_s->clear();
    QTest::keyClicks(d->lineEdit_s, "12");
    EXPECT_EQ(drill->GetStartPos(), 12);
    // The validator refuses each letter, so both the text and the stored start stay at 12.
    QTest::keyClicks(d->lineEdit_s, "ab");
    EXPECT_EQ(d->lineEdit_s->text(), "12");
    EXPECT_EQ(drill->GetStartPos(), 12);
    // validate takes its text and cursor position by non-const reference, so both have to be
    // variables.
    QString letters = QStringLiteral("x1");
    int at = 0;
    // Invalid, not Intermediate: a line edit lets intermediate text be typed and only blocks
    // invalid text.
    EXPECT_EQ(d->lineEdit_e->validator()->validate(letters, at), QValidator::Invalid);
    d->lineEdit_e->clear();
    QTest::keyClicks(d->lineEdit_e, "4");
    EXPECT_EQ(drill->GetEndPos(), 4);

    Select(d, rig.Layer("top.gtl")->GetLayer());
    EXPECT_FALSE(d->lineEdit_s->isVisible());
    EXPECT_FALSE(d->lineEdit_e->isVisible());
    EXPECT_EQ(d->label->text(), "");
    EXPECT_EQ(d->label_2->text(), "");
    EXPECT_EQ(d->lineEdit_s->text(), "");
    EXPECT_EQ(d->lineEdit_e->text(), "");
    // The fields were emptied when the copper layer was selected; that must not be written back to
    // the drill layer, whose start is still 12.
    EXPECT_EQ(drill->GetStartPos(), 12);
}

TEST(LayerSort, ANewOrderReachesTheJobOnOkOnly) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Close");
        LayerRig rig;
        ZrLayerSort* d = Editor(rig);
        d->show();
        const std::vector<ZrLayer*> before = rig.ws()->GetCurJob()->GetLayers();
        // What a drag of the third row to the top does to the list.
        ASSERT_TRUE(d->listWidget->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        // Row 2 went to the top and rows 0 and 1 moved down by one, while the job keeps its old
        // order until OK.
        ASSERT_EQ(d->Row(0)->GetLayer(), before[2]);
        EXPECT_EQ(rig.ws()->GetCurJob()->GetLayers(), before);
        QSignalSpy layers(rig.bridge(), &ZrWinMsg::UpdateLayer);
        QTest::mouseClick(ok ? d->btn_ok : d->btn_close, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        // On OK the order 0, 1, 2, 3, 4 becomes 2, 0, 1, 3, 4, announced by one UpdateLayer. Close
        // leaves the job as it was and announces nothing.
        const std::vector<ZrLayer*> expected =
            ok ? std::vector<ZrLayer*>{before[2], before[0], before[1], before[3], before[4]} : before;
        EXPECT_EQ(rig.ws()->GetCurJob()->GetLayers(), expected);
        EXPECT_EQ(layers.count(), ok ? 1 : 0);
    }
}

TEST(LayerSort, DeleteAsksAndSelectsTheRowThatTakesThePlaceOrNone) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    d->show();
    ZrJob* job = rig.ws()->GetCurJob();
    // Cancel keeps the layer.
    {
        // Lives only in this block, so that its Cancel is gone before the OK answerer below is set
        // up.
        BoxButton cancel(QMessageBox::Cancel);
        PressDelete(d);
        EXPECT_EQ(cancel.texts, QStringList{"Will delete the layer !"});
    }
    EXPECT_EQ(job->GetLayers().size(), 5u);

    BoxButton ok(QMessageBox::Ok);
    // The last of five: the new last row becomes current.
    std::vector<ZrLayer*> layers = job->GetLayers();
    Select(d, layers[4]);
    // Counted after the selection, so that a redraw caused by selecting is not taken for one of
    // the deletion.
    const std::size_t redraws = rig.Redraws();
    PressDelete(d);
    ASSERT_EQ(job->GetLayers(), std::vector<ZrLayer*>(layers.begin(), layers.begin() + 4));
    ASSERT_EQ(d->listWidget->count(), 4);
    EXPECT_EQ(d->CurrentLayer(), layers[3]);
    EXPECT_EQ(d->CurrentRow(), d->Row(3));
    EXPECT_TRUE(d->Row(3)->IsSelected());
    EXPECT_EQ(rig.Redraws(), redraws + 1);
    // A middle row: the row after it moves up and becomes current.
    Select(d, layers[1]);
    PressDelete(d);
    // Rows 0, 1, 2, 3 lose row 1, so layers[2] now stands in row 1 and is the current one.
    EXPECT_EQ(d->CurrentLayer(), layers[2]);
    EXPECT_EQ(d->CurrentRow(), d->Row(1));
    while (d->listWidget->count() > 0) PressDelete(d);
    EXPECT_TRUE(job->GetLayers().empty());
    EXPECT_EQ(d->CurrentLayer(), nullptr);
    EXPECT_EQ(d->CurrentRow(), nullptr);
    // Without a current layer Delete asks nothing and edits change nothing.
    const int asked = ok.answered();
    PressDelete(d);
    d->comboBox_type->setCurrentIndex(3);
    EXPECT_EQ(ok.answered(), asked);
    // Five boxes in all: one for the last row, one for the middle row and three while the
    // remaining three rows were emptied. The key press without a current layer added none.
    EXPECT_EQ(ok.texts.size(), 5);
}

TEST(LayerSort, TheWindowsHearOfADeletionWhileTheLayerIsStillThere) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    ZrJob* job = rig.ws()->GetCurJob();
    ZrLayerref* top = rig.Layer("top.gtl");
    ZrLayer* layer = top->GetLayer();
    Select(d, layer);
    // What an audit window holding results on the layer's features would
    // look at when told.
    std::vector<bool> stillThere;
    std::vector<std::size_t> features;
    QObject::connect(rig.bridge(), &ZrWinMsg::UpdateLayer, d, [&] {
        // Reads the job afresh at each notice and only compares the pointer, which is never
        // followed once the layer has gone.
        const std::vector<ZrLayer*> now = job->GetLayers();
        const bool there = std::find(now.begin(), now.end(), layer) != now.end();
        stillThere.push_back(there);
        // The features are read only while the job still lists the layer, because the layer's
        // reference in the step goes with it.
        if (there) features.push_back(top->GetAllEntity().size());
    });
    BoxButton ok(QMessageBox::Ok);
    PressDelete(d);
    // First while the layer and its features are there, then once it is gone.
    EXPECT_EQ(stillThere, (std::vector<bool>{true, false}));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_GT(features[0], 0u);
    const std::vector<ZrLayerref*> refs = rig.doc.step()->GetAllLayerref();
    EXPECT_EQ(refs.size(), 4u);
    // The step must lose its reference along with the job's layer; again only pointers are
    // compared.
    EXPECT_EQ(std::find(refs.begin(), refs.end(), top), refs.end());
    for (int i = 0; i < d->listWidget->count(); ++i) EXPECT_NE(d->Row(i)->GetLayer(), layer);
}

TEST(LayerSort, RowsArePaintedInTheTypeColourDarkerForANegativeSignalLayerAndWhenHovered) {
    LayerRig rig;
    ZrLayerSort* d = Editor(rig);
    ZrLayer* top = rig.Layer("top.gtl")->GetLayer();
    // Type and polarity are set by hand, so the expected colour does not depend on what the loader
    // made of the file.
    top->SetLayerType(LAYER_SIGNAL);
    top->SetNegtive(true);
    ZrLayer* drill = rig.Layer("d.drl")->GetLayer();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d, eventwaits::kHangMs));
    ZrLayerSortItem* row = d->Row(RowOf(d, top));
    ZrLayerSortItem* other = d->Row(RowOf(d, drill));
    // Reads the centre pixel of the label as it paints itself; grab renders the widget directly,
    // so other windows on the screen do not matter.
    auto colour = [](ZrLayerSortItem* r) {
        return r->label->grab().toImage().pixelColor(r->label->width() / 2, r->label->height() / 2);
    };
    EXPECT_RGB(colour(row), 204, 160, 63);
    EXPECT_RGB(colour(other), 155, 180, 190);
    QSignalSpy all(row, &ZrLayerSortItem::UpdateAll);
    // Hovering is simulated with sent events, so the real mouse pointer plays no part.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row->label, &enter);
    // Hovering takes off about a fifth: 204, 160 and 63 times 0.8 give 163, 128 and 50 without the
    // fractions.
    EXPECT_RGB(colour(row), 163, 128, 50);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row->label, &leave);
    EXPECT_RGB(colour(row), 204, 160, 63);
    // One signal for entering and one for leaving.
    EXPECT_EQ(all.count(), 2);
    // The selected row carries its mark at the right end.
    Select(d, drill);
    const QImage marked = other->label->grab().toImage();
    // The sample point scales with the row: a label 30 high gives k = 9, so the pixel lies 22 from
    // the right edge and at y = 13, where the mark must be white.
    const int k = static_cast<int>(0.333 * other->label->height());
    EXPECT_RGB(marked.pixelColor(other->label->width() - 5 - 2 * k + 1, other->label->height() - 2 * k + 1), 255,
               255, 255);
    // Lets pending layout work finish before the widths are compared; a label narrower than its
    // minimum hint would cut off its text.
    QCoreApplication::processEvents();
    for (QLabel* l : {d->label, d->label_2, d->label_type})
        EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
    EXPECT_TRUE(d->grab().save(PictureDir(PELLORA_PICTURE_DIR) + "/layer-editor.png"));
}
