// The drawing tool's five pages on a loaded board: what each field gives
// the workspace's add operation, what a grabbed aperture shows, the unit
// switch, and the features a few typed clicks add to the work layer.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "auditcore/workspace/ZrString.h"
#include "boardkit/model/ZrSeg.h"
#include "deskshell/boardview/tests/draw_tool_fixture.h"

using namespace drawfix;

namespace {

// Grabs the aperture of the flash at x with the page's grab button.
template <class Page>
void Grab(DrawRig& b, Page* page, QAbstractButton* button, double x) {
    // The page must be the active tool's, with its button visible. The spy is attached before the
    // press so that it sees both signals: 0 when the grab starts and 1 when the pick is done. An
    // ASSERT that fails here leaves only this helper, and the calling test goes on.
    QSignalSpy cursor(page, &ZrDrawToolPage::mouseChange);
    QTest::mouseClick(button, Qt::LeftButton);
    b.Click(x, kFlashY);
    ASSERT_GE(cursor.count(), 2);
    EXPECT_EQ(cursor.first().at(0).toInt(), 0);
    EXPECT_EQ(cursor.last().at(0).toInt(), 1);
}

}  // namespace

// ---- Line ----

TEST(DrawLinePage, TheWidthMakesOneRoundApertureOnlyWhenItsEditingFinishes) {
    DrawRig b;
    // Counted before the dialog opens, because opening it already gives the line operation an
    // aperture and so adds one to the layer.
    const std::size_t before = b.Apertures();
    ZrDrawTool* tool = b.Tool();
    auto* op = b.Current<ZrAddSegOperation>();
    ASSERT_NE(op, nullptr);
    // 20 mil wide: a round aperture of radius 0.254 mm, new on the layer.
    ZrSymbol* first = op->GetSymBol();
    EXPECT_NEAR(Radius(first), 0.254, 1e-12);
    EXPECT_STREQ(first->GetName(), L"r");
    // The board itself uses the numbers 10, 12, 13 and 14. Only a lower bound is checked, not
    // which free number is taken.
    EXPECT_GE(first->GetSymbolIndex(), 11);
    ASSERT_EQ(b.Apertures(), before + 1);
    // Choosing the tool again and showing the dialog again both hand over the unchanged width,
    // which must find the existing aperture and not add a twin.
    b.Choose(tool->radioButton_line);
    b.doc.ShowDrawTool();
    EXPECT_EQ(b.Apertures(), before + 1);

    // Typing 2, 25, 250 makes no aperture; Enter makes the one of 250 mil.
    QLineEdit* size = tool->page_line->lineEdit_size;
    size->setFocus();
    // DrawRig::Enter() would end with the Return key, so the steps are done by hand to look at the
    // layer after each key. With the old text selected, the first key replaces it and the field
    // reads 2, 25 and then 250.
    size->selectAll();
    for (const char* keys : {"2", "5", "0"}) {
        QTest::keyClicks(size, keys);
        EXPECT_EQ(b.Apertures(), before + 1) << size->text().toStdString();
    }
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(b.Apertures(), before + 2);
    // 250 mil is 6.35 mm, and half of that is 3.175. The operation is still the one fetched at the
    // start; only its aperture was exchanged.
    EXPECT_NEAR(Radius(op->GetSymBol()), 3.175, 1e-12);
    // The same width again finds that aperture.
    tool->RefreshTool();
    EXPECT_EQ(b.Apertures(), before + 2);
}

TEST(DrawLinePage, UnitSwitchConvertsTheWidthAndKeepsTheAperture) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    ZrSymbol* aperture = b.Current<ZrAddSegOperation>()->GetSymBol();
    const std::size_t apertures = b.Apertures();
    b.doc.OnMM();
    EXPECT_EQ(tool->page_line->lineEdit_size->text(), "0.508");
    EXPECT_EQ(tool->page_line->unit_label->text(), "mm");
    // Compares the object, not just its size: the switch changes how the width is shown, while the
    // geometry stays in millimetres.
    EXPECT_EQ(b.Current<ZrAddSegOperation>()->GetSymBol(), aperture);
    EXPECT_EQ(b.Apertures(), apertures);
    // Labels that already read the unit change nothing.
    tool->onUnitChange(1);
    EXPECT_EQ(tool->page_line->lineEdit_size->text(), "0.508");
    b.doc.OnInch();
    EXPECT_EQ(tool->page_line->lineEdit_size->text(), "20");
    EXPECT_EQ(tool->page_line->unit_label->text(), "mil");
}

TEST(DrawLinePage, GrabbedAperturesShowTheirSizeAndStayTheLinesAperture) {
    // The texts carry six significant digits: 0.254 mm / 0.0254 is 10 mil, 0.5 mm is 19.685 and
    // 0.3 mm is 11.811. The line page separates the two sizes of a rectangle with a space.
    const struct {
        bool mm;
        double x;
        const char* text;
        const char* unit;
    } cases[] = {
        {false, kRoundX, "10", "mil"},
        {true, kRectX, "0.5 0.3", "mm"},
        {false, kRectX, "19.685 11.811", "mil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DrawRig b(c.mm);
        ZrDrawLineWidget* page = b.Tool()->page_line;
        Grab(b, page, page->toolButton_grap, c.x);
        ZrSymbol* grabbed = b.Current<ZrAddSegOperation>()->GetSymBol();
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(page->lineEdit_size->text(), c.text);
        EXPECT_EQ(page->unit_label->text(), c.unit);
        // Finishing the field's edit or choosing the tool again keeps it.
        const std::size_t apertures = b.Apertures();
        // Emitted by hand, as leaving the field would do. For the rectangles the field then holds
        // two numbers, and reading them must lead back to the grabbed aperture, not to a new round
        // one.
        Q_EMIT page->lineEdit_size->editingFinished();
        b.Choose(b.doc.drawTool->radioButton_line);
        EXPECT_EQ(b.Current<ZrAddSegOperation>()->GetSymBol(), grabbed);
        EXPECT_EQ(b.Apertures(), apertures);
    }
}

TEST(DrawLinePage, ARectangleFieldSurvivesTheUnitSwitchAndANewOperation) {
    DrawRig b(true);
    ZrDrawTool* tool = b.Tool();
    ZrDrawLineWidget* page = tool->page_line;
    Grab(b, page, page->toolButton_grap, kRectX);
    auto* grabbed = dynamic_cast<ZrSymbolRect*>(b.Current<ZrAddSegOperation>()->GetSymBol());
    ASSERT_NE(grabbed, nullptr);
    const std::size_t apertures = b.Apertures();
    b.doc.OnInch();
    EXPECT_EQ(page->lineEdit_size->text(), "19.685 11.811");
    // After the switch the field holds rounded numbers, but the operation must still hold the
    // aperture object that was grabbed.
    EXPECT_EQ(b.Current<ZrAddSegOperation>()->GetSymBol(), grabbed);
    // A new operation gets the rectangle of the field from the work layer,
    // though the field lost a little in the sixth digit on the way.
    tool->close_btn->click();
    b.doc.OnMM();
    b.Tool();
    double w = 0, h = 0;
    // Going through mil costs a little: 19.685 x 0.0254 = 0.499999 and 11.811 x 0.0254 = 0.299999.
    // Hence the tolerance of 1e-5 here.
    ASSERT_TRUE(ZrDrawToolPage::NumberPair(page->lineEdit_size->text(), QChar(' '), w, h));
    EXPECT_NEAR(w, 0.5, 1e-5);
    EXPECT_NEAR(h, 0.3, 1e-5);
    // The operation is a new one, so the rectangle was looked up again from the rounded field. An
    // exact comparison of sizes would not find it and would add an aperture, which the count below
    // would show.
    EXPECT_EQ(b.Current<ZrAddSegOperation>()->GetSymBol(), grabbed);
    EXPECT_EQ(b.Apertures(), apertures);
}

TEST(DrawLinePage, PolarityShapeAndDirectionReachTheOperation) {
    DrawRig b;
    ZrDrawLineWidget* page = b.Tool()->page_line;
    auto* op = b.Current<ZrAddSegOperation>();
    // Entry 1 is negative polarity in the first box and the rectangle in the second, where
    // lineType becomes false.
    page->comboBox_polarity->setCurrentIndex(1);
    page->comboBox_shape_setting->setCurrentIndex(1);
    EXPECT_FALSE(op->positive);
    EXPECT_FALSE(op->lineType);
    // The mode with the angle box comes first, so the two after it also prove that the box is
    // hidden again. isVisible() is true only while the page and its window are shown.
    const struct {
        QRadioButton* button;
        AddSegMode mode;
        bool angleBox;
    } modes[] = {{page->radioButton_value, ADD_SEG_APPOINTED, true},
                 {page->radioButton_45_90, ADD_SEG_DIAGONAL, false},
                 {page->radioButton_none, ADD_SEG_FREE, false}};
    for (const auto& m : modes) {
        QTest::mouseClick(m.button, Qt::LeftButton);
        EXPECT_EQ(op->mode, m.mode);
        EXPECT_EQ(page->groupBox_custom_angel->isVisible(), m.angleBox);
    }
    // The angle is taken with each change of the text, with no Enter, unlike the width. Text that
    // is not a number gives 0 and does not keep the earlier 12.5.
    page->lineEdit_custom_angle->setText("12.5");
    EXPECT_DOUBLE_EQ(op->appointAngle, 12.5);
    page->lineEdit_custom_angle->setText("steep");
    EXPECT_DOUBLE_EQ(op->appointAngle, 0);
}

TEST(DrawLinePage, TypedClicksDrawAPolylineAndARectangle) {
    DrawRig b(true);
    ZrDrawLineWidget* page = b.Tool()->page_line;
    DrawRig::Enter(page->lineEdit_size, "0.3");
    b.Click(1, 1);
    b.Click(5, 1);
    auto* op = b.Current<ZrAddSegOperation>();
    // The clicks fix (1,1) and (5,1). The pointer supplies the last corner at (5,4), and the space
    // key ends the line there, so two clicks give two segments.
    op->OnMouseMove(AcGePoint2d(5, 4));
    op->OnSpaceDown();
    std::vector<ZrSeg*> segs = b.Entities<ZrSeg>();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_AT(segs[0]->GetStartPoint(), 1, 1);
    EXPECT_AT(segs[0]->GetEndPoint(), 5, 1);
    EXPECT_AT(segs[1]->GetEndPoint(), 5, 4);
    EXPECT_NEAR(Radius(segs[0]->GetSymbol()), 0.15, 1e-12);
    EXPECT_TRUE(segs[0]->IsPositive());

    // In the rectangle shape the two clicks are opposite corners, and the result is four separate
    // segments. With the two drawn before, that makes six.
    page->comboBox_shape_setting->setCurrentIndex(1);
    page->comboBox_polarity->setCurrentIndex(1);
    b.Click(10, 10);
    b.Click(12, 13);
    op->OnSpaceDown();
    segs = b.Entities<ZrSeg>();
    ASSERT_EQ(segs.size(), 6u);
    BoundBox box;
    // Only the new segments are looked at, and only through their common box, so the order and
    // direction of the four sides do not matter.
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_FALSE(segs[i]->IsPositive());
        box.Combine(segs[i]->GetStartPoint().x, segs[i]->GetStartPoint().y);
        box.Combine(segs[i]->GetEndPoint().x, segs[i]->GetEndPoint().y);
    }
    // BoundBox takes both x limits first and then both y limits: x from 10 to 12 and y from 10 to
    // 13.
    EXPECT_TRUE(box.isEqual(BoundBox(10, 12, 10, 13), 1e-9));
}

// ---- Pad ----

TEST(DrawPadPage, SizeShapeAndRotationReachTheOperation) {
    DrawRig b;
    ZrDrawPadWidget* page = b.Tool()->page_pad;
    b.Choose(b.doc.drawTool->radioButton_pad);
    auto* op = b.Current<ZrAddPadOperation>();
    ASSERT_NE(op, nullptr);
    // "Circle" 20 mil: the radius for both, the hidden height halved too.
    EXPECT_NEAR(op->width, 0.254, 1e-12);
    EXPECT_NEAR(op->height, 0.254, 1e-12);
    EXPECT_FALSE(page->lineEdit_y_size->isVisible());
    // Entry 2 is the rectangle. It shows the height field and hands over full sizes, 20 mil as
    // 0.508 and 10 mil as 0.254, whereas the circle hands over halves.
    page->comboBox_shape_setting->setCurrentIndex(2);
    DrawRig::Enter(page->lineEdit_y_size, "10");
    EXPECT_EQ(op->shapeType, SHAPE_RECTANGLE);
    EXPECT_TRUE(page->lineEdit_y_size->isVisible());
    EXPECT_NEAR(op->width, 0.508, 1e-12);
    EXPECT_NEAR(op->height, 0.254, 1e-12);
    // An empty width, or both sizes 0, keep the size the operation had.
    page->lineEdit_size->setText("");
    EXPECT_NEAR(op->width, 0.508, 1e-12);
    page->lineEdit_size->setText("20");
    // The order matters. With the width still 20, a height of 0 is accepted and reaches the
    // operation. Only the width's 0 after it makes both sizes 0, and that change is refused, so
    // the operation ends with 0.508 and 0.
    page->lineEdit_y_size->setText("0");
    page->lineEdit_size->setText("0");
    EXPECT_NEAR(op->width, 0.508, 1e-12);
    EXPECT_NEAR(op->height, 0, 1e-12);

    // A typed angle has to be a whole number of degrees: 22.5 is turned into 0 and not cut to 22.
    // The 135 after it shows that a refused entry does not block the next one.
    const struct {
        const char* typed;
        int degrees;
    } rotations[] = {{"45", 45}, {"22.5", 0}, {"135", 135}};
    for (const auto& r : rotations) {
        page->comboBox_rotate->setFocus();
        page->comboBox_rotate->lineEdit()->selectAll();
        QTest::keyClicks(page->comboBox_rotate, r.typed);
        QTest::keyClick(page->comboBox_rotate, Qt::Key_Return);
        EXPECT_EQ(op->angle, r.degrees) << r.typed;
    }
    EXPECT_GE(page->comboBox_rotate->findText("135"), 0);
}

TEST(DrawPadPage, OneTypedClickPlacesTheWholeArray) {
    DrawRig b(true);
    ZrDrawPadWidget* page = b.Tool()->page_pad;
    b.Choose(b.doc.drawTool->radioButton_pad);
    // Switched after the page opened in millimetres, so its width of 0.508 goes back to 20 mil and
    // the four values below are read as mil.
    b.doc.OnInch();
    // Nx 3, Yx 2, Dx 50 and Dy 40 mil.
    for (const auto& f : {std::make_pair(page->lineEdit_nx, "3"), std::make_pair(page->lineEdit_yx, "2"),
                          std::make_pair(page->lineEdit_dx, "50"), std::make_pair(page->lineEdit_dy, "40")})
        DrawRig::Enter(f.first, f.second);
    const std::size_t before = Flashes(b.work).size();
    // Click() takes millimetres whatever the window shows. Here it types 0.5 for each coordinate,
    // because the window now reads inches.
    b.Click(12.7, 12.7);
    const std::vector<ZrFlash*> all = Flashes(b.work);
    ASSERT_EQ(all.size(), before + 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // The flashes are added row by row, columns running to the right and rows downwards
            // from the click. 50 mil is 1.27 mm and 40 mil is 1.016 mm, so the last one, r = 1 and
            // c = 2, lies at (15.24, 11.684).
            ZrFlash* f = all[before + r * 3 + c];
            EXPECT_AT(f->GetPosition(), 12.7 + c * 1.27, 12.7 - r * 1.016);
            EXPECT_NEAR(Radius(f->GetSymbol()), 0.254, 1e-12);
        }
}

TEST(DrawPadPage, GrabbedAperturesChooseTheShapeAndShowTheSize) {
    // The flash numbers follow the order in which Board() writes them. A round aperture has only
    // one size, so the height field is hidden and keeps its starting 0.508.
    const struct {
        double x;
        int flash;  // which flash of the board it is
        const char* shape;
        const char* width;
        const char* height;
        bool heightShown;
    } cases[] = {
        {kObroundX, 2, "Oval", "1", "0.6", true},
        {kRectX, 1, "Rect", "0.5", "0.3", true},
        {kRoundX, 0, "Circle", "0.254", "0.508", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        DrawRig b(true);
        ZrDrawPadWidget* page = b.Tool()->page_pad;
        b.Choose(b.doc.drawTool->radioButton_pad);
        // Moves the shape box to its second entry before the grab, so that the round and
        // rectangular cases have to change the choice.
        page->comboBox_shape_setting->setCurrentIndex(1);
        Grab(b, page, page->toolButton_grab_aperture, c.x);
        EXPECT_EQ(page->comboBox_shape_setting->currentText(), c.shape);
        EXPECT_EQ(page->lineEdit_size->text(), c.width);
        EXPECT_EQ(page->lineEdit_y_size->text(), c.height);
        EXPECT_EQ(page->lineEdit_y_size->isVisible(), c.heightShown);
        EXPECT_EQ(page->unit_label->text(), "mm");
        // The next click places a pad of the grabbed kind and size.
        b.Click(20, 20);
        const std::vector<ZrFlash*> all = Flashes(b.work);
        // The newest flash is last in the list. Its aperture is compared by kind and size with
        // that of the grabbed flash, which also covers the height that the fields show.
        EXPECT_TRUE(zredit::SameSymbol(all.back()->GetSymbol(), all[c.flash]->GetSymbol()));
    }
}

TEST(DrawPadPage, UnitSwitchConvertsSizesAndPitchesWithTheirLabels) {
    DrawRig b;
    ZrDrawPadWidget* page = b.Tool()->page_pad;
    b.Choose(b.doc.drawTool->radioButton_pad);
    DrawRig::Enter(page->lineEdit_dx, "50");
    b.doc.OnMM();
    EXPECT_EQ(page->lineEdit_size->text(), "0.508");
    EXPECT_EQ(page->lineEdit_dx->text(), "1.27");
    for (QLabel* l : {page->unit_label, page->label_3, page->label_9}) EXPECT_EQ(l->text(), "mm");
    auto* op = b.Current<ZrAddPadOperation>();
    // The operation holds millimetres in either unit, so the switch leaves it at half the 20 mil
    // width, 0.254, and at the pitch of 50 mil, 1.27.
    EXPECT_NEAR(op->width, 0.254, 1e-12);
    EXPECT_NEAR(op->columnPitch, 1.27, 1e-12);
}

// ---- Arc ----

TEST(DrawArcPage, WidthRadiusAndDirectionReachTheOperation) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    ZrDrawArcWidget* page = tool->page_arc;
    b.Choose(tool->radioButton_arc);
    auto* op = b.Current<ZrAddArcOperation>();
    ASSERT_NE(op, nullptr);
    // The starting width is 5 mil, which is 0.127 mm, and the operation stores half of it.
    EXPECT_NEAR(op->size, 0.0635, 1e-12);
    EXPECT_FALSE(op->ccw);
    const struct {
        QRadioButton* button;
        ZrAddArcOperation::DrawArcShapType mode;
        bool clockBox, radiusBox;
    } modes[] = {{page->radioButton_45_90, ZrAddArcOperation::START_CENTER, true, false},
                 {page->radioButton_value, ZrAddArcOperation::FIXED_RADIUS, true, true},
                 {page->radioButton_none, ZrAddArcOperation::ANY_TWO_POINTS, false, false}};
    // The two boxes depend on the mode separately: the direction counts for a given centre or
    // radius, the radius field only for the fixed radius, and neither for the last mode.
    for (const auto& m : modes) {
        QTest::mouseClick(m.button, Qt::LeftButton);
        EXPECT_EQ(op->drawArcShapType, m.mode);
        EXPECT_EQ(page->groupBox_clock_angle->isVisible(), m.clockBox);
        EXPECT_EQ(page->groupBox_custom_angel->isVisible(), m.radiusBox);
    }
    // The loop ended in the mode without a radius, so the fixed radius is chosen again. Unlike the
    // width, the radius is passed on whole: 80 mil is 2.032 mm.
    QTest::mouseClick(page->radioButton_value, Qt::LeftButton);
    EXPECT_NEAR(op->radius, 2.032, 1e-12);
    // The check box works against its name: clearing it is what turns ccw on.
    page->checkBoxccw->setChecked(false);
    EXPECT_TRUE(op->ccw);
    page->comboBox_shape_setting->setCurrentIndex(1);
    EXPECT_EQ(op->shapType, ZrAddArcOperation::CIRCLE);

    // The unit switch converts the radius with the width.
    b.doc.OnMM();
    EXPECT_EQ(page->lineEdit_size->text(), "0.127");
    EXPECT_EQ(page->lineEdit_custom_radius->text(), "2.032");
    // Makes the page read its field once more. The 2.032 must now count as millimetres; taken as
    // mil it would give a radius of about 0.0516.
    Q_EMIT page->lineEdit_custom_radius->editingFinished();
    EXPECT_NEAR(op->radius, 2.032, 1e-12);
}

TEST(DrawArcPage, GrabbedAperturesShowTheirSizeAndStayTheArcsAperture) {
    const struct {
        bool mm;
        double x;
        const char* text;
        const char* unit;
    } cases[] = {{false, kSmallX, "7.87402", "mil"}, {true, kRectX, "0.5,0.3", "mm"}, {true, kObroundX, "1,0.6", "mm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DrawRig b(c.mm);
        ZrDrawArcWidget* page = b.Tool()->page_arc;
        b.Choose(b.doc.drawTool->radioButton_arc);
        Grab(b, page, page->toolButton_grab_aperture, c.x);
        ZrSymbol* grabbed = b.Current<ZrAddArcOperation>()->GetSymBol();
        EXPECT_EQ(page->lineEdit_size->text(), c.text);
        EXPECT_EQ(page->unit_label->text(), c.unit);
        b.Choose(b.doc.drawTool->radioButton_arc);
        // The round case is left out of the identity check. Its text, 7.87402 mil, turns back into
        // 0.2000001 mm and not exactly 0.2.
        if (c.x != kSmallX) {
            EXPECT_EQ(b.Current<ZrAddArcOperation>()->GetSymBol(), grabbed);
        }
    }
}

TEST(DrawArcPage, TypedClicksDrawAnArcThroughAThirdPoint) {
    DrawRig b(true);
    ZrDrawArcWidget* page = b.Tool()->page_arc;
    b.Choose(b.doc.drawTool->radioButton_arc);
    DrawRig::Enter(page->lineEdit_size, "0.2");
    b.Click(0, 10);
    b.Click(10, 10);
    auto* op = b.Current<ZrAddArcOperation>();
    // The clicks fix the two ends, and the pointer gives the third point that the space key
    // accepts.
    op->OnMouseMove(AcGePoint2d(5, 15));
    op->OnSpaceDown();
    const std::vector<ZrArc*> arcs = b.Entities<ZrArc>();
    ASSERT_EQ(arcs.size(), 1u);
    // (0,10), (10,10) and (5,15) are all 5 mm away from (5,10), so this is the only centre that
    // fits the three points.
    EXPECT_AT(arcs[0]->GetCenterPoint(), 5, 10);
    EXPECT_NEAR(Radius(arcs[0]->GetSymbol()), 0.1, 1e-12);
}

// ---- Polygon ----

TEST(DrawPolygonPage, KindAndPolarityReachTheOperationAndTwoClicksMakeARectangle) {
    DrawRig b(true);
    ZrDrawTool* tool = b.Tool();
    ZrDrawPolygonWidget* page = tool->page_polygon;
    b.Choose(tool->radioButton_polygon);
    auto* op = b.Current<ZrAddPolygonOperation>();
    QTest::mouseClick(page->radioButton_rect, Qt::LeftButton);
    EXPECT_EQ(op->shapType, ZrAddPolygonOperation::RECTANGLE);
    QTest::mouseClick(page->radioButton_any_shape, Qt::LeftButton);
    EXPECT_EQ(op->shapType, ZrAddPolygonOperation::POLYGON);
    // Back to the rectangle after both kinds were tried, because the two clicks below are meant as
    // its opposite corners.
    QTest::mouseClick(page->radioButton_rect, Qt::LeftButton);
    page->comboBox_polarity->setCurrentIndex(1);
    EXPECT_FALSE(op->positive);
    b.Click(1, 5);
    b.Click(4, 3);
    op->OnSpaceDown();
    const std::vector<ZrSurface*> surfaces = b.Entities<ZrSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_FALSE(surfaces[0]->IsPositive());
    // The corners were clicked from upper left to lower right, and the box sorts them: x from 1 to
    // 4, y from 3 to 5.
    EXPECT_TRUE(surfaces[0]->GetBoundBox().isEqual(BoundBox(1, 4, 3, 5), 1e-9));
}

// ---- Text ----

TEST(DrawTextPage, FieldsReachTheTextInMillimetres) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    ZrDrawTextWidget* page = tool->page_text;
    // The fonts beside the program, sorted, "simple" chosen.
    EXPECT_EQ(page->comboBox_Font->currentText(), "simple");
    EXPECT_LT(page->comboBox_Font->findText("block"), page->comboBox_Font->currentIndex());
    b.Choose(tool->radioButton_text);
    auto* op = b.Current<ZrAddStringOperation>();
    ASSERT_NE(op, nullptr);
    ZrString* text = op->getMainStringText();
    // The page and the operation share one text object, so what is typed into the fields below
    // shows up in the operation without being handed over again.
    ASSERT_EQ(text, page->Text());
    // The starting stroke width is 0.5 mil, which is 0.0127 mm, and the text object stores half of
    // it.
    EXPECT_NEAR(text->halfLineWidth, 0.00635, 1e-12);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(text->GetFontPath(), QString(QCoreApplication::applicationDirPath() + "/fonts/simple").toStdString());

    DrawRig::Enter(page->lineEdit_text, "HI1");
    DrawRig::Enter(page->lineEdit_width, "40");
    DrawRig::Enter(page->lineEdit_heigh, "80");
    page->comboBox_rotate->setCurrentText("270");
    page->comboBox_Mirror->setCurrentText("Yes");
    page->comboBox_polarity->setCurrentIndex(1);
    EXPECT_EQ(text->text, "HI1");
    // The character sizes are stored whole, not halved like the stroke: 40 mil is 1.016 mm and 80
    // mil is 2.032 mm.
    EXPECT_NEAR(text->charWidth, 1.016, 1e-12);
    EXPECT_NEAR(text->charHeight, 2.032, 1e-12);
    EXPECT_EQ(text->rotation, ROTATION_270);
    EXPECT_TRUE(text->mirror);
    EXPECT_FALSE(text->positive);

    // The unit switch converts all three lengths and leaves the text as it is.
    b.doc.OnMM();
    EXPECT_EQ(page->lineEdit_coarse->text(), "0.0127");
    EXPECT_EQ(page->lineEdit_width->text(), "1.016");
    EXPECT_EQ(page->lineEdit_heigh->text(), "2.032");
    for (QLabel* l : {page->unit_label, page->unit_label_2, page->unit_label_3}) EXPECT_EQ(l->text(), "mm");
    // The field changed from 40 to 1.016, but the text object was in millimetres all along and
    // must not be converted a second time.
    EXPECT_NEAR(text->charWidth, 1.016, 1e-12);
}

TEST(DrawTextPage, ATypedClickPlacesTheStrokesAndTheTextObjectIsReused) {
    DrawRig b(true);
    ZrDrawTool* tool = b.Tool();
    ZrDrawTextWidget* page = tool->page_text;
    b.Choose(tool->radioButton_text);
    DrawRig::Enter(page->lineEdit_text, "H1");
    DrawRig::Enter(page->lineEdit_width, "0.6");
    DrawRig::Enter(page->lineEdit_heigh, "1");
    DrawRig::Enter(page->lineEdit_coarse, "0.1");
    // The text follows the pointer; the click at the same place adds it.
    b.Current<ZrAddStringOperation>()->OnMouseMove(AcGePoint2d(20, 30));
    b.Click(20, 30);
    const std::vector<ZrSeg*> segs = b.Entities<ZrSeg>();
    // "H" has three strokes and "1" one in the fixture font.
    ASSERT_EQ(segs.size(), 4u);
    BoundBox box;
    for (ZrSeg* s : segs) {
        EXPECT_NEAR(Radius(s->GetSymbol()), 0.05, 1e-12);
        box.Combine(s->GetStartPoint().x, s->GetStartPoint().y);
        box.Combine(s->GetEndPoint().x, s->GetEndPoint().y);
    }
    // The limits are x from 20 to 20.9 and y from 30 to 31. The clicked point is thus the lower
    // left corner of the text, and the typed height of 1 is its full extent upwards.
    EXPECT_TRUE(box.isEqual(BoundBox(20, 20.9, 30, 31), 1e-9)) << box.minx << " " << box.maxx;

    // Closing and reopening makes a new operation with the same text object.
    ZrString* text = page->Text();
    tool->close_btn->click();
    b.doc.ShowDrawTool();
    EXPECT_EQ(b.Current<ZrAddStringOperation>()->getMainStringText(), text);
    EXPECT_EQ(text->text, "H1");
}

TEST(DrawTextPage, AGrabbedStrokeWidthIsShownInTheUnit) {
    DrawRig b(true);
    ZrDrawTextWidget* page = b.Tool()->page_text;
    b.Choose(b.doc.drawTool->radioButton_text);
    Grab(b, page, page->toolButton_Aperture, kSmallX);
    // The field shows the full width of the grabbed round aperture, while the text object stores
    // half of it, 0.1.
    EXPECT_EQ(page->lineEdit_coarse->text(), "0.2");
    EXPECT_NEAR(page->Text()->halfLineWidth, 0.1, 1e-12);
}
