#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrLayerref.h"

namespace gerber_bench {

// The process's peak resident memory (VmHWM of /proc/self/status) in KiB.
inline long PeakRssKiB() {
    long value = -1;
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) value = std::atol(line.c_str() + 6);
    return value;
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
