#pragma once

#include <cstdint>

// Codes of the messages the workspace and its operations send to the user
// interface's message target (platform::MessageTarget).
namespace zrmsg {
constexpr std::uint32_t kClearStatus = 1124;        // clear the status text
constexpr std::uint32_t kMeasureDone = 1125;        // two points: a measurement is complete
constexpr std::uint32_t kMeasureAgain = 1126;       // show the last measurement again
constexpr std::uint32_t kStatusText = 1144;         // text (absent: empty status); lparam a progress step
constexpr std::uint32_t kAuditProgress = 1145;      // lparam: percentage 0..100
constexpr std::uint32_t kReportLine = 1164;         // text: one line of the import report
constexpr std::uint32_t kReportBegin = 1174;        // an import report begins
constexpr std::uint32_t kSelectionChanged = 1184;   // recount the selected features
constexpr std::uint32_t kLayersChanged = 1185;      // refresh the layer panel
constexpr std::uint32_t kOperationReplaced = 1186;  // the current operation was replaced by a workspace tool
constexpr std::uint32_t kToggleNegView = 1187;      // reserved for the user interface
constexpr std::uint32_t kCycleFillMode = 1188;      // reserved for the user interface
constexpr std::uint32_t kOperationAttached = 1189;  // show which tool is active
constexpr std::uint32_t kMeasureLive = 1190;        // two points: the live distance
constexpr std::uint32_t kSecondCorner = 1191;       // prompt for the second corner of a rectangle
constexpr std::uint32_t kBoardChanged = 1192;       // wparam: ZrWorkspace::BoardChange; lparam: the workspace, as a key
}  // namespace zrmsg
