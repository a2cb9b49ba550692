/*
 * Formats each message into one line and hands it to every registered destination while holding
 * the one lock that also guards the level and the destination table. Destinations therefore need
 * no lock of their own as long as lines reach them through Write. Because that mutex is not
 * recursive, a destination must not call back into the logger from its write(). File destinations
 * track their own size and rotate themselves before a line that would not fit.
 */
#include "platform/Logger.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

namespace platform {
namespace log {

namespace {

struct LoggerState {
    std::mutex mutex;
    Level level = Level::Trace;
    std::map<std::string, std::unique_ptr<Destination>> destinations;
};

// Never destroyed: messages may still come from static destructors.
LoggerState& State() {
    static LoggerState* state = new LoggerState;
    return *state;
}

// Borrows the stream and never closes it, so a temporary object on stderr, as Write uses, leaves
// the stream usable. Flushing per line keeps the output current if the process dies.
class StreamDestination : public Destination {
public:
    explicit StreamDestination(std::FILE* stream) : m_stream(stream) {}
    void write(const std::string& line) override {
        std::fwrite(line.data(), 1, line.size(), m_stream);
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }

private:
    std::FILE* m_stream;
};

class FileDestination : public Destination {
public:
    FileDestination(std::string path, std::uint64_t maxBytes, int keptOldFiles)
        : m_path(std::move(path)), m_maxBytes(maxBytes), m_kept(keptOldFiles) {
        Open();
    }
    ~FileDestination() override {
        if (m_file) std::fclose(m_file);
    }
    FileDestination(const FileDestination&) = delete;
    FileDestination& operator=(const FileDestination&) = delete;

    void write(const std::string& line) override {
        const std::uint64_t need = line.size() + 1;
        // The count includes the line end. With a limit of 100 and 90 bytes present, a line of 9
        // fits exactly and a line of 10 rotates first. An empty file is never rotated, so a line
        // longer than the limit is still written, alone at the start of its file.
        if (m_file && m_size > 0 && m_size + need > m_maxBytes) Rotate();
        if (!m_file) return;
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
        std::fflush(m_file);
        m_size += need;
    }

private:
    // Opening for append creates a missing file, so the size query that follows finds it; an
    // existing file counts with the bytes it already has.
    void Open() {
        m_file = std::fopen(m_path.c_str(), "ab");
        m_size = 0;
        std::error_code ec;
        const auto size = std::filesystem::file_size(m_path, ec);
        if (!ec) m_size = size;
    }

    std::string OldName(int n) const { return m_path + "." + std::to_string(n); }

    void Rotate() {
        std::fclose(m_file);
        m_file = nullptr;
        std::error_code ec;
        if (m_kept <= 0) {
            std::filesystem::remove(m_path, ec);
        } else {
            std::filesystem::remove(OldName(m_kept), ec);
            // Runs from the highest number down so that no copy overwrites one not yet moved. With
            // three kept files, .3 is removed, .2 becomes .3, .1 becomes .2, and then the current
            // file becomes .1. Gaps in the sequence are harmless because rename errors are
            // ignored.
            for (int n = m_kept - 1; n >= 1; --n) std::filesystem::rename(OldName(n), OldName(n + 1), ec);
            std::filesystem::rename(m_path, OldName(1), ec);
        }
        Open();
    }

    std::string m_path;
    std::uint64_t m_maxBytes;
    int m_kept;
    std::FILE* m_file = nullptr;
    std::uint64_t m_size = 0;
};

}  // namespace

const char* LevelName(Level level) {
    switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
    case Level::Fatal: return "FATAL";
    }
    return "INFO";
}

std::string FormatLine(Level level, std::chrono::system_clock::time_point when, const std::string& message) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis));
    std::string line = LevelName(level);
    line += ' ';
    line += stamp;
    line += ' ';
    line += message;
    return line;
}

std::unique_ptr<Destination> MakeStandardErrorDestination() {
    return std::make_unique<StreamDestination>(stderr);
}

std::unique_ptr<Destination> MakeStandardOutputDestination() {
    return std::make_unique<StreamDestination>(stdout);
}

std::unique_ptr<Destination> MakeFileDestination(const std::string& path, std::uint64_t maxBytes,
                                                 int keptOldFiles) {
    return std::make_unique<FileDestination>(path, maxBytes, keptOldFiles);
}

void SetLevel(Level level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().level = level;
}

Level GetLevel() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().level;
}

void AddDestination(const std::string& name, std::unique_ptr<Destination> destination) {
    LoggerState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replacing, never adding: a second set-up keeps one line per message.
    s.destinations.erase(name);
    // A null destination just removes the name.
    if (destination) s.destinations[name] = std::move(destination);
}

void RemoveDestination(const std::string& name) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().destinations.erase(name);
}

bool HasDestination(const std::string& name) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().destinations.count(name) != 0;
}

void Write(Level level, const std::string& message) {
    LoggerState& s = State();
    // Held until the last destination has written, so lines from different threads neither mix nor
    // arrive in a different order at different destinations.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (level < s.level) return;
    const std::string line = FormatLine(level, std::chrono::system_clock::now(), message);
    if (s.destinations.empty()) {
        // Lower levels are dropped here even when they pass the level check above.
        if (level >= Level::Warn) StreamDestination(stderr).write(line);
        return;
    }
    for (auto& entry : s.destinations) entry.second->write(line);
}

}  // namespace log
}  // namespace platform
