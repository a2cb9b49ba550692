#pragma once

#include <cstdio>
#include <string>

// The folder under which the drill-report and layer-extension-report readers
// keep their per-day CSV logs. It is a process-wide setting: by default
// "TestLog" under the per-user data folder ($XDG_DATA_HOME/Pellora, or
// ~/.local/share/Pellora), since the program folder may not be writable.
namespace CamReportLog {

std::string GetRoot();
// An empty root restores the default.
void SetRoot(const std::string& root);
// Opens <root>/YYYY-MM-DD/<name> (local date) for appending, making the
// folders when missing; null when that fails.
std::FILE* OpenToday(const char* name);

}  // namespace CamReportLog
