/*
 * Turns bottom-up 32-bit bitmaps into top-down Qt images, either by copying the rows and leaving
 * the source untouched, or by reordering them in place and handing the memory to the image.
 */
#include "deskshell/shell/ZrBitmapImage.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Bitmap.h"

QImage ZrBitmapToImage(const platform::Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    const int h = bitmap.Height();
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(h - 1 - y), static_cast<size_t>(bitmap.Stride()));
    return image;
}

namespace {

// Has the signature QImage wants for its cleanup function, which gets the owner pointer back.
void ReleaseBitmap(void* bitmap) {
    delete static_cast<platform::Bitmap*>(bitmap);
}

}  // namespace

QImage ZrBitmapIntoImage(std::unique_ptr<platform::Bitmap> bitmap, bool mirrored) {
    // QImage takes the bytes per line as an int.
    if (!bitmap || bitmap->Stride() > INT_MAX) return QImage();
    const int w = bitmap->Width(), h = bitmap->Height();
    const std::int64_t stride = bitmap->Stride();
    // With 5 rows, 0 and 4 then 1 and 3 are swapped; row 2 stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bitmap->ScanLine(y), bitmap->ScanLine(y) + stride, bitmap->ScanLine(h - 1 - y));
    if (mirrored) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < w / 2; ++x) std::swap_ranges(row + 4 * x, row + 4 * x + 4, row + 4 * (w - 1 - x));
        }
    }
    platform::Bitmap* owner = bitmap.release();
    QImage image(owner->Bits(), w, h, static_cast<int>(stride), QImage::Format_RGB32, ReleaseBitmap, owner);
    // An image that could not be made does not take the memory.
    if (image.isNull()) ReleaseBitmap(owner);
    return image;
}
