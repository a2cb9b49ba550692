#pragma once

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrLayerref.h"

namespace gerber_bench {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB, or -1.
inline long StatusKiB(const char* key) {
    const std::size_t n = std::strlen(key);
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
    return -1;
}

// The process's resident memory (VmRSS) in KiB.
inline long RssKiB() { return StatusKiB("VmRSS:"); }

// The process's peak resident memory (VmHWM) in KiB.
inline long PeakRssKiB() { return StatusKiB("VmHWM:"); }

// Gives the freed heap back to the system and restarts the peak count
// (VmHWM) from the present resident memory, so that the next PeakRssKiB is
// the peak of what runs from here on; false where the system does not allow
// it (then PeakRssKiB stays the process's peak so far).
inline bool RestartPeakRss() {
    malloc_trim(0);
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Reads Gerber text into a new layer ref the caller releases.
inline ZrLayerref* Read(const std::string& text) {
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    FileFormat* format = FileFormat::Create(FILE_RS274X, L"bench.gbr", buffer, static_cast<int>(text.size() + 1), 2, 5,
                                            ZR_UNIT_INCH, true, ZERO_TRAILING, 0.0, 0.0);
    ZrLayerref* layer = ZrLayerref::Create();
    layer->SetFileFormat(format);
    RS274XParse reader(format, layer);
    reader.ImprotRs274x();
    return layer;
}

}  // namespace gerber_bench
