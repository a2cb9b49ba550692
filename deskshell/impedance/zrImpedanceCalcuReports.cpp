// The two reports of the impedance calculator: the stack and impedance PDF
// (stack-up picture and thicknesses, the list of controlled traces and one
// calculation diagram per trace) and the impedance bar file.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <iterator>
#include <optional>
#include <utility>

#include "deskshell/impedance/ImpedanceReportTexts.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/shell/ZrBasicSettings.h"

namespace {

// The free functions here have no tr() of their own; naming the class as context lets them share
// its translations.
QString Tr(const char* text) { return QCoreApplication::translate("zrImpedanceCalcu", text); }

const QString kFontFamily = QStringLiteral("Microsoft Yahei");
// In spite of the name, this centres vertically too.
constexpr int kHorizontalCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The impedance list: its columns (report units) and their heads.
const QVector<int> kListWidths = {50, 160, 80, 90, 90, 110, 110, 110, 160, 158, 160};
// Eleven heads for the eleven widths above. ListRowTexts returns its texts in the same order, so a
// column has to be added or moved in all three places.
const char* const kListHeads[] = {"S/N",          "Impedance Mode", "Impedance Layer",   "Upper Reference",
                                  "Lower Reference", "Line Width",  "Line Spacing",      "Distance To Copper",
                                  "Demand(ohm)",  "Diff(ohm)",      "Actual Impedance(ohm)"};
constexpr int kListRowHeight = 120;

// The calculation diagrams: mode, parameters, information.
const QVector<int> kDiagramWidths = {378, 400, 500};
// The three widths above add up to 1278, the same total as the list's columns, so both tables
// scale to the page width alike.
const char* const kDiagramHeads[] = {"Calculation Mode", "Calculation Paramameter", "Impedance Infomation"};
// Height of one text line; a diagram row is this times its line count. Seven lines make 210 and
// are the first to exceed the picture height of 200.
constexpr int kDiagramLineHeight = 30;
// Centres the picture in the first column: 39 + 300 + 39 = 378.
constexpr int kDiagramPictureX = 39;
constexpr int kDiagramPictureWidth = 300;
constexpr int kDiagramPictureHeight = 200;
constexpr int kDiagramIndent = 50;

// The record a row's width item holds; none when the item is missing or
// holds no record.
std::optional<ImpedanceParameters> RowRecordOf(const zrImpedanceCalcu& calc, int row)
{
    const QTableWidgetItem* item = calc.form().tableWidgetImpedance->item(row, zrImpedanceCalcu::kColumnWidth);
    // The stored type is checked because fromVariant alone would not show whether the row ever
    // held a record. Such rows are left out of the reports instead of being printed with default
    // values.
    if (!item || item->data(zrImpedanceCalcu::kRecordRole).userType() != qMetaTypeId<ImpedanceParameters>())
        return std::nullopt;
    return ImpedanceParameters::fromVariant(item->data(zrImpedanceCalcu::kRecordRole));
}

// The rows that hold a record, in table order, with their records.
QVector<std::pair<int, ImpedanceParameters>> RecordRows(const zrImpedanceCalcu& calc)
{
    // Each record travels with its table row, since the layer texts and the serial number are
    // still looked up by row. If rows 0 and 2 hold records, the list shows the numbers 1 and 3.
    QVector<std::pair<int, ImpedanceParameters>> rows;
    for (int row = 0; row < calc.form().tableWidgetImpedance->rowCount(); ++row)
        if (const std::optional<ImpedanceParameters> record = RowRecordOf(calc, row)) rows.append({row, *record});
    return rows;
}

// Reads the selectors through impedanceCellText, so a "/" choice arrives as an empty text.
impedance::ReportLayers ReportLayersOf(const zrImpedanceCalcu& calc, int row)
{
    return {calc.impedanceCellText(row, zrImpedanceCalcu::kColumnTestLayer),
            calc.impedanceCellText(row, zrImpedanceCalcu::kColumnUpper),
            calc.impedanceCellText(row, zrImpedanceCalcu::kColumnLower)};
}

// Fills empty list cells with the slash, including the one impedanceCellText took away.
QString OrSlash(const QString& text) { return text.isEmpty() ? QStringLiteral("/") : text; }

// The font for a text cell: smaller by half points, down to half its size,
// while a word of the text is wider than the cell (less a small padding) or
// its lines are higher than the cell; the narrow heads of the list would
// run into their neighbours.
QFont FittedFont(const QFont& font, const QRect& area, int flags, const QString& text, QPaintDevice* device)
{
    constexpr int kPadding = 3;
    const QRect inner = area.adjusted(kPadding, 0, -kPadding, 0);
    QFont fitted = font;
    // A font sized in pixels reports -1 here; the loop's condition then fails at once and the font
    // comes back unchanged.
    const double size = font.pointSizeF();
    // A 15 point font is tried at 15, 14.5 and so on down to 7.5. If none fits, the last size
    // tried is kept and the text may still pass the cell's edge.
    for (double s = size; s >= size / 2; s -= 0.5) {
        fitted.setPointSizeF(s);
        // The metrics are made for the paint device because the PDF's resolution differs from the
        // screen's. With word wrap in the flags, the needed width exceeds the cell only when a
        // single word is too wide.
        const QRect need = QFontMetrics(fitted, device).boundingRect(inner, flags, text);
        if (need.width() <= inner.width() && need.height() <= inner.height()) break;
    }
    return fitted;
}

// The pages of the list and the diagrams: a new page gets its header and
// footer, and its content starts at the top line.
struct ReportPager {
    zrImpedanceCalcu& calc;
    QPdfWriter* writer;
    QPainter* painter;
    const QFont& font;
    int bottom;
    int top;
    // A reference to the caller's counter, so the numbering runs on from the first page through
    // the list into the diagrams.
    int& pageNumber;

    int NewPage() const
    {
        // The page must be turned before the header is drawn, or the header would land on the page
        // just finished.
        writer->newPage();
        ++pageNumber;
        calc.drawPageHeader(painter, top, font);
        // With bottom at the page height less 80 and top at 40, the footer starts 40 above the
        // page's end and is 35 high.
        calc.drawPageFooter(painter, bottom + top, top - 5, font, QString::number(pageNumber));
        return top;
    }
    // Starts a new page when `need` units from y pass the bottom limit.
    bool BreakFor(int& y, int need) const
    {
        // A block that ends exactly on the limit still fits. The caller's y is changed only when a
        // page was turned, and the result tells it to repeat the table head.
        if (y + need <= bottom) return false;
        y = NewPage();
        return true;
    }
};

// One row of bordered centred cells between the scaled column edges.
void DrawCellRow(zrImpedanceCalcu& calc, QPainter* painter, const QFont& font, const QVector<int>& edges, int y,
                 int height, const QStringList& texts)
{
    // The edges number one more than the cells. The loop stops at the shorter of cells and texts,
    // so a mismatch drops columns instead of reading past the end.
    for (int c = 0; c + 1 < edges.size() && c < texts.size(); ++c)
        calc.drawTextCell(painter, edges[c], y, edges[c + 1] - edges[c], height, font, kHorizontalCentre, texts[c],
                          true);
}

QStringList TranslatedHeads(const char* const* heads, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << Tr(heads[i]);
    return texts;
}

// One list row in the column order of kListHeads. Lengths are given in the page's current unit,
// which the title names too.
QStringList ListRowTexts(zrImpedanceCalcu& calc, int row, const ImpedanceParameters& record, int unit)
{
    using C = zrImpedanceCalcu;
    // The serial number follows the table row, not the count of printed rows. structureCode counts
    // from one while getImpedanceMode takes an index from zero, hence the - 1.
    return {QString::number(row + 1),
            calc.getImpedanceMode(record.structureCode - 1),
            calc.impedanceCellText(row, C::kColumnTestLayer),
            OrSlash(calc.impedanceCellText(row, C::kColumnUpper)),
            OrSlash(calc.impedanceCellText(row, C::kColumnLower)),
            OrSlash(record.textW1(unit)),
            OrSlash(record.textS1(unit)),
            OrSlash(record.textD1(unit)),
            record.textDemand(),
            QStringLiteral("(+/-10%)"),
            record.textImpedance()};
}

// The list head: its title with the unit, then the column heads; returns
// the y below it.
int DrawListHead(zrImpedanceCalcu& calc, QPainter* painter, const QFont& font, const QVector<int>& edges, int y,
                 int width, int unit)
{
    const QString title = Tr("Impedance List") + QLatin1Char('(') +
                          Tr("Line Width, Line Spacing, Distance To Copper Unit:") + impedance::UnitName(unit) +
                          QLatin1Char(')');
    calc.drawTextCell(painter, 0, y, width, kListRowHeight, font, kHorizontalCentre, title, false);
    DrawCellRow(calc, painter, font, edges, y + kListRowHeight, kListRowHeight,
                TranslatedHeads(kListHeads, int(std::size(kListHeads))));
    // Title and heads take one row each, so the first data row starts 240 below y.
    return y + 2 * kListRowHeight;
}

int DrawDiagramHead(zrImpedanceCalcu& calc, QPainter* painter, const QFont& font, const QVector<int>& edges, int y,
                    int width)
{
    calc.drawTextCell(painter, 0, y, width, kDiagramLineHeight, font, kHorizontalCentre,
                      Tr("Impedance Calculation Diagram"), false);
    DrawCellRow(calc, painter, font, edges, y + kDiagramLineHeight, kDiagramLineHeight,
                TranslatedHeads(kDiagramHeads, int(std::size(kDiagramHeads))));
    // Title and heads together are 60 high, which is the extra space drawImpedanceDiagrams asks
    // for beyond the row itself.
    return y + 2 * kDiagramLineHeight;
}

// The structure's cross-section in the mode column of a diagram row of
// height h: at most 200 high, centred vertically.
void DrawDiagramPicture(QPainter* painter, const QString& path, int y, int h, int width)
{
    // A row 150 high gets a picture 150 high at y; a row 300 high gets one 200 high at y + 50.
    const int g = h <= kDiagramPictureHeight ? h : kDiagramPictureHeight;
    const int q = h <= kDiagramPictureHeight ? y : y + (h - kDiagramPictureHeight) / 2;
    const int x = impedance::ScaledX(kDiagramPictureX, width);
    // The right edge is scaled and the left subtracted, so rounding falls on the edges as it does
    // for the columns.
    const int w = impedance::ScaledX(kDiagramPictureX + kDiagramPictureWidth, width) - x;
    const QImage picture(path);
    // A picture that cannot be loaded is left out; the caller still draws the frame.
    if (!picture.isNull()) painter->drawImage(QRect(x, q, w, g), picture);
}

struct ReportFonts {
    QFont title{kFontFamily, 22, QFont::Bold};
    QFont body{kFontFamily, 15};
    QFont thickness{kFontFamily, 14};
};

// The first page: title, layer count, stack-up picture and the board
// thickness table.
void DrawFirstPage(zrImpedanceCalcu& calc, QPainter* painter, const ReportFonts& fonts, int width, int bottom,
                   int top)
{
    // The painter already stands on the first page after begin, so the header is drawn with no
    // newPage before it.
    calc.drawPageHeader(painter, top, fonts.body);
    calc.drawTextCell(painter, 0, 40, width, 100, fonts.title, kHorizontalCentre, Tr("Stack Impedance Report"), false);
    calc.drawTextCell(painter, 0, 145, width, 50, fonts.body, kLeft,
                      Tr("Layer Count: ") + QString::number(calc.currentLayerCount()), false);
    calc.drawTextCell(painter, 0, 195, width, 50, fonts.body, kLeft, Tr("Stack Design Pictures: "), false);
    QString pressing, complete;
    constexpr int kPictureTop = 295, kPictureHeight = 900;
    // This call is also handed the two thickness texts to fill, so it has to come before the table
    // below that prints them.
    if (std::unique_ptr<QImage> picture = calc.drawStackPicture(width, kPictureHeight, &pressing, &complete, 1)) {
        const int h = picture->height();
        // A picture 700 high starts at 295 + (900 - 700) / 2 = 395; one of 900 or more starts at
        // 295.
        const int p = h < kPictureHeight ? kPictureTop + (kPictureHeight - h) / 2 : kPictureTop;
        painter->drawImage(QRect(0, p, width, h), *picture);
    }
    const QFont& f = fonts.thickness;
    calc.drawTextCell(painter, 0, 1245, width, 50, f, kHorizontalCentre, Tr("Board Thickness Report"), false);
    calc.drawTextCell(painter, 0, 1300, 500, 50, f, kHorizontalCentre, Tr("Complete Board Thickness:"), true);
    calc.drawTextCell(painter, 500, 1300, width - 500, 50, f, kHorizontalCentre, complete, true);
    calc.drawTextCell(painter, 0, 1350, 500, 50, f, kHorizontalCentre, Tr("Pressing Thickness:"), true);
    calc.drawTextCell(painter, 500, 1350, width - 500, 50, f, kHorizontalCentre, pressing, true);
    // The number is fixed here and must agree with the counter DrawReport starts at 1.
    calc.drawPageFooter(painter, bottom + top, top - 5, fonts.body, QStringLiteral("1"));
}

// Writes the whole report into an open PDF writer.
bool DrawReport(zrImpedanceCalcu& calc, QPdfWriter& writer)
{
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    const ReportFonts fonts;
    const int width = painter.viewport().width();
    // Keeps 80 units at the foot of the page free of content; the footer is drawn in the lower
    // half of that strip.
    const int bottom = painter.viewport().height() - 80;
    constexpr int top = 40;
    int pageNumber = 1;
    DrawFirstPage(calc, &painter, fonts, width, bottom, top);
    // The list turns to a new page itself, so the y of 0 comes back only for an empty table. The
    // diagrams then return at once too, and the report is the first page alone.
    const int y = calc.drawImpedanceList(&writer, &painter, fonts.body, 0, width, bottom, top, pageNumber);
    calc.drawImpedanceDiagrams(&writer, &painter, fonts.body, y + 15, width, bottom, top, pageNumber);
    // Ending the painter completes the document while the writer still exists, and its result
    // becomes the result of the report.
    return painter.end();
}

// The report as a PDF file at `path`; false when the file cannot be
// written (a file begun is removed again).
bool WritePdfReport(zrImpedanceCalcu& calc, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool drawn = false;
    {
        // The inner block destroys the writer before the file is closed, because the writer works
        // on that file until its end.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // Size, resolution and margins must be set before DrawReport begins painting, since its
        // layout comes from the painter's viewport. At 160 dpi a side margin of 60 points is about
        // 133 units, which leaves about 1055 of an A4 page's width.
        writer.setResolution(160);
        writer.setPageMargins(QMarginsF(60, 0, 60, 0), QPageLayout::Point);
        drawn = DrawReport(calc, writer);
    }
    file.close();
    // Checked after close, as closing flushes the remaining data and can itself fail.
    if (drawn && file.error() == QFileDevice::NoError) return true;
    // Opening has already truncated whatever was at this path, so a failure here leaves neither
    // the former file nor a partial one.
    file.remove();
    return false;
}

// The second text of the page header: the host of the product's web site
// (setting "web_sites" / "product" of basic.json), after a space.
QString WebSiteHostText()
{
    // Text without a scheme parses with an empty host, and the header then shows its title alone.
    const QString host = QUrl(ZrBasicSettings().GetWebSites().product.trimmed()).host();
    return host.isEmpty() ? QString() : QLatin1Char(' ') + host;
}

}  // namespace

// The one routine that both tables, the first page, headers and footers put their text through. It
// leaves its font and pen set on the painter, and later drawing can depend on that.
void zrImpedanceCalcu::drawTextCell(QPainter* painter, int x, int y, int width, int height, const QFont& font,
                                    int alignment, const QString& text, bool border, int indent)
{
    if (!painter) return;
    // The indent moves the text right inside its cell, never beyond it.
    const QRect area(x + indent, y, width - indent, height);
    const int flags = alignment | Qt::TextWordWrap;
    painter->setFont(FittedFont(font, area, flags, text, painter->device()));
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawText(area, flags, text);
    if (border) painter->drawRect(QRect(x, y, width, height));
}

void zrImpedanceCalcu::drawPageHeader(QPainter* painter, int top, const QFont& font)
{
    if (!painter) return;
    const int width = painter->viewport().width();
    // For a top of 40 the text sits at the foot of a strip 35 high, and the line runs below it at
    // 38.
    drawTextCell(painter, 0, 0, width, top - 5, font, Qt::AlignHCenter | Qt::AlignBottom,
                 tr("Stack Impedance Pellora") + WebSiteHostText(), false);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(0, top - 2, width, top - 2);
}

void zrImpedanceCalcu::drawPageFooter(QPainter* painter, int y, int height, const QFont& font, const QString& text)
{
    if (!painter) return;
    drawTextCell(painter, 0, y, painter->viewport().width(), height, font, Qt::AlignHCenter | Qt::AlignTop, text,
                 false);
}

int zrImpedanceCalcu::drawImpedanceList(QPdfWriter* writer, QPainter* painter, const QFont& headerFont, int y,
                                        int width, int bottom, int top, int& pageNumber)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    // Returning y unchanged lets the caller carry on from the same place as if no list had been
    // asked for.
    if (!writer || !painter || table->rowCount() == 0) return y;
    const QFont font(kFontFamily, 10);
    const QVector<int> edges = impedance::ScaledEdges(kListWidths, width);
    const int unit = unitFlag();
    const ReportPager pager{*this, writer, painter, headerFont, bottom, top, pageNumber};
    // The list starts on a page of its own, so the y passed in matters only for the early return
    // above.
    y = pager.NewPage();
    bool headDue = true;
    for (const auto& [row, record] : RecordRows(*this)) {
        // BreakFor has to stand first: it turns the page as a side effect, and with headDue in
        // front the short circuit would skip it. The head is drawn for the first row and again
        // after each page turn.
        if (pager.BreakFor(y, kListRowHeight) || headDue) y = DrawListHead(*this, painter, font, edges, y, width, unit);
        headDue = false;
        DrawCellRow(*this, painter, font, edges, y, kListRowHeight, ListRowTexts(*this, row, record, unit));
        y += kListRowHeight;
    }
    return y;
}

// Unlike the list, this goes on at the given y on the current page and turns the page only when a
// row does not fit.
int zrImpedanceCalcu::drawImpedanceDiagrams(QPdfWriter* writer, QPainter* painter, const QFont& headerFont, int y,
                                            int width, int bottom, int top, int& pageNumber)
{
    QTableWidget* table = ui.tableWidgetImpedance;
    if (!writer || !painter || table->rowCount() == 0) return y;
    const QFont font(kFontFamily, 9);
    const QVector<int> edges = impedance::ScaledEdges(kDiagramWidths, width);
    const int indent = impedance::ScaledX(kDiagramIndent, width);
    const ReportPager pager{*this, writer, painter, headerFont, bottom, top, pageNumber};
    bool headDue = true;
    for (const auto& [row, record] : RecordRows(*this)) {
        int lines = 1;
        QString picture, information, parameters;
        // The texts come first because their line count sets the row's height, which the page
        // break test needs.
        buildDiagramTexts(unitFlag(), record.structureCode - 1, row, record, lines, picture, information, parameters);
        const int h = kDiagramLineHeight * lines;
        // Room for the 60 high head is asked for with every row, whether or not the head is drawn.
        // A row of 8 lines needs 240 + 60 = 300 units above the limit.
        if (pager.BreakFor(y, h + 2 * kDiagramLineHeight) || headDue)
            y = DrawDiagramHead(*this, painter, font, edges, y, width);
        headDue = false;
        if (!picture.isEmpty()) {
            DrawDiagramPicture(painter, picture, y, h, width);
            // Uses the pen left by the last drawTextCell, so the frame matches the borders of the
            // two cells beside it.
            painter->drawRect(QRect(0, y, edges[1], h));
        }
        drawTextCell(painter, edges[1], y, edges[2] - edges[1], h, font, kHorizontalCentre, parameters, true);
        // Only this cell is left aligned and indented; the parameters are centred.
        drawTextCell(painter, edges[2], y, edges[3] - edges[2], h, font, kLeft, information, true, indent);
        y += h;
    }
    return y;
}

void zrImpedanceCalcu::buildDiagramTexts(int unit, int structure, int row, const ImpedanceParameters& record,
                                         int& lineCount, QString& picture, QString& information, QString& parameters)
{
    // The lengths come from the record while the layer names are read from the row's selectors at
    // this moment, so the two must belong to the same row.
    const impedance::DiagramTexts texts =
        impedance::BuildDiagramTexts(unit, structure, record, ReportLayersOf(*this, row));
    lineCount = texts.lineCount;
    picture = texts.picture;
    information = texts.information;
    parameters = texts.parameters;
}

QString zrImpedanceCalcu::impedanceCellText(int row, int column) const
{
    const QComboBox* box = rowSelector(row, column);
    // A missing selector and the "/" choice both give an empty text, so callers need a single test
    // for "no layer".
    if (!box || box->currentText() == QLatin1String("/")) return QString();
    return box->currentText();
}

QString zrImpedanceCalcu::barLayerName(const QString& layer) const
{
    return impedance::BarLayerName(layerNames, layer);
}

bool zrImpedanceCalcu::writeLocalTextFile(const QString& path, const QString& text)
{
    return impedance::WriteLocalTextFile(path, text);
}

void zrImpedanceCalcu::exportTmpedanceTable()
{
    const QString path = QDir::toNativeSeparators(chooseFileName(true, tr("Press Structure /Impedance Meter Export"),
                                                                 QString(), QStringLiteral("StackFile (*.pdf)")));
    // An empty path ends the export without a message and without writing a file.
    if (path.isEmpty()) return;
    if (!WritePdfReport(*this, path)) {
        showMessage(tr("File saved failed!"));
        return;
    }
    // Sent only after the report has been written; a failed export returns above and sends
    // nothing.
    Q_EMIT ProcessOptUpdata(layerCount, impedance::ThicknessHundredths(boardThickness), 0, 1);
}

void zrImpedanceCalcu::pushButtonMakeImpedance()
{
    QTableWidget* table = ui.tableWidgetImpedance;
    // An empty table ends the call before a file name is asked for.
    if (table->rowCount() == 0) return;
    const QString path =
        chooseFileName(true, tr("Save Impedance Bar File"), QString(), QStringLiteral("TEXT (*.txt)"));
    if (path.isEmpty()) return;
    QString text;
    // The whole text is gathered before the file is touched. Nothing is added between the entries,
    // so the line ends are left to BarFileLine. Rows without a record are skipped, and if none has
    // one an empty text is written.
    for (const auto& [row, record] : RecordRows(*this))
        text += impedance::BarFileLine(record, layerNames, ReportLayersOf(*this, row));
    showMessage(writeLocalTextFile(path, text) ? tr("File saved successfully!") : tr("File saved failed!"));
}
