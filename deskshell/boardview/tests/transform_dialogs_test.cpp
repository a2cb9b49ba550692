// The selection transform frame and the mirror, rotate and move dialogs on
// boards loaded in the document window: base points, typed points, the walk
// over work and affect layers, undo and redo, and the layer's export.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "auditcore/workspace/ZrOperation.h"
#include "boardkit/camio/ExportRs274x.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrMoveDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/tests/edit_dialog_fixture.h"

using namespace editfix;

namespace {

// Work layer: a region over (2,3)-(12,8) with a pad at (4,5); affect
// layer: a pad at (6,4); a third layer that is neither: a pad at (4,5).
struct MirrorBoard : EditRig {
    // Roles are given in the body because the layers exist only after the base class has loaded
    // the files. The affect pad lies inside the region, so the joint box of both layers is still
    // (2,3)-(12,8), with its centre at (7, 5.5).
    MirrorBoard()
        : EditRig({{"w.gtl", Gerber(Region(2, 3, 12, 8) + Flash(4, 5))},
                   {"a.gbl", Gerber(Flash(6, 4))},
                   {"n.gto", Gerber(Flash(4, 5))}}) {
        Roles(work(), {affected()});
    }
    ZrLayerref* work() const { return Layer("w.gtl"); }
    ZrLayerref* affected() const { return Layer("a.gbl"); }
    ZrLayerref* other() const { return Layer("n.gto"); }
};

// Work layer: a region over (0,0)-(10,5) with a pad at (1,1) inside it;
// affect layer: a pad at (20,20).
struct RotateBoard : EditRig {
    // The affect pad lies far outside the region on purpose: a rotation base point taken from the
    // work layer's box differs clearly from one that takes in both layers.
    RotateBoard()
        : EditRig({{"r.gtl", Gerber(Region(0, 0, 10, 5) + Flash(1, 1))}, {"b.gbl", Gerber(Flash(20, 20))}}) {
        Roles(work(), {affected()});
    }
    ZrLayerref* work() const { return Layer("r.gtl"); }
    ZrLayerref* affected() const { return Layer("b.gbl"); }
};

// Returns the layer's exported text, so two states of a layer can be compared as strings. Each
// call uses the same format settings, so a difference in the text comes from the layer and not
// from the writer's set-up. The file at the path is written anew each time.
std::string ExportText(ZrLayerref* layer, const QString& path) {
    ExportRs274x writer;
    ExportFormat format;
    format.unit = 1;
    format.integerDigits = 4;
    const std::string file = path.toStdString();
    writer.SetParam(layer, format, file.c_str());
    // EXPECT is used because the ASSERT macros work only in functions that return void. A failed
    // export is reported here and the function still goes on to read the file.
    EXPECT_TRUE(writer.ExportFile().ok());
    // Binary mode keeps line endings as written, so the comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SelTransformFrame, ReadsTypedPointsInTheDocumentUnit) {
    using F = ZrSelTransformFrame;
    // Results are in millimetres: "10,20" typed in inches gives 10 x 25.4 = 254 and 20 x 25.4 =
    // 508. Exactly two parts are required, and a part that is no number reads as 0. That is why
    // "abc,-1.5" gives (0, -1.5) and "1 2,3" gives (0, 3): the part "1 2" is not a number.
    const struct {
        const char* text;
        F::PointForm form;
        ZRUnitType unit;
        bool read;
        // Not compared in rows where the read is refused.
        double x, y;
    } cases[] = {
        {"10,20", F::kCommaForm, ZR_UNIT_INCH, true, 254, 508},
        {"10,20", F::kCommaForm, ZR_UNIT_MM, true, 10, 20},
        {"10;20", F::kCommaForm, ZR_UNIT_MM, false, 0, 0},
        {"", F::kCommaForm, ZR_UNIT_MM, false, 0, 0},
        {"", F::kCommaOrBlankForm, ZR_UNIT_MM, false, 0, 0},
        {"5 5", F::kCommaForm, ZR_UNIT_MM, false, 0, 0},
        {"5 5", F::kCommaOrBlankForm, ZR_UNIT_MM, true, 5, 5},
        {"5,5", F::kCommaOrBlankForm, ZR_UNIT_MM, true, 5, 5},
        {"5", F::kCommaOrBlankForm, ZR_UNIT_MM, false, 0, 0},
        {"1,2,3", F::kCommaOrBlankForm, ZR_UNIT_MM, false, 0, 0},
        {"abc,-1.5", F::kCommaForm, ZR_UNIT_MM, true, 0, -1.5},
        // The comma split wins whenever it gives two parts.
        {"1 2,3", F::kCommaOrBlankForm, ZR_UNIT_MM, true, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The start value differs from every expected point, so a read that reports success
        // without writing the point is caught.
        AcGePoint2d p(-7, -7);
        EXPECT_EQ(F::ReadPoint(QString::fromLatin1(c.text), c.form, c.unit, p), c.read);
        if (c.read) EXPECT_AT(p, c.x, c.y);
    }
}

TEST(SelTransformFrame, BasePointsOfTheBox) {
    // The arguments run minx, maxx, miny, maxy, not corner by corner: this box is 10 wide and 5
    // high.
    const BoundBox box(0, 10, 0, 5);
    // Indexed by the choice: centre, left bottom, right bottom, right top, left top. The dialogs
    // hand over their combo box index as this number, so the entries of the combo boxes must keep
    // the same order.
    const double expected[][2] = {{5, 2.5}, {0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (int choice = 0; choice < 5; ++choice) {
        SCOPED_TRACE(choice);
        EXPECT_AT(ZrSelTransformFrame::BoxPoint(box, choice), expected[choice][0], expected[choice][1]);
    }
}

TEST(MirrorDialog, MirrorsWorkAndAffectLayersAboutTheChosenPointAndUndoesThemTogether) {
    MirrorBoard b;
    b.doc.ShowWindow();
    ZrMirrorDialog* d = Attached<ZrMirrorDialog>(b);
    EXPECT_EQ(d->windowTitle(), "Mirror");
    EXPECT_TRUE(d->mirror_x->isChecked());
    EXPECT_FALSE(d->mirror_y->isChecked());
    // A selected pad on a layer that is neither work nor affect stays.
    FirstFlash(b.other())->SetSelected(true);
    // The left bottom of the box is (2, 3), and mirroring in x maps x to 2 x 2 - x. The work pad
    // goes from 4 to 0, the affect pad from 6 to -2, and y stays.
    d->base_combox->setCurrentIndex(ZrSelTransformFrame::kLeftBottom);
    QTest::mouseClick(d->ok_btn, Qt::LeftButton);
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 0, 5);
    EXPECT_AT(FirstFlash(b.affected())->GetPosition(), -2, 4);
    EXPECT_AT(FirstFlash(b.other())->GetPosition(), 4, 5);
    // Nothing was selected: every feature of both layers is, now.
    EXPECT_EQ(SelectedCount(b.work()), 2u);
    EXPECT_EQ(SelectedCount(b.affected()), 1u);
    // The region's right edge at 12 lands on 4 - 12 = -8 and becomes the new left edge, which
    // shows that the box is brought up to date after the edit.
    EXPECT_NEAR(b.work()->GetBoundBox().minx, -8, 1e-9);
    // Both layers share one undo entry, so a single undo below must bring back both.
    ASSERT_EQ(b.undo()->count(), 1);

    b.undo()->undo();
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 4, 5);
    EXPECT_AT(FirstFlash(b.affected())->GetPosition(), 6, 4);
    EXPECT_NEAR(b.work()->GetBoundBox().minx, 2, 1e-9);
    b.undo()->redo();
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 0, 5);
    EXPECT_AT(FirstFlash(b.affected())->GetPosition(), -2, 4);
}

TEST(MirrorDialog, BothAxesAboutTheCentreAndTheTypedPoint) {
    MirrorBoard b;
    ZrMirrorDialog* d = Attached<ZrMirrorDialog>(b);
    // The x box is checked from the start, so this gives both axes, code 2. With y alone the code
    // is 1.
    d->mirror_y->setChecked(true);
    EXPECT_EQ(d->AxisCode(), 2);
    d->on_ok_btn_clicked();
    // About the box centre (7, 5.5).
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 10, 6);
    EXPECT_AT(FirstFlash(b.affected())->GetPosition(), 8, 7);

    d->base_combox->setCurrentIndex(ZrSelTransformFrame::kTypedPoint);
    // The dialog is never shown in this test, so isVisible would be false in any case; isHidden
    // tells whether the field itself was hidden.
    EXPECT_FALSE(d->custom_widget->isHidden());
    d->mirror_x->setChecked(false);
    EXPECT_EQ(d->AxisCode(), 1);
    // This dialog accepts the comma form only. A blank between the numbers is refused, and the
    // undo count stays at 1.
    d->lineEdit_custom_pos->setText("5 5");
    d->on_ok_btn_clicked();
    EXPECT_EQ(b.undo()->count(), 1);
    d->lineEdit_custom_pos->setText("5,5");
    d->on_ok_btn_clicked();
    // Mirrored in y about 5, the pad goes from (10, 6) to 2 x 5 - 6 = 4, while x keeps its 10.
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 10, 4);
    EXPECT_EQ(b.undo()->count(), 2);

    // Both boxes cleared: Apply does nothing at all.
    d->mirror_y->setChecked(false);
    d->on_ok_btn_clicked();
    EXPECT_EQ(b.undo()->count(), 2);
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 10, 4);
    d->base_combox->setCurrentIndex(ZrSelTransformFrame::kRightTop);
    EXPECT_TRUE(d->custom_widget->isHidden());
}

TEST(MirrorDialog, OkAndCancelHideTheDialog) {
    MirrorBoard b;
    ZrMirrorDialog* d = Attached<ZrMirrorDialog>(b);
    d->show();
    // This button applies the mirror and then hides the dialog, which accounts for the one undo
    // entry. Cancel hides without adding another.
    QTest::mouseClick(d->confirm_btn, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(b.undo()->count(), 1);
    d->show();
    QTest::mouseClick(d->cancel_btn, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(b.undo()->count(), 1);
}

TEST(RotateDialog, TheBoxLeavesTheStrokeWidthOut) {
    // A 2 mm wide stroke from (0, 0) to (10, 0); with four decimals, X100000 is 10. Counting the
    // stroke width would stretch the box by 1 on each side, to -1 and 11 in x.
    EditRig b({{"l.gtl", std::string("%FSLAX34Y34*%\n%MOMM*%\n%ADD12C,2.0000*%\nD12*\nX0Y0D02*\nX100000Y0D01*\nM02*\n")}});
    const BoundBox box = ZrRotateDialog::SelectionBox(b.Layer("l.gtl"));
    EXPECT_NEAR(box.minx, 0, 1e-9);
    EXPECT_NEAR(box.maxx, 10, 1e-9);
    EXPECT_NEAR(box.miny, 0, 1e-9);
    EXPECT_NEAR(box.maxy, 0, 1e-9);
}

TEST(RotateDialog, TurnsAboutTheChosenPoint) {
    // A half turn maps a point to twice the base minus the point. About the right top (10, 5), (1,
    // 1) goes to (19, 9) and (20, 20) to (0, -10), so the base comes from the work layer's box
    // alone; the affect pad does not widen it. The typed rows with "5 5" and "5,5" show that this
    // dialog takes both separators.
    const struct {
        int choice;
        const char* point;
        const char* angle;
        bool anticlockwise;
        double x, y;      // the work layer's pad, first at (1, 1)
        double ax, ay;    // the affect layer's pad, first at (20, 20)
    } cases[] = {
        {ZrSelTransformFrame::kLeftBottom, "", "180", false, -1, -1, -20, -20},
        {ZrSelTransformFrame::kRightTop, "", "180", false, 19, 9, 0, -10},
        // Clockwise by default: (x, y) goes to (y, -x) about the origin.
        {ZrSelTransformFrame::kTypedPoint, "0,0", "90", false, 1, -1, 20, -20},
        {ZrSelTransformFrame::kTypedPoint, "0 0", "90", true, -1, 1, -20, 20},
        {ZrSelTransformFrame::kTypedPoint, "5 5", "180", false, 9, 9, -10, -10},
        {ZrSelTransformFrame::kTypedPoint, "5,5", "180", false, 9, 9, -10, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << " " << c.point << " " << c.angle);
        RotateBoard b;
        ZrRotateDialog* d = Attached<ZrRotateDialog>(b);
        d->center_combox->setCurrentIndex(c.choice);
        EXPECT_EQ(d->lineEdit_rotate_pos->isHidden(), c.choice != ZrSelTransformFrame::kTypedPoint);
        // The text is set in each case, but it counts only when the typed point is chosen; the
        // other rows leave it empty.
        d->lineEdit_rotate_pos->setText(c.point);
        d->rotate_combox->setCurrentText(c.angle);
        d->anti_clockwise_combox->setChecked(c.anticlockwise);
        QTest::mouseClick(d->ok_btn, Qt::LeftButton);
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), c.x, c.y);
        EXPECT_AT(FirstFlash(b.affected())->GetPosition(), c.ax, c.ay);
        // One entry covers both layers. The check is an ASSERT because the undo and redo below
        // make sense only if that entry exists.
        ASSERT_EQ(b.undo()->count(), 1);
        b.undo()->undo();
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), 1, 1);
        EXPECT_AT(FirstFlash(b.affected())->GetPosition(), 20, 20);
        b.undo()->redo();
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), c.x, c.y);
    }
}

TEST(RotateDialog, AnglesThatAreNoWholeNumberTurnByNothingButAreRecorded) {
    for (const char* angle : {"45.5", "abc"}) {
        SCOPED_TRACE(angle);
        RotateBoard b;
        ZrRotateDialog* d = Attached<ZrRotateDialog>(b);
        // The text is not rounded or cut: "45.5" does not become 45. The rotation runs with angle
        // 0 and still adds its undo entry.
        d->rotate_combox->setCurrentText(angle);
        d->onOkBtnClicked();
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), 1, 1);
        EXPECT_EQ(b.undo()->count(), 1);
    }
}

TEST(RotateDialog, AnUnreadablePointChangesNothingNotEvenTheSelection) {
    RotateBoard b;
    ZrRotateDialog* d = Attached<ZrRotateDialog>(b);
    d->center_combox->setCurrentIndex(ZrSelTransformFrame::kTypedPoint);
    // A single number is not a point. The dialog must stop before it selects anything, since an
    // accepted edit with nothing selected selects the features it works on.
    d->lineEdit_rotate_pos->setText("5");
    d->rotate_combox->setCurrentText("90");
    d->onOkBtnClicked();
    EXPECT_EQ(b.undo()->count(), 0);
    EXPECT_EQ(SelectedCount(b.work()), 0u);
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 1, 1);
    // OK turns and hides.
    d->show();
    // The typed point choice and the 90 degrees are still set from above, so (1, 1) turns
    // clockwise about the origin to (1, -1).
    d->lineEdit_rotate_pos->setText("0,0");
    QTest::mouseClick(d->ok_btn_2, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_AT(FirstFlash(b.work())->GetPosition(), 1, -1);
}

TEST(MoveDialog, MovesByOrToTheTypedPairInTheDocumentUnit) {
    // Relative adds the pair: (4 + 3, 5 + 4) = (7, 9). Absolute moves by target minus corner, (3 -
    // 2, 4 - 3) = (1, 1), giving (5, 6). One inch adds 25.4 to 4, and the empty second part of
    // "3," counts as 0.
    const struct {
        bool relative;
        ZRUnitType unit;
        const char* text;
        double x, y;  // the work layer's pad, first at (4, 5)
    } cases[] = {
        {true, ZR_UNIT_MM, "3,4", 7, 9},
        // The joint box's left-bottom corner (2, 3) goes to (3, 4).
        {false, ZR_UNIT_MM, "3,4", 5, 6},
        {true, ZR_UNIT_INCH, "1,0", 29.4, 5},
        {true, ZR_UNIT_MM, "3,", 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.relative ? " relative" : " absolute"));
        MirrorBoard b;
        ZrMoveDialog* d = Attached<ZrMoveDialog>(b);
        // The unit is changed after the dialog is attached, so the dialog has to take it when the
        // pair is applied and not when it is built.
        b.ws()->SetCurUnitMode(c.unit);
        // The dialog starts in relative mode; one click switches it to absolute.
        if (!c.relative) QTest::mouseClick(d->switch_btn, Qt::LeftButton);
        d->pos_lineedit->setText(c.text);
        QTest::mouseClick(d->ok_btn, Qt::LeftButton);
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), c.x, c.y);
        // The affect pad starts at (6, 4), which is the work pad plus (2, -1). A move shifts both
        // layers equally, so that offset stays.
        EXPECT_AT(FirstFlash(b.affected())->GetPosition(), c.x + 2, c.y - 1);
        EXPECT_AT(FirstFlash(b.other())->GetPosition(), 4, 5);
        ASSERT_EQ(b.undo()->count(), 1);
        b.undo()->undo();
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), 4, 5);
        EXPECT_AT(FirstFlash(b.affected())->GetPosition(), 6, 4);
        b.undo()->redo();
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), c.x, c.y);
    }
}

TEST(MoveDialog, BadPairsDoNothingAndAnEmptyFieldStartsOneInteractiveMove) {
    MirrorBoard b;
    ZrMoveDialog* d = Attached<ZrMoveDialog>(b);
    // A lone comma is refused although "3," is accepted: at least one part has to be filled in.
    // "3" has no second part, and a semicolon does not separate.
    for (const char* text : {",", "3", "3;4"}) {
        SCOPED_TRACE(text);
        d->pos_lineedit->setText(text);
        d->on_ok_btn_clicked();
        EXPECT_EQ(b.undo()->count(), 0);
        EXPECT_NE(b.ws()->GetOperationType(), OPERATION_MOVE);
        EXPECT_AT(FirstFlash(b.work())->GetPosition(), 4, 5);
    }
    d->pos_lineedit->clear();
    d->on_ok_btn_clicked();
    ASSERT_EQ(b.ws()->GetOperationType(), OPERATION_MOVE);
    // Kept to compare by address: a second OK while the move is running must leave the same
    // operation in place, not start another one.
    ZrOperation* started = b.ws()->getOperation();
    d->on_ok_btn_clicked();
    EXPECT_EQ(b.ws()->getOperation(), started);
    // Starting the interactive move records nothing yet.
    EXPECT_EQ(b.undo()->count(), 0);
}

TEST(MoveDialog, TheModeButtonTogglesItsCaption) {
    MirrorBoard b;
    ZrMoveDialog* d = Attached<ZrMoveDialog>(b);
    EXPECT_EQ(d->switch_btn->text(), "Relative Corrdinates");
    // Checked stands for relative mode, the state the dialog opens in.
    EXPECT_TRUE(d->switch_btn->isChecked());
    QTest::mouseClick(d->switch_btn, Qt::LeftButton);
    EXPECT_EQ(d->switch_btn->text(), "Absolute coordinates");
    QTest::mouseClick(d->switch_btn, Qt::LeftButton);
    EXPECT_EQ(d->switch_btn->text(), "Relative coordinates");
}

TEST(TransformDialogs, EditsUndoneGiveTheSameExportAsBefore) {
    MirrorBoard b;
    const QString file = b.dir.path() + "/export.gbr";
    const std::string workBefore = ExportText(b.work(), file);
    const std::string affectedBefore = ExportText(b.affected(), file);
    ZrMirrorDialog* mirror = Attached<ZrMirrorDialog>(b);
    ZrRotateDialog* rotate = Attached<ZrRotateDialog>(b);
    ZrMoveDialog* move = Attached<ZrMoveDialog>(b);
    mirror->mirror_y->setChecked(true);
    mirror->on_ok_btn_clicked();
    rotate->rotate_combox->setCurrentText("90");
    rotate->onOkBtnClicked();
    move->pos_lineedit->setText("1.5,-2");
    move->on_ok_btn_clicked();
    // Three dialogs, three entries: each edit is one step, whichever layers it changed.
    ASSERT_EQ(b.undo()->count(), 3);
    const std::string workAfter = ExportText(b.work(), file);
    // Without this check, the comparison after the undo would also pass if none of the edits had
    // changed the layer.
    EXPECT_NE(workAfter, workBefore);
    while (b.undo()->canUndo()) b.undo()->undo();
    // Equal text means that nothing the export writes, such as positions or shapes, was left
    // altered by the edits and their undo.
    EXPECT_EQ(ExportText(b.work(), file), workBefore);
    EXPECT_EQ(ExportText(b.affected(), file), affectedBefore);
    while (b.undo()->canRedo()) b.undo()->redo();
    EXPECT_EQ(ExportText(b.work(), file), workAfter);
}

TEST(TransformDialogs, RotateMirrorAndUndoOnARealBoard) {
    namespace fs = std::filesystem;
    const fs::path set = fs::path(PELLORA_TESTDATA_DIR) / "gerbv" / "example" / "hellboard";
    // The board files may be absent on a machine; the test is then skipped, not failed.
    if (!fs::is_directory(set)) GTEST_SKIP() << "no test data at " << set;
    TestDocument doc;
    doc.Open({FolderUrl(QString::fromStdString(set.string()))});
    ZrStep* step = doc.step();
    // Any layer with more than one flash qualifies, whatever its kind; the first two found take
    // the work and affect roles.
    std::vector<ZrLayerref*> copper;
    for (ZrLayerref* l : step->GetAllLayerref())
        if (Flashes(l).size() > 1) copper.push_back(l);
    ASSERT_GE(copper.size(), 2u);
    // Loading may leave affect marks on other layers. Clearing them first makes sure that just the
    // two chosen layers are edited.
    for (ZrLayerref* l : step->GetAllLayerref()) l->SetAffect(false);
    step->SetWorkLayerref(copper[0], true);
    copper[1]->SetAffect(true);
    // Lists the work layer's pads first, then the affect layer's, in stored order, so an index
    // stands for the same pad in each snapshot as long as the edits keep that order.
    auto positions = [&] {
        std::vector<AcGePoint2d> out;
        for (ZrLayerref* l : {copper[0], copper[1]})
            for (ZrFlash* f : Flashes(l)) out.push_back(f->GetPosition());
        return out;
    };
    const std::vector<AcGePoint2d> before = positions();
    auto* rotate = new ZrRotateDialog(&doc);
    rotate->winMsg = doc.winMsg;
    rotate->rotate_combox->setCurrentText("90");
    rotate->onOkBtnClicked();
    auto* mirror = new ZrMirrorDialog(&doc);
    mirror->winMsg = doc.winMsg;
    mirror->mirror_y->setChecked(true);
    mirror->on_ok_btn_clicked();
    const std::vector<AcGePoint2d> after = positions();
    ASSERT_EQ(doc.ws()->GetUndoStack()->count(), 2);
    // Proves that the first pad really moved, so that the undo check below is not met by a board
    // that never changed.
    EXPECT_GT(std::fabs(after[0].x - before[0].x) + std::fabs(after[0].y - before[0].y), 1e-3);
    doc.ws()->GetUndoStack()->undo();
    doc.ws()->GetUndoStack()->undo();
    const std::vector<AcGePoint2d> undone = positions();
    // Has to hold before the loop, which indexes both lists by the same number.
    ASSERT_EQ(undone.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(undone[i].x, before[i].x, 1e-9);
        EXPECT_NEAR(undone[i].y, before[i].y, 1e-9);
    }
    doc.ws()->GetUndoStack()->redo();
    doc.ws()->GetUndoStack()->redo();
    const std::vector<AcGePoint2d> redone = positions();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(redone[i].x, after[i].x, 1e-9);
        EXPECT_NEAR(redone[i].y, after[i].y, 1e-9);
    }
}
