/*
 * Saves pictures in the format named by the path's extension: BMP files are put together here byte
 * by byte, PNG and JPEG go through ZrBitmapApplication. One entry point takes a colour bitmap, the
 * other a buffer of grey bytes, and both share WriteBmp with a callback that supplies the rows.
 * Any other extension gives false before a file is opened.
 */
#include "auditcore/outline/PictureFile.h"

#include <cstdio>
#include <memory>

#include "boardkit/model/ZrBitmapApplication.h"

namespace {

// Writes the low byte first, as BMP requires, whatever the byte order of the machine.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Writes a bottom-up BMP: file header, BITMAPINFOHEADER, optional palette,
// then the rows padded to 4 bytes. row(i, dst) fills the row bytes of scan
// line i (0 is the bottom).
template <class Row>
bool WriteBmp(const std::string& path, int width, int height, int bitsPerPixel, const std::vector<std::uint8_t>& palette,
              Row row) {
    if (width <= 0 || height <= 0) return false;
    // Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes and are stored as 16.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bitsPerPixel / 8) + 3) & ~std::uint64_t(3);
    const std::uint64_t header = 14 + 40 + palette.size();
    const std::uint64_t total = header + rowBytes * static_cast<std::uint64_t>(height);
    // The size field of the header has 32 bits, so a larger file cannot be described.
    if (total > 0xFFFFFFFFull) return false;
    std::vector<std::uint8_t> head;
    head.reserve(header);
    head.push_back('B');
    head.push_back('M');
    Put32(head, static_cast<std::uint32_t>(total));
    Put32(head, 0);
    Put32(head, static_cast<std::uint32_t>(header));
    Put32(head, 40);
    Put32(head, static_cast<std::uint32_t>(width));
    Put32(head, static_cast<std::uint32_t>(height));  // positive: bottom-up
    Put16(head, 1);
    Put16(head, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(head, 0);  // BI_RGB
    Put32(head, static_cast<std::uint32_t>(rowBytes * static_cast<std::uint64_t>(height)));
    Put32(head, 2835);  // 72 dpi
    Put32(head, 2835);
    // Counts entries of 4 bytes: 256 for the grey palette, 0 for 24-bit pictures.
    Put32(head, palette.empty() ? 0 : static_cast<std::uint32_t>(palette.size() / 4));
    Put32(head, 0);
    head.insert(head.end(), palette.begin(), palette.end());

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    // One buffer serves all rows; the callbacks write only picture bytes, so the padding stays 0.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rowBytes), 0);
    for (int i = 0; ok && i < height; ++i) {
        row(i, line.data());
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its own result counts too, since buffered data may fail only here.
    ok = std::fclose(file) == 0 && ok;
    // A partly written file is not left behind.
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace

std::string PictureExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "out.v2/picture" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    // Lowers ASCII letters only, so the result does not depend on the locale.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool SavePictureFile(const platform::Bitmap& bitmap, const std::string& path) {
    const std::string ext = PictureExtension(path);
    if (ext == ".bmp") {
        const int w = bitmap.Width();
        return WriteBmp(path, w, bitmap.Height(), 24, {}, [&](int i, std::uint8_t* dst) {
            const std::uint8_t* src = bitmap.ScanLine(i);
            for (int x = 0; x < w; ++x) {
                // Both sides store blue, green, red in this order; the fourth source byte is
                // dropped.
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
        });
    }
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") return false;
    ZrBitmapApplication app;
    return app.SaveBitmapFile(bitmap, path);
}

bool SaveGreyPictureFile(const std::vector<std::uint8_t>& grey, int width, int height, const std::string& path) {
    // A buffer larger than the picture is accepted and its tail ignored.
    if (width <= 0 || height <= 0 ||
        grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    const std::string ext = PictureExtension(path);
    if (ext == ".bmp") {
        std::vector<std::uint8_t> palette;
        palette.reserve(1024);
        // Entry g is the grey of level g, so the pixel bytes serve as palette indices unchanged.
        for (int g = 0; g < 256; ++g) {
            for (int c = 0; c < 3; ++c) palette.push_back(static_cast<std::uint8_t>(g));
            palette.push_back(0);
        }
        return WriteBmp(path, width, height, 8, palette, [&](int i, std::uint8_t* dst) {
            const std::uint8_t* src = grey.data() + static_cast<std::size_t>(i) * width;
            std::copy(src, src + width, dst);
        });
    }
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") return false;
    std::unique_ptr<platform::Bitmap> b = platform::Bitmap::Create(width, height);
    if (!b) return false;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* src = grey.data() + static_cast<std::size_t>(i) * width;
        std::uint8_t* dst = b->ScanLine(i);
        // Equal values in the three colour bytes give a neutral grey.
        for (int x = 0; x < width; ++x) dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = src[x];
    }
    ZrBitmapApplication app;
    return app.SaveBitmapFile(*b, path);
}
