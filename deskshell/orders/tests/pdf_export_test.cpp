// The layer PDF export over boards opened from Gerber files: its rows and
// options, the page geometry of every mode read back with pdfinfo and
// pdftotext, actual size measured on a 300 dpi raster, and the failures.

#include <QCheckBox>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

#include "boardkit/model/ZrLayer.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/orders/tests/pdf_test_support.h"
#include "deskshell/orders/zrPdfWidgetItem.h"

using pdf_test::fs::path;
using Rect = std::array<double, 4>;

namespace {

// A document over one Gerber layer per list of rectangles (files t.gtl,
// t.gbl, t.gto, ... in that order) and the export dialog over it.
struct ExportRig {
    // Declared first because target is built from tmp.path. Members are destroyed in reverse
    // order, so the dialog and then the document go before the folder their files lie in.
    tools_fixture::TempFolder tmp;
    pdf_test::GerberDocument doc;
    ZrPDFExport dlg;
    // Installs its message sink for the life of the rig, so a failing export adds a text here
    // instead of opening a modal box.
    pdf_test::Messages messages;
    path target = tmp.path / "out.pdf";
    QString proposed;

    // names is indexed in step with layers and without a check, so it needs at least as many
    // entries; a seventh layer needs a list of its own.
    explicit ExportRig(const std::vector<std::vector<Rect>>& layers,
                       std::vector<std::string> names = {"t.gtl", "t.gbl", "t.gto", "t.gbo", "t.gts", "t.gbs"}) {
        std::vector<path> files;
        for (std::size_t i = 0; i < layers.size(); ++i)
            files.push_back(tmp.Write(names[i], pdf_test::RectLayer(layers[i])));
        doc.OpenFiles(files);
        dlg.winMsg = doc.bridge;
        // The answer is read from target at the time of the call, and the name the dialog offers
        // is kept in proposed. The lambda holds this, so a rig has to stay where it was built.
        dlg.askFileName = [this](QWidget*, const QString&, const QString& name, const QString&) {
            proposed = name;
            return QString::fromStdString(target.string());
        };
        dlg.LoadLayerList();
        ChooseAll();
    }
    // Sets the row boxes first and then reports one click, so the dialog takes the new checks over
    // together. The null item stands for a click on no particular row.
    void ChooseAll() {
        for (zrPdfWidgetItem* row : dlg.Rows()) row->SetLayerChecked(true);
        dlg.OnItemClicked(nullptr);
    }
    // Exports and returns the file's pages.
    std::vector<pdf_test::PageInfo> Export() {
        // The pages are read from target whatever askFileName answers, so a test that replaced the
        // asker has to point it back at target first. Without a file there, pdfinfo fails, which
        // records a test failure and gives an empty list.
        dlg.on_btn_export_clicked();
        return pdf_test::Pages(target);
    }
};

TEST(PdfExport, RowsFollowTheJobAndShownLayers) {
    ExportRig rig({{{0, 0, 100, 80}}, {{0, 0, 50, 50}}, {{0, 0, 20, 20}}, {{0, 0, 10, 10}}});
    const std::vector<zrPdfWidgetItem*> rows = rig.dlg.Rows();
    ASSERT_EQ(rows.size(), 4u);
    // Layers named "data" or "rou" get no row; a hidden layer starts unchecked.
    ZrStep* step = rig.doc.step();
    // The four layers become two rows after the reload: refs[2] is row 0, hidden and so unchecked,
    // and refs[3] is row 1, shown and so checked. The later checks fetch Rows() again instead of
    // using rows, which was taken before the reload.
    std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    ASSERT_EQ(refs.size(), 4u);
    refs[0]->GetLayer()->SetName(L"data");
    refs[1]->GetLayer()->SetName(L"rou");
    refs[2]->SetShow(false);
    refs[3]->SetShow(true);
    EXPECT_TRUE(rig.dlg.LoadLayerList());
    ASSERT_EQ(rig.dlg.Rows().size(), 2u);
    for (zrPdfWidgetItem* row : rig.dlg.Rows()) {
        EXPECT_NE(row->LayerName(), QStringLiteral("data"));
        EXPECT_NE(row->LayerName(), QStringLiteral("rou"));
        EXPECT_FALSE(row->IsMirrorChecked());
    }
    EXPECT_FALSE(rig.dlg.Rows()[0]->IsLayerChecked());
    EXPECT_TRUE(rig.dlg.Rows()[1]->IsLayerChecked());
    // The constructor had chosen all four layers, so this also shows that a reload replaces the
    // earlier choice without a click.
    EXPECT_EQ(rig.dlg.ChosenLayers(), std::vector<ZrLayerref*>{refs[3]});

    // Only a click that changes the chosen set regenerates the preview.
    int previews = 0;
    // The preview widget emits paintRequested when it generates its pages, so the count is the
    // number of regenerations.
    QObject::connect(rig.dlg.widget, &QPrintPreviewWidget::paintRequested, [&previews] { ++previews; });
    rig.dlg.OnItemClicked(nullptr);
    EXPECT_EQ(previews, 0);
    // Row 0 starts unchecked, so this click adds its layer and the chosen set grows from one to
    // two.
    rig.dlg.Rows()[0]->checkBox_layer->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(rig.dlg.ChosenLayers().size(), 2u);
}

TEST(PdfExport, PageModeOptions) {
    ExportRig rig({{{0, 0, 100, 80}}});
    ZrPDFExport& d = rig.dlg;
    EXPECT_TRUE(d.checkBox_fit->isChecked());
    EXPECT_TRUE(d.checkBox_combine->isChecked());
    d.checkBox_OnePage->click();
    EXPECT_TRUE(d.checkBox_OnePage->isChecked());
    EXPECT_FALSE(d.checkBox_fit->isChecked());
    EXPECT_FALSE(d.checkBox_combine->isChecked());
    // One-page mode and combining exclude each other: checking combine here leaves one-page mode
    // and falls back to fit.
    d.checkBox_combine->click();
    EXPECT_TRUE(d.checkBox_fit->isChecked());
    EXPECT_FALSE(d.checkBox_OnePage->isChecked());
    d.checkBox_scale->click();
    EXPECT_TRUE(d.checkBox_scale->isChecked());
    EXPECT_FALSE(d.checkBox_fit->isChecked());
}

TEST(PdfExport, MirrorTogglesTheBottomLayers) {
    ExportRig rig({{{0, 0, 10, 10}}, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}},
                  {"t.gtl", "t.gbl", "t.gto", "t.gbo"});
    // By their extensions t.gbl and t.gbo are the bottom layers, hence two of four. The count is
    // compared, the names appear in the failure text, and MirroredLayers() has to list the same
    // names in row order.
    rig.dlg.checkBox_mirror->click();
    QStringList mirrored;
    for (zrPdfWidgetItem* row : rig.dlg.Rows())
        if (row->IsMirrorChecked()) mirrored.push_back(row->LayerName());
    EXPECT_EQ(mirrored.size(), 2) << mirrored.join(',').toStdString();
    EXPECT_EQ(rig.dlg.MirroredLayers(), mirrored);
    rig.dlg.checkBox_mirror->click();
    EXPECT_TRUE(rig.dlg.MirroredLayers().isEmpty());
    for (zrPdfWidgetItem* row : rig.dlg.Rows()) EXPECT_FALSE(row->IsMirrorChecked());
}

TEST(PdfExport, PageGeometryOfEveryMode) {
    enum Mode { Fit, Scale, Combination };
    const std::vector<Rect> board100x80 = {{0, 0, 100, 80}};
    const std::vector<Rect> square = {{0, 0, 100, 100}};
    const struct {
        const char* name;
        std::vector<std::vector<Rect>> layers;
        Mode mode;
        bool combine;
        // At 1:1 the 300 x 200 mm board is larger than an A4 sheet both ways and takes 2 x 2
        // pages. Layers printed apart are tiled over the common box, so even the 10 x 10 mm one
        // takes four pages: 3 x 4 = 12, against 4 when combined.
        std::size_t pages;
        // A square board has no longer side, and the modes settle the tie differently: fit and a
        // single-cell combination turn the page to landscape, while 1:1 stays portrait.
        bool landscape;
        // The picture has 190 mm of the 210 mm page side: 190 / 80 = 2.375 for the 100 x 80 board
        // and 190 / 100 = 1.9 for the square. Three squares go into a 2 x 2 grid, where two side
        // by side need 200 mm: 190 / 200 = 0.95.
        const char* ratio;  // in the header of page 1, or null
        const char* word;
    } cases[] = {
        {"fit, one layer", {board100x80}, Fit, true, 1, true, "Ratio:237.50%", "Combine"},
        {"1:1, three layers apart", {{{0, 0, 300, 200}}, {{0, 0, 10, 10}}, {{290, 190, 300, 200}}}, Scale, false, 12,
         true, "Ratio:100.00%", "PracticalSize"},
        {"1:1, combined", {{{0, 0, 300, 200}}, {{0, 0, 10, 10}}, {{290, 190, 300, 200}}}, Scale, true, 4, true,
         "Ratio:100.00%", "PracticalSize"},
        {"combination of three squares", {square, square, square}, Combination, false, 1, false, "Ratio:95.00%",
         "OnePage"},
        {"fit, square", {square}, Fit, true, 1, true, "Ratio:190.00%", nullptr},
        {"combination, square", {square}, Combination, false, 1, true, "Ratio:190.00%", nullptr},
        {"1:1, square", {square}, Scale, true, 1, false, nullptr, nullptr},
        {"fit, three layers", {board100x80, {{0, 0, 50, 40}}, {{50, 40, 100, 80}}}, Fit, false, 3, true, nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRig rig(c.layers);
        QCheckBox* mode = c.mode == Fit ? rig.dlg.checkBox_fit
                          : c.mode == Scale ? rig.dlg.checkBox_scale : rig.dlg.checkBox_OnePage;
        // The mode goes first and combine second, because choosing a mode can change combine:
        // one-page mode clears it. The combination cases keep combine false, since checking it
        // would lead back to fit.
        mode->setChecked(true);
        rig.dlg.checkBox_combine->setChecked(c.combine);
        const auto pages = rig.Export();
        ASSERT_EQ(pages.size(), c.pages);
        for (const auto& p : pages) EXPECT_EQ(p.landscape(), c.landscape);
        const QString first = pdf_test::PageText(rig.target, 1);
        if (c.ratio) {
            EXPECT_TRUE(first.contains(QLatin1String(c.ratio))) << first.toStdString();
        }
        if (c.word) {
            EXPECT_TRUE(first.contains(QLatin1String(c.word))) << first.toStdString();
        }
        // Just the end of the offered name is compared, a slash, the job name and .pdf, which
        // leaves the folder open. The file itself goes to target.
        EXPECT_TRUE(rig.proposed.endsWith(QStringLiteral("/") + QString::fromWCharArray(
                                                                     rig.doc.ws()->GetCurJob()->GetJobName()) +
                                          QStringLiteral(".pdf")))
            << rig.proposed.toStdString();
    }
}

TEST(PdfExport, FitPagesShareTheCommonBox) {
    // The second layer covers the lower-left quarter of the first, the third
    // the upper-right one: drawn over the common box, their pictures sit
    // where they lie on the board.
    ExportRig rig({{{0, 0, 100, 80}}, {{0, 0, 50, 40}}, {{50, 40, 100, 80}}});
    // Apart, each layer gets its own page. Fitted to its own box, a 50 x 40 quarter would be
    // scaled by 190 / 40 = 4.75 and look as large as the whole board, so half-size pictures prove
    // the common box.
    rig.dlg.checkBox_combine->setChecked(false);
    // Black drawing keeps the layer colours from falling on the light side of the grey level
    // DarkBox tests against.
    rig.dlg.checkBox_black->setChecked(true);
    ASSERT_EQ(rig.Export().size(), 3u);
    pdf_test::Keep(rig.target, "layers-fit-pages.pdf");
    // The pages follow the rows (the job's layer order): tell them apart by
    // their pictures.
    std::vector<QRect> boxes;
    for (int page = 1; page <= 3; ++page) {
        // At 50 dpi a pixel is about 0.5 mm, so the 15 skipped rows hide the top 7.6 mm with the
        // header. The board is about 468 pixels wide here and a quarter 234, which the tolerances
        // of 2 and 3 pixels keep well apart.
        boxes.push_back(pdf_test::DarkBox(pdf_test::Raster(rig.target, page, 50, rig.tmp.path), 15));
        ASSERT_FALSE(boxes.back().isNull());
    }
    // Sorting by width puts the whole board first. The two quarters are equally wide, so their
    // order is not settled here and the left edge tells them apart below.
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.width() > b.width(); });
    const QRect whole = boxes[0];
    const QRect low = boxes[1].left() < boxes[2].left() ? boxes[1] : boxes[2];
    const QRect high = boxes[1].left() < boxes[2].left() ? boxes[2] : boxes[1];
    EXPECT_NEAR(low.left(), whole.left(), 2);
    // Image rows count downwards, so the lower edge of the board is the bottom of the box.
    EXPECT_NEAR(low.bottom(), whole.bottom(), 2);
    EXPECT_NEAR(low.width(), whole.width() / 2, 3);
    EXPECT_NEAR(high.right(), whole.right(), 2);
    EXPECT_NEAR(high.top(), whole.top(), 2);
    EXPECT_NEAR(high.height(), whole.height() / 2, 3);
}

TEST(PdfExport, ActualSizeIsTrueToSize) {
    ExportRig rig({{{0, 0, 100, 80}}});
    rig.dlg.checkBox_scale->setChecked(true);
    rig.dlg.checkBox_black->setChecked(true);
    ASSERT_EQ(rig.Export().size(), 1u);
    pdf_test::Keep(rig.target, "layers-actual-size.pdf");
    const QImage page = pdf_test::Raster(rig.target, 1, 300, rig.tmp.path);
    // Below the header line.
    const QRect box = pdf_test::DarkBox(page, 150);
    ASSERT_FALSE(box.isNull());
    // 100 mm at 300 dpi is 100 / 25.4 x 300 = 1181 pixels, and 80 mm is 945. The layer is made of
    // filled regions, so no line width adds to the size.
    EXPECT_NEAR(box.width(), 1181, 3);
    EXPECT_NEAR(box.height(), 945, 3);
    // One page in each direction: centred.
    EXPECT_NEAR(box.center().x(), page.width() / 2.0, 3);
    EXPECT_NEAR(box.center().y(), page.height() / 2.0, 3);
}

TEST(PdfExport, HeaderOnlyInTheExport) {
    ExportRig rig({{{0, 0, 100, 80}}});
    const path preview = rig.tmp.path / "preview.pdf";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(preview.string()));
    printer.setResolution(300);
    rig.dlg.OnPaintRequested(&printer);
    // Checked before the text, so that a missing header cannot come from a missing or empty file.
    ASSERT_EQ(pdf_test::Pages(preview).size(), 1u);
    EXPECT_FALSE(pdf_test::Text(preview).contains(QStringLiteral("Ratio:")));
    rig.Export();
    EXPECT_TRUE(pdf_test::Text(rig.target).contains(QStringLiteral("Ratio:237.50%")));
}

TEST(PdfExport, FailuresWriteNothing) {
    ExportRig rig({{{0, 0, 100, 80}}});
    // Cancelled: no file, no message.
    rig.dlg.askFileName = pdf_test::Cancelled();
    rig.dlg.on_btn_export_clicked();
    EXPECT_FALSE(pdf_test::fs::exists(rig.target));
    EXPECT_TRUE(rig.messages.texts.isEmpty());
    // A folder that does not exist: a message naming the file.
    const path bad = rig.tmp.path / "missing" / "out.pdf";
    rig.dlg.askFileName = pdf_test::AnswerWith(bad);
    rig.dlg.on_btn_export_clicked();
    EXPECT_FALSE(pdf_test::fs::exists(bad));
    // The cancelled export before this added no text, so the single message belongs to the missing
    // folder.
    ASSERT_EQ(rig.messages.texts.size(), 1);
    EXPECT_TRUE(rig.messages.texts[0].contains(QString::fromStdString(bad.string())));
    // No chosen layer: one blank page.
    rig.dlg.askFileName = pdf_test::AnswerWith(rig.target);
    for (zrPdfWidgetItem* row : rig.dlg.Rows()) row->SetLayerChecked(false);
    rig.dlg.OnItemClicked(nullptr);
    EXPECT_EQ(rig.Export().size(), 1u);
}

TEST(PdfExport, Screenshot) {
    ExportRig rig({{{0, 0, 100, 80}}, {{10, 10, 40, 40}}});
    rig.dlg.show();
    // Lets the pending layout and paint events run before the picture is taken. The test expects
    // nothing; it leaves an image to look at.
    QApplication::processEvents();
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrPDFExport.png"));
}

}  // namespace
