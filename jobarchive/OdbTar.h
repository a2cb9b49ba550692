#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Archive.h"

// Limits on what an archive may unpack.
using ExtractLimits = platform::ArchiveLimits;

// Unpacks a tar archive (plain or gzip-compressed) into the target folder,
// in-process, through the platform archive layer. Entries that would land
// outside it ("..", absolute paths, links leading out) are refused, as are
// hard links, device files and archives beyond the limits. On failure the reason is set; what was
// unpacked before the failure stays in the target folder.
bool ExtractTarArchive(const std::string& archive, const std::string& target, const ExtractLimits& limits,
                       std::string& reason);

// Unpacks a job archive of the given formats (platform::ArchiveFormats:
// tar, zip) under the same rules as ExtractTarArchive; `result` (when given)
// receives the platform::ArchiveResult.
bool ExtractJobArchive(const std::string& archive, const std::string& target, const ExtractLimits& limits,
                       std::string& reason, unsigned formats, int* result = nullptr);

// Packs the folder `root/top` with everything in it into a gzip-compressed
// tar file, entries named "top/..." in sorted order; symbolic links are
// stored as links, never followed. The archive is first written beside its
// final path and renamed into place.
bool WriteTarGz(const std::string& root, const std::string& top, const std::string& archive, std::string& reason);

// The entry names of a tar archive (plain or gzip-compressed), in archive
// order; false when it cannot be read to its end.
bool ListTarEntries(const std::string& archive, std::vector<std::string>& names);
