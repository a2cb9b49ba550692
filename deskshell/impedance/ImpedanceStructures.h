#pragma once

#include <QString>
#include <QVector>
#include <optional>

#include "deskshell/impedance/StackUpTemplate.h"
#include "deskshell/impedance/ZrLayerNameList.h"

class ImpedanceConfig;
struct ImpedanceParameters;

// The impedance structures of the calculator and the rules that pick a
// row's structure, free of widgets. A structure index 0 to 7 is also the
// index of its page in the calculator's page stack; -1 is no structure.
namespace impedance {

constexpr int kStructureCount = 8;
constexpr int kModeCount = 4;
// The test-layer text of a row that has no layer yet.
inline const char* const kNewLayer = "New";

// The layer texts of one impedance row as its selectors show them; a row
// without a selector has no value.
struct RowLayers {
    std::optional<QString> test;
    std::optional<QString> upper;
    std::optional<QString> lower;
    // The test layer when the row has one that is not "New".
    std::optional<QString> testLayer() const;
};

// The English name of structure `s` ("Outer Single" ...); null for none.
const char* StructureName(int s);
// The English name of impedance mode `mode` ("Single", "Diff",
// "Copper Single", "Copper Diff"); null outside 0 to 3.
const char* ModeName(int mode);
// The code the service knows a structure by: s + 1, 0 for none.
int StructureCode(int s);
// The structure of a mode on an outer or an inner test layer; -1 for a
// mode outside 0 to 3.
int StructureForMode(int mode, bool outer);
// The structure of a row: -1 without a test layer (or "New") and for a mode
// outside 0 to 3.
int StructureIndex(const ZrLayerNameList& names, const std::optional<QString>& testLayer, int mode);
bool IsInnerStructure(int s);
// The differential structures, which have a trace separation S1.
bool HasSpacing(int s);
// The coplanar structures, which have a ground strip separation D1.
bool HasGroundCopper(int s);

// Whether `layer` is the first or the last copper layer, letter case
// ignored; false for an empty list.
bool IsOuterLayer(const ZrLayerNameList& names, const QString& layer);

// The etch allowance of a test layer in mm: 0.0254 for an outer layer and
// for inner copper thicker than 0.0175 mm, else 0.0127 (also without a
// test layer or a stack-up layer that holds it).
double EtchAllowance(const QVector<StackUpTemplate>& layers, const ZrLayerNameList& names,
                     const std::optional<QString>& testLayer);
// Takes the solver constants into a record: the upper trace width W1 minus
// `allowance` (mm) when that is not negative, the dielectric constants and
// the coatings.
void ApplySolverConstants(ImpedanceParameters& record, const ImpedanceConfig& config, double allowance);

// Two impedances match when they differ by less than 1.1 ohm.
bool IsImpedanceMatched(double a, double b);

}  // namespace impedance
