/*
 * Computes order quantities, thickness choices and valuation fields from plain values, without
 * touching a widget. A count goes through ComputeQuantityMinimum, then CheckQuantity, and the
 * verdict goes to QuantityMessage for its text. ValuationFromFile starts from StartValuation and
 * replaces fields with values from the file. Button texts come through a caller's callback, which
 * must be callable because it is used unconditionally.
 */
#include "deskshell/orders/OrderRules.h"

#include <QCoreApplication>

#include <climits>
#include <cmath>

namespace zrorders {

namespace {

// The largest count whose rounding up to the step still fits an int.
constexpr int kLargestCount = INT_MAX - (INT_MAX % kQuantityStep);

// Looks texts up in the "ZrPCBUpWidget" context; translations filed under another context would
// not be found.
QString Tr(const char* text) { return QCoreApplication::translate("ZrPCBUpWidget", text); }

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// "1oz" -> "1": the weight without its unit.
QString WithoutUnit(const QString& weight) { return weight.left(qMax(0, weight.size() - 2)); }

}  // namespace

// Divides the required area by the board area and rounds up. A 100 × 70 board has 7000 mm², so
// 1428.57 becomes a minimum of 1429 and a rounded count of 1430.
bool ComputeQuantityMinimum(double length, double width, QuantityMinimum& out) {
    const double area = length * width;
    // Written as a negated comparison so that NaN is refused too.
    if (!(area > 0.0) || !std::isfinite(area)) return false;
    const double pieces = std::ceil(kOrderAreaMm2 / area);
    // The comparison is made on the double, before the cast, since converting a value too large
    // for an int is undefined.
    const int minimum = pieces >= kLargestCount ? kLargestCount : static_cast<int>(pieces);
    out.minimum = minimum;
    out.rounded = minimum % kQuantityStep == 0 ? minimum : minimum + kQuantityStep - minimum % kQuantityStep;
    return true;
}

QuantityVerdict CheckQuantity(const QString& text, int minimum, int step) {
    if (text.isEmpty()) return QuantityVerdict::Empty;
    // Text that is not an int, or overflows one, converts to 0 and so falls below any positive
    // minimum.
    const int count = text.toInt();
    if (count < minimum) return QuantityVerdict::BelowMinimum;
    // A step of zero or less turns the multiple check off and avoids a division by zero.
    if (step > 0 && count % step != 0) return QuantityVerdict::NotMultiple;
    return QuantityVerdict::Accepted;
}

QString QuantityMessage(QuantityVerdict verdict, int minimum, int step) {
    switch (verdict) {
    case QuantityVerdict::Empty:
        return Tr("Please enter another quantity!");
    case QuantityVerdict::BelowMinimum:
        return Tr("At least %1 pieces are greater than %2 square meters, and the number is a multiple of %3 !")
            .arg(minimum)
            .arg(kOrderAreaShown)
            .arg(step);
    case QuantityVerdict::NotMultiple:
        return Tr("The number is a multiple of %1 !").arg(step);
    case QuantityVerdict::Accepted:
        break;
    }
    return QString();
}

QStringList ThicknessChoices(int layers) {
    QStringList all{"0.6", "0.8", "1.0", "1.2", "1.6", "2.0", "2.5"};
    if (layers <= 3) {
        all.removeLast();
        return all;
    }
    // The number of thin boards cut from the front: 6 layers start at "1.0", 7 to 11 at "1.2" and
    // 12 at "1.6".
    int dropFront = 0;
    if (layers == 6)
        dropFront = 2;
    else if (layers >= 7 && layers <= 11)
        dropFront = 3;
    else if (layers == 12)
        dropFront = 4;
    return all.mid(dropFront);
}

ValuationFields StartValuation(int layerCount, const ButtonText& text) {
    ValuationFields f;
    // Holds the same finish id whose text goes into `spray`; the two must change together.
    f.surfaceCode = kFinishFirst;
    f.bcount = QStringLiteral("5");
    f.bheight = QStringLiteral("1.6");
    f.color = text(kMaskFirst);
    f.charcolor = text(kSilkWhite);
    f.cover = text(kViaFirst);
    f.spray = text(kFinishFirst);
    f.copper = QStringLiteral("1");
    f.insidecopper = layerCount > 2 ? QStringLiteral("0.5") : QStringLiteral("0");
    f.cjh = QStringLiteral("1");
    return f;
}

ValuationFields ValuationFromFile(const QJsonObject& file, int layerCount, const ButtonText& text) {
    const ValuationFields start = StartValuation(layerCount, text);
    // A missing or non-numeric id reads as 0, which lies outside all three ranges and so leads to
    // the start values.
    const int mask = file.value("Solder Mask Color").toInt();
    const int via = file.value("Via Process").toInt();
    const int finish = file.value("Surface Finish").toInt();
    if (!InRange(mask, kMaskFirst, kMaskLast) || !InRange(via, kViaFirst, kViaLast) ||
        !InRange(finish, kFinishFirst, kFinishLast))
        return start;

    ValuationFields f = start;
    bool isInt = false;
    // The quantity is expected as a JSON string; one that does not parse as an int becomes 5.
    const int quantity = file.value("Quantity").toString().toInt(&isInt);
    f.bcount = QString::number(isInt ? quantity : 5);
    f.bheight = file.value("PCB Thickness").toString();
    const QJsonObject copper = file.value("Finished Copper Weight").toObject();
    // Only the two offered outer weights are priced as such; any other text
    // keeps the start value instead of passing for "2oz".
    const QString outer = WithoutUnit(copper.value("Outer layer").toString());
    f.copper = outer == QLatin1String("2") ? outer : QStringLiteral("1");
    if (layerCount > 2) {
        const QString inner = WithoutUnit(copper.value("Inner layer").toString());
        if (inner == QLatin1String("0.5") || inner == QLatin1String("1") || inner == QLatin1String("2"))
            f.insidecopper = inner;
        // Inner copper may not be heavier than the outer here: outer "1" with inner "2" is lowered
        // to "1".
        if (f.copper == QLatin1String("1") && f.insidecopper == QLatin1String("2")) f.insidecopper = "1";
    }
    f.color = text(mask);
    // White lettering would not show on a white mask, so that mask gets black.
    f.charcolor = text(mask == kMaskWhite ? kSilkBlack : kSilkWhite);
    f.cover = text(via);
    f.spray = text(finish);
    f.surfaceCode = finish;
    const int enig = file.value("ENIG Weight").toInt();
    if (file.contains("ENIG Weight") && InRange(enig, kEnigFirst, kEnigLast)) {
        const QString weight = text(enig);
        // Drops the last character of the button's text; the qMax keeps the length at zero for an
        // empty text.
        f.cjh = weight.left(qMax(0, weight.size() - 1));
    }
    return f;
}

QStringList OrderParameterKeys() {
    return {"Break-away Rail", "ENIG Weight",  "Finished Copper Weight", "Marking requirements",
            "PCB Thickness",   "Quantity",     "Report",                 "Set",
            "Silkscreen",      "Solder Mask Color", "Surface Finish",    "Via Process"};
}

}  // namespace zrorders
