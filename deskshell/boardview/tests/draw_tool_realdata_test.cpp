// The drawing tool on a real board: a text placed with the text page on the
// silkscreen of the hellboard (gEDA's thermal test board), written as
// RS-274X and read back with the same strokes and stroke width; and each
// page of the dialog as the user sees it, saved as a picture.
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/export_test_util.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSeg.h"
#include "deskshell/boardview/tests/dialog_look.h"
#include "deskshell/boardview/tests/draw_tool_fixture.h"
#include "deskshell/shell/ZrTranslate.h"

using namespace drawfix;

namespace {

bool SameStroke(ZrSeg* a, ZrSeg* b) {
    auto near = [](AcGePoint2d p, AcGePoint2d q) { return p.distanceTo(q) < 1e-5; };
    return (near(a->GetStartPoint(), b->GetStartPoint()) && near(a->GetEndPoint(), b->GetEndPoint())) ||
           (near(a->GetStartPoint(), b->GetEndPoint()) && near(a->GetEndPoint(), b->GetStartPoint()));
}

}  // namespace

TEST(DrawToolRealData, TextOnTheHellboardSilkscreenSurvivesTheGerberExport) {
    const std::filesystem::path folder = std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbv/example/hellboard";
    if (!std::filesystem::exists(folder / "hellboard.fab.gbr")) GTEST_SKIP() << "no test data at " << folder;
    // Copper on both sides and the fabrication drawing as the top silkscreen.
    QTemporaryDir dir;
    const QString from = QString::fromStdString(folder.string()) + "/hellboard.";
    const std::pair<const char*, const char*> roles[] = {
        {"front.gbr", "top.gtl"}, {"back.gbr", "bot.gbl"}, {"fab.gbr", "top.gto"}};
    QStringList names;
    for (const auto& r : roles) {
        ASSERT_TRUE(QFile::copy(from + r.first, dir.path() + "/" + r.second));
        names << r.second;
    }
    TestDocument doc;
    doc.Open(loadfix::FileUrls(dir.path(), names));
    doc.ShowWindow();
    ZrLayerref* silk = nullptr;
    for (ZrLayerref* l : doc.step()->GetAllLayerref())
        if (std::wstring(l->GetLayer()->GetName()) == L"top.gto") silk = l;
    ASSERT_NE(silk, nullptr);
    for (ZrLayerref* l : doc.step()->GetAllLayerref()) l->SetAffect(false);
    doc.step()->SetWorkLayerref(silk, true);
    const std::size_t before = silk->GetAllEntity().size();
    ASSERT_GT(before, 0u);

    doc.OnMM();
    doc.ShowDrawTool();
    ZrDrawTool* tool = doc.drawTool;
    QTest::mouseClick(tool->radioButton_text, Qt::LeftButton);
    ZrDrawTextWidget* page = tool->page_text;
    DrawRig::Enter(page->lineEdit_text, "HELLO");
    DrawRig::Enter(page->lineEdit_width, "2");
    DrawRig::Enter(page->lineEdit_heigh, "3");
    DrawRig::Enter(page->lineEdit_coarse, "0.2");
    const BoundBox board = silk->GetBoundBox();
    const AcGePoint2d at(board.minx + 5, board.miny + 5);
    dynamic_cast<ZrAddStringOperation*>(doc.ws()->getOperation())->OnMouseMove(at);
    doc.ui->lineEdit_command->setText(QString::number(at.x, 'g', 12) + "," + QString::number(at.y, 'g', 12));
    doc.onCommandOkBtnClicked();

    std::vector<ZrSeg*> strokes;
    const std::vector<ZrEntity*> all = silk->GetAllEntity();
    for (std::size_t i = before; i < all.size(); ++i)
        if (auto* s = dynamic_cast<ZrSeg*>(all[i])) strokes.push_back(s);
    // H 3, E 4, L 2, L 2, O 4 strokes in the fixture font.
    ASSERT_EQ(strokes.size(), 15u);
    for (ZrSeg* s : strokes) EXPECT_NEAR(Radius(s->GetSymbol()), 0.1, 1e-12);

    ExportFormat format;
    format.unit = 1;
    format.integerDigits = 4;
    camio_test::GerberLayer back;
    camio_test::ReadGerber(export_test::WriteGerber(silk, format), back);
    std::vector<ZrSeg*> read;
    for (ZrEntity* e : back.layer->GetAllEntity())
        if (auto* s = dynamic_cast<ZrSeg*>(e)) read.push_back(s);
    ASSERT_GE(read.size(), strokes.size());
    for (ZrSeg* s : strokes) {
        const auto match = std::find_if(read.begin(), read.end(), [s](ZrSeg* r) { return SameStroke(s, r); });
        ASSERT_NE(match, read.end()) << s->GetStartPoint().x << "," << s->GetStartPoint().y;
        EXPECT_NEAR(Radius((*match)->GetSymbol()), 0.1, 1e-6);
        EXPECT_EQ((*match)->IsPositive(), s->IsPositive());
    }
}

TEST(DrawToolPictures, EveryPageShowsItsWholeForm) {
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    const std::pair<QRadioButton*, const char*> pages[] = {
        {tool->radioButton_line, "line"}, {tool->radioButton_pad, "pad"}, {tool->radioButton_arc, "arc"},
        {tool->radioButton_polygon, "polygon"}, {tool->radioButton_text, "text"}};
    for (const auto& p : pages) {
        b.Choose(p.first);
        if (p.first == tool->radioButton_line) QTest::mouseClick(tool->page_line->radioButton_value, Qt::LeftButton);
        if (p.first == tool->radioButton_arc) QTest::mouseClick(tool->page_arc->radioButton_value, Qt::LeftButton);
        dialoglook::Look(tool, folder, QStringLiteral("draw-tool-") + p.second);
    }
    // For a person to look at (PELLORA_SCREENSHOT names the file): the tool
    // beside the board it drew a few features on, taken from the X screen.
    const QByteArray file = qgetenv("PELLORA_SCREENSHOT");
    if (file.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    b.doc.OnMM();
    b.Choose(tool->radioButton_pad);
    DrawRig::Enter(tool->page_pad->lineEdit_nx, "3");
    DrawRig::Enter(tool->page_pad->lineEdit_dx, "1.5");
    b.Click(3, 6);
    b.Choose(tool->radioButton_line);
    QTest::mouseClick(tool->page_line->radioButton_none, Qt::LeftButton);
    b.ws()->ZoomHome();
    b.Click(1, 8);
    b.Click(12, 8);
    b.Current<ZrAddSegOperation>()->OnMouseMove(AcGePoint2d(12, 4));
    tool->move(b.doc.frameGeometry().topRight() - QPoint(tool->width() + 20, -80));
    tool->raise();
    // Taken once the tool is on the screen and the board's picture is drawn.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool, eventwaits::kHangMs));
    ASSERT_TRUE(FinishDrawing(b.ws()));
    EXPECT_TRUE(b.doc.screen()->grabWindow(0).save(QString::fromLocal8Bit(file)));
}
