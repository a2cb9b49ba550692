#include "programs/launcher/Launcher.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/Folders.h"
#include "programs/launcher/RunLog.h"

namespace fs = std::filesystem;

namespace launcher {

const char* const kWindowIcon = ":/ZrZiviDuzor/corvane_icon.png";
const char* const kNoDisplayMessage =
    "Pellora: no display for the user interface; give a job name and an input path to run the audit headless";

namespace {

constexpr const char* kUsage =
    "usage: Pellora JOB INPUT audits the board data at INPUT (a Gerber/Excellon folder or file, or an ODB++ "
    "archive) headless as job JOB; Pellora without arguments starts the user interface";

// The interactive start: the window icon, the facade's main window and login,
// then the event loop, whose result is the exit status.
int RunInteractive(LauncherHost& host) {
    host.SetWindowIcon(kWindowIcon);
    host.SetAppStatus(false);
    host.ShowNoLoginWidget();
    return host.RunEventLoop();
}

// Seconds with two decimals, without the locale (Qt sets the desktop's, where
// printf may write a decimal comma).
std::string Seconds(std::uint64_t ms) {
    const std::uint64_t centis = (ms + 5) / 10;
    const std::uint64_t fraction = centis % 100;
    return std::to_string(centis / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The files of the date folder, other than the run log, that were written at
// or after `since`: the per-item audit logs of this run. Listed in name order.
std::string AuditLogList(const fs::path& dateFolder, fs::file_time_type since) {
    std::vector<platform::DirEntry> entries;
    std::string list;
    if (platform::ListDir(dateFolder.string(), entries)) {
        for (const platform::DirEntry& e : entries) {
            if (!e.isFile || e.name == "all.csv") continue;
            std::error_code ec;
            const fs::file_time_type written = fs::last_write_time(dateFolder / e.name, ec);
            if (ec || written < since) continue;
            list += (list.empty() ? "" : ", ") + e.name;
        }
    }
    return list.empty() ? "none" : list;
}

// One headless run: its run-log line, the facade's audit and what the user
// is told. The log is a record, not a condition: when it cannot be written
// the run goes on after one warning.
class HeadlessRun {
public:
    HeadlessRun(LauncherHost& host, std::ostream& out, std::ostream& err) : m_host(host), m_out(out), m_err(err) {}

    int Run(const std::string& job, const std::string& input) {
        const std::uint64_t start = m_host.TickMs();
        m_out << "Pellora: auditing '" << input << "' as job '" << job << "'" << std::endl;
        StartLog(input, LowTick(start));
        int result = 0;
        try {
            result = m_host.RunNoUI(job, input);
        } catch (const std::exception& e) {
            return Stopped(e.what());
        } catch (...) {
            return Stopped("an unknown exception");
        }
        const std::uint64_t end = m_host.TickMs();
        FinishLog(std::to_string(LowTick(end)));
        for (const std::string& warning : m_host.RunWarnings()) m_err << "Pellora: warning: " << warning << std::endl;
        return Report(result, input, end >= start ? end - start : 0);
    }

private:
    void StartLog(const std::string& input, std::int32_t startTick) {
        // The date is read once: a run across midnight logs under its start date.
        const fs::path programDir = m_host.ProgramDir();
        const LocalDate today = m_host.Today();
        if (!programDir.empty()) m_dateFolder = RunLog::DateFolder(programDir, today);
        std::string error;
        if (!m_log.Open(programDir, today, error) || !m_log.WriteStart(input, startTick, error)) {
            Warn(error);
            m_since = fs::file_time_type::clock::now();
            return;
        }
        // Later files are compared with the log's own time stamp, which the
        // file system set with the same clock as theirs.
        std::error_code ec;
        m_since = fs::last_write_time(m_log.Path(), ec);
        if (ec) m_since = fs::file_time_type::clock::now();
    }

    void FinishLog(const std::string& endField) {
        if (!m_log.IsOpen()) return;
        std::string error;
        if (m_log.Finish(endField, error)) m_logWritten = true;
        else Warn(error);
    }

    void Warn(const std::string& error) {
        if (m_warned) return;
        m_warned = true;
        m_err << "Pellora: warning: the run log is not written (" << error << "); the audit runs without it"
              << std::endl;
    }

    int Stopped(const std::string& what) {
        FinishLog(std::string());
        m_err << "Pellora: the audit stopped with an error: " << what << std::endl;
        return kStatusException;
    }

    int Report(int result, const std::string& input, std::uint64_t ms) {
        switch (result) {
        case kRunNoJob:
            m_err << "Pellora: no job could be opened from '" << input << "'" << std::endl;
            return kStatusNoJob;
        case kRunNoBoardData:
            m_err << "Pellora: no board data could be read from '" << input << "'"
                  << (PathExists(input) ? "" : " (the path does not exist)") << std::endl;
            return kStatusNoBoardData;
        case kRunNoRules:
            m_err << "Pellora: no audit rules could be read from '" << m_host.RulesPath() << "'" << std::endl;
            return kStatusNoRules;
        default:
            break;
        }
        if (result < 0) {
            // Not a status the facade gives; never let it pass for a count.
            m_err << "Pellora: the audit stopped with an error: unknown result " << result << std::endl;
            return kStatusException;
        }
        const int status = std::min(result, kStatusMaxCount);
        m_out << "Pellora: audit finished in " << Seconds(ms) << " s: " << result
              << (result == 1 ? " result entry" : " result entries") << " (status " << status << ")\n";
        PrintSummary();
        if (m_logWritten) m_out << "Pellora: run log " << m_log.Path().string() << "\n";
        if (!m_dateFolder.empty())
            m_out << "Pellora: audit logs " << m_dateFolder.string() << "/ (" << AuditLogList(m_dateFolder, m_since)
                  << ")\n";
        m_out << std::flush;
        return status;
    }

    // The verdict: the items' lines indented under the finish line, the
    // score line with the program's prefix.
    void PrintSummary() {
        const std::vector<std::string> lines = m_host.RunSummary();
        for (std::size_t i = 0; i < lines.size(); ++i)
            m_out << (i + 1 == lines.size() ? "Pellora: " : "  ") << lines[i] << "\n";
    }

    LauncherHost& m_host;
    std::ostream& m_out;
    std::ostream& m_err;
    RunLog m_log;
    fs::path m_dateFolder;  // empty when the program folder is unknown
    fs::file_time_type m_since;
    bool m_warned = false;
    bool m_logWritten = false;
};

}  // namespace

int RunLauncher(const std::vector<std::string>& args, LauncherHost& host, std::ostream& out, std::ostream& err) {
    if (args.size() <= 1) return RunInteractive(host);
    if (args.size() == 2) {
        err << kUsage << std::endl;
        return kStatusUsage;
    }
    HeadlessRun run(host, out, err);
    return run.Run(args[1], args[2]);
}

QtPlatformChoice ChooseQtPlatform(int argc, const char* qpaPlatform, const char* display,
                                  const char* waylandDisplay) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(qpaPlatform)) return QtPlatformChoice::AsConfigured;
    // Only the interactive start shows windows; the headless run and the
    // usage line must work on a machine without a display.
    if (argc > 1) return QtPlatformChoice::Offscreen;
    if (set(display) || set(waylandDisplay)) return QtPlatformChoice::AsConfigured;
    return QtPlatformChoice::NoDisplay;
}

}  // namespace launcher
