#pragma once

#include <functional>

// A picture's size in pixels.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size a picture composed at the given size is handed out at.
using PictureFit = std::function<PictureSize(const PictureSize& composed)>;
