#pragma once

#include "boardkit/shapes/BoundBox.h"

// The view a drawing context shows for the box in a window of width x height
// pixels: the box grown about its centre along one axis so that a pixel is
// as wide as it is tall. An invalid box, or a window without size, gives the
// box as it is.
BoundBox ZrFitViewToWindow(const BoundBox& box, int width, int height);
