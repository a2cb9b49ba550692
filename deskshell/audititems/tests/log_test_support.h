#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "platform/tests/temp_dir.h"

// A log source with a temporary program folder, a date and a tick that the
// test sets, and the warnings it was given.
class FakeLogSource : public ZrAuditLogSource {
public:
    std::string ProgramDir() const override { return dir; }
    ZrAuditLogDate Today() const override { return date; }
    std::uint32_t Tick() const override { return tick; }
    void Warn(const std::string& text) const override { warnings.push_back(text); }

    std::string dir;
    ZrAuditLogDate date{2026, 12, 16};
    std::uint32_t tick = 0;
    mutable std::vector<std::string> warnings;
};

// Makes a fake source with a fresh program folder the one in use for a scope.
struct LogFolder {
    TempDir temp;
    FakeLogSource source;
    LogFolder() {
        source.dir = temp.path();
        SetAuditLogSource(&source);
    }
    ~LogFolder() { SetAuditLogSource(nullptr); }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    std::string File(const std::string& itemName) const {
        return auditlog::LogFilePath(source.dir, source.date, itemName);
    }
    // The file's lines without their LF ends; a last line without LF counts.
    std::vector<std::string> Lines(const std::string& itemName) const {
        std::vector<std::string> lines;
        const std::string text = ReadAll(File(itemName));
        std::string::size_type start = 0;
        while (start < text.size()) {
            std::string::size_type end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// The cells of a record line, split at commas outside double quotes, with
// the quotes of quoted cells removed and doubled quotes made single.
inline std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// Writes the item's line as the headless run does, with "/jobs/board" as the
// input path, and returns the lines of the item's file in the log folder.
inline std::vector<std::string> ItemLogLines(ZrAuditItem& item, const LogFolder& log) {
    item.SetFilePath(QStringLiteral("/jobs/board"));
    item.StartTiming();
    item.writeAuditLog();
    return log.Lines(item.GetName().toStdString());
}
