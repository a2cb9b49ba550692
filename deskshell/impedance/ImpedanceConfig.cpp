/*
 * Carries the solver's constants between memory and the JSON settings file. Loading and saving
 * both go through a ZrImpedanceConfig record, filled and read back by ToSettings and Assign, while
 * ZrBasicSettings does the parsing and writing of the values.
 */
#include "deskshell/impedance/ImpedanceConfig.h"

#include "deskshell/impedance/Utf8TextFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "deskshell/shell/ZrBasicSettings.h"

namespace {

// The constants under the solver's names and under the settings file's.
struct ConstantPair {
    double ImpedanceConfig::*solver;
    double ZrImpedanceConfig::*settings;
};

// Drives the copy in both directions. A constant needs its entry here: the class gives its members
// no initial values, so one missing from the table would stay uninitialised after construction.
const ConstantPair kConstantPairs[] = {
    {&ImpedanceConfig::etch_factor, &ZrImpedanceConfig::etchFactor},
    {&ImpedanceConfig::Er1, &ZrImpedanceConfig::er1},
    {&ImpedanceConfig::Er2, &ZrImpedanceConfig::er2},
    {&ImpedanceConfig::CEr, &ZrImpedanceConfig::cer},
    {&ImpedanceConfig::C1, &ZrImpedanceConfig::c1},
    {&ImpedanceConfig::C2, &ZrImpedanceConfig::c2},
    {&ImpedanceConfig::C3, &ZrImpedanceConfig::c3},
    {&ImpedanceConfig::copper_rate, &ZrImpedanceConfig::copperRate},
};

}  // namespace

// The defaults and the file form live with the settings file's reader and
// writer; this record carries the constants under the solver's names.
ImpedanceConfig::ImpedanceConfig()
{
    Assign(ZrImpedanceConfig());
}

ZrImpedanceConfig ImpedanceConfig::ToSettings() const
{
    ZrImpedanceConfig s;
    for (const ConstantPair& p : kConstantPairs) s.*p.settings = this->*p.solver;
    return s;
}

void ImpedanceConfig::Assign(const ZrImpedanceConfig& s)
{
    for (const ConstantPair& p : kConstantPairs) this->*p.solver = s.*p.settings;
}

bool ImpedanceConfig::loadFile(const QString& path)
{
    QString text;
    if (!ReadUtf8TextFile(path, text) || text.isEmpty()) return false;
    return fromJson(text);
}

bool ImpedanceConfig::fromJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return false;
    // Starting from the current values is what lets a key absent from the JSON keep its constant.
    // A root that is not an object yields an empty one and changes nothing.
    ZrImpedanceConfig s = ToSettings();
    ZrBasicSettings::ReadImpedanceConfig(document.object(), s);
    Assign(s);
    return true;
}

bool ImpedanceConfig::saveFile(const QString& path) const
{
    return ZrBasicSettings::ForFile(path).SetImpedanceConfig(ToSettings());
}
