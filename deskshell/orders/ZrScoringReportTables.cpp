// The tables of the check report: the warning items with their pictures and
// advice, and the all-items part with one section per chosen category.
#include <QPainter>

#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/boardview/ZrViewAuditState.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/shell/ZrApp.h"

namespace {

const char kChecked[] = ":/icon/img/tool_img/checkbox_checked.png";
const char kWarning[] = ":/icon/img/tool_img/warring.png";

// n/842 of the page width.
int Part(int w, int n) {
    // Multiplying first keeps the precision: on a page 1980 wide, Part(116) is 229680 / 842 = 272.
    // The warning table's columns (116, 170, 152 and 390) take 828 of the 842 parts, so it ends a
    // little before the right edge.
    return w * n / 842;
}

void TableCell(QPainter& p, const QRect& r, const QString& text, int flags = Qt::AlignCenter) {
    p.drawRect(r);
    p.drawText(r, flags | Qt::TextWordWrap, text);
}

// The first record in the band asked for: the error band holds the records
// with the warning-band flag clear.
bool HasRecordIn(const std::vector<ResultBase*>& records, bool errorBand) {
    // The inequality picks the band: with errorBand true a record matches when overLimit is false,
    // and the other way round. Null records are skipped, and an empty list gives false.
    for (const ResultBase* r : records)
        if (r && r->overLimit != errorBand) return true;
    return false;
}

QString At(const QStringList& list, int i) {
    // A kind missing from the item's list has index -1, which gives an empty text here instead of
    // an access out of range.
    return i >= 0 && i < list.size() ? list[i] : QString();
}

}  // namespace

void ZrScoringReport::DrawWarningTitle(QPainter& p) {
    p.setFont(g_reportFont12);
    // Wide enough for the title in the body font.
    p.drawText(QRect(10, m_y + 90, W(p) / 3, 80), Qt::AlignLeft | Qt::AlignTop, tr("warring item"));
    m_y += 90;
}

void ZrScoringReport::DrawWarningTableHeader(QPainter& p) {
    const int w = W(p);
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), 14));
    int x = 0;
    const int y = m_y + 100;
    const std::pair<int, QString> cells[] = {
        {116, tr("Item")}, {170, tr("Type")}, {152, tr("Result")}, {390, tr("advice")}};
    for (const auto& c : cells) {
        TableCell(p, QRect(x, y, Part(w, c.first), 110), c.second);
        // The rounded widths are added one by one, and DrawWarningRow must do the same to stay in
        // line: at 1980 the first two columns give 272 + 399 = 671, while Part(w, 286) would give
        // 672.
        x += Part(w, c.first);
    }
    m_y += 210;
}

void ZrScoringReport::DrawWarningTable(QPainter& p, bool errorBand) {
    const ZrViewAuditState* run = AuditRun();
    if (!run || !run->context) return;
    const ZrAuditContext& context = *run->context;
    // Holds the kind names already drawn, over all items and layers, so a kind found on three
    // layers gets one row.
    QStringList shown;
    for (ZrAuditItem* item : run->items) {
        if (!item) continue;
        const QString name = item->GetDisplayName();
        const auto entry = context.results.find(name);
        if (entry == context.results.end()) continue;
        const QStringList kinds = context.kinds.value(name);
        for (auto layer = entry->begin(); layer != entry->end(); ++layer) {
            for (auto kind = layer->begin(); kind != layer->end(); ++kind) {
                if (!HasRecordIn(kind.value(), errorBand) || shown.contains(kind.key())) continue;
                shown.push_back(kind.key());
                // The item's pictures and advice are read at the kind's position in this list, so
                // the three lists must keep the same order.
                const int index = kinds.indexOf(kind.key());
                DrawWarningRow(p, {name, kind.key(), FormatResultValue(item->GetResultValue())},
                               At(item->GetKindPictures(), index), At(item->GetKindAdvice(), index));
                // The height of the row just drawn. DrawWarningRow leaves this step to its caller
                // and moves the cursor only for a page break, so the two must agree on 450.
                m_y += 450;
            }
        }
    }
}

void ZrScoringReport::DrawWarningRow(QPainter& p, const QStringList& texts, const QString& picture,
                                     const QString& advice) {
    // Asks for 200 more than the row's height, so a row does not start close to the bottom edge.
    // The break may change m_y, so it comes before any drawing.
    BreakPageFor(p, 650);
    const int w = W(p);
    p.setFont(g_reportFont12);
    int x = 0;
    const int widths[] = {116, 170, 152};
    for (int i = 0; i < 3; ++i) {
        TableCell(p, QRect(x, m_y, Part(w, widths[i]), 450), texts.value(i));
        x += Part(w, widths[i]);
    }
    const int cw = Part(w, 390);
    p.drawRect(QRect(x, m_y, cw, 450));
    const QPixmap illustration(picture);
    if (!illustration.isNull()) p.drawPixmap(QRect(x, m_y + 10, cw - 200, 250), illustration);
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), 7, 1));
    p.drawText(QRect(x + 10, m_y + 290, cw - 90, 149), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, advice);
}

void ZrScoringReport::DrawAllItemsHeader(QPainter& p) {
    const int w = W(p);
    p.setFont(QFont(QStringLiteral("Microsoft Yahei"), 14));
    p.drawText(QRect(0, m_y + 100, Part(w, 116), 110), Qt::AlignLeft | Qt::AlignVCenter, tr("All items"));
    const int y = m_y + 200;
    TableCell(p, QRect(0, y, Part(w, 116), 110), tr("Item"));
    TableCell(p, QRect(Part(w, 116), y, Part(w, 170), 110), tr("Type"));
    TableCell(p, QRect(Part(w, 116) + Part(w, 170), y, Part(w, 390) + Part(w, 152), 110), tr("Result"));
    m_y += 310;
}

void ZrScoringReport::DrawAllItems(QPainter& p) {
    const ZrViewAuditState* run = AuditRun();
    if (!run || !run->context) return;
    const ZrAuditContext& context = *run->context;
    // Collected in full before anything is drawn, because records of one kind name can come from
    // several layers and items and their counts are added up.
    QMap<QString, ZrReportItemSummary> summaries;
    for (ZrAuditItem* item : run->items) {
        if (!item) continue;
        const QString name = item->GetDisplayName();
        const QString value = FormatResultValue(item->GetResultValue());
        // A single-value item is filed under its display name and not under a kind, so
        // DrawCategory finds it where that name is in the category's kinds.
        if (item->GetResultKind() == 1) {
            summaries[name].singleValue = 1;
            summaries[name].itemText = item->GetResultValue().first;
        }
        const auto entry = context.results.find(name);
        if (entry == context.results.end()) continue;
        for (const auto& layer : *entry) {
            for (auto kind = layer.begin(); kind != layer.end(); ++kind) {
                ZrReportItemSummary& s = summaries[kind.key()];
                s.count += static_cast<int>(kind.value().size());
                s.valueText = value;
                // The flag starts true, and one record outside the warning band clears it for
                // good, whichever layer or item it came from.
                for (const ResultBase* r : kind.value())
                    if (r && !r->overLimit) {
                        s.allInWarningBand = false;
                        break;
                    }
            }
        }
    }
    for (const auto& category : Categories())
        if (m_chosen.contains(category.second))
            DrawCategory(p, category.second, context.kinds.value(category.second), summaries);
}

void ZrScoringReport::DrawCategory(QPainter& p, const QString& display, const QStringList& kinds,
                                   const QMap<QString, ZrReportItemSummary>& summaries) {
    const int n = kinds.size();
    // The block comes to slightly less than 133 per row: three kinds give 401 - 3 = 398 against
    // 399 for the rows. The whole block is kept on one page, and without kinds it is 0 and the
    // cursor stays.
    const int block = n * 112640 / 842 - n;
    BreakPageFor(p, block);
    const int w = W(p);
    p.setFont(g_reportFont12);
    TableCell(p, QRect(0, m_y, Part(w, 116), block), display);
    const int x2 = Part(w, 116), w2 = Part(w, 170);
    const int x3 = x2 + w2, w3 = Part(w, 542);
    const QString normal = tr("normal");
    for (int i = 0; i < n; ++i) {
        const int r = m_y + 133 * i;
        TableCell(p, QRect(x2, r, w2, 133), kinds[i]);
        p.drawRect(QRect(x3, r, w3, 133));
        // A kind without results gets a default summary with count 0 and no value text, which the
        // next lines turn into "normal".
        const ZrReportItemSummary s = summaries.value(kinds[i]);
        QString text = QString::number(s.count) + QStringLiteral("pis ") + s.valueText;
        if (s.count == 0 && s.valueText.isEmpty()) text = normal;
        if (s.singleValue == 1) text = s.itemText;
        // With exactly this word the cell gets the check mark alone, and the rest of the loop is
        // skipped. The text of a single-value item can lead here too.
        if (text == QLatin1String("normal")) {
            p.drawPixmap(QRect(x3 + 10, r + 20, 65, 65), QPixmap(QString::fromLatin1(kChecked)));
            continue;
        }
        // A single-value item without records still has the flag at its default true, so it is
        // excluded here; otherwise its own text would be replaced by "normal".
        if (s.allInWarningBand && s.singleValue != 1) {
            p.drawPixmap(QRect(x3 + 10, r + 30, 65, 65), QPixmap(QString::fromLatin1(kChecked)));
            text = normal + QStringLiteral(" ") + s.valueText;
        } else {
            p.drawPixmap(QRect(x3 + 10, r + 30, 65, 65), QPixmap(QString::fromLatin1(kWarning)));
        }
        p.drawText(QRect(x3 + 95, r, w3, 133), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
    m_y += block;
}
