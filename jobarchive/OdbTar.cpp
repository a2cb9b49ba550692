#include "jobarchive/OdbTar.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string ArchiveError(struct archive* a, const std::string& what) {
    const char* text = archive_error_string(a);
    return what + (text ? std::string(": ") + text : std::string());
}

// True when the relative entry name stays inside its folder.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

bool ExtractTarArchive(const std::string& archivePath, const std::string& target, const ExtractLimits& limits,
                       std::string& reason) {
    struct archive* in = archive_read_new();
    archive_read_support_filter_gzip(in);
    archive_read_support_filter_compress(in);
    archive_read_support_format_tar(in);
    archive_read_support_format_gnutar(in);
    struct archive* out = archive_write_disk_new();
    // Entry names are checked here and refused when absolute; the names
    // handed to the disk writer are the extraction folder joined with them,
    // so libarchive's own refusal of absolute names cannot be used.
    archive_write_disk_set_options(out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    bool ok = true;
    if (archive_read_open_filename(in, archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
        reason = ArchiveError(in, "cannot open archive " + archivePath);
        ok = false;
    }
    std::error_code ec;
    const fs::path root = fs::absolute(fs::path(target), ec).lexically_normal();
    std::uint64_t entries = 0, bytes = 0;
    struct archive_entry* entry = nullptr;
    while (ok) {
        const int r = archive_read_next_header(in, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
            reason = ArchiveError(in, "bad archive entry");
            ok = false;
            break;
        }
        if (++entries > limits.maxEntries) {
            reason = "archive holds more than " + std::to_string(limits.maxEntries) + " entries";
            ok = false;
            break;
        }
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        if (!IsSafeEntryName(name)) {
            reason = "archive entry outside the extraction folder: " + name;
            ok = false;
            break;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            reason = "archive entry of an unsupported kind: " + name;
            ok = false;
            break;
        }
        if (archive_entry_hardlink(entry)) {
            reason = "archive entry is a hard link: " + name;
            ok = false;
            break;
        }
        if (type == AE_IFLNK) {
            // A link may only point at something inside the folder.
            const char* to = archive_entry_symlink(entry);
            const std::string link = to ? to : "";
            const fs::path resolved = (fs::path(name).parent_path() / link).lexically_normal();
            if (link.empty() || link[0] == '/' || !IsSafeEntryName(resolved.string()) ||
                resolved.string().rfind("..", 0) == 0) {
                reason = "archive link leads outside the extraction folder: " + name;
                ok = false;
                break;
            }
        }
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (size < 0 || bytes + static_cast<std::uint64_t>(size) > limits.maxTotalBytes) {
            reason = "archive expands beyond " + std::to_string(limits.maxTotalBytes) + " bytes";
            ok = false;
            break;
        }
        bytes += static_cast<std::uint64_t>(size);
        archive_entry_set_pathname(entry, (root / name).string().c_str());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(out, entry) != ARCHIVE_OK) {
            reason = ArchiveError(out, "cannot unpack " + name);
            ok = false;
            break;
        }
        if (type == AE_IFREG) {
            const void* buffer = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            std::uint64_t written = 0;
            for (;;) {
                const int rd = archive_read_data_block(in, &buffer, &length, &offset);
                if (rd == ARCHIVE_EOF) break;
                if (rd != ARCHIVE_OK) {
                    reason = ArchiveError(in, "cannot read " + name);
                    ok = false;
                    break;
                }
                written += length;
                if (written > static_cast<std::uint64_t>(size)) {
                    reason = "archive entry longer than declared: " + name;
                    ok = false;
                    break;
                }
                if (archive_write_data_block(out, buffer, length, offset) != ARCHIVE_OK) {
                    reason = ArchiveError(out, "cannot write " + name);
                    ok = false;
                    break;
                }
            }
        }
        if (ok && archive_write_finish_entry(out) != ARCHIVE_OK) {
            reason = ArchiveError(out, "cannot finish " + name);
            ok = false;
        }
    }
    archive_write_close(out);
    archive_write_free(out);
    archive_read_free(in);
    return ok;
}

namespace {

bool AddEntry(struct archive* a, const fs::path& full, const std::string& name, std::string& reason) {
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) {
        reason = "cannot stat " + full.string();
        return false;
    }
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_mtime(entry, st.st_mtime, 0);
    bool ok = true;
    if (S_ISDIR(st.st_mode)) {
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
    } else if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path to = fs::read_symlink(full, ec);
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, to.string().c_str());
        ok = !ec && archive_write_header(a, entry) == ARCHIVE_OK;
    } else if (S_ISREG(st.st_mode)) {
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, st.st_size);
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        std::ifstream file(full, std::ios::binary);
        char buffer[1 << 16];
        la_int64_t left = st.st_size;
        while (ok && left > 0) {
            file.read(buffer, static_cast<std::streamsize>(std::min<la_int64_t>(left, sizeof buffer)));
            const std::streamsize n = file.gcount();
            if (n <= 0 || archive_write_data(a, buffer, static_cast<size_t>(n)) != n) ok = false;
            left -= n;
        }
    }
    archive_entry_free(entry);
    if (!ok) reason = ArchiveError(a, "cannot pack " + name);
    return ok;
}

bool AddTree(struct archive* a, const fs::path& root, const std::string& name, std::string& reason) {
    const fs::path full = root / name;
    if (!AddEntry(a, full, name, reason)) return false;
    std::error_code ec;
    if (fs::is_symlink(full, ec) || !fs::is_directory(full, ec)) return true;
    std::vector<std::string> children;
    for (fs::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path().filename().string());
    if (ec) {
        reason = "cannot list " + full.string();
        return false;
    }
    std::sort(children.begin(), children.end());
    for (const std::string& child : children)
        if (!AddTree(a, root, name + "/" + child, reason)) return false;
    return true;
}

}  // namespace

bool WriteTarGz(const std::string& root, const std::string& top, const std::string& archivePath, std::string& reason) {
    const std::string partial = archivePath + ".partial";
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    bool ok = archive_write_open_filename(a, partial.c_str()) == ARCHIVE_OK;
    if (!ok) reason = ArchiveError(a, "cannot create " + partial);
    if (ok) ok = AddTree(a, fs::path(root), top, reason);
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
        reason = ArchiveError(a, "cannot finish " + partial);
        ok = false;
    }
    archive_write_free(a);
    std::error_code ec;
    if (ok) {
        fs::rename(partial, archivePath, ec);
        if (ec) {
            reason = "cannot move the archive into place: " + ec.message();
            ok = false;
        }
    }
    if (!ok) fs::remove(partial, ec);
    return ok;
}

bool ListTarEntries(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    struct archive* a = archive_read_new();
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    bool ok = archive_read_open_filename(a, archivePath.c_str(), 1 << 16) == ARCHIVE_OK;
    struct archive_entry* entry = nullptr;
    while (ok) {
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
            ok = false;
            break;
        }
        names.push_back(archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
        archive_read_data_skip(a);
    }
    archive_read_free(a);
    return ok;
}
