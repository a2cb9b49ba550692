#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// The service's own log, "service.log" in its folder: one line per event,
// with the UTC time. Request texts go in only through Request(), which masks
// the values of passwords and tokens; keys are never written.
class ServiceLogFile {
public:
    ServiceLogFile() = default;
    ~ServiceLogFile();
    ServiceLogFile(const ServiceLogFile&) = delete;
    ServiceLogFile& operator=(const ServiceLogFile&) = delete;

    // Appends to the file (created with mode 0600); false when it cannot be
    // opened, the service then logs nothing.
    bool Open(const std::string& path);
    void Line(const std::string& text);
    // "<what> <masked request text>", cut to a few kilobytes.
    void Request(const std::string& what, const std::string& text);

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};
