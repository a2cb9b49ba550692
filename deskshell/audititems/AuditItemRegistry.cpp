/*
 * Holds the fixed table of audit checks and the registry that maps rule keys to creators. Each row
 * ties a rule key and a class name to display texts, input rules and a creation function.
 * registerAuditItems copies key and creator of each row into the global map, from which items are
 * later made, while the two find functions and auditItemTable read the table directly and work
 * without registration. A new check therefore needs its header and one row here, and reaches the
 * map through the next registration.
 */
#include "deskshell/audititems/AuditItemRegistry.h"

#include <cstring>

#include "deskshell/audititems/ZrAuditAperture.h"
#include "deskshell/audititems/ZrAuditAreaAnalyze.h"
#include "deskshell/audititems/ZrAuditBreakageLine.h"
#include "deskshell/audititems/ZrAuditCopperToEdge.h"
#include "deskshell/audititems/ZrAuditDrlDensity.h"
#include "deskshell/audititems/ZrAuditGridSearch.h"
#include "deskshell/audititems/ZrAuditHoleInPad.h"
#include "deskshell/audititems/ZrAuditHoleKinds.h"
#include "deskshell/audititems/ZrAuditHoleToHole.h"
#include "deskshell/audititems/ZrAuditHoleToLine.h"
#include "deskshell/audititems/ZrAuditIPCComparison.h"
#include "deskshell/audititems/ZrAuditMarkerPoints.h"
#include "deskshell/audititems/ZrAuditMaskCheck.h"
#include "deskshell/audititems/ZrAuditMinLineSpace.h"
#include "deskshell/audititems/ZrAuditMinLineWidth.h"
#include "deskshell/audititems/ZrAuditPCBSize.h"
#include "deskshell/audititems/ZrAuditPadToPadDistance.h"
#include "deskshell/audititems/ZrAuditPadWidthAnalyze.h"
#include "deskshell/audititems/ZrAuditRout.h"
#include "deskshell/audititems/ZrAuditSlot.h"
#include "deskshell/audititems/ZrAuditStandardsCheck.h"
#include "deskshell/audititems/ZrAuditTestPoint.h"
#include "deskshell/audititems/ZrAuditTypesDevice.h"
#include "deskshell/audititems/ZrRingHole.h"

// Empty until registerAuditItems runs. As a global with a constructor it must exist before it is
// filled, so registration belongs in normal program flow and not in the initializer of another
// file's global. QMap sorts by key, so the order of the checks is kept only in the table.
QMap<QString, AuditItemCreator> auditItemRegistry;

namespace {

// Short names that keep the rows below readable. Rows marked kPattern carry a pattern and an input
// example; rows marked kNone or kSilent leave both null.
constexpr AuditInputKind kNone = AuditInputKind::None;
constexpr AuditInputKind kSilent = AuditInputKind::Silent;
constexpr AuditInputKind kPattern = AuditInputKind::Pattern;

// Captures the number and the unit separately: "8mil" gives "8" and "mil", "0.2mm" gives "0.2" and
// "mm". The unit is required and must follow the number without a blank.
const char* const kLength = "^([0-9.]+)(mil|mm)";
// Shown for rows that use the pattern above, so its examples have to keep matching that pattern.
// Slot shares the pattern but has an example of its own.
const char* const kLengthHint = "Input example: 8mil Or 0.2mm";

// The checks in registry order.
const AuditItemDescriptor kItems[] = {
    {"RingHole", "ZrRingHole", "Signal Check", false, "RingHole", "Ring Hole", 0, true, kSilent, nullptr, nullptr,
     nullptr, createAuditItem<ZrRingHole>},
    {"MinLineWidth", "ZrAuditMinLineWidth", "Signal Check", false, "Min Track", "Minimum wire width", 0, false,
     kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditMinLineWidth>},
    {"MinLineSpace", "ZrAuditMinLineSpace", "Signal Check", false, "Min Spacing", "Minimum distance between wires", 0,
     false, kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditMinLineSpace>},
    {"PadWidth", "ZrAuditPadWidthAnalyze", "Signal Check", false, "Min Pad", "Pad Size", 0, false, kPattern, kLength,
     nullptr, kLengthHint, createAuditItem<ZrAuditPadWidthAnalyze>},
    {"PadToPadDistance", "ZrAuditPadToPadDistance", "Signal Check", false, "Pad To Pad", "SMD pad spacing", 0, false,
     kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditPadToPadDistance>},
    {"GridSearch", "ZrAuditGridSearch", "Signal Check", false, "Grid Hatch", "Copper grid line parameters", 0, false,
     kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditGridSearch>},
    {"Aperture", "ZrAuditAperture", "Drill Check", false, "Hole Size", "Drill diameter parameters", 0, true, kPattern,
     kLength, nullptr, kLengthHint, createAuditItem<ZrAuditAperture>},
    {"Slot", "ZrAuditSlot", "Drill Check", false, "Slot", "Slot parameters", 0, true, kPattern, kLength, nullptr,
     "Input example: 20mil Or 0.5mm", createAuditItem<ZrAuditSlot>},
    {"DrlDensity", "ZrAuditDrlDensity", "Drill Check", false, "Hole Density", "Hole density per square meter", 1, true,
     kPattern, "[0-9]+;?[0-9]+.?[0-9]+", "Ten thousand per square meter",
     "Input example: 11 Ten thousand per square meter", createAuditItem<ZrAuditDrlDensity>},
    {"HoleToHole", "ZrAuditHoleToHole", "Drill Check", false, "Hole To Hole", "Distance between hole edges", 0, true,
     kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditHoleToHole>},
    {"HoleToLine", "ZrAuditHoleToLine", "Drill Check", false, "Hole To Copper", "Distance between hole and line", 0,
     true, kPattern, kLength, nullptr, kLengthHint, createAuditItem<ZrAuditHoleToLine>},
    {"SpecialHole", "ZrAuditSpecialHole", "Other Check", false, "SpecialHole", "", 0, true, kSilent, nullptr, nullptr,
     nullptr, createAuditItem<ZrAuditSpecialHole>},
    {"StandardsCheck", "ZrAuditStandardsCheck", "Other Check", false, "Standard Check", "", 0, false, kSilent,
     nullptr, nullptr, nullptr, createAuditItem<ZrAuditStandardsCheck>},
    {"HoleInPad", "ZrAuditHoleInPad", "Drill Check", false, "Hole In Pad", "SMD pads are punched", 0, true, kNone,
     nullptr, nullptr, nullptr, createAuditItem<ZrAuditHoleInPad>},
    {"CopperToEdge", "ZrAuditCopperToEdge", "Other Check", false, "Copper To Edge",
     "Distance from wire/copper foil to board edge", 0, false, kPattern, kLength, nullptr, kLengthHint,
     createAuditItem<ZrAuditCopperToEdge>},
    {"MaskCheck", "ZrAuditMaskCheck", "Other Check", false, "Mask Check", "Check whether the pad is leaking", 0, false,
     kNone, nullptr, nullptr, nullptr, createAuditItem<ZrAuditMaskCheck>},
    {"GoldAreaRatio", "ZrAuditAreaAnalyze", "Other Check", false, "Exposed Area Ratio",
     "Ratio of gold area to PCB area", 1, false, kPattern, "^([0-9.]+)%", nullptr, "Input example: 30%",
     createAuditItem<ZrAuditAreaAnalyze>},
    {"TestPoint", "ZrAuditTestPoint", "Other Check", false, "Test Points", "Number of pads to be tested", 1, false,
     kPattern, "^[1-9][0-9]*|0$", nullptr, "Input example: 5000", createAuditItem<ZrAuditTestPoint>},
    {"BreakageLine", "ZrAuditBreakageLine", "Signal Check", false, "Electrical Signal", "The wire has a breakpoint", 0,
     false, kNone, nullptr, nullptr, nullptr, createAuditItem<ZrAuditBreakageLine>},
    {"PCBSize", "ZrAuditPCBSize", "Other Check", false, "Dimensions", "PCB board size", 0, false, kNone, nullptr,
     nullptr, nullptr, createAuditItem<ZrAuditPCBSize>},
    {"IPCComparison", "ZrAuditIPCComparison", "Other Check", false, "IPC Net Check", "IPC off/short", 2, false, kNone,
     nullptr, nullptr, nullptr, createAuditItem<ZrAuditIPCComparison>},
    {"TypesDevices", "ZrAuditTypesDevice", "", true, "TypesDevices", "", 2, false, kNone, nullptr, nullptr, nullptr,
     createAuditItem<ZrAuditTypesDevice>},
    {"MarkerPoints", "ZrAuditMarkerPoints", "MarkPoints", true, "MarkPoints", "", 1, false, kNone, nullptr, nullptr,
     nullptr, createAuditItem<ZrAuditMarkerPoints>},
    {"RoutCheck", "ZrAuditRout", "RoutCheck", true, "RoutCheck", "", 1, false, kNone, nullptr, nullptr, nullptr,
     createAuditItem<ZrAuditRout>},
};

// Follows the table by itself when rows are added or removed. The division works only here, where
// kItems is still an array; on the pointer that auditItemTable returns it would give a wrong
// number.
constexpr int kItemCount = static_cast<int>(sizeof(kItems) / sizeof(kItems[0]));

}  // namespace

// Callers must stop at the count, as no end row closes the table. The rows are static, so the
// pointer stays valid while the program runs and must not be freed. Passing null for count is
// allowed when the number is not needed.
const AuditItemDescriptor* auditItemTable(int* count) {
    if (count) *count = kItemCount;
    return kItems;
}

// Finds a row by its exact key, with upper and lower case kept apart: "RingHole" is found,
// "ringhole" is not. Null is a normal answer, and isNonItemRuleKey relies on it to tell rule
// switches from checks.
const AuditItemDescriptor* findAuditItemByKey(const QString& key) {
    for (const AuditItemDescriptor& item : kItems)
        if (key == QLatin1String(item.key)) return &item;
    return nullptr;
}

// Looks up the class name text of a row, which often differs from its key: "ZrAuditAreaAnalyze"
// leads to the row with key "GoldAreaRatio". The text in the table is typed by hand, so renaming a
// class means changing its row too.
const AuditItemDescriptor* findAuditItemByClass(const char* className) {
    // strcmp must not be given a null pointer, so a null name is answered before the loop.
    if (!className) return nullptr;
    for (const AuditItemDescriptor& item : kItems)
        if (std::strcmp(item.className, className) == 0) return &item;
    return nullptr;
}

// Has to run before items are built from rules. Running it again changes nothing, because
// QMap::insert replaces the value of a key that is already there. The keys in the table must stay
// distinct for the same reason: a second row with the same key would take over the creator, while
// findAuditItemByKey would still return the first row.
void registerAuditItems() {
    for (const AuditItemDescriptor& item : kItems)
        if (item.create) auditItemRegistry.insert(QString::fromLatin1(item.key), item.create);
}
