#pragma once

#include <string>
#include <vector>

// Archive writers for tests: fixtures are built by the test that needs them.
namespace platform::testsupport {

// One entry of a test archive. A name ending in "/" is a folder; a non-empty
// `link` makes a symbolic link to it.
struct ArchiveItem {
    std::string name;
    std::string data;
    std::string link;
};

enum class ArchiveKind { Zip, SevenZip, Iso, TarGz };

// Writes the items through libarchive's writers; false on any failure.
bool WriteArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveItem>& items);

// Writes a zip of stored entries whose names are the given raw bytes, without
// the UTF-8 flag (as zips made on Chinese Windows carry GBK names). Folders
// and links are not supported; `encrypted` sets the encryption flag bit.
bool WriteRawZip(const std::string& path, const std::vector<ArchiveItem>& items, bool encrypted = false);

// Writes a RAR5 archive of stored (uncompressed) files and folders, from the
// public RAR5 format description; names are UTF-8.
bool WriteStoredRar5(const std::string& path, const std::vector<ArchiveItem>& items);

}  // namespace platform::testsupport
