// The board size dialog on loaded boards: the bounding-box profile of a
// selection, the rout-path algorithms over the selection or, after asking,
// the whole work layer, the failure on an empty layer, and the profile of
// a real outline file against its own coordinates.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>

#include "deskshell/boardview/ZrCalPCBSize.h"
#include "deskshell/boardview/tests/layer_fixture.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "platform/testsupport/TestPaths.h"

using namespace layerfix;

namespace {

// Gives a coordinate in ten-thousandths of a millimetre: 110 becomes 1100000. Rounding instead of
// truncating keeps a product just below a whole number from losing a unit.
std::string C(double v) { return std::to_string(static_cast<long long>(std::llround(v * 10000))); }

// Zero-width strokes (the centre line is the edge) along a closed rectangle.
std::string Rectangle(double x0, double y0, double x1, double y1) {
    // One D02 move to the first corner, then four D01 strokes, the last back to the start.
    // SelectRectangle counts on exactly these four.
    return "D11*\nX" + C(x0) + "Y" + C(y0) + "D02*\nX" + C(x1) + "Y" + C(y0) + "D01*\nX" + C(x1) + "Y" + C(y1) +
           "D01*\nX" + C(x0) + "Y" + C(y1) + "D01*\nX" + C(x0) + "Y" + C(y0) + "D01*\n";
}

// A board whose outline layer holds the rectangle (10,10)-(110,90) and, when
// asked, a short stroke outside it; the outline layer is the work layer.
struct SizeBoard : LayerRig {
    // The stray stroke runs from (130,150) to (140,150) and still uses D11, chosen in Rectangle's
    // text. With it the whole layer spans about 130 x 140 mm, against 100 x 80 for the rectangle,
    // so a test can tell which of the two was measured.
    explicit SizeBoard(bool stray = false)
        : LayerRig({{"top.gtl", editfix::Gerber(editfix::Flash(50, 50))},
                    {"o.gko", editfix::Gerber(Rectangle(10, 10, 110, 90) +
                                              (stray ? "X1300000Y1500000D02*\nX1400000Y1500000D01*\n" : ""))}}) {
        Roles(outline(), {});
        // Each test starts with nothing selected; those that need a selection call
        // SelectRectangle.
        outline()->ClearEntitySelected();
        dialog = editfix::Attached<ZrCalPCBSize>(*this);
    }
    ZrLayerref* outline() const { return Layer("o.gko"); }
    // Selects the rectangle's four strokes.
    void SelectRectangle() const {
        // Relies on the entities coming in file order, the rectangle's strokes before the stray
        // one. The size check covers a layer with fewer than four.
        std::vector<ZrEntity*> all = outline()->GetAllEntity();
        for (std::size_t i = 0; i < 4 && i < all.size(); ++i) all[i]->SetSelected(true);
    }
    BoundBox Profile() const { return doc.step()->GetProfBox(); }
    ZrCalPCBSize* dialog = nullptr;
};

// The tolerance is in millimetres and set by the caller: 1e-6 for the box button on the made
// board, 0.01 for the algorithms and the real outline.
void ExpectBox(const BoundBox& box, double x0, double y0, double x1, double y1, double tol) {
    EXPECT_NEAR(box.minx, x0, tol);
    EXPECT_NEAR(box.miny, y0, tol);
    EXPECT_NEAR(box.maxx, x1, tol);
    EXPECT_NEAR(box.maxy, y1, tol);
}

}  // namespace

TEST(BoardSize, InitNeedsAJobAWorkStepAndAWorkLayer) {
    SizeBoard b;
    EXPECT_TRUE(b.dialog->InitFromWorkLayer());
    EXPECT_EQ(b.dialog->lineEdit_size->text(), "0X0");
    EXPECT_TRUE(b.dialog->lineEdit_size->isReadOnly());
    // Job and work step stay in place here; only the work layer is taken away, so this failure is
    // due to it alone.
    for (ZrLayerref* l : b.doc.step()->GetAllLayerref()) l->SetWork(false);
    EXPECT_FALSE(b.dialog->InitFromWorkLayer());
    // This dialog is given no bridge, so it has no way to a job.
    ZrCalPCBSize unbound;
    EXPECT_FALSE(unbound.InitFromWorkLayer());
    // A button without a work layer does nothing at all.
    UsageRecords records;
    QSignalSpy size(b.dialog, &ZrCalPCBSize::UpdatePCBSize);
    QTest::mouseClick(b.dialog->btn_box, Qt::LeftButton);
    EXPECT_EQ(size.count(), 0);
    EXPECT_TRUE(records.ids.empty());
}

TEST(BoardSize, TheBoundingBoxOfTheSelectionBecomesARectangularProfile) {
    SizeBoard b(true);
    ASSERT_TRUE(b.dialog->InitFromWorkLayer());
    b.SelectRectangle();
    UsageRecords records;
    QSignalSpy size(b.dialog, &ZrCalPCBSize::UpdatePCBSize);
    QTest::mouseClick(b.dialog->btn_box, Qt::LeftButton);
    EXPECT_EQ(b.dialog->lineEdit_size->text(), "100.00X80.00mm");
    ASSERT_EQ(size.count(), 1);
    EXPECT_NEAR(size[0][0].toDouble(), 100.0, 1e-6);
    EXPECT_NEAR(size[0][1].toDouble(), 80.0, 1e-6);
    ExpectBox(b.Profile(), 10, 10, 110, 90, 1e-6);
    EXPECT_EQ(b.doc.step()->GetAllProfileGeoShape().size(), 4u);
    // The run clears the selection it used, which is why the second click below measures the whole
    // layer.
    EXPECT_EQ(editfix::SelectedCount(b.outline()), 0u);
    EXPECT_EQ(records.ids, std::vector<int>{ZrCalPCBSize::kUsageRecord});
    // Nothing selected: the whole layer, the stray stroke with it.
    QTest::mouseClick(b.dialog->btn_box, Qt::LeftButton);
    // The layer now reaches from x = 10 to x = 140, a width of about 130. The bound of 125 leaves
    // some slack and still rules out the rectangle's 100.
    EXPECT_GT(b.dialog->Width(), 125.0);
}

TEST(BoardSize, AnAlgorithmWithNothingSelectedAsksFirstAndNoChangesNothing) {
    // A pointer to member lets the same checks run for both algorithm buttons, each on a fresh
    // board.
    for (QPushButton* ZrCalPCBSize::*button : {&ZrCalPCBSize::btn_alg1, &ZrCalPCBSize::btn_alg2}) {
        SizeBoard b;
        ASSERT_TRUE(b.dialog->InitFromWorkLayer());
        const BoundBox before = b.Profile();
        UsageRecords records;
        QSignalSpy size(b.dialog, &ZrCalPCBSize::UpdatePCBSize);
        {
            // The block ends this answerer before the one for Yes is made, so the second question
            // cannot get No.
            BoxButton no(QMessageBox::No);
            QTest::mouseClick(b.dialog->*button, Qt::LeftButton);
            EXPECT_EQ(no.texts, QStringList{ZrCalPCBSize::kWholeLayerQuestion});
        }
        EXPECT_EQ(b.dialog->lineEdit_size->text(), "0X0");
        EXPECT_EQ(size.count(), 0);
        EXPECT_TRUE(records.ids.empty());
        EXPECT_EQ(b.Profile().IsValid(), before.IsValid());
        // The corners are compared only if the board had a valid profile to begin with; otherwise
        // it is enough that the profile is still invalid.
        if (before.IsValid()) ExpectBox(b.Profile(), before.minx, before.miny, before.maxx, before.maxy, 1e-9);

        // Yes: the whole work layer's rectangle gives the profile.
        BoxButton yes(QMessageBox::Yes);
        QTest::mouseClick(b.dialog->*button, Qt::LeftButton);
        EXPECT_EQ(yes.answered(), 1);
        // The spy and the usage records cover both clicks, so a single entry in each belongs to
        // the Yes click.
        ASSERT_EQ(size.count(), 1);
        EXPECT_EQ(b.dialog->lineEdit_size->text(), "100.00X80.00mm");
        ExpectBox(b.Profile(), 10, 10, 110, 90, 0.01);
        EXPECT_EQ(records.ids, std::vector<int>{ZrCalPCBSize::kUsageRecord});
        EXPECT_EQ(editfix::SelectedCount(b.outline()), 0u);
    }
}

TEST(BoardSize, AnAlgorithmOnASelectionAsksNothing) {
    SizeBoard b(true);
    ASSERT_TRUE(b.dialog->InitFromWorkLayer());
    b.SelectRectangle();
    // Should a question appear after all, it would get No and leave the size at 0X0, so the size
    // expected below also shows that none was asked.
    BoxButton any(QMessageBox::No);
    QTest::mouseClick(b.dialog->btn_alg1, Qt::LeftButton);
    EXPECT_EQ(any.answered(), 0);
    EXPECT_EQ(b.dialog->lineEdit_size->text(), "100.00X80.00mm");
    EXPECT_EQ(editfix::SelectedCount(b.outline()), 0u);
}

TEST(BoardSize, AnEmptyWorkLayerGivesNoSizeAndSaysSo) {
    for (QPushButton* ZrCalPCBSize::*button : {&ZrCalPCBSize::btn_box, &ZrCalPCBSize::btn_alg1}) {
        SizeBoard b;
        ASSERT_TRUE(b.dialog->InitFromWorkLayer());
        b.outline()->ClearAllEntity();
        QSignalSpy size(b.dialog, &ZrCalPCBSize::UpdatePCBSize);
        // Two answerers, because btn_alg1 meets an empty selection and first asks about the whole
        // layer, which takes Yes, before the failure message, which takes Ok. The failure text is
        // the last one for either button.
        BoxButton answers(QMessageBox::Ok);
        BoxButton yes(QMessageBox::Yes);
        QTest::mouseClick(b.dialog->*button, Qt::LeftButton);
        EXPECT_EQ(answers.texts.last(), ZrCalPCBSize::kFailedText);
        EXPECT_EQ(b.dialog->lineEdit_size->text(), "0X0");
        // A failure is signalled too, once, with -2 and -1 in place of a width and height.
        // SizeText turns that same pair into 0X0.
        ASSERT_EQ(size.count(), 1);
        EXPECT_EQ(size[0][0].toDouble(), -2.0);
        EXPECT_EQ(size[0][1].toDouble(), -1.0);
        EXPECT_EQ(b.dialog->Width(), -2.0);
        EXPECT_FALSE(b.Profile().IsValid());
    }
}

TEST(BoardSize, TheSizeTextHasTwoDecimalsInMillimetresWhateverTheUnit) {
    EXPECT_EQ(ZrCalPCBSize::SizeText(-2, -1), "0X0");
    EXPECT_EQ(ZrCalPCBSize::SizeText(100, 80), "100.00X80.00mm");
    // Rounded, not cut: 57.154 gives 57.15 and 0.005 gives 0.01.
    EXPECT_EQ(ZrCalPCBSize::SizeText(57.154, 0.005), "57.15X0.01mm");
    SizeBoard b(true);
    // The unit is changed before the measurement, and the text must still come out in millimetres.
    b.dialog->OnUnitChange(0);
    ASSERT_TRUE(b.dialog->InitFromWorkLayer());
    b.SelectRectangle();
    QTest::mouseClick(b.dialog->btn_box, Qt::LeftButton);
    EXPECT_EQ(b.dialog->lineEdit_size->text(), "100.00X80.00mm");
}

TEST(BoardSize, ARealOutlineGivesItsCentreLineBox) {
    const std::filesystem::path folder = std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    if (!std::filesystem::exists(folder / "board_outline.GKO")) GTEST_SKIP() << "no test data at " << folder;
    const QString dir = QString::fromStdString(folder.string());
    // The box of every coordinate of the outline file (inch, 2.4, modal
    // coordinates), which draws with a zero-size aperture.
    QFile file(dir + "/board_outline.GKO");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    BoundBox expected;
    double x = 0, y = 0;
    // Takes only lines that end in a D01 draw or a D02 move. Either axis may be absent, leaving
    // its group empty; other lines are skipped.
    const QRegularExpression coord(QStringLiteral("^(?:X(-?\\d+))?(?:Y(-?\\d+))?D0[12]\\*"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = coord.match(QString::fromLatin1(line.trimmed()));
        if (!m.hasMatch()) continue;
        // x and y live outside the loop because a line that names one axis keeps the other from
        // before. With four decimals in inches, 15000 is 1.5 inch, or 38.1 mm.
        if (m.capturedLength(1)) x = m.captured(1).toDouble() / 1e4 * 25.4;
        if (m.capturedLength(2)) y = m.captured(2).toDouble() / 1e4 * 25.4;
        expected.Combine(x, y);
    }
    // Stops here if no line matched, so that the dialog is not compared with an empty box.
    ASSERT_TRUE(expected.IsValid());

    TestDocument doc;
    doc.Open(loadfix::FileUrls(dir, {"board_outline.GKO", "top_copper.GTL", "bottom_copper.GBL", "ncdrill.DRD"}));
    ZrLayerref* outline = nullptr;
    // Looks for the layer by the name of the file it was read from; layers without a file format
    // are passed over.
    for (ZrLayerref* l : doc.step()->GetAllLayerref())
        if (l->GetFileFormat() && QString::fromStdWString(l->GetFileFormat()->GetFileName()) == "board_outline.GKO")
            outline = l;
    ASSERT_NE(outline, nullptr);
    doc.step()->SetShowLayerref(outline, true);
    doc.step()->SetWorkLayerref(outline, true);
    // The document is the parent and deletes the dialog. The bridge must be set before
    // InitFromWorkLayer, which fails without one.
    auto* dialog = new ZrCalPCBSize(&doc);
    dialog->winMsg = doc.winMsg;
    ASSERT_TRUE(dialog->InitFromWorkLayer());
    QSignalSpy size(dialog, &ZrCalPCBSize::UpdatePCBSize);
    QTest::mouseClick(dialog->btn_box, Qt::LeftButton);
    ExpectBox(doc.step()->GetProfBox(), expected.minx, expected.miny, expected.maxx, expected.maxy, 0.01);
    ASSERT_EQ(size.count(), 1);
    EXPECT_NEAR(size[0][0].toDouble(), expected.maxx - expected.minx, 0.01);
    EXPECT_NEAR(size[0][1].toDouble(), expected.maxy - expected.miny, 0.01);
    EXPECT_EQ(dialog->lineEdit_size->text(),
              ZrCalPCBSize::SizeText(expected.maxx - expected.minx, expected.maxy - expected.miny));
}

TEST(BoardSize, TheDialogAsTheUserSeesIt) {
    SizeBoard b(true);
    ASSERT_TRUE(b.dialog->InitFromWorkLayer());
    b.SelectRectangle();
    QTest::mouseClick(b.dialog->btn_box, Qt::LeftButton);
    b.dialog->show();
    // Widths and heights are settled only once the window is exposed and its pending events are
    // handled, so the measuring below waits for both.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.dialog, eventwaits::kHangMs));
    QCoreApplication::processEvents();
    for (QAbstractButton* button : b.dialog->findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    // The wrapped note shows whole.
    EXPECT_GE(b.dialog->label_note->height(), b.dialog->label_note->heightForWidth(b.dialog->label_note->width()));
    EXPECT_TRUE(b.dialog->grab().save(PictureDir(PELLORA_PICTURE_DIR) + "/board-size.png"));
}
