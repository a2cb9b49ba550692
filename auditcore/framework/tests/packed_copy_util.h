#pragma once

#include <string>

#include "boardkit/model/ZrCompress.h"

// The bytes a packed copy unpacks to; empty when it does not unpack.
inline std::string UnpackedBytes(const std::string& packed) {
    char* data = nullptr;
    const int n = ZrCompress().DecompressFileToMemory(packed.c_str(), data);
    std::string out = n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
    delete[] data;
    return out;
}
