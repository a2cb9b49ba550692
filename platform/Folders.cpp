/*
 * Lists, clears, copies and locates folders through std::filesystem, turning errors reported by
 * its calls into false or an empty result. ClearDir first checks the resolved path with Canonical,
 * then deletes from the finished list that ListDir returns, not from a live directory iteration.
 * Listing, clearing and copying look at a link itself, while ResolvesInside follows links to the
 * real location. The last three functions only compute paths; they neither check nor create the
 * folders they name.
 */
#include "platform/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Folds to upper case as Windows name ordering does, so "_x" sorts after letters.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Gives one spelling per folder for comparison: links and ".." are resolved as far as the path
// exists, and trailing slashes go, so "/home/u/" equals "/home/u" while "/" stays. If resolving
// fails, the path is only tidied as text.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::string s = ec ? fs::path(path).lexically_normal().string() : p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

bool DirNameLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y;
    }
    // A name that is a prefix of the other comes first, "ab" before "abc". Names differing only in
    // case reach the last line, which puts "README" before "readme", so only identical names tie.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool ListDir(const std::string& folder, std::vector<DirEntry>& entries) {
    entries.clear();
    std::error_code ec;
    if (folder.empty()) return false;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        DirEntry e;
        e.name = it->path().filename().string();
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return false;
        e.isSymlink = fs::is_symlink(st);
        e.isDir = fs::is_directory(st);
        e.isFile = fs::is_regular_file(st);
        entries.push_back(std::move(e));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished; only ec tells a broken listing from a complete one.
    if (ec) return false;
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return DirNameLess(a.name, b.name); });
    return true;
}

bool ClearDir(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    const std::string canon = Canonical(folder);
    if (canon == "/" || canon.empty()) return false;
    // Both sides go through Canonical, so the home folder is recognised even when reached through
    // a link or "..".
    if (const char* home = std::getenv("HOME"); home && *home && canon == Canonical(home)) return false;
    std::vector<DirEntry> entries;
    if (!ListDir(folder, entries)) return false;
    bool ok = true;
    for (const DirEntry& e : entries) {
        const fs::path p = fs::path(folder) / e.name;
        if (e.isDir) {
            // Make a read-only folder writable so that its contents can go.
            ::chmod(p.c_str(), 0755);
            fs::remove_all(p, ec);  // remove_all removes links themselves, never their targets
        } else {
            fs::remove(p, ec);
        }
        // One entry that cannot be removed does not stop the others; the result only records that
        // something stayed.
        if (ec) ok = false;
    }
    return ok;
}

bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) return false;
    const fs::file_status target = fs::symlink_status(to, ec);
    if (fs::exists(target) || fs::is_symlink(target)) {
        if (!overwrite || fs::is_directory(target)) return false;
        // Replace a link at the target rather than write through it.
        if (fs::is_symlink(target) && !fs::remove(to, ec)) return false;
    }
    const fs::copy_options opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, opt, ec) && !ec;
}

bool ResolvesInside(const std::string& path, const std::string& root) {
    if (path.empty() || root.empty()) return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec).lexically_normal();
    if (ec) return false;
    const fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec).lexically_normal();
    if (ec) return false;
    const fs::path rel = p.lexically_relative(r);
    // Compares whole path parts, not characters. With root "/data", "/data/a" gives "a" and
    // "/data" gives ".", both inside, but "/database" gives "../database" and is outside.
    return !rel.empty() && *rel.begin() != "..";
}

std::string ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

std::string UserDataHome() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

std::string LocalServiceDataDir() {
    return UserDataHome() + "/Pellora/localservice";
}

}  // namespace platform
