#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The per-day audit log of headless runs: one CSV file per item and day in
// "<program folder>/AuditLog/<yyyy-mm-dd>/", one record line per run.
// Cells are UTF-8, except the header texts, which are written in code page
// 936 as the log format names them. Numbers do not depend on the locale.

class ZrAuditItem;

// The facade's form of ZrAuditItem::writeAuditLog: the item's line in the
// log of the day; a null item writes nothing.
void writeAuditLog(ZrAuditItem* item);

// A local calendar date.
struct ZrAuditLogDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// Where and when the log is written: the program folder, the local date,
// the millisecond tick and the program log that takes the writer's warnings.
// The real source is the default; tests put in one of their own.
class ZrAuditLogSource {
public:
    virtual ~ZrAuditLogSource() = default;
    // The folder of the running program, without a trailing "/".
    virtual std::string ProgramDir() const;
    // Today's local date.
    virtual ZrAuditLogDate Today() const;
    // The low 32 bits of the monotonic millisecond clock.
    virtual std::uint32_t Tick() const;
    // One warning line for the program log.
    virtual void Warn(const std::string& text) const;
};

// The source in use: the real one unless SetAuditLogSource gave another.
const ZrAuditLogSource& AuditLogSource();
// Makes `source` the source in use (not owned; it must outlive its use);
// null restores the real one.
void SetAuditLogSource(const ZrAuditLogSource* source);

namespace auditlog {

// A cell as written: unchanged, or, when it holds a comma, a double quote or
// a line break, enclosed in double quotes with inner quotes doubled.
std::string QuoteCell(std::string_view cell);

// "%.3f" and "%d", whatever the locale.
std::string Fixed3(double value);
std::string Int(int value);
// The run time cell: end minus start as a signed 32-bit number, so a tick
// that wrapped between the two still gives the right difference.
std::string TimeCell(std::uint32_t startTick, std::uint32_t endTick);

// "%04d-%02d-%02d".
std::string DateFolderName(const ZrAuditLogDate& date);
// "<itemName>.csv", with every character that cannot stand in a file name
// on common file systems (path separators, ":*?\"<>|" and control
// characters) replaced by "_": a display name such as "Hole/Track Spacing"
// must name one file, not a folder and a file.
std::string LogFileName(const std::string& itemName);
// "<programDir>/AuditLog/<date>/" + LogFileName(itemName).
std::string LogFilePath(const std::string& programDir, const ZrAuditLogDate& date, const std::string& itemName);

// The header line: a comma before every cell (code page 936), then LF.
std::string HeaderLine(const std::vector<std::string>& utf8Cells);
// The record line: the input path, a comma before every value cell, LF.
std::string RecordLine(const std::string& path, const std::vector<std::string>& cells);

// True when the open file holds no bytes yet.
bool IsEmpty(std::FILE* file);

// Writes an item's lines into the open log file: the header only when the
// file was empty, then the record line.
void WriteLines(std::FILE* file, const std::vector<std::string>& headerCells, const std::string& path,
                const std::vector<std::string>& valueCells);

// Creates the day's folders when missing and opens the item's file of the
// source's date for appending (binary, so lines end in LF alone). A file
// that cannot be opened is named in one warning through the source; null
// then, and the caller goes on without a line. `path` receives the file's
// path either way.
std::FILE* OpenDayFile(const ZrAuditLogSource& source, const std::string& itemName, std::string& path);
// Closes a file from OpenDayFile; a failed final write is warned about too.
void CloseDayFile(const ZrAuditLogSource& source, std::FILE* file, const std::string& path);

}  // namespace auditlog
