/*
 * Keeps the table of fuzz targets and prepares their input as a file or as text.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "boardkit/camio/ReadLimits.h"
#include "fuzz/FuzzRegistry.h"

namespace fuzz {

std::map<std::string, Entry>& Targets() {
    // Built on first use, so registrations from static initialisers in other source files find it
    // ready whatever their order.
    static std::map<std::string, Entry> targets;
    return targets;
}

bool RegisterTarget(const char* name, Entry entry) {
    // A repeated name replaces the earlier entry.
    Targets()[name] = entry;
    return true;
}

void PrepareInput() { SetReadLimits(ReadLimits()); }

TempFile::TempFile(const std::uint8_t* data, std::size_t size, const std::string& suffix)
    : m_path(m_dir.Path("input" + suffix)) {
    std::ofstream out(m_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string AsText(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = text.find('\0');
    // The bytes 'a', 0, 'b' become "a".
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace fuzz
