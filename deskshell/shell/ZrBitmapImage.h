#pragma once

#include <QImage>

#include <memory>

namespace platform {
class Bitmap;
}

// The bitmap as an opaque RGB32 image: its BGRX pixels are the image's
// pixels on a little-endian machine, its bottom-up rows become the image's
// top-down rows. The padding byte is not read as alpha.
QImage ZrBitmapToImage(const platform::Bitmap& bitmap);
// The bitmap taken over as an opaque RGB32 image on its own memory, without
// a copy: its rows are turned top-down in place, and flipped left to right
// when mirrored. The memory is freed with the last image that shares it. A
// null image for a null bitmap.
QImage ZrBitmapIntoImage(std::unique_ptr<platform::Bitmap> bitmap, bool mirrored = false);
