#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

// Saving the analysis pictures by file extension: ".png" and ".jpg"/".jpeg"
// through the layer-picture writers of BoardKit, ".bmp" through a small
// writer of our own. The letter case of the extension does not matter. Any
// other extension, or a file that cannot be written, gives false and leaves
// no partial file.
bool SavePictureFile(const platform::Bitmap& bitmap, const std::string& path);

// An 8-bit grey picture, rows bottom-up as in the bitmaps (row 0 is the
// bottom), one byte per pixel with no row padding. ".bmp" is written with a
// 256-grey palette; PNG and JPG hold the grey levels as colour pixels.
bool SaveGreyPictureFile(const std::vector<std::uint8_t>& grey, int width, int height, const std::string& path);

// The lower-case extension of the path with its dot ("" when none).
std::string PictureExtension(const std::string& path);
