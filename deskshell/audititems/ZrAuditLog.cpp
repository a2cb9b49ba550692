/*
 * Appends an audit item's result to a CSV file chosen by day and item name.
 * ZrAuditItem::writeAuditLog takes the end tick, opens the day file, lets the item's
 * WriteLogValues put its cells through WriteLines, and closes the file. Folder, date, tick and
 * warnings come from the source in use, which can be replaced as a whole. Failures to open or
 * write end in a warning, not in an error to the caller.
 */
#include "deskshell/audititems/ZrAuditLog.h"

#include <sys/stat.h>

#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "boardkit/model/ZrStringUtil.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

std::string ZrAuditLogSource::ProgramDir() const {
    return platform::ProgramDir();
}

ZrAuditLogDate ZrAuditLogSource::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::uint32_t ZrAuditLogSource::Tick() const {
    // The clock StartTiming reads, so that the two ticks can be subtracted.
    return auditTickCount();
}

void ZrAuditLogSource::Warn(const std::string& text) const {
    qWarning("%s", text.c_str());
}

namespace {

const ZrAuditLogSource kRealSource;
// Null means the real source. The atomic covers the pointer alone; the object behind it must stay
// alive while a reference from AuditLogSource() is in use.
std::atomic<const ZrAuditLogSource*> g_source{nullptr};

}  // namespace

const ZrAuditLogSource& AuditLogSource() {
    const ZrAuditLogSource* source = g_source.load();
    return source ? *source : kRealSource;
}

void SetAuditLogSource(const ZrAuditLogSource* source) {
    g_source.store(source);
}

namespace auditlog {

// For example, the cell a"b,c is written as "a""b,c", while abc stays bare.
std::string QuoteCell(std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
    std::string out;
    out.reserve(cell.size() + 2);
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string Fixed3(double value) {
    return DoubleToString(value, 3);
}

std::string Int(int value) {
    return ZrIntToStr(value);
}

// With start 4294967290 and end 10 the difference is 16, although the tick wrapped in between.
std::string TimeCell(std::uint32_t startTick, std::uint32_t endTick) {
    // Unsigned subtraction wraps modulo 2^32; the signed view of the result
    // is the elapsed time, negative only when the end lies before the start.
    return Int(static_cast<std::int32_t>(endTick - startTick));
}

std::string DateFolderName(const ZrAuditLogDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string LogFileName(const std::string& itemName) {
    std::string name = itemName;
    for (char& c : name) {
        // The bytes of multi-byte UTF-8 characters are 0x80 and above. As signed char they would
        // be negative, fall below 0x20 and be replaced.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    return name + ".csv";
}

std::string LogFilePath(const std::string& programDir, const ZrAuditLogDate& date, const std::string& itemName) {
    return programDir + "/AuditLog/" + DateFolderName(date) + "/" + LogFileName(itemName);
}

// The leading comma leaves the path column untitled, so that each title stands above its value:
// "a" and "b" give ",a,b".
std::string HeaderLine(const std::vector<std::string>& utf8Cells) {
    std::string line;
    for (const std::string& cell : utf8Cells) {
        line += ',';
        line += platform::Utf8ToCp936(QuoteCell(cell));
    }
    line += '\n';
    return line;
}

std::string RecordLine(const std::string& path, const std::vector<std::string>& cells) {
    std::string line = QuoteCell(path);
    for (const std::string& cell : cells) {
        line += ',';
        line += QuoteCell(cell);
    }
    line += '\n';
    return line;
}

bool IsEmpty(std::FILE* file) {
    // Bytes still in the stream's buffer do not show in the file size, so they are flushed first.
    // If fstat fails the file counts as not empty and gets no header.
    std::fflush(file);
    struct stat info {};
    return ::fstat(fileno(file), &info) == 0 && info.st_size == 0;
}

void WriteLines(std::FILE* file, const std::vector<std::string>& headerCells, const std::string& path,
                const std::vector<std::string>& valueCells) {
    std::string text;
    if (!headerCells.empty() && IsEmpty(file)) text = HeaderLine(headerCells);
    text += RecordLine(path, valueCells);
    std::fwrite(text.data(), 1, text.size(), file);
}

std::FILE* OpenDayFile(const ZrAuditLogSource& source, const std::string& itemName, std::string& path) {
    const std::string programDir = source.ProgramDir();
    // The date is asked for once, so the folder made below and the path agree even when midnight
    // passes in between.
    const ZrAuditLogDate today = source.Today();
    path = LogFilePath(programDir, today, itemName);
    // "AuditLog" and the day's folder; a folder that cannot be made shows up
    // as a file that cannot be opened.
    std::error_code ec;
    // create_directory makes one level only, so the parent has to come first. An existing folder
    // is no error, and the error_code form does not throw.
    fs::create_directory(programDir + "/AuditLog", ec);
    fs::create_directory(programDir + "/AuditLog/" + DateFolderName(today), ec);
    std::FILE* file = std::fopen(path.c_str(), "ab+");
    if (!file) source.Warn("Audit log: cannot open " + path + " for appending; no line written");
    return file;
}

void CloseDayFile(const ZrAuditLogSource& source, std::FILE* file, const std::string& path) {
    // The error flag has to be read before fclose, after which the stream may not be touched.
    // fclose writes out the buffer, so a full disk may show up only there.
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) source.Warn("Audit log: writing " + path + " failed");
}

}  // namespace auditlog

void ZrAuditItem::writeAuditLog() {
    const ZrAuditLogSource& source = AuditLogSource();
    // Taken before the file is opened, so that the run time leaves out the logging itself.
    endTick = source.Tick();
    std::string path;
    std::FILE* file = auditlog::OpenDayFile(source, GetName().toStdString(), path);
    if (!file) return;
    WriteLogValues(file);
    auditlog::CloseDayFile(source, file, path);
}

// An item that does not override this still gets its day file created, but no line in it.
void ZrAuditItem::WriteLogValues(FILE*) {}

void writeAuditLog(ZrAuditItem* item) {
    if (item) item->writeAuditLog();
}
