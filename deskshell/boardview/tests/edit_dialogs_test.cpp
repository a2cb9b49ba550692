// The feature size, stamp-hole and drill format dialogs on boards loaded in
// the document window.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "auditcore/workspace/ZrDrillRepair.h"
#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrOperations.h"
#include "boardkit/camio/ReadLimits.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrStampHole.h"
#include "deskshell/boardview/ZrZoomDialog.h"
#include "deskshell/boardview/tests/edit_dialog_fixture.h"

using namespace editfix;

namespace {

// The cast is unchecked, so this holds for round symbols only; the Gerber texts here define
// nothing but C apertures.
double Radius(ZrEntity* e) { return static_cast<ZrSymbolCircle*>(e->GetSymbol())->GetRadius(); }

// Every vertex of every loop of the layer's surfaces, loop ends marked.
std::vector<AcGePoint2d> Outlines(ZrLayerref* layer) {
    std::vector<AcGePoint2d> out;
    for (ZrEntity* e : layer->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_SURFACE) continue;
        list_head* loops = static_cast<ZrSurface*>(e)->GetLoopHead();
        // The lists are circular with the head as a sentinel: a walk starts at the head's next
        // link and ends on coming back to the head, so an empty list gives no points.
        for (list_head* l = loops->next; l != loops; l = l->next) {
            list_head* vs = ZrGeoLoop::FromLink(l)->GetVertexHead();
            for (list_head* v = vs->next; v != vs; v = v->next) out.push_back(ZrGeoVertex::FromLink(v)->GetPosition());
            // The far-off point keeps loop borders in the comparison: the same vertices divided
            // into loops differently give a different list.
            out.emplace_back(1e300, 1e300);
        }
    }
    return out;
}

// Compares without a tolerance and in order, so an undo passes only if it brings back the same
// coordinates in the same sequence, not merely a shape that looks alike.
bool SamePoints(const std::vector<AcGePoint2d>& a, const std::vector<AcGePoint2d>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// Two 4 x 4 mm squares joined by a 0.5 mm bridge.
std::string Dumbbell() {
    // The bridge runs from x 4 to 6 mm between y 1.75 and 2.25 mm; coordinates are in 1e-4 mm, so
    // Y17500 is 1.75.
    return "G36*\nX0Y0D02*\nX40000Y0D01*\nX40000Y17500D01*\nX60000Y17500D01*\nX60000Y0D01*\nX100000Y0D01*\n"
           "X100000Y40000D01*\nX60000Y40000D01*\nX60000Y22500D01*\nX40000Y22500D01*\nX40000Y40000D01*\n"
           "X0Y40000D01*\nX0Y0D01*\nG37*\n";
}

// Three pads of radius 0.1 mm on the work layer and one on an affect layer, so a test can tell
// which layers an edit reached. The base class loads the files before the body looks the layers up
// by name.
struct PadBoard : EditRig {
    PadBoard()
        : EditRig({{"p.gtl", Gerber(Flash(1, 1) + Flash(3, 1) + Flash(5, 1))}, {"q.gbl", Gerber(Flash(1, 1))}}) {
        Roles(Layer("p.gtl"), {Layer("q.gbl")});
    }
    ZrLayerref* work() const { return Layer("p.gtl"); }
    ZrLayerref* affected() const { return Layer("q.gbl"); }
};

}  // namespace

TEST(ZoomDialog, GrowsTheWholeWorkLayerWhenNothingIsSelectedAndOnlyIt) {
    PadBoard b;
    ZrZoomDialog* d = Attached<ZrZoomDialog>(b);
    EXPECT_EQ(d->size_lineedit->text(), "");
    d->size_lineedit->setText("10");
    QTest::mouseClick(d->ok_btn, Qt::LeftButton);
    // The amount is the growth of the width: 10 mil widen each pad by 0.254 mm.
    for (ZrFlash* f : Flashes(b.work())) EXPECT_NEAR(Radius(f), 0.1 + 0.127, 1e-9);
    // The resize leaves the pads it took selected, though none was selected before.
    EXPECT_EQ(SelectedCount(b.work()), 3u);
    EXPECT_NEAR(Radius(FirstFlash(b.affected())), 0.1, 1e-12);
    // Three pads changed but one command was recorded, so a single undo takes the whole resize
    // back.
    ASSERT_EQ(b.undo()->count(), 1);
    b.undo()->undo();
    for (ZrFlash* f : Flashes(b.work())) EXPECT_NEAR(Radius(f), 0.1, 1e-12);
    b.undo()->redo();
    for (ZrFlash* f : Flashes(b.work())) EXPECT_NEAR(Radius(f), 0.227, 1e-9);
}

TEST(ZoomDialog, ResizesOnlyTheSelectionAndLettersResizeByNothing) {
    PadBoard b;
    ZrZoomDialog* d = Attached<ZrZoomDialog>(b);
    std::vector<ZrFlash*> pads = Flashes(b.work());
    pads[1]->SetSelected(true);
    d->size_lineedit->setText("-2");
    d->on_ok_btn_clicked();
    // -2 mil narrow the pad by 0.0508 mm, which is 0.0254 mm off the radius.
    EXPECT_NEAR(Radius(pads[1]), 0.1 - 0.0254, 1e-9);
    EXPECT_NEAR(Radius(pads[0]), 0.1, 1e-12);
    // Text that is no number counts as an amount of 0. The resize still runs and is recorded,
    // hence two commands and an unchanged radius.
    d->size_lineedit->setText("abc");
    d->on_ok_btn_clicked();
    EXPECT_EQ(b.undo()->count(), 2);
    EXPECT_NEAR(Radius(pads[1]), 0.1 - 0.0254, 1e-9);
    // Cancel hides.
    d->show();
    QTest::mouseClick(d->cancel_btn, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
}

// Neither a clamped pad nor a split surface can be recovered by resizing the other way, so undo
// has to bring back the earlier geometry itself. The exact outline comparison checks this.
TEST(ZoomDialog, UndoGivesBackPadsShrunkToNothingAndSplitSurfacesExactly) {
    EditRig b({{"s.gtl", "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.1000*%\nD10*\nX200000Y0D03*\n" + Dumbbell() + "M02*\n"}});
    ZrLayerref* layer = b.Layer("s.gtl");
    b.Roles(layer, {});
    const std::vector<AcGePoint2d> outline = Outlines(layer);
    const std::size_t entities = layer->GetAllEntity().size();
    ZrZoomDialog* d = Attached<ZrZoomDialog>(b);
    // Shrunk by 1 mm the bridge goes and the surface falls in two; the pad
    // of 0.1 mm is clamped at nothing.
    d->size_lineedit->setText(QString::number(-1000 / 25.4, 'g', 17));
    d->on_ok_btn_clicked();
    EXPECT_GT(layer->GetAllEntity().size(), entities);
    EXPECT_NEAR(Radius(FirstFlash(layer)), 0, 1e-12);
    // A second resize on top of the split result makes the two undos pass through the intermediate
    // state before they reach the loaded one.
    d->size_lineedit->setText("20");
    d->on_ok_btn_clicked();
    b.undo()->undo();
    b.undo()->undo();
    EXPECT_EQ(layer->GetAllEntity().size(), entities);
    EXPECT_TRUE(SamePoints(Outlines(layer), outline));
    EXPECT_DOUBLE_EQ(Radius(FirstFlash(layer)), 0.05);
    // One redo repeats the shrink alone, so the surface is in pieces again.
    b.undo()->redo();
    EXPECT_GT(layer->GetAllEntity().size(), entities);
}

TEST(ZoomDialog, AnEmptyWorkLayerRecordsNoEmptyCommand) {
    EditRig b({{"e.gtl", Gerber(Flash(1, 1))}, {"f.gbl", Gerber(Flash(1, 1))}});
    // The layer is loaded with a pad and then emptied, which gives a work layer that exists but
    // has nothing to resize.
    b.Layer("e.gtl")->ClearAllEntity();
    b.Roles(b.Layer("e.gtl"), {});
    ZrZoomDialog* d = Attached<ZrZoomDialog>(b);
    d->size_lineedit->setText("10");
    d->on_ok_btn_clicked();
    EXPECT_EQ(b.undo()->count(), 0);
    // With nothing on the work layer the resize does not turn to another layer instead.
    EXPECT_NEAR(Radius(FirstFlash(b.Layer("f.gbl"))), 0.1, 1e-12);
}

TEST(StampHole, TheArrayStartsThePlacementAndTypingUpdatesIt) {
    PadBoard b;
    ZrStampHole* d = Attached<ZrStampHole>(b);
    EXPECT_EQ(d->lineEdit_holeCount->text(), "5");
    EXPECT_EQ(d->lineEdit_holeSize->text(), "0.5");
    EXPECT_EQ(d->lineEdit_holeGap->text(), "0.3");
    // The arguments are the x count, x offset, y count and y offset; the offsets appear with two
    // decimals.
    d->SetArrayParam(3, 70, 2, 200);
    EXPECT_EQ(d->lineEdit_xCount->text(), "3");
    EXPECT_EQ(d->lineEdit_xOffset->text(), "70.00");
    EXPECT_EQ(d->lineEdit_yCount->text(), "2");
    EXPECT_EQ(d->lineEdit_yOffset->text(), "200.00");
    auto* op = dynamic_cast<ZrAddStampHoleOperation*>(b.ws()->getOperation());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetParam().holeCount, 5);
    EXPECT_DOUBLE_EQ(op->GetParam().holeDiameter, 0.5);
    EXPECT_DOUBLE_EQ(op->GetParam().holeGap, 0.3);
    EXPECT_EQ(op->GetParam().countX, 3);
    EXPECT_DOUBLE_EQ(op->GetParam().offsetY, 200);

    d->show();
    d->lineEdit_holeGap->setFocus();
    // With the old text selected the first key replaces it; otherwise the digits would be added to
    // 0.3.
    d->lineEdit_holeGap->selectAll();
    QTest::keyClicks(d->lineEdit_holeGap, "0.45");
    // The same operation object is still running after the four keys, so typing changed its
    // parameters instead of starting a new placement.
    EXPECT_EQ(b.ws()->getOperation(), op);
    EXPECT_DOUBLE_EQ(op->GetParam().holeGap, 0.45);

    d->close();
    EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_SINGLE_SELECT);
}

TEST(StampHole, ValuesOutOfRangePlaceNothing) {
    {
        PadBoard b;
        ZrStampHole* d = Attached<ZrStampHole>(b);
        // The bad count is in place before the array arrives, so this covers a placement that must
        // not start; the loop below covers one that is already running.
        d->lineEdit_holeCount->setText("0");
        d->SetArrayParam(3, 70, 2, 200);
        EXPECT_NE(b.ws()->GetOperationType(), OPERATION_ADD_STAMP_HOLE);
    }
    // Each case spoils one field and leaves the others valid. They cover zero, negative, too large
    // and empty text; 1000000000 still fits an int, so it is refused by range and not by parsing.
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"lineEdit_holeCount", "0"},  {"lineEdit_holeCount", "-1"},      {"lineEdit_xCount", "1000000000"},
                 {"lineEdit_yCount", "1001"},  {"lineEdit_holeSize", "0"},       {"lineEdit_holeGap", "-0.1"},
                 {"lineEdit_xOffset", "-5"},   {"lineEdit_holeCount", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.text);
        PadBoard b;
        ZrStampHole* d = Attached<ZrStampHole>(b);
        // Fields are found by object name, so renaming a widget in the form makes this lookup
        // return null.
        auto* edit = d->findChild<QLineEdit*>(c.field);
        ASSERT_NE(edit, nullptr);
        d->SetArrayParam(3, 70, 2, 200);
        // The placement must be seen running first, or the return to single select below would
        // prove nothing.
        ASSERT_EQ(b.ws()->GetOperationType(), OPERATION_ADD_STAMP_HOLE);
        // The running placement ends when a field goes out of range and
        // starts again when it is back in range.
        edit->setText(c.text);
        d->ApplyParam();
        EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_SINGLE_SELECT);
        // 1 is in range for each field in the table, so one value serves to restart the placement
        // in every case.
        edit->setText("1");
        d->ApplyParam();
        EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_ADD_STAMP_HOLE);
        edit->setText(c.text);
        d->ApplyParam();
        EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_SINGLE_SELECT);
    }
}

namespace {

// An Excellon file written without decimal points beside a copper layer;
// the drill format is the one the test sets, not a guessed one.
struct DrillBoard : EditRig {
    DrillBoard() : EditRig(Files()) {
        // Sets the known starting format and reads the layer again with it. In 2.4 inches X15000
        // is 1.5 inch or 38.1 mm, and the offset of 1 mm makes it 39.1; Y5000 becomes 12.7 + 1 =
        // 13.7.
        FileFormat* f = drill()->GetFileFormat();
        f->SetUnitType(ZR_UNIT_INCH);
        f->SetToolUnit(ZR_UNIT_INCH);
        f->SetLZero(ZERO_LEADING);
        f->SetDecimal(false);
        f->SetDigtalFormatX(2, 4);
        f->SetDigtalFormatY(2, 4);
        f->SetOffset(1, 1);
        RereadDrillLayer(drill());
    }
    static std::vector<std::pair<QString, std::string>> Files() {
        // This runs while the base class argument is evaluated, before the files are opened.
        // Clearing the guesser in the constructor body would come too late for the first read.
        SetDrillFormatGuesser({});
        return {{"c.gtl", Gerber(Flash(1, 1))}, {"d.drl", "M48\nINCH\nT1C0.0300\n%\nT1\nX15000Y5000\nX25000Y5000\nM30\n"}};
    }
    // The guesser is shared by the whole process, so it is put back for the tests that follow.
    ~DrillBoard() { SetDrillFormatGuesser(AutoDrillFormatGuesser()); }
    ZrLayerref* drill() const { return Layer("d.drl"); }
    std::vector<AcGePoint2d> Holes() const {
        std::vector<AcGePoint2d> out;
        for (ZrFlash* f : Flashes(drill())) out.push_back(f->GetPosition());
        return out;
    }
};

ZrDrillFormat* DrillDialog(DrillBoard& b) {
    ZrDrillFormat* d = Attached<ZrDrillFormat>(b);
    // The layer comes before show(), since showing fills the fields from the format of that layer.
    d->SetLayerref(b.drill());
    d->show();
    return d;
}

}  // namespace

TEST(DrillFormat, ShowsTheFormatTheLayerWasReadWith) {
    DrillBoard b;
    ZrDrillFormat* d = DrillDialog(b);
    EXPECT_EQ(d->comboBox_coodunit->currentText(), "Inch");
    EXPECT_EQ(d->comboBox_toolunit->currentText(), "Inch");
    EXPECT_EQ(d->comboBox_omitzero->currentText(), "Leading");
    EXPECT_EQ(d->comboBox_interDig->currentText(), "2");
    EXPECT_EQ(d->comboBox_decimalDig->currentText(), "4");
    EXPECT_EQ(d->comboBox_decimal->currentText(), "No");
    EXPECT_EQ(d->comboBox_cood->currentText(), "Absolute");
    ASSERT_EQ(b.Holes().size(), 2u);
    EXPECT_AT(b.Holes()[0], 39.1, 13.7);
}

TEST(DrillFormat, ApplyReadsTheFileAgainAsTheNewFormatSaysUndoably) {
    // Unit, zeros and digits are combo box settings, followed by the expected millimetres; both
    // holes share y0. In the last case 15000 is filled on the right to the six digits of 4.2,
    // 150000, and reads as 1500.00.
    const struct {
        int unit, zeros, integer, decimal;
        double x0, y0, x1;
    } cases[] = {
        // Millimetres, leading zeros left out, 3.3: right-aligned digits.
        {1, 1, 3, 3, 15, 5, 25},
        // Inch, trailing zeros left out, 2.4: left-aligned digits.
        {0, 2, 2, 4, 15 * 25.4, 50 * 25.4, 25 * 25.4},
        {1, 0, 4, 2, 1500, 5000, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.zeros << " " << c.integer << "." << c.decimal);
        DrillBoard b;
        ZrDrillFormat* d = DrillDialog(b);
        std::vector<AcGePoint2d> seenAtNotice;
        QObject::connect(b.bridge(), &ZrWinMsg::UpdateLayer, d, [&] {
            // Keeps the holes found at the first notice only; the second round sends another, by
            // which time the new holes are in place.
            if (seenAtNotice.empty()) seenAtNotice = b.Holes();
        });
        QSignalSpy panel(b.bridge(), &ZrWinMsg::UpdateLP);
        d->comboBox_coodunit->setCurrentIndex(c.unit);
        d->comboBox_omitzero->setCurrentIndex(c.zeros);
        // The digit lists start at 1, so the index is one less than the digit count.
        d->comboBox_interDig->setCurrentIndex(c.integer - 1);
        d->comboBox_decimalDig->setCurrentIndex(c.decimal - 1);
        // Applying the same format twice must give the same holes, and each click records a
        // command of its own.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(d->btn_apply, Qt::LeftButton);
            const std::vector<AcGePoint2d> holes = b.Holes();
            ASSERT_EQ(holes.size(), 2u);
            EXPECT_AT(holes[0], c.x0, c.y0);
            EXPECT_AT(holes[1], c.x1, c.y0);
        }
        // The audit window heard of it while the old holes were there.
        ASSERT_EQ(seenAtNotice.size(), 2u);
        EXPECT_AT(seenAtNotice[0], 39.1, 13.7);
        EXPECT_EQ(panel.count(), 2);
        // Starting from -1 shows that the zeros were really written. Apply drops the 1 mm offset
        // set by DrillBoard, which is why the expected positions are 15 and 5, not 16 and 6.
        double ox = -1, oy = -1;
        b.drill()->GetFileFormat()->GetOffset(ox, oy);
        EXPECT_EQ(ox, 0);
        EXPECT_EQ(oy, 0);
        ASSERT_EQ(b.undo()->count(), 2);
        b.undo()->undo();
        b.undo()->undo();
        // The two undos bring back the offset positions and the inch unit together, so holes and
        // format belong to the same command.
        EXPECT_AT(b.Holes()[0], 39.1, 13.7);
        EXPECT_EQ(b.drill()->GetFileFormat()->GetUnitType(), ZR_UNIT_INCH);
        b.undo()->redo();
        EXPECT_AT(b.Holes()[0], c.x0, c.y0);
        EXPECT_EQ(b.drill()->GetFileFormat()->GetUnitType(), c.unit == 0 ? ZR_UNIT_INCH : ZR_UNIT_MM);
        // Showing again reflects the last apply.
        d->hide();
        // Changes the unit while the dialog is hidden and does not apply it; show() must discard
        // that and read the layer's format again.
        d->comboBox_coodunit->setCurrentIndex(1 - c.unit);
        d->show();
        EXPECT_EQ(d->comboBox_coodunit->currentIndex(), c.unit);
    }
}

TEST(DrillFormat, DecimalNumbersHideTheDigitRowsButApplyWritesThem) {
    DrillBoard b;
    ZrDrillFormat* d = DrillDialog(b);
    // Indexes 2 and 4 stand for 3 and 5 digits. They are chosen before the rows are hidden, so the
    // values checked after OK come from hidden fields.
    d->comboBox_interDig->setCurrentIndex(2);
    d->comboBox_decimalDig->setCurrentIndex(4);
    d->comboBox_decimal->setCurrentIndex(1);
    for (QWidget* w : std::initializer_list<QWidget*>{d->label_number, d->comboBox_interDig, d->comboBox_decimalDig,
                                                      d->label_omitzero, d->comboBox_omitzero})
        EXPECT_TRUE(w->isHidden());
    QTest::mouseClick(d->btn_ok, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    const FileFormat* f = b.drill()->GetFileFormat();
    int integer = 0, decimal = 0;
    f->GetDigtalFormatY(integer, decimal);
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(decimal, 5);
    EXPECT_TRUE(f->IsDecimal());
    d->comboBox_decimal->setCurrentIndex(0);
    // The dialog is closed by now, so isVisible() would be false in either case; isHidden() tells
    // whether the row itself was hidden.
    EXPECT_FALSE(d->comboBox_interDig->isHidden());
}

TEST(DrillFormat, AFormatThatReadsNoHolesKeepsTheOldOnesAndSaysSo) {
    DrillBoard b;
    ZrDrillFormat* d = DrillDialog(b);
    QSignalSpy notice(b.bridge(), &ZrWinMsg::UpdateLayer);
    const ReadLimits kept = GetReadLimits();
    ReadLimits none = kept;
    // A limit of no features makes the new read fail whatever the format is, so the test does not
    // depend on finding a format that misreads the file.
    none.maxFeatures = 0;
    SetReadLimits(none);
    d->comboBox_coodunit->setCurrentIndex(1);
    // It must exist before the click, because the modal message box would otherwise hold up the
    // test inside mouseClick.
    BoxAnswerer answers;
    QTest::mouseClick(d->btn_apply, Qt::LeftButton);
    // The limits are process-wide and are put back before the checks, since a failed ASSERT leaves
    // the function at once.
    SetReadLimits(kept);
    EXPECT_EQ(answers.texts, QStringList{"The drill file could not be read with this format !"});
    ASSERT_EQ(b.Holes().size(), 2u);
    EXPECT_AT(b.Holes()[0], 39.1, 13.7);
    // The dialog already says millimetres, but a failed read leaves the layer's format as it was,
    // along with its holes. No command is recorded and no layer notice is sent.
    EXPECT_EQ(b.drill()->GetFileFormat()->GetUnitType(), ZR_UNIT_INCH);
    EXPECT_EQ(b.undo()->count(), 0);
    EXPECT_EQ(notice.count(), 0);
}
