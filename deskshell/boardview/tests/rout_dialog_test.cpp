// The rout length dialog on loaded boards: the frame and drill choices, the
// analysis into a rout data layer (the windows told before an older one
// goes), the cutter paths and their figures, the refused diameters, the
// board without an outline loop, the two-outline warning, and the length
// of a real outline against the file's own segments.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>

#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/ZrRoutingAnalyze.h"
#include "deskshell/boardview/tests/analysis_fixture.h"
#include "deskshell/shell/ZrTranslate.h"
#include "platform/testsupport/TestPaths.h"
#include "deskshell/testsupport/EventWaits.h"

using analysisfix::Gerber;
using analysisfix::Rectangle;

namespace {

// A 60 x 40 mm board outline of 0.2 mm strokes, a copper pad and two drill
// files of 80 and 120 holes inside it.
std::vector<std::pair<QString, std::string>> RoutBoard(const std::string& outline = Rectangle(0, 0, 60, 40, 10)) {
    return {{"board.gko", Gerber(outline)},
            {"top.gtl", Gerber(analysisfix::Flash(30, 20, 13))},
            {"bot.gbl", Gerber(analysisfix::Flash(30, 20, 13))},
            {"a.drl", analysisfix::Drill(80, 5, 5)},
            {"b.drl", analysisfix::Drill(120, 5, 20)}};
}

struct RoutRig : layerfix::LayerRig {
    explicit RoutRig(const std::vector<std::pair<QString, std::string>>& files = RoutBoard())
        : layerfix::LayerRig(files) {
        // The layers carry their file names, as a user may have named them.
        for (ZrLayerref* l : doc.step()->GetAllLayerref())
            if (l->GetFileFormat()) l->GetLayer()->SetName(l->GetFileFormat()->GetFileName().c_str());
        dialog = editfix::Attached<ZrRoutingAnalyze>(*this);
    }
    ZrRoutingAnalyze* dialog = nullptr;
    QStringList Entries(QComboBox* combo) const {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
        return out;
    }
    QString Name(ZrLayerref* l) const { return QString::fromWCharArray(l->GetLayer()->GetName()); }
    QStringList DataNames() const {
        QStringList out;
        for (ZrLayerref* l : ZrRoutingAnalyze::DataLayers(doc.step())) out << Name(l);
        return out;
    }
    QStringList Figures() const {
        return {dialog->lineEdit_routcnt->text(), dialog->lineEdit_routlen->text(), dialog->lineEdit_unitrout->text()};
    }
    void Press(QPushButton* b) const { QTest::mouseClick(b, Qt::LeftButton); }
    void Analyse(const QString& frame) const {
        dialog->comboBox_gko->setCurrentText(frame);
        Press(dialog->btn_rout);
    }
};

}  // namespace

TEST(RoutLength, TheChoicesListEveryLayerAndPreselectTheOutlineAndTheBusiestDrill) {
    RoutRig b;
    ASSERT_TRUE(b.dialog->InitLayers());
    QStringList names{"<NULL>"};
    for (ZrLayer* l : b.doc.ws()->GetCurJob()->GetLayers()) names << QString::fromWCharArray(l->GetName());
    EXPECT_EQ(b.Entries(b.dialog->comboBox_gko), names);
    EXPECT_EQ(b.Entries(b.dialog->comboBox_drl), names);
    EXPECT_FALSE(b.dialog->comboBox_gko->itemData(0).isValid());
    // The outline found when the board was opened is the frame; the drill
    // file of 120 holes is preferred to the one of 80.
    EXPECT_EQ(b.dialog->comboBox_gko->currentText(), "board.gko");
    EXPECT_EQ(b.dialog->comboBox_drl->currentText(), "b.drl");
    EXPECT_EQ(b.Figures(), (QStringList{"0", "0.0", "0.0"}));

    // A layer named "set" wins over the outline; empty drill layers leave "<NULL>".
    b.Layer("top.gtl")->GetLayer()->SetName(L"set");
    b.Layer("a.drl")->ClearAllEntity();
    b.Layer("b.drl")->ClearAllEntity();
    ASSERT_TRUE(b.dialog->InitLayers());
    EXPECT_EQ(b.dialog->comboBox_gko->currentText(), "set");
    EXPECT_EQ(b.dialog->comboBox_drl->currentIndex(), 0);
    EXPECT_EQ(b.dialog->comboBox_drl->currentText(), "<NULL>");
}

TEST(RoutLength, InitNeedsAJobAndAWorkStep) {
    TestDocument doc;
    ZrRoutingAnalyze dialog;
    EXPECT_FALSE(dialog.InitLayers());
    dialog.winMsg = doc.winMsg;
    EXPECT_FALSE(dialog.InitLayers());
    EXPECT_EQ(dialog.comboBox_gko->count(), 1);
    EXPECT_EQ(dialog.comboBox_drl->currentText(), "<NULL>");
    // Buttons without a job do nothing.
    UsageRecords records;
    QTest::mouseClick(dialog.btn_rout, Qt::LeftButton);
    QTest::mouseClick(dialog.btn_gen, Qt::LeftButton);
    EXPECT_TRUE(records.ids.empty());
}

TEST(RoutLength, AnalysisMakesTheDataLayerTheWorkLayerAndTellsTheWindowsFirst) {
    RoutRig b;
    ASSERT_TRUE(b.dialog->InitLayers());
    // "<NULL>" as frame: nothing happens.
    b.dialog->comboBox_gko->setCurrentIndex(0);
    QSignalSpy layers(b.bridge(), &ZrWinMsg::UpdateLayer);
    b.Press(b.dialog->btn_rout);
    EXPECT_EQ(layers.count(), 0);
    EXPECT_TRUE(b.DataNames().isEmpty());

    b.Analyse(QStringLiteral("board.gko"));
    ASSERT_EQ(b.DataNames(), QStringList{"board.data"});
    ZrLayerref* data = ZrRoutingAnalyze::DataLayers(b.doc.step()).front();
    EXPECT_TRUE(data->IsWorkLayer());
    EXPECT_GE(layers.count(), 1);

    // A second analysis replaces board.data: the windows hear of it while
    // the old layer is still in the step.
    std::vector<bool> oldStillThere;
    QObject::connect(b.bridge(), &ZrWinMsg::UpdateLayer, [&] {
        const std::vector<ZrLayerref*> all = b.doc.step()->GetAllLayerref();
        oldStillThere.push_back(std::find(all.begin(), all.end(), data) != all.end());
    });
    b.Analyse(QStringLiteral("board.gko"));
    ASSERT_FALSE(oldStillThere.empty());
    EXPECT_TRUE(oldStillThere.front());
    EXPECT_EQ(b.DataNames(), QStringList{"board.data"});
}

TEST(RoutLength, GenerateShowsTheCutterPathsOfTheOneDataLayer) {
    RoutRig b;
    ASSERT_TRUE(b.dialog->InitLayers());
    b.Analyse(QStringLiteral("board.gko"));
    UsageRecords records;
    b.Press(b.dialog->btn_gen);
    EXPECT_EQ(records.ids, std::vector<int>{ZrRoutingAnalyze::kUsageRecord});

    // The same cutter paths built here on the data layer give the figures.
    RoutingToolPath paths;
    paths.routLayerref = ZrRoutingAnalyze::DataLayers(b.doc.step()).front();
    paths.firstToolDiameter = 1.6;
    paths.secondToolDiameter = 1.0;
    paths.thirdToolDiameter = 0.8;
    paths.CreateToolPath();
    ASSERT_TRUE(paths.TempWriteLog());
    ASSERT_GT(paths.toolPaths.size(), 0u);
    EXPECT_EQ(b.Figures(),
              (QStringList{QString::number(paths.toolPaths.size()), ZrRoutingAnalyze::MetreText(paths.routTravel),
                           ZrRoutingAnalyze::MetreText(paths.routTravelPerSquareMetre)}));
    // Around a 60 x 40 mm outline the path is about 0.2 m long.
    EXPECT_NEAR(paths.routTravel, 0.2, 0.02);
    EXPECT_TRUE(b.dialog->lineEdit_routlen->text().endsWith('m'));
}

TEST(RoutLength, GenerateComputesNothingWithoutExactlyOneDataLayer) {
    RoutRig b({{"board.gko", Gerber(Rectangle(0, 0, 60, 40, 10))},
               {"panel.gko", Gerber(Rectangle(-10, -10, 70, 50, 10))},
               {"top.gtl", Gerber(analysisfix::Flash(30, 20, 13))},
               {"bot.gbl", Gerber(analysisfix::Flash(30, 20, 13))},
               {"a.drl", analysisfix::Drill(10, 5, 5)}});
    ASSERT_TRUE(b.dialog->InitLayers());
    b.Analyse(QStringLiteral("board.gko"));
    b.Analyse(QStringLiteral("panel.gko"));
    EXPECT_EQ(b.DataNames(), (QStringList{"board.data", "panel.data"}));
    UsageRecords records;
    QSignalSpy layers(b.bridge(), &ZrWinMsg::UpdateLayer);
    b.Press(b.dialog->btn_gen);
    EXPECT_EQ(b.Figures(), (QStringList{"0", "0.0", "0.0"}));
    EXPECT_EQ(records.ids, std::vector<int>{ZrRoutingAnalyze::kUsageRecord});
    EXPECT_EQ(layers.count(), 1);

    // A name ending in "Data" is no data layer: one is left, and it counts.
    for (ZrLayerref* l : ZrRoutingAnalyze::DataLayers(b.doc.step()))
        if (b.Name(l) == "panel.data") l->GetLayer()->SetName(L"panel.Data");
    EXPECT_EQ(b.DataNames(), QStringList{"board.data"});
    b.Press(b.dialog->btn_gen);
    EXPECT_NE(b.dialog->lineEdit_routcnt->text(), "0");
    EXPECT_NE(b.dialog->lineEdit_routlen->text(), "0.0");
}

TEST(RoutLength, DiametersOfZeroOrLessOrNoNumberAreRefused) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"lineEdit_big", "0"}, {"lineEdit_mid", ""}, {"lineEdit_small", "-0.5"}, {"lineEdit_big", "0.0"}};
    for (const auto& c : cases) {
        RoutRig b;
        ASSERT_TRUE(b.dialog->InitLayers());
        b.Analyse(QStringLiteral("board.gko"));
        b.dialog->findChild<QLineEdit*>(c.field)->setText(c.text);
        layerfix::BoxButton ok(QMessageBox::Ok);
        b.Press(b.dialog->btn_gen);
        EXPECT_EQ(ok.texts, QStringList{ZrRoutingAnalyze::kBadDiameterText}) << c.field << " " << c.text;
        EXPECT_EQ(b.Figures(), (QStringList{"0", "0.0", "0.0"})) << c.field << " " << c.text;
    }
}

TEST(RoutLength, WithoutAnOutlineLoopTheLengthsAreZeroAndSaidSo) {
    // A frame layer left empty: a data layer without rout nets.
    RoutRig b;
    ASSERT_TRUE(b.dialog->InitLayers());
    b.Layer("board.gko")->ClearAllEntity();
    b.Analyse(QStringLiteral("board.gko"));
    ASSERT_EQ(b.DataNames(), QStringList{"board.data"});
    layerfix::BoxButton ok(QMessageBox::Ok);
    b.Press(b.dialog->btn_gen);
    EXPECT_EQ(ok.texts, QStringList{ZrRoutingAnalyze::kNoOutlineText});
    EXPECT_EQ(b.dialog->lineEdit_routlen->text(), "0.00m");
    EXPECT_EQ(b.dialog->lineEdit_unitrout->text(), "0.00m");
}

TEST(RoutLength, TwoOutlinesCloseTogetherAreReportedInAMessageBox) {
    RoutRig b(RoutBoard(Rectangle(0, 0, 20, 20, 10) + Rectangle(21, 0, 41, 20, 10)));
    ASSERT_TRUE(b.dialog->InitLayers());
    layerfix::BoxButton ok(QMessageBox::Ok);
    b.Analyse(QStringLiteral("board.gko"));
    // The box appears once control is back in the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.answered() > 0; }, eventwaits::kHangMs));
    ASSERT_EQ(ok.texts.size(), 1);
    EXPECT_TRUE(ok.texts.front().contains("board.gko")) << ok.texts.front().toStdString();
}

TEST(RoutLength, ARealOutlineGivesTheLengthOfItsOwnSegmentsAroundTheCutter) {
    const std::filesystem::path folder =
        std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/kicad-older";
    const QString outlineName = QStringLiteral("chibi_2024-Edge.Cuts.gbr");
    if (!std::filesystem::exists(folder / outlineName.toStdString())) GTEST_SKIP() << "no test data at " << folder;
    const QString dir = QString::fromStdString(folder.string());
    // The file's own segments (millimetres, 4.6), each drawn from the last point.
    QFile file(dir + "/" + outlineName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRegularExpression coord(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0([12])\\*"));
    double x = 0, y = 0, millimetres = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = coord.match(QString::fromLatin1(line.trimmed()));
        if (!m.hasMatch()) continue;
        const double nx = m.captured(1).toDouble() / 1e6, ny = m.captured(2).toDouble() / 1e6;
        if (m.captured(3) == "1") millimetres += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
    }
    ASSERT_GT(millimetres, 0.0);

    TestDocument doc;
    doc.Open(loadfix::FileUrls(dir, {outlineName, "chibi_2024-F.Cu.gbr", "chibi_2024.drl"}));
    auto* dialog = new ZrRoutingAnalyze(&doc);
    dialog->winMsg = doc.winMsg;
    ASSERT_TRUE(dialog->InitLayers());
    // The outline file is the preselected frame.
    auto* frame = static_cast<ZrLayer*>(dialog->comboBox_gko->currentData().value<void*>());
    ASSERT_NE(frame, nullptr);
    const ZrLayerref* frameRef = doc.step()->GetLayerrefByLayer(frame);
    ASSERT_TRUE(frameRef && frameRef->GetFileFormat());
    EXPECT_EQ(QString::fromStdWString(frameRef->GetFileFormat()->GetFileName()), outlineName);
    QTest::mouseClick(dialog->btn_rout, Qt::LeftButton);
    QTest::mouseClick(dialog->btn_gen, Qt::LeftButton);
    RoutingToolPath paths;
    paths.routLayerref = ZrRoutingAnalyze::DataLayers(doc.step()).front();
    paths.firstToolDiameter = 1.6;
    paths.secondToolDiameter = 1.0;
    paths.thirdToolDiameter = 0.8;
    paths.CreateToolPath();
    ASSERT_TRUE(paths.TempWriteLog());
    // The test's own sum over the cutter paths' segments, the closing edge
    // of closed paths included, is the rout length in metres.
    double pathMillimetres = 0;
    const ToolPath* outline = nullptr;
    for (const ToolPath* p : paths.toolPaths) {
        for (std::size_t i = 1; i < p->points.size(); ++i) pathMillimetres += p->points[i].distanceTo(p->points[i - 1]);
        if (p->closed && p->points.size() > 1) pathMillimetres += p->points.back().distanceTo(p->points.front());
        if (p->kind == OutLine) outline = p;
    }
    EXPECT_NEAR(paths.routTravel, pathMillimetres / 1000.0, 1e-6);
    EXPECT_EQ(dialog->lineEdit_routlen->text(), ZrRoutingAnalyze::MetreText(pathMillimetres / 1000.0));
    EXPECT_EQ(dialog->lineEdit_routcnt->text(), QString::number(paths.toolPaths.size()));
    // The big cutter goes round the file's outline at its radius: the
    // file's length plus one turn of the cutter, within the corner polygons.
    ASSERT_NE(outline, nullptr);
    double outlineMillimetres = 0;
    for (std::size_t i = 0; i < outline->points.size(); ++i)
        outlineMillimetres += outline->points[i].distanceTo(outline->points[(i + 1) % outline->points.size()]);
    EXPECT_NEAR(outlineMillimetres, millimetres + M_PI * 1.6, 0.005 * millimetres);
    EXPECT_GE(paths.routTravel * 1000.0, millimetres);
}

TEST(RoutLength, TheFormInEnglishShowsItsFiguresWhole) {
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    RoutRig b;
    EXPECT_EQ(b.dialog->windowTitle(), "Calculate Routing Distance");
    ASSERT_TRUE(b.dialog->InitLayers());
    b.Analyse(QStringLiteral("board.gko"));
    b.Press(b.dialog->btn_gen);
    analysisfix::Look(b.dialog, PELLORA_PICTURE_DIR, "rout_length");
}
