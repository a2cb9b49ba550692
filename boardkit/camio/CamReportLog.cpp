/*
 * Resolves the root of the report logs under a mutex and opens a file in a per-day folder beneath
 * it. OpenToday takes its own copy of the root through GetRoot, so a SetRoot from another thread
 * affects later opens without disturbing one under way.
 */
#include "boardkit/camio/CamReportLog.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_root;

std::string DefaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/Pellora/TestLog";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Pellora/TestLog";
}

}  // namespace

namespace CamReportLog {

std::string GetRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root.empty() ? DefaultRoot() : g_root;
}

void SetRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = root;
}

std::FILE* OpenToday(const char* name) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::filesystem::path folder = std::filesystem::path(GetRoot()) / day;
    // With an error code create_directories does not throw; a folder that could not be made shows
    // up as a null fopen result.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::fopen((folder / name).string().c_str(), "a+");
}

}  // namespace CamReportLog
