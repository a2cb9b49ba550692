// The board written out as a user writes it, and read back: the layer PDF
// from the File menu with its preview, the ODB++ archive and the Gerber
// layers through the keys the user gives those commands in the shortcut
// settings (no menu holds them), each re-opened in a new tab.
#include "tests/desktop/desktop_checks.h"
#include "tests/desktop/desktop_session.h"

#include <QPrintPreviewWidget>

#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/CTabWidget.h"

namespace desktop {
namespace {

// "Export PDF" of the dialog, answered in the save dialog with NAME.pdf in
// the work folder: the text of each page of the file; every page is
// rendered by pdftoppm and has something drawn on it.
QStringList ExportPdf(Session& s, ZrPDFExport* pdf, const QString& name) {
    const QString folder = s.work.path();
    const QString file = QStringLiteral("%1/%2.pdf").arg(folder, name);
    s.AnswerFileDialog(folder, {name + QStringLiteral(".pdf")});
    QTest::mouseClick(pdf->btn_export, Qt::LeftButton);
    if (!QTest::qWaitFor([file] { return PdfWritten(file); }, 60000)) return {};
    s.Step(name + QStringLiteral(" PDF written"));
    const QStringList texts = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QLatin1Char('\f'));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), file,
                                        QStringLiteral("%1/%2-page").arg(folder, name)});
    const QStringList pictures = QDir(folder).entryList({name + QStringLiteral("-page*.png")}, QDir::Files, QDir::Name);
    for (const QString& picture : pictures)
        EXPECT_GT(DrawnPixels(QImage(folder + "/" + picture)), 0) << picture.toStdString() << " " << s.At();
    // pdftotext ends every page with a form feed.
    const QStringList pages = texts.mid(0, texts.size() - 1);
    EXPECT_EQ(pictures.size(), pages.size()) << s.At();
    return pages;
}

QStringList Lowered(const QStringList& names) {
    QStringList lowered;
    for (const QString& name : names) lowered << name.toLower();
    return lowered;
}

QMap<QString, int> Lowered(const QMap<QString, int>& counts) {
    QMap<QString, int> lowered;
    for (auto it = counts.begin(); it != counts.end(); ++it) lowered[it.key().toLower()] = it.value();
    return lowered;
}

}  // namespace

DESKTOP_FLOW(DesktopExport, TheLayerPdfWithItsPreview) {
    ASSERT_TRUE(LogIn(QStringLiteral("pdf@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    ZrAuditWidget* audit = Audit();
    ClickMenu(audit->menuBar(), audit->menuFile, audit->actExportPdf);
    ASSERT_TRUE(QTest::qWaitFor([audit] { return audit->pdfExport && audit->pdfExport->isVisible(); }, kWaitMs))
        << At();
    ZrPDFExport* pdf = audit->pdfExport;
    Step(QStringLiteral("PDF dialog and preview"));
    EXPECT_GT(pdf->widget->pageCount(), 0) << At();
    ASSERT_FALSE(pdf->ChosenLayers().empty()) << At();
    QStringList chosen;
    for (ZrLayerref* layer : pdf->ChosenLayers()) chosen << QString::fromWCharArray(layer->GetLayer()->GetName());

    // As it opens: every layer together on one page.
    EXPECT_TRUE(pdf->checkBox_combine->isChecked()) << At();
    EXPECT_EQ(pdf->widget->pageCount(), 1) << At();
    const QStringList together = ExportPdf(*this, pdf, QStringLiteral("together"));
    ASSERT_EQ(together.size(), 1) << At();
    EXPECT_TRUE(together.first().contains(QStringLiteral(" Combine Ratio:"))) << together.first().toStdString() << At();

    // "Combine" off: a page per layer, each headed by the layer's name.
    QTest::mouseClick(pdf->checkBox_combine, Qt::LeftButton);
    QTest::qWaitFor([pdf, &chosen] { return pdf->widget->pageCount() == chosen.size(); }, kWaitMs);
    Step(QStringLiteral("a page per layer"));
    EXPECT_EQ(pdf->widget->pageCount(), chosen.size()) << At();
    const QStringList pages = ExportPdf(*this, pdf, QStringLiteral("each"));
    ASSERT_EQ(pages.size(), chosen.size()) << At();
    for (int i = 0; i < chosen.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("[%1]").arg(chosen[i]))) << pages[i].toStdString() << At();
}

DESKTOP_FLOW(DesktopExport, TheOdbArchiveReopenedInANewTabHasTheSameLayersAndFeatures) {
    ASSERT_TRUE(LogIn(QStringLiteral("odb@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    const QStringList layers = LayerNames(Job());
    const QMap<QString, int> features = FeatureCounts(Job());
    AssignShortcut(QStringLiteral("Exportodb_Zfiles"), Qt::Key_T, Qt::ControlModifier);
    if (::testing::Test::HasFatalFailure()) return;

    const QString folder = work.path() + QStringLiteral("/odb");
    ASSERT_TRUE(QDir().mkpath(folder));
    AnswerFileDialog(work.path(), {QStringLiteral("odb")});
    BoxAnswers boxes([this] { Step(QStringLiteral("ODB export message")); });
    PressKey(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, 60000)) << At();
    EXPECT_EQ(boxes.Said(), QStringLiteral("Export ODB++ sucessed !")) << At();
    const QStringList archives = QDir(folder).entryList({QStringLiteral("*.tgz")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << At();

    ASSERT_TRUE(OpenInNewTab(folder, archives)) << boxes.Said().toStdString() << " " << At();
    Step(QStringLiteral("archive opened in a new tab"));
    EXPECT_EQ(Audit()->tabWidget->count(), 3) << At();  // the two designs and "+"
    // ODB++ keeps layer names in lower case: a layer the matrix does not
    // name by its kind (the drill) comes back as "drl".
    EXPECT_EQ(Lowered(LayerNames(Job())), Lowered(layers)) << At();
    EXPECT_EQ(Lowered(FeatureCounts(Job())), Lowered(features)) << At();
    EXPECT_GT(DrawnPixels(Frame()), 0) << At();
}

// A design opened from Gerber files has no converted folder to copy: the
// key of "Export Gerber" says how the layers are written instead, and the
// layer menu's "outputLayer" writes each; the files opened in a new tab
// give the same layers with the same features.
DESKTOP_FLOW(DesktopExport, GerberLayersWrittenFromTheLayerMenuReopenInANewTab) {
    ASSERT_TRUE(LogIn(QStringLiteral("gerber@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    const QStringList layers = LayerNames(Job());
    const QMap<QString, int> features = FeatureCounts(Job());
    AssignShortcut(QStringLiteral("ExportGerber"), Qt::Key_G, Qt::ControlModifier);
    if (::testing::Test::HasFatalFailure()) return;
    {
        BoxAnswers boxes([this] { Step(QStringLiteral("Export Gerber message")); });
        PressKey(Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, kWaitMs)) << At();
        EXPECT_TRUE(boxes.Said().contains(QStringLiteral("use Export ODB++"))) << boxes.Said().toStdString() << At();
        EXPECT_TRUE(boxes.Said().contains(QStringLiteral("layer's menu"))) << boxes.Said().toStdString() << At();
    }

    // Each row's menu ▸ "outputLayer", saved under the name of the file the
    // layer came from, so that the layers are recognised again.
    const QString folder = work.path() + QStringLiteral("/gerber");
    ASSERT_TRUE(QDir().mkpath(folder));
    ZrAuditLP* panel = Audit()->leftPanel;
    QAction* output = nullptr;
    for (QAction* action : panel->layerMenu->actions())
        if (action->text() == QStringLiteral("outputLayer")) output = action;
    ASSERT_NE(output, nullptr) << At();
    const QStringList files = SampleNames();
    ASSERT_EQ(panel->RowCount(), files.size()) << At();
    for (int i = 0; i < panel->RowCount(); ++i) {
        ZrLayerItem* row = panel->Row(i);
        // The layer keeps the name of its file.
        const QString file = QFileInfo(QString::fromWCharArray(row->GetLayerref()->GetLayer()->GetOldName())).fileName();
        ASSERT_TRUE(files.contains(file)) << file.toStdString() << " " << At();
        AnswerFileDialog(folder, {file});
        QTest::mouseMove(row->label_right, row->label_right->rect().center());
        QTest::mouseClick(row->label_right, Qt::RightButton, Qt::NoModifier, row->label_right->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->layerMenu->isVisible(); }, kWaitMs)) << At();
        if (i == 0) Step(QStringLiteral("layer menu"));
        const QPoint at = panel->layerMenu->actionGeometry(output).center();
        QTest::mouseMove(panel->layerMenu, at);
        QTest::mouseClick(panel->layerMenu, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor([folder, file] { return QFileInfo(folder + "/" + file).size() > 0; }, kWaitMs))
            << file.toStdString() << " " << At();
    }
    Step(QStringLiteral("layers written"));

    ASSERT_TRUE(OpenInNewTab(folder, files)) << At();
    Step(QStringLiteral("Gerber files opened in a new tab"));
    EXPECT_EQ(LayerNames(Job()), layers) << At();
    EXPECT_EQ(FeatureCounts(Job()), features) << At();
    EXPECT_GT(DrawnPixels(Frame()), 0) << At();
}

}  // namespace desktop
