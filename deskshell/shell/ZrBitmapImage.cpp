#include "deskshell/shell/ZrBitmapImage.h"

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
