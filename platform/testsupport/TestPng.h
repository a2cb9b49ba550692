#pragma once

// Reading back the PNG files the picture writers save, for the tests of every
// library that writes them (header only; the test links libpng).

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testsupport {

// A decoded picture, rows top first, 3 bytes per pixel (red, green, blue).
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // 0x00BBGGRR of the pixel, y counted from the top.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

// False when the file is missing or not a readable PNG.
inline bool ReadPng(const std::string& path, RgbPicture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

}  // namespace platform::testsupport
