#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// In-process archive extraction (libarchive). One layer for every archive the
// program unpacks: customer bundles (zip, 7z, RAR4/RAR5, ISO9660) and ODB++
// tar files. Archives are hostile input: an entry is never written outside
// the target folder (no "..", no absolute names, no writing through a link),
// no link left behind leads outside it (each is resolved on disk once the
// entries are written, earlier links included), hard links and device files
// are refused, and the total size, the entry count and the ratio of unpacked
// to packed bytes are limited.
namespace platform {

// Result codes of Extract. 0 and -6 keep the meaning the recognition codes
// give them; the positive codes are this layer's own and never clash with
// the recognition codes (which are all zero or negative).
enum ArchiveResult : int {
    kArchiveOk = 0,
    kArchiveTimeout = -6,       // the deadline passed (checked between entries and data blocks)
    kArchiveCannotRead = 101,   // the archive cannot be opened or is damaged
    kArchiveEncrypted = 102,    // an entry is encrypted (no password is ever asked for)
    kArchiveUnsafeEntry = 103,  // an entry would land outside the target, or is a hard link or device
    kArchiveCannotWrite = 104,  // the target folder or an entry cannot be written
    kArchiveTooLarge = 105,     // the archive holds more entries or bytes than the limits allow
};

// Which archive formats a call accepts.
enum ArchiveFormats : unsigned {
    kFormatZip = 1u << 0,
    kFormat7z = 1u << 1,
    kFormatRar = 1u << 2,  // RAR4 and RAR5
    kFormatIso = 1u << 3,
    kFormatTar = 1u << 4,  // plain, gzip- or compress-filtered tar
    kFormatBundles = kFormatZip | kFormat7z | kFormatRar | kFormatIso,
};

// What one extraction may write: bytes of all entries and of one, entries,
// and bytes unpacked per byte of the archive (entries that share one block
// of data make that ratio grow without bound). platform::Extract and the
// desk shell's zip tool both take it.
struct ArchiveLimits {
    std::uint64_t maxTotalBytes = std::uint64_t(4) << 30;  // 4 GiB
    std::uint64_t maxEntryBytes = std::uint64_t(4) << 30;  // 4 GiB
    std::uint64_t maxEntries = 200000;
    // Unpacked bytes may be at most this many times the archive bytes read
    // (0: no limit); checked once more than ratioFloorBytes are unpacked.
    std::uint64_t maxRatio = 200;
    std::uint64_t ratioFloorBytes = std::uint64_t(64) << 20;  // 64 MiB
};

// The time an extraction may take before it gives up with kArchiveTimeout.
constexpr std::chrono::milliseconds kExtractDeadline{60000};

// Unpacks `archive` into `targetDir` (which must exist), keeping the folder
// structure and overwriting existing files; never prompts. Zip names without
// the UTF-8 flag are read as code page 936. Returns one of ArchiveResult;
// on failure `reason` (when given) says why, and what was unpacked before the
// failure stays in the target folder (a file whose data could not be read
// whole is removed).
int Extract(const std::string& archive, const std::string& targetDir,
            std::chrono::milliseconds deadline = kExtractDeadline, std::string* reason = nullptr,
            unsigned formats = kFormatBundles, const ArchiveLimits& limits = ArchiveLimits());

}  // namespace platform
