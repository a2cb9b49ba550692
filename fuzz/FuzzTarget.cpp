#include "fuzz/FuzzTarget.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <unistd.h>

#include "boardkit/camio/ReadLimits.h"
#include "fuzz/FuzzRegistry.h"

namespace fuzz {

std::map<std::string, Entry>& Targets() {
    static std::map<std::string, Entry> targets;
    return targets;
}

bool RegisterTarget(const char* name, Entry entry) {
    Targets()[name] = entry;
    return true;
}

void PrepareInput() { SetReadLimits(ReadLimits()); }

TempFile::TempFile(const std::uint8_t* data, std::size_t size, const std::string& suffix) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    const std::filesystem::path folder =
        base / ("pellora_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder, ec);
    m_folder = folder.string();
    m_path = (folder / ("input" + suffix)).string();
    std::ofstream out(m_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

TempFile::~TempFile() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::string AsText(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace fuzz
