#pragma once

#include <QImage>

namespace platform {
class Bitmap;
}

// The bitmap as an opaque RGB32 image: its BGRX pixels are the image's
// pixels on a little-endian machine, its bottom-up rows become the image's
// top-down rows. The padding byte is not read as alpha.
QImage ZrBitmapToImage(const platform::Bitmap& bitmap);
