/*
 * Writes time-stamped lines to one append-only file that threads share; Request masks and cuts its
 * text, then goes through Line, which takes the lock.
 */
#include "programs/service/ServiceLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "deskshell/net/LogMasking.h"

namespace {

constexpr std::size_t kMaxLoggedText = 4096;

}  // namespace

ServiceLogFile::~ServiceLogFile() {
    if (m_file) std::fclose(m_file);
}

bool ServiceLogFile::Open(const std::string& path) {
    // open rather than fopen, since the mode can be given here; it counts only when the file is
    // created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    m_file = ::fdopen(fd, "a");
    // Without a stream nothing else would close the descriptor.
    if (!m_file) ::close(fd);
    return m_file != nullptr;
}

void ServiceLogFile::Line(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file) return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    std::fprintf(m_file, "%s %s\n", stamp, text.c_str());
    // Hands the line to the system at once, so a later crash of the process does not lose it.
    std::fflush(m_file);
}

void ServiceLogFile::Request(const std::string& what, const std::string& text) {
    // Masked first: a cut could otherwise leave part of a secret behind.
    std::string masked = MaskSecrets(text);
    if (masked.size() > kMaxLoggedText) masked = masked.substr(0, kMaxLoggedText) + "...";
    Line(what + " " + masked);
}
