#pragma once

#include <cstdint>

// Small OpenGL helpers shared by the layer and symbol drawing code.

// Sets the current OpenGL colour from a 0x00BBGGRR value; while the thread
// draws on a raster of the CPU (ZrSoftRaster::Current), that raster's colour.
void SetGlColour(std::uint32_t colour);
// The colour SetGlColour set last on this thread: the colour of the raster
// of the CPU the thread draws on, else the one it gave the renderer.
std::uint32_t CurrentGlColour();
// Switches the colour logic operation off (and lighting, when asked) for the
// renderer; nothing while the thread draws on a raster of the CPU, which has
// neither.
void PlainGlColours(bool lighting);
// Turns the checkerboard polygon stipple (CheckerboardStipple) on or off for
// the renderer, or for the raster of the CPU the thread draws on.
void SetGlStipple(bool on);
// The 32 x 32 polygon stipple of negative features: a one-pixel checkerboard,
// rows of four 0xAA bytes alternating with rows of four 0x55 bytes.
const unsigned char* CheckerboardStipple();
