#pragma once

// Reading back the pictures the analyses write (PNG, JPG and BMP) and
// counting colour classes over regions of them.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/TestJpeg.h"
#include "platform/testsupport/TestPng.h"
#include "platform/testsupport/TestTempDir.h"

namespace picture_test {

// A decoded picture, rows top first, 3 bytes per pixel (red, green, blue).
using Picture = platform::testsupport::RgbPicture;
using platform::testsupport::ReadPng;

inline bool ReadJpg(const std::string& path, Picture& out) { return platform::testsupport::ReadJpeg(path, out); }

// Uncompressed bottom-up BMP of 24 bits, or 8 bits with a palette.
inline bool ReadBmp(const std::string& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t o) { return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (std::uint32_t(d[o + 3]) << 24); };
    auto u16 = [&](std::size_t o) { return d[o] | (d[o + 1] << 8); };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || u32(2) != d.size() || u32(14) != 40) return false;
    const std::uint32_t offset = u32(10);
    const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22)), bpp = u16(28);
    if (w <= 0 || h <= 0 || u32(30) != 0 || (bpp != 24 && bpp != 8)) return false;
    const std::size_t rowBytes = ((static_cast<std::size_t>(w) * bpp / 8) + 3) & ~std::size_t(3);
    if (offset + rowBytes * h != d.size()) return false;
    out.width = w;
    out.height = h;
    out.rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &d[offset + rowBytes * (h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = bpp == 24 ? row + 3 * x : &d[54 + 4 * row[x]];
            std::uint8_t* q = &out.rgb[3 * (static_cast<std::size_t>(y) * w + x)];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return true;
}

inline bool ReadPicture(const std::string& path, Picture& out) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".png" || ext == ".PNG") return ReadPng(path, out);
    if (ext == ".jpg" || ext == ".jpeg") return ReadJpg(path, out);
    if (ext == ".bmp") return ReadBmp(path, out);
    return false;
}

// Index of the palette colour nearest to the colour (0x00BBGGRR).
inline int NearestClass(std::uint32_t c, const std::vector<std::uint32_t>& palette) {
    int best = -1;
    long bestD = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long d = 0;
        for (int k = 0; k < 3; ++k) {
            const long a = (c >> (8 * k)) & 0xFF, b = (palette[i] >> (8 * k)) & 0xFF;
            d += (a - b) * (a - b);
        }
        if (best < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best;
}

// A folder of its own under the temporary folder, removed with the object.
using TempDir = platform::testing::TestTempDir;

}  // namespace picture_test
