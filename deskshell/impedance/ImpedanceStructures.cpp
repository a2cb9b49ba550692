/*
 * Maps a row's test layer and mode to a structure index and answers what that structure has.
 * StructureIndex asks IsOuterLayer for the side and StructureForMode for the table entry; the
 * index then selects the name and flags in kStructures. Separately, EtchAllowance derives from the
 * test layer the amount that ApplySolverConstants takes off W1 to get W2.
 */
#include "deskshell/impedance/ImpedanceStructures.h"

#include <cmath>

#include "deskshell/impedance/ImpedanceConfig.h"
#include "deskshell/impedance/ImpedanceParameters.h"
#include "deskshell/impedance/StackUpHeights.h"
#include "deskshell/impedance/StackUpRules.h"

namespace impedance {

namespace {

// One structure: its name and what its page carries.
struct Structure {
    const char* name;
    bool inner;
    bool spacing;
    bool groundCopper;
};

// The position is the structure index, which StructureCode, kModeStructures and the diagram table
// of the reports also rely on, so reordering the rows means changing all of them.
const Structure kStructures[kStructureCount] = {
    {"Outer Single", false, false, false},       {"Inner Single", true, false, false},
    {"Outer Diff", false, true, false},          {"Inner Diff", true, true, false},
    {"Outer Copper Single", false, false, true}, {"Outer Copper Diff", false, true, true},
    {"Inner Copper Single", true, false, true},  {"Inner Copper Diff", true, true, true},
};

const char* const kModes[kModeCount] = {"Single", "Diff", "Copper Single", "Copper Diff"};

// The structures of the four modes on an outer and on an inner test layer.
const int kModeStructures[kModeCount][2] = {{0, 1}, {2, 3}, {4, 6}, {5, 7}};

bool IsStructure(int s) { return s >= 0 && s < kStructureCount; }

constexpr double kThinCopper = 0.0175;  // 0.5 oz copper, mm
constexpr double kAllowanceThin = 0.0127;
constexpr double kAllowanceThick = 0.0254;

}  // namespace

// "New" is matched with letter case. An empty text still comes back as a layer, so the height
// functions check for it themselves.
std::optional<QString> RowLayers::testLayer() const
{
    if (!test || *test == QLatin1String(kNewLayer)) return std::nullopt;
    return test;
}

const char* StructureName(int s) { return IsStructure(s) ? kStructures[s].name : nullptr; }

const char* ModeName(int mode) { return mode >= 0 && mode < kModeCount ? kModes[mode] : nullptr; }

int StructureCode(int s) { return IsStructure(s) ? s + 1 : 0; }

// Mode 2 on an inner layer gives 6, "Inner Copper Single"; mode 1 on an outer layer gives 2,
// "Outer Diff".
int StructureForMode(int mode, bool outer)
{
    if (mode < 0 || mode >= kModeCount) return -1;
    return kModeStructures[mode][outer ? 0 : 1];
}

int StructureIndex(const ZrLayerNameList& names, const std::optional<QString>& testLayer, int mode)
{
    if (!testLayer || *testLayer == QLatin1String(kNewLayer)) return -1;
    // A layer that the name list does not contain counts as inner.
    return StructureForMode(mode, IsOuterLayer(names, *testLayer));
}

// These three queries accept any index and answer false outside 0 to 7, so callers may pass -1.
bool IsInnerStructure(int s) { return IsStructure(s) && kStructures[s].inner; }
bool HasSpacing(int s) { return IsStructure(s) && kStructures[s].spacing; }
bool HasGroundCopper(int s) { return IsStructure(s) && kStructures[s].groundCopper; }

bool IsOuterLayer(const ZrLayerNameList& names, const QString& layer)
{
    const QStringList& list = names.GetLayerNames();
    if (list.isEmpty()) return false;
    return layer.compare(list.first(), Qt::CaseInsensitive) == 0 ||
           layer.compare(list.last(), Qt::CaseInsensitive) == 0;
}

double EtchAllowance(const QVector<StackUpTemplate>& layers, const ZrLayerNameList& names,
                     const std::optional<QString>& testLayer)
{
    if (!testLayer || *testLayer == QLatin1String(kNewLayer)) return kAllowanceThin;
    if (IsOuterLayer(names, *testLayer)) return kAllowanceThick;
    StackUpTemplate layer;
    if (!stackup::FindStackLayer(layers, *testLayer, layer)) return kAllowanceThin;
    // The comparison is strict: copper of 0.035 gets 0.0254, while exactly 0.0175 stays at 0.0127.
    return stackup::FieldValue(layer.top_conductor_thick) > kThinCopper ? kAllowanceThick : kAllowanceThin;
}

// W1 must be set before the call, because W2 is derived from it. A W1 smaller than the allowance
// keeps the earlier W2. The heights and T1 are not touched.
void ApplySolverConstants(ImpedanceParameters& record, const ImpedanceConfig& config, double allowance)
{
    const double upper = record.W1 - allowance;
    if (upper >= 0) record.W2 = upper;
    record.Er1 = config.Er1;
    record.Er2 = config.Er2;
    record.CEr = config.CEr;
    record.C1 = config.C1;
    record.C2 = config.C2;
    record.C3 = config.C3;
}

bool IsImpedanceMatched(double a, double b)
{
    const double d = std::fabs(a - b);
    // The first test extends the limit of 1.0 by a tolerance of 0.1: 50 and 51.05 match, 50 and
    // 51.2 do not.
    return std::fabs(d - 1.0) < 0.1 || d < 1.0;
}

}  // namespace impedance
