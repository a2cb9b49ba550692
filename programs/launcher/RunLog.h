#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "programs/launcher/Launcher.h"

namespace launcher {

// The per-day run log "<program folder>/AuditLog/<YYYY-MM-DD>/all.csv": one
// line per headless run, "input,start,end\n", with the ticks as signed 32-bit
// numbers. The start of the line is written and flushed before the audit, so
// a run that never returns still leaves its input and start in the log.
class RunLog {
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // The date folder of `date` below the program folder.
    static std::filesystem::path DateFolder(const std::filesystem::path& programDir, const LocalDate& date);

    // Creates the missing folders one level at a time and opens the file for
    // appending. False, with the reason in `error`, when it cannot.
    bool Open(const std::filesystem::path& programDir, const LocalDate& date, std::string& error);

    // Writes "input,start" and flushes. False, with the reason, on a write error.
    bool WriteStart(const std::string& inputPath, std::int32_t startTick, std::string& error);

    // Completes the line with ",end\n" (an empty `endField` for a run that
    // ended by an exception) and closes the file. False on a write error.
    bool Finish(const std::string& endField, std::string& error);

    bool IsOpen() const { return m_file != nullptr; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    void Close();

    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
};

// The low 32 bits of a millisecond tick, as the log prints it ("%d").
std::int32_t LowTick(std::uint64_t tickMs);

}  // namespace launcher
