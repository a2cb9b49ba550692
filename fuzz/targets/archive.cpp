// Safe extraction of zip, 7z, RAR, ISO and tar archives into a fresh folder,
// with small limits so that a bomb ends early.
#include <chrono>
#include <filesystem>

#include "fuzz/FuzzTarget.h"
#include "platform/Archive.h"

PELLORA_FUZZ_TARGET(archive) {
    fuzz::TempFile file(data, size, ".zip");
    const std::string target = file.Folder() + "/out";
    std::filesystem::create_directories(target);
    platform::ArchiveLimits limits;
    limits.maxTotalBytes = 64u << 20;
    limits.maxEntries = 2000;
    std::string reason;
    platform::Extract(file.Path(), target, std::chrono::milliseconds(10000), &reason,
                      platform::kFormatBundles | platform::kFormatTar, limits);
    return 0;
}
