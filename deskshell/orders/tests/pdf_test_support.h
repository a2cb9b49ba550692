#pragma once

// Reading the PDF outputs back with poppler-utils (pdfinfo, pdftotext,
// pdftoppm), a document window over a board opened from Gerber files, and
// the small boards the PDF tests draw.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deskshell/orders/OrderMessage.h"
#include "deskshell/orders/ZrPdfOutput.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/tools/tests/dialog_rig.h"

namespace pdf_test {

namespace fs = std::filesystem;

// Standard output of a poppler tool; empty when it fails.
inline QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PageInfo {
    double width = 0;  // points
    double height = 0;
    bool landscape() const { return width > height; }
};

// The pages of the document with their sizes.
inline std::vector<PageInfo> Pages(const fs::path& pdf) {
    std::vector<PageInfo> pages;
    const QString out = RunTool(QStringLiteral("pdfinfo"),
                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                 QStringLiteral("9999"), QString::fromStdString(pdf.string())});
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    auto it = size.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return pages;
}

// The text of one page (from 1), laid out.
inline QString PageText(const fs::path& pdf, int page) {
    const QString n = QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"),
                                                 n, QString::fromStdString(pdf.string()), QStringLiteral("-")});
}

// The whole text.
inline QString Text(const fs::path& pdf) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
}

// A word's box on a page (points, from the top-left corner).
struct WordBox {
    QString word;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<WordBox> Words(const fs::path& pdf, int page) {
    const QString n = QString::number(page);
    const QString out = RunTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                 QString::fromStdString(pdf.string()), QStringLiteral("-")});
    std::vector<WordBox> words;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// Page `page` rendered at `dpi` as an image.
inline QImage Raster(const fs::path& pdf, int page, int dpi, const fs::path& folder) {
    const QString n = QString::number(page);
    const fs::path stem = folder / ("page" + std::to_string(page) + "-" + std::to_string(dpi));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"),
                                         QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
    return QImage(QString::fromStdString(stem.string() + ".png"));
}

// The box of the pixels darker than `below` (grey level) under the top
// `skip` rows (a page header); null when there is none.
inline QRect BoxOfPixels(const QImage& image, int below, int skip) {
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = skip; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < below) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The dark pixels (darker than mid grey), and every pixel that is not white.
inline QRect DarkBox(const QImage& image, int skip = 0) {
    return BoxOfPixels(image, 128, skip);
}
inline QRect InkBox(const QImage& image) {
    return BoxOfPixels(image, 245, 0);
}

// A Gerber layer of filled rectangles (x0, y0, x1, y1 in mm).
inline std::string RectLayer(const std::vector<std::array<double, 4>>& rects) {
    std::string s = "G04 PDF test layer*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
    auto xy = [](double x, double y) {
        return "X" + std::to_string(static_cast<long long>(x * 1e6)) + "Y" +
               std::to_string(static_cast<long long>(y * 1e6));
    };
    for (const auto& r : rects) {
        s += "G36*\n" + xy(r[0], r[1]) + "D02*\n" + xy(r[2], r[1]) + "D01*\n" + xy(r[2], r[3]) + "D01*\n" +
             xy(r[0], r[3]) + "D01*\n" + xy(r[0], r[1]) + "D01*\nG37*\n";
    }
    return s + "M02*\n";
}

// A copy of the output beside the screenshots, to look at.
inline void Keep(const fs::path& pdf, const std::string& name) {
    std::error_code ec;
    fs::copy_file(pdf, fs::path(PELLORA_SCREENSHOT_DIR) / name, fs::copy_options::overwrite_existing, ec);
}

// A file dialog that answers with the path, or cancels.
inline zrpdf::SaveNameAsker AnswerWith(const fs::path& target) {
    return [target](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(target.string());
    };
}
inline zrpdf::SaveNameAsker Cancelled() {
    return [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
}

// The messages the outputs would show, collected instead.
struct Messages {
    QStringList texts;
    zrorders::MessageSink previous;
    Messages() {
        previous = zrorders::SetOrderMessageSink([this](const QString& t) { texts.push_back(t); });
    }
    ~Messages() { zrorders::SetOrderMessageSink(previous); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
};

// A document window over Gerber files of a folder (name -> text written
// there first), opened as one job.
class GerberDocument : public tools_fixture::ToolDocument {
public:
    GerberDocument() : ToolDocument(false) {}
    void OpenFiles(const std::vector<fs::path>& files) {
        std::wstring paths;
        for (const fs::path& f : files) paths += f.wstring() + L"\n";
        ws()->GerberFileOpen(paths, nullptr, nullptr, true);
    }
};

// A report over a document window without a job.
struct NoJobReport {
    tools_fixture::TempFolder tmp;
    tools_fixture::ToolDocument doc{false};
    ZrScoringReport report;
    fs::path target = tmp.path / "empty.pdf";
    NoJobReport() {
        report.winMsg = doc.bridge;
        report.askFileName = AnswerWith(target);
    }
};

}  // namespace pdf_test
