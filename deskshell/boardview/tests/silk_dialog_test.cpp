// The silkscreen check dialog on loaded boards: the sides with findings,
// corners right after a check and centres after a side is chosen, the
// located finding (view, outline, layers), the keyboard walk, the missing
// silkscreen layer behind the busy dialog, the cleared result, the close
// button, and the check on a large real board.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "auditcore/copper/ZrSilkCheck.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/boardview/ZrCheckSilkDlg.h"
#include "deskshell/boardview/tests/analysis_fixture.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/testsupport/EventWaits.h"
#include "platform/testsupport/TestPaths.h"

using analysisfix::Flash;
using analysisfix::Gerber;

namespace {

// One Gerber stroke: selects aperture 10, moves to the first point without drawing (D02), then
// draws to the second (D01). Each command ends its own line, so strokes and flashes can be joined
// by plain string addition.
std::string Stroke(double x0, double y0, double x1, double y1) {
    using analysisfix::C;
    return "D10*\nX" + C(x0) + "Y" + C(y0) + "D02*\nX" + C(x1) + "Y" + C(y1) + "D01*\n";
}

// Both sides with pads at (10, 10) and (30, 20); the silkscreen strokes of a
// side cross the pads when asked, else run clear of them. Without a bottom
// silkscreen file when `bottomSilk` is false.
std::vector<std::pair<QString, std::string>> SilkBoard(bool topOnPads, bool bottomOnPads, bool bottomSilk = true) {
    const std::string pads = Flash(10, 10, 13) + Flash(30, 20, 13);
    // The first stroke runs from x 8 to 12 at y 10, through the pad at (10, 10); the second from y
    // 18 to 22 at x 30, through the pad at (30, 20). A side drawn this way has two findings, the
    // count the tests below ask for.
    const std::string onPads = Stroke(8, 10, 12, 10) + Stroke(30, 18, 30, 22);
    const std::string clear = Stroke(40, 35, 45, 35);
    std::vector<std::pair<QString, std::string>> files = {{"o.gko", Gerber(analysisfix::Rectangle(0, 0, 50, 40))},
                                                          {"top.gtl", Gerber(pads)},
                                                          {"bot.gbl", Gerber(pads)},
                                                          {"top.gts", Gerber(pads)},
                                                          {"bot.gbs", Gerber(pads)},
                                                          {"top.gto", Gerber(topOnPads ? onPads : clear)}};
    // Left out altogether rather than written empty, so that the step has no bottom silkscreen
    // layer to find.
    if (bottomSilk) files.push_back({"bot.gbo", Gerber(bottomOnPads ? onPads : clear)});
    return files;
}

struct SilkRig : layerfix::LayerRig {
    explicit SilkRig(const std::vector<std::pair<QString, std::string>>& files) : layerfix::LayerRig(files) {
        dialog = editfix::Attached<ZrCheckSilkDlg>(*this);
        // Shown, so that its lists are laid out for clicks.
        dialog->show();
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, eventwaits::kHangMs));
    }
    ZrCheckSilkDlg* dialog = nullptr;
    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    QStringList Sides() const { return Texts(dialog->listWidget_layer); }
    QStringList Positions() const { return Texts(dialog->listWidget_pos); }
    // The click is handled before mouseClick returns, so the lists and findings can be read
    // straight afterwards.
    void Check() const { QTest::mouseClick(dialog->pushButton_check, Qt::LeftButton); }
    // Clicks the entry as the user does: it becomes the selected one.
    static void Click(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        const QRect r = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Gathers the shapes anew at each call. The tests call it again after every step instead of
    // keeping the pointers, since locating another finding changes the outline.
    std::vector<ZrGeo*> Overlay() const {
        std::vector<ZrGeo*> out;
        ws()->GetSpirit()->GetGeoShps(out);
        return out;
    }
    // The layers come in the order of the step, so the expected lists must name the mask before
    // the silkscreen.
    std::vector<ZrLayerref*> Shown() const {
        std::vector<ZrLayerref*> out;
        for (ZrLayerref* l : doc.step()->GetAllLayerref())
            if (l->IsShow()) out.push_back(l);
        return out;
    }
};

// Six significant digits without trailing zeros: 10.0 gives "10" and 0.1234567 gives "0.123457".
// It must agree with the number format of the dialog, as the results are compared with its list
// texts.
QString N(double v) {
    return QString::number(v, 'g', 6);
}

// The view holds the box grown by the margin; the context may widen one
// axis to the window's proportions about the centre.
void ExpectViewAround(ZrWorkspace* ws, const BoundBox& box) {
    const BoundBox view = ws->GetActiveContext()->GetViewMatrix();
    const double m = ZrCheckSilkDlg::kViewMargin;
    // These four hold for any view large enough, even one zoomed far out; the last check of the
    // function rules that out by asking for an exact fit on one axis.
    EXPECT_LE(view.minx, box.minx - m + 1e-6);
    EXPECT_LE(view.miny, box.miny - m + 1e-6);
    EXPECT_GE(view.maxx, box.maxx + m - 1e-6);
    EXPECT_GE(view.maxy, box.maxy + m - 1e-6);
    // In a window wider in proportion than the grown box, y fits exactly and only x is widened; in
    // a taller one it is the other way round. The 1e-6 takes up rounding.
    const bool xFits = std::fabs(view.minx - (box.minx - m)) < 1e-6 && std::fabs(view.maxx - (box.maxx + m)) < 1e-6;
    const bool yFits = std::fabs(view.miny - (box.miny - m)) < 1e-6 && std::fabs(view.maxy - (box.maxy + m)) < 1e-6;
    EXPECT_TRUE(xFits || yFits);
}

// The four outline segments of the box in drawing order.
void ExpectOutline(const std::vector<ZrGeo*>& overlay, const BoundBox& box) {
    // Exactly four also shows that the outline of a finding located earlier was replaced and not
    // added to. It must be fatal, as the loop below indexes four shapes.
    ASSERT_EQ(overlay.size(), 4u);
    const AcGePoint2d corners[] = {
        {box.minx, box.miny}, {box.maxx, box.miny}, {box.maxx, box.maxy}, {box.minx, box.maxy}};
    for (int i = 0; i < 4; ++i) {
        // The type has to be settled before the static_cast, which checks nothing itself.
        ASSERT_EQ(overlay[i]->GetGeoType(), GEO_SEG);
        auto* seg = static_cast<ZrGeoSeg*>(overlay[i]);
        EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), 0.00508);
        EXPECT_EQ(seg->GetStartPoint(), corners[i]) << i;
        // The remainder closes the outline: segment 3 ends at corner (3 + 1) % 4 = 0, where
        // segment 0 began.
        EXPECT_EQ(seg->GetEndPoint(), corners[(i + 1) % 4]) << i;
    }
}

}  // namespace

TEST(SilkCheck, FindingsOnTheBottomOnlyListBottomSilkAndItsCentres) {
    SilkRig b(SilkBoard(false, true));
    b.Check();
    ASSERT_TRUE(b.dialog->TopFindings().empty());
    // A copy of the boxes, to compare with after the clicks that follow.
    const std::vector<BoundBox> bottom = b.dialog->BottomFindings();
    ASSERT_EQ(bottom.size(), 2u);
    EXPECT_EQ(b.Sides(), QStringList{"Bottom silk"});
    EXPECT_EQ(b.dialog->listWidget_layer->currentRow(), 0);
    // The current side is still the top one, which found nothing.
    EXPECT_TRUE(b.Positions().isEmpty());

    // Row 0 is already the current one, yet the click must still switch the side: the dialog
    // cannot rely on a change of row alone.
    SilkRig::Click(b.dialog->listWidget_layer, 0);
    EXPECT_EQ(b.dialog->CurrentSide(), ZrCheckSilkDlg::Side::Bottom);
    QStringList centres;
    // Bottom centres are written "Pos:x  y", while top centres and the corners of both sides read
    // "Pos X:x  Y:y". The exact text matters, double space included.
    for (const BoundBox& box : bottom) centres << "Pos:" + N(box.Center().x) + "  " + N(box.Center().y);
    EXPECT_EQ(b.Positions(), centres);

    // Choosing a position frames it and shows the bottom mask and silkscreen alone.
    QSignalSpy lp(b.bridge(), &ZrWinMsg::UpdateLP);
    const std::size_t redraws = b.Redraws();
    // Positions stand in the order of the findings, so row 1 belongs to bottom[1].
    SilkRig::Click(b.dialog->listWidget_pos, 1);
    ExpectViewAround(b.ws(), bottom[1]);
    ExpectOutline(b.Overlay(), bottom[1]);
    EXPECT_EQ(b.Shown(), (std::vector<ZrLayerref*>{b.Layer("bot.gbs"), b.Layer("bot.gbo")}));
    EXPECT_TRUE(b.Layer("bot.gbo")->IsWorkLayer());
    EXPECT_GE(lp.count(), 1);
    EXPECT_GT(b.Redraws(), redraws);
}

TEST(SilkCheck, RightAfterACheckThePositionsAreCornersAndAfterChoosingASideCentres) {
    SilkRig b(SilkBoard(true, true));
    b.Check();
    EXPECT_EQ(b.Sides(), (QStringList{"Top silk", "Bottom silk"}));
    const std::vector<BoundBox> top = b.dialog->TopFindings();
    ASSERT_EQ(top.size(), 2u);
    QStringList corners, centres;
    // For a box from (8, 9) to (12, 11) the corner text is "Pos X:8  Y:11", from the smallest x
    // and the largest y, and the centre text is "Pos X:10  Y:10".
    for (const BoundBox& box : top) {
        corners << "Pos X:" + N(box.minx) + "  Y:" + N(box.maxy);
        centres << "Pos X:" + N(box.Center().x) + "  Y:" + N(box.Center().y);
    }
    EXPECT_EQ(b.Positions(), corners);
    SilkRig::Click(b.dialog->listWidget_layer, 0);
    EXPECT_EQ(b.Positions(), centres);

    // The side chosen last stays across a new check.
    SilkRig::Click(b.dialog->listWidget_layer, 1);
    b.Check();
    EXPECT_EQ(b.dialog->CurrentSide(), ZrCheckSilkDlg::Side::Bottom);
    EXPECT_EQ(b.Positions().size(), static_cast<int>(b.dialog->BottomFindings().size()));
    // This start tells corners from centres on the bottom side, whose centre texts begin with
    // "Pos:". The new check has therefore filled the list again with corners.
    EXPECT_TRUE(b.Positions().front().startsWith("Pos X:"));
}

TEST(SilkCheck, TheKeyboardWalksThePositionsAndLocatesEachFinding) {
    SilkRig b(SilkBoard(true, false));
    b.Check();
    SilkRig::Click(b.dialog->listWidget_layer, 0);
    const std::vector<BoundBox> top = b.dialog->TopFindings();
    ASSERT_EQ(top.size(), 2u);
    SilkRig::Click(b.dialog->listWidget_pos, 0);
    ExpectOutline(b.Overlay(), top[0]);
    b.dialog->listWidget_pos->setFocus();
    // The key moves the current row without any click, so the dialog must locate a finding on a
    // change of row as well as on a mouse click.
    QTest::keyClick(b.dialog->listWidget_pos, Qt::Key_Down);
    EXPECT_EQ(b.dialog->listWidget_pos->currentRow(), 1);
    ExpectOutline(b.Overlay(), top[1]);
    ExpectViewAround(b.ws(), top[1]);
    EXPECT_EQ(b.Shown(), (std::vector<ZrLayerref*>{b.Layer("top.gts"), b.Layer("top.gto")}));
    QTest::keyClick(b.dialog->listWidget_pos, Qt::Key_Up);
    ExpectOutline(b.Overlay(), top[0]);
}

TEST(SilkCheck, AMissingSilkscreenLayerIsSaidBehindTheBusyDialogAndTheOtherSideStillListed) {
    SilkRig b(SilkBoard(true, false, false));
    b.dialog->move(120, 80);
    // What the busy dialog looks like while the message is up.
    QRect busyGeometry;
    bool busyModal = false;
    layerfix::BoxButton ok(QMessageBox::Ok);
    // Check does not return while the message box is up, so the busy dialog can be seen only from
    // within. The timer keeps firing because the event loop of the box handles it, and the last
    // values seen stay in the two variables.
    QTimer peek;
    QObject::connect(&peek, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* busy = qobject_cast<ZrLoadingDialog*>(w); busy && busy->isVisible()) {
                busyGeometry = busy->geometry();
                busyModal = busy->isModal();
            }
    });
    peek.start(2);
    b.Check();
    EXPECT_EQ(ok.texts, QStringList{ZrCheckSilkDlg::kNoSilkText});
    // The check dialog itself is hidden after the message, but its lists and findings are filled
    // all the same and can still be read.
    EXPECT_FALSE(b.dialog->isVisible());
    EXPECT_EQ(b.Sides(), QStringList{"Top silk"});
    EXPECT_EQ(b.dialog->TopFindings().size(), 2u);
    EXPECT_EQ(busyGeometry.size(), QSize(500, 500));
    EXPECT_TRUE(busyModal);
    // The busy dialog goes once control is back in the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            // Looks for the object whether visible or not, so a busy dialog that is merely hidden
            // would fail the test.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<ZrLoadingDialog*>(w)) return false;
            return true;
        },
        eventwaits::kHangMs));
}

TEST(SilkCheck, ClearResultEmptiesBothListsAndKeepsTheSide) {
    SilkRig b(SilkBoard(true, true));
    b.Check();
    SilkRig::Click(b.dialog->listWidget_layer, 1);
    b.dialog->ClearResult();
    EXPECT_TRUE(b.Sides().isEmpty());
    EXPECT_TRUE(b.Positions().isEmpty());
    EXPECT_TRUE(b.dialog->TopFindings().empty());
    EXPECT_TRUE(b.dialog->BottomFindings().empty());
    EXPECT_EQ(b.dialog->CurrentSide(), ZrCheckSilkDlg::Side::Bottom);
    // A side chosen now lists nothing.
    QListWidgetItem stray(QStringLiteral("Bottom silk"));
    b.dialog->LayerItemChange(&stray);
    EXPECT_TRUE(b.Positions().isEmpty());
}

TEST(SilkCheck, CloseClearsTheOutlineAndHidesWithoutARedraw) {
    SilkRig b(SilkBoard(true, false));
    b.Check();
    SilkRig::Click(b.dialog->listWidget_layer, 0);
    SilkRig::Click(b.dialog->listWidget_pos, 0);
    // Makes sure there is an outline to clear; otherwise the empty overlay after closing would
    // prove nothing.
    ASSERT_EQ(b.Overlay().size(), 4u);
    // Taken after the finding was located, so that only redraws caused by closing would raise the
    // count.
    const std::size_t redraws = b.Redraws();
    QTest::mouseClick(b.dialog->pushButton_close, Qt::LeftButton);
    EXPECT_TRUE(b.Overlay().empty());
    EXPECT_FALSE(b.dialog->isVisible());
    EXPECT_EQ(b.Redraws(), redraws);
}

TEST(SilkCheck, NoFindingsLeaveBothListsEmpty) {
    SilkRig b(SilkBoard(false, false));
    b.Check();
    EXPECT_TRUE(b.Sides().isEmpty());
    EXPECT_TRUE(b.Positions().isEmpty());
    // A job without a work step: nothing found, and the missing layers said.
    TestDocument empty;
    auto* dialog = new ZrCheckSilkDlg(&empty);
    // Set by hand because this dialog is made without the rig, on a document in which nothing was
    // opened.
    dialog->winMsg = empty.winMsg;
    layerfix::BoxButton ok(QMessageBox::Ok);
    QTest::mouseClick(dialog->pushButton_check, Qt::LeftButton);
    // One message in all, though the silkscreen is missing on both sides.
    EXPECT_EQ(ok.texts, QStringList{ZrCheckSilkDlg::kNoSilkText});
    EXPECT_EQ(dialog->listWidget_layer->count(), 0);
    EXPECT_EQ(dialog->listWidget_pos->count(), 0);
}

// The hellboard (gEDA's thermal test board) as a two-sided board: its
// fabrication drawing stands for both silkscreens over the copper of each
// side as the solder-mask openings.
TEST(SilkCheck, ALargeRealBoardListsWhatTheCheckFinds) {
    const std::filesystem::path folder = std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbv/example/hellboard";
    if (!std::filesystem::exists(folder / "hellboard.front.gbr")) GTEST_SKIP() << "no test data at " << folder;
    QTemporaryDir dir;
    const QString from = QString::fromStdString(folder.string()) + "/hellboard.";
    // The extension of the new name gives each copy its role. The front, back and fabrication
    // files are each copied twice, because every role needs a layer of its own; the copies go to a
    // temporary folder, which leaves the test data untouched.
    const std::pair<const char*, const char*> roles[] = {{"front.gbr", "top.gtl"}, {"back.gbr", "bot.gbl"},
                                                         {"front.gbr", "top.gts"}, {"back.gbr", "bot.gbs"},
                                                         {"fab.gbr", "top.gto"},   {"fab.gbr", "bot.gbo"}};
    QStringList names;
    for (const auto& r : roles) {
        ASSERT_TRUE(QFile::copy(from + r.first, dir.path() + "/" + r.second));
        names << r.second;
    }
    TestDocument doc;
    doc.Open(loadfix::FileUrls(dir.path(), names));
    auto* dialog = new ZrCheckSilkDlg(&doc);
    dialog->winMsg = doc.winMsg;
    QTest::mouseClick(dialog->pushButton_check, Qt::LeftButton);

    // Runs the check a second time, directly on the same workspace and step, to get the findings
    // that the dialog should have listed.
    ZrSilkCheck* check = ZrSilkCheck::Create();
    check->setWorkspace(doc.ws());
    check->setStep(doc.step());
    EXPECT_EQ(check->startCheck(), 0);
    // Without a finding the loop below would compare nothing and the test would pass idly.
    ASSERT_FALSE(check->vecTopArea.empty());
    ASSERT_EQ(dialog->TopFindings().size(), check->vecTopArea.size());
    ASSERT_EQ(dialog->BottomFindings().size(), check->vecBotArea.size());
    for (std::size_t i = 0; i < check->vecTopArea.size(); ++i) {
        const BoundBox& box = check->vecTopArea[i];
        // No side has been chosen, so the list still holds the corners of the top side, one row
        // for each box in the same order.
        EXPECT_EQ(dialog->listWidget_pos->item(static_cast<int>(i))->text(),
                  "Pos X:" + N(box.minx) + "  Y:" + N(box.maxy));
    }
    // Comes after the last use of vecTopArea and vecBotArea, which belong to the check.
    check->Release();
    std::printf("hellboard: %zu top and %zu bottom findings\n", dialog->TopFindings().size(),
                dialog->BottomFindings().size());
}

TEST(SilkCheck, TheFormWithFindingsInEnglish) {
    // Set before the rig builds the dialog, so that the form is made with its English texts.
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    SilkRig b(SilkBoard(true, true));
    EXPECT_EQ(b.dialog->windowTitle(), "Silkscreen Check");
    b.Check();
    SilkRig::Click(b.dialog->listWidget_layer, 0);
    // A side and a position are chosen so that the form is looked at with both lists filled and a
    // finding located.
    SilkRig::Click(b.dialog->listWidget_pos, 0);
    analysisfix::Look(b.dialog, PELLORA_PICTURE_DIR, "silk_check");
}
