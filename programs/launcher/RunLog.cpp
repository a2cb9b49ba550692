#include "programs/launcher/RunLog.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace launcher {
namespace {

// Creates `folder` when it is missing; its parent must exist already, so the
// folders come into being one level at a time.
bool EnsureFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (fs::create_directory(folder, ec) || fs::is_directory(folder)) return true;
    error = "cannot create the folder " + folder.string() + (ec ? ": " + ec.message() : std::string());
    return false;
}

std::string WriteError(const fs::path& path) {
    return "cannot write " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::int32_t LowTick(std::uint64_t tickMs) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tickMs & 0xffffffffu));
}

RunLog::~RunLog() { Close(); }

void RunLog::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

fs::path RunLog::DateFolder(const fs::path& programDir, const LocalDate& date) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", date.year, date.month, date.day);
    return programDir / "AuditLog" / name;
}

bool RunLog::Open(const fs::path& programDir, const LocalDate& date, std::string& error) {
    Close();
    const fs::path dateFolder = DateFolder(programDir, date);
    m_path = dateFolder / "all.csv";
    if (programDir.empty()) {
        error = "the program folder is unknown";
        return false;
    }
    if (!EnsureFolder(dateFolder.parent_path(), error) || !EnsureFolder(dateFolder, error)) return false;
    // Binary append: the line ends with a single line feed, and every write
    // goes to the end even when another run appends at the same time.
    m_file = std::fopen(m_path.c_str(), "ab+");
    if (!m_file) {
        error = "cannot open " + m_path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RunLog::WriteStart(const std::string& inputPath, std::int32_t startTick, std::string& error) {
    if (!m_file) return false;
    const bool ok = std::fprintf(m_file, "%s,%d", inputPath.c_str(), startTick) >= 0 && std::fflush(m_file) == 0;
    if (!ok) {
        error = WriteError(m_path);
        Close();
    }
    return ok;
}

bool RunLog::Finish(const std::string& endField, std::string& error) {
    if (!m_file) return false;
    bool ok = std::fprintf(m_file, ",%s\n", endField.c_str()) >= 0 && std::fflush(m_file) == 0;
    if (!ok) error = WriteError(m_path);
    if (std::fclose(m_file) != 0 && ok) {
        error = WriteError(m_path);
        ok = false;
    }
    m_file = nullptr;
    return ok;
}

}  // namespace launcher
