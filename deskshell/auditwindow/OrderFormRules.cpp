/*
 * Converts between the order form's text and the numbers behind it, keeping no results between
 * calls. ReadDecimal is the gate for number text: ReadLength, OriginalPrice, AreaText and
 * ParseSizeText go through it, and either pass a refusal on or count it as 0. The class functions
 * test their limits from large to small through AtLeast, so the first match decides.
 */
#include "deskshell/auditwindow/OrderFormRules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace orderform {

namespace {

// An inch is 25.4 mm or 1000 mil, so 1 mm is about 39.37 mil.
constexpr double kMilPerMm = 1000.0 / 25.4;
// Class limits are compared with this slack, so that a length read back from
// its text ("0.127 mm" is 5 mil) lands in the class it names.
constexpr double kSlack = 1e-9;

bool AtLeast(double value, double limit) { return value + kSlack >= limit; }

// One number of the size text: digits with at most one decimal point.
const char* const kSizeNumber = "([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)";

}  // namespace

int SentLayerCount(int typed) {
    // Catching zero and negatives here also keeps the remainder test below on positive numbers,
    // where odd always gives 1.
    if (typed <= 1) return 1;
    return typed % 2 == 1 ? typed + 1 : typed;
}

bool ReadLength(const QString& text, bool toMil, double& value) {
    QString number;
    bool inMm = false;
    if (text.endsWith(QLatin1String("mm"))) {
        number = text.left(text.size() - 2);
        inMm = true;
    } else if (text.endsWith(QLatin1String("mil"))) {
        number = text.left(text.size() - 3);
    } else {
        return false;
    }
    double parsed = 0.0;
    // Trimming lets "0.127 mm" read like "0.127mm"; on failure the caller's value stays untouched.
    if (!ReadDecimal(number.trimmed(), parsed)) return false;
    if (inMm)
        value = toMil ? parsed * kMilPerMm : parsed;
    else
        value = toMil ? parsed : parsed / kMilPerMm;
    return true;
}

double ParseLength(const QString& text, bool toMil) {
    double value = 0.0;
    return ReadLength(text, toMil, value) ? value : 0.0;
}

double RowLength(const QString& text, bool toMil, double fallback) {
    if (text.isEmpty() || text.contains(QLatin1Char('>'))) return fallback;
    double value = 0.0;
    return ReadLength(text, toMil, value) ? value : fallback;
}

QString TrackClass(double smallerMil, int layers) {
    if (AtLeast(smallerMil, 6.0)) return QStringLiteral("6");
    if (layers <= 1) return QStringLiteral("5");
    if (AtLeast(smallerMil, 5.0)) return QStringLiteral("5");
    // Two layers stop at "4" however small the width: 3.8 mil gives "4" on two layers but "3.5" on
    // four.
    if (layers == 2 || AtLeast(smallerMil, 4.0)) return QStringLiteral("4");
    return QStringLiteral("3.5");
}

QString HoleClass(double holeMm, int layers, const QString& thickness) {
    if (layers <= 1) return QStringLiteral("0.3");
    // The limits lie midway between neighbouring classes, so a hole takes the nearest one: 0.26 mm
    // gives "0.25" and 0.28 mm gives "0.3".
    if (AtLeast(holeMm, 0.275)) return QStringLiteral("0.3");
    if (AtLeast(holeMm, 0.225)) return QStringLiteral("0.25");
    // Thickness is compared as text, so only these exact spellings count.
    const bool thick = thickness == QLatin1String("2.5") || thickness == QLatin1String("2.0") ||
                       thickness == QLatin1String("1.6");
    if (thick || AtLeast(holeMm, 0.175)) return QStringLiteral("0.2");
    return QStringLiteral("0.15");
}

QString BgaClass(bool padSizeAnalysed, double minBgaPad) {
    if (!padSizeAnalysed || minBgaPad < 0) return QStringLiteral("0");
    return AtLeast(minBgaPad, 0.35) ? QStringLiteral("0.35") : QStringLiteral("0.25");
}

QString CentimetreText(double mm) { return QString::number(mm < 0 ? 0.0 : mm / 10.0, 'f', 2); }

QString HoleCountText(const QString& densityText, int totalSets, int holeCount) {
    QString text = densityText;
    const QStringList parts = densityText.split(QLatin1Char(';'));
    // With exactly one ";" the second part decides, so "a;" counts as empty and gives "0".
    if (parts.size() == 2) text = parts[1];
    if (text.isEmpty()) return QStringLiteral("0");
    // The text only decides whether there is a count; widening first keeps the product from
    // overflowing int.
    return QString::number(static_cast<qint64>(totalSets) * holeCount);
}

bool ReadDecimal(const QString& text, double& value) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch()) return false;
    // QString::toDouble reads the C locale whatever the desktop's is.
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    // A very long run of digits passes the pattern but does not fit a double.
    if (!ok || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

QString PriceText(double value) {
    // Two fixed decimals ensure a point that stops the zero stripping: 120.00 becomes "120." and
    // then "120", not "12".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative such as -0.001 rounds to "-0.00" and is stripped to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString OriginalPrice(const QString& discount, const QString& total) {
    double d = 0.0;
    double t = 0.0;
    if (!ReadDecimal(discount.trimmed(), d)) d = 0.0;
    if (!ReadDecimal(total.trimmed(), t)) t = 0.0;
    return PriceText(d + t);
}

QString AreaText(const QString& m) {
    double area = 0.0;
    if (!ReadDecimal(m.trimmed(), area)) area = 0.0;
    return QString::number(area / 10000.0, 'f', 4);
}

bool ParseSizeText(const QString& text, double& width, double& height) {
    static const QRegularExpression size(SizePattern());
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch()) return false;
    double w = 0.0;
    double h = 0.0;
    // Reading into locals first means a failing height cannot leave a new width behind.
    if (!ReadDecimal(match.captured(1), w) || !ReadDecimal(match.captured(2), h)) return false;
    width = w;
    height = h;
    return true;
}

QString SizeText(double width, double height) {
    return QString::number(width, 'f', 2) + QLatin1Char('X') + QString::number(height, 'f', 2) +
           QLatin1String("mm");
}

QString SizePattern() {
    return QStringLiteral("^") + QLatin1String(kSizeNumber) + QLatin1Char('X') + QLatin1String(kSizeNumber) +
           QLatin1String("mm$");
}

// The middle class demands one non-zero digit, so "10" and "04" match while "0" and "00" do not.
QString LayerCountPattern() { return QStringLiteral("^[0-9]*[1-9][0-9]*$"); }

QList<QPair<QString, QString>> CostPairs(const ZrNetOrderValuationResult& r) {
    QList<QPair<QString, QString>> pairs;
    const auto add = [&pairs](const char* name, const QString& value) {
        if (!value.isEmpty() && value != QLatin1String("0")) pairs.append({PanelText(name), value});
    };
    add("Project Cost", r.gch);
    add("Bancai Cost", r.clc);
    add("Tonghou Cost", r.copperfee);
    // One fee field serves three finishes; the code picks its label, and with any other code the
    // fee is left out.
    if (r.surfaceCode == 13) add("Wuqian Cost", r.sprayfee);
    if (r.surfaceCode == 14) add("Chenjing Cost", r.sprayfee);
    if (r.surfaceCode == 15) add("OSP Cost", r.sprayfee);
    add("Test Cost", r.testfee);
    add("Guokong Cost", r.viasfee);
    add("Color Cost", r.colorfee);
    add("Feilin Cost", r.plate);
    add("Bankong Cost", r.bankongfee);
    add("Chenjin Cost", r.cjfee);
    add("Zhankong Cost", r.zkfee);
    if (pairs.isEmpty()) pairs.append({PanelText("Project Cost"), QStringLiteral("0")});
    return pairs;
}

QString PanelText(const char* text) { return QCoreApplication::translate("ZrAuditOP", text); }

}  // namespace orderform
