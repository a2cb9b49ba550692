#pragma once

#include <string>

// Every test of the workspace runs with its own per-user data folder: HOME
// and XDG_DATA_HOME point into a fresh temporary folder, as do the runtime
// and cache folders Mesa uses.
namespace workspace_env {

// The temporary home of the running test.
std::string Home();
// The workspace's per-user data folder under it.
std::string DataFolder();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace workspace_env
