/*
 * Unpacks job archives through the platform layer, and packs and lists tar files directly with
 * libarchive. Packing goes from WriteTarGz to AddTree, which walks the folder and has AddEntry
 * write each item; the first failure sets the reason and stops the walk. The libarchive handle is
 * passed down through these calls and freed by the function that made it.
 */
#include "jobarchive/OdbTar.h"

#include "platform/Archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The library's text is null when it has recorded no error, as when a source file cannot be read;
// the message is then the given text alone.
std::string ArchiveError(struct archive* a, const std::string& what) {
    const char* text = archive_error_string(a);
    return what + (text ? std::string(": ") + text : std::string());
}

}  // namespace

bool ExtractTarArchive(const std::string& archivePath, const std::string& target, const ExtractLimits& limits,
                       std::string& reason) {
    return ExtractJobArchive(archivePath, target, limits, reason, platform::kFormatTar);
}

bool ExtractJobArchive(const std::string& archivePath, const std::string& target, const ExtractLimits& limits,
                       std::string& reason, unsigned formats, int* result) {
    // The ODB++ reader had no time limit; a day keeps the check harmless.
    const int code = platform::Extract(archivePath, target, std::chrono::hours(24), &reason, formats, limits);
    // Set on success and failure alike, so a caller can tell the kinds of failure apart where the
    // return value only says that there was one.
    if (result) *result = code;
    return code == platform::kArchiveOk;
}

namespace {

// Writes one item without descending into it. Only the modification time, in whole seconds, is
// taken over from the file; permissions are fixed by type, so the archive does not depend on the
// local modes. Anything but a folder, link or regular file adds no entry and counts as success.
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
        // The header announces the size before the data follow, so exactly this many bytes must be
        // written.
        archive_entry_set_size(entry, st.st_size);
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        std::ifstream file(full, std::ios::binary);
        char buffer[1 << 16];
        la_int64_t left = st.st_size;
        while (ok && left > 0) {
            // Never asks for more than the announced size, so a file that grows meanwhile is cut
            // there; one that shrinks gives an empty read and fails. 150000 bytes are copied as
            // 65536, 65536 and 18928.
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
    // The folder's own entry comes before those of its contents, so it exists when they are
    // unpacked.
    if (!AddEntry(a, full, name, reason)) return false;
    std::error_code ec;
    // The link test must come first, as is_directory follows links: a link to a parent folder
    // would otherwise be walked without end.
    if (fs::is_symlink(full, ec) || !fs::is_directory(full, ec)) return true;
    std::vector<std::string> children;
    for (fs::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path().filename().string());
    if (ec) {
        reason = "cannot list " + full.string();
        return false;
    }
    // The order in which a folder is listed is unspecified; sorting gives the same entry order for
    // the same tree.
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
    // Closing writes out what is still buffered, so it can fail after all entries went well. It
    // runs in either case, but replaces the reason only when nothing failed earlier.
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
        reason = ArchiveError(a, "cannot finish " + partial);
        ok = false;
    }
    archive_write_free(a);
    std::error_code ec;
    if (ok) {
        // Renamed only once the file is complete and closed. Until then an archive already at the
        // final path is left as it was, and a failure removes just the partial file.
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
        // Warnings count as failure too. Names read up to that point stay in the list.
        if (r != ARCHIVE_OK) {
            ok = false;
            break;
        }
        // The entry belongs to the reader and is reused for the next header, so its name is
        // copied. An entry without a name still takes its place, as an empty string.
        names.push_back(archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
        archive_read_data_skip(a);
    }
    archive_read_free(a);
    return ok;
}
