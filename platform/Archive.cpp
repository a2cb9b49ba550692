#include "platform/Archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string ArchiveError(struct archive* a, const std::string& what) {
    const char* text = a ? archive_error_string(a) : nullptr;
    return what + (text ? std::string(": ") + text : std::string());
}

// The entry name with "/" separators and without leading "./" parts. Names
// made on Windows may carry backslashes.
std::string NormaliseName(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

// True when the relative name stays inside its folder.
bool IsSafeRelative(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

// libarchive converts entry names to the calling thread's locale. Inside an
// extraction the thread uses a UTF-8 locale, so that code page 936 names turn
// into UTF-8 whatever the process locale is; the previous locale comes back
// afterwards. Only this thread is affected.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale() : m_utf8(newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (m_utf8) m_previous = uselocale(m_utf8);
    }
    ~Utf8ThreadLocale() {
        if (m_utf8) {
            uselocale(m_previous);
            freelocale(m_utf8);
        }
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous = static_cast<locale_t>(0);
};

struct Reader {
    struct archive* in = archive_read_new();
    struct archive* out = archive_write_disk_new();
    ~Reader() {
        archive_write_close(out);
        archive_write_free(out);
        archive_read_free(in);
    }
};

// The format a clear signature at the start of the file names, if that
// format is allowed; else `formats` unchanged. Without this a stored RAR or 7z
// archive whose last entry is a zip is taken for that zip: the seeking zip
// reader finds the inner zip's directory at the end of the file and outbids
// the reader of the real format.
unsigned FormatsBySignature(const std::string& path, unsigned formats) {
    char head[8] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return formats;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    const auto starts = [&](const char* sig, std::size_t len) { return n >= len && std::memcmp(head, sig, len) == 0; };
    unsigned named = 0;
    if (starts("Rar!\x1A\x07", 6))
        named = kFormatRar;
    else if (starts("7z\xBC\xAF\x27\x1C", 6))
        named = kFormat7z;
    else if (starts("PK\x03\x04", 4) || starts("PK\x05\x06", 4))
        named = kFormatZip;
    return (named & formats) ? named : formats;
}

// Where the link at `link` leads: its target joined to its folder (empty
// when it cannot be read).
std::string LinkDestination(const fs::path& link) {
    std::error_code ec;
    const fs::path to = fs::read_symlink(link, ec);
    if (ec) return std::string();
    return (to.is_absolute() ? to : link.parent_path() / to).string();
}

// Each link entry passes a check of its own name and target alone, but links
// written earlier can make a later target lead elsewhere ("x0 -> .",
// "x1 -> x0/.."). Once the entries are written, every link still there is
// resolved on disk; when any leads outside the root, all of them are
// removed, so that no link left behind leads out. False in that case.
bool LinksStayInside(const fs::path& root, const std::vector<fs::path>& links, std::string& reason) {
    std::error_code ec;
    bool inside = true;
    for (const fs::path& link : links) {
        if (!fs::is_symlink(fs::symlink_status(link, ec))) continue;  // replaced by a later entry
        if (inside && ResolvesInside(LinkDestination(link), root.string())) continue;
        if (inside) reason = "archive link leads outside the extraction folder: " + link.string();
        inside = false;
    }
    if (inside) return true;
    for (const fs::path& link : links)
        if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
    return false;
}

// A bomb: the bytes unpacked so far, once past the floor, outgrow the
// archive bytes read so far by more than the limit's ratio.
bool ExpandsTooMuch(struct archive* in, std::uint64_t unpacked, const ArchiveLimits& limits) {
    if (limits.maxRatio == 0 || unpacked <= limits.ratioFloorBytes) return false;
    const la_int64_t read = archive_filter_bytes(in, -1);
    return read >= 0 && unpacked / limits.maxRatio > static_cast<std::uint64_t>(read);
}

int ExtractEntries(const std::string& archivePath, const fs::path& root, std::chrono::milliseconds deadline,
                   std::string& reason, unsigned formats, const ArchiveLimits& limits,
                   std::vector<fs::path>& links);

}  // namespace

int Extract(const std::string& archivePath, const std::string& targetDir, std::chrono::milliseconds deadline,
            std::string* reasonOut, unsigned formats, const ArchiveLimits& limits) {
    std::string scratch;
    std::string& reason = reasonOut ? *reasonOut : scratch;
    reason.clear();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(targetDir, ec))) {
        reason = "the target is not a folder: " + targetDir;
        return kArchiveCannotWrite;
    }
    const fs::path root = fs::absolute(fs::path(targetDir), ec).lexically_normal();
    std::vector<fs::path> links;
    const int code = ExtractEntries(archivePath, root, deadline, reason, formats, limits, links);
    // Also after a failure: what was unpacked stays, its links must not lead out.
    std::string linkReason;
    if (!LinksStayInside(root, links, linkReason)) {
        if (code == kArchiveOk) reason = linkReason;
        return code == kArchiveOk ? kArchiveUnsafeEntry : code;
    }
    return code;
}

namespace {

int ExtractEntries(const std::string& archivePath, const fs::path& root, std::chrono::milliseconds deadline,
                   std::string& reason, unsigned formats, const ArchiveLimits& limits,
                   std::vector<fs::path>& links) {
    const Clock::time_point stopAt = Clock::now() + deadline;
    const auto late = [&] { return Clock::now() >= stopAt; };
    const Utf8ThreadLocale utf8;
    Reader r;
    formats = FormatsBySignature(archivePath, formats);
    if (formats & kFormatZip) archive_read_support_format_zip(r.in);
    if (formats & kFormat7z) archive_read_support_format_7zip(r.in);
    if (formats & kFormatRar) {
        archive_read_support_format_rar(r.in);
        archive_read_support_format_rar5(r.in);
    }
    if (formats & kFormatIso) archive_read_support_format_iso9660(r.in);
    if (formats & kFormatTar) {
        archive_read_support_filter_gzip(r.in);
        archive_read_support_filter_compress(r.in);
        archive_read_support_format_tar(r.in);
        archive_read_support_format_gnutar(r.in);
    }
    // Zips made on Chinese Windows carry GBK names without the UTF-8 flag.
    if (formats & kFormatZip) archive_read_set_options(r.in, "zip:hdrcharset=CP936");
    // The disk writer sees absolute names (the target joined with the checked
    // entry name), so the absolute-name refusal is done on the entry name
    // below; dot-dot parts and writing through links are refused here too.
    archive_write_disk_set_options(r.out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);

    if (archive_read_open_filename(r.in, archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
        reason = ArchiveError(r.in, "cannot open archive " + archivePath);
        return kArchiveCannotRead;
    }
    std::uint64_t entries = 0, bytes = 0, unpacked = 0;
    struct archive_entry* entry = nullptr;
    for (;;) {
        if (late()) {
            reason = "extraction did not finish in time";
            return kArchiveTimeout;
        }
        const int rc = archive_read_next_header(r.in, &entry);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            reason = ArchiveError(r.in, "bad archive entry");
            return archive_read_has_encrypted_entries(r.in) > 0 ? kArchiveEncrypted : kArchiveCannotRead;
        }
        if (++entries > limits.maxEntries) {
            reason = "archive holds more than " + std::to_string(limits.maxEntries) + " entries";
            return kArchiveTooLarge;
        }
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
        std::string name = NormaliseName(raw ? raw : "");
        if (archive_entry_is_encrypted(entry)) {
            reason = "archive entry is encrypted: " + name;
            return kArchiveEncrypted;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR && (name.empty() || name == "." || name == "./")) continue;  // the archive's root
        if (!IsSafeRelative(name)) {
            reason = "archive entry outside the extraction folder: " + name;
            return kArchiveUnsafeEntry;
        }
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            reason = "archive entry of an unsupported kind: " + name;
            return kArchiveUnsafeEntry;
        }
        if (archive_entry_hardlink(entry)) {
            reason = "archive entry is a hard link: " + name;
            return kArchiveUnsafeEntry;
        }
        if (type == AE_IFLNK) {
            // A link may only point at something inside the folder.
            const char* to = archive_entry_symlink_utf8(entry);
            if (!to) to = archive_entry_symlink(entry);
            const std::string link = NormaliseName(to ? to : "");
            const fs::path resolved = (fs::path(name).parent_path() / link).lexically_normal();
            if (link.empty() || link[0] == '/' || !IsSafeRelative(resolved.string())) {
                reason = "archive link leads outside the extraction folder: " + name;
                return kArchiveUnsafeEntry;
            }
            archive_entry_set_symlink(entry, link.c_str());
        }
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (size < 0 || bytes + static_cast<std::uint64_t>(size) > limits.maxTotalBytes) {
            reason = "archive expands beyond " + std::to_string(limits.maxTotalBytes) + " bytes";
            return kArchiveTooLarge;
        }
        if (static_cast<std::uint64_t>(size) > limits.maxEntryBytes) {
            reason = "archive entry announces more than " + std::to_string(limits.maxEntryBytes) + " bytes: " + name;
            return kArchiveTooLarge;
        }
        bytes += static_cast<std::uint64_t>(size);
        // The name is UTF-8; the disk writer takes the bytes as they are.
        archive_entry_set_pathname(entry, (root / name).string().c_str());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (archive_write_header(r.out, entry) != ARCHIVE_OK) {
            reason = ArchiveError(r.out, "cannot unpack " + name);
            return kArchiveUnsafeEntry;
        }
        if (type == AE_IFREG) {
            const void* buffer = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            std::uint64_t written = 0;
            for (;;) {
                if (late()) {
                    reason = "extraction did not finish in time";
                    return kArchiveTimeout;
                }
                const int rd = archive_read_data_block(r.in, &buffer, &length, &offset);
                if (rd == ARCHIVE_EOF) break;
                if (rd != ARCHIVE_OK && rd != ARCHIVE_WARN) {
                    reason = ArchiveError(r.in, "cannot read " + name);
                    // A file cut short is not left behind as if it were whole.
                    std::error_code ec;
                    fs::remove(root / name, ec);
                    return archive_entry_is_encrypted(entry) ? kArchiveEncrypted : kArchiveCannotRead;
                }
                written += length;
                if (size_t(offset) + length > size_t(size) && archive_entry_size_is_set(entry)) {
                    reason = "archive entry longer than declared: " + name;
                    return kArchiveTooLarge;
                }
                if (!archive_entry_size_is_set(entry) && bytes + written > limits.maxTotalBytes) {
                    reason = "archive expands beyond " + std::to_string(limits.maxTotalBytes) + " bytes";
                    return kArchiveTooLarge;
                }
                if (written > limits.maxEntryBytes) {
                    reason = "archive entry expands beyond " + std::to_string(limits.maxEntryBytes) + " bytes: " + name;
                    return kArchiveTooLarge;
                }
                unpacked += length;
                if (ExpandsTooMuch(r.in, unpacked, limits)) {
                    reason = "archive expands more than " + std::to_string(limits.maxRatio) +
                             " times its packed size: " + name;
                    return kArchiveTooLarge;
                }
                if (archive_write_data_block(r.out, buffer, length, offset) != ARCHIVE_OK) {
                    reason = ArchiveError(r.out, "cannot write " + name);
                    return kArchiveCannotWrite;
                }
            }
            if (!archive_entry_size_is_set(entry)) bytes += written;
        }
        if (archive_write_finish_entry(r.out) != ARCHIVE_OK) {
            reason = ArchiveError(r.out, "cannot finish " + name);
            return kArchiveCannotWrite;
        }
        if (type == AE_IFLNK) links.push_back(root / name);
    }
    return kArchiveOk;
}

}  // namespace

}  // namespace platform
