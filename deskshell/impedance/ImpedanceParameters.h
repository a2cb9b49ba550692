#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>

// The record of one impedance row: the geometry and material values the
// impedance solver needs, the calculated and the demanded impedance and the
// row's structure code. Lengths are millimetres, dielectric constants
// relative permittivities, impedances ohms. A plain value of eighteen
// doubles and two 32-bit integers, carried in the row's table item as a
// QVariant of the registered type "ImpedanceParameters".
struct ImpedanceParameters {
    double H1 = 0;            // substrate 1 height
    double Er1 = 4.2;         // substrate 1 dielectric constant
    double H2 = 0;            // substrate 2 height
    double Er2 = 4.2;         // substrate 2 dielectric constant
    double C1 = 0.0203;       // coating above the substrate
    double C2 = 0.0152;       // coating above the trace
    double C3 = 0.0203;       // coating between the traces
    double CEr = 3.5;         // coating dielectric constant
    double W1 = 0;            // lower trace width
    double W2 = 0;            // upper trace width
    double T1 = 0;            // trace thickness
    double D1 = 0;            // ground strip separation
    double S1 = 0;            // trace separation
    double reserved1 = 0;     // always 0
    double reserved2 = 0;     // always 0
    double reserved3 = 0;     // always 0
    double impedance = 0;     // the calculated impedance, or the target of an inverse calculation
    double demand = 0;        // the demanded impedance of the row
    int32_t structureCode = 1;  // 1 to 8, 0 for no structure
    int32_t reserved4 = 0;      // always 0

    bool operator==(const ImpedanceParameters& other) const;
    bool operator!=(const ImpedanceParameters& other) const { return !(*this == other); }

    // Texts in the display unit `unit` (0 mil, anything else mm). Heights,
    // thicknesses and coatings have four decimals, widths and gaps two; a
    // text that reads all zeros is empty.
    QString textH1(int unit) const;
    QString textH2(int unit) const;
    QString textC1(int unit) const;
    QString textC2(int unit) const;
    QString textC3(int unit) const;
    QString textT1(int unit) const;
    QString textW1(int unit) const;
    QString textW2(int unit) const;
    QString textS1(int unit) const;
    QString textD1(int unit) const;
    // Dielectric constants: four decimals, never empty.
    QString textEr1() const;
    QString textEr2() const;
    QString textCEr() const;
    // Impedances: two decimals, empty when they read "0.00".
    QString textImpedance() const;
    QString textDemand() const;

    // The record held by `value`; the default record when it holds none.
    static ImpedanceParameters fromVariant(const QVariant& value);
    QVariant toVariant() const;
    // Registers the type under its name with its comparison (once).
    static void registerType();
};

Q_DECLARE_METATYPE(ImpedanceParameters)

namespace impedance {

// A length in millimetres in display unit `unit` (0 mil, else mm) and back.
double FromMillimetres(double mm, int unit);
double ToMillimetres(double value, int unit);
// A length in mm shown in `unit` with `decimals` decimals; empty when the
// text reads all zeros.
QString FormatLength(double mm, int unit, int decimals);
// A value with `decimals` decimals, independent of the locale; empty when
// `blankZero` and the text reads all zeros.
QString FormatValue(double value, int decimals, bool blankZero);
// A field's text as a number; 0 when it is empty or not a number.
double ReadNumber(const QString& text);

}  // namespace impedance
