#pragma once

#include <QString>

struct ZrImpedanceConfig;

// The eight constants of the impedance solver, lengths in millimetres, with
// their defaults until a settings file supplies a key. Kept under
// "impedance_config" in the settings file basic.json, each value a decimal
// string (four decimals, the copper rate two). Qt Core only.
class ImpedanceConfig {
public:
    ImpedanceConfig();

    // Reads the settings file and applies fromJson; false (values kept)
    // when it cannot be read or is empty.
    bool loadFile(const QString& path);
    // Takes the constants present in the "impedance_config" object of the
    // settings JSON `text`: a decimal string or a JSON number; any other
    // value leaves that constant as it was. False on a JSON syntax error,
    // true otherwise (also without "impedance_config").
    bool fromJson(const QString& text);
    // Writes the constants under "impedance_config" into the settings file
    // through the settings file's one writer, every other key kept; a file
    // that does not exist is created holding this key alone.
    bool saveFile(const QString& path) const;

    double etch_factor;  // lower trace width etch factor, mm
    double Er1;          // substrate dielectric constant 1
    double Er2;          // substrate dielectric constant 2
    double CEr;          // coating (solder mask) dielectric constant
    double C1;           // coating above the substrate, mm
    double C2;           // coating above the trace, mm
    double C3;           // coating between the traces, mm
    double copper_rate;  // residual copper rate, percent

private:
    ZrImpedanceConfig ToSettings() const;
    void Assign(const ZrImpedanceConfig& settings);
};
