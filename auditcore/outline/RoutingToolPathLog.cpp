/*
 * Appends one line of rout travel figures per call to a CSV file in a folder named by the local
 * date. WriteLog lets TempWriteLog work out the figures and holds an exclusive file lock while it
 * writes, so that processes sharing the file do not mix header and lines. CreateToolPath has to
 * run first, as the figures come from toolPaths and the nets. The log root is shared by all
 * objects and guarded by a mutex.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

std::mutex g_rootMutex;
std::filesystem::path g_root;  // empty: the default root

// A number as "%g" would print it in the C locale.
std::string General(double value) {
    // to_chars ignores the locale, so the decimal point cannot turn into a comma and split the CSV
    // field; 1234.5678 becomes 1234.57.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside is doubled, so 5"x becomes "5""x".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void RoutingToolPath::SetTestLogRoot(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = root;
}

std::filesystem::path RoutingToolPath::GetTestLogRoot() {
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        if (!g_root.empty()) return g_root;
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and the home directory is used.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "Pellora" / "TestLog";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".local" / "share" / "Pellora" / "TestLog";
}

bool RoutingToolPath::WriteLog() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::filesystem::path folder = GetTestLogRoot() / day;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when opening
    const std::filesystem::path file = folder / "RoutTravel.csv";

    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::flock(fd, LOCK_EX);
    bool ok = false;
    BoundBox box;
    // TempWriteLog runs first because it fills the two travel fields. If it fails, nothing is
    // written and an empty file stays empty, so a later call still adds the header.
    if (TempWriteLog() && GetOutLineBox(box)) {
        // Under the lock, an empty file is a new one: only one process
        // writes the header.
        struct stat st {};
        ok = ::fstat(fd, &st) == 0;
        if (ok && st.st_size == 0) ok = WriteAll(fd, "料号,长,宽,锣程,1平米锣程,锣带数量\n");
        std::string name;
        if (routLayerref && routLayerref->GetJob()) name = ZrWStringToUTF8(routLayerref->GetJob()->GetJobName());
        const std::string line = CsvField(name) + "," + General(box.Width()) + "," + General(box.Height()) + "," +
                                 General(routTravel) + "," + General(routTravelPerSquareMetre) + "," +
                                 std::to_string(toolPaths.size()) + "\n";
        if (ok) ok = WriteAll(fd, line);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}
