#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "calculator_test_support.h"

// The two reports of the calculator on a real four-layer stack-up (L1
// foil, pp, core L2/L3, pp, L4 foil): the stack and impedance PDF, read back
// with poppler-utils, and the impedance bar file, compared byte for byte.
// The rows' records hold their results as a calculation leaves them.

namespace {

QString ReportShot(const QString& name) { return QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/" + name; }

// Standard output of a tool; empty (and a failure) when it does not succeed.
QByteArray ReportTool(const QString& tool, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(tool, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QString ReportPageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return QString::fromUtf8(ReportTool("pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"}));
}

// The page count and the size of the first page, in points.
struct PdfInfo {
    int pages = 0;
    QString size;
};
PdfInfo ReportInfo(const QString& pdf)
{
    const QString out = QString::fromUtf8(ReportTool("pdfinfo", {pdf}));
    PdfInfo info;
    info.pages = QRegularExpression("Pages:\\s+(\\d+)").match(out).captured(1).toInt();
    info.size = QRegularExpression("Page size:\\s+([^\\n]+)").match(out).captured(1).trimmed();
    return info;
}

// The centre of the first word `word` on a page, in device units of the
// report (160 per inch, from the top-left corner of the printable area);
// a null point when it is missing.
QPointF WordCentre(const QString& pdf, int page, const QString& word)
{
    const QString n = QString::number(page);
    const QString out = QString::fromUtf8(ReportTool("pdftotext", {"-bbox", "-f", n, "-l", n, pdf, "-"}));
    const QRegularExpression box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" +
                                 QRegularExpression::escape(word) + "</word>");
    const QRegularExpressionMatch m = box.match(out);
    if (!m.hasMatch()) return QPointF();
    const double toDevice = 160.0 / 72.0, margin = 60.0;
    return QPointF(((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 - margin) * toDevice,
                   (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * toDevice);
}

// The box of the pixels of `area` that `pick` takes; null for none.
template <typename Pick>
QRect BoxWhere(const QImage& image, const QRect& area, Pick pick)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (pick(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A calculator on the four-layer stack-up with an empty impedance table.
struct ReportFixture : CalculatorFixture {
    ReportFixture()
    {
        calc->SetBoardInfo(4, "1.6", "en");
        ui().tableWidgetImpedance->setRowCount(0);
    }
    QComboBox* Box(int row, int column) const
    {
        return qobject_cast<QComboBox*>(ui().tableWidgetImpedance->cellWidget(row, column));
    }
    // A row on `layer` in `mode` with its references (empty: as the
    // selector starts) and a record holding these values (mm, ohm).
    int AddTrace(const QString& layer, int mode, const QString& upper, const QString& lower, double w1, double s1,
                 double d1, double impedance, double demand = 50)
    {
        const int row = calc->addImpedanceRow();
        Box(row, 1)->setCurrentText(layer);
        Box(row, 2)->setCurrentIndex(mode);
        if (!upper.isEmpty()) Box(row, 3)->setCurrentText(upper);
        if (!lower.isEmpty()) Box(row, 4)->setCurrentText(lower);
        ImpedanceParameters record = calc->rowRecord(row);
        record.W1 = w1;
        record.S1 = s1;
        record.D1 = d1;
        record.impedance = impedance;
        record.demand = demand;
        record.structureCode = calc->structureCode(calc->structureIndex(row, mode));
        calc->storeRowRecord(row, record);
        return row;
    }
    // Takes the record off a row: its width item is replaced by a bare one.
    void DropRecord(int row) const { ui().tableWidgetImpedance->setItem(row, 5, new QTableWidgetItem()); }
    // Runs an export to `path`, keeping the messages it shows.
    QStringList Run(void (zrImpedanceCalcu::*slot)(), const QString& path)
    {
        chosenFile = path;
        MessageBoxAnswerer answerer;
        (calc.get()->*slot)();
        return answerer.Texts();
    }
    // The same through a click on the form's button.
    QStringList Click(QPushButton* button, const QString& path)
    {
        chosenFile = path;
        MessageBoxAnswerer answerer;
        button->click();
        return answerer.Texts();
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
};

constexpr double kMil = 0.0254;

}  // namespace

TEST(CalculatorBarFile, EveryKindOfTraceInMilWhateverTheDisplayUnit)
{
    ReportFixture f;
    f.ui().comboBoxUnit->setCurrentIndex(1);
    f.AddTrace("L1", 0, "", "L2", 4.5 * kMil, 0, 0, 50.126);
    f.AddTrace("L3", 1, "L2", "L4", 5 * kMil, 6 * kMil, 0, 100);
    const int dropped = f.AddTrace("L2", 0, "L1", "L3", 4 * kMil, 0, 0, 49);
    f.AddTrace("L4", 2, "L3", "", 6 * kMil, 0, 7.25 * kMil, 0);
    f.DropRecord(dropped);
    const QStringList messages = f.Click(f.ui().pushButtonMakeImpedance, f.Path("out/bar.txt"));
    EXPECT_EQ(messages, QStringList{"File saved successfully!"});
    EXPECT_TRUE(f.lastChooseWasSave);
    EXPECT_EQ(FileBytes(f.Path("out/bar.txt")).toStdString(),
              "false Single gtl no l2 false 0 50.13 +/-10% 4.50 0 0\r\n"
              "false Diff l3 l2 gbl false 0 100.00 +/-10% 5.00 6.00 0\r\n"
              "false Single gbl l3 no true 7.25  +/-10% 6.00 0 0\r\n");
}

TEST(CalculatorBarFile, ChineseInterfaceWritesCodePage936)
{
    ReportFixture f;
    f.AddTrace("L1", 0, "", "L2", 5 * kMil, 0, 0, 50);
    f.AddTrace("L3", 1, "L2", "L4", 5 * kMil, 6 * kMil, 0, 100);
    ZrTranslate::GetInstance()->SetLanguage("zh");
    const QStringList messages = f.Run(&zrImpedanceCalcu::pushButtonMakeImpedance, f.Path("zh.txt"));
    ZrTranslate::GetInstance()->SetLanguage("en");
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("文件保存成功!")});
    const QByteArray bytes = FileBytes(f.Path("zh.txt"));
    EXPECT_EQ(bytes.left(14), QByteArray("false \xb5\xa5\xb6\xcb gtl"));
    EXPECT_EQ(QString::fromUtf8(ReportTool("iconv", {"-f", "CP936", "-t", "UTF-8", f.Path("zh.txt")})),
              QString::fromUtf8("false 单端 gtl no l2 false 0 50.00 +/-10% 5.00 0 0\r\n"
                                "false 差分 l3 l2 gbl false 0 100.00 +/-10% 5.00 6.00 0\r\n"));
}

TEST(CalculatorBarFile, NoRowsCancelAndUnwritablePath)
{
    ReportFixture f;
    // Without rows the file dialog is not even asked.
    f.lastChooseWasSave = false;
    EXPECT_TRUE(f.Run(&zrImpedanceCalcu::pushButtonMakeImpedance, f.Path("none.txt")).isEmpty());
    EXPECT_FALSE(f.lastChooseWasSave);
    EXPECT_FALSE(QFile::exists(f.Path("none.txt")));

    f.AddTrace("L1", 0, "", "L2", 5 * kMil, 0, 0, 50);
    EXPECT_TRUE(f.Run(&zrImpedanceCalcu::pushButtonMakeImpedance, QString()).isEmpty());
    EXPECT_TRUE(f.lastChooseWasSave);
    ASSERT_TRUE(QDir().mkpath(f.Path("folder")));
    EXPECT_EQ(f.Run(&zrImpedanceCalcu::pushButtonMakeImpedance, f.Path("folder")),
              QStringList{"File saved failed!"});
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
}

TEST(CalculatorPdfReport, ThirteenTracesOverTwoListPages)
{
    ReportFixture f;
    for (int i = 0; i < 13; ++i) {
        const bool diff = i % 2 == 1;
        f.AddTrace(i % 3 == 0 ? "L1" : "L3", diff ? 1 : 0, "", "", (4 + i) * kMil, diff ? 6 * kMil : 0, 0,
                   i == 4 ? 0 : 45.5 + i, diff ? 90 + i : 50 + i);
    }
    const QString pdf = f.Path("report.pdf");
    QSignalSpy usage(f.calc.get(), &zrImpedanceCalcu::ProcessOptUpdata);
    EXPECT_TRUE(f.Click(f.ui().pushButtonExportPressInfo, pdf).isEmpty());
    ASSERT_EQ(usage.count(), 1);
    EXPECT_EQ(usage.at(0), (QList<QVariant>{4, 160, 0, 1}));

    const PdfInfo info = ReportInfo(pdf);
    EXPECT_EQ(info.size, "595 x 842 pts (A4)");
    const QString page1 = ReportPageText(pdf, 1);
    for (const char* text : {"Stack Impedance Report", "Layer Count: 4", "Stack Design Pictures:",
                             "Board Thickness Report", "Complete Board Thickness:", "1.6",
                             "Pressing Thickness:", "Stack Impedance Pellora"})
        EXPECT_TRUE(page1.contains(text)) << text;
    EXPECT_FALSE(page1.contains("Impedance List"));
    const QString page2 = ReportPageText(pdf, 2), page3 = ReportPageText(pdf, 3);
    for (const QString& page : {page2, page3}) {
        EXPECT_TRUE(page.contains("Impedance List(Line Width, Line Spacing, Distance To Copper Unit:mil)"));
        // The narrow heads wrap in their cells.
        for (const char* head : {"S/N", "Reference", "Distance", "Demand(ohm)", "Diff(ohm)", "Actual", "Impedance(ohm)"})
            EXPECT_TRUE(page.contains(head)) << head;
    }
    EXPECT_TRUE(page2.contains("\n2\n") || page2.trimmed().endsWith("2"));
    // Every trace with its demand and its actual impedance (none for the
    // fifth): twelve on the first list page, the thirteenth on the next.
    for (int i = 0; i < 13; ++i) {
        const QString& page = i < 12 ? page2 : page3;
        const QString demand = QString::number(i % 2 ? 90 + i : 50 + i, 'f', 2);
        const QString actual = QString::number(45.5 + i, 'f', 2);
        const QRegularExpression line(QString("^\\s*%1\\s.*%2\\s+\\(\\+/-10%\\)\\s*%3\\s*$")
                                          .arg(i + 1)
                                          .arg(QRegularExpression::escape(demand), i == 4 ? "" : actual),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(page).hasMatch()) << i;
    }
    // Rows at y 280 to 1600, 120 high; the thirteenth at the top of page 3;
    // the last column inside the printable width.
    EXPECT_NEAR(WordCentre(pdf, 2, "1").y(), 340, 4);
    EXPECT_NEAR(WordCentre(pdf, 2, "12").y(), 1660, 4);
    EXPECT_NEAR(WordCentre(pdf, 3, "13").y(), 340, 4);
    const QPointF actual = WordCentre(pdf, 2, "56.50");
    EXPECT_NEAR(actual.x(), (925 + 1057) / 2.0, 6);
    // The diagrams follow the list on page 3 and go on over later pages.
    EXPECT_TRUE(page3.contains("Impedance Calculation Diagram"));
    EXPECT_GE(info.pages, 5);
    const QString last = ReportPageText(pdf, info.pages);
    EXPECT_TRUE(last.contains("Actual Impedance: 57.50 ohm")) << last.toStdString();
    EXPECT_TRUE(last.contains(QString::number(info.pages)));

    // Page 1 and the first list page, to look at.
    ReportTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, ReportShot("report_page1")});
    ReportTool("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "3", pdf, ReportShot("report_list")});
    EXPECT_TRUE(QFile::exists(ReportShot("report_page1.png")));
}

TEST(CalculatorPdfReport, NoRowsGiveTheFirstPageOnly)
{
    ReportFixture f;
    // The page header names the host of the product's web site when the settings give one.
    QFile basic(ZrApp::GetInstance()->GetDataPath() + "/basic.json");
    ASSERT_TRUE(basic.open(QIODevice::WriteOnly));
    basic.write(R"({"web_sites": {"product": "https://www.pellora.example/support"}})");
    basic.close();
    const QString pdf = f.Path("first.pdf");
    EXPECT_TRUE(f.Run(&zrImpedanceCalcu::exportTmpedanceTable, pdf).isEmpty());
    basic.remove();
    EXPECT_EQ(ReportInfo(pdf).pages, 1);
    const QString text = ReportPageText(pdf, 1);
    EXPECT_TRUE(text.contains("Stack Impedance Pellora www.pellora.example\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Board Thickness Report"));
    EXPECT_TRUE(text.contains("Pressing Thickness:"));
}

TEST(CalculatorPdfReport, MillimetreListAndDiagrams)
{
    ReportFixture f;
    f.ui().comboBoxUnit->setCurrentIndex(1);
    f.AddTrace("L1", 3, "", "L2", 0.127, 0.1524, 0.2032, 98.76, 100);
    f.AddTrace("L3", 0, "L2", "L4", 0.1, 0, 0, 51.02);
    const QString pdf = f.Path("mm.pdf");
    EXPECT_TRUE(f.Run(&zrImpedanceCalcu::exportTmpedanceTable, pdf).isEmpty());
    EXPECT_EQ(ReportInfo(pdf).pages, 2);
    const QString list = ReportPageText(pdf, 2);
    EXPECT_TRUE(list.contains("Distance To Copper Unit:mm)"));
    // The mode names wrap in their narrow column: the other cells share the row's line.
    const QRegularExpression first("^\\s*1\\s.*L1\\s+/\\s+L2\\s+0\\.13\\s+0\\.15\\s+0\\.20\\s+"
                                   "100\\.00\\s+\\(\\+/-10%\\)\\s+98\\.76\\s*$",
                                   QRegularExpression::MultilineOption);
    EXPECT_TRUE(first.match(list).hasMatch()) << list.toStdString();
    const QRegularExpression second("^\\s*2\\s.*L3\\s+L2\\s+L4\\s+0\\.10\\s+/\\s+/\\s+50\\.00",
                                    QRegularExpression::MultilineOption);
    EXPECT_TRUE(second.match(list).hasMatch()) << list.toStdString();
    for (const char* text : {"Impedance Calculation Diagram", "Calculation Paramameter", "Impedance Infomation",
                             "Lower Trace Width:0.13mm", "Ground Strip Separation:0.20mm", "Actual Impedance: 98.76 ohm",
                             "Control Layer: L3 Reference: L2&L4", "CEr : 3.5000"})
        EXPECT_TRUE(list.contains(text)) << text;
    ReportTool("pdftoppm", {"-png", "-r", "100", "-f", "2", "-l", "2", "-singlefile", pdf, ReportShot("report_mm_list")});

    // The first diagram row (Outer Copper Diff, 13 lines) starts below the
    // list (520), the gap (15) and the diagram head (60): 595 to 985. Its
    // picture is 200 high from 95 below the row's top, in the scaled box
    // x 32 to 280. Compared by the picture's opaque part, rendered at the
    // report's own 160 dots per inch.
    ReportTool("pdftoppm", {"-png", "-r", "160", "-f", "2", "-l", "2", "-singlefile", pdf, f.Path("page2")});
    const QImage page(f.Path("page2.png"));
    const QImage source(":/icon/img/impedance/mode/outcoplanardiff.png");
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(source.isNull());
    const QRect opaque = BoxWhere(source, source.rect(), [](QRgb p) { return qAlpha(p) > 128; });
    const QRectF expected(32 + opaque.left() * 248.0 / source.width(), 690 + opaque.top() * 200.0 / source.height(),
                          opaque.width() * 248.0 / source.width(), opaque.height() * 200.0 / source.height());
    const int margin = qRound(60 * 160 / 72.0);
    const QRect drawn = BoxWhere(page, QRect(margin + 4, 599, 305, 382), [](QRgb p) { return qGray(p) < 240; })
                            .translated(-margin, 0);
    EXPECT_NEAR(drawn.top(), expected.top(), 3);
    EXPECT_NEAR(drawn.bottom() + 1, expected.bottom(), 3);
    EXPECT_NEAR(drawn.left(), expected.left(), 3);
    EXPECT_NEAR(drawn.right() + 1, expected.right(), 3);
}

TEST(CalculatorPdfReport, CancelAndUnwritableFileRecordNoUsage)
{
    ReportFixture f;
    f.AddTrace("L1", 0, "", "L2", 5 * kMil, 0, 0, 50);
    QSignalSpy usage(f.calc.get(), &zrImpedanceCalcu::ProcessOptUpdata);
    EXPECT_TRUE(f.Run(&zrImpedanceCalcu::exportTmpedanceTable, QString()).isEmpty());
    EXPECT_EQ(f.Run(&zrImpedanceCalcu::exportTmpedanceTable, f.Path("missing/report.pdf")),
              QStringList{"File saved failed!"});
    ASSERT_TRUE(QDir().mkpath(f.Path("folder.pdf")));
    EXPECT_EQ(f.Run(&zrImpedanceCalcu::exportTmpedanceTable, f.Path("folder.pdf")),
              QStringList{"File saved failed!"});
    EXPECT_EQ(usage.count(), 0);
    EXPECT_FALSE(QFile::exists(f.Path("missing/report.pdf")));
}
