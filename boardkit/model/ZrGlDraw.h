#pragma once

#include <cstdint>

// Small OpenGL helpers shared by the layer and symbol drawing code.

// Sets the current OpenGL colour from a 0x00BBGGRR value.
void SetGlColour(std::uint32_t colour);
// The 32 x 32 polygon stipple of negative features: a one-pixel checkerboard,
// rows of four 0xAA bytes alternating with rows of four 0x55 bytes.
const unsigned char* CheckerboardStipple();
