#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// The program's diagnostic log: one process-wide logger with a level and a
// set of named destinations. Each message becomes one line
// "LEVEL yyyy-MM-ddThh:mm:ss.zzz message" (local time) that goes to every
// destination. Destinations are keyed by name: adding one under a name that
// is already present replaces it, so setting the log up twice never doubles
// a line. Thread-safe.
namespace platform {
namespace log {

enum class Level { Trace = 0, Debug, Info, Warn, Error, Fatal };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR" or "FATAL".
const char* LevelName(Level level);

// The line of one message, without a line end.
std::string FormatLine(Level level, std::chrono::system_clock::time_point when, const std::string& message);

// Where lines go. write() receives the line without its line end.
class Destination {
public:
    virtual ~Destination() = default;
    virtual void write(const std::string& line) = 0;
};

// Standard error, the stand-in for a debugger's output.
std::unique_ptr<Destination> MakeStandardErrorDestination();
// Standard output.
std::unique_ptr<Destination> MakeStandardOutputDestination();
// A file opened for appending. Before a line would take the file past
// maxBytes, the file is renamed to "<path>.1" (older copies moving on to
// "<path>.2" ... up to keptOldFiles, the oldest dropped) and a new file is
// started. A file that cannot be opened drops its lines.
std::unique_ptr<Destination> MakeFileDestination(const std::string& path, std::uint64_t maxBytes,
                                                 int keptOldFiles);

// Messages below the level are dropped; the initial level is Trace.
void SetLevel(Level level);
Level GetLevel();

// Adds or replaces the destination called `name`.
void AddDestination(const std::string& name, std::unique_ptr<Destination> destination);
void RemoveDestination(const std::string& name);
bool HasDestination(const std::string& name);

// Logs one message. While no destination is set, messages of level WARN and
// above go to standard error so that no failure goes unseen.
void Write(Level level, const std::string& message);

}  // namespace log
}  // namespace platform
