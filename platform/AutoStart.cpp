/*
 * Writes, reads and removes the desktop entry that starts a program at login. Enable turns a path
 * into an Exec line in layers: QuoteExec quotes it and doubles percent signs, then EscapeString
 * applies the escapes of a string value. ProgramOf takes the layers off in the opposite order, so
 * a change to one side needs the matching change on the other. IsEnabledFor relies on that round
 * trip to compare the stored program with the wanted one, and Enable calls it first to avoid
 * needless writes. The helpers that touch the disk report failures through errno, which is turned
 * into text for the caller.
 */
#include "platform/AutoStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {
namespace {

const char kEntryName[] = "Pellora.desktop";
const char kGroup[] = "[Desktop Entry]";

// Characters that make an Exec argument need quotes (the freedesktop desktop entry
// format, "The Exec key").
bool IsReserved(char c) {
    return std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr && c != '\0';
}

// The escapes of a string value: backslash, newline, tab and carriage return.
std::string EscapeString(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UnescapeString(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // An unknown escape keeps its backslash, so a singly escaped \$ or \" inside a quoted
            // argument reaches FirstArgument intact and is undone there.
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

// The first argument of an unescaped Exec value, its quotes removed.
std::string FirstArgument(const std::string& exec) {
    std::size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) return std::string();
    std::string arg;
    if (exec[i] != '"') {
        const std::size_t end = exec.find_first_of(" \t", i);
        return exec.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    for (++i; i < exec.size(); ++i) {
        if (exec[i] == '"') return arg;
        // Inside quotes a backslash is dropped only before a double quote, backtick, dollar sign
        // or backslash, the same four that QuoteExec escapes; before other characters it stays
        // part of the argument.
        if (exec[i] == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) ++i;
        arg += exec[i];
    }
    return std::string();  // no closing quote: not a valid argument
}

// "%%" stands for a literal "%".
std::string UndoPercent(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skipping the second sign of a pair keeps pairs from overlapping: "%%%%" becomes "%%",
        // while a lone "%" stays as it is.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The raw value of the key "Exec" in the group "[Desktop Entry]".
std::string ExecValue(const std::string& entryText) {
    std::istringstream lines(entryText);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            // Each group header sets the flag anew, so an Exec key in a later group, such as an
            // action's, is not taken for the main one.
            inGroup = t == kGroup;
            continue;
        }
        const std::size_t eq = t.find('=');
        if (inGroup && eq != std::string::npos && Trim(t.substr(0, eq)) == "Exec") return Trim(t.substr(eq + 1));
    }
    return std::string();
}

bool ReadFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular entry of a sane size is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536) {
        ::close(fd);
        return false;
    }
    text.assign(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n < 0) return false;
    // Cuts the buffer to the bytes really read, in case the file shrank after fstat; otherwise
    // zero bytes would trail the text.
    text.resize(static_cast<std::size_t>(n));
    return true;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

}  // namespace

AutoStart::AutoStart() : AutoStart(DefaultFolder()) {}

AutoStart::AutoStart(std::string folder) : m_folder(std::move(folder)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    m_file = m_folder + "/" + kEntryName;
}

std::string AutoStart::DefaultFolder() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/autostart";
}

// A percent sign starts a field code in an Exec value, so it is doubled whether or not quotes are
// needed. For example, /opt/a$b becomes "/opt/a\$b" with its quotes, and /opt/50% becomes
// /opt/50%% without any.
std::string AutoStart::QuoteExec(const std::string& program) {
    bool reserved = false;
    for (char c : program) reserved = reserved || IsReserved(c);
    std::string arg;
    if (reserved) arg += '"';
    for (char c : program) {
        if (reserved && std::strchr("\"`$\\", c)) arg += '\\';
        arg += c;
        if (c == '%') arg += '%';
    }
    if (reserved) arg += '"';
    return arg;
}

std::string AutoStart::EntryText(const std::string& program) {
    // Escaping comes after quoting, so the backslashes that quoting added are doubled too:
    // /opt/a$b ends up in the file as "/opt/a\\$b", quotes included.
    return std::string(kGroup) + "\nType=Application\nName=Pellora\nExec=" + EscapeString(QuoteExec(program)) + "\n";
}

std::string AutoStart::ProgramOf(const std::string& entryText) {
    return UndoPercent(FirstArgument(UnescapeString(ExecValue(entryText))));
}

// The paths are compared byte for byte, with no links resolved, so another spelling of the same
// program counts as not enabled. A missing or unreadable entry also gives false, which lets Enable
// write a new one.
bool AutoStart::IsEnabledFor(const std::string& program) const {
    std::string text;
    return !program.empty() && ReadFile(m_file, text) && ProgramOf(text) == program;
}

bool AutoStart::Enable(const std::string& program, std::string* error) {
    if (program.empty() || program[0] != '/') {
        SetError(error, "the program path is not absolute");
        return false;
    }
    if (IsEnabledFor(program)) return true;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        SetError(error, "cannot make the folder " + m_folder + ": " + ec.message());
        return false;
    }
    // The temporary file sits beside the entry because rename cannot cross file systems; mkstemp
    // replaces the X's in place, so temp then holds the real name for rename and unlink.
    std::string temp = m_file + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, "cannot write " + m_file + ": " + ErrnoText());
        return false;
    }
    const std::string text = EntryText(program);
    // mkstemp creates the file with mode 0600, hence the fchmod. The fsync comes before the rename
    // so that the entry's name does not point to data that has not reached the disk.
    const bool written = ::fchmod(fd, 0644) == 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd) == 0;
    // Taken before close, which may overwrite errno; a failed rename sets errno afresh and is read
    // separately below.
    const std::string reason = ErrnoText();
    ::close(fd);
    if (!written || std::rename(temp.c_str(), m_file.c_str()) != 0) {
        SetError(error, "cannot write " + m_file + ": " + (written ? ErrnoText() : reason));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool AutoStart::Disable(std::string* error) {
    if (::unlink(m_file.c_str()) == 0 || errno == ENOENT) return true;
    SetError(error, "cannot remove " + m_file + ": " + ErrnoText());
    return false;
}

}  // namespace platform
