/*
 * Converts impedance records to display texts, compares them and moves them in and out of
 * QVariant. Values stay in millimetres inside the record; the unit matters only when a text is
 * made, where FormatLength converts first and FormatValue then rounds and blanks zeros.
 */
#include "deskshell/impedance/ImpedanceParameters.h"

#include <cstring>

namespace impedance {

// One mil is 0.0254 mm, so 0.0203 mm becomes about 0.7992 mil.
double FromMillimetres(double mm, int unit) { return unit == 0 ? mm * 1000.0 / 25.4 : mm; }

double ToMillimetres(double value, int unit) { return unit == 0 ? value * 25.4 / 1000.0 : value; }

QString FormatValue(double value, int decimals, bool blankZero)
{
    // "%0.<decimals>f", in the C locale whatever the user's locale.
    QString text = QString::number(value, 'f', decimals);
    // The rounded text is compared, not the value: 0.004 with two decimals reads "0.00" and is
    // blanked, though it is not zero.
    if (blankZero && text == QString::number(0.0, 'f', decimals)) text.clear();
    return text;
}

QString FormatLength(double mm, int unit, int decimals)
{
    return FormatValue(FromMillimetres(mm, unit), decimals, true);
}

double ReadNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

}  // namespace impedance

using impedance::FormatLength;
using impedance::FormatValue;

bool ImpedanceParameters::operator==(const ImpedanceParameters& other) const
{
    // A plain record without padding: equal when every field is.
    static_assert(sizeof(ImpedanceParameters) == 18 * sizeof(double) + 2 * sizeof(int32_t),
                  "the record is eighteen doubles and two 32-bit integers");
    // Compares bytes, so the reserved fields count too, and 0.0 differs from -0.0. A new field has
    // to keep the record free of padding.
    return std::memcmp(this, &other, sizeof(ImpedanceParameters)) == 0;
}

QString ImpedanceParameters::textH1(int unit) const { return FormatLength(H1, unit, 4); }
QString ImpedanceParameters::textH2(int unit) const { return FormatLength(H2, unit, 4); }
QString ImpedanceParameters::textC1(int unit) const { return FormatLength(C1, unit, 4); }
QString ImpedanceParameters::textC2(int unit) const { return FormatLength(C2, unit, 4); }
QString ImpedanceParameters::textC3(int unit) const { return FormatLength(C3, unit, 4); }
QString ImpedanceParameters::textT1(int unit) const { return FormatLength(T1, unit, 4); }
QString ImpedanceParameters::textW1(int unit) const { return FormatLength(W1, unit, 2); }
QString ImpedanceParameters::textW2(int unit) const { return FormatLength(W2, unit, 2); }
QString ImpedanceParameters::textS1(int unit) const { return FormatLength(S1, unit, 2); }
QString ImpedanceParameters::textD1(int unit) const { return FormatLength(D1, unit, 2); }
QString ImpedanceParameters::textEr1() const { return FormatValue(Er1, 4, false); }
QString ImpedanceParameters::textEr2() const { return FormatValue(Er2, 4, false); }
QString ImpedanceParameters::textCEr() const { return FormatValue(CEr, 4, false); }
QString ImpedanceParameters::textImpedance() const { return FormatValue(impedance, 2, true); }
QString ImpedanceParameters::textDemand() const { return FormatValue(demand, 2, true); }

ImpedanceParameters ImpedanceParameters::fromVariant(const QVariant& value)
{
    registerType();
    // Only the exact type is accepted; no conversion from another type is tried.
    if (value.userType() != qMetaTypeId<ImpedanceParameters>()) return ImpedanceParameters();
    return value.value<ImpedanceParameters>();
}

QVariant ImpedanceParameters::toVariant() const
{
    registerType();
    return QVariant::fromValue(*this);
}

void ImpedanceParameters::registerType()
{
    // The static initialiser runs the registration on the first call only, so callers may repeat
    // it freely. The comparator makes QVariants holding records compare through operator==.
    static const bool registered = [] {
        qRegisterMetaType<ImpedanceParameters>("ImpedanceParameters");
        QMetaType::registerEqualsComparator<ImpedanceParameters>();
        return true;
    }();
    (void)registered;
}
