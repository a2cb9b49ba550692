#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The logic of the Pellora program: the interactive start, and the headless
// audit of one input with its line in the per-day run log. Everything the
// program needs from outside (the shell facade, the Qt event loop, clocks and
// the program folder) comes through LauncherHost, so the whole flow runs in
// tests with a fake host. No Qt here.
namespace launcher {

// Exit statuses of Pellora beyond the audit's own count of result entries.
// A Linux exit status keeps 8 bits, so counts stop at kStatusMaxCount and the
// failures use the values above it.
constexpr int kStatusMaxCount = 250;     // 250 or more result entries
constexpr int kStatusUsage = 251;        // exactly one argument
constexpr int kStatusNoRules = 252;      // the audit rule file could not be read
constexpr int kStatusException = 253;    // the audit stopped with an exception
constexpr int kStatusNoBoardData = 254;  // the job has no work step
constexpr int kStatusNoJob = 255;        // no job could be opened
constexpr int kStatusNoDisplay = 1;      // interactive start without a display

// What the shell facade's headless run returns besides a count.
constexpr int kRunNoJob = -1;
constexpr int kRunNoBoardData = -2;
constexpr int kRunNoRules = -3;

// The window icon of the interactive start, one of the program's resources.
extern const char* const kWindowIcon;

// The line printed, instead of Qt's abort, when the interactive start has no
// display to show its windows on.
extern const char* const kNoDisplayMessage;

struct LocalDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};

// The launcher's view of the world.
class LauncherHost {
public:
    virtual ~LauncherHost() = default;

    // The shell facade.
    virtual void SetAppStatus(bool status) = 0;
    virtual void ShowNoLoginWidget() = 0;
    // Runs the whole audit on the calling thread. Job name and input path are
    // the arguments' bytes (UTF-8). Returns the number of result entries or
    // one of the kRun* failures; may throw.
    virtual int RunNoUI(const std::string& jobName, const std::string& inputPath) = 0;
    // What the last RunNoUI found, a line per audit item that ran and the
    // score line last (UTF-8, no line ends).
    virtual std::vector<std::string> RunSummary() = 0;
    // What the last RunNoUI warns of, as the window shows it after an open
    // (a file that ends early, ...): a line each (UTF-8, no line ends).
    virtual std::vector<std::string> RunWarnings() = 0;
    // The rule file the last RunNoUI read or looked for: the user's own
    // when there is one, else the one beside the program.
    virtual std::string RulesPath() = 0;

    // The application object.
    virtual void SetWindowIcon(const std::string& resourcePath) = 0;
    virtual int RunEventLoop() = 0;

    // Milliseconds since system start, counting suspended time.
    virtual std::uint64_t TickMs() = 0;
    // The local date now.
    virtual LocalDate Today() = 0;
    // The folder of the running program, without a trailing "/".
    virtual std::string ProgramDir() = 0;
};

// Runs the launcher on the argument list (element 0 is the program): one
// element starts the user interface; three or more run the audit headless on
// elements 1 (job name) and 2 (input path); two print the usage line. Returns
// the exit status. Progress goes to `out`, failures and warnings to `err`.
int RunLauncher(const std::vector<std::string>& args, LauncherHost& host, std::ostream& out, std::ostream& err);

// How the Qt platform plugin is chosen, decided from the argument count and
// the environment before the application object exists (Qt aborts in its
// constructor when the chosen platform cannot start).
enum class QtPlatformChoice {
    AsConfigured,  // leave Qt's own choice (QT_QPA_PLATFORM or a display)
    Offscreen,     // use "offscreen": nothing of this run is shown
    NoDisplay,     // the interactive start cannot show anything: stop
};

// `qpaPlatform`, `display` and `waylandDisplay` are the values of
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, null when unset.
QtPlatformChoice ChooseQtPlatform(int argc, const char* qpaPlatform, const char* display,
                                  const char* waylandDisplay);

}  // namespace launcher
